// The board as the rules allow it between two ticks, for the board tests, the
// soak runs and the level fuzzer alike.
#pragma once

#include "core/list.h"
#include "core/point.h"
#include "field/mover.h"
#include "field/player.h"
#include "field/playfield.h"

#include <cstdint>
#include <string>
#include <vector>

namespace boardcheck {

constexpr int EVERY_PIXEL = -1;

struct Options {
    // The player on the board, if any: the only cell with the player's mark,
    // and its trail the cells marked as trail.
    const Player* player = nullptr;
    // The player has moved, so its cell carries the mark.
    bool playerMarked = false;
    // The canvas shows what the flags say: the picture, the cover or the trail
    // (not after the level-end reveal, which shows the picture over the cover).
    bool canvas = true;
    // EVERY_PIXEL, or 0 to 63 for a cheap look: one pixel of each cell in
    // every fourth row, so that 64 looks in turn cover the whole field.
    int sample = EVERY_PIXEL;
    // The screen, when given, shows the same as the canvas but where a sprite
    // is drawn: the player's cell and these.
    const std::uint8_t* screen = nullptr;
    std::vector<Point> sprites;

    // The cells of the balls (and whatever else moves) as sprites.
    void addSprites(List<Mover*>& movers) {
        for (ListIterator<Mover*> it(movers.first()); it.current(); it.advance())
            sprites.push_back((*it.item())->position);
    }
};

// Empty when the flags, the uncovered count, the trail, the canvas and the
// screen agree with the rules; else the first thing found wrong.
std::string problem(Playfield& f, const Options& options);

}  // namespace boardcheck
