// Reading and writing pictures files for the picture tool.
#pragma once

#include "formats/pictures.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pics {

using ::MAX_PICTURES;

// One picture as the game sees it after unscrambling.
struct RawPicture {
    std::array<std::uint8_t, PALETTE_BYTES> palette{};  // six-bit components
    std::array<std::uint8_t, IMAGE_BYTES> pixels{};
};

struct FileShape {
    std::uint64_t size = 0;      // bytes in the file
    std::uint64_t pictures = 0;  // whole pictures
    std::uint64_t leftover = 0;  // bytes after the last whole picture
};

// Reads the pictures one at a time, handing each to visit (which returns false
// to stop with its own error). Only a regular file of at most MAX_PICTURES is
// read. False with a message when the file cannot be read.
bool readPictures(const std::string& path, FileShape& shape,
                  const std::function<bool(std::uint64_t index, const RawPicture&)>& visit, std::string& error);

// A picture as the file stores it: components masked to six bits, every byte
// scrambled; PICTURE_BYTES at out.
void encodePicture(const RawPicture& picture, std::uint8_t* out);

// Writes a new file and renames it over PATH, so PATH is either complete or
// untouched. Components are masked to six bits. False with a message on failure.
bool writePictures(const std::string& path, const std::vector<RawPicture>& pictures, std::string& error);

}  // namespace pics
