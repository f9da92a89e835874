/*
 * Judges a file by its size first, then unscrambles its pictures one after another into a single
 * reused buffer and gives each to checkRoles, stopping at the first problem.
 */
#include "tools/pic_check.h"

#include "tools/colour.h"

#include <memory>
#include <string>

namespace pics {

std::string pictureFileProblem(const std::uint8_t* bytes, std::size_t size) {
    const std::size_t whole = size / PICTURE_BYTES;
    // Tested before the remainder, so a file shorter than one picture, even an empty one, gets
    // this message and not the one about its size.
    if (whole == 0) return "it holds no picture";
    if (size % PICTURE_BYTES != 0)
        return "its size (" + std::to_string(size) + " bytes) is not a whole number of pictures of " +
               std::to_string(PICTURE_BYTES) + " bytes";
    if (whole > MAX_PICTURES) return "it holds more than " + std::to_string(MAX_PICTURES) + " pictures";
    // On the heap: a picture is larger than the browser build's whole stack.
    const auto picture = std::make_unique<RawPicture>();
    RawPicture& p = *picture;
    for (std::size_t i = 0; i < whole; ++i) {
        const std::uint8_t* at = bytes + i * PICTURE_BYTES;
        for (std::size_t k = 0; k < PALETTE_BYTES; ++k) p.palette[k] = at[k] ^ PICTURE_KEY;
        for (std::size_t k = 0; k < IMAGE_BYTES; ++k) p.pixels[k] = at[PALETTE_BYTES + k] ^ PICTURE_KEY;
        const auto problems = checkRoles(p);
        // Pictures count from 0 here: the file's first is "picture 0".
        if (!problems.empty()) return "picture " + std::to_string(i) + ": " + problems.front();
    }
    return {};
}

}  // namespace pics
