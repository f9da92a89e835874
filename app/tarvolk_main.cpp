// tarvolk: the game in a window.
#include "game/entry.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef TARVOLK_VERSION
#define TARVOLK_VERSION "unknown"
#endif

namespace {

const char* const HELP =
    "usage: tarvolk [--fullscreen]\n\n"
    "Uncover more than 70% of each picture. Arrows steer, Space stops,\n"
    "Esc leaves a level. Alt+Enter or F11: full screen. Pause: pause.\n"
    "F12: screenshot. Reads tarvolk.pic and keeps tarvolk.dat in the\n"
    "current folder.";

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
    for (int i = 1; i < argc; ++i) {
        if (platform::startupOption(argv[i])) continue;
        std::fprintf(stderr, "tarvolk: unknown option %s (try --help)\n", argv[i]);
        platform::exitImmediate(64);
    }
    runGame(std::nullopt);
}
