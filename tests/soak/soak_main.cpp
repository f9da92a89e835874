// A long run of the whole game driven by the automatic player, with the board's
// rules checked before every tick, the bot's forecast checked against the game
// and the heap watched from level to level.
//
//   tarvolk_soak SEED LIMIT_MS MIN_TICKS
//
// Runs in a fresh temporary folder. Exit status 0 when the run reached its time
// limit with at least MIN_TICKS ticks played and nothing found; 1 otherwise,
// with what was found and where on stderr.
#include "autoplay/driver.h"
#include "game/entry.h"
#include "game/game.h"
#include "platform/headless/headless.h"

#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __lsan_do_leak_check();
#endif

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Live heap bytes: the sanitizer's own count in a sanitizer build, else malloc's.
std::int64_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<std::int64_t>(mallinfo2().uordblks);
#endif
}

}  // namespace

namespace {

[[noreturn]] void fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::fputs("soak: FAIL: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, " (level %d, tick %llu, %llu ms)\n", game.level,
                 static_cast<unsigned long long>(playStats.ticks),
                 static_cast<unsigned long long>(headless::now()));
    va_end(args);
    std::fflush(stderr);
    std::_Exit(1);
}

bool interior(int x, int y) { return x >= 2 && x < GRID_COLS - 2 && y >= 2 && y < GRID_ROWS - 2; }

// The rules the board keeps between ticks.
class Checker {
public:
    void onKeyTest() {
        if (playStats.ticks == seenTicks || !game.player) return;
        seenTicks = playStats.ticks;
        noteLevel();
        checkFlags();
        checkCanvas();
    }

    // Live heap at each level start from the eleventh on: by then every
    // screen between levels, the high-score table's included, has been through.
    std::vector<std::int64_t> heapAtLevelStart;
    int levelsStarted = 0;

private:
    void noteLevel() {
        const std::array<std::int32_t, 3> key{game.level, playStats.levelsCleared, playStats.livesLost};
        if (key == playerKey) return;
        // A new player: a new level, a new game or a lost life. It has no mark until it moves.
        const bool newLevel = key[0] != playerKey[0] || key[1] != playerKey[1] || game.lives == START_LIVES;
        playerKey = key;
        playerMoved = false;
        if (newLevel) {
            ++levelsStarted;
            if (levelsStarted > 10) heapAtLevelStart.push_back(liveHeapBytes());
        }
    }

    void checkFlags() {
        const Playfield& f = game.playfield;
        int players = 0, uncovered = 0;
        for (int x = 0; x < GRID_COLS; ++x) {
            for (int y = 0; y < GRID_ROWS; ++y) {
                const Cell c = f.get(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
                cells[static_cast<std::size_t>(x + GRID_COLS * y)] = c;
                if ((c & CELL_COVERED) && !interior(x, y)) fail("covered border cell (%d, %d)", x, y);
                if (c & (CELL_REGION | CELL_VISITED | CELL_CLAIM))
                    fail("capture flags 0x%02x left on (%d, %d)", c, x, y);
                if ((c & CELL_TRAIL) && !(c & CELL_COVERED)) fail("trail on uncovered cell (%d, %d)", x, y);
                if (c & CELL_PLAYER) {
                    ++players;
                    const Point p = game.player->position;
                    if (p.x != x || p.y != y) fail("player mark on (%d, %d), player at (%d, %d)", x, y, p.x, p.y);
                }
                if (interior(x, y) && !(c & CELL_COVERED)) ++uncovered;
            }
        }
        if (players > 1) fail("%d player marks", players);
        if (players == 0 && playerMoved) fail("no player mark after the player's first move");
        playerMoved = true;
        if (uncovered != f.uncoveredCount) fail("uncoveredCount %d, %d cells uncovered", f.uncoveredCount, uncovered);
    }

    // One pixel of every fourth row of cells per tick: every pixel of the field
    // is looked at once in 64 ticks.
    void checkCanvas() {
        const Playfield& f = game.playfield;
        const auto n = static_cast<int>(playStats.ticks % 64);
        const int i = n / 4;
        for (int x = 0; x < GRID_COLS; ++x) {
            for (int y = n % 4; y < GRID_ROWS; y += 4) {
                const Cell c = cells[static_cast<std::size_t>(x + GRID_COLS * y)];
                const Point p = cellPixel(Point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
                const auto px = static_cast<std::int16_t>(p.x + i % 4);
                const auto py = static_cast<std::int16_t>(p.y + i / 4);
                const std::uint8_t shown = f.canvas.get(px, py);
                std::uint8_t want = f.levelPicture->get(px, py);
                if (c & CELL_TRAIL)
                    want = TRAIL_COLOUR;
                else if (c & CELL_COVERED)
                    want = COVER_COLOUR;
                if (shown != want)
                    fail("canvas pixel (%d, %d) of cell (%d, %d, flags 0x%02x) is %d, not %d", px, py, x, y, c, shown,
                         want);
            }
        }
    }

    std::array<Cell, GRID_COLS * GRID_ROWS> cells{};
    std::uint64_t seenTicks = 0;
    std::array<std::int32_t, 3> playerKey{-1, -1, -1};
    bool playerMoved = false;
};

// A fresh folder with the pictures file, removed at exit.
std::string enterTempFolder() {
    char name[] = "/tmp/tarvolk-soak-XXXXXX";
    if (!::mkdtemp(name)) fail("no temporary folder");
    std::filesystem::copy_file(TARVOLK_PICTURES, std::string(name) + "/tarvolk.pic");
    std::filesystem::current_path(name);
    return name;
}

// Live bytes may wander with the balls and trails of a level, never grow with the levels.
constexpr std::int64_t HEAP_SLACK = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: tarvolk_soak SEED LIMIT_MS MIN_TICKS\n", stderr);
        return 64;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const std::uint64_t limit = std::strtoull(argv[2], nullptr, 10);
    const std::uint64_t minTicks = std::strtoull(argv[3], nullptr, 10);

    static const std::string folder = enterTempFolder();
    headless::reset();
    headless::setLimit(limit);
    headless::keepPaletteLog(false);
    static Bot bot;
    static Checker checker;
    headless::setKeyHook([] {
        checker.onKeyTest();
        bot.onKeyTest();
        // The bot foresees the balls and the player by the field's own rules,
        // so any difference means the game moved by other rules.
        if (bot.stats().surprises != 0) fail("the game did not move as the automatic player foresaw");
    });
    headless::setExitHook([minTicks](int status) {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(folder, ec);
        const auto& heap = checker.heapAtLevelStart;
        const auto [low, high] = std::minmax_element(heap.begin(), heap.end());
        const std::int64_t growth = heap.empty() ? 0 : *high - *low;
        const Bot::Stats& s = bot.stats();
        std::printf("soak: status %d, %llu ticks, %llu ms, %d levels started, %d cleared, %d lives lost, "
                    "heap at level starts %lld..%lld bytes, bot: %llu excursions, %llu rescues, %llu surprises\n",
                    status, static_cast<unsigned long long>(playStats.ticks),
                    static_cast<unsigned long long>(headless::now()), checker.levelsStarted,
                    playStats.levelsCleared, playStats.livesLost,
                    static_cast<long long>(heap.empty() ? 0 : *low), static_cast<long long>(heap.empty() ? 0 : *high),
                    static_cast<unsigned long long>(s.excursions), static_cast<unsigned long long>(s.rescues),
                    static_cast<unsigned long long>(s.surprises));
        std::fflush(stdout);
        if (status != 124) fail("the run ended with status %d before its time limit", status);
        if (playStats.ticks < minTicks)
            fail("only %llu ticks played, %llu wanted", static_cast<unsigned long long>(playStats.ticks),
                 static_cast<unsigned long long>(minTicks));
        if (growth > HEAP_SLACK) fail("live heap grew by %lld bytes over the levels", static_cast<long long>(growth));
#if defined(__SANITIZE_ADDRESS__)
        // The run ends without the exit-time check: look for blocks nothing points to now.
        __lsan_do_leak_check();
#endif
        std::puts("soak: PASS");
        std::fflush(stdout);
        std::_Exit(0);
    });
    runGame(seed);
}
