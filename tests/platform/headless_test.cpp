#include "platform/headless/headless.h"

#include "display/screen.h"
#include "fixtures.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    for (const char* option : {"--fullscreen", "--seed", "", "-"}) EXPECT_FALSE(platform::startupOption(option)) << option;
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
