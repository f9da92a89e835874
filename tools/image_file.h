// Reading the player's images: PNG, JPEG or BMP, recognised by signature and
// limited in size before anything is decoded. The one file outside the
// backends that uses SDL: SDL_image decodes the images.
#pragma once

#include <string>
#include <vector>

namespace pics {

// Limits on what pack will decode.
constexpr long MAX_SIDE = 16384;
constexpr long long MAX_PIXELS = 100'000'000;

// Straight RGBA, rows one after the other.
struct RgbaImage {
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
};

// False with a message naming the file when it is no image pack takes.
bool loadImage(const std::string& path, RgbaImage& out, std::string& error);

}  // namespace pics
