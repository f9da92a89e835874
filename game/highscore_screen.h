// The high-score screen's pieces, as free functions for the Game's screen and
// for tests that draw the screen they expect.
#pragma once

#include "game/highscores.h"

#include <cstdint>

// The high-score table's rows and prompt lines; rows holding score in colour 1.
void drawHighScoreTable(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], std::int32_t score);
// The line shown when a result does not enter the table.
void drawYourScore(std::int32_t score);
