// A level picture made in memory and read as the game reads the pictures
// file, for the board tests and benchmarks.
#pragma once

#include "display/picture.h"
#include "fixtures.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>

namespace fixtures {

// No picture pixel uses the role colours 0 to 6, so cover and trail stand out.
inline std::uint8_t patternPixel(int x, int y) { return static_cast<std::uint8_t>((3 * x + 5 * y) % 249 + 7); }

// Palette entry i is (i, 63 - i, i / 2) in six bits.
inline std::unique_ptr<Picture> makePicture(const std::function<std::uint8_t(int, int)>& pixel = patternPixel) {
    std::istringstream in(scrambledPictures(
        1, [&](int, int x, int y) { return pixel(x, y); },
        [](int, int i) {
            const int j = (i / 3) & 63;
            const int c[3] = {j, 63 - j, j / 2};
            return static_cast<std::uint8_t>(c[i % 3]);
        }));
    return std::make_unique<Picture>(in, 0);
}

}  // namespace fixtures
