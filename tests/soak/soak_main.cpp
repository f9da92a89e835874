// A long run of the whole game driven by the automatic player, with the board's
// rules checked before every tick, the bot's forecast checked against the game
// and the heap watched from level to level.
//
//   tarvolk_soak SEED LIMIT_MS MIN_TICKS
//
// Runs in a fresh temporary folder. Exit status 0 when the run reached its time
// limit with at least MIN_TICKS ticks played and nothing found; 1 otherwise,
// with what was found and where on stderr.
#include "autoplay/bot.h"
#include "board_check.h"
#include "fixtures.h"
#include "reset.h"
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
                 static_cast<unsigned long long>(playStats.ticks), static_cast<unsigned long long>(headless::now()));
    va_end(args);
    std::fflush(stderr);
    std::_Exit(1);
}

// The rules the board keeps between ticks.
class Checker {
public:
    void onKeyTest() {
        if (playStats.ticks == seenTicks || !game.player) return;
        seenTicks = playStats.ticks;
        noteLevel();
        checkBoard();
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

    // The flags and the trail every tick, and one pixel of every fourth row
    // of cells on the canvas and the screen: every pixel of the field is
    // looked at once in 64 ticks.
    void checkBoard() {
        boardcheck::Options o;
        o.player = game.player;
        o.playerMarked = playerMoved;
        playerMoved = true;
        o.sample = static_cast<int>(playStats.ticks % 64);
        o.screen = headless::frame();
        o.addSprites(game.actors());
        const std::string found = boardcheck::problem(game.playfield, o);
        if (!found.empty()) fail("%s", found.c_str());
    }

    std::uint64_t seenTicks = 0;
    std::array<std::int32_t, 3> playerKey{-1, -1, -1};
    bool playerMoved = false;
};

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

    // Removed by the exit hook: the run ends without destructors.
    static fixtures::TempDir folder(fixtures::TempDir::Enter, "soak");
    std::filesystem::copy_file(TARVOLK_PICTURES, "tarvolk.pic");
    fixtures::resetGlobals();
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
        folder.remove();
        const auto& heap = checker.heapAtLevelStart;
        const auto [low, high] = std::minmax_element(heap.begin(), heap.end());
        const std::int64_t growth = heap.empty() ? 0 : *high - *low;
        const Bot::Stats& s = bot.stats();
        std::printf(
            "soak: status %d, %llu ticks, %llu ms, %d levels started, %d cleared, %d lives lost, "
            "heap at level starts %lld..%lld bytes, bot: %llu excursions, %llu rescues, %llu surprises\n",
            status, static_cast<unsigned long long>(playStats.ticks), static_cast<unsigned long long>(headless::now()),
            checker.levelsStarted, playStats.levelsCleared, playStats.livesLost,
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
