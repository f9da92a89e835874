// Turning the player's own images into pictures.
#pragma once

#include "tools/picfile.h"

#include <string>

namespace pics {

// Limits on what pack will decode.
constexpr long MAX_SIDE = 16384;
constexpr long long MAX_PIXELS = 100'000'000;

// Loads an image, fits it to the screen and quantises it. False with a
// message naming the file when it cannot be used.
bool packImage(const std::string& path, RawPicture& out, std::string& error);

}  // namespace pics
