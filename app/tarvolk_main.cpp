// tarvolk: the game in a window.
#include "game/entry.h"
#include "platform/sdl/sdl_options.h"

#include <cstdio>
#include <cstring>

#ifndef TARVOLK_VERSION
#define TARVOLK_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::puts("usage: tarvolk [--fullscreen]\n\n"
                      "Uncover more than 70% of each picture. Arrows steer, Space stops,\n"
                      "Esc leaves a level. Alt+Enter or F11: full screen. Pause: pause.\n"
                      "F12: screenshot. Reads tarvolk.pic and keeps tarvolk.dat in the\n"
                      "current folder.");
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::puts("tarvolk " TARVOLK_VERSION);
            return 0;
        }
        if (!std::strcmp(argv[i], "--fullscreen")) {
            sdlwindow::setStartFullscreen(true);
            continue;
        }
        std::fprintf(stderr, "tarvolk: unknown option %s (try --help)\n", argv[i]);
        return 64;
    }
    runGame(std::nullopt);
}
