// Area capture and the level-end reveal, operations of the player.
#include "field/player.h"

#include "core/keyboard.h"

#include <algorithm>
#include <array>

std::int16_t seaBallCells = 0;

namespace {

// The fill runs off an explicit queue rather than recursing, so the largest
// region needs no deep stack; each cell is queued once, so the grid size
// suffices.
std::array<Point, GRID_COLS * GRID_ROWS> queue;
int queued = 0;

// Bounding box of the cells marked by the last fill: the only place where
// CELL_REGION can be found afterwards.
std::int16_t boxX0, boxX1, boxY0, boxY1;

}  // namespace

void Player::fillRegion(std::int8_t x, std::int8_t y) {
    queued = 0;
    boxX0 = GRID_COLS;
    boxY0 = GRID_ROWS;
    boxX1 = -1;
    boxY1 = -1;
    // Through at, like every cell access: a neighbour off the grid ends the
    // program with the index message instead of reading past the grid.
    auto enter = [this](int cx, int cy) {
        Cell& c = field->at(static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy));
        if ((c & CELL_TRAIL) || !(c & CELL_COVERED) || (c & CELL_REGION)) return;
        if (c & CELL_SEA_BALL) ++seaBallCells;
        c |= CELL_REGION | CELL_VISITED;
        queue[static_cast<std::size_t>(queued++)] = Point(cx, cy);
        boxX0 = std::min<std::int16_t>(boxX0, static_cast<std::int16_t>(cx));
        boxX1 = std::max<std::int16_t>(boxX1, static_cast<std::int16_t>(cx));
        boxY0 = std::min<std::int16_t>(boxY0, static_cast<std::int16_t>(cy));
        boxY1 = std::max<std::int16_t>(boxY1, static_cast<std::int16_t>(cy));
    };
    enter(x, y);
    for (int next = 0; next < queued; ++next) {
        const Point p = queue[static_cast<std::size_t>(next)];
        enter(p.x + 1, p.y);
        enter(p.x - 1, p.y);
        enter(p.x, p.y + 1);
        enter(p.x, p.y - 1);
    }
}

void Player::capture() {
    for (std::int16_t x = 0; x < GRID_COLS; ++x) {
        for (std::int16_t y = 0; y < GRID_ROWS; ++y) {
            const Cell c = field->at(x, y);
            if (!(c & CELL_COVERED) || (c & CELL_VISITED)) continue;
            fillRegion(static_cast<std::int8_t>(x), static_cast<std::int8_t>(y));
            // The walk over the grid, kept to the box where the region lies:
            // one walk per region over the whole grid would cost milliseconds.
            for (std::int16_t rx = boxX0; rx <= boxX1; ++rx) {
                for (std::int16_t ry = boxY0; ry <= boxY1; ++ry) {
                    Cell& cell = field->at(rx, ry);
                    if (!(cell & CELL_REGION)) continue;
                    if (seaBallCells == 0) {
                        cell = static_cast<Cell>((cell | CELL_CLAIM) & ~CELL_COVERED);
                        field->uncoverCell(Point(rx, ry));
                    }
                    cell &= static_cast<Cell>(~CELL_REGION);
                }
            }
            seaBallCells = 0;
        }
    }
    for (std::int16_t y = 0; y < GRID_ROWS; ++y) {
        for (std::int16_t x = 0; x < GRID_COLS; ++x) {
            Cell& c = field->at(x, y);
            if (c & CELL_CLAIM) {
                c &= static_cast<Cell>(~CELL_CLAIM);
                ++field->uncoveredCount;
            }
            c &= static_cast<Cell>(~(CELL_REGION | CELL_VISITED));
        }
    }
}

void Player::revealAll() {
    constexpr Cell SHOWN_OVER = CELL_COVERED | CELL_PLAYER | CELL_SEA_BALL | CELL_LAND_BALL;
    for (std::int16_t x = 0; x < GRID_COLS; ++x)
        for (std::int16_t y = 0; y < GRID_ROWS; ++y)
            if (field->at(x, y) & SHOWN_OVER) field->uncoverCell(Point(x, y));
    waitKey();
}
