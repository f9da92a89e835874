// Reading the player's images: PNG, JPEG or BMP, recognised by signature and
// limited in size before anything is decoded. The one file outside the
// backends that uses SDL: SDL_image decodes the images.
#pragma once

#include "tools/pack.h"

#include <string>

namespace pics {

// False with a message naming the file when it is no image pack takes.
bool loadImage(const std::string& path, RgbaImage& out, std::string& error);

}  // namespace pics
