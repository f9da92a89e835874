// A window program as light as the game should be, measured from inside.
//
//   bench_platform_load tick SECONDS     a few cells change every 30 ms tick
//   bench_platform_load keywait SECONDS  waits for a key, blocked in the wait
//
// Prints key=value lines: cpu_percent (user+system of this process over the
// run), ticks, tick_median_ms, rss_peak_mb.
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double rssPeakMb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024;
}

// A level's look: a picture with a covered middle.
void drawLevel() {
    for (int i = 0; i < 256; ++i)
        platform::setPaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 63),
                                  static_cast<std::uint8_t>((i * 3) & 63), static_cast<std::uint8_t>((i * 5) & 63));
    std::uint8_t* f = platform::frame();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            f[y * 320 + x] =
                (x >= 8 && x < 300 && y >= 8 && y < 176) ? 3 : static_cast<std::uint8_t>(7 + (x ^ y) % 200);
}

// Moves a 4x4 cell like a ball: erase, step, draw.
struct Ball {
    int x, y, dx, dy;
    void step(std::uint8_t* f) {
        paint(f, 3);
        if (x + dx < 8 || x + dx > 296) dx = -dx;
        if (y + dy < 8 || y + dy > 172) dy = -dy;
        x += dx;
        y += dy;
        paint(f, 4);
    }
    void paint(std::uint8_t* f, std::uint8_t c) const {
        for (int r = 0; r < 4; ++r) std::memset(f + (y + r) * 320 + x, c, 4);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s tick|keywait SECONDS\n", argv[0]);
        return 64;
    }
    const std::string mode = argv[1];
    const double seconds = std::atof(argv[2]);
    platform::openGraphics();
    drawLevel();
    platform::sleepMs(100);  // the first whole picture is not part of the run

    std::vector<double> starts;
    const double wall0 = wallSeconds(), cpu0 = cpuSeconds();
    if (mode == "tick") {
        Ball balls[3] = {{40, 40, 4, 4}, {120, 100, -4, 4}, {200, 60, 4, -4}};
        while (wallSeconds() - wall0 < seconds) {
            starts.push_back(wallSeconds());
            for (Ball& b : balls) b.step(platform::frame());
            if (platform::keyWaiting()) platform::takeKey();
            platform::sleepMs(30);
        }
    } else if (mode == "keywait") {
        while (wallSeconds() - wall0 < seconds) {
            const double left = seconds - (wallSeconds() - wall0);
            if (platform::waitForKey(static_cast<int>(left * 1000) + 1)) platform::takeKey();
        }
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 64;
    }
    const double wall = wallSeconds() - wall0, cpu = cpuSeconds() - cpu0;
    std::printf("cpu_percent=%.3f\n", 100.0 * cpu / wall);
    if (starts.size() > 2) {
        std::vector<double> periods;
        for (std::size_t i = 1; i < starts.size(); ++i) periods.push_back((starts[i] - starts[i - 1]) * 1000);
        std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
        std::printf("ticks=%zu\ntick_median_ms=%.3f\n", starts.size(), periods[periods.size() / 2]);
    }
    std::printf("rss_peak_mb=%.1f\n", rssPeakMb());
    platform::exitImmediate(0);
}
