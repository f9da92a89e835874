// The game's 8x8 bitmap font, text drawing at a 9-pixel pitch, and the name
// entry field with its animated block cursor.
#pragma once

#include <array>
#include <cstdint>

constexpr int GLYPH_BLOCKS = 67;
constexpr int GLYPH_BYTES = 64;
constexpr int CHAR_PITCH = 9;
// The cursor's eight frames, frame f in block CURSOR_BLOCK + f.
constexpr int CURSOR_BLOCK = 59;
// Polls of the name entry between two cursor frames.
constexpr std::int16_t CURSOR_STEP_CALLS = 351;

// One 8x8 bitmap, row by row; non-zero bytes are ink.
using GlyphBlock = std::array<std::uint8_t, GLYPH_BYTES>;

// Blocks 0 to 63: the glyphs of codes 20h to 5Fh. Blocks 59 to 66: the cursor
// frames, so "[" to "_" show as bottom-aligned solid blocks.
extern const std::array<GlyphBlock, GLYPH_BLOCKS> glyphTable;

// Glyph block 0 to 63 for any character code; lower case shows as upper case.
std::uint8_t glyphIndex(std::uint8_t c);
// Opaque: ink in colour, the rest of the 8x8 cell in colour 0.
void drawGlyph(std::int16_t x, std::int16_t y, const GlyphBlock& block, std::uint8_t colour);
void drawChar(std::int16_t x, std::int16_t y, char c, std::uint8_t colour);
// One cell every 9 pixels; the column between two cells is left alone.
void drawText(std::int16_t x, std::int16_t y, const char* text, std::uint8_t colour);

// Counts a call; every 351st call draws the next cursor frame at (x, y).
void cursorTick(std::int16_t x, std::int16_t y);

// Lets the player type up to maxLen characters into buffer (room for
// maxLen + 1 bytes) in cells of 9 pixels from x = 9 * column; Enter or Esc
// finish. Returns buffer, zero-terminated.
char* enterName(std::int16_t column, std::int16_t y, char* buffer, std::int16_t maxLen);

// The cursor animation's state lives for the whole run; tests start it afresh.
void resetCursorForTests();
