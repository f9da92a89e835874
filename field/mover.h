// Everything that moves on the board: the step, the classification of the
// next cell that drives every bounce, the probe for the player and the trail,
// and the two kinds of ball.
#pragma once

#include "core/point.h"
#include "field/motion.h"
#include "field/playfield.h"

#include <cstdint>

// What a cell holds for a mover that reaches it.
enum Probe : std::int16_t { PROBE_PLAYER = 0, PROBE_TRAIL = 1, PROBE_OTHER = 2 };

// What a move tells the level loop.
enum class MoveResult : std::int16_t {
    Quit = -1,  // Esc: the level ends
    Hit = 0,    // a ball has reached the player or the trail, or the player its own trail
    GoOn = 1,
};

class Mover {
public:
    Mover(Playfield* field, Point position, Point velocity);

    // The step: erase, advance by velocity, draw. Tests nothing; goes on.
    virtual MoveResult move();
    virtual MoveResult lookAhead() = 0;
    virtual void draw() = 0;
    // Balls are deleted through Mover* by their owner; deleting one touches
    // neither the grid nor the screen.
    virtual ~Mover();

    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;

    // Which of the cells towards next differ in cover from our own, or which
    // of next's components leave the grid.
    motion::StepCode classifyStep(Point next) const;
    // Off the grid PROBE_OTHER.
    Probe probeCell(Point p) const;

    Point position;
    Playfield* field;
    Point velocity;
};

// Bounces about in the covered area; hits the player and the open trail.
class SeaBall final : public Mover {
public:
    using Mover::Mover;
    MoveResult move() override;
    MoveResult lookAhead() override;
    void draw() override;
};

// Bounces about on uncovered land; hits the player only.
class LandBall final : public Mover {
public:
    using Mover::Mover;
    MoveResult move() override;
    MoveResult lookAhead() override;
    void draw() override;
};
