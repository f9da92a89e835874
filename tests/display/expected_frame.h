// The frame a display test expects, drawn by the test's own hand, and the
// frame the game drew, to compare with it.
#pragma once

#include "display/font.h"
#include "display/screen.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace displaytest {

// Stands for "not drawn on": the frame is filled with it before a test draws.
constexpr std::uint8_t UNTOUCHED = 9;

inline void fillFrame(std::uint8_t colour) {
    for (std::int16_t y = 0; y < SCREEN_H; ++y) hLine(0, y, SCREEN_W, colour);
}

inline std::uint8_t pixel(int x, int y) { return headless::frame()[x + SCREEN_W * y]; }

inline std::vector<std::uint8_t> frameCopy() { return {headless::frame(), headless::frame() + SCREEN_BYTES}; }

struct Expected {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(SCREEN_BYTES, UNTOUCHED);

    void fill(int x, int y, int w, int h, std::uint8_t colour) {
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c) pixels[static_cast<std::size_t>(c + SCREEN_W * r)] = colour;
    }
    // An opaque glyph cell: ink in colour, the rest 0.
    void glyph(int x, int y, const GlyphBlock& block, std::uint8_t colour) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                pixels[static_cast<std::size_t>(x + c + SCREEN_W * (y + r))] =
                    block[static_cast<std::size_t>(8 * r + c)] ? colour : 0;
    }
    // Text of codes 20h to 5Fh, whose glyphs are blocks 0 to 63 in order.
    void text(int x, int y, const std::string& s, std::uint8_t colour) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] < 0x20 || s[i] > 0x5F) {
                ADD_FAILURE() << "no glyph of its own: " << int(s[i]);
                continue;
            }
            glyph(x + CHAR_PITCH * static_cast<int>(i), y, glyphTable[static_cast<std::size_t>(s[i] - 0x20)], colour);
        }
    }
};

}  // namespace displaytest
