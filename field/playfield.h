// The board: a grid of cells of flag bits laid over the field area of the
// screen, the canvas that holds what the field shows without sprites, and the
// 4 x 4 block operations through which every cell is drawn.
#pragma once

#include "core/arr.h"
#include "core/point.h"
#include "display/picture.h"
#include "display/screen.h"

#include <cstdint>

constexpr std::int16_t CELL_PX = 4;
constexpr std::int16_t FIELD_LEFT = 6;
constexpr std::int16_t FIELD_TOP = 12;
constexpr std::int16_t GRID_COLS = (SCREEN_W - 12) / CELL_PX;
constexpr std::int16_t GRID_ROWS = (SCREEN_H - 16) / CELL_PX;
constexpr std::int16_t INTERIOR_CELLS = (GRID_COLS - 4) * (GRID_ROWS - 4);

static_assert(GRID_COLS == 77 && GRID_ROWS == 46 && INTERIOR_CELLS == 3066);

using Cell = std::uint8_t;

constexpr Cell CELL_COVERED = 0x01;
constexpr Cell CELL_TRAIL = 0x02;
constexpr Cell CELL_PLAYER = 0x04;
constexpr Cell CELL_SEA_BALL = 0x08;
constexpr Cell CELL_REGION = 0x10;
constexpr Cell CELL_VISITED = 0x20;
constexpr Cell CELL_LAND_BALL = 0x40;
constexpr Cell CELL_CLAIM = 0x80;

constexpr std::uint8_t TRAIL_COLOUR = 1;
constexpr std::uint8_t COVER_COLOUR = 3;

// Pixel position of a cell's block.
constexpr Point cellPixel(Point cell) { return Point(CELL_PX * cell.x + FIELD_LEFT, CELL_PX * cell.y + FIELD_TOP); }

class Playfield : public Arr {
public:
    Playfield();
    ~Playfield() override;

    // Frames the level picture (kept, not owned), copies it into the canvas,
    // covers the interior and resets every cell.
    void prepare(Picture* level);
    void show();

    void uncoverCell(Point cell);
    void redrawCell(Point cell);
    // Canvas only; the screen is left as it is.
    void paintCell(Point cell, std::uint8_t colour);
    // Screen only; the canvas is left as it is.
    void fillCellOnScreen(Point cell, std::uint8_t colour);
    // Every pixel is drawn, colour 0 included.
    void drawSprite(Point cell, std::int16_t w, std::int16_t h, const std::uint8_t* pixels);

    Point randomLandCell();
    Point randomSeaCell();

    Picture canvas;
    Picture* levelPicture = nullptr;
    std::int16_t uncoveredCount = 0;
};

// [0, n) for n >= 1.
std::int16_t randomBelow(std::int16_t n);
// Each component +1 or -1, x drawn first.
Point randomDiagonalVelocity();

void fillBlock(Arr& a, Point p, std::uint8_t value, Point s);
void copyBlockAndDraw(Arr& d, Point q, const Arr& s, Point p, Point z);
void drawBlock(Point q, const Arr& s, Point p, Point z);
void fillScreenBlock(Point q, std::uint8_t colour, Point z);
// Blanks p outside [x0, x1) x [y0, y1), keeping a one-pixel ring of colour.
void frameField(Picture& p, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, std::uint8_t colour);
