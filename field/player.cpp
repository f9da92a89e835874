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
            field->paintCell(q, COVER_COLOUR);
            field->redrawCell(q);
        }
        trail.clear();
    }
}

void Player::steer(std::int16_t dx, std::int16_t dy) {
    // At sea, turning back would run straight into the trail: stop instead.
    if (onLand == 0 && velocity.x == -dx && velocity.y == -dy) {
        velocity = Point(0, 0);
        flushKeys();
        return;
    }
    velocity = Point(dx, dy);
}

std::int16_t Player::move() {
    switch (latchedKey()) {
    case KEY_ESC: return -1;
    case KEY_SPACE: velocity = Point(0, 0); break;
    case KEY_UP: steer(0, -1); break;
    case KEY_DOWN: steer(0, 1); break;
    case KEY_LEFT: steer(-1, 0); break;
    case KEY_RIGHT: steer(1, 0); break;
    default: break;
    }

    const std::int16_t r = lookAhead();

    const Cell here = field->at(position.x, position.y);
    if (here & (CELL_COVERED | CELL_TRAIL)) {
        onLand = 0;
        if ((here & CELL_TRAIL) == 0) {
            field->at(position.x, position.y) |= CELL_TRAIL;
            trail.append(position);
            field->paintCell(position, TRAIL_COLOUR);
            field->fillCellOnScreen(position, TRAIL_COLOUR);
        }
    } else {
        if (onLand == 0) {
            // Ashore: stay put until a new key.
            velocity = Point(0, 0);
            flushKeys();
        }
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

std::int16_t Player::lookAhead() {
    const Point next(position.x + velocity.x, position.y + velocity.y);
    if (classifyStep(next) >= 5) velocity = Point(0, 0);
    return probeCell(next) == PROBE_TRAIL ? 0 : 1;
}

void Player::draw() {
    field->drawSprite(position, SPRITE_PX, SPRITE_PX, PLAYER_FRAMES[playerFrame]);
    ++playerFrame;
    if (playerFrame > 2) playerFrame = 0;
}
