#include "game/game.h"

#include "core/keyboard.h"
#include "display/font.h"
#include "display/level_pictures.h"
#include "display/screen.h"
#include "formats/files.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

const char* const PICTURES_FILE = "tarvolk.pic";
const char* const CANT_OPEN_PICTURES = "Can't open pictures file";

PlayStats playStats;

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

void Game::saveHighScores() { scoreFile.save(highScores); }

void Game::startLevel(std::int16_t n) {
    level = n;
    timer = 0.0;
    if (n == 1) score = 0;

    files::InputFile file(PICTURES_FILE);
    if (!file.isOpen()) cantOpenPictures(file);

    delete picture;
    picture = nullptr;
    showLevelBanner(n);
    picture = new Picture(file, levelPictureNumber(n, pictureCount(file)));
    playfield.prepare(picture);

    deleteBalls();
    delete player;
    player = new Player(&playfield, PLAYER_START);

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

bool Game::tick(ListIterator<Mover*>& walk) {
    ++playStats.ticks;
    const auto clock = [this] { return static_cast<std::int32_t>(timer); };

    const std::int16_t before = playfield.uncoveredCount;
    const MoveResult r = player->move();
    if (playfield.uncoveredCount != before) {
        const std::int32_t d = static_cast<std::int16_t>(playfield.uncoveredCount - before);
        const std::int32_t increment = captureScore(d);
        score += increment;
        status.showScore(score);
        if (increment > COOL_INCREMENT) status.showMessage(clock(), "C-O-O-L!");
    }
    if (r == MoveResult::Quit) {
        result = LEVEL_QUIT;
        picture->fadeOut(0, 0, 255);
        return false;
    }
    const double share = static_cast<double>(playfield.uncoveredCount) / INTERIOR_CELLS;
    if (share > TARGET_SHARE) {
        captureGauge.setValue(share);
        captureGauge.update();
        player->revealAll();
        picture->fadeOut(0, 0, 255);
        result = LEVEL_CLEARED;
        ++playStats.levelsCleared;
        return false;
    }

    walk.restart(first());
    for (; walk.current(); walk.advance()) {
        Mover* ball = *walk.item();
        const MoveResult a = ball->move();
        if (a == MoveResult::Hit || r == MoveResult::Hit) {
            lives = static_cast<std::int16_t>(lives - 1);
            ++playStats.livesLost;
            status.showLives(lives);
            status.showMessage(clock(), "Sorry...");
            timer += TIMER_PER_LIFE;
            platform::sleepMs(LOST_LIFE_MS);
            delete player;
            player = nullptr;
            if (lives < 1) {
                result = LEVEL_GAME_OVER;
                picture->fadeOut(0, 0, 255);
                return false;
            }
            player = new Player(&playfield, PLAYER_START);
            flushKeys();
            break;
        }
    }

    timer += TIMER_PER_TICK;
    timerGauge.setValue(timer);
    timerGauge.update();
    captureGauge.setValue(static_cast<double>(playfield.uncoveredCount) / INTERIOR_CELLS);
    captureGauge.update();
    status.expireMessage(clock());
    platform::sleepMs(TICK_MS);
    if (timer > TIMER_FULL) {
        timer = 0.0;
        timerGauge.reset();
        const Point p = playfield.randomLandCell();
        append(new LandBall(&playfield, p, Point(1, 1)));
    }
    return true;
}

// --- Screens ---------------------------------------------------------------

void showMessageScreen(const char* text, std::uint8_t colour) {
    clearScreen();
    setMessagePalette();
    const auto n = static_cast<std::int16_t>(std::strlen(text));
    drawText(static_cast<std::int16_t>(151 - (7 * n) / 2), 98, text, colour);
    holdPaletteUntil(platform::monotonicMs() + MESSAGE_HOLD_MS);
}

void Game::showLevelBanner(std::int16_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "level %d", n);
    showMessageScreen(text, 5);
}

void Game::showCongratulations() { showMessageScreen("Congratulations", 1); }

void Game::showGameOver() { showMessageScreen("Game over", 5); }

void Game::fatalMessage(const char* text) {
    showMessageScreen(text, 1);
    std::fprintf(stderr, "tarvolk: %s\n", text);
    // A player who started the game from a desktop gets to read why.
    waitKeyTimed(FATAL_HOLD_MS);
    platform::exitImmediate(2);
}

void Game::cantOpenPictures(const files::InputFile& file) {
    std::fprintf(stderr, "tarvolk: %s: %s\n", PICTURES_FILE, file.error().c_str());
    fatalMessage(CANT_OPEN_PICTURES);
}

void Game::showIntro() {
    files::InputFile file(PICTURES_FILE);
    if (!file.isOpen()) cantOpenPictures(file);

    auto* title = new Picture(file, 0);
    title->blackenPalette();
    title->draw();
    title->fadeIn(0, 0, 255);
    flushKeys();
    for (int i = 0; i < 100; ++i) {
        platform::sleepMs(20);
        if (latchedKey() != 0) {
            title->fadeOut(0, 0, 255);
            delete title;
            return;
        }
    }
    title->fadeOut(0, 0, 255);
    delete title;

    auto* help = new Picture(file, 1);
    help->blackenPalette();
    help->draw();
    help->fadeIn(0, 0, 255);
    waitKey();
    help->fadeOut(0, 0, 255);
    delete help;
}

void Game::quit() {
    saveHighScores();
    setTextMode();
    std::fputs("Bye. Come again...\n", stdout);
    std::fflush(stdout);
    waitKeyTimed(1000);
    platform::exitImmediate(1);
}

// --- High scores -------------------------------------------------------------

void drawHighScoreTable(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], std::int32_t score) {
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        const auto y = static_cast<std::int16_t>(20 + 9 * i);
        const std::uint8_t colour = table[i].score == score ? 1 : 6;
        char name[HIGH_SCORE_NAME_BYTES + 1];
        highScoreName(table[i], name);
        char text[16];
        drawText(150, y, name, colour);
        std::snprintf(text, sizeof text, "%.2d", table[i].level);
        drawText(238, y, text, colour);
        std::snprintf(text, sizeof text, "%.5ld", static_cast<long>(table[i].score));
        drawText(260, y, text, colour);
    }
    drawText(160, 150, "Press Any key to", 6);
    drawText(230, 160, "continue,", 6);
    drawText(170, 170, "or esc to exit.", 6);
}

void drawYourScore(std::int32_t score) {
    char text[40];
    std::snprintf(text, sizeof text, "Your Score: %.5ld", static_cast<long>(score));
    drawText(150, 129, text, 1);
}

void Game::showHighScores() {
    files::InputFile file(PICTURES_FILE);
    if (!file.isOpen()) {
        std::fputs("Abnormal program termination\n", stderr);
        platform::exitImmediate(3);
    }
    auto* background = new Picture(file, 2);
    background->blackenPalette();
    background->draw();
    background->fadeIn(0, 0, 255);

    const int p = highScoreInsertionPoint(highScores, score);
    if (p >= 0) insertHighScore(highScores, p, score, level);

    drawHighScoreTable(highScores, score);

    if (p >= 0 && score != 0) {
        flushKeys();
        const auto y = static_cast<std::int16_t>(20 + 9 * p);
        enterName(15, y, highScores[p].name, HIGH_SCORE_NAME_BYTES - 1);
        drawText(135, y, "          ", 1);
        char name[HIGH_SCORE_NAME_BYTES + 1];
        highScoreName(highScores[p], name);
        drawText(150, y, name, 1);
        saveHighScores();
    } else {
        drawYourScore(score);
    }

    flushKeys();
    KeyWord k;
    while ((k = latchedKey()) == 0) platform::sleepMs(10);
    if (k == KEY_ESC) quit();

    background->fadeOut(0, 0, 255);
    delete background;
}
