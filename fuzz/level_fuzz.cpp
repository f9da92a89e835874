// Key sequences played on a real level: the level loop runs with the balls
// moving, the input is the player's keyboard, and after every tick the board
// must be one the rules allow.
//
// Input: the level (1 to 12), the lives (1 to 5), the random seed (2 bytes),
// then one byte per keystroke: the low four bits pick the key (or none), the
// high four bits how many further ticks pass before the next one. When the
// input runs out the player presses Esc.
#include "core/keyboard.h"
#include "core/random.h"
#include "game/game.h"
#include "board_check.h"
#include "harness.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t HEADER = 4;
// Long enough for the timer to fill once (1000 ticks) and bring in its ball;
// longer runs only repeat the level at a cost every tick.
constexpr std::uint64_t MAX_TICKS = 1500;
// Sampled board checks look at every pixel once in this many ticks.
constexpr std::uint64_t PIXEL_ROUND = 64;

// The board as the rules allow it between ticks. withCanvas: the canvas and
// the screen agree with the flags (not after the level-end reveal, which
// shows the picture over the cover). sample: as boardcheck::Options has it.
void checkBoard(Game& g, bool withCanvas, int sample = boardcheck::EVERY_PIXEL) {
    // One for all checks: a list of sprites grown afresh every tick would
    // cost more than the look at the board.
    static boardcheck::Options o;
    o.player = g.player;
    o.canvas = withCanvas;
    o.sample = sample;
    o.screen = withCanvas ? headless::frame() : nullptr;
    o.sprites.clear();
    o.addSprites(g.actors());
    const std::string found = boardcheck::problem(g.playfield, o);
    FUZZ_CHECK(found.empty(), "%s", found.c_str());
}

KeyWord keyOf(std::uint8_t b) {
    switch (b & 0x0F) {
    case 0:
    case 1: return 0;
    case 2:
    case 3: return KEY_UP;
    case 4:
    case 5: return KEY_DOWN;
    case 6:
    case 7: return KEY_LEFT;
    case 8:
    case 9: return KEY_RIGHT;
    case 10:
    case 11: return KEY_SPACE;
    case 12: return KEY_ENTER;
    case 13: return 0x2D78;                        // "x"
    case 14: return 0x0F09;                        // Tab
    default: return b == 0xFF ? KEY_ESC : 0x1E61;  // "a"
    }
}

// Feeds one input byte per tick and checks the board at the start of every
// tick, before the player's move reads the key. Any other wait (the reveal's)
// gets Enter once virtual time has moved.
struct Keyboard {
    Game* game = nullptr;
    const std::uint8_t* keys = nullptr;
    std::size_t count = 0;
    std::size_t next = 0;
    int hold = 0;
    std::uint64_t ticks = 0;
    std::uint64_t lastClock = 0;

    void operator()() {
        const std::uint64_t now = headless::now();
        const bool moved = now != lastClock;
        lastClock = now;
        if (playStats.ticks == ticks) {
            if (moved && headless::keysWaiting() == 0) headless::pushKey(KEY_ENTER);
            return;
        }
        ticks = playStats.ticks;
        // Every pixel every tick would cost most of the run: the flags every
        // tick, and a 64th of the pixels in turn (all of them at the end).
        checkBoard(*game, true, static_cast<int>(ticks % PIXEL_ROUND));
        if (hold > 0) {
            --hold;
        } else if (next < count && ticks < MAX_TICKS) {
            const std::uint8_t b = keys[next++];
            if (const KeyWord k = keyOf(b)) headless::pushKey(k);
            hold = b >> 4;
        } else {
            headless::pushKey(KEY_ESC);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::makeWorkDir();
    // Two level pictures: levels 1 and 2 show their own, later ones take turns.
    fuzz::writePicturesFile(PICTURES_FILE, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InWorkDir inWorkDir;
    std::uint8_t head[HEADER] = {};
    std::memcpy(head, data, std::min(size, HEADER));
    const auto level = static_cast<std::int16_t>(1 + head[0] % 12);
    const auto lives = static_cast<std::int16_t>(1 + head[1] % 5);

    fuzz::freshMachine();
    seedRandom(static_cast<std::uint32_t>(head[2] | head[3] << 8));

    static Game* game = new Game;  // one for all runs: deleting it would save tarvolk.dat each time
    game->score = 0;
    game->lives = lives;
    game->status = StatusLine();
    game->startLevel(level);

    Keyboard keyboard;
    keyboard.game = game;
    keyboard.keys = data + std::min(size, HEADER);
    keyboard.count = size - std::min(size, HEADER);
    headless::setKeyHook(std::ref(keyboard));
    game->runLevel();
    headless::setKeyHook(nullptr);

    const LevelResult r = game->levelResult();
    FUZZ_CHECK(r == LEVEL_GAME_OVER || r == LEVEL_CLEARED || r == LEVEL_QUIT, "level ended with %d", int(r));
    if (r == LEVEL_GAME_OVER) FUZZ_CHECK(game->lives < 1 && !game->player, "game over with %d lives", game->lives);
    if (r == LEVEL_CLEARED)
        FUZZ_CHECK(game->playfield.uncoveredCount * 10 > INTERIOR_CELLS * 7, "cleared with %d cells",
                   game->playfield.uncoveredCount);
    checkBoard(*game, r != LEVEL_CLEARED);
    if (std::getenv("TARVOLK_FUZZ_VERBOSE"))
        std::fprintf(stderr, "level %d: result %d after %llu ticks, %d cells uncovered, %d lives lost, score %d\n",
                     level, int(r), static_cast<unsigned long long>(playStats.ticks), game->playfield.uncoveredCount,
                     playStats.livesLost, game->score);
    return 0;
}
