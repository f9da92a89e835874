// The board checks of the level target. Built without coverage feedback and
// without the sanitizers: they run after every tick, and would otherwise cost
// most of the time and flood the fuzzer with comparisons of their own.
#include "level_check.h"

#include "harness.h"

#include <vector>

namespace {

bool interior(int x, int y) { return x >= 2 && x < GRID_COLS - 2 && y >= 2 && y < GRID_ROWS - 2; }

// An array's bytes: its own storage when no other array shares it (data()
// then copies nothing and changes nothing), else a copy read through get.
const std::uint8_t* bytesOf(Arr& a, std::vector<std::uint8_t>& spare) {
    if (a.shareCount() == 1) return a.data();
    spare.resize(static_cast<std::size_t>(a.cols() * a.rows()));
    for (std::int16_t y = 0; y < a.rows(); ++y)
        for (std::int16_t x = 0; x < a.cols(); ++x) spare[static_cast<std::size_t>(x + a.cols() * y)] = a.get(x, y);
    return spare.data();
}

}  // namespace

// The board as the rules allow it between ticks. withCanvas: the canvas and
// the screen agree with the flags (not after the level-end reveal, which
// shows the picture over the cover).
void checkBoard(Game& g, bool withCanvas) {
    Playfield& f = g.playfield;
    const Player* player = g.player;
    int uncovered = 0;
    int trailCells = 0;
    std::vector<std::uint8_t> spare[3];
    const std::uint8_t* cells = bytesOf(f, spare[0]);
    for (int y = 0; y < GRID_ROWS; ++y) {
        for (int x = 0; x < GRID_COLS; ++x) {
            const Cell c = cells[x + GRID_COLS * y];
            FUZZ_CHECK(!(c & CELL_COVERED) || interior(x, y), "cell (%d, %d) on the border is covered", x, y);
            FUZZ_CHECK(!(c & (CELL_REGION | CELL_VISITED | CELL_CLAIM)), "cell (%d, %d) keeps capture flags %02x", x,
                       y, c);
            if (c & CELL_TRAIL) {
                FUZZ_CHECK(c & CELL_COVERED, "trail cell (%d, %d) is not covered", x, y);
                ++trailCells;
            }
            if (!(c & CELL_COVERED) && interior(x, y)) ++uncovered;
            if (c & CELL_PLAYER)
                FUZZ_CHECK(player && player->position == Point(x, y), "cell (%d, %d) marks a player not there", x, y);
        }
    }
    FUZZ_CHECK(uncovered == f.uncoveredCount, "%d interior cells uncovered, counted %d", uncovered, f.uncoveredCount);
    FUZZ_CHECK(seaBallCells == 0, "seaBallCells is %d between captures", seaBallCells);

    if (player) {
        FUZZ_CHECK(player->trail.size() == trailCells, "trail of %d cells, %d marked", player->trail.size(),
                   trailCells);
        FUZZ_CHECK(player->onLand == 0 || trailCells == 0, "on land with an open trail");
        for (ListIterator<Point> it(player->trail.first()); it.current(); it.advance()) {
            const Point q = *it.item();
            FUZZ_CHECK(f.get(q.x, q.y) & CELL_TRAIL, "trail point (%d, %d) is not marked", q.x, q.y);
        }
    } else {
        FUZZ_CHECK(trailCells == 0, "%d trail cells without a player", trailCells);
    }
    if (!withCanvas) return;

    bool mover[GRID_COLS][GRID_ROWS] = {};
    if (player) mover[player->position.x][player->position.y] = true;
    for (ListIterator<Mover*> it(g.actors().first()); it.current(); it.advance()) {
        const Point p = (*it.item())->position;
        FUZZ_CHECK(p.x >= 0 && p.x < GRID_COLS && p.y >= 0 && p.y < GRID_ROWS, "ball off the grid at (%d, %d)",
                   p.x, p.y);
        mover[p.x][p.y] = true;
    }

    const std::uint8_t* canvas = bytesOf(f.canvas, spare[1]);
    const std::uint8_t* picture = bytesOf(*f.levelPicture, spare[2]);
    const std::uint8_t* screen = headless::frame();
    for (int y = 0; y < GRID_ROWS; ++y) {
        for (int x = 0; x < GRID_COLS; ++x) {
            const Cell c = cells[x + GRID_COLS * y];
            const Point o = cellPixel(Point(x, y));
            for (int j = 0; j < CELL_PX; ++j) {
                for (int i = 0; i < CELL_PX; ++i) {
                    const int at = o.x + i + SCREEN_W * (o.y + j);
                    const int want = (c & CELL_TRAIL) ? TRAIL_COLOUR : (c & CELL_COVERED) ? COVER_COLOUR : picture[at];
                    FUZZ_CHECK(canvas[at] == want, "canvas of cell (%d, %d) flags %02x: pixel (%d, %d) is %d, not %d",
                               x, y, c, o.x + i, o.y + j, canvas[at], want);
                    FUZZ_CHECK(mover[x][y] || screen[at] == want,
                               "screen of empty cell (%d, %d) flags %02x: pixel (%d, %d) is %d, not %d", x, y, c,
                               o.x + i, o.y + j, screen[at], want);
                }
            }
        }
    }
    // Outside the grid the canvas is the framed picture.
    for (int y = 0; y < SCREEN_H; ++y) {
        const bool gridRow = y >= FIELD_TOP && y < FIELD_TOP + CELL_PX * GRID_ROWS;
        for (int x = 0; x < SCREEN_W; ++x) {
            if (gridRow && x >= FIELD_LEFT && x < FIELD_LEFT + CELL_PX * GRID_COLS) continue;
            FUZZ_CHECK(canvas[x + SCREEN_W * y] == picture[x + SCREEN_W * y], "canvas outside the grid at (%d, %d)", x, y);
        }
    }
}

