// The movement rules as pure functions of a position, a velocity, a key and
// the cover around them. The movers step by them and the automatic player
// foresees the game with them, so the two cannot drift apart.
//
// covered(x, y) tells whether a cell holds the cover; it is asked only about
// cells on the grid.
#pragma once

#include "core/keyboard.h"
#include "core/point.h"
#include "field/playfield.h"

#include <cstdint>

namespace motion {

// What a step towards the next cell runs into: the result of classifyStep.
// The values are the classification codes 0 to 7.
enum class StepCode : std::int16_t {
    VerticalSide = 0,    // the vertical neighbour differs, the horizontal one does not
    HorizontalSide = 1,  // the horizontal neighbour differs, the vertical one does not
    InnerCorner = 2,     // both neighbours differ
    OuterCorner = 3,     // neither neighbour differs, the diagonal cell does
    Open = 4,            // nothing differs
    OffColumn = 5,       // the next column is off the grid, the next row on it
    OffRow = 6,          // the next row is off the grid, the next column on it
    OffBoth = 7,         // both are off the grid
};

constexpr bool onGrid(Point p) { return p.x >= 0 && p.x < GRID_COLS && p.y >= 0 && p.y < GRID_ROWS; }

// The cover of the board the movers move on.
inline auto coverOf(const Playfield& field) {
    return [&field](std::int16_t x, std::int16_t y) { return (field.get(x, y) & CELL_COVERED) != 0; };
}

constexpr bool leavesGrid(StepCode c) {
    return c == StepCode::OffColumn || c == StepCode::OffRow || c == StepCode::OffBoth;
}

// Whether a ball's bounce turns back its horizontal or its vertical component.
constexpr bool turnsX(StepCode c) {
    return c == StepCode::HorizontalSide || c == StepCode::InnerCorner || c == StepCode::OuterCorner ||
           c == StepCode::OffColumn || c == StepCode::OffBoth;
}
constexpr bool turnsY(StepCode c) {
    return c == StepCode::VerticalSide || c == StepCode::InnerCorner || c == StepCode::OuterCorner ||
           c == StepCode::OffRow || c == StepCode::OffBoth;
}

// The cells towards next are compared with the cell at position, whatever
// kind that is: a ball pushed onto the other kind bounces against that kind.
template <class Covered>
constexpr StepCode classifyStep(Point position, Point next, const Covered& covered) {
    const bool inX = next.x >= 0 && next.x < GRID_COLS;
    const bool inY = next.y >= 0 && next.y < GRID_ROWS;
    if (!inX && inY) return StepCode::OffColumn;
    if (inX && !inY) return StepCode::OffRow;
    if (!inX && !inY) return StepCode::OffBoth;
    const bool c = covered(position.x, position.y);
    const bool h = covered(next.x, position.y);
    const bool v = covered(position.x, next.y);
    const bool d = covered(next.x, next.y);
    if (h != c && v != c) return StepCode::InnerCorner;
    if (h != c) return StepCode::HorizontalSide;
    if (v != c) return StepCode::VerticalSide;
    return d != c ? StepCode::OuterCorner : StepCode::Open;
}

constexpr Point reflect(Point velocity, StepCode c) {
    return Point(turnsX(c) ? -velocity.x : velocity.x, turnsY(c) ? -velocity.y : velocity.y);
}

constexpr Point advance(Point position, Point velocity) {
    return Point(position.x + velocity.x, position.y + velocity.y);
}

// A ball's velocity after its bounce: classified once, before the step.
template <class Covered>
constexpr Point bounce(Point position, Point velocity, const Covered& covered) {
    return reflect(velocity, classifyStep(position, advance(position, velocity), covered));
}

struct Motion {
    Point position, velocity;
};

// One tick of a ball: the bounce, then the step along the new velocity.
template <class Covered>
constexpr Motion ballStep(Motion ball, const Covered& covered) {
    const Point v = bounce(ball.position, ball.velocity, covered);
    return {advance(ball.position, v), v};
}

struct Steering {
    Point velocity;
    bool flush;  // the stop at sea also empties the keyboard
};

// What the latched key does to the player's velocity. At sea an arrow
// against the motion would run into the trail, so it stops the player.
constexpr Steering steer(Point velocity, KeyWord key, bool atSea) {
    Point to;
    switch (key) {
    case KEY_SPACE: return {Point(0, 0), false};
    case KEY_UP: to = Point(0, -1); break;
    case KEY_DOWN: to = Point(0, 1); break;
    case KEY_LEFT: to = Point(-1, 0); break;
    case KEY_RIGHT: to = Point(1, 0); break;
    default: return {velocity, false};
    }
    if (atSea && velocity.x == -to.x && velocity.y == -to.y) return {Point(0, 0), true};
    return {to, false};
}

// A player whose last move began at sea and who now stands on land has come
// ashore: it stops there until a new key.
constexpr bool comesAshore(bool onLand, bool standsAtSea) { return !onLand && !standsAtSea; }

// The player's move with key latched, as far as the rules decide it.
struct PlayerMove {
    Point velocity;  // of this tick's step: the key, the grid's edge, coming ashore
    Point facing;    // the cell the key points at; the own trail there is run into
    bool stopped;    // the opposite arrow at sea stopped the player: the keyboard empties
    bool ashore;     // come ashore: the player stays put and the keyboard empties
};

// Trail cells keep the cover, so covered tells sea from land for the player
// too. The trail ahead is met before coming ashore stops the player.
template <class Covered>
constexpr PlayerMove playerStep(Point position, Point velocity, bool onLand, KeyWord key, const Covered& covered) {
    const Steering steering = steer(velocity, key, !onLand);
    const Point facing = advance(position, steering.velocity);
    Point v = leavesGrid(classifyStep(position, facing, covered)) ? Point(0, 0) : steering.velocity;
    const bool ashore = comesAshore(onLand, covered(position.x, position.y));
    if (ashore) v = Point(0, 0);
    return {v, facing, steering.flush, ashore};
}

}  // namespace motion
