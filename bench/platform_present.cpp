// Presentations on the CPU path, in windows of 960x720 and 3840x2160 (a 4K
// screen: 2880x2160 drawn): a wholly changed frame, the worst case (a fade
// step, a new picture), and a game tick's few changed cells. Run under an X
// server; pixels_per_present counts the window pixels sent to it.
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
    const auto wantW = static_cast<int>(state.range(0)), wantH = static_cast<int>(state.range(1));
    SDL_SetWindowSize(sdl::testing::window(), wantW, wantH);
    platform::sleepMs(50);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdl::testing::window(), &w, &h);
    if (!sdl::testing::cpuPath() || w != wantW || h != wantH) state.SkipWithError("no CPU window of that size");
    for (int i = 0; i < 256; ++i)
        platform::setPaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 63),
                                  static_cast<std::uint8_t>((i * 3) & 63), static_cast<std::uint8_t>((i * 7) & 63));
}

void countPixels(benchmark::State& state, std::uint64_t before) {
    state.counters["pixels_per_present"] = benchmark::Counter(static_cast<double>(sdl::testing::pixelsSent() - before) /
                                                              static_cast<double>(state.iterations()));
}

void BM_PresentWholeFrameCpu(benchmark::State& state) {
    openCpuWindow(state);
    std::uint8_t* f = platform::frame();
    std::uint8_t v = 0;
    const std::uint64_t sent = sdl::testing::pixelsSent();
    for (auto _ : state) {
        ++v;
        std::memset(f, v, SCREEN_BYTES);  // every pixel
        sdl::testing::presentNow();
    }
    countPixels(state, sent);
}
BENCHMARK(BM_PresentWholeFrameCpu)->Args({960, 720})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->MinTime(0.5);

// What a game tick costs to show: a few cells (4x4 pixels) changed.
void BM_PresentFewCellsCpu(benchmark::State& state) {
    openCpuWindow(state);
    std::uint8_t* f = platform::frame();
    int step = 0;
    const std::uint64_t sent = sdl::testing::pixelsSent();
    for (auto _ : state) {
        ++step;
        for (int cell = 0; cell < 3; ++cell) {
            int x = (step * 4 + cell * 97) % 316, y = (step * 4 + cell * 53) % 196;
            for (int dy = 0; dy < 4; ++dy) std::memset(f + (y + dy) * 320 + x, step & 255, 4);
        }
        sdl::testing::presentNow();
    }
    countPixels(state, sent);
}
BENCHMARK(BM_PresentFewCellsCpu)->Args({960, 720})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
