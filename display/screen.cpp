/*
 * Passes mode and palette changes to the platform and builds lines and screen clearing from
 * putPixel. Palette writes here go through setDacEntry, so a time set by holdPaletteUntil delays
 * whichever comes first.
 */
#include "display/screen.h"

#include "platform/platform.h"

// Set during static initialisation, so static initialisers in other files must not draw: their
// order is not fixed.
std::uint8_t* const screen_detail::frame = platform::frame();

namespace {
std::uint64_t holdUntil = 0;
}

void setGraphicsMode() { platform::openGraphics(); }

void setTextMode() { platform::closeGraphics(); }

void hLine(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour) {
    for (std::int16_t i = 0; i < length; ++i) putPixel(static_cast<std::int16_t>(x + i), y, colour);
}

void setDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (holdUntil != 0) {
        const std::uint64_t now = platform::monotonicMs();
        const std::uint64_t until = holdUntil;
        // Cleared at once, so a hold delays one write and those after it go straight through.
        holdUntil = 0;
        if (now < until) platform::sleepMs(static_cast<int>(until - now));
    }
    platform::setPaletteEntry(index, red, green, blue);
}

void clearScreen() {
    // Palette before pixels: a pending hold is waited out here, while the old image is still
    // whole.
    for (int i = 0; i <= 254; ++i) setDacEntry(static_cast<std::uint8_t>(i), 0, 0, 0);
    for (std::int16_t x = 0; x < SCREEN_W; ++x)
        for (std::int16_t y = 0; y < SCREEN_H; ++y) putPixel(x, y, 0);
}

void setMessagePalette() {
    for (int i = 0; i <= 255; ++i) {
        if (i >= 1 && i <= 7)
            setDacEntry(static_cast<std::uint8_t>(i), 255, 255, 255);
        else
            setDacEntry(static_cast<std::uint8_t>(i), 0, 0, 0);
    }
}

void holdPaletteUntil(std::uint64_t ms) { holdUntil = ms; }
