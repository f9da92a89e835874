// The lowest layer of drawing: video mode, single pixels, horizontal runs and
// the palette. Everything is drawn straight to the visible frame.
#pragma once

#include "formats/screen_size.h"

#include <cstdint>

void setGraphicsMode();
void setTextMode();
namespace screen_detail {
// The platform's frame, taken once at start-up.
extern std::uint8_t* const frame;
}  // namespace screen_detail

// The visible frame, row-major, pixel (x, y) at x + SCREEN_W * y: for runs of
// pixels known to lie on the screen.
inline std::uint8_t* screenPixels() { return screen_detail::frame; }

// Pixels outside the screen are dropped.
inline void putPixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
    if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return;
    screen_detail::frame[x + SCREEN_W * y] = colour;
}
void hLine(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour);
void setDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Entries 0 to 254 black, then every pixel 0.
void clearScreen();
// Entry 0 black, 1 to 7 white, the rest black.
void setMessagePalette();

// Holds what is on screen: the next palette write first waits until the
// platform clock reaches ms. Message screens use it to stay readable.
void holdPaletteUntil(std::uint64_t ms);
