// Turning the player's own images into pictures.
#pragma once

#include "tools/image_file.h"
#include "tools/picfile.h"

#include <string>

namespace pics {

// Loads an image, fits it to the screen and quantises it. False with a
// message naming the file when it cannot be used.
bool packImage(const std::string& path, RawPicture& out, std::string& error);
// The same for an image already decoded; name is the file's, for messages.
bool packPixels(const RgbaImage& image, const std::string& name, RawPicture& out, std::string& error);

}  // namespace pics
