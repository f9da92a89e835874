// tarvolk: the game in a window.
#include "app/replay_options.h"
#include "game/entry.h"
#include "platform/platform.h"
#include "platform/replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifndef TARVOLK_VERSION
#define TARVOLK_VERSION "unknown"
#endif

namespace {

const char* const HELP =
    "usage: tarvolk [--fullscreen] [--record FILE | --replay FILE [--speed N]]\n\n"
    "Uncover more than 70% of each picture. Arrows steer, Space stops,\n"
    "Esc leaves a level. Alt+Enter or F11: full screen. Pause: pause.\n"
    "F12: screenshot. A gamepad's d-pad or left stick steers too.\n"
    "Reads tarvolk.pic and keeps tarvolk.dat in the current folder.\n\n"
    "--record FILE writes a replay of the game played; --replay FILE plays one\n"
    "back (--speed N: N times as fast). Pause, F11, F12 and closing the window\n"
    "work while a replay plays.";

// Runs before static initialisation builds the game object, which reads the
// high-score table: --help and --version never touch the data files. (glibc
// hands the program's arguments to such functions.)
[[gnu::constructor(101)]] void answerInfoOptions(int argc, char** argv, char**) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::puts(HELP);
            std::fflush(stdout);
            std::_Exit(0);
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::puts("tarvolk " TARVOLK_VERSION);
            std::fflush(stdout);
            std::_Exit(0);
        }
    }
}

}  // namespace

// Leaving before the game starts takes the immediate exit: the normal one would
// run the game object's clean-up, which saves a high-score table in the
// current folder.
int main(int argc, char** argv) {
    ReplayOptions replays;
    int speed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((a == "--record" || a == "--replay" || a == "--speed") && !hasValue) {
            std::fprintf(stderr, "tarvolk: %s needs a value (try --help)\n", argv[i]);
            platform::exitImmediate(64);
        }
        if (a == "--record") {
            replays.record = argv[++i];
        } else if (a == "--replay") {
            replays.replay = argv[++i];
        } else if (a == "--speed") {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 100) {
                std::fprintf(stderr, "tarvolk: --speed takes a number from 1 to 100\n");
                platform::exitImmediate(64);
            }
            speed = static_cast<int>(n);
        } else if (!platform::startupOption(argv[i])) {
            std::fprintf(stderr, "tarvolk: unknown option %s (try --help)\n", argv[i]);
            platform::exitImmediate(64);
        }
    }
    replay::setSpeed(speed);
    runGame(startReplay("tarvolk", replays, std::nullopt));
}
