// Reading and writing whole pictures files for the picture tool.
#pragma once

#include "display/picture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pics {

constexpr int W = 320;
constexpr int H = 200;

// One picture as the game sees it after unscrambling.
struct RawPicture {
    std::array<std::uint8_t, PALETTE_BYTES> palette{};  // six-bit components
    std::array<std::uint8_t, IMAGE_BYTES> pixels{};
};

struct FileContents {
    std::vector<RawPicture> pictures;
    std::uint64_t size = 0;      // bytes in the file
    std::uint64_t leftover = 0;  // bytes after the last whole picture
};

// Reads every whole picture; false with a message when the file cannot be read.
bool readPictures(const std::string& path, FileContents& out, std::string& error);

// Writes PATH.tmp and renames it over PATH, so PATH is either complete or
// untouched. Components are masked to six bits. False with a message on failure.
bool writePictures(const std::string& path, const std::vector<RawPicture>& pictures,
                   std::string& error);

}  // namespace pics
