#include "game/game.h"

#include "platform/platform.h"

PlayStats playStats;

namespace {
// Constant-initialised: set before static initialisation makes the game.
const char* scoreFilePath = nullptr;
}  // namespace

void keepHighScoresIn(const char* path) { scoreFilePath = path; }

const char* highScoreFilePath() { return scoreFilePath ? scoreFilePath : HIGH_SCORE_FILE; }

Game::Game()
    : player(nullptr),
      picture(nullptr),
      playfield(),
      timerGauge(317, 8, 188, 3, TIMER_FULL, 0.0),
      captureGauge(0, 8, 188, 3, 1.0, TARGET_SHARE),
      status(),
      level(1),
      lives(START_LIVES),
      result(LEVEL_RUNNING),
      score(0),
      timer(0.0) {
    // A table that the file fills only in part keeps zeros in the rest.
    scoreFile.load(highScores);
}

Game::~Game() {
    deleteBalls();
    delete player;
    player = nullptr;
    delete picture;
    picture = nullptr;
    saveHighScores();
}

void Game::deleteBalls() {
    for (ListIterator<Mover*> it(first()); it.current(); it.advance()) delete *it.item();
    clear();
}

void Game::saveHighScores() {
    scoreFile.save(highScores);
    // Told on the screen once, however often the saves fail the same way.
    const std::string& notice = scoreFile.notice();
    if (notice.empty() || notice == lastNotice_) return;
    lastNotice_ = notice;
    platform::notice(notice.c_str());
}
