// A notice in the window on SDL's dummy driver: a sign near the bottom of the
// picture, drawn in the window only, on the CPU path and on the renderer's
// (here SDL's software renderer standing in for a GPU), gone after its time.
#include "pause_sign.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"
#include "platform/sdl/sdl_testing.h"
#include "sdl_shots.h"
#include "slack.h"
#include "test_palette.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using sdltest::expectedShot;
using sdltest::Shot;
using sdltest::windowShot;

enum class Path { Cpu, Renderer };

constexpr int W = 960, H = 720;
// Short, so that the test does not wait long; nothing before the wait for
// its end goes through a platform call that would end it.
constexpr int NOTICE_MS = 200;

class SdlNotice : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        if (GetParam() == Path::Renderer) {
            setenv("TARVOLK_RENDER", "gpu", 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
        }
        platform::openGraphics();
        win = sdl::testing::window();
        ASSERT_NE(win, nullptr);
        SDL_SetWindowSize(win, W, H);
        sdl::testing::setNoticeMs(NOTICE_MS);
        testpalette::setTestPalette();
        sdltest::drawTestFrame(4);
        platform::sleepMs(40);  // takes the resize, presents
    }
    void TearDown() override {
        platform::closeGraphics();
        unsetenv("TARVOLK_RENDER");
        unsetenv("SDL_RENDER_DRIVER");
        sdl::testing::setNoticeMs(5000);
    }

    std::vector<std::uint8_t> frame() const { return {platform::frame(), platform::frame() + SCREEN_BYTES}; }

    // Waits, in platform calls, until the window no longer shows withSign;
    // then what it shows. The renderer scales by its own rounding: what the
    // window shows once the sign is gone is what the sign was checked over.
    Shot afterTheSign(const Shot& withSign) const {
        const auto end = std::chrono::steady_clock::now() + testslack::patient(std::chrono::milliseconds(5000));
        while (std::chrono::steady_clock::now() < end) {
            platform::sleepMs(10);
            Shot now = windowShot(win);
            if (now.px != withSign.px) return now;
        }
        return {};
    }

    // Empty when withSign showed a notice over the picture that shows once
    // it is gone, and that picture is the frame (the CPU path scales as the
    // check expects). Otherwise what is wrong.
    std::string noticeWentWrong(const Shot& withSign) const {
        const Shot after = afterTheSign(withSign);
        if (after.px.empty()) return "the sign stays";
        if (GetParam() == Path::Cpu && after.px != expectedShot(frame(), after.w, after.h, false).px)
            return "the picture without the sign is not the frame";
        const sdl::Viewport v = sdl::fitFourThree(after.w, after.h);
        return pausesign::noticeLooksWrong(withSign, after, v.x, v.y, v.w, v.h);
    }

    SDL_Window* win = nullptr;
};

// The sign shows at once and stays over the picture while the frame changes
// under it; the frame stays the game's, and after its time the sign is gone.
TEST_P(SdlNotice, ShowsNearTheBottomThenGoes) {
    ASSERT_EQ(sdl::testing::cpuPath(), GetParam() == Path::Cpu);
    const std::vector<std::uint8_t> drawn = frame();
    platform::notice("High scores not saved: disk full");
    EXPECT_TRUE(frame() == drawn) << "the frame is the game's";
    // Rows across the whole picture change, the sign's among them.
    for (int y = 150; y < 200; y += 7) std::memset(platform::frame() + y * SCREEN_W, 200 + y % 50, SCREEN_W);
    sdl::testing::presentNow();
    EXPECT_EQ(noticeWentWrong(windowShot(win)), "");
}

// A second notice replaces the first: what the window shows is what the
// second alone would have shown.
TEST_P(SdlNotice, TheLatestReplacesTheOneShown) {
    platform::notice("The replay could not be written: no space left on the device");
    platform::notice("Short one");
    const Shot replaced = windowShot(win);
    EXPECT_EQ(noticeWentWrong(replaced), "");
    platform::notice("Short one");
    EXPECT_TRUE(windowShot(win).px == replaced.px);
}

// A resize draws everything again, the notice with it.
TEST_P(SdlNotice, StaysThroughAResize) {
    sdl::testing::setNoticeMs(static_cast<int>(testslack::patient(std::chrono::milliseconds(60000)).count()));
    platform::notice("Disk full");
    SDL_SetWindowSize(win, 800, 500);
    platform::keyWaiting();  // takes the resize
    const Shot resized = windowShot(win);
    EXPECT_EQ(resized.w, 800);
    sdl::testing::setNoticeMs(NOTICE_MS);
    platform::notice("Disk full");  // in place of the one that would stay long
    EXPECT_TRUE(windowShot(win).px == resized.px);
    EXPECT_EQ(noticeWentWrong(resized), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, SdlNotice, ::testing::Values(Path::Cpu, Path::Renderer),
                         [](const auto& p) { return p.param == Path::Cpu ? "Cpu" : "Renderer"; });

}  // namespace
