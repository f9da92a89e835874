// The board as the rules allow it between two ticks of the level loop.
#pragma once

#include "game/game.h"

// Aborts with a message when a flag, the count, the trail, the canvas or the
// screen disagrees with the rules. withCanvas: the canvas and the screen agree
// with the flags (not after the level-end reveal, which shows the picture
// over the cover).
void checkBoard(Game& g, bool withCanvas);
