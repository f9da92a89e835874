/*
 * Times two Picture operations, building one from a stream held in memory and a full fade-in, both
 * on the same generated bytes.
 */
#include "display/picture.h"
#include "platform/headless/headless.h"
#include "reset.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// Twelve pictures of varied bytes.
const std::string& benchBytes() {
    static const std::string bytes = [] {
        std::string b(12 * PICTURE_BYTES, '\0');
        // Neighbouring bytes differ by about 16: i = 1, 2, 3 give 16, 32, 49, and the cast keeps
        // the low eight bits.
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 131) >> 3);
        return b;
    }();
    return bytes;
}

void BM_ReadPicture(benchmark::State& state) {
    std::istringstream in(benchBytes(), std::ios::binary);
    for (auto _ : state) {
        Picture p(in, 11);
        benchmark::DoNotOptimize(p.paletteBytes());
    }
}
BENCHMARK(BM_ReadPicture);

void BM_FadeInFull(benchmark::State& state) {
    fixtures::resetGlobals();
    std::istringstream in(benchBytes(), std::ios::binary);
    Picture p(in, 3);
    for (auto _ : state) {
        p.fadeIn(0, 0, 255);
        // Emptying the palette log is kept off the clock.
        state.PauseTiming();
        headless::clearPaletteLog();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FadeInFull);

}  // namespace
