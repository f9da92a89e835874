// The cursor steered from the keyboard: it lays a trail across the covered
// area and, back on land, uncovers the trail and captures every enclosed
// region without a sea ball.
#pragma once

#include "core/list.h"
#include "core/point.h"
#include "field/mover.h"

#include <cstdint>

// Frame of PLAYER_FRAMES that the next draw uses; runs on across players.
extern std::int16_t playerFrame;
// Sea-ball cells met by the running fill; 0 outside a capture.
extern std::int16_t seaBallCells;

class Player : public Mover {
public:
    Player(Playfield* field, Point start);

    // Quit on Esc (nothing else happens), Hit after running into the own trail.
    MoveResult move() override;
    // Hit when the cell the key points at holds the trail.
    MoveResult lookAhead() override;
    void draw() override;
    // Erases the sprite; at sea the trail goes back under the cover.
    ~Player() override;

    // Uncovers and counts every covered region that holds no sea ball.
    void capture();
    // The bounding box of the cells a fill marked: the only place where
    // CELL_REGION can be found afterwards.
    struct Box {
        std::int16_t x0, y0, x1, y1;
    };
    // Marks the region of (x, y) with CELL_REGION and CELL_VISITED, counts its
    // sea-ball cells into seaBallCells and returns where it lies.
    Box fillRegion(std::int8_t x, std::int8_t y);
    // Shows the whole picture over sprites and cover, then waits for a key.
    void revealAll();

    List<Point> trail;
    std::int16_t onLand = 1;

private:
    void closeTrail();

    motion::PlayerMove step_{};  // this tick's, for lookAhead
};
