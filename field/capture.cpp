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

}  // namespace

Player::Box Player::fillRegion(std::int8_t x, std::int8_t y) {
    // The fill keeps its count and box in locals and reaches the cells on the
    // grid straight: through the field's accessor every cell it writes could
    // be any of them, and the grid's storage, as far as the compiler knows.
    Cell* const grid = field->data();
    int count = 0;
    std::int16_t x0 = GRID_COLS, y0 = GRID_ROWS, x1 = -1, y1 = -1;
    std::int16_t balls = seaBallCells;
    auto enter = [&](int cx, int cy) {
        // A neighbour off the grid goes through at: it ends the program with
        // the index message instead of reading past the grid.
        Cell& c = cx >= 0 && cx < GRID_COLS && cy >= 0 && cy < GRID_ROWS
                      ? grid[cx + GRID_COLS * cy]
                      : field->at(static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy));
        if ((c & CELL_TRAIL) || !(c & CELL_COVERED) || (c & CELL_REGION)) return;
        if (c & CELL_SEA_BALL) ++balls;
        c |= CELL_REGION | CELL_VISITED;
        queue[static_cast<std::size_t>(count++)] = Point(cx, cy);
        x0 = std::min<std::int16_t>(x0, static_cast<std::int16_t>(cx));
        x1 = std::max<std::int16_t>(x1, static_cast<std::int16_t>(cx));
        y0 = std::min<std::int16_t>(y0, static_cast<std::int16_t>(cy));
        y1 = std::max<std::int16_t>(y1, static_cast<std::int16_t>(cy));
    };
    enter(x, y);
    for (int next = 0; next < count; ++next) {
        const Point p = queue[static_cast<std::size_t>(next)];
        enter(p.x + 1, p.y);
        enter(p.x - 1, p.y);
        enter(p.x, p.y + 1);
        enter(p.x, p.y - 1);
    }
    seaBallCells = balls;
    return {x0, y0, x1, y1};
}

void Player::capture() {
    // Every cell below is on the grid: reached straight, as in fillRegion.
    Cell* const grid = field->data();
    const auto cell = [grid](std::int16_t x, std::int16_t y) -> Cell& { return grid[x + GRID_COLS * y]; };
    for (std::int16_t x = 0; x < GRID_COLS; ++x) {
        for (std::int16_t y = 0; y < GRID_ROWS; ++y) {
            const Cell c = cell(x, y);
            if (!(c & CELL_COVERED) || (c & CELL_VISITED)) continue;
            const Box box = fillRegion(static_cast<std::int8_t>(x), static_cast<std::int8_t>(y));
            // The walk over the grid, kept to the box where the region lies:
            // one walk per region over the whole grid would cost milliseconds.
            for (std::int16_t rx = box.x0; rx <= box.x1; ++rx) {
                for (std::int16_t ry = box.y0; ry <= box.y1; ++ry) {
                    Cell& here = cell(rx, ry);
                    if (!(here & CELL_REGION)) continue;
                    if (seaBallCells == 0) {
                        here = static_cast<Cell>((here | CELL_CLAIM) & ~CELL_COVERED);
                        field->uncoverCell(Point(rx, ry));
                    }
                    here &= static_cast<Cell>(~CELL_REGION);
                }
            }
            seaBallCells = 0;
        }
    }
    for (std::int16_t y = 0; y < GRID_ROWS; ++y) {
        for (std::int16_t x = 0; x < GRID_COLS; ++x) {
            Cell& c = cell(x, y);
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
