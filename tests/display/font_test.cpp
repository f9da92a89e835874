#include "display/font.h"

#include "core/keyboard.h"
#include "display/screen.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands for "not drawn on": the frame is filled with it before a test draws.
constexpr std::uint8_t UNTOUCHED = 9;

void fillFrame(std::uint8_t colour) {
    for (std::int16_t y = 0; y < SCREEN_H; ++y) hLine(0, y, SCREEN_W, colour);
}

std::vector<std::uint8_t> frameCopy() {
    return {headless::frame(), headless::frame() + SCREEN_BYTES};
}

// The frame the test expects, drawn by the test's own hand.
struct Expected {
    std::vector<std::uint8_t> pixels =
        std::vector<std::uint8_t>(SCREEN_BYTES, UNTOUCHED);

    void glyph(int x, int y, const GlyphBlock& block, std::uint8_t colour) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                pixels[static_cast<std::size_t>(x + c + SCREEN_W * (y + r))] =
                    block[static_cast<std::size_t>(8 * r + c)] ? colour : 0;
    }
};

// The block of a code worked out from the layout of the font: top bit
// ignored, control codes as 20h to 3Fh, 60h to 7Fh as 40h to 5Fh.
std::size_t blockOf(int code) {
    int c = code & 0x7F;
    if (c < 0x20) c += 0x20;
    if (c >= 0x60) c -= 0x20;
    return static_cast<std::size_t>(c - 0x20);
}

bool blank(const GlyphBlock& b) {
    return std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 0; });
}

}  // namespace

class Font : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        resetCursorForTests();
        fillFrame(UNTOUCHED);
    }
};

TEST_F(Font, GlyphIndexOfWrittenCodes) {
    struct Case {
        int code;
        int block;
    } cases[] = {
        {'A', 33}, {'a', 33}, {' ', 0},   {'0', 16},  {'_', 63},   {'~', 62},  {'.', 14},
        {0x0D, 13}, {'@', 32}, {'`', 32}, {'{', 59},  {0x7F, 63},  {'?', 31},  {0x1F, 31},
        {0x80, 0},  {0xC1, 33}, {0xE1, 33}, {0xAE, 14}, {0xFF, 63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyphIndex(static_cast<std::uint8_t>(c.code)), c.block) << "code " << c.code;
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(glyphIndex(static_cast<std::uint8_t>(code)), blockOf(code)) << "code " << code;
}

TEST_F(Font, TableShape) {
    EXPECT_TRUE(blank(glyphTable[0]));
    EXPECT_TRUE(blank(glyphTable[6]));  // "&"
    for (std::size_t g = 1; g <= 58; ++g) {
        if (g == 6) continue;
        const GlyphBlock& b = glyphTable[g];
        EXPECT_FALSE(blank(b)) << "block " << g;
        for (int i = 0; i < GLYPH_BYTES; ++i) {
            EXPECT_LE(b[static_cast<std::size_t>(i)], 1) << "block " << g;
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
            const std::uint8_t v = glyphTable[static_cast<std::size_t>(CURSOR_BLOCK + f)]
                                            [static_cast<std::size_t>(i)];
            if (i / 8 < f) {
                EXPECT_EQ(v, 0) << "frame " << f << " byte " << i;
            } else {
                EXPECT_TRUE(v >= 1 && v <= 7) << "frame " << f << " byte " << i;
            }
        }
    const GlyphBlock& dot = glyphTable[14];
    for (int i = 0; i < GLYPH_BYTES; ++i) {
        const int r = i / 8, c = i % 8;
        EXPECT_EQ(dot[static_cast<std::size_t>(i)] != 0, (r == 4 || r == 5) && (c == 3 || c == 4))
            << "row " << r << " column " << c;
    }
}

TEST_F(Font, TextIsOpaqueAndLeavesTheNinthColumn) {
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
        drawChar(0, 0, static_cast<char>(code), 7);
        Expected want;
        want.glyph(0, 0, glyphTable[blockOf(code)], 7);
        ASSERT_EQ(frameCopy(), want.pixels) << "code " << code;
    }
}

TEST_F(Font, CursorStepsEvery351CallsThroughFramesUpAndDown) {
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3};
    for (int f : order) {
        for (int i = 0; i < CURSOR_STEP_CALLS - 1; ++i) cursorTick(40, 60);
        ASSERT_EQ(frameCopy(), Expected().pixels) << "drawn before the 351st call";
        cursorTick(40, 60);
        Expected want;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                want.pixels[static_cast<std::size_t>(40 + c + SCREEN_W * (60 + r))] = r >= f ? 1 : 0;
        ASSERT_EQ(frameCopy(), want.pixels) << "frame " << f;
        fillFrame(UNTOUCHED);
    }
}

namespace {

constexpr KeyWord KEY_TAB = 0x0F09;
constexpr std::int16_t COLUMN = 15;
constexpr std::int16_t ROW_Y = 47;
constexpr std::size_t GUARD = 8;
constexpr char GUARD_BYTE = 0x5A;

KeyWord letter(char c) { return static_cast<KeyWord>(0x1E00 | static_cast<std::uint8_t>(c)); }

std::vector<KeyWord> typed(const char* text) {
    std::vector<KeyWord> keys;
    for (const char* p = text; *p; ++p) keys.push_back(letter(*p));
    return keys;
}

std::vector<KeyWord> operator+(std::vector<KeyWord> a, const std::vector<KeyWord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EntryCase {
    const char* name;
    std::int16_t maxLen;
    std::vector<KeyWord> keys;
    std::string result;
    // What cells 0, 1, ... show at the end; the cells after them are untouched.
    std::string shown;
};

// A buffer with guard bytes on both sides, filled with rubbish.
struct GuardedBuffer {
    std::vector<char> bytes;
    std::int16_t maxLen;

    explicit GuardedBuffer(std::int16_t len)
        : bytes(GUARD + static_cast<std::size_t>(std::max<std::int16_t>(len, 0)) + 1 + GUARD, 'x'),
          maxLen(len) {
        std::fill(bytes.begin(), bytes.begin() + GUARD, GUARD_BYTE);
        std::fill(bytes.end() - GUARD, bytes.end(), GUARD_BYTE);
    }
    char* data() { return bytes.data() + GUARD; }
    bool guardsIntact() const {
        return std::all_of(bytes.begin(), bytes.begin() + GUARD, [](char c) { return c == GUARD_BYTE; }) &&
               std::all_of(bytes.end() - GUARD, bytes.end(), [](char c) { return c == GUARD_BYTE; });
    }
};

}  // namespace

class NameEntry : public Font, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(NameEntry, KeysGiveNameAndField) {
    const EntryCase& c = GetParam();
    for (KeyWord k : c.keys) ASSERT_TRUE(headless::pushKey(k));
    GuardedBuffer buffer(c.maxLen);

    EXPECT_EQ(enterName(COLUMN, ROW_Y, buffer.data(), c.maxLen), buffer.data());

    EXPECT_EQ(std::string(buffer.data()), c.result);
    EXPECT_TRUE(buffer.guardsIntact());
    Expected want;
    for (std::size_t i = 0; i < c.shown.size(); ++i)
        want.glyph(9 * COLUMN + 9 * static_cast<int>(i), ROW_Y, glyphTable[blockOf(c.shown[i])], 1);
    EXPECT_EQ(frameCopy(), want.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NameEntry,
    ::testing::Values(
        EntryCase{"LowerCaseKeptShownUpper", 9, typed("ab") + std::vector<KeyWord>{KEY_ENTER}, "ab",
                  "AB......."},
        EntryCase{"BackspaceDeletesLast", 9,
                  typed("AB") + std::vector<KeyWord>{KEY_BACKSPACE, KEY_ENTER}, "A", "A........"},
        EntryCase{"BackspaceInFirstCell", 9, {KEY_BACKSPACE, KEY_ENTER}, "", "........."},
        EntryCase{"EnterAtOnce", 9, {KEY_ENTER}, "", "........."},
        EntryCase{"TenthCharacterDropped", 9, typed("ABCDEFGHIJ") + std::vector<KeyWord>{KEY_ENTER},
                  "ABCDEFGHI", "ABCDEFGHI."},
        EntryCase{"BackspaceFromPastTheField", 9,
                  typed("ABCDEFGHIJ") + std::vector<KeyWord>{KEY_BACKSPACE, KEY_ENTER}, "ABCDEFGH",
                  "ABCDEFGH.."},
        EntryCase{"ArrowsIgnored", 9,
                  std::vector<KeyWord>{KEY_LEFT, KEY_UP} + typed("q") +
                      std::vector<KeyWord>{KEY_RIGHT, KEY_DOWN, 0x3B00, KEY_ENTER},
                  "q", "Q........"},
        EntryCase{"EscKeepsName", 9, typed("xy") + std::vector<KeyWord>{KEY_ESC}, "xy", "XY......."},
        EntryCase{"TabStored", 9, std::vector<KeyWord>{KEY_TAB} + typed("Q") + std::vector<KeyWord>{KEY_ENTER},
                  "\tQ", "\tQ......."},
        EntryCase{"OnlyExactWordsFinish", 9, {0x000D, 0x001B, KEY_ENTER}, "\r\x1b", "\r\x1b......."},
        EntryCase{"OneCellField", 1, typed("XYZ") + std::vector<KeyWord>{KEY_ENTER}, "X", "X."},
        EntryCase{"NegativeLengthTakesNothing", -3, typed("XY") + std::vector<KeyWord>{KEY_ENTER}, "",
                  "."}),
    [](const ::testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

TEST_F(Font, TenthCharacterShowsInCellNineUntilTheEnd) {
    for (KeyWord k : typed("ABCDEFGHIJ")) headless::pushKey(k);
    headless::pushKeyAt(5, KEY_ENTER);
    Expected cellNine;
    cellNine.glyph(9 * COLUMN + 81, ROW_Y, glyphTable[blockOf('J')], 1);
    bool sawJ = false;
    headless::setKeyHook([&] {
        bool same = true;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const auto at = static_cast<std::size_t>(9 * COLUMN + 81 + c + SCREEN_W * (ROW_Y + r));
                same = same && headless::frame()[at] == cellNine.pixels[at];
            }
        sawJ = sawJ || same;
    });
    char name[10];
    EXPECT_STREQ(enterName(COLUMN, ROW_Y, name, 9), "ABCDEFGHI");
    headless::setKeyHook({});
    EXPECT_TRUE(sawJ);
}

namespace {

// Does entry cell i show cursor frame 1?
bool cellShowsFrameOne(int i) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (headless::frame()[9 * COLUMN + 9 * i + c + SCREEN_W * (ROW_Y + r)] != (r >= 1 ? 1 : 0))
                return false;
    return true;
}

}  // namespace

TEST_F(Font, WhichKeysTickTheCursor) {
    struct Case {
        KeyWord key;
        int cell;  // where the key's tick draws frame 1; -1: no tick
    } cases[] = {{KEY_LEFT, 0}, {0x3B00, 0}, {letter('a'), 1}, {KEY_BACKSPACE, -1}};
    for (const Case& c : cases) {
        resetCursorForTests();
        for (int i = 0; i < CURSOR_STEP_CALLS - 1; ++i) cursorTick(0, 150);
        fillFrame(UNTOUCHED);
        headless::pushKey(c.key);
        headless::pushKey(KEY_ENTER);
        int seen = -1;
        headless::setKeyHook([&] {
            for (int i = 0; i < 9; ++i)
                if (cellShowsFrameOne(i)) seen = i;
        });
        char name[10];
        enterName(COLUMN, ROW_Y, name, 9);
        headless::setKeyHook({});
        EXPECT_EQ(seen, c.cell) << "key " << c.key;
    }
}

TEST_F(Font, EntryWaitsForEnterAndAnimatesTheCursor) {
    // Virtual time only moves by the entry's sleep per empty poll.
    headless::pushKeyAt(400, KEY_ENTER);
    bool sawFrameOne = false;
    headless::setKeyHook([&] { sawFrameOne = sawFrameOne || cellShowsFrameOne(0); });
    char name[10];
    EXPECT_STREQ(enterName(COLUMN, ROW_Y, name, 9), "");
    headless::setKeyHook({});
    EXPECT_GE(headless::now(), 400u);
    EXPECT_TRUE(sawFrameOne);
    Expected dots;
    for (int i = 0; i < 9; ++i) dots.glyph(9 * COLUMN + 9 * i, ROW_Y, glyphTable[14], 1);
    EXPECT_EQ(frameCopy(), dots.pixels);
}
