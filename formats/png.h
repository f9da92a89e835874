// PNG files: screenshots, the simulator's shots, the picture tool's output,
// the icons and the tests' captures. Written through files::replaceFile, so a
// reader never sees half a picture and nothing at the name is followed.
#pragma once

#include <cstdint>
#include <string>

namespace pngfile {

// A frame of the screen (320x200) carries the screen's pixel shape, six
// pixels a unit across and five down: a pixel is 1.2 times as tall as wide.
constexpr unsigned SCREEN_PIXELS_PER_UNIT_X = 6, SCREEN_PIXELS_PER_UNIT_Y = 5;

// An 8-bit indexed PNG of pixels with a six-bit palette (768 bytes).
bool writeIndexed(const std::string& path, const std::uint8_t* pixels, int width, int height,
                  const std::uint8_t* palette6, std::string& error);
// True colour: rows of width * channels bytes, channels 3 (RGB) or 4 (RGBA).
bool writeTrueColour(const std::string& path, const std::uint8_t* pixels, int width, int height, int channels,
                     std::string& error);

// A screenshot of a 320x200 frame as tarvolk-NNNN.png in the current folder,
// the first number not taken. A name that is taken in any form (a file, a
// folder, a link) is skipped, never written over. name gets the file's name.
bool writeScreenshot(const std::uint8_t* frame, const std::uint8_t* palette6, std::string& name, std::string& error);

}  // namespace pngfile
