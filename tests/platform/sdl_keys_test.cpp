/*
 * Feeds made-up SDL key and text events into the event queue and checks which key words the game
 * gets from them. A pushed event waits in SDL until platform::keyWaiting reads it, so each test
 * pushes first, then asks for keys, and looks at side effects such as full screen or sound after
 * that. A key word holds the scan code in its high byte and the character in its low byte. The
 * window, the input state and the settings outlive a single test, so the fixture clears the input,
 * and tests that change settings put the defaults back.
 */
#include "fixtures.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_settings.h"
#include "platform/sdl/sdl_testing.h"
#include "sdl_test_util.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using platform::KeyWord;
using sdltest::pushKey;
using sdltest::pushKeyDown;
using sdltest::pushText;

namespace {

// Empties the key buffer in the order the keys came. An empty result means that the pushed events
// gave no key at all, which several tests expect.
std::vector<KeyWord> takeAll() {
    std::vector<KeyWord> words;
    while (platform::keyWaiting()) words.push_back(platform::takeKey());
    return words;
}

class SdlKeys : public ::testing::Test {
protected:
    void SetUp() override {
        platform::openGraphics();
        // The window stays open between tests, and opening it can queue events too. Leftovers
        // would otherwise be read by the test's first keyWaiting.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        sdl::testing::resetInput();
    }
    fixtures::TempDir dir;  // where F12 writes its screenshot
};

struct KeyCase {
    const char* name;
    SDL_Scancode code;
    SDL_Keycode sym;
    Uint16 mod;
    const char* text;  // null: the key types nothing
    // A list, so that a key which gives nothing is an empty one. That differs from Ctrl+Break,
    // whose word is 0 but still counts as a key.
    std::vector<KeyWord> words;
};

// GoogleTest prints a parameter through this; without it a failure would show the struct's raw
// bytes.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class SdlKeyTable : public SdlKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SdlKeyTable, KeyBecomesBiosWord) {
    const KeyCase& c = GetParam();
    pushKey(c.code, c.sym, c.mod, c.text);
    EXPECT_EQ(takeAll(), c.words);
}

// The word for Shift+A is 0x1E41: scan code 0x1E, character 0x41, 'A'. The scan code follows the
// physical key and the character follows the text, so Z on the Y key is 0x157A. Alt with a letter
// leaves the character 0, and Ctrl turns it into the letter's place in the alphabet, 3 for C.
const KeyCase KEY_CASES[] = {
    {"LetterA", SDL_SCANCODE_A, 'a', KMOD_NONE, "a", {0x1E61}},
    {"ShiftA", SDL_SCANCODE_A, 'a', KMOD_LSHIFT, "A", {0x1E41}},
    {"CapsLockA", SDL_SCANCODE_A, 'a', KMOD_CAPS, "A", {0x1E41}},
    {"ShiftWithoutText", SDL_SCANCODE_A, 'a', KMOD_LSHIFT, nullptr, {0x1E41}},
    // A layout that puts Z where US has Y: the physical key, the layout's letter.
    {"LayoutZOnYKey", SDL_SCANCODE_Y, 'z', KMOD_NONE, "z", {0x157A}},
    {"Digit", SDL_SCANCODE_1, '1', KMOD_NONE, "1", {0x0231}},
    {"ShiftedDigit", SDL_SCANCODE_1, '1', KMOD_LSHIFT, "!", {0x0221}},
    {"AltGrCharacter", SDL_SCANCODE_Q, 'q', KMOD_RALT, "@", {0x1040}},
    {"AltLetter", SDL_SCANCODE_A, 'a', KMOD_LALT, "a", {0x1E00}},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, {0x011B}},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, {0x1C0D}},
    {"KeypadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, nullptr, {0x1C0D}},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, {0x0E08}},
    {"SpaceOnceWithItsText", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ", {0x3920}},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, nullptr, {0x0F09}},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, {0x4800}},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, {0x4B00}},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, nullptr, {0x4D00}},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, nullptr, {0x5000}},
    {"KeypadUpNumLockOff", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, nullptr, {0x4800}},
    {"KeypadDigitNumLockOn", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", {0x4838}},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, {0x3B00}},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, nullptr, {0x4700}},
    {"CtrlC", SDL_SCANCODE_C, 'c', KMOD_LCTRL, nullptr, {0x2E03}},
    {"CtrlA", SDL_SCANCODE_A, 'a', KMOD_RCTRL, nullptr, {0x1E01}},
    {"CtrlBreak", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, nullptr, {0x0000}},
    {"NonAsciiDropped", SDL_SCANCODE_SEMICOLON, 0xF6, KMOD_NONE, "\xC3\xB6", {}},
    {"NonAsciiTextOnAsciiKeyDropped", SDL_SCANCODE_E, 'e', KMOD_RALT, "\xE2\x82\xAC", {}},
    {"ShiftAloneNothing", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {}},
    {"F12NotBuffered", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, nullptr, {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, SdlKeyTable, ::testing::ValuesIn(KEY_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

// Right, between two letters, brings no text. Were texts matched by count and not by key, the
// letters after it would shift. The non-ASCII key and the loose "x" add nothing, so four words
// remain.
TEST_F(SdlKeys, EachTextBelongsToItsKeyInOrder) {
    pushKey(SDL_SCANCODE_A, 'a', KMOD_NONE, "a");
    pushKey(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    pushKey(SDL_SCANCODE_B, 'b', KMOD_LSHIFT, "B");
    pushKey(SDL_SCANCODE_SEMICOLON, 0xF6, KMOD_NONE, "\xC3\xB6");
    pushKey(SDL_SCANCODE_C, 'c', KMOD_NONE, "c");
    pushText("x");  // text with no key of its own
    EXPECT_EQ(takeAll(), (std::vector<KeyWord>{0x1E61, 0x4D00, 0x3042, 0x2E63}));
}

TEST_F(SdlKeys, HeldKeyRepeats) {
    pushKey(SDL_SCANCODE_LEFT, SDLK_LEFT);
    pushKeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true);
    pushKeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true);
    EXPECT_EQ(takeAll(), (std::vector<KeyWord>{0x4B00, 0x4B00, 0x4B00}));
}

// All twenty keys, a to t, are pushed before one is taken. Fifteen fit, and the first word is
// still a, so the late keys are lost and not the early ones.
TEST_F(SdlKeys, FullBufferDropsNewKeys) {
    for (int i = 0; i < 20; ++i) {
        const char text[2] = {static_cast<char>('a' + i), 0};
        pushKey(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), 'a' + i, KMOD_NONE, text);
    }
    std::vector<KeyWord> words = takeAll();
    // Stops here on a wrong count, since front and back need a vector that is not empty.
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words.front(), 0x1E61);  // a
    EXPECT_EQ(words.back(), 0x186F);   // o, the fifteenth
}

TEST_F(SdlKeys, FullscreenTogglesAreNotKeys) {
    SDL_Window* win = sdl::testing::window();
    ASSERT_NE(win, nullptr);
    // The flag is a mask that includes SDL's plain full screen bit, so comparing with 0 counts
    // either kind. The start state is read, not assumed, and the second toggle returns to it.
    const bool before = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_NE((SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, before);
    pushKey(SDL_SCANCODE_F11, SDLK_F11);
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_EQ((SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, before);
}

// The settings' keys: a key given a game key gives its word whatever the
// modifiers, its letter swallowed; a game key's own key keeps giving it until
// another game key takes it. A key given nothing types as ever.
TEST_F(SdlKeys, KeysGivenGameKeysGiveTheirWords) {
    settings::Settings chosen;
    chosen.keys[settings::UP] = SDL_SCANCODE_W;
    chosen.keys[settings::SPACE] = SDL_SCANCODE_DOWN;  // Down's own key: taken
    chosen.keys[settings::DOWN] = SDL_SCANCODE_S;
    sdl::useSettings(chosen);
    pushKey(SDL_SCANCODE_W, SDLK_w, KMOD_NONE, "w");
    pushKey(SDL_SCANCODE_W, SDLK_w, KMOD_LSHIFT, "W");
    pushKey(SDL_SCANCODE_UP, SDLK_UP);
    pushKey(SDL_SCANCODE_DOWN, SDLK_DOWN);
    pushKey(SDL_SCANCODE_S, SDLK_s, KMOD_NONE, "s");
    pushKey(SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, "q");
    pushKey(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ");
    // Keys are translated when they are read, so they must be taken before the defaults return on
    // the next line.
    const std::vector<KeyWord> got = takeAll();
    sdl::useSettings(settings::Settings{});
    // In order: W, Shift+W and Up's own key give Up; Down gives Space; S gives Down; q types
    // itself; Space's own key still gives Space.
    EXPECT_EQ(got, (std::vector<KeyWord>{0x4800, 0x4800, 0x4800, 0x3920, 0x5000, 0x1071, 0x3920}));
    pushKey(SDL_SCANCODE_W, SDLK_w, KMOD_NONE, "w");
    EXPECT_EQ(takeAll(), std::vector<KeyWord>{0x1177}) << "the defaults back";
}

// F9 turns the sound off and on, says so in a short sign, and is no key.
TEST_F(SdlKeys, F9TogglesTheSoundWithASign) {
    settings::Settings chosen;
    chosen.volume = 50;
    sdl::useSettings(chosen);
    // The yardstick for the rest: F9 must bring it to 0 and back to exactly this value.
    const int loud = sdl::testing::toneAmplitude();
    EXPECT_GT(loud, 0);
    pushKey(SDL_SCANCODE_F9, SDLK_F9);
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_EQ(sdl::testing::toneAmplitude(), 0);
    EXPECT_STREQ(sdl::testing::noticeText(), "Sound off (F9)");
    // Were the repeat to toggle as well, the sound would be on again here.
    pushKeyDown(SDL_SCANCODE_F9, SDLK_F9, KMOD_NONE, true);  // held: acts once
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_EQ(sdl::testing::toneAmplitude(), 0);
    pushKey(SDL_SCANCODE_F9, SDLK_F9);
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_EQ(sdl::testing::toneAmplitude(), loud);
    EXPECT_STREQ(sdl::testing::noticeText(), "Sound on (F9)");

    chosen.volume = 100;
    sdl::useSettings(chosen);
    EXPECT_EQ(sdl::testing::toneAmplitude(), 2 * loud) << "the volume scales the tone";
    chosen.mute = true;
    sdl::useSettings(chosen);
    EXPECT_EQ(sdl::testing::toneAmplitude(), 0) << "mute from the settings";
    // The mute would otherwise carry over into later tests.
    sdl::useSettings(settings::Settings{});
}

// Uses no fixture, so each round of the loop opens the window and resets the input itself.
TEST(SdlScanCodes, SetOneCodesOfTheTestedKeys) {
    // Spot checks beyond the table above: the keys' scan codes alone.
    struct {
        SDL_Scancode code;
        int set1;
    } cases[] = {
        {SDL_SCANCODE_Q, 0x10},      {SDL_SCANCODE_P, 0x19},        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_0, 0x0B},      {SDL_SCANCODE_F10, 0x44},      {SDL_SCANCODE_F8, 0x42},
        {SDL_SCANCODE_DELETE, 0x53}, {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_SLASH, 0x35},
    };
    for (auto c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        platform::openGraphics();
        sdl::testing::resetInput();
        // With no known key symbol and no text, the scan code is all there is to go by.
        pushKeyDown(c.code, SDLK_UNKNOWN, KMOD_NONE);
        ASSERT_TRUE(platform::keyWaiting());
        // The shift drops the character byte, which this test leaves open.
        EXPECT_EQ(platform::takeKey() >> 8, c.set1);
    }
}

}  // namespace
