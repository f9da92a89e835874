// The board's share of a tick and its worst captures, on the headless
// machine with the display open, so key tests present as in play.
#include "core/keyboard.h"
#include "core/random.h"
#include "display/picture.h"
#include "display/screen.h"
#include "field/mover.h"
#include "field/player.h"
#include "field/playfield.h"
#include "level_picture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "reset.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Level {
    std::unique_ptr<Picture> picture = fixtures::makePicture();
    Playfield field;

    Level() {
        fixtures::resetGlobals();
        setGraphicsMode();
        field.prepare(picture.get());
        field.show();
    }
};

// Level 9: the player running to and fro along the top border, ten sea balls
// and one land ball; the tick's 30 ms wait only moves the virtual clock.
void BM_TickLevel9(benchmark::State& state) {
    Level level;
    seedRandom(9);
    Player player(&level.field, Point(30, 0));
    std::vector<std::unique_ptr<Mover>> balls;
    for (int i = 0; i < 10; ++i) {
        const Point v = randomDiagonalVelocity();
        balls.push_back(std::make_unique<SeaBall>(&level.field, level.field.randomSeaCell(), v));
    }
    const Point v = randomDiagonalVelocity();
    balls.push_back(std::make_unique<LandBall>(&level.field, level.field.randomLandCell(), v));

    for (auto _ : state) {
        if (player.velocity == Point(0, 0)) headless::pushKey(player.position.x > 38 ? KEY_LEFT : KEY_RIGHT);
        benchmark::DoNotOptimize(player.move());
        for (auto& b : balls) benchmark::DoNotOptimize(b->move());
        platform::sleepMs(30);
    }
}
BENCHMARK(BM_TickLevel9)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Runs the capture on a board whose just-closed trail is given by uncovered.
template <typename Uncovered>
void runCapture(benchmark::State& state, Uncovered uncovered) {
    Level level;
    Player player(&level.field, Point(30, 0));
    std::int16_t captured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level.field.prepare(level.picture.get());
        for (std::int16_t x = 2; x <= 74; ++x)
            for (std::int16_t y = 2; y <= 43; ++y)
                if (uncovered(x, y)) {
                    level.field.at(x, y) = 0;
                    level.field.uncoverCell(Point(x, y));
                    ++level.field.uncoveredCount;
                }
        const std::int16_t before = level.field.uncoveredCount;
        state.ResumeTiming();
        player.capture();
        captured = static_cast<std::int16_t>(level.field.uncoveredCount - before);
    }
    state.counters["cells"] = captured;
}

// A trail along row 2 leaves the rest of the sea as one region without a ball.
void BM_CaptureWholeSea(benchmark::State& state) {
    runCapture(state, [](std::int16_t, std::int16_t y) { return y == 2; });
}
BENCHMARK(BM_CaptureWholeSea)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A lattice of trail cells cuts off 756 one-cell regions.
void BM_CaptureManySmallRegions(benchmark::State& state) {
    runCapture(state, [](std::int16_t x, std::int16_t y) { return x % 2 == 0 || y % 2 == 0; });
}
BENCHMARK(BM_CaptureManySmallRegions)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
