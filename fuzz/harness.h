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
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#define FUZZ_CHECK(cond, ...)                                            \
    do {                                                                 \
        if (!(cond)) {                                                   \
            std::fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond); \
            std::fprintf(stderr, __VA_ARGS__);                           \
            std::fputc('\n', stderr);                                    \
            std::abort();                                                \
        }                                                                \
    } while (0)

namespace fuzz {

inline std::filesystem::path& workDir() {
    static std::filesystem::path dir;
    return dir;
}

inline std::filesystem::path& homeDir() {
    static std::filesystem::path dir;
    return dir;
}

inline void removeWorkDir() {
    std::error_code ec;
    if (!workDir().empty()) std::filesystem::remove_all(workDir(), ec);
}

// The game reads and writes its files in the current folder: it gets one of
// its own, in memory where there is a tmpfs (saves fsync every time), while
// an input runs; libFuzzer keeps the folder it was started in, where the
// paths it was given lead.
inline void makeWorkDir() {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    std::string templ = root + "/tarvolk-fuzz-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    workDir() = buf.data();
    homeDir() = std::filesystem::current_path();
    std::atexit(removeWorkDir);
}

struct InWorkDir {
    InWorkDir() { std::filesystem::current_path(workDir()); }
    ~InWorkDir() { std::filesystem::current_path(homeDir()); }
    InWorkDir(const InWorkDir&) = delete;
    InWorkDir& operator=(const InWorkDir&) = delete;
};

// Every global as at the start, and a machine whose exits abort: the game must never end the process
// from where these targets drive it.
inline void freshMachine() {
    fixtures::resetGlobals();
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
