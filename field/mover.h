// Everything that moves on the board: the step, the classification of the
// next cell that drives every bounce, the probe for the player and the trail,
// and the two kinds of ball.
#pragma once

#include "core/point.h"
#include "field/playfield.h"

#include <cstdint>

constexpr std::int16_t PROBE_PLAYER = 0;
constexpr std::int16_t PROBE_TRAIL = 1;
constexpr std::int16_t PROBE_OTHER = 2;

class Mover {
public:
    Mover(Playfield* field, Point position, Point velocity);

    // The step: erase, advance by velocity, draw. Tests nothing; returns 1.
    virtual std::int16_t move();
    virtual std::int16_t lookAhead() = 0;
    virtual void draw() = 0;
    // Balls are deleted through Mover* by their owner; deleting one touches
    // neither the grid nor the screen.
    virtual ~Mover();

    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;

    // 0 to 7: which of the cells towards next differ in cover from our own,
    // or which of next's components leave the grid (5 to 7).
    std::int16_t classifyStep(Point next);
    // PROBE_PLAYER, PROBE_TRAIL or PROBE_OTHER; off the grid PROBE_OTHER.
    std::int16_t probeCell(Point p);

    Point position;
    Playfield* field;
    Point velocity;
};

// Bounces about in the covered area; hits the player and the open trail.
class SeaBall : public Mover {
public:
    using Mover::Mover;
    std::int16_t move() override;
    std::int16_t lookAhead() override;
    void draw() override;
};

// Bounces about on uncovered land; hits the player only.
class LandBall : public Mover {
public:
    using Mover::Mover;
    std::int16_t move() override;
    std::int16_t lookAhead() override;
    void draw() override;
};
