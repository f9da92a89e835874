// Signs over the picture, drawn in window pixels so that they stay crisp at
// any size and never touch the frame: the pause's word, a notice's lines. The
// letters are 5x7 cells, one cell apart, inside a border of one cell and a
// margin of two.
#pragma once

#include "platform/sdl/sdl_scale.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sdl {

constexpr int GLYPH_W = 5, GLYPH_H = 7;
constexpr int SIGN_INSET = 3, SIGN_LINE_GAP = 2;  // border and margin; between lines
constexpr std::uint32_t SIGN_BORDER = 0xF0F0F0, SIGN_FIELD = 0x141420, SIGN_TEXT = 0xFFD040;

// The rows of c's letter, '#' where a cell is lit: lower case as upper case,
// a byte outside printable ASCII as '?'.
const char* const* glyph(char c);

struct Sign {
    Viewport box;  // window pixels; empty: nothing to draw
    int cell = 1;  // window pixels per cell
    std::vector<std::string> lines;
};

// "PAUSED" in the middle of the picture v.
Sign pauseSign(const Viewport& v);
// text near the bottom of the picture v, on two lines when one is too
// narrow, in smaller cells when two are; cut short when even that fails.
Sign noticeSign(const Viewport& v, std::string_view text);

// The sign drawn by a renderer, into a surface, or into 32-bit pixels
// (0xRRGGBB) inside clip, which lies within them.
void signOnRenderer(SDL_Renderer* renderer, const Sign& sign);
void signOnSurface(SDL_Surface* surface, const Sign& sign);
void signOnPixels(std::uint8_t* pixels, int pitch, const SDL_Rect& clip, const Sign& sign);

// Calls fill(rect, 0xRRGGBB) for the parts of the sign, in drawing order.
template <class Fill>
void drawSign(const Sign& s, Fill fill) {
    if (s.box.w <= 0 || s.box.h <= 0) return;
    const int cell = s.cell, x = s.box.x, y = s.box.y;
    fill(SDL_Rect{x, y, s.box.w, s.box.h}, SIGN_BORDER);
    fill(SDL_Rect{x + cell, y + cell, s.box.w - 2 * cell, s.box.h - 2 * cell}, SIGN_FIELD);
    std::size_t widest = 0;
    for (const std::string& l : s.lines) widest = std::max(widest, l.size());
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        const std::string& line = s.lines[i];
        // Each line centred: a shorter one starts half its shortfall in.
        const int left = SIGN_INSET + static_cast<int>(widest - line.size()) * (GLYPH_W + 1) / 2;
        const int top = SIGN_INSET + static_cast<int>(i) * (GLYPH_H + SIGN_LINE_GAP);
        for (std::size_t k = 0; k < line.size(); ++k) {
            const char* const* rows = glyph(line[k]);
            const int gx = left + static_cast<int>(k) * (GLYPH_W + 1);
            for (int row = 0; row < GLYPH_H; ++row)
                for (int col = 0; col < GLYPH_W;) {
                    if (rows[row][col] != '#') {
                        ++col;
                        continue;
                    }
                    int end = col;
                    while (end < GLYPH_W && rows[row][end] == '#') ++end;
                    fill(SDL_Rect{x + (gx + col) * cell, y + (top + row) * cell, (end - col) * cell, cell}, SIGN_TEXT);
                    col = end;
                }
        }
    }
}

}  // namespace sdl
