#include "field/mover.h"

#include "field/sprites.h"

namespace {

bool onGridX(std::int16_t x) { return x >= 0 && x < GRID_COLS; }
bool onGridY(std::int16_t y) { return y >= 0 && y < GRID_ROWS; }

// The bounce shared by both kinds of ball.
void reflect(Point& v, std::int16_t code) {
    const bool flipX = code == 1 || code == 2 || code == 3 || code == 5 || code == 7;
    const bool flipY = code == 0 || code == 2 || code == 3 || code == 6 || code == 7;
    if (flipX) v.x = static_cast<std::int16_t>(-v.x);
    if (flipY) v.y = static_cast<std::int16_t>(-v.y);
}

std::int16_t bounce(Mover& m) {
    const Point next(m.position.x + m.velocity.x, m.position.y + m.velocity.y);
    reflect(m.velocity, m.classifyStep(next));
    return 1;
}

// Flag, step, flag: the ball's mark follows it to its new cell.
void stepMarked(Mover& m, Cell flag) {
    m.field->at(m.position.x, m.position.y) &= static_cast<Cell>(~flag);
    m.Mover::move();
    m.field->at(m.position.x, m.position.y) |= flag;
}

}  // namespace

Mover::Mover(Playfield* f, Point p, Point v) : position(p), field(f), velocity(v) {}

Mover::~Mover() = default;

std::int16_t Mover::move() {
    field->redrawCell(position);
    position.x = static_cast<std::int16_t>(position.x + velocity.x);
    position.y = static_cast<std::int16_t>(position.y + velocity.y);
    draw();
    return 1;
}

std::int16_t Mover::classifyStep(Point next) {
    const bool inX = onGridX(next.x);
    const bool inY = onGridY(next.y);
    if (!inX && inY) return 5;
    if (inX && !inY) return 6;
    if (!inX && !inY) return 7;
    const Cell c = field->at(position.x, position.y) & CELL_COVERED;
    const Cell h = field->at(next.x, position.y) & CELL_COVERED;
    const Cell v = field->at(position.x, next.y) & CELL_COVERED;
    const Cell d = field->at(next.x, next.y) & CELL_COVERED;
    if (h != c && v != c) return 2;
    if (h != c) return 1;
    if (v != c) return 0;
    return d != c ? 3 : 4;
}

std::int16_t Mover::probeCell(Point p) {
    if (!onGridX(p.x) || !onGridY(p.y)) return PROBE_OTHER;
    const Cell c = field->at(p.x, p.y);
    if (c & CELL_PLAYER) return PROBE_PLAYER;
    if (c & CELL_TRAIL) return PROBE_TRAIL;
    return PROBE_OTHER;
}

std::int16_t SeaBall::move() {
    const std::int16_t r = lookAhead();
    stepMarked(*this, CELL_SEA_BALL);
    const std::int16_t k = probeCell(position);
    return k == PROBE_PLAYER || k == PROBE_TRAIL ? 0 : r;
}

std::int16_t SeaBall::lookAhead() { return bounce(*this); }

void SeaBall::draw() { field->drawSprite(position, SPRITE_PX, SPRITE_PX, SEA_BALL_SPRITE); }

std::int16_t LandBall::move() {
    const std::int16_t r = lookAhead();
    stepMarked(*this, CELL_LAND_BALL);
    return probeCell(position) == PROBE_PLAYER ? 0 : r;
}

std::int16_t LandBall::lookAhead() { return bounce(*this); }

void LandBall::draw() { field->drawSprite(position, SPRITE_PX, SPRITE_PX, LAND_BALL_SPRITE); }
