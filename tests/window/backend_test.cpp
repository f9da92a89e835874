// The window backend itself on an X server of its own (Xvfb): the wait for a
// key blocks on the connection and wakes for a key or a signal, what changed
// reaches the screen as rectangles, and a notice shows over it for a while;
// the screen is read back from the server.
#include "backend_session.h"
#include "fixtures.h"
#include "pause_sign.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"
#include "platform/sdl/sdl_settings.h"
#include "platform/sdl/sdl_testing.h"
#include "test_palette.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// SDL's video start-up opens a session bus connection; libdbus keeps a
// buffer past its shutdown that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using testpalette::setTestPalette;
using xsession::Image;
using xsession::XServer;

class Backend : public ::testing::Test {
protected:
    void SetUp() override {
        x_ = std::make_unique<XServer>(logs_.path());
        backendsession::useServer(*x_);
    }
    void TearDown() override {
        platform::closeGraphics();
        x_.reset();
    }

    // Opens the window and waits until the server shows it at this size.
    Window open(int w, int h) {
        platform::openGraphics();
        SDL_Window* win = sdl::testing::window();
        if (!win) return 0;
        SDL_SetWindowSize(win, w, h);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
        const Window id = info.info.x11.window;
        const auto end = xsession::Clock::now() + xsession::patience();
        while (xsession::Clock::now() < end) {
            platform::sleepMs(10);
            const XServer::Rect r = x_->geometry(id);
            if (r.w == w && r.h == h) return id;
        }
        return 0;
    }

    const fixtures::TempDir logs_{fixtures::TempDir::Stay, "backend"};
    std::unique_ptr<XServer> x_;
};

// Window pixels that differ from the frame scaled into the window at 4:3.
int wrongPixels(const Image& img) {
    return testpalette::wrongPixels(img.w, img.h, [&img](int x, int y) { return img.at(x, y); });
}

TEST_F(Backend, AKeyWakesTheWait) {
    const Window w = open(960, 720);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(x_->xdotool({"windowfocus", "--sync", std::to_string(w)}));
    platform::sleepMs(50);
    while (platform::keyWaiting()) platform::takeKey();
    // The key comes while the wait is blocked in the kernel.
    xsession::Child typist({"xdotool", "sleep", "0.3", "key", "--window", std::to_string(w), "x"}, {},
                           {{"DISPLAY", x_->name()}}, logs_.path() / "xdotool.out", logs_.path() / "xdotool.err");
    const auto patience = static_cast<int>(xsession::patience().count());
    ASSERT_TRUE(platform::waitForKey(patience)) << "the wait ended without the key";
    EXPECT_EQ(platform::takeKey(), 0x2D78);
}

// The break handler runs while the wait has still long to go: the signal woke it.
TEST_F(Backend, ASignalWakesTheWait) {
    static std::uint64_t waitEnds;
    EXPECT_EXIT(
        {
            // Not through open(): the test's own connection stays the parent's.
            platform::openGraphics();
            if (!sdl::testing::window()) std::_Exit(2);
            platform::installBreakHandler([] { return platform::monotonicMs() < waitEnds ? 0 : 4; });
            const auto patience = static_cast<int>(xsession::patience().count());
            const std::string kill = "sleep 0.3; kill -INT " + std::to_string(getpid());
            waitEnds = platform::monotonicMs() + static_cast<std::uint64_t>(patience);
            xsession::Child sender({"sh", "-c", kill}, {}, {}, logs_.path() / "kill.out", logs_.path() / "kill.err");
            platform::waitForKey(patience);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

// A few changed cells reach the screen as small rectangles; a new palette
// sends the whole window. The screen is read back from the server.
TEST_F(Backend, ChangesReachTheScreenAsRectangles) {
    for (auto [w, h] : {std::pair{960, 720}, {1000, 720}, {333, 277}}) {
        const Window id = open(w, h);
        ASSERT_NE(id, 0u) << w << "x" << h;
        ASSERT_TRUE(sdl::testing::cpuPath());
        setTestPalette();
        std::uint8_t* f = platform::frame();
        for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + i / SCREEN_W * 13);
        platform::sleepMs(40);
        const XServer::Rect rect = x_->geometry(id);

        sdl::Scaler scaler;
        scaler.layout(w, h);
        const sdl::Area cells[] = {{10, 10, 14, 14}, {316, 100, 320, 104}, {150, 196, 154, 200}};
        std::uint64_t want = 0;
        for (const sdl::Area& a : cells) {
            for (int y = a.y0; y < a.y1; ++y)
                for (int x = a.x0; x < a.x1; ++x) f[y * SCREEN_W + x] ^= 0xA5;
            const sdl::Viewport t = scaler.target(a);
            want += static_cast<std::uint64_t>(t.w) * static_cast<std::uint64_t>(t.h);
        }
        std::uint64_t sent = sdl::testing::pixelsSent();
        platform::sleepMs(40);
        EXPECT_EQ(sdl::testing::pixelsSent() - sent, want) << w << "x" << h << ": only the cells are sent";
        auto [img, ok] = xsession::pollScreen(*x_, rect, [](const Image& i) { return wrongPixels(i) == 0; });
        EXPECT_TRUE(ok) << w << "x" << h << ": " << wrongPixels(img) << " pixels wrong after the cells changed";

        platform::setPaletteEntry(200, 1, 2, 3);
        setTestPalette();
        sent = sdl::testing::pixelsSent();
        platform::sleepMs(40);
        EXPECT_EQ(sdl::testing::pixelsSent() - sent, static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h))
            << w << "x" << h << ": a palette change sends everything";
        std::tie(img, ok) = xsession::pollScreen(*x_, rect, [](const Image& i) { return wrongPixels(i) == 0; });
        EXPECT_TRUE(ok) << w << "x" << h << ": " << wrongPixels(img) << " pixels wrong after the palette";
        platform::closeGraphics();
    }
}

// Whole pixels, on the CPU path and on the renderer's (SDL's software
// renderer standing in for a GPU, as GL drivers leak under the sanitizers): at each size every frame pixel is a block
// of kx by ky window pixels, the same for all of them, with black around; on the CPU path what changed is still sent as
// its blocks alone. The places are written out, not computed.
class BackendPath : public Backend, public ::testing::WithParamInterface<const char*> {};

TEST_P(BackendPath, WholePixelsAreAllTheSameSizeAtEachWindowSize) {
    const bool cpu = std::string(GetParam()) == "cpu";
    setenv("TARVOLK_RENDER", GetParam(), 1);
    if (!cpu) setenv("SDL_RENDER_DRIVER", "software", 1);
    settings::Settings whole;
    whole.scaling = settings::Scaling::Whole;
    sdl::useSettings(whole);
    struct Case {
        int w, h, kx, ky;
    };
    for (const Case c : {Case{960, 720, 3, 3}, Case{800, 600, 2, 2}, Case{1000, 820, 3, 4}}) {
        const Window id = open(c.w, c.h);
        ASSERT_NE(id, 0u) << c.w << "x" << c.h;
        ASSERT_EQ(sdl::testing::cpuPath(), cpu);
        SDL_SetWindowPosition(sdl::testing::window(), 0, 0);  // all of it on the server's screen
        setTestPalette();
        std::uint8_t* f = platform::frame();
        for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + i / SCREEN_W * 13);
        platform::sleepMs(40);
        const sdl::Viewport v = sdl::placeFrame(c.w, c.h);
        EXPECT_EQ(v.w, c.kx * SCREEN_W) << c.w << "x" << c.h;
        EXPECT_EQ(v.h, c.ky * SCREEN_H) << c.w << "x" << c.h;
        EXPECT_EQ(v.x, (c.w - v.w) / 2);
        EXPECT_EQ(v.y, (c.h - v.h) / 2);
        const XServer::Rect rect = x_->geometry(id);
        auto [img, ok] = xsession::pollScreen(*x_, rect, [](const Image& i) { return wrongPixels(i) == 0; });
        EXPECT_TRUE(ok) << c.w << "x" << c.h << ": " << wrongPixels(img) << " pixels wrong";
        std::filesystem::create_directories(TARVOLK_WINDOW_SHOTS);
        xsession::writePng(
            std::filesystem::path(TARVOLK_WINDOW_SHOTS) /
                ("whole-" + std::string(GetParam()) + "-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png"),
            img);

        const std::uint64_t sent = sdl::testing::pixelsSent();
        for (int y = 50; y < 54; ++y)
            for (int x = 100; x < 104; ++x) f[y * SCREEN_W + x] ^= 0xA5;
        platform::sleepMs(40);
        if (cpu) {
            EXPECT_EQ(sdl::testing::pixelsSent() - sent, static_cast<std::uint64_t>(4 * c.kx * 4 * c.ky))
                << c.w << "x" << c.h << ": a changed cell is sent as its blocks";
        }
        std::tie(img, ok) = xsession::pollScreen(*x_, rect, [](const Image& i) { return wrongPixels(i) == 0; });
        EXPECT_TRUE(ok) << c.w << "x" << c.h << ": " << wrongPixels(img) << " pixels wrong after the change";
        platform::closeGraphics();
    }
    sdl::useSettings(settings::Settings{});
    unsetenv("SDL_RENDER_DRIVER");
}

INSTANTIATE_TEST_SUITE_P(Paths, BackendPath, ::testing::Values("cpu", "gpu"),
                         [](const auto& p) { return std::string(p.param); });

// What the frame looks like in the test palette in a w x h window.
Image framePicture(int w, int h) {
    Image img;
    img.w = w;
    img.h = h;
    const sdl::Viewport v = sdl::fitFourThree(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.px.push_back(testpalette::windowColour(v, platform::frame(), x, y));
    return img;
}

// The notice reaches the screen from the memory shared with the server, stays
// whole while the frame changes under it and goes after its time, the
// picture whole again. Nothing ends it before the wait for its end: no
// platform call but the presentation runs meanwhile.
TEST_F(Backend, ANoticeShowsOverThePictureAndGoes) {
    const int w = 960, h = 720;
    const Window id = open(w, h);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(sdl::testing::cpuPath());
    setTestPalette();
    std::uint8_t* f = platform::frame();
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + i / SCREEN_W * 13);
    platform::sleepMs(40);
    const XServer::Rect rect = x_->geometry(id);
    auto [img, ok] = xsession::pollScreen(*x_, rect, [](const Image& i) { return wrongPixels(i) == 0; });
    ASSERT_TRUE(ok) << wrongPixels(img) << " pixels wrong before the notice";

    sdl::testing::setNoticeMs(300);
    platform::notice("High scores not saved: disk full");
    std::string wrong;
    const auto signShows = [&](const Image& i) {
        wrong = pausesign::noticeLooksWrong(i, framePicture(w, h), 0, 0, w, h);
        return wrong.empty();
    };
    std::tie(img, ok) = xsession::pollScreen(*x_, rect, signShows);
    EXPECT_TRUE(ok) << wrong;
    const std::filesystem::path shots = TARVOLK_WINDOW_SHOTS;
    std::filesystem::create_directories(shots);
    xsession::writePng(shots / "notice.png", img);

    for (int y = 150; y < 200; y += 7) std::memset(f + y * SCREEN_W, 200 + y % 50, SCREEN_W);
    sdl::testing::presentNow();
    std::tie(img, ok) = xsession::pollScreen(*x_, rect, signShows);
    EXPECT_TRUE(ok) << wrong << " after a change under the sign";

    const auto end = xsession::Clock::now() + xsession::patience();
    while (xsession::Clock::now() < end && wrongPixels(x_->grab(rect)) != 0) platform::sleepMs(25);
    EXPECT_EQ(wrongPixels(x_->grab(rect)), 0) << "the picture is whole again";
    sdl::testing::setNoticeMs(5000);
}

}  // namespace
