// How the window program ends: break requests, closing the window, no display.
// Each case runs in a child process; the parent never starts SDL itself.
#include "fixtures.h"
#include "game/break_handler.h"
#include "platform/platform.h"
#include "sdl_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The game's break handler, with a word on stderr once the tone is over.
int gameBreakHandler() {
    const int r = breakHandler();
    std::fprintf(stderr, "tone over\n");
    return r;
}

// What the normal exit would do: the game's clean-up writes its file.
void writeTable() {
    if (std::FILE* f = std::fopen("tarvolk.dat", "wb")) std::fclose(f);
}

// A handler that must not run.
int forbiddenHandler() { std::_Exit(7); }

class SdlExit : public ::testing::Test {
protected:
    // In the child: in the empty folder, the window open, clean-up armed.
    void startChild(platform::BreakHandler handler) {
        std::atexit(writeTable);
        platform::installBreakHandler(handler);
        platform::openGraphics();
    }
    bool folderEmpty() const { return fs::is_empty(dir.path()); }
    fixtures::TempDir dir;
};

enum class Trigger { Sigint, CtrlC, CtrlBreak };

class SdlBreak : public SdlExit, public ::testing::WithParamInterface<Trigger> {};

TEST_P(SdlBreak, EndsWithStatusZeroAfterTheToneWritingNothing) {
    EXPECT_EXIT(
        {
            startChild(gameBreakHandler);
            switch (GetParam()) {
            case Trigger::Sigint: std::raise(SIGINT); break;
            case Trigger::CtrlC: sdltest::pushKey(SDL_SCANCODE_C, 'c', KMOD_LCTRL); break;
            case Trigger::CtrlBreak: sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL); break;
            }
            platform::frame()[0] = 1;  // no break point: the program goes on
            std::fprintf(stderr, "still running\n");
            platform::keyWaiting();
            platform::sleepMs(10);
            std::fprintf(stderr, "not ended\n");
            platform::exitNormal(3);
        },
        ::testing::ExitedWithCode(0), "still running\ntone over\n$");
    EXPECT_TRUE(folderEmpty());
}

INSTANTIATE_TEST_SUITE_P(Triggers, SdlBreak,
                         ::testing::Values(Trigger::Sigint, Trigger::CtrlC, Trigger::CtrlBreak),
                         [](const auto& p) {
                             switch (p.param) {
                             case Trigger::Sigint: return "Sigint";
                             case Trigger::CtrlC: return "CtrlC";
                             default: return "CtrlBreak";
                             }
                         });

TEST_F(SdlExit, BreakWhilePausedIsNotHeldUp) {
    EXPECT_EXIT(
        {
            startChild(gameBreakHandler);
            sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
            std::raise(SIGINT);
            platform::sleepMs(10);  // serves the break before the pause
            platform::exitNormal(3);
        },
        ::testing::ExitedWithCode(0), "tone over");
    EXPECT_TRUE(folderEmpty());
}

struct CloseCase {
    const char* name;
    bool quitEvent;  // else the window's own close event
};

class SdlClose : public SdlExit, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SdlClose, ClosingTheWindowEndsAtOnceWithoutTheHandler) {
    EXPECT_EXIT(
        {
            startChild(forbiddenHandler);
            if (GetParam().quitEvent) {
                SDL_Event e{};
                e.type = SDL_QUIT;
                SDL_PushEvent(&e);
            } else {
                sdltest::pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
            }
            platform::sleepMs(10);
            platform::exitNormal(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(folderEmpty());
}

INSTANTIATE_TEST_SUITE_P(Closes, SdlClose,
                         ::testing::Values(CloseCase{"QuitEvent", true}, CloseCase{"WindowClose", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SdlExit, NoDisplayIsOneLineAndStatusOne) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-display", 1);
            startChild(forbiddenHandler);
            platform::exitNormal(3);
        },
        ::testing::ExitedWithCode(1), "^tarvolk: cannot open a window: [^\n]+\n$");
    EXPECT_TRUE(folderEmpty());
}

TEST_F(SdlExit, NoAudioDeviceIsSilence) {
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-audio", 1);
            startChild(forbiddenHandler);
            platform::tone(440);
            platform::sleepMs(5);
            platform::silence();
            platform::tone(880);
            platform::exitImmediate(4);
        },
        ::testing::ExitedWithCode(4), "");
}

}  // namespace
