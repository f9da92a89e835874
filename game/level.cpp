// The level start and the level loop.
#include "core/keyboard.h"
#include "display/level_pictures.h"
#include "game/game.h"
#include "game/pictures_file.h"
#include "platform/platform.h"

#include <cstdio>

void Game::startLevel(std::int16_t n) {
    level = n;
    timer = 0.0;
    // Later levels carry the score on; lives are not touched here, so a new game needs resetLives
    // as well.
    if (n == 1) score = 0;

    PicturesFile file(ALL_PICTURES, [this](const files::InputFile& f) { cantOpenPictures(f); });

    delete picture;
    picture = nullptr;
    showLevelBanner(n);
    picture = new Picture(file, levelPictureNumber(n, pictureCount(file)));
    playfield.prepare(picture);

    deleteBalls();
    delete player;
    player = new Player(&playfield, PLAYER_START);

    // Level 3, for example, starts with four sea balls and one land ball.
    for (int i = 0; i < n + 1; ++i) {
        const Point v = randomDiagonalVelocity();
        const Point p = playfield.randomSeaCell();
        append(new SeaBall(&playfield, p, v));
    }
    const Point v = randomDiagonalVelocity();
    const Point p = playfield.randomLandCell();
    append(new LandBall(&playfield, p, v));

    result = LEVEL_RUNNING;
}

// Plays the level startLevel prepared. One list walk serves all ticks, restarted by moveBalls, and
// the step that ends the level has set result before tick returns false.
void Game::runLevel() {
    playfield.show();
    captureGauge.reset();
    timerGauge.reset();
    status.showLives(lives);
    status.showScore(score);
    flushKeys();
    ListIterator<Mover*> walk(first());
    while (tick(walk)) {
    }
}

// The order decides ties: a move that passes the target share clears the level even if it was also
// a hit, since balls and lives come later.
bool Game::tick(ListIterator<Mover*>& walk) {
    ++playStats.ticks;
    const MoveResult moved = movePlayerAndScore();
    if (levelEndsAfterMove(moved)) return false;
    if (moveBalls(walk, moved)) return false;
    advanceTimerAndDisplay();
    wrapTimer();
    return true;
}

// The player's move; the cells it uncovered score with their square.
MoveResult Game::movePlayerAndScore() {
    const std::int16_t before = playfield.uncoveredCount;
    const MoveResult moved = player->move();
    if (playfield.uncoveredCount != before) {
        const std::int32_t d = static_cast<std::int16_t>(playfield.uncoveredCount - before);
        // Integer division makes 23 cells or fewer worth nothing; 1040 cells give 2002, the first
        // score to earn the message.
        const std::int32_t increment = captureScore(d);
        score += increment;
        status.showScore(score);
        if (increment > COOL_INCREMENT) status.showMessage(messageClock(), "C-O-O-L!");
    }
    return moved;
}

// Esc, or more than the target share uncovered: the level ends before any
// ball moves.
bool Game::levelEndsAfterMove(MoveResult moved) {
    if (moved == MoveResult::Quit) {
        endLevel(LEVEL_QUIT);
        return true;
    }
    const double share = static_cast<double>(playfield.uncoveredCount) / INTERIOR_CELLS;
    // Exactly the target share is not enough.
    if (share <= TARGET_SHARE) return false;
    // This tick ends before advanceTimerAndDisplay, so the gauge must get its last value here.
    captureGauge.setValue(share);
    captureGauge.update();
    player->revealAll();
    picture->fadeOut(0, 0, 255);
    result = LEVEL_CLEARED;
    ++playStats.levelsCleared;
    return true;
}

// Every ball moves in list order until one hits, or the player ran into its
// trail: at most one life is lost a tick. True when that ended the game.
bool Game::moveBalls(ListIterator<Mover*>& walk, MoveResult moved) {
    walk.restart(first());
    for (; walk.current(); walk.advance()) {
        Mover* ball = *walk.item();
        // The ball moves before moved is tested, so after a player's hit the first ball still
        // takes its step and the others stay put.
        if (ball->move() == MoveResult::Hit || moved == MoveResult::Hit) return !loseLife();
    }
    return false;
}

// Besides the life, a hit adds 1000 to the timer, about 33 ticks' worth, which brings the next
// land ball closer. The playfield keeps its uncovered cells; just the player is made anew.
bool Game::loseLife() {
    lives = static_cast<std::int16_t>(lives - 1);
    ++playStats.livesLost;
    status.showLives(lives);
    status.showMessage(messageClock(), "Sorry...");
    timer += TIMER_PER_LIFE;
    platform::sleepMs(LOST_LIFE_MS);
    delete player;
    player = nullptr;
    if (lives < 1) {
        endLevel(LEVEL_GAME_OVER);
        return false;
    }
    player = new Player(&playfield, PLAYER_START);
    flushKeys();
    return true;
}

void Game::endLevel(LevelResult how) {
    result = how;
    // Forgotten together with the title, or the next level's first status could pass for a repeat
    // and not be shown.
    titleStatus_.clear();
    platform::showStatus("");
    picture->fadeOut(0, 0, 255);
}

// At 30 a tick, 1000 ticks fill the timer to 30000 when no life is lost; wrapTimer acts on the
// next one.
void Game::advanceTimerAndDisplay() {
    timer += TIMER_PER_TICK;
    timerGauge.setValue(timer);
    timerGauge.update();
    captureGauge.setValue(static_cast<double>(playfield.uncoveredCount) / INTERIOR_CELLS);
    captureGauge.update();
    status.expireMessage(messageClock());
    showStatusInTitle();
    platform::sleepMs(TICK_MS);
}

void Game::showStatusInTitle() {
    char text[80];
    // Cut to a whole number, so 69.9% shows as 69%.
    const int share = static_cast<int>(100.0 * playfield.uncoveredCount / INTERIOR_CELLS);
    std::snprintf(text, sizeof text, "level %d, %d%%, %d %s, %ld", level, share, lives, lives == 1 ? "life" : "lives",
                  static_cast<long>(score));
    if (titleStatus_ == text) return;
    titleStatus_ = text;
    platform::showStatus(text);
}

// A full timer starts again from empty and brings in one more land ball.
void Game::wrapTimer() {
    if (timer <= TIMER_FULL) return;
    // Any excess over full is dropped, not carried over. The new ball joins after this tick's
    // walk, so it first moves in the next tick.
    timer = 0.0;
    timerGauge.reset();
    const Point p = playfield.randomLandCell();
    append(new LandBall(&playfield, p, Point(1, 1)));
}
