// Turning the player's own images into pictures.
#pragma once

#include "tools/colour.h"
#include "tools/image_file.h"
#include "tools/picfile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pics {

// Loads an image, fits it to the screen and quantises it. False with a
// message naming the file when it cannot be used. order is the picture's
// place in the pictures file, which turns its cover's hue; avoid holds the
// covers just before it.
bool packImage(const std::string& path, std::size_t order, const std::vector<Rgb>& avoid, RawPicture& out,
               std::string& error);
// The same for an image already decoded; name is the file's, for messages.
bool packPixels(const RgbaImage& image, const std::string& name, std::size_t order, const std::vector<Rgb>& avoid,
                RawPicture& out, std::string& error);

}  // namespace pics
