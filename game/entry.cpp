/*
 * Starts the program, then cycles through levels for as long as it runs, choosing each next step
 * from the result the level left behind.
 */
#include "game/entry.h"

#include "core/random.h"
#include "game/break_handler.h"
#include "display/screen.h"
#include "game/game.h"
#include "platform/platform.h"

Game game;

void runGame(std::optional<std::uint32_t> seed) {
    platform::installBreakHandler(breakHandler);
    // Only the low 16 bits of the clock are kept, so a start without a seed has at most 65536
    // different seeds.
    seedRandom(seed ? *seed : static_cast<std::uint32_t>(platform::calendarSeconds() & 0xFFFF));
    setGraphicsMode();
    game.showIntro();

    std::int16_t n = 1;
    for (;;) {
        game.startLevel(n);
        game.runLevel();
        switch (game.levelResult()) {
        case LEVEL_GAME_OVER: game.showGameOver(); [[fallthrough]];
        case LEVEL_QUIT:
            game.showHighScores();
            // The score table comes first, because starting level 1 zeroes the score.
            n = 1;
            game.resetLives();
            break;
        case LEVEL_CLEARED:
        case LEVEL_RUNNING:  // runLevel never returns with it
            n = static_cast<std::int16_t>(n + 1);
            if (n > LAST_LEVEL) {
                game.showCongratulations();
                game.showHighScores();
            }
            break;
        }
    }
}
