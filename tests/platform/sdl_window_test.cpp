/*
 * Drives the window through platform calls and made-up SDL events, then compares the window
 * surface with what the frame and palette should give. Tests write to the platform's frame;
 * sleepMs or keyWaiting takes the queued events and shows a change when it is due, while
 * presentNow sends it at once, and counters tell how often and how much was sent. A pause blocks
 * inside the platform call, so it is watched from a hook that runs at each wake of the freeze and
 * pushes the key that ends it. The hooks are plain functions and report through globals, which a
 * test must reset before it installs one.
 */
#include "fixtures.h"
#include "pause_sign.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"
#include "platform/sdl/sdl_testing.h"
#include "sdl_shots.h"
#include "sdl_test_util.h"
#include "test_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using sdl::Viewport;
using sdl::testing::presentCount;
using sdltest::drawTestFrame;
using sdltest::expectedShot;
using sdltest::Shot;
using sdltest::windowShot;
using testpalette::setTestPalette;
using testpalette::testColour;

namespace {

// TearDown leaves the window open, so SetUp has to put back what an earlier test may have changed:
// size, queued events, keys, hook, notice and frame. The palette is not put back; a test that
// compares colours must call setTestPalette first.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::openGraphics();
        win = sdl::testing::window();
        ASSERT_NE(win, nullptr);
        // Smaller windows than the least asked for are tested too: a window
        // manager may give one.
        SDL_SetWindowMinimumSize(win, 1, 1);
        SDL_SetWindowSize(win, 960, 720);
        // Events still queued from an earlier test, or from opening and sizing, would otherwise be
        // taken by the first platform call here. This has to come before the sleep below, which
        // takes events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        sdl::testing::resetInput();
        sdl::testing::setFreezeHook(nullptr);
        sdl::testing::clearNotice();  // a screenshot's name would cover the picture
        std::memset(platform::frame(), 0, SCREEN_BYTES);
        // At 60 Hz a refresh is about 17 ms, so 40 ms leaves time for the cleared frame to be
        // shown. Tests that count presentations start from a settled window.
        platform::sleepMs(40);  // whatever was pending is shown
    }
    // A hook pushes keys and writes to globals, so it must not run in a freeze that belongs to
    // another test.
    void TearDown() override { sdl::testing::setFreezeHook(nullptr); }
    SDL_Window* win = nullptr;
};

// The window's pixels against the frame in the test palette.
int wrongPixels(SDL_Window* win) {
    SDL_Surface* s = SDL_GetWindowSurface(win);
    // Callers expect 0, so -1 makes a missing surface or another pixel size fail instead of
    // passing as no wrong pixels.
    if (!s || s->format->BytesPerPixel != 4) return -1;
    return testpalette::wrongPixels(s->w, s->h, [s](int x, int y) {
        // The pitch is in bytes and may be more than the width times 4, so the row is found on a
        // byte pointer and only then read as pixels.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        Uint8 r, g, b;
        // SDL unpacks the channels by the surface's own format, so the result is 0xRRGGBB whatever
        // their order in memory.
        SDL_GetRGB(row[x], s->format, &r, &g, &b);
        return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
    });
}

// Taken during static initialisation, before any window exists, as the
// game's own code may.
std::uint8_t* const frameAtStart = platform::frame();

TEST_F(SdlWindow, OpensTitledAndScaledOnTheCpuWithoutADisplay) {
    EXPECT_STREQ(SDL_GetWindowTitle(win), "Tarvolk");
    EXPECT_TRUE(sdl::testing::cpuPath());
    // The frame does not move when the window opens: what is written through
    // the early pointer is what the window shows.
    ASSERT_EQ(frameAtStart, platform::frame());
    setTestPalette();
    drawTestFrame(0);
    // Row 1, column 1. The test frame leaves (321 * 7 + 13) & 255 = 212 there, so 200 is a real
    // change, made through the pointer taken before the window existed.
    frameAtStart[SCREEN_W + 1] = 200;
    platform::sleepMs(40);
    EXPECT_EQ(wrongPixels(win), 0);
}

TEST_F(SdlWindow, PresentsOnlyWhenFrameOrPaletteChanged) {
    // Read after SetUp has let the window settle, so each later count is exact: one more for a
    // change, none for a call without one.
    const auto start = presentCount();
    platform::sleepMs(40);
    EXPECT_FALSE(platform::keyWaiting());
    platform::pacedStep();
    EXPECT_EQ(presentCount(), start) << "nothing changed";

    // The frame was cleared to 0, so 9 is a change, and it puts the entry recoloured below on the
    // screen.
    platform::frame()[12345] = 9;
    platform::sleepMs(40);
    EXPECT_EQ(presentCount(), start + 1) << "a frame write shows within a sleep";

    platform::setPaletteEntry(9, 10, 20, 30);
    platform::sleepMs(40);
    EXPECT_EQ(presentCount(), start + 2) << "a palette write shows within a sleep";

    // 74 & 63 is 10, so the entry keeps its value and nothing may be sent.
    platform::setPaletteEntry(9, 10 + 64, 20, 30);  // the same six bits
    platform::sleepMs(40);
    EXPECT_EQ(presentCount(), start + 2) << "an unchanged palette entry is no change";
}

TEST_F(SdlWindow, PresentsAtMostOncePerRefresh) {
    // Changes on every call: the presentations stay bounded by the time spent
    // at 60 Hz (the dummy display's rate), however fast the calls come.
    const auto start = presentCount();
    // Time is measured rather than assumed, so a slow machine gets a higher limit and the test
    // does not depend on its speed.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3000; ++i) {
        // A different pixel on each turn, so there is always something new to show when keyWaiting
        // is called.
        platform::frame()[i] ^= 1;
        platform::keyWaiting();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // One presentation for each full refresh, and one more because the first may come at once: 40
    // ms holds 2 full refreshes, so at most 3.
    EXPECT_LE(presentCount() - start, static_cast<std::uint64_t>(ms / (1000.0 / 60)) + 1);
    // Guards the other side: a window that showed nothing would meet the limit above.
    EXPECT_GE(presentCount() - start, 1u);
}

// A window size and the picture rectangle expected in it.
struct SizeCase {
    int w, h;
    Viewport view;
};

// Takes SetUp and the window from SdlWindow and adds the size as a parameter.
class SdlScaling : public SdlWindow, public ::testing::WithParamInterface<SizeCase> {};

// Every window pixel: black outside the 4:3 picture, inside it the colour of
// the nearest frame pixel.
TEST_P(SdlScaling, FrameFillsTheCentredFourThreeRectangle) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(sdl::fitFourThree(c.w, c.h).w, c.view.w);
    SDL_SetWindowSize(win, c.w, c.h);
    setTestPalette();
    drawTestFrame(0);
    platform::keyWaiting();  // takes the resize
    // Sends without waiting for the next refresh, so the row changed next goes out as a separate,
    // partial update.
    sdl::testing::presentNow();
    // A change of one row afterwards is sent as well.
    std::memset(platform::frame() + 77 * SCREEN_W, 255, SCREEN_W);
    // The picture must be right after a whole update followed by a partial one; a row scaled to
    // the wrong place would leave wrong pixels both there and where it belongs.
    sdl::testing::presentNow();

    SDL_Surface* s = SDL_GetWindowSurface(win);
    ASSERT_NE(s, nullptr);
    // The surface must have followed the resize, or the pixel check below would measure the old
    // size.
    ASSERT_EQ(s->w, c.w);
    ASSERT_EQ(s->h, c.h);
    ASSERT_EQ(s->format->BytesPerPixel, 4);
    const Viewport v = sdl::fitFourThree(s->w, s->h);
    EXPECT_EQ(v.x, c.view.x);
    EXPECT_EQ(v.y, c.view.y);
    EXPECT_EQ(v.w, c.view.w);
    EXPECT_EQ(v.h, c.view.h);
    EXPECT_EQ(wrongPixels(win), 0);
}

// Sizes round down and the rest is split in two. 1000x720 gives 720 * 4 / 3 = 960 columns and
// (1000 - 960) / 2 = 20 at the left; 321x200 gives 266 and 27. 960x900 is limited by its width:
// 960 * 3 / 4 = 720 rows, 90 above. In 1x1 the height is 3 / 4 = 0, so there is no picture and the
// pixel must be black.
INSTANTIATE_TEST_SUITE_P(Sizes, SdlScaling,
                         ::testing::Values(SizeCase{960, 720, {0, 0, 960, 720}}, SizeCase{1000, 720, {20, 0, 960, 720}},
                                           SizeCase{960, 900, {0, 90, 960, 720}}, SizeCase{321, 200, {27, 0, 266, 200}},
                                           SizeCase{1, 1, {0, 0, 0, 0}}, SizeCase{2, 1, {0, 0, 1, 1}},
                                           SizeCase{4, 3, {0, 0, 4, 3}}),
                         [](const auto& p) { return std::to_string(p.param.w) + "x" + std::to_string(p.param.h); });

// A change is scaled and sent as the rectangles it covers; a new palette
// sends the whole window. What the window holds is right either way.
TEST_F(SdlWindow, SendsOnlyTheChangedRectangles) {
    // A frame change, or a palette change when palette is set; the number of pixels that must be
    // sent follows from these.
    struct Change {
        const char* name;
        std::vector<sdl::Area> areas;  // the frame changes there
        bool palette;
    };
    const Change changes[] = {
        {"one pixel", {{100, 50, 101, 51}}, false},
        {"a sprite at the right edge", {{316, 120, 320, 124}}, false},
        {"two distant cells", {{8, 8, 12, 12}, {300, 180, 304, 184}}, false},
        {"a new palette", {}, true},
    };
    // An exact fit, one with side bars, and one where the scale is not a whole number, so targets
    // of equal parts may differ in size.
    for (auto [w, h] : {std::pair{960, 720}, {1000, 720}, {333, 277}}) {
        SDL_SetWindowSize(win, w, h);
        setTestPalette();
        drawTestFrame(3);
        platform::keyWaiting();  // takes the resize
        // The new size, palette and frame are sent here, before counting starts, so that each
        // change below is measured alone.
        sdl::testing::presentNow();
        // A second scaler laid out for the same window, used only to work out which window pixels
        // each area should cost.
        sdl::Scaler scaler;
        scaler.layout(w, h);
        for (const Change& c : changes) {
            std::uint64_t want = 0;
            for (const sdl::Area& a : c.areas) {
                for (int y = a.y0; y < a.y1; ++y)
                    for (int x = a.x0; x < a.x1; ++x) platform::frame()[y * SCREEN_W + x] ^= 0x55;
                const Viewport t = scaler.target(a);
                // At 960x720 the single pixel at 100,50 covers 3 columns and rows 180 to 183, so
                // 12 pixels are expected. Adding up the areas also means the two distant cells may
                // not be joined into one rectangle.
                want += static_cast<std::uint64_t>(t.w) * static_cast<std::uint64_t>(t.h);
            }
            if (c.palette) {
                platform::setPaletteEntry(9, 1, 2, 3);
                // The whole window counts, bars included: at 1000x720 that is 720000 pixels, not
                // the 691200 of the picture.
                want = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
            }
            // The counter keeps growing, so only the difference across one presentNow is compared.
            const std::uint64_t before = sdl::testing::pixelsSent();
            sdl::testing::presentNow();
            EXPECT_EQ(sdl::testing::pixelsSent() - before, want) << w << "x" << h << ", " << c.name;
            if (c.palette) {
                // wrongPixels compares with the test palette, so entry 9 has to be put back and
                // sent before the check.
                setTestPalette();  // the colours the check expects, sent whole again
                sdl::testing::presentNow();
            }
            EXPECT_EQ(wrongPixels(win), 0) << w << "x" << h << ", " << c.name;
        }
    }
}

// Needs no window: it calls the fitting function alone, with sizes a window could not have.
TEST(FitFourThree, DegenerateAndHugeAreasStayInside) {
    // One column gives 1 * 3 / 4 = 0 rows, so the picture is empty. In the largest case 2000000000
    // * 3 does not fit in 32 bits, so the result is right only if the sum is done in a wider type:
    // 1500000000 rows, with 250000000 above.
    struct {
        int w, h;
        Viewport v;
    } cases[] = {
        {0, 0, {}},
        {-5, 100, {}},
        {100, -5, {}},
        {1, 1000, {0, 500, 1, 0}},
        {2000000000, 2000000000, {0, 250000000, 2000000000, 1500000000}},
    };
    for (auto c : cases) {
        Viewport v = sdl::fitFourThree(c.w, c.h);
        // For an empty picture only the emptiness matters; its position is not compared.
        if (c.v.w == 0 || c.v.h == 0) {
            EXPECT_TRUE(v.w == 0 || v.h == 0) << c.w << "x" << c.h;
            continue;
        }
        EXPECT_EQ(v.x, c.v.x);
        EXPECT_EQ(v.y, c.v.y);
        EXPECT_EQ(v.w, c.v.w);
        EXPECT_EQ(v.h, c.v.h);
    }
}

// --- Pause and focus ----------------------------------------------------------

struct FreezeSeen {
    // What the hook saw at the latest wake; each wake overwrites the fields, only the count adds
    // up.
    int wakes = 0;
    std::string title;
    std::uint64_t presents = 0;
    bool frozen = false;
};
FreezeSeen seen;
// Run by watchFreeze at the first wake only; it must push something that ends the pause, or the
// platform call never returns.
void (*afterFirstWake)() = nullptr;

// Runs inside the frozen platform call, the only place from which the title and state of a pause
// can be seen.
void watchFreeze() {
    ++seen.wakes;
    seen.title = SDL_GetWindowTitle(sdl::testing::window());
    seen.presents = presentCount();
    seen.frozen = sdl::testing::frozen();
    if (seen.wakes == 1 && afterFirstWake) afterFirstWake();
}

TEST_F(SdlWindow, PauseFreezesUntilAnotherKeyWhichIsDropped) {
    seen = {};
    afterFirstWake = [] {
        // Had Shift ended the pause, X would be left over as a real key and keyWaiting would
        // return true.
        sdltest::pushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);  // not a keystroke
        sdltest::pushKey(SDL_SCANCODE_X, 'x', KMOD_NONE, "x");
    };
    sdl::testing::setFreezeHook(watchFreeze);
    const auto before = presentCount();
    platform::frame()[0] = 5;  // drawn before the pause: shows only after it
    sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    // One call does it all: it takes Pause, freezes, wakes the hook, takes the keys pushed there
    // and returns once X has ended the freeze.
    EXPECT_FALSE(platform::keyWaiting()) << "the key that ended the pause is dropped";
    EXPECT_GE(seen.wakes, 1);
    EXPECT_TRUE(seen.frozen);
    EXPECT_EQ(seen.title, "Tarvolk - paused - press a key");
    // The frame was changed before the pause, so an equal count shows the change was held back
    // while frozen.
    EXPECT_EQ(seen.presents, before);
    EXPECT_STREQ(SDL_GetWindowTitle(win), "Tarvolk");
    EXPECT_FALSE(sdl::testing::frozen());

    sdltest::pushKey(SDL_SCANCODE_Y, 'y', KMOD_NONE, "y");
    ASSERT_TRUE(platform::keyWaiting());
    // The low byte is the character, 0x79 for y, and the high byte the PC scan code of the Y key,
    // 0x15. Getting y first also shows that no x was left before it.
    EXPECT_EQ(platform::takeKey(), 0x1579);
}

// Focus back is not enough: the game stays frozen, its clock stopped, until a
// key, which is dropped; keys typed before the focus left stay.
struct FocusPause {
    // Wakes 1 and 6 mark the steps of the pause; the times and counts taken at them are compared
    // after it has ended.
    int wakes = 0;
    bool frozenAfterReturn = false;
    std::string titleAway, titleAfterReturn;
    std::uint64_t presentsAtFirst = 0, presentsAtLast = 0;
    std::chrono::steady_clock::time_point firstWake, lastWake;
};
FocusPause focus;

// Plays the user step by step: at the first wake a key without focus, then the focus coming back;
// at the sixth the key that really ends the pause.
void holdFocusPause() {
    using Clock = std::chrono::steady_clock;
    ++focus.wakes;
    focus.lastWake = Clock::now();
    focus.presentsAtLast = presentCount();
    if (focus.wakes == 1) {
        focus.firstWake = focus.lastWake;
        focus.presentsAtFirst = focus.presentsAtLast;
        focus.titleAway = SDL_GetWindowTitle(sdl::testing::window());
        // Pushed before the focus event on purpose: if this key counted, the freeze would end
        // early and the test would not reach six wakes.
        sdltest::pushKey(SDL_SCANCODE_B, 'b', KMOD_NONE, "b");  // no focus: lost, the pause stays
        sdltest::pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    } else if (focus.wakes == 6) {
        // Woken five times since the focus came back, with no key: still frozen.
        focus.frozenAfterReturn = sdl::testing::frozen();
        // The title has to change when focus returns, since only from then on does a key help.
        focus.titleAfterReturn = SDL_GetWindowTitle(sdl::testing::window());
        sdltest::pushKey(SDL_SCANCODE_X, 'x', KMOD_NONE, "x");
    }
}

TEST_F(SdlWindow, LostFocusFreezesUntilAKeyAfterFocusReturns) {
    focus = {};
    sdl::testing::setFreezeHook(holdFocusPause);
    sdltest::pushKey(SDL_SCANCODE_A, 'a', KMOD_NONE, "a");  // came before focus left
    // Takes the key out of SDL's queue while the window still has focus, so it is already waiting
    // when the freeze starts.
    platform::keyWaiting();
    platform::frame()[0] ^= 0x55;  // drawn before the pause: shows only after it
    const std::uint64_t clockBefore = platform::monotonicMs();
    sdltest::pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Asks for 1 ms but takes the lost focus and stays inside the freeze until the hook's last
    // key.
    platform::sleepMs(1);
    const std::uint64_t clockAfter = platform::monotonicMs();

    // With fewer wakes the fields filled at the sixth would still hold their defaults, so the
    // checks below would mean nothing.
    ASSERT_GE(focus.wakes, 6);
    EXPECT_TRUE(focus.frozenAfterReturn) << "focus back: still frozen until a key";
    EXPECT_EQ(focus.titleAway, "Tarvolk - paused");
    EXPECT_EQ(focus.titleAfterReturn, "Tarvolk - paused - press a key");
    EXPECT_EQ(focus.presentsAtLast, focus.presentsAtFirst) << "nothing presented while frozen";
    const auto frozenMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(focus.lastWake - focus.firstWake).count();
    // From wake 1 to wake 6 there are five waits, so this asks for at least 20 ms each on average:
    // a frozen game must not spin.
    ASSERT_GE(frozenMs, 100) << "five waits of the freeze";
    // The time between the wakes is less than the whole freeze, so a clock that had kept running
    // would have gone on by at least this much.
    EXPECT_LT(clockAfter - clockBefore, static_cast<std::uint64_t>(frozenMs)) << "the clock counted the freeze";
    EXPECT_FALSE(sdl::testing::frozen());
    EXPECT_STREQ(SDL_GetWindowTitle(win), "Tarvolk");
    // Neither b, typed without focus, nor x, which ended the pause, may be left.
    ASSERT_EQ(sdl::testing::keysWaiting(), 1u) << "only the key from before the focus left";
    EXPECT_EQ(platform::takeKey(), 0x1E61);
}

TEST_F(SdlWindow, PauseAfterPauseStaysPaused) {
    seen = {};
    afterFirstWake = [] {
        // A held Pause key repeats, so neither its repeats nor a second press may end the pause.
        // Return has to: had the second Pause done it, Return would still be waiting at the end.
        sdltest::pushKeyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, true);  // held
        sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
        sdltest::pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
    };
    sdl::testing::setFreezeHook(watchFreeze);
    sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    sdltest::pushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);  // typed before the call: ends it at once
    EXPECT_FALSE(platform::keyWaiting());
    // Both keys were queued before the call, so the freeze ended without a wake. The count is
    // still 0, which lets the next pause run the pushes above at its first wake.
    EXPECT_EQ(seen.wakes, 0);
    sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_GE(seen.wakes, 1);
    EXPECT_EQ(sdl::testing::keysWaiting(), 0u);
}

// --- What a pause shows ---------------------------------------------------------

// Empty when the window shows the dimmed image with a sign over the picture.
std::string pauseLooksWrong(const Shot& got, const Shot& dimmed) {
    // The picture's rectangle is worked out from the shot's own size, so the same check serves
    // before and after a resize.
    const Viewport v = sdl::fitFourThree(got.w, got.h);
    return pausesign::looksWrong(got, dimmed, v.x, v.y, v.w, v.h);
}

enum class Freeze { PauseKey, FocusLost };

// Filled in two directions: the test sets presented and by before the pause, the hook writes the
// rest. An empty string means that look was right, and also that it was not taken, so the wakes
// must be checked first.
struct PauseLook {
    std::vector<std::uint8_t> presented;
    std::string atFirst, afterResize, title;
    int wakes = 0;
    Freeze by = Freeze::PauseKey;
};
PauseLook look;

// The first wake checks the pause at 960x720 and resizes; the second checks it at the new size and
// ends it. The resize needs a wake of its own because the platform takes it only after the hook
// returns.
void lookAtThePause() {
    SDL_Window* w = sdl::testing::window();
    ++look.wakes;
    if (look.wakes == 1) {
        look.title = SDL_GetWindowTitle(w);
        look.atFirst = pauseLooksWrong(windowShot(w), expectedShot(look.presented, 960, 720, true));
        SDL_SetWindowSize(w, 800, 500);  // the pause follows
    } else if (look.wakes == 2) {
        look.afterResize = pauseLooksWrong(windowShot(w), expectedShot(look.presented, 800, 500, true));
        // The focus must come back before the key, or the key would be lost and the pause would go
        // on.
        if (look.by == Freeze::FocusLost) sdltest::pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        sdltest::pushKey(SDL_SCANCODE_X, 'x', KMOD_NONE, "x");
    }
}

class SdlPauseLook : public SdlWindow, public ::testing::WithParamInterface<Freeze> {};

// The pause shows over the image last presented, never in the frame: a change
// drawn just before it is neither shown dimmed nor lost.
TEST_P(SdlPauseLook, DimsThePresentedImageUnderASign) {
    setTestPalette();
    drawTestFrame(1);
    // Frame 1 has to be on the screen before it is copied, as the pause is expected to show what
    // was last presented.
    platform::sleepMs(40);
    look = {};
    look.by = GetParam();
    look.presented.assign(platform::frame(), platform::frame() + SCREEN_BYTES);
    // Frame 2 is drawn but not yet shown when the pause starts. It gives three things to tell
    // apart: it must not appear dimmed, must stay in the frame, and must be shown afterwards.
    drawTestFrame(2);
    const std::vector<std::uint8_t> drawn(platform::frame(), platform::frame() + SCREEN_BYTES);
    sdl::testing::setFreezeHook(lookAtThePause);
    if (GetParam() == Freeze::PauseKey)
        sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    else
        sdltest::pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(platform::takeKey(), 0) << "the key that ended the pause is dropped";

    // Both looks must have been taken, otherwise their empty strings would pass as good ones.
    ASSERT_GE(look.wakes, 2);
    EXPECT_EQ(look.title, GetParam() == Freeze::PauseKey ? "Tarvolk - paused - press a key" : "Tarvolk - paused");
    EXPECT_EQ(look.atFirst, "");
    EXPECT_EQ(look.afterResize, "");
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), platform::frame())) << "the frame is the game's";
    // Back to the image as it was, undimmed; the change shows when due.
    const Shot back = windowShot(win);
    // Compared before any other platform call, so this is what the end of the pause itself put
    // back: frame 1, undimmed, at the size set during the pause.
    EXPECT_TRUE(back.px == expectedShot(look.presented, 800, 500, false).px);
    platform::sleepMs(40);
    EXPECT_TRUE(windowShot(win).px == expectedShot(drawn, 800, 500, false).px);
}

INSTANTIATE_TEST_SUITE_P(Freezes, SdlPauseLook, ::testing::Values(Freeze::PauseKey, Freeze::FocusLost),
                         [](const auto& p) { return p.param == Freeze::PauseKey ? "PauseKey" : "FocusLost"; });

// --- The wait for a key -----------------------------------------------------

TEST_F(SdlWindow, WaitForKeyEndsAtAKeyOrAtItsEndPresentingOnTheWay) {
    sdltest::pushKey(SDL_SCANCODE_A, 'a', KMOD_NONE, "a");
    // Ten minutes, so a wait that overlooks the key shows as a test that hangs, not as one that
    // passes late.
    EXPECT_TRUE(platform::waitForKey(600000)) << "a key that came ends it";
    EXPECT_EQ(platform::takeKey(), 0x1E61);

    const auto before = presentCount();
    platform::frame()[4321] ^= 0x33;
    // 40 ms spans more than one refresh, yet exactly one presentation is expected, since the frame
    // changes only once.
    EXPECT_FALSE(platform::waitForKey(40)) << "no key: it ends at its end";
    EXPECT_EQ(presentCount(), before + 1) << "the change was shown meanwhile";
    EXPECT_EQ(sdl::testing::keysWaiting(), 0u);
}

TEST_F(SdlWindow, WaitForKeyHoldsThroughAPause) {
    seen = {};
    afterFirstWake = [] { sdltest::pushKey(SDL_SCANCODE_X, 'x', KMOD_NONE, "x"); };
    sdl::testing::setFreezeHook(watchFreeze);
    sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    // X ends the pause but not the wait, which goes on to its end and returns false.
    EXPECT_FALSE(platform::waitForKey(30)) << "the key that ended the pause is dropped";
    EXPECT_GE(seen.wakes, 1);
    EXPECT_TRUE(seen.frozen);
    EXPECT_FALSE(sdl::testing::frozen());
}

// --- Screenshot ---------------------------------------------------------------

class SdlScreenshot : public SdlWindow {
protected:
    // Built with the fixture, so it stands before SetUp opens the window and goes only after
    // TearDown.
    fixtures::TempDir dir;
};

TEST_F(SdlScreenshot, F12WritesTheNextFreeNumberedPng) {
    {
        // An empty file is enough to take number 1: the next shot must go by the name being in use
        // and leave that file alone.
        std::FILE* f = std::fopen("tarvolk-0001.png", "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    platform::setPaletteEntry(3, 63, 0, 0);
    platform::frame()[0] = 3;
    sdltest::pushKey(SDL_SCANCODE_F12, SDLK_F12);
    // F12 is handled inside the call and must not reach the game as a key.
    EXPECT_FALSE(platform::keyWaiting());
    ASSERT_TRUE(fs::exists("tarvolk-0002.png"));
    sdltest::pushKey(SDL_SCANCODE_F12, SDLK_F12);
    // The second shot goes through another platform call, and must find 2 taken by the first.
    platform::sleepMs(1);
    ASSERT_TRUE(fs::exists("tarvolk-0003.png"));

    // An indexed PNG of 320x200 whose palette holds the entry in force.
    std::FILE* f = std::fopen("tarvolk-0002.png", "rb");
    ASSERT_NE(f, nullptr);
    // The start of the file is enough, as header and palette come before the picture data; the
    // string is then cut to what was read.
    std::string bytes(4096, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    // The 8 byte signature and the 25 bytes of the header chunk make 33, so every fixed offset
    // read below is inside the string.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height are stored high byte first, at 16 to 19 and 20 to 23: 320 is 1 * 256 + 64,
    // so bytes 18 and 19 hold 1 and 64.
    EXPECT_EQ(static_cast<unsigned char>(bytes[18]), 320 >> 8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[19]), 320 & 255);
    EXPECT_EQ(static_cast<unsigned char>(bytes[23]), 200);
    EXPECT_EQ(bytes[25], 3) << "colour type: palette";
    auto plte = bytes.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    // The entries follow the 4 letters of the chunk name, 3 bytes each, so entry 3 starts 9 bytes
    // in. Its red was set to 63, the most six bits hold, and must come out as the full 255.
    EXPECT_EQ(static_cast<unsigned char>(bytes[plte + 4 + 9]), 255);
    EXPECT_EQ(static_cast<unsigned char>(bytes[plte + 4 + 10]), 0);
}

// --- Window sizes -------------------------------------------------------------

TEST_F(SdlWindow, TinyAndMinimisedWindowsKeepWorking) {
    setTestPalette();
    // A new seed at each size makes the frame differ from the last one, so there is always a
    // change to present.
    int seed = 0;
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {5, 1}, {1, 5}, {960, 720}}) {
        SDL_SetWindowSize(win, w, h);
        drawTestFrame(++seed);
        const auto before = presentCount();
        platform::sleepMs(40);
        // More than before, not exactly one more, because the resize may cause a presentation of
        // its own. It holds for 1x1 too, where the picture is empty and only black is sent.
        EXPECT_GT(presentCount(), before) << w << "x" << h << ": the change is presented";
        SDL_Surface* s = SDL_GetWindowSurface(win);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        EXPECT_EQ(wrongPixels(win), 0) << w << "x" << h;
    }
    // What is drawn while minimised shows once the window is back.
    sdltest::pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // Drawn after the minimise event is queued, so the sleep below handles both together.
    drawTestFrame(++seed);
    platform::sleepMs(20);
    sdltest::pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    sdltest::pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    // Counted after the minimised sleep and before the restore events are taken, so only the
    // repaint they cause can raise it.
    const auto before = presentCount();
    platform::sleepMs(1);
    EXPECT_GT(presentCount(), before) << "an exposed window is painted again";
    EXPECT_EQ(wrongPixels(win), 0);
}

// --fullscreen is the window's one start-up option; the rest are the program's.
TEST_F(SdlWindow, FullscreenOptionOpensInDesktopFullScreen) {
    // Only the exact spelling belongs to the window; near misses must be refused so that the
    // program can deal with them.
    for (const char* other : {"--full", "-f", "fullscreen", "--fullscreen=1", ""})
        EXPECT_FALSE(platform::startupOption(other)) << other;
    const auto fullscreen = [] {
        // SDL's desktop full screen value is made of two bits, one shared with ordinary full
        // screen, so both must be compared; a test for any bit would accept the wrong mode.
        return (SDL_GetWindowFlags(sdl::testing::window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    // The child below answers by its exit code: 2 when the option was refused, 1 when the window
    // did not open in full screen, 0 when all is well.
    EXPECT_FALSE(fullscreen());
    // The option holds for the rest of the run: a child takes it.
    EXPECT_EXIT(
        {
            platform::closeGraphics();
            if (!platform::startupOption("--fullscreen")) std::_Exit(2);
            platform::openGraphics();
            std::_Exit(fullscreen() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SdlWindow, CannotBeMadeSmallerThan320x240) {
    // SetUp lowered the least size to 1x1; only a window opened anew has the limit the platform
    // sets.
    platform::closeGraphics();
    platform::openGraphics();
    // The old pointer died with the window that was closed, so it has to be fetched again.
    win = sdl::testing::window();
    ASSERT_NE(win, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(win, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Width and height are held to the limit separately: 319x600 becomes 320x600, and a size
    // exactly at the limit stays.
    for (auto [askW, askH, wantW, wantH] :
         {std::array{100, 100, 320, 240}, {319, 600, 320, 600}, {800, 239, 800, 240}, {320, 240, 320, 240}}) {
        SDL_SetWindowSize(win, askW, askH);
        platform::sleepMs(1);
        SDL_GetWindowSize(win, &w, &h);
        EXPECT_EQ(w, wantW) << askW << "x" << askH;
        EXPECT_EQ(h, wantH) << askW << "x" << askH;
    }
}

TEST_F(SdlWindow, CloseAndReopen) {
    platform::closeGraphics();
    EXPECT_EQ(sdl::testing::window(), nullptr);
    // Platform calls must still work with no window, and report no key.
    EXPECT_FALSE(platform::keyWaiting());
    platform::openGraphics();
    ASSERT_NE(sdl::testing::window(), nullptr);
    win = sdl::testing::window();
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    // Compared by multiplying, so no rounding hides a near miss; 960x720 passes with 2880 on both
    // sides.
    EXPECT_EQ(w * 3, h * 4) << "opens at a 4:3 size";
}

}  // namespace
