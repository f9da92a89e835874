// Cells and directions as the automatic player's searches count them: a cell
// is one int, a direction an index into DX and DY.
#pragma once

#include "core/keyboard.h"
#include "core/point.h"
#include "field/motion.h"
#include "field/playfield.h"

#include <cstdint>

namespace autoplay {

constexpr int COLS = GRID_COLS;
constexpr int ROWS = GRID_ROWS;
constexpr int CELLS = COLS * ROWS;

constexpr int cellOf(int x, int y) { return x + COLS * y; }
constexpr int cellOf(Point p) { return cellOf(p.x, p.y); }
constexpr Point cellPoint(int c) {
    return Point(static_cast<std::int16_t>(c % COLS), static_cast<std::int16_t>(c / COLS));
}
using motion::onGrid;

// Directions: d ^ 1 is the opposite one, d ^ 2 and d ^ 3 the two at right angles.
constexpr int STAY = -1;
constexpr int DX[4] = {1, -1, 0, 0};
constexpr int DY[4] = {0, 0, 1, -1};
constexpr KeyWord ARROW[4] = {KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_UP};

constexpr Point stepVector(int d) {
    return d == STAY ? Point(0, 0) : Point(static_cast<std::int16_t>(DX[d]), static_cast<std::int16_t>(DY[d]));
}
constexpr Point offset(Point p, int d, int n = 1) {
    return Point(static_cast<std::int16_t>(p.x + n * DX[d]), static_cast<std::int16_t>(p.y + n * DY[d]));
}

}  // namespace autoplay
