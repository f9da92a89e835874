// Gamepads as keys, through SDL's virtual joysticks: a pad the test plugs in
// and moves as a player would.
#include "platform/platform.h"
#include "platform/sdl/sdl_settings.h"
#include "platform/sdl/sdl_testing.h"
#include "sdl_test_util.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::KeyWord;

// Every key that waits now, after the pads were read.
std::vector<KeyWord> keysNow() {
    platform::sleepMs(3);  // the next key test reads the window system afresh
    std::vector<KeyWord> keys;
    while (platform::keyWaiting()) keys.push_back(platform::takeKey());
    return keys;
}

// A pad of the standard layout, plugged in and held by the test.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Tarvolk test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    void unplug() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
    // A press and its release, read in between.
    std::vector<KeyWord> press(SDL_GameControllerButton b) {
        button(b, true);
        std::vector<KeyWord> keys = keysNow();
        button(b, false);
        for (KeyWord k : keysNow()) keys.push_back(k);
        return keys;
    }
    // The left stick moved to (x, y) and read there.
    std::vector<KeyWord> stick(Sint16 x, Sint16 y) {
        axis(SDL_CONTROLLER_AXIS_LEFTX, x);
        axis(SDL_CONTROLLER_AXIS_LEFTY, y);
        return keysNow();
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class SdlGamepad : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL drops pad events while no window has the focus, and the dummy
        // display gives it to none.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        platform::openGraphics();
        sdl::testing::resetInput();
        owned = std::make_unique<VirtualPad>();
        ASSERT_TRUE(pad().plugged()) << SDL_GetError();
        keysNow();  // the pad's arrival
    }
    void TearDown() override {
        owned.reset();
        platform::closeGraphics();
    }
    VirtualPad& pad() { return *owned; }
    std::unique_ptr<VirtualPad> owned;
};

using Keys = std::vector<KeyWord>;

struct ButtonCase {
    const char* name;
    SDL_GameControllerButton button;
    Keys keys;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class SdlGamepadButton : public SdlGamepad, public ::testing::WithParamInterface<ButtonCase> {};

// One keystroke on the press, nothing on the release; other buttons nothing.
TEST_P(SdlGamepadButton, PressIsOneKeystroke) { EXPECT_EQ(pad().press(GetParam().button), GetParam().keys); }

INSTANTIATE_TEST_SUITE_P(Buttons, SdlGamepadButton,
                         ::testing::Values(ButtonCase{"DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP, {0x4800}},
                                           ButtonCase{"DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, {0x5000}},
                                           ButtonCase{"DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0x4B00}},
                                           ButtonCase{"DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0x4D00}},
                                           ButtonCase{"South", SDL_CONTROLLER_BUTTON_A, {0x3920}},
                                           ButtonCase{"Start", SDL_CONTROLLER_BUTTON_START, {0x1C0D}},
                                           ButtonCase{"Back", SDL_CONTROLLER_BUTTON_BACK, {0x011B}},
                                           ButtonCase{"East", SDL_CONTROLLER_BUTTON_B, {}},
                                           ButtonCase{"West", SDL_CONTROLLER_BUTTON_X, {}},
                                           ButtonCase{"North", SDL_CONTROLLER_BUTTON_Y, {}},
                                           ButtonCase{"Guide", SDL_CONTROLLER_BUTTON_GUIDE, {}},
                                           ButtonCase{"LeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {}},
                                           ButtonCase{"LeftStickClick", SDL_CONTROLLER_BUTTON_LEFTSTICK, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The settings' buttons: a button given a game key gives it; a game key's own
// button keeps giving it until another takes it; the stick still steers.
TEST_F(SdlGamepad, ButtonsGivenGameKeysGiveThem) {
    settings::Settings chosen;
    chosen.pad[settings::SPACE] = SDL_CONTROLLER_BUTTON_B;
    chosen.pad[settings::ESC] = SDL_CONTROLLER_BUTTON_A;
    sdl::useSettings(chosen);
    const Keys east = pad().press(SDL_CONTROLLER_BUTTON_B);
    const Keys south = pad().press(SDL_CONTROLLER_BUTTON_A);
    const Keys back = pad().press(SDL_CONTROLLER_BUTTON_BACK);
    const Keys start = pad().press(SDL_CONTROLLER_BUTTON_START);
    const Keys stick = pad().stick(0, -30000);
    sdl::useSettings(settings::Settings{});
    EXPECT_EQ(east, Keys{0x3920});
    EXPECT_EQ(south, Keys{0x011B});
    EXPECT_EQ(back, Keys{0x011B});
    EXPECT_EQ(start, Keys{0x1C0D});
    EXPECT_EQ(stick, Keys{0x4800});
}

// The left stick: an arrow when pushed past half way, once, by the axis pushed
// furthest; again only after it came back under a quarter or turned.
struct StickStep {
    Sint16 x, y;
    Keys keys;
};

struct StickCase {
    const char* name;
    std::vector<StickStep> steps;
};

void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class SdlGamepadStick : public SdlGamepad, public ::testing::WithParamInterface<StickCase> {};

TEST_P(SdlGamepadStick, SaysArrows) {
    int step = 0;
    for (const StickStep& s : GetParam().steps) EXPECT_EQ(pad().stick(s.x, s.y), s.keys) << "step " << step++;
}

constexpr Sint16 FULL = 32767, MIN = -32768, HALF = 16384, THIRD = 11000, SMALL = 4000;

INSTANTIATE_TEST_SUITE_P(
    Moves, SdlGamepadStick,
    ::testing::Values(StickCase{"FourWays",
                                {{FULL, 0, {0x4D00}},
                                 {0, 0, {}},
                                 {MIN, 0, {0x4B00}},
                                 {0, 0, {}},
                                 {0, MIN, {0x4800}},
                                 {0, 0, {}},
                                 {0, FULL, {0x5000}},
                                 {0, 0, {}}}},
                      StickCase{"HalfWayCounts", {{HALF, 0, {0x4D00}}, {HALF - 1, 0, {}}}},
                      StickCase{"HeldSaysItOnce", {{FULL, 0, {0x4D00}}, {FULL - 5, 300, {}}, {FULL, -300, {}}}},
                      StickCase{"WobbleAtTheEdgeIsNoKey", {{HALF, 0, {0x4D00}}, {THIRD, 0, {}}, {HALF, 0, {}}}},
                      StickCase{"LetGoThenAgain", {{HALF, 0, {0x4D00}}, {SMALL, 0, {}}, {HALF, 0, {0x4D00}}}},
                      StickCase{"FurthestAxisWins", {{FULL, -20000, {0x4D00}}, {20000, MIN, {0x4800}}}},
                      StickCase{"TurnWithoutLettingGo", {{FULL, 0, {0x4D00}}, {0, FULL, {0x5000}}, {MIN, 0, {0x4B00}}}},
                      StickCase{"SmallMovesAreNothing", {{THIRD, THIRD, {}}, {-THIRD, 0, {}}, {0, 0, {}}}}),
    [](const auto& p) { return std::string(p.param.name); });

// A second pad plugged in while the game runs works beside the first, and
// one unplugged says nothing more.
TEST_F(SdlGamepad, PadsPluggedInLaterWork) {
    VirtualPad second;
    ASSERT_TRUE(second.plugged()) << SDL_GetError();
    keysNow();
    EXPECT_EQ(second.press(SDL_CONTROLLER_BUTTON_START), Keys{0x1C0D});
    EXPECT_EQ(pad().press(SDL_CONTROLLER_BUTTON_BACK), Keys{0x011B});
    second.unplug();
    keysNow();
    EXPECT_EQ(pad().press(SDL_CONTROLLER_BUTTON_A), Keys{0x3920});
}

// A pad already plugged in when the window opens works from the start.
TEST_F(SdlGamepad, PadPluggedInBeforeTheWindowWorks) {
    owned.reset();
    platform::closeGraphics();
    // The test's own hold on the joysticks keeps its pad while no window is open.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    owned = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad().plugged()) << SDL_GetError();
    platform::openGraphics();
    keysNow();
    EXPECT_EQ(pad().press(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Keys{0x4B00});
    owned.reset();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// A button ends a pause as a key does, and is dropped with it.
TEST_F(SdlGamepad, ButtonEndsAPause) {
    static VirtualPad* thePad = nullptr;
    static int wakes = 0;
    thePad = &pad();
    wakes = 0;
    sdl::testing::setFreezeHook([] {
        if (++wakes == 2) thePad->button(SDL_CONTROLLER_BUTTON_A, true);
    });
    sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    EXPECT_FALSE(platform::keyWaiting());
    sdl::testing::setFreezeHook(nullptr);
    EXPECT_GE(wakes, 2);
    EXPECT_FALSE(sdl::testing::frozen());
    pad().button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(keysNow(), Keys{});
}

}  // namespace
