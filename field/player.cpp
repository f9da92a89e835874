/*
 * Turns the latched key into one step per tick and keeps the trail that the step leaves over
 * covered cells. move stores its decision in step_, which lookAhead then reads, and handles the
 * cell being left before it steps. onLand describes that cell, so the trail is closed and capture
 * runs one tick after the player reaches land.
 */
#include "field/player.h"

#include "core/keyboard.h"
#include "field/sprites.h"

std::int16_t playerFrame = 0;

Player::Player(Playfield* f, Point start) : Mover(f, start, Point(0, 0)) {}

Player::~Player() {
    field->redrawCell(position);
    field->at(position.x, position.y) &= static_cast<Cell>(~CELL_PLAYER);
    if (onLand == 0) {
        // Trail cells were never counted, so uncoveredCount stays.
        for (ListIterator<Point> it(trail.first()); it.current(); it.advance()) {
            const Point q = *it.item();
            Cell& c = field->at(q.x, q.y);
            c = static_cast<Cell>((c & ~CELL_TRAIL) | CELL_COVERED);
            // paintCell changes the canvas alone, so redrawCell must follow to bring the cover to
            // the screen.
            field->paintCell(q, COVER_COLOUR);
            field->redrawCell(q);
        }
        trail.clear();
    }
}

MoveResult Player::move() {
    const KeyWord key = latchedKey();
    if (key == KEY_ESC) return MoveResult::Quit;
    step_ = motion::playerStep(position, velocity, onLand != 0, key, motion::coverOf(*field));
    if (step_.stopped) flushKeys();
    const MoveResult r = lookAhead();
    // Ashore: stay put until a new key.
    if (step_.ashore) flushKeys();
    velocity = step_.velocity;

    const Cell here = field->at(position.x, position.y);
    const bool atSea = (here & (CELL_COVERED | CELL_TRAIL)) != 0;
    if (atSea) {
        onLand = 0;
        // A player standing still at sea comes here each tick; the test keeps the cell from
        // entering the trail twice, and closeTrail from counting it twice.
        if ((here & CELL_TRAIL) == 0) {
            field->at(position.x, position.y) |= CELL_TRAIL;
            trail.append(position);
            field->paintCell(position, TRAIL_COLOUR);
            field->fillCellOnScreen(position, TRAIL_COLOUR);
        }
    } else {
        onLand = 1;
    }
    field->at(position.x, position.y) &= static_cast<Cell>(~CELL_PLAYER);
    Mover::move();
    field->at(position.x, position.y) |= CELL_PLAYER;

    if (onLand == 1 && !trail.isEmpty()) closeTrail();
    return r;
}

void Player::closeTrail() {
    for (ListIterator<Point> it(trail.first()); it.current(); it.advance()) {
        const Point q = *it.item();
        field->uncoverCell(q);
        field->at(q.x, q.y) &= static_cast<Cell>(~(CELL_TRAIL | CELL_COVERED));
        ++field->uncoveredCount;
    }
    trail.clear();
    capture();
}

// A player at rest faces its own cell, which may hold the trail as well; probeCell reports the
// player first there, so resting is no hit.
MoveResult Player::lookAhead() { return probeCell(step_.facing) == PROBE_TRAIL ? MoveResult::Hit : MoveResult::GoOn; }

void Player::draw() {
    field->drawSprite(position, SPRITE_PX, SPRITE_PX, PLAYER_FRAMES[playerFrame]);
    ++playerFrame;
    if (playerFrame > 2) playerFrame = 0;
}
