// The window's pixels in memory shared with the X server: a window opened
// smaller on a small desktop shows the frame exactly, and no ending of the
// program leaves that memory behind in the system.
#include "backend_session.h"
#include "fixtures.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_testing.h"
#include "test_palette.h"
#include "xsession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// SDL's video start-up opens a session bus connection; libdbus keeps a
// buffer past its shutdown that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using xsession::XServer;

class BackendMemory : public ::testing::Test {
protected:
    void start(const std::string& screen) {
        x_ = std::make_unique<XServer>(logs_.path(), screen);
        backendsession::useServer(*x_);
    }
    void TearDown() override {
        platform::closeGraphics();
        x_.reset();
    }

    const fixtures::TempDir logs_{fixtures::TempDir::Stay, "backend-memory"};
    std::unique_ptr<XServer> x_;
};

// A desktop of 800x600 takes a window of twice 320x240, not three times, and
// the picture in it is exact.
TEST_F(BackendMemory, AWindowOnASmallDesktopIsSmallerAndShowsTheFrameExactly) {
    start("800x600x24");
    platform::openGraphics();
    SDL_Window* win = sdl::testing::window();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(sdl::testing::cpuPath());
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(win, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(win, &info));
    testpalette::setTestPalette();
    std::uint8_t* f = platform::frame();
    for (int i = 0; i < SCREEN_W * SCREEN_H; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + i / SCREEN_W * 13);
    platform::sleepMs(40);
    const XServer::Rect rect = x_->geometry(info.info.x11.window);
    auto wrong = [](const xsession::Image& i) {
        return testpalette::wrongPixels(i.w, i.h, [&i](int x, int y) { return i.at(x, y); });
    };
    auto [img, ok] = xsession::pollScreen(*x_, rect, [&](const xsession::Image& i) { return wrong(i) == 0; });
    EXPECT_TRUE(ok) << wrong(img) << " pixels wrong";
}

// Segments of shared memory a process made that the system still holds.
int segmentsMadeBy(pid_t pid) {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    int n = 0;
    while (std::getline(table, line)) {
        std::istringstream row(line);
        long key = 0, id = 0, perms = 0, size = 0, maker = 0;
        if (row >> key >> id >> perms >> size >> maker && maker == pid) ++n;
    }
    return n;
}

// Killed once its window shows, a program leaves none: the X server lets go
// of its share when the connection drops.
TEST_F(BackendMemory, KilledLeavesNoSharedMemoryBehind) {
    start("1280x1024x24");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::openGraphics();
        if (!sdl::testing::cpuPath()) std::_Exit(2);
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the program did not get to its window on the CPU path";
    const auto end = xsession::Clock::now() + xsession::patience();
    while (segmentsMadeBy(child) > 0 && xsession::Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(segmentsMadeBy(child), 0);
}

}  // namespace
