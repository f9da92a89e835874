// The high-score screen: the table over its picture, the name entry for a new
// entry, and the choice between playing on and leaving.
#include "core/keyboard.h"
#include "display/font.h"
#include "display/name_entry.h"
#include "game/game.h"
#include "game/highscore_screen.h"
#include "game/pictures_file.h"
#include "game/screens.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

constexpr std::int16_t HIGH_SCORES_PICTURE = 2;

std::int16_t rowY(int row) { return static_cast<std::int16_t>(20 + 9 * row); }

}  // namespace

void drawHighScoreTable(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], std::int32_t score) {
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        const std::int16_t y = rowY(i);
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
    PicturesFile pictures(HIGH_SCORES_PICTURE + 1, [this](const files::InputFile&) {
        // No table to show and no name to ask for, but the score made is
        // saved, unnamed, before the program ends.
        const int p = highScoreInsertionPoint(highScores, score);
        if (p >= 0 && score != 0) {
            insertHighScore(highScores, p, score, level);
            saveHighScores();
        }
        std::fputs("Abnormal program termination\n", stderr);
        platform::exitImmediate(3);
    });
    pictures.show(HIGH_SCORES_PICTURE, [this] {
        enterHighScore();
        const KeyWord k = waitKey();
        if (k == KEY_ESC) quit();
        return k;
    });
}

void Game::enterHighScore() {
    const int p = highScoreInsertionPoint(highScores, score);
    if (p >= 0) insertHighScore(highScores, p, score, level);

    drawHighScoreTable(highScores, score);

    // A score of 0 can enter only a table with negative scores; it goes in
    // unnamed and unsaved.
    if (p < 0 || score == 0) {
        drawYourScore(score);
        return;
    }
    flushKeys();
    const std::int16_t y = rowY(p);
    platform::textEntry(true);
    enterName(15, y, highScores[p].name, HIGH_SCORE_NAME_BYTES - 1);
    platform::textEntry(false);
    drawText(135, y, "          ", 1);
    char name[HIGH_SCORE_NAME_BYTES + 1];
    highScoreName(highScores[p], name);
    drawText(150, y, name, 1);
    saveHighScores();
}
