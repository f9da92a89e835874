/*
 * Runs the name entry field on scripted keys and virtual time, and checks the stored name, the
 * cells on the screen and the blinking of the cursor. Most tests queue their keys before calling
 * enterName, because the call does not return until Enter or Esc arrives. What the field shows
 * only for a while is caught by a key hook that looks at the frame during the entry and remembers
 * what it saw. The cursor's call counter and frame live on between calls, so the tests count ticks
 * from a known reset.
 */
#include "display/name_entry.h"

#include "core/keyboard.h"
#include "display/font.h"
#include "expected_frame.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace displaytest;

class NameEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::resetGlobals();
        fillFrame(UNTOUCHED);
    }
};

TEST_F(NameEntryTest, CursorStepsEvery351CallsThroughFramesUpAndDown) {
    // The frames run up to 7 and back down to 0 without showing either end twice. The first step
    // gives frame 1, as the cursor starts from frame 0.
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3};
    for (int f : order) {
        // 350 calls draw nothing and the 351st draws; the count then starts again for the next
        // frame.
        for (int i = 0; i < CURSOR_STEP_CALLS - 1; ++i) cursorTick(40, 60);
        ASSERT_EQ(frameCopy(), Expected().pixels) << "drawn before the 351st call";
        cursorTick(40, 60);
        Expected want;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                want.pixels[static_cast<std::size_t>(40 + c + SCREEN_W * (60 + r))] = r >= f ? 1 : 0;
        ASSERT_EQ(frameCopy(), want.pixels) << "frame " << f;
        // Without this, the frame just drawn would fail the next round's check that nothing is
        // drawn early.
        fillFrame(UNTOUCHED);
    }
}

namespace {

// The low byte of a key word is the character, here 09h.
constexpr KeyWord KEY_TAB = 0x0F09;
constexpr std::int16_t COLUMN = 15;
constexpr std::int16_t ROW_Y = 47;
constexpr std::size_t GUARD = 8;
constexpr char GUARD_BYTE = 0x5A;

// All characters share the high byte 1Eh, since the entry is expected to take the low byte. The
// cast to unsigned keeps a negative char from spreading its sign over the high byte.
KeyWord letter(char c) { return static_cast<KeyWord>(0x1E00 | static_cast<std::uint8_t>(c)); }

std::vector<KeyWord> typed(const char* text) {
    std::vector<KeyWord> keys;
    for (const char* p = text; *p; ++p) keys.push_back(letter(*p));
    return keys;
}

// The left side is a copy, so it can be extended and returned; this lets a case be written as
// typed text plus special keys.
std::vector<KeyWord> operator+(std::vector<KeyWord> a, const std::vector<KeyWord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One scripted entry: the keys go in, and both the string in the buffer and the cells on the
// screen are checked, as the two can differ in case and length.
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
        : bytes(GUARD + static_cast<std::size_t>(std::max<std::int16_t>(len, 0)) + 1 + GUARD, 'x'), maxLen(len) {
        std::fill(bytes.begin(), bytes.begin() + GUARD, GUARD_BYTE);
        std::fill(bytes.end() - GUARD, bytes.end(), GUARD_BYTE);
    }
    char* data() { return bytes.data() + GUARD; }
    // Tells whether a write went before the start of the name or past its terminator's place.
    bool guardsIntact() const {
        return std::all_of(bytes.begin(), bytes.begin() + GUARD, [](char c) { return c == GUARD_BYTE; }) &&
               std::all_of(bytes.end() - GUARD, bytes.end(), [](char c) { return c == GUARD_BYTE; });
    }
};

}  // namespace

class NameEntry : public NameEntryTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(NameEntry, KeysGiveNameAndField) {
    const EntryCase& c = GetParam();
    // A key that did not fit in the queue would silently change the case, so it stops the test
    // here.
    for (KeyWord k : c.keys) ASSERT_TRUE(headless::pushKey(k));
    GuardedBuffer buffer(c.maxLen);

    EXPECT_EQ(enterName(COLUMN, ROW_Y, buffer.data(), c.maxLen), buffer.data());

    // Reads up to the terminator, so a missing one would bring in the filling of the buffer.
    EXPECT_EQ(std::string(buffer.data()), c.result);
    EXPECT_TRUE(buffer.guardsIntact());
    // Shown characters go through glyphIndex, which gives "a" and "A" the same block; that is why
    // a name stored in lower case appears in capitals.
    Expected want;
    for (std::size_t i = 0; i < c.shown.size(); ++i)
        want.glyph(9 * COLUMN + 9 * static_cast<int>(i), ROW_Y,
                   glyphTable[glyphIndex(static_cast<std::uint8_t>(c.shown[i]))], 1);
    EXPECT_EQ(frameCopy(), want.pixels);
}

// A character typed past the field is not stored, but leaves a dot in the cell after it, so ten
// cells are expected there instead of nine. Backspace then removes the last stored character:
// after ten letters it takes the "I", not the "J". Enter and Esc count only as their full key
// words; the bare codes 0Dh and 1Bh are stored like text.
INSTANTIATE_TEST_SUITE_P(
    Keys, NameEntry,
    ::testing::Values(
        EntryCase{"LowerCaseKeptShownUpper", 9, typed("ab") + std::vector<KeyWord>{KEY_ENTER}, "ab", "AB......."},
        EntryCase{"BackspaceDeletesLast", 9, typed("AB") + std::vector<KeyWord>{KEY_BACKSPACE, KEY_ENTER}, "A",
                  "A........"},
        EntryCase{"BackspaceInFirstCell", 9, {KEY_BACKSPACE, KEY_ENTER}, "", "........."},
        EntryCase{"EnterAtOnce", 9, {KEY_ENTER}, "", "........."},
        EntryCase{"TenthCharacterDropped", 9, typed("ABCDEFGHIJ") + std::vector<KeyWord>{KEY_ENTER}, "ABCDEFGHI",
                  "ABCDEFGHI."},
        EntryCase{"BackspaceFromPastTheField", 9, typed("ABCDEFGHIJ") + std::vector<KeyWord>{KEY_BACKSPACE, KEY_ENTER},
                  "ABCDEFGH", "ABCDEFGH.."},
        EntryCase{"ArrowsIgnored", 9,
                  std::vector<KeyWord>{KEY_LEFT, KEY_UP} + typed("q") +
                      std::vector<KeyWord>{KEY_RIGHT, KEY_DOWN, 0x3B00, KEY_ENTER},
                  "q", "Q........"},
        EntryCase{"EscKeepsName", 9, typed("xy") + std::vector<KeyWord>{KEY_ESC}, "xy", "XY......."},
        EntryCase{"TabStored", 9, std::vector<KeyWord>{KEY_TAB} + typed("Q") + std::vector<KeyWord>{KEY_ENTER}, "\tQ",
                  "\tQ......."},
        EntryCase{"OnlyExactWordsFinish", 9, {0x000D, 0x001B, KEY_ENTER}, "\r\x1b", "\r\x1b......."},
        EntryCase{"OneCellField", 1, typed("XYZ") + std::vector<KeyWord>{KEY_ENTER}, "X", "X."},
        EntryCase{"NegativeLengthTakesNothing", -3, typed("XY") + std::vector<KeyWord>{KEY_ENTER}, "", "."}),
    [](const ::testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

TEST_F(NameEntryTest, TenthCharacterShowsInCellNineUntilTheEnd) {
    for (KeyWord k : typed("ABCDEFGHIJ")) headless::pushKey(k);
    // Enter comes late, so that the entry is still polling while the tenth character is on the
    // screen.
    headless::pushKeyAt(5, KEY_ENTER);
    Expected cellNine;
    cellNine.glyph(9 * COLUMN + 81, ROW_Y, glyphTable[glyphIndex('J')], 1);
    bool sawJ = false;
    // The hook refers to local variables, so it has to be removed before the test ends.
    headless::setKeyHook([&] {
        bool same = true;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // Cell 9 begins 9 * 9 = 81 pixels after the field's left edge. Only this cell is
                // compared, since the others hold letters.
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
    // Frame 1 has an empty top row and seven full ones, which tells it from a dot or a letter.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (headless::frame()[9 * COLUMN + 9 * i + c + SCREEN_W * (ROW_Y + r)] != (r >= 1 ? 1 : 0)) return false;
    return true;
}

}  // namespace

TEST_F(NameEntryTest, WhichKeysTickTheCursor) {
    struct Case {
        KeyWord key;
        int cell;  // where the key's tick draws frame 1; -1: no tick
    } cases[] = {{KEY_LEFT, 0}, {0x3B00, 0}, {letter('a'), 1}, {KEY_BACKSPACE, -1}};
    for (const Case& c : cases) {
        resetCursorForTests();
        // Leaves the counter at 350, so the very next tick draws frame 1 and its place shows where
        // the key ticked. These calls draw nothing themselves.
        for (int i = 0; i < CURSOR_STEP_CALLS - 1; ++i) cursorTick(0, 150);
        fillFrame(UNTOUCHED);
        headless::pushKey(c.key);
        headless::pushKey(KEY_ENTER);
        int seen = -1;
        headless::setKeyHook([&] {
            // A letter ticks in the cell after it, because the cursor has already moved on; a key
            // that is ignored ticks where the cursor stands.
            for (int i = 0; i < 9; ++i)
                if (cellShowsFrameOne(i)) seen = i;
        });
        char name[10];
        enterName(COLUMN, ROW_Y, name, 9);
        headless::setKeyHook({});
        EXPECT_EQ(seen, c.cell) << "key " << c.key;
    }
}

TEST_F(NameEntryTest, EntryWaitsForEnterAndAnimatesTheCursor) {
    // Virtual time only moves by the entry's sleep per empty poll.
    headless::pushKeyAt(400, KEY_ENTER);
    bool sawFrameOne = false;
    headless::setKeyHook([&] { sawFrameOne = sawFrameOne || cellShowsFrameOne(0); });
    char name[10];
    EXPECT_STREQ(enterName(COLUMN, ROW_Y, name, 9), "");
    headless::setKeyHook({});
    // Enter is due at 400, so an earlier return would mean the entry did not wait for it.
    EXPECT_GE(headless::now(), 400u);
    EXPECT_TRUE(sawFrameOne);
    // At the end the cursor is gone and its cell shows a dot like the other eight.
    Expected dots;
    for (int i = 0; i < 9; ++i) dots.glyph(9 * COLUMN + 9 * i, ROW_Y, glyphTable[14], 1);
    EXPECT_EQ(frameCopy(), dots.pixels);
}
