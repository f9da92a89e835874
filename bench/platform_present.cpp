// One presentation of a wholly changed frame into a 960x720 window on the CPU
// path: the worst case (a fade step, a new picture). Run under an X server.
#include "platform/platform.h"
#include "platform/sdl/sdl_testing.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

void openCpuWindow(benchmark::State& state) {
    setenv("TARVOLK_RENDER", "cpu", 1);
    platform::openGraphics();
    SDL_SetWindowSize(sdl::testing::window(), 960, 720);
    platform::sleepMs(50);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl::testing::window(), &w, &h);
    if (!sdl::testing::cpuPath() || w != 960 || h != 720) state.SkipWithError("no 960x720 CPU window");
    for (int i = 0; i < 256; ++i)
        platform::setPaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 63),
                                  static_cast<std::uint8_t>((i * 3) & 63), static_cast<std::uint8_t>((i * 7) & 63));
}

void BM_PresentWholeFrameCpu(benchmark::State& state) {
    openCpuWindow(state);
    std::uint8_t* f = platform::frame();
    std::uint8_t v = 0;
    for (auto _ : state) {
        ++v;
        for (int i = 0; i < SCREEN_BYTES; i += 64) f[i] = static_cast<std::uint8_t>(v + i);  // every row
        sdl::testing::presentNow();
    }
}
BENCHMARK(BM_PresentWholeFrameCpu)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// What a game tick costs to show: a few cells (4x4 pixels) changed.
void BM_PresentFewCellsCpu(benchmark::State& state) {
    openCpuWindow(state);
    std::uint8_t* f = platform::frame();
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int cell = 0; cell < 3; ++cell) {
            int x = (step * 4 + cell * 97) % 316, y = (step * 4 + cell * 53) % 196;
            for (int dy = 0; dy < 4; ++dy) std::memset(f + (y + dy) * 320 + x, step & 255, 4);
        }
        sdl::testing::presentNow();
    }
}
BENCHMARK(BM_PresentFewCellsCpu)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
