/*
 * Holds the board's cells and draws them in blocks on the canvas and the screen. prepare must run
 * first, as it stores the level picture that uncoverCell copies from and covers the canvas.
 * drawSprite writes to the screen alone, so redrawCell can erase a sprite by copying the cell back
 * from the canvas. The copying functions write directly when everything lies in range and
 * otherwise go pixel by pixel through the checked calls.
 */
#include "field/playfield.h"

#include "core/random.h"

#include <cstring>

namespace {

constexpr Point CELL_BLOCK(CELL_PX, CELL_PX);

// Leaves a border two cells wide: x runs from 2 to 74 and y from 2 to 43, so 73 * 42 = 3066 cells
// start covered, which is INTERIOR_CELLS.
bool isInterior(std::int16_t x, std::int16_t y) { return x >= 2 && x < GRID_COLS - 2 && y >= 2 && y < GRID_ROWS - 2; }

// Whether the z block at p lies inside cols x rows. The block operations
// copy such blocks straight; the checked way, which drops pixels off the
// screen and stops at an index out of range, is for the others.
bool inside(Point p, Point z, int cols, int rows) {
    return p.x >= 0 && p.y >= 0 && p.x + z.x <= cols && p.y + z.y <= rows;
}
bool onScreen(Point p, Point z) { return inside(p, z, SCREEN_W, SCREEN_H); }
// Also: the array is small enough for its 16-bit index not to wrap, so that
// its rows lie one after the other.
bool within(Point p, Point z, const Arr& a) {
    return inside(p, z, a.cols(), a.rows()) && a.cols() * a.rows() <= 0x10000;
}

std::size_t indexIn(const Arr& a, int x, int y) { return static_cast<std::size_t>(x + y * a.cols()); }
std::uint8_t* screenAt(int x, int y) { return screenPixels() + x + SCREEN_W * y; }

// A row of n pixels; the rows of cells and sprites are copied without a call.
void copyRow(std::uint8_t* to, const std::uint8_t* from, int n) {
    if (n == CELL_PX)
        std::memcpy(to, from, CELL_PX);
    else
        std::memcpy(to, from, static_cast<std::size_t>(n));
}

}  // namespace

Playfield::Playfield() : Arr(GRID_COLS, GRID_ROWS) {}

Playfield::~Playfield() = default;

void Playfield::prepare(Picture* level) {
    uncoveredCount = 0;
    levelPicture = level;
    // The box is exactly the grid: 6 + 77 * 4 = 314 = SCREEN_W - 6 and 12 + 46 * 4 = 196 =
    // SCREEN_H - 4. Framing comes before the copy so that the canvas gets the frame too.
    frameField(*level, FIELD_LEFT, FIELD_TOP, SCREEN_W - 6, SCREEN_H - 4, COVER_COLOUR);
    canvas = *level;
    for (std::int16_t x = 0; x < GRID_COLS; ++x) {
        for (std::int16_t y = 0; y < GRID_ROWS; ++y) {
            if (isInterior(x, y)) {
                // The first block gives the canvas pixels of its own.
                fillBlock(canvas, cellPixel(Point(x, y)), COVER_COLOUR, CELL_BLOCK);
                at(x, y) = CELL_COVERED;
            } else {
                at(x, y) = 0;
            }
        }
    }
}

void Playfield::show() {
    canvas.blackenPalette();
    canvas.draw();
    canvas.fadeIn(0, 0, 255);
}

void Playfield::uncoverCell(Point cell) {
    const Point p = cellPixel(cell);
    copyBlockAndDraw(canvas, p, *levelPicture, p, CELL_BLOCK);
}

void Playfield::redrawCell(Point cell) {
    const Point p = cellPixel(cell);
    drawBlock(p, canvas, p, CELL_BLOCK);
}

void Playfield::paintCell(Point cell, std::uint8_t colour) { fillBlock(canvas, cellPixel(cell), colour, CELL_BLOCK); }

void Playfield::fillCellOnScreen(Point cell, std::uint8_t colour) {
    fillScreenBlock(cellPixel(cell), colour, CELL_BLOCK);
}

void Playfield::drawSprite(Point cell, std::int16_t w, std::int16_t h, const std::uint8_t* pixels) {
    const Point p = cellPixel(cell);
    // A negative w could pass onScreen and would become a huge size in copyRow, so w is tested as
    // well.
    if (w > 0 && onScreen(p, Point(w, h))) {
        for (int j = 0; j < h; ++j) copyRow(screenAt(p.x, p.y + j), pixels + w * j, w);
        return;
    }
    for (std::int16_t i = 0; i < w; ++i)
        for (std::int16_t j = 0; j < h; ++j)
            putPixel(static_cast<std::int16_t>(p.x + i), static_cast<std::int16_t>(p.y + j), pixels[i + w * j]);
}

Point Playfield::randomLandCell() {
    // Draws until a cell qualifies, so at least one uncovered cell without the player must exist.
    // Trail cells keep CELL_COVERED and are passed over; balls are not looked at, so a cell with
    // one can be returned.
    for (;;) {
        const std::int16_t y = randomBelow(GRID_ROWS);
        const std::int16_t x = randomBelow(GRID_COLS);
        if ((at(x, y) & (CELL_COVERED | CELL_PLAYER)) == 0) return Point(x, y);
    }
}

Point Playfield::randomSeaCell() {
    for (;;) {
        const std::int16_t y = randomBelow(GRID_ROWS);
        const std::int16_t x = randomBelow(GRID_COLS);
        if ((at(x, y) & (CELL_COVERED | CELL_PLAYER)) == CELL_COVERED) return Point(x, y);
    }
}

std::int16_t randomBelow(std::int16_t n) {
    // Scales a draw below 32768 to the range: for n = 77, r = 32767 gives 2523059 / 32768 = 76
    // after truncation, and r = 0 gives 0. The product needs 32 bits.
    const std::int32_t r = nextRandom();
    return static_cast<std::int16_t>((static_cast<std::int32_t>(n) * r) / 32768);
}

Point randomDiagonalVelocity() {
    // Two statements fix the order of the draws; as arguments of one call they could be evaluated
    // in either order.
    const int vx = randomBelow(2) != 0 ? 1 : -1;
    const int vy = randomBelow(2) != 0 ? 1 : -1;
    return Point(vx, vy);
}

void fillBlock(Arr& a, Point p, std::uint8_t value, Point s) {
    for (std::int16_t i = 0; i < s.x; ++i)
        for (std::int16_t j = 0; j < s.y; ++j)
            a.at(static_cast<std::int16_t>(p.x + i), static_cast<std::int16_t>(p.y + j)) = value;
}

void copyBlockAndDraw(Arr& d, Point q, const Arr& s, Point p, Point z) {
    if (within(q, z, d) && within(p, z, s) && onScreen(q, z)) {
        // In the same order as the checked way: d and s may be one array.
        std::uint8_t* to = d.data();
        const std::uint8_t* from = s.bytes();
        for (int i = 0; i < z.x; ++i) {
            for (int j = 0; j < z.y; ++j) {
                // Where the blocks overlap in one array, a pixel written earlier may be read again
                // later. Going pixel by pixel with the columns outside keeps that result equal to
                // the checked loop's; copying whole rows could change it.
                const std::uint8_t v = from[indexIn(s, p.x + i, p.y + j)];
                to[indexIn(d, q.x + i, q.y + j)] = v;
                *screenAt(q.x + i, q.y + j) = v;
            }
        }
        return;
    }
    for (std::int16_t i = 0; i < z.x; ++i) {
        for (std::int16_t j = 0; j < z.y; ++j) {
            const std::uint8_t v = s.get(static_cast<std::int16_t>(p.x + i), static_cast<std::int16_t>(p.y + j));
            const auto dx = static_cast<std::int16_t>(q.x + i);
            const auto dy = static_cast<std::int16_t>(q.y + j);
            d.at(dx, dy) = v;
            putPixel(dx, dy, v);
        }
    }
}

void drawBlock(Point q, const Arr& s, Point p, Point z) {
    if (z.x > 0 && within(p, z, s) && onScreen(q, z)) {
        for (int j = 0; j < z.y; ++j) copyRow(screenAt(q.x, q.y + j), s.bytes() + indexIn(s, p.x, p.y + j), z.x);
        return;
    }
    for (std::int16_t i = 0; i < z.x; ++i)
        for (std::int16_t j = 0; j < z.y; ++j)
            putPixel(static_cast<std::int16_t>(q.x + i), static_cast<std::int16_t>(q.y + j),
                     s.get(static_cast<std::int16_t>(p.x + i), static_cast<std::int16_t>(p.y + j)));
}

void fillScreenBlock(Point q, std::uint8_t colour, Point z) {
    for (std::int16_t i = 0; i < z.x; ++i)
        for (std::int16_t j = 0; j < z.y; ++j)
            putPixel(static_cast<std::int16_t>(q.x + i), static_cast<std::int16_t>(q.y + j), colour);
}

void frameField(Picture& p, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, std::uint8_t colour) {
    const std::int16_t w = p.windowX1();
    const std::int16_t h = p.windowY1();
    for (std::int16_t x = 0; x < w; ++x) {
        for (std::int16_t y = 0; y < h; ++y) {
            if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
            // The ring lies just outside the box and includes its corners: with x0 = 6 and x1 =
            // 314 its columns are 5 and 314. Pixels beyond it become 0, and those inside the box
            // were skipped above.
            const bool ring = x >= x0 - 1 && x < x1 + 1 && y >= y0 - 1 && y < y1 + 1;
            p.at(x, y) = ring ? colour : 0;
        }
    }
}
