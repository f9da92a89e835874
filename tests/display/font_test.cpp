/*
 * Checks the font in three stages: which glyph block a character code maps to, what the blocks
 * hold, and what drawing them leaves in the frame. The drawing tests build the wanted frame from
 * the same glyph table, so they prove place, colour and background, while the shapes are checked
 * by the table test alone. The fixture resets the globals and fills the frame with a marker colour
 * first, so a pixel drawn outside a glyph's cell shows up as a difference.
 */
#include "display/font.h"

#include "expected_frame.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace displaytest;

namespace {

bool blank(const GlyphBlock& b) {
    return std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 0; });
}

// The font's characters in block order: block g is the glyph of FONT_ORDER[g].
const std::string FONT_ORDER = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";

}  // namespace

class Font : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::resetGlobals();
        fillFrame(UNTOUCHED);
    }
};

TEST_F(Font, GlyphIndexOfKnownCodes) {
    struct Case {
        int code;
        int block;
    } cases[] = {
        {'A', 33},
        {'a', 33},
        {' ', 0},
        {'0', 16},
        {'_', 63},
        {'~', 62},
        {'.', 14},
        {0x0D, 13},
        {'@', 32},
        {'`', 32},
        {'{', 59},
        {0x7F, 63},
        {'?', 31},
        {'z', 58},
        {'Z', 58},
        // The first and last code of every row of the code table.
        {0x00, 0},
        {0x1F, 31},
        {0x20, 0},
        {0x3F, 31},
        {0x40, 32},
        {0x5F, 63},
        {0x60, 32},
        {0x7F, 63},
        {0x80, 0},
        {0x9F, 31},
        {0xA0, 0},
        {0xBF, 31},
        {0xC0, 32},
        {0xDF, 63},
        {0xE0, 32},
        {0xFF, 63},
        {0xC1, 33},
        {0xE1, 33},
        {0xAE, 14},
    };
    for (const Case& c : cases) EXPECT_EQ(glyphIndex(static_cast<std::uint8_t>(c.code)), c.block) << "code " << c.code;
    ASSERT_EQ(FONT_ORDER.size(), 64u);
    // Ties FONT_ORDER to the mapping: "A" stands at position 33, so its code 41h must give block
    // 33.
    for (std::size_t g = 0; g < FONT_ORDER.size(); ++g)
        EXPECT_EQ(glyphIndex(static_cast<std::uint8_t>(FONT_ORDER[g])), g) << FONT_ORDER[g];
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(glyphIndex(static_cast<std::uint8_t>(c)), glyphIndex(static_cast<std::uint8_t>(c - 'a' + 'A'))) << c;
    // Control codes look like 20h to 3Fh; the top bit makes no difference.
    for (int code = 0; code < 0x20; ++code)
        EXPECT_EQ(glyphIndex(static_cast<std::uint8_t>(code)), glyphIndex(static_cast<std::uint8_t>(code + 0x20)))
            << code;
    for (int code = 0; code < 0x80; ++code)
        EXPECT_EQ(glyphIndex(static_cast<std::uint8_t>(code | 0x80)), glyphIndex(static_cast<std::uint8_t>(code)))
            << code;
}

TEST_F(Font, TableShape) {
    EXPECT_TRUE(blank(glyphTable[0]));
    EXPECT_TRUE(blank(glyphTable[6]));  // "&"
    // Blocks 1 to 58 must hold ink and differ from one another; block 6 is left out on both sides
    // because it is blank like block 0. Comparing with lower blocks only covers each pair once.
    for (std::size_t g = 1; g <= 58; ++g) {
        if (g == 6) continue;
        const GlyphBlock& b = glyphTable[g];
        EXPECT_FALSE(blank(b)) << "block " << g;
        for (int i = 0; i < GLYPH_BYTES; ++i) {
            EXPECT_LE(b[static_cast<std::size_t>(i)], 1) << "block " << g;
            // Bytes 56 to 63 are row 7, the bottom row of the cell.
            if (i >= 56) {
                EXPECT_EQ(b[static_cast<std::size_t>(i)], 0) << "bottom row, block " << g;
            }
        }
        for (std::size_t h = 1; h < g; ++h) {
            if (h != 6) {
                EXPECT_NE(b, glyphTable[h]) << "blocks " << h << " and " << g << " look alike";
            }
        }
    }
    for (int f = 0; f < 8; ++f)
        for (int i = 0; i < GLYPH_BYTES; ++i) {
            const std::uint8_t v = glyphTable[static_cast<std::size_t>(CURSOR_BLOCK + f)][static_cast<std::size_t>(i)];
            // Cursor frame f is empty in its top f rows and filled below: in frame 3, bytes 0 to
            // 23 are 0 and bytes 24 to 63 lie in 1 to 7.
            if (i / 8 < f) {
                EXPECT_EQ(v, 0) << "frame " << f << " byte " << i;
            } else {
                EXPECT_TRUE(v >= 1 && v <= 7) << "frame " << f << " byte " << i;
            }
        }
    const GlyphBlock& dot = glyphTable[14];
    for (int i = 0; i < GLYPH_BYTES; ++i) {
        const int r = i / 8, c = i % 8;
        // The ink is exactly bytes 35, 36, 43 and 44.
        EXPECT_EQ(dot[static_cast<std::size_t>(i)] != 0, (r == 4 || r == 5) && (c == 3 || c == 4))
            << "row " << r << " column " << c;
    }
}

TEST_F(Font, TextIsOpaqueAndLeavesTheNinthColumn) {
    // Cells start 9 pixels apart but are 8 wide, so columns 108 and 117 must keep the marker
    // colour.
    drawText(100, 50, "A&b", 3);
    Expected want;
    want.glyph(100, 50, glyphTable[33], 3);
    want.glyph(109, 50, glyphTable[0], 3);  // "&" shows blank
    want.glyph(118, 50, glyphTable[34], 3);
    EXPECT_EQ(frameCopy(), want.pixels);

    drawText(10, 10, "", 3);
    EXPECT_EQ(frameCopy(), want.pixels);
}

TEST_F(Font, EveryByteDrawsItsGlyph) {
    for (int code = 0; code < 256; ++code) {
        // The frame is not refilled between codes: an opaque glyph replaces all 64 pixels of the
        // one before it.
        drawChar(0, 0, static_cast<char>(code), 7);
        Expected want;
        want.glyph(0, 0, glyphTable[glyphIndex(static_cast<std::uint8_t>(code))], 7);
        ASSERT_EQ(frameCopy(), want.pixels) << "code " << code;
    }
}
