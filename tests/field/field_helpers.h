// Shared set-up for the board tests: an in-memory level picture, a prepared
// board and a few readers of grid, canvas and screen.
#pragma once

#include "core/keyboard.h"
#include "core/random.h"
#include "display/picture.h"
#include "field/mover.h"
#include "field/playfield.h"
#include "level_picture.h"
#include "platform/headless/headless.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Failures name the results and codes instead of printing their bytes.
inline void PrintTo(MoveResult r, std::ostream* os) { *os << "MoveResult(" << int(r) << ")"; }
namespace motion {
inline void PrintTo(StepCode c, std::ostream* os) { *os << "StepCode(" << int(c) << ")"; }
}  // namespace motion

namespace fieldtest {

using fixtures::makePicture;
using fixtures::patternPixel;

inline bool isInteriorCell(int x, int y) { return x >= 2 && x <= GRID_COLS - 3 && y >= 2 && y <= GRID_ROWS - 3; }

inline std::uint8_t screenAt(int x, int y) { return headless::frame()[x + SCREEN_W * y]; }

// Every pixel of the cell's block on the canvas equals colour.
inline ::testing::AssertionResult canvasBlockIs(const Playfield& f, Point cell, std::uint8_t colour) {
    const Point p = cellPixel(cell);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const int v = f.canvas.get(static_cast<std::int16_t>(p.x + i), static_cast<std::int16_t>(p.y + j));
            if (v != colour)
                return ::testing::AssertionFailure()
                       << "canvas at cell (" << cell.x << ", " << cell.y << ") is " << v << ", not " << int(colour);
        }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult screenBlockIs(Point cell, std::uint8_t colour) {
    const Point p = cellPixel(cell);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (screenAt(p.x + i, p.y + j) != colour)
                return ::testing::AssertionFailure() << "screen at cell (" << cell.x << ", " << cell.y << ") is "
                                                     << int(screenAt(p.x + i, p.y + j)) << ", not " << int(colour);
    return ::testing::AssertionSuccess();
}

// The screen block shows the 16 colours of a sprite, row by row.
inline ::testing::AssertionResult screenShowsSprite(Point cell, const std::uint8_t* sprite) {
    const Point p = cellPixel(cell);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (screenAt(p.x + i, p.y + j) != sprite[i + 4 * j])
                return ::testing::AssertionFailure() << "cell (" << cell.x << ", " << cell.y << ") pixel " << i << ","
                                                     << j << " is " << int(screenAt(p.x + i, p.y + j));
    return ::testing::AssertionSuccess();
}

// The canvas block of the cell is the level picture's (framed) block.
inline ::testing::AssertionResult canvasShowsPicture(const Playfield& f, Point cell) {
    const Point p = cellPixel(cell);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const auto x = static_cast<std::int16_t>(p.x + i), y = static_cast<std::int16_t>(p.y + j);
            if (f.canvas.get(x, y) != f.levelPicture->get(x, y))
                return ::testing::AssertionFailure()
                       << "canvas at cell (" << cell.x << ", " << cell.y << ") differs from the picture";
        }
    return ::testing::AssertionSuccess();
}

// The screen block of the cell equals the canvas block.
inline ::testing::AssertionResult screenShowsCanvas(const Playfield& f, Point cell) {
    const Point p = cellPixel(cell);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const auto x = static_cast<std::int16_t>(p.x + i), y = static_cast<std::int16_t>(p.y + j);
            if (screenAt(x, y) != f.canvas.get(x, y))
                return ::testing::AssertionFailure()
                       << "screen at cell (" << cell.x << ", " << cell.y << ") differs from the canvas";
        }
    return ::testing::AssertionSuccess();
}

inline int countCells(const Playfield& f, Cell mask) {
    int n = 0;
    for (std::int16_t x = 0; x < GRID_COLS; ++x)
        for (std::int16_t y = 0; y < GRID_ROWS; ++y)
            if (f.get(x, y) & mask) ++n;
    return n;
}

// Everything a move could change: cells, canvas and screen.
struct Scene {
    std::vector<std::uint8_t> cells, canvas, screen;
    explicit Scene(const Playfield& f) {
        for (std::int16_t y = 0; y < GRID_ROWS; ++y)
            for (std::int16_t x = 0; x < GRID_COLS; ++x) cells.push_back(f.get(x, y));
        for (std::int16_t y = 0; y < SCREEN_H; ++y)
            for (std::int16_t x = 0; x < SCREEN_W; ++x) canvas.push_back(f.canvas.get(x, y));
        screen.assign(headless::frame(), headless::frame() + SCREEN_W * SCREEN_H);
    }
    bool operator==(const Scene&) const = default;
};

// A prepared board on a fresh machine.
class TestBoard : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::resetGlobals();
        picture = makePicture();
        field.prepare(picture.get());
    }

    void setCovered(Point c, bool covered) {
        Cell& cell = field.at(c.x, c.y);
        cell = static_cast<Cell>(covered ? (cell | CELL_COVERED) : (cell & ~CELL_COVERED));
    }

    std::unique_ptr<Picture> picture;
    Playfield field;
};

}  // namespace fieldtest
