// The game object: the whole state of the game being played and the objects of
// the current level. Its operations live by concern: the object itself in
// game.cpp, the level start and loop in level.cpp, the screens in screens.cpp
// and highscore_screen.cpp.
#pragma once

#include "core/list.h"
#include "display/hud.h"
#include "display/picture.h"
#include "field/mover.h"
#include "field/player.h"
#include "field/playfield.h"
#include "storage/files.h"
#include "game/highscores.h"

#include <cstdint>
#include <string>

// How the level ended; LEVEL_RUNNING while it is played.
enum LevelResult : std::int16_t {
    LEVEL_RUNNING = 0,
    LEVEL_GAME_OVER = 1,
    LEVEL_CLEARED = 2,
    LEVEL_QUIT = 3,
};

constexpr std::int16_t START_LIVES = 5;
// Clearing this level, or any after it, earns "Congratulations" and the
// high-score screen; play then goes on with the next level.
constexpr std::int16_t LAST_LEVEL = 9;
constexpr double TARGET_SHARE = 0.7;
constexpr double TIMER_FULL = 30000.0;
constexpr double TIMER_PER_TICK = 30.0;
constexpr double TIMER_PER_LIFE = 1000.0;
constexpr int TICK_MS = 30;
constexpr int LOST_LIFE_MS = 1000;
constexpr std::int32_t COOL_INCREMENT = 2000;
const Point PLAYER_START{30, 0};

extern const char* const PICTURES_FILE;
extern const char* const CANT_OPEN_PICTURES;

// The high-score table file of the game object: HIGH_SCORE_FILE in the folder
// the game runs in, unless a program keeps it elsewhere. Set before the game
// object is made; path must last until then.
void keepHighScoresIn(const char* path);
const char* highScoreFilePath();

// What a run has done so far, for the simulator's report and the tests.
struct PlayStats {
    std::uint64_t ticks = 0;
    std::int32_t levelsCleared = 0;
    std::int32_t livesLost = 0;
};
extern PlayStats playStats;

class Game : public List<Mover*> {
public:
    Game();
    ~Game() override;

    void startLevel(std::int16_t n);
    void runLevel();
    LevelResult levelResult() const { return result; }
    void resetLives() { lives = START_LIVES; }

    void showIntro();
    void showLevelBanner(std::int16_t n);
    void showGameOver();
    void showCongratulations();
    [[noreturn]] void fatalMessage(const char* text);
    [[noreturn]] void cantOpenPictures(const files::InputFile& file);
    [[noreturn]] void quit();

    void showHighScores();
    void saveHighScores();

    List<Mover*>& actors() { return *this; }

    Player* player;
    Picture* picture;
    Playfield playfield;
    Gauge timerGauge;
    Gauge captureGauge;
    StatusLine status;
    std::int16_t level;
    std::int16_t lives;
    LevelResult result;
    std::int32_t score;
    double timer;
    HighScoreEntry highScores[HIGH_SCORE_ENTRIES];

private:
    HighScoreFile scoreFile{highScoreFilePath()};
    std::string lastNotice_;   // the last one told on screen
    std::string titleStatus_;  // the last one the title was given
    void showStatusInTitle();
    void deleteBalls();

    // One tick of the level loop; false when the level has ended.
    bool tick(ListIterator<Mover*>& walk);
    // The tick's steps, in their order.
    MoveResult movePlayerAndScore();
    bool levelEndsAfterMove(MoveResult moved);
    bool moveBalls(ListIterator<Mover*>& walk, MoveResult moved);
    void advanceTimerAndDisplay();
    void wrapTimer();
    // False when it was the last life.
    bool loseLife();
    void endLevel(LevelResult how);
    // The status line's clock: the timer, whole.
    std::int32_t messageClock() const { return static_cast<std::int32_t>(timer); }

    // Puts the score into the table when it qualifies, draws the table and
    // lets the player name a new entry.
    void enterHighScore();
};

// The score a move earns for uncovering d cells: it grows with the square.
constexpr std::int32_t captureScore(std::int32_t d) { return (d * d / 9) / 60; }
