#include "platform/headless/headless.h"

#include "display/screen.h"
#include "fixtures.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

class Headless : public ::testing::Test {
protected:
    void SetUp() override { fixtures::resetGlobals(); }
};

TEST_F(Headless, PresentsOnlyWhatChangedAndAtMostOncePerRefresh) {
    setGraphicsMode();
    platform::sleepMs(1);
    const auto first = headless::presentations();
    platform::sleepMs(100);
    EXPECT_EQ(headless::presentations(), first) << "nothing changed";
    putPixel(1, 1, 9);
    putPixel(2, 1, 9);
    platform::keyWaiting();
    EXPECT_EQ(headless::presentations(), first + 1);
    putPixel(3, 1, 9);
    platform::keyWaiting();  // the same virtual moment: not due yet
    EXPECT_EQ(headless::presentations(), first + 1);
    platform::sleepMs(headless::REFRESH_MS);
    EXPECT_EQ(headless::presentations(), first + 2);
}

// The virtual machine takes no start-up option, not even the window's.
TEST_F(Headless, RefusesEveryStartupOption) {
    for (const char* option : {"--fullscreen", "--seed", "", "-"})
        EXPECT_FALSE(platform::startupOption(option)) << option;
}

TEST_F(Headless, PaletteLogCanBeSwitchedOff) {
    setDacEntry(4, 70, 1, 2);
    ASSERT_EQ(headless::paletteLog().size(), 1u);
    EXPECT_EQ(headless::paletteLog()[0].red, 70 & 63);
    headless::keepPaletteLog(false);
    EXPECT_TRUE(headless::paletteLog().empty());
    setDacEntry(5, 1, 2, 3);
    EXPECT_TRUE(headless::paletteLog().empty());
    EXPECT_EQ(headless::palette()[15], 1) << "the palette itself still changes";
    headless::reset();
    setDacEntry(5, 1, 2, 3);
    EXPECT_EQ(headless::paletteLog().size(), 1u) << "reset keeps the log again";
}

TEST_F(Headless, ScheduledKeysPauseAndScreenshot) {
    fixtures::TempDir dir;
    headless::pushKeyAt(100, 0x1E61);
    headless::pushKeyAt(200, headless::SCREENSHOT_KEY);
    headless::pushKeyAt(300, headless::PAUSE_KEY);
    headless::pushKeyAt(900, 0x3062);  // wakes the paused game and is dropped
    headless::pushKeyAt(950, 0x2E63);
    platform::sleepMs(150);
    EXPECT_TRUE(platform::keyWaiting());
    EXPECT_EQ(platform::takeKey(), 0x1E61);
    platform::sleepMs(100);
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_TRUE(std::filesystem::exists("tarvolk-0001.png"));
    platform::sleepMs(100);  // to 350: the pause takes hold at the next call
    EXPECT_FALSE(platform::keyWaiting());
    EXPECT_EQ(headless::now(), 900u) << "frozen until the next key";
    platform::sleepMs(60);
    EXPECT_EQ(platform::takeKey(), 0x2E63);
}

TEST_F(Headless, LimitEndsTheRunWith124AfterADueShot) {
    fixtures::TempDir dir;
    EXPECT_EXIT(
        {
            headless::scheduleShot(500, "shot.png");
            headless::setLimit(500);
            platform::sleepMs(10000);
        },
        ::testing::ExitedWithCode(124), "");
    EXPECT_TRUE(std::filesystem::exists("shot.png"));
}

// The wait for a key: virtual time jumps to the key or to the end, whichever
// comes first; the key stays in the buffer.
TEST_F(Headless, WaitForKeyEndsAtTheKeyOrAtItsEnd) {
    struct Case {
        const char* name;
        std::int64_t keyAt;  // -1: none; -2: waiting before the call
        int ms;
        bool result;
        std::uint64_t endsAt;
    };
    for (const Case c : {Case{"a key before the end", 370, 1000, true, 370}, Case{"no key", -1, 1000, false, 1000},
                         Case{"a key after the end", 1500, 1000, false, 1000},
                         Case{"a key right at the end is the next call's", 1000, 1000, false, 1000},
                         Case{"a key already waiting", -2, 1000, true, 0}, Case{"no time at all", -1, 0, false, 0},
                         Case{"a negative time", 5, -7, false, 0}}) {
        headless::reset();
        if (c.keyAt == -2) headless::pushKey(0x1E61);
        if (c.keyAt >= 0) headless::pushKeyAt(static_cast<std::uint64_t>(c.keyAt), 0x1E61);
        EXPECT_EQ(platform::waitForKey(c.ms), c.result) << c.name;
        EXPECT_EQ(headless::now(), c.endsAt) << c.name;
        EXPECT_EQ(headless::keysWaiting(), c.result ? 1u : 0u) << c.name;
        if (c.keyAt == 1000) {
            EXPECT_TRUE(platform::keyWaiting()) << c.name;
        }
    }
}

// A pause inside the wait stops its clock: it ends as much later as the game
// stood frozen.
TEST_F(Headless, WaitForKeyDoesNotCountAPause) {
    headless::pushKeyAt(30, headless::PAUSE_KEY);
    headless::pushKeyAt(500, 0x3062);  // ends the pause, dropped
    EXPECT_FALSE(platform::waitForKey(100));
    EXPECT_EQ(headless::now(), 570u);
}

// A break during the wait is acted on when it comes, not when the wait ends.
TEST_F(Headless, WaitForKeyActsOnABreakAtOnce) {
    static std::uint64_t handledAt;
    handledAt = 0;
    platform::installBreakHandler([] {
        handledAt = headless::now();
        return 1;  // go on
    });
    headless::breakAt(40);
    EXPECT_TRUE(platform::waitForKey(1000)) << "Ctrl-Break is a keystroke too";
    EXPECT_EQ(handledAt, 40u);
    EXPECT_EQ(headless::now(), 40u);
    EXPECT_EQ(platform::takeKey(), 0);
}

// A change waiting for its refresh is shown when it falls due, during the wait.
TEST_F(Headless, WaitForKeyPresentsWhenDue) {
    setGraphicsMode();
    putPixel(1, 1, 9);
    platform::keyWaiting();
    const auto first = headless::presentations();
    const std::uint64_t shownAt = headless::lastPresentation();
    putPixel(2, 1, 9);  // not due before the refresh has passed
    EXPECT_FALSE(platform::waitForKey(1000));
    EXPECT_EQ(headless::presentations(), first + 1);
    EXPECT_EQ(headless::lastPresentation(), shownAt + headless::REFRESH_MS);
}

// Shots due during the wait are taken at their time; the limit ends the run
// inside it.
TEST_F(Headless, WaitForKeyTakesDueShotsAndKeepsTheLimit) {
    fixtures::TempDir dir;
    EXPECT_EXIT(
        {
            setGraphicsMode();
            headless::scheduleShot(300, "shot.png");
            headless::setLimit(700);
            platform::waitForKey(10000);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(124), "");
    EXPECT_TRUE(std::filesystem::exists("shot.png"));
}

// With a key hook (an automatic player), the wait asks it every step, and a
// key it presses ends the wait there.
TEST_F(Headless, WaitForKeyAsksTheKeyHookEveryStep) {
    std::vector<std::uint64_t> asked;
    headless::setKeyHook([&] {
        asked.push_back(headless::now());
        if (headless::now() >= 35) headless::pushKey(0x1E61);
    });
    EXPECT_TRUE(platform::waitForKey(1000));
    headless::setKeyHook(nullptr);
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{0, 10, 20, 30, 40}));
    EXPECT_EQ(headless::now(), 40u);
}

namespace {

// What the game and a key hook see of a short run: the clock at every hook
// call and at the end, through a hold, a wait and a sleep.
std::vector<std::uint64_t> clocksSeen() {
    std::vector<std::uint64_t> seen;
    headless::setKeyHook([&] {
        seen.push_back(headless::now());
        if (headless::now() >= 95 && headless::keysWaiting() == 0) headless::pushKey(0x1E61);
    });
    setGraphicsMode();
    putPixel(1, 1, 9);
    platform::holdPresentation(50);
    putPixel(2, 1, 9);
    EXPECT_TRUE(platform::waitForKey(1000));
    putPixel(3, 1, 9);
    platform::sleepMs(5);
    platform::keyWaiting();
    headless::setKeyHook(nullptr);
    seen.push_back(headless::now());
    return seen;
}

}  // namespace

TEST_F(Headless, FramesSwitchedOffPresentNothingAndKeepTheClock) {
    const std::vector<std::uint64_t> shown = clocksSeen();
    EXPECT_GT(headless::presentations(), 0u);
    fixtures::resetGlobals();
    headless::showFrames(false);
    EXPECT_EQ(clocksSeen(), shown);
    EXPECT_EQ(headless::presentations(), 0u);
    headless::reset();
    setGraphicsMode();
    putPixel(1, 1, 9);
    platform::keyWaiting();
    EXPECT_GT(headless::presentations(), 0u) << "reset shows frames again";
}
