// The web page's entry: the game in a browser tab. The page passes ?seed=N as
// "--seed N"; the files are in place before main runs (platform/web/host.js).
#include "game/entry.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
    std::optional<std::uint32_t> seed;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(argv[++i], &end, 10);
            if (*argv[i] != 0 && *argv[i] != '-' && *end == 0 && n <= 0xFFFFFFFFull) {
                seed = static_cast<std::uint32_t>(n);
                continue;
            }
        }
        std::fprintf(stderr, "tarvolk: ignoring argument %s\n", argv[i]);
    }
    runGame(seed);
}
