/*
 * Draws text as a row of 8x8 glyphs: drawText places the characters, drawChar picks each one's
 * block through glyphIndex, and drawGlyph paints it pixel by pixel with putPixel, which clips at
 * the screen's edges.
 */
#include "display/font.h"

#include "display/screen.h"

std::uint8_t glyphIndex(std::uint8_t c) {
    // Dropping bit 5 makes "a" (61h) the same as "A" (41h), block 33; "0" (30h) becomes 16,
    // already its block number.
    const auto g = static_cast<std::uint8_t>(c & 0x5F);
    return g >= 32 ? static_cast<std::uint8_t>(g - 32) : g;
}

void drawGlyph(std::int16_t x, std::int16_t y, const GlyphBlock& block, std::uint8_t colour) {
    for (std::int16_t r = 0; r < 8; ++r)
        for (std::int16_t c = 0; c < 8; ++c)
            putPixel(static_cast<std::int16_t>(x + c), static_cast<std::int16_t>(y + r),
                     block[static_cast<std::size_t>(8 * r + c)] != 0 ? colour : 0);
}

void drawChar(std::int16_t x, std::int16_t y, char c, std::uint8_t colour) {
    drawGlyph(x, y, glyphTable[glyphIndex(static_cast<std::uint8_t>(c))], colour);
}

void drawText(std::int16_t x, std::int16_t y, const char* text, std::uint8_t colour) {
    for (std::int16_t i = 0; text[i] != '\0'; ++i)
        drawChar(static_cast<std::int16_t>(x + CHAR_PITCH * i), y, text[i], colour);
}
