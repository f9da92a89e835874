// What every fuzz target shares: a private working folder, a machine that
// turns any exit of the game into a crash libFuzzer can see, and a small
// pictures file.
#pragma once

#include "fixtures.h"
#include "formats/pictures.h"
#include "platform/headless/headless.h"
#include "reset.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#define FUZZ_CHECK(cond, ...)                                                             \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                                            \
            std::fputc('\n', stderr);                                                     \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace fuzz {

// The game reads and writes its files in the current folder: it gets one of
// its own, in memory where there is a tmpfs (saves fsync every time), while
// an input runs; libFuzzer keeps the folder it was started in, where the
// paths it was given lead.
inline std::filesystem::path scratchRoot() {
    const char* base = std::getenv("TMPDIR");
    if (base && *base) return base;
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

inline const std::filesystem::path& workDir() {
    static const fixtures::TempDir dir(fixtures::TempDir::Stay, "fuzz", scratchRoot());
    return dir.path();
}

// Made before the first input, not in the middle of one.
inline void makeWorkDir() { workDir(); }

class InWorkDir {
public:
    InWorkDir() : home_(std::filesystem::current_path()) { std::filesystem::current_path(workDir()); }
    ~InWorkDir() { std::filesystem::current_path(home_); }
    InWorkDir(const InWorkDir&) = delete;
    InWorkDir& operator=(const InWorkDir&) = delete;

private:
    std::filesystem::path home_;
};

// Every global as at the start, and a machine whose exits abort: the game must never end the process
// from where these targets drive it. No target reads the palette log or
// what was presented, and every fade would log thousands of entries and
// present dozens of frames.
inline void freshMachine() {
    fixtures::resetGlobals();
    headless::keepPaletteLog(false);
    headless::showFrames(false);
    headless::setExitHook([](int status) {
        std::fprintf(stderr, "the game ended the process with status %d\n", status);
        std::abort();
    });
}

// Picture k of the small pictures file: a pattern of its own per picture,
// with every colour, the cover's and the trail's among them.
inline std::uint8_t patternPixel(int k, int x, int y) {
    return static_cast<std::uint8_t>(k % 2 ? (x * 7 + y * 13 + k) : ((x ^ y) + x / 3 + k * 29));
}

inline void writePicturesFile(const char* name, int count) {
    fixtures::writePicturesFile(workDir() / name, count, patternPixel,
                                [](int k, int i) { return static_cast<std::uint8_t>((i * 5 + k) % 64); });
}

}  // namespace fuzz
