// tarvolk: the game in a window.
#include "game/entry.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_options.h"

#include <cstdio>
#include <cstring>

#ifndef TARVOLK_VERSION
#define TARVOLK_VERSION "unknown"
#endif

// Leaving before the game starts takes the immediate exit: the normal one would
// run the game object's clean-up, which saves a high-score table in the
// current folder.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::puts("usage: tarvolk [--fullscreen]\n\n"
                      "Uncover more than 70% of each picture. Arrows steer, Space stops,\n"
                      "Esc leaves a level. Alt+Enter or F11: full screen. Pause: pause.\n"
                      "F12: screenshot. Reads tarvolk.pic and keeps tarvolk.dat in the\n"
                      "current folder.");
            platform::exitImmediate(0);
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::puts("tarvolk " TARVOLK_VERSION);
            platform::exitImmediate(0);
        }
        if (!std::strcmp(argv[i], "--fullscreen")) {
            sdlwindow::setStartFullscreen(true);
            continue;
        }
        std::fprintf(stderr, "tarvolk: unknown option %s (try --help)\n", argv[i]);
        platform::exitImmediate(64);
    }
    runGame(std::nullopt);
}
