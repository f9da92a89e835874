// Whole games on the headless machine, played by the automatic player: the real
// CPU time of one tick of play (the 30 ms wait is virtual) at level 1 and at
// level 9, and how many ticks a second the simulated game runs over 20 and
// over 100 virtual minutes.
//
// runGame never returns, so each measurement plays its game in a child process
// and sends its figures back through a pipe.
#include "autoplay/bot.h"
#include "fixtures.h"
#include "game/entry.h"
#include "game/game.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
    double tickMedianUs[2]{};  // level 1, level 9
    double tickWorstUs[2]{};
    double botMedianUs = 0;
    double ticksPerSecond = 0;
    std::uint64_t ticks = 0;
    double wallSeconds = 0;
};

// The child's own folder, made at its first use: each child makes one.
fixtures::TempDir& scratch() {
    static fixtures::TempDir dir(fixtures::TempDir::Enter, "bench");
    return dir;
}

// Plays in a child with the bot; child fills the figures and ends its process.
Figures playInChild(void (*child)(int fd)) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::filesystem::copy_file(TARVOLK_PICTURES, scratch().path() / "tarvolk.pic");
        child(fds[1]);
        std::_Exit(4);
    }
    ::close(fds[1]);
    Figures f{};
    const auto n = ::read(fds[0], &f, sizeof f);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (n != static_cast<ssize_t>(sizeof f)) std::abort();
    return f;
}

void finish(int fd, const Figures& f) {
    scratch().remove();
    if (::write(fd, &f, sizeof f) != static_cast<ssize_t>(sizeof f)) std::_Exit(5);
    std::_Exit(0);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The time from the end of the bot's turn in one tick to the start of the
// next tick is the game's own work for the tick.
void tickWork(int fd) {
    static int out = fd;
    static Bot bot;
    static std::array<std::vector<double>, 2> ticks;
    static std::vector<double> botTimes;
    static std::uint64_t seenTicks = 0;
    static std::array<std::int32_t, 3> lastKey{-1, -1, -1};
    static Clock::time_point lastEnd;
    headless::setLimit(20000000);
    headless::keepPaletteLog(false);
    headless::setKeyHook([] {
        if (playStats.ticks == seenTicks) {
            bot.onKeyTest();
            return;
        }
        const Clock::time_point start = Clock::now();
        seenTicks = playStats.ticks;
        const std::array<std::int32_t, 3> key{game.level, playStats.levelsCleared, playStats.livesLost};
        const int slot = game.level == 1 ? 0 : game.level == 9 ? 1 : -1;
        if (key == lastKey && slot >= 0) ticks[static_cast<std::size_t>(slot)].push_back(micros(start - lastEnd));
        lastKey = key;
        if (playStats.levelsCleared >= 9) {
            Figures f{};
            for (std::size_t i = 0; i < 2; ++i) {
                f.tickMedianUs[i] = median(ticks[i]);
                f.tickWorstUs[i] = ticks[i].empty() ? 0 : *std::max_element(ticks[i].begin(), ticks[i].end());
            }
            f.botMedianUs = median(botTimes);
            finish(out, f);
        }
        bot.onKeyTest();
        lastEnd = Clock::now();
        botTimes.push_back(micros(lastEnd - start));
    });
    runGame(1);
}

void BM_TickWork(benchmark::State& state) {
    Figures f{};
    for (auto _ : state) f = playInChild(tickWork);
    state.counters["level1_median_us"] = f.tickMedianUs[0];
    state.counters["level1_worst_us"] = f.tickWorstUs[0];
    state.counters["level9_median_us"] = f.tickMedianUs[1];
    state.counters["level9_worst_us"] = f.tickWorstUs[1];
    state.counters["bot_median_us"] = f.botMedianUs;
}
BENCHMARK(BM_TickWork)->Iterations(1)->Unit(benchmark::kMillisecond);

// A bot game of gameMs virtual milliseconds, screens between levels included.
std::uint64_t gameMs = 0;

void botGame(int fd) {
    static int out = fd;
    static Bot bot;
    static Clock::time_point start = Clock::now();
    installBot(bot);
    headless::setLimit(gameMs);
    headless::setExitHook([](int) {
        Figures f{};
        f.ticks = playStats.ticks;
        f.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        f.ticksPerSecond = static_cast<double>(f.ticks) / f.wallSeconds;
        finish(out, f);
    });
    runGame(1);
}

void botGameOf(benchmark::State& state, std::uint64_t ms) {
    gameMs = ms;
    Figures f{};
    for (auto _ : state) f = playInChild(botGame);
    state.counters["ticks"] = static_cast<double>(f.ticks);
    state.counters["wall_s"] = f.wallSeconds;
    state.counters["ticks_per_s"] = f.ticksPerSecond;
}

// 20 virtual minutes: levels 1 to about 45.
void BM_BotGame(benchmark::State& state) { botGameOf(state, 1200000); }
BENCHMARK(BM_BotGame)->Iterations(1)->Unit(benchmark::kMillisecond);

// 100 virtual minutes: on to level 138 or so, with about 140 sea balls at the
// end, where the forecast and the planner have the most to do.
void BM_BotGameLong(benchmark::State& state) { botGameOf(state, 6000000); }
BENCHMARK(BM_BotGameLong)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
