/*
 * Steps the balls over the grid and supplies the parts that movers share. A ball's tick runs in a
 * fixed order: lookAhead turns the velocity by the cover around the old position, stepMarked
 * carries the ball's flag and sprite along, and only then is the new cell probed for a hit.
 */
#include "field/mover.h"

#include "field/sprites.h"

namespace {

// Flag, step, flag: the ball's mark follows it to its new cell.
void stepMarked(Mover& m, Cell flag) {
    m.field->at(m.position.x, m.position.y) &= static_cast<Cell>(~flag);
    // The qualified call runs the plain step; m.move() would dispatch back to the ball's own move
    // and recurse without end.
    m.Mover::move();
    m.field->at(m.position.x, m.position.y) |= flag;
}

// The bounce shared by both kinds of ball; the step that follows goes to the
// cell ballStep foresees.
MoveResult bounce(Mover& m) {
    // Only the velocity is kept, since stepMarked has yet to make the step itself.
    m.velocity = motion::ballStep({m.position, m.velocity}, motion::coverOf(*m.field)).velocity;
    return MoveResult::GoOn;
}

}  // namespace

Mover::Mover(Playfield* f, Point p, Point v) : position(p), field(f), velocity(v) {}

Mover::~Mover() = default;

MoveResult Mover::move() {
    field->redrawCell(position);
    position = motion::advance(position, velocity);
    draw();
    return MoveResult::GoOn;
}

motion::StepCode Mover::classifyStep(Point next) const {
    return motion::classifyStep(position, next, motion::coverOf(*field));
}

Probe Mover::probeCell(Point p) const {
    if (!motion::onGrid(p)) return PROBE_OTHER;
    const Cell c = field->get(p.x, p.y);
    // The player's flag outranks the trail's when a cell holds both.
    if (c & CELL_PLAYER) return PROBE_PLAYER;
    if (c & CELL_TRAIL) return PROBE_TRAIL;
    return PROBE_OTHER;
}

MoveResult SeaBall::move() {
    const MoveResult r = lookAhead();
    stepMarked(*this, CELL_SEA_BALL);
    const Probe k = probeCell(position);
    return k == PROBE_PLAYER || k == PROBE_TRAIL ? MoveResult::Hit : r;
}

MoveResult SeaBall::lookAhead() { return bounce(*this); }

void SeaBall::draw() { field->drawSprite(position, SPRITE_PX, SPRITE_PX, SEA_BALL_SPRITE); }

MoveResult LandBall::move() {
    const MoveResult r = lookAhead();
    stepMarked(*this, CELL_LAND_BALL);
    return probeCell(position) == PROBE_PLAYER ? MoveResult::Hit : r;
}

MoveResult LandBall::lookAhead() { return bounce(*this); }

void LandBall::draw() { field->drawSprite(position, SPRITE_PX, SPRITE_PX, LAND_BALL_SPRITE); }
