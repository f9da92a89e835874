// The browser's key events become the same key words as the window's.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <ostream>

using webkeys::KeyOut;

namespace {

// Flags are combined with | in the table and picked apart with & in the test body.
constexpr int CTRL = webkeys::CTRL, ALT = webkeys::ALT, SHIFT = webkeys::SHIFT, META = webkeys::META,
              ALT_GRAPH = webkeys::ALT_GRAPH, REPEAT = webkeys::REPEAT;

// One browser event and the complete result expected for it. The code names the physical key,
// whatever the layout; the key is what the layout made of it, in UTF-8.
struct KeyCase {
    const char* name;
    const char* code;
    const char* key;
    int flags;
    KeyOut::Kind kind;
    // The high byte is the scan code and the low byte the character. It must be 0 in rows that
    // yield no word.
    platform::KeyWord word;
    bool breakRequest;
    // False leaves the event to the browser. That is separate from the kind: F5 yields a word for
    // the game and still isn't consumed.
    bool consumed;
};

// Makes GoogleTest print the case name in a failure instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class WebKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WebKeyTable, EventBecomesBiosWord) {
    const KeyCase& c = GetParam();
    webkeys::KeyEvent e;
    e.code = c.code;
    e.key = c.key;
    e.ctrl = c.flags & CTRL;
    e.alt = c.flags & ALT;
    e.shift = c.flags & SHIFT;
    e.meta = c.flags & META;
    e.altGraph = c.flags & ALT_GRAPH;
    e.repeat = c.flags & REPEAT;
    const KeyOut out = webkeys::translate(e);
    EXPECT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.word, c.word);
    EXPECT_EQ(out.breakRequest, c.breakRequest);
    EXPECT_EQ(out.consumed, c.consumed);
}

constexpr auto W = KeyOut::Word;
constexpr auto NONE = KeyOut::Nothing;

// KeyA has scan code 0x1E, so "a" (0x61) gives 0x1E61 and "A" (0x41) gives 0x1E41. Ctrl turns the
// letter into its control character, 0x1E01, and Alt leaves the low byte zero, 0x1E00. With AltGr
// the character wins although Ctrl and Alt are set too: "@" on KeyQ is 0x1040. On the keypad the
// key text decides: Numpad8 is 0x4800 as ArrowUp but 0x4838 as "8". Ctrl+C and Ctrl+Break also
// raise the break request, with words 0x2E03 and 0x0000.
const KeyCase KEY_CASES[] = {
    {"LetterA", "KeyA", "a", 0, W, 0x1E61, false, true},
    {"ShiftA", "KeyA", "A", SHIFT, W, 0x1E41, false, true},
    {"RepeatedLetter", "KeyA", "a", REPEAT, W, 0x1E61, false, true},
    // A layout that puts Z where US has Y: the physical key, the layout's letter.
    {"LayoutZOnYKey", "KeyY", "z", 0, W, 0x157A, false, true},
    {"Digit", "Digit1", "1", 0, W, 0x0231, false, true},
    {"ShiftedDigit", "Digit1", "!", SHIFT, W, 0x0221, false, true},
    {"DigitZero", "Digit0", "0", 0, W, 0x0B30, false, true},
    // Windows reports AltGr as Ctrl and Alt as well.
    {"AltGrCharacter", "KeyQ", "@", CTRL | ALT | ALT_GRAPH, W, 0x1040, false, true},
    {"AltLetter", "KeyA", "a", ALT, W, 0x1E00, false, false},
    {"Esc", "Escape", "Escape", 0, W, 0x011B, false, true},
    {"Enter", "Enter", "Enter", 0, W, 0x1C0D, false, true},
    {"KeypadEnter", "NumpadEnter", "Enter", 0, W, 0x1C0D, false, true},
    {"Backspace", "Backspace", "Backspace", 0, W, 0x0E08, false, true},
    {"Space", "Space", " ", 0, W, 0x3920, false, true},
    {"Tab", "Tab", "Tab", 0, W, 0x0F09, false, true},
    {"Up", "ArrowUp", "ArrowUp", 0, W, 0x4800, false, true},
    {"Left", "ArrowLeft", "ArrowLeft", 0, W, 0x4B00, false, true},
    {"Right", "ArrowRight", "ArrowRight", 0, W, 0x4D00, false, true},
    {"Down", "ArrowDown", "ArrowDown", 0, W, 0x5000, false, true},
    {"KeypadUpNumLockOff", "Numpad8", "ArrowUp", 0, W, 0x4800, false, true},
    {"KeypadDigitNumLockOn", "Numpad8", "8", 0, W, 0x4838, false, true},
    {"KeypadZero", "Numpad0", "0", 0, W, 0x5230, false, true},
    {"KeypadOperator", "NumpadAdd", "+", 0, W, 0x4E2B, false, true},
    {"Home", "Home", "Home", 0, W, 0x4700, false, true},
    // Function keys reach the game but stay the browser's (F5 reloads).
    {"F1", "F1", "F1", 0, W, 0x3B00, false, false},
    {"F5", "F5", "F5", 0, W, 0x3F00, false, false},
    {"CtrlC", "KeyC", "c", CTRL, W, 0x2E03, true, true},
    // A layout without Latin letters: the letter printed on a US key.
    {"CtrlCCyrillic", "KeyC", "\xD1\x81", CTRL, W, 0x2E03, true, true},
    {"CtrlA", "KeyA", "a", CTRL, W, 0x1E01, false, false},
    {"CtrlDigit", "Digit1", "1", CTRL, W, 0x0200, false, false},
    {"CtrlBreak", "Pause", "Cancel", CTRL, W, 0x0000, true, true},
    {"PauseKey", "Pause", "Pause", 0, KeyOut::Pause, 0, false, true},
    {"PauseRepeatIgnored", "Pause", "Pause", REPEAT, NONE, 0, false, false},
    {"AltEnterFullscreen", "Enter", "Enter", ALT, KeyOut::Fullscreen, 0, false, true},
    {"F11Fullscreen", "F11", "F11", 0, KeyOut::Fullscreen, 0, false, true},
    {"F12LeftToBrowser", "F12", "F12", 0, NONE, 0, false, false},
    {"NonAsciiDropped", "Semicolon", "\xC3\xB6", 0, NONE, 0, false, false},
    {"DeadKeyDropped", "Quote", "Dead", 0, NONE, 0, false, false},
    {"ModifierAlone", "ShiftLeft", "Shift", SHIFT, NONE, 0, false, false},
    {"MetaShortcut", "KeyR", "r", META, NONE, 0, false, false},
    {"KeyThePcLacked", "Lang1", "HangulMode", 0, NONE, 0, false, false},
};

// Case names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, WebKeyTable, ::testing::ValuesIn(KEY_CASES),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// Every physical key of the PC keyboard has its set-1 code by name.
TEST(WebKeys, ScanCodesByName) {
    // Set 1 doesn't run on evenly, so the ends of each range are checked: Digit0 is 0x0B, after
    // the nine other digits, and F11 is 0x57 although F10 is 0x44. ControlRight gives 0x1D like
    // the left key, because set 1 tells them apart by an E0 prefix that doesn't fit in one byte.
    // The last rows must give 0: "Key", "KeyAB" and "Digit10" start like real names, so matching
    // the prefix alone would let them through, and reading a character after "Key" must cope with
    // there being none.
    struct Case {
        const char* code;
        std::uint8_t scan;
    } cases[] = {{"KeyA", 0x1E},
                 {"KeyZ", 0x2C},
                 {"Digit1", 0x02},
                 {"Digit0", 0x0B},
                 {"F1", 0x3B},
                 {"F10", 0x44},
                 {"F11", 0x57},
                 {"F12", 0x58},
                 {"Numpad1", 0x4F},
                 {"Numpad0", 0x52},
                 {"NumpadDecimal", 0x53},
                 {"IntlBackslash", 0x56},
                 {"ControlRight", 0x1D},
                 {"Backquote", 0x29},
                 {"F13", 0},
                 {"Key", 0},
                 {"KeyAB", 0},
                 {"Digit10", 0},
                 {"", 0}};
    // The code is added to the failure text because all rows share this one test.
    for (const Case& c : cases) EXPECT_EQ(webkeys::setOneScanCode(c.code), c.scan) << c.code;
}

}  // namespace
