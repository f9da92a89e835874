// Turning the player's own images into pictures: plain computation on pixels
// already decoded, shared by `tarvolk-pics pack` and the web page's packer.
#pragma once

#include "tools/colour.h"
#include "tools/picfile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pics {

// Limits on the images pack takes.
constexpr long MAX_SIDE = 16384;
constexpr long long MAX_PIXELS = 100'000'000;

// Straight RGBA, rows one after the other.
struct RgbaImage {
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
};

// False with a message naming the image when a size is beyond the limits.
bool sizeAllowed(long long w, long long h, const std::string& name, std::string& error);

// When the image is enlarged so much that it will look coarse, the warning
// for the player (naming it); else empty.
std::string smallImageWarning(const RgbaImage& image, const std::string& name);

// An image fitted to the screen and quantised, its role colours' candidates
// measured; the costly part, independent of the other pictures.
struct PreparedPicture {
    RawPicture picture;
    std::shared_ptr<const roles::Options> options;
};

// False with a message naming the image when it cannot be used.
bool preparePicture(const RgbaImage& image, const std::string& name, PreparedPicture& out, std::string& error);

// Chooses the role colours: order is the picture's place in the pictures
// file, which turns its cover's hue; avoid holds the covers just before it.
void finishPicture(const PreparedPicture& prepared, std::size_t order, const std::vector<Rgb>& avoid, RawPicture& out);

}  // namespace pics
