// How the window program ends: break requests, closing the window, no display.
// Each case runs in a child process; the parent never starts SDL itself.
#include "fixtures.h"
#include "game/break_handler.h"
#include "platform/platform.h"
#include "sdl_test_util.h"
#include "slack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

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

INSTANTIATE_TEST_SUITE_P(Triggers, SdlBreak, ::testing::Values(Trigger::Sigint, Trigger::CtrlC, Trigger::CtrlBreak),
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

// Closing the window, SIGTERM and SIGHUP end the program as a break does,
// without the tone and without the handler.
enum class Closing { QuitEvent, WindowClose, Sigterm, Sighup };

struct CloseCase {
    const char* name;
    Closing how;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

void close(Closing how) {
    switch (how) {
    case Closing::QuitEvent: {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        break;
    }
    case Closing::WindowClose: sdltest::pushWindowEvent(SDL_WINDOWEVENT_CLOSE); break;
    case Closing::Sigterm: std::raise(SIGTERM); break;
    case Closing::Sighup: std::raise(SIGHUP); break;
    }
}

class SdlClose : public SdlExit, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SdlClose, EndsAtOnceWithoutTheHandler) {
    EXPECT_EXIT(
        {
            startChild(forbiddenHandler);
            close(GetParam().how);
            platform::sleepMs(10);
            platform::exitNormal(3);
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_TRUE(folderEmpty());
}

INSTANTIATE_TEST_SUITE_P(Closes, SdlClose,
                         ::testing::Values(CloseCase{"QuitEvent", Closing::QuitEvent},
                                           CloseCase{"WindowClose", Closing::WindowClose},
                                           CloseCase{"Sigterm", Closing::Sigterm},
                                           CloseCase{"Sighup", Closing::Sighup}),
                         [](const auto& p) { return std::string(p.param.name); });

// A signal from outside while the game waits: a long sleep, a pause, the
// break's own tone. The wait does not run out first.
enum class Waiting { Sleep, Paused, BreakTone };

struct SignalCase {
    const char* name;
    int signal;
    Waiting waiting;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SdlSignalWhileWaiting : public SdlExit, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SdlSignalWhileWaiting, CutsTheWaitShort) {
    const SignalCase& c = GetParam();
    EXPECT_EXIT(
        {
            startChild(c.waiting == Waiting::BreakTone ? gameBreakHandler : forbiddenHandler);
            std::thread([sig = c.signal] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                kill(getpid(), sig);
            }).detach();
            switch (c.waiting) {
            case Waiting::Sleep:
                platform::sleepMs(static_cast<int>(testslack::patient(std::chrono::seconds(20)).count()));
                break;
            case Waiting::Paused:
                sdltest::pushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
                for (int i = 0; i < 20; ++i) platform::keyWaiting();  // the pause lasts till a key
                break;
            case Waiting::BreakTone:
                std::raise(SIGINT);
                platform::keyWaiting();  // the handler's one-second tone
                break;
            }
            std::fprintf(stderr, "waited to the end\n");
            platform::exitNormal(3);
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_TRUE(folderEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, SdlSignalWhileWaiting,
                         ::testing::Values(SignalCase{"SigtermInASleep", SIGTERM, Waiting::Sleep},
                                           SignalCase{"SighupInASleep", SIGHUP, Waiting::Sleep},
                                           SignalCase{"SigtermWhilePaused", SIGTERM, Waiting::Paused},
                                           SignalCase{"SigtermDuringTheBreakTone", SIGTERM, Waiting::BreakTone}),
                         [](const auto& p) { return std::string(p.param.name); });

// Where the window would go: SDL_VIDEODRIVER as the player's environment has it
// (unset unless asked), DISPLAY and WAYLAND_DISPLAY. Null: not set.
struct DisplayCase {
    const char* name;
    const char* videoDriver;
    const char* display;
    const char* waylandDisplay;
    int status;
    const char* stderrPattern;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

void setOrUnset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

class SdlDisplay : public SdlExit, public ::testing::WithParamInterface<DisplayCase> {};

// Without a display the window does not open on SDL's invisible fallbacks
// (a game nobody sees would wait for ever): one line and status 1.
TEST_P(SdlDisplay, OpensOnlyWhereItShows) {
    const DisplayCase& c = GetParam();
    EXPECT_EXIT(
        {
            setOrUnset("SDL_VIDEODRIVER", c.videoDriver);
            setOrUnset("DISPLAY", c.display);
            setOrUnset("WAYLAND_DISPLAY", c.waylandDisplay);
            unsetenv("XDG_RUNTIME_DIR");  // libwayland complains of it on stderr
            startChild(forbiddenHandler);
            std::fprintf(stderr, "opened\n");
            platform::exitImmediate(5);
        },
        ::testing::ExitedWithCode(c.status), c.stderrPattern);
    EXPECT_TRUE(folderEmpty());
}

constexpr const char* NO_WINDOW = "^tarvolk: cannot open a window[^\n]*\n$";

INSTANTIATE_TEST_SUITE_P(
    Displays, SdlDisplay,
    ::testing::Values(DisplayCase{"NoDisplayAtAll", nullptr, nullptr, nullptr, 1, NO_WINDOW},
                      DisplayCase{"DisplayIsGarbage", nullptr, "garbage", nullptr, 1, NO_WINDOW},
                      DisplayCase{"NoServerOnTheDisplay", nullptr, ":4093", nullptr, 1, NO_WINDOW},
                      DisplayCase{"WaylandNowhere", nullptr, nullptr, "/nonexistent/wayland-0", 1, NO_WINDOW},
                      DisplayCase{"AskedDriverMissing", "no-such-display", nullptr, nullptr, 1,
                                  "^tarvolk: cannot open a window: SDL_VIDEODRIVER=no-such-display does not "
                                  "start\n$"},
                      DisplayCase{"AskedOffscreen", "offscreen", nullptr, nullptr, 5, "^opened\n$"},
                      DisplayCase{"AskedDummy", "dummy", nullptr, nullptr, 5, "^opened\n$"}),
    [](const auto& p) { return std::string(p.param.name); });

// No sound card: silence, and nothing on stderr from the sound libraries.
struct AudioCase {
    const char* name;
    const char* audioDriver;
    bool alsaWithoutCards;  // ALSA reads a configuration that names no card
};

void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.name; }

class SdlNoAudio : public SdlExit, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(SdlNoAudio, IsSilenceWithoutNoise) {
    const AudioCase& c = GetParam();
    const fs::path emptyConfig = dir.path() / "asound.conf";
    {
        std::FILE* f = std::fopen(emptyConfig.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EXIT(
        {
            setOrUnset("SDL_AUDIODRIVER", c.audioDriver);
            if (c.alsaWithoutCards) setenv("ALSA_CONFIG_PATH", emptyConfig.c_str(), 1);
            startChild(forbiddenHandler);
            platform::tone(440);
            platform::sleepMs(5);
            platform::silence();
            platform::tone(880);
            platform::exitImmediate(4);
        },
        ::testing::ExitedWithCode(4), "^$");
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlNoAudio,
                         ::testing::Values(AudioCase{"NoSuchDriver", "no-such-audio", false},
                                           AudioCase{"AlsaWithoutACard", "alsa", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
