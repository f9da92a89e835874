// The game's 8x8 bitmap font and text drawing at a 9-pixel pitch. The glyphs
// are in glyphs.cpp; the name entry that uses them in name_entry.h.
#pragma once

#include <array>
#include <cstdint>

constexpr int GLYPH_BLOCKS = 67;
constexpr int GLYPH_BYTES = 64;
constexpr int CHAR_PITCH = 9;
// The name entry cursor's eight frames, frame f in block CURSOR_BLOCK + f.
constexpr int CURSOR_BLOCK = 59;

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
