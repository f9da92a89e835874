/*
 * Compares a playfield's cell flags with its counters, the player's trail, the canvas and an
 * optional screen, and words the first mismatch as a string. problem fetches the cells once and
 * hands them to flagsProblem. pixelsProblem runs only if that found nothing, because the colour it
 * expects of a pixel is derived from those same flags. Both rely on the row-major layout that
 * bytesOf gives: cell (x, y) sits at x + columns * y.
 */
#include "board_check.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace boardcheck {
namespace {

// The border is two cells thick on each side, so the interior columns run from 2 to GRID_COLS - 3.
bool interior(int x, int y) { return x >= 2 && x < GRID_COLS - 2 && y >= 2 && y < GRID_ROWS - 2; }

__attribute__((format(printf, 1, 2))) std::string say(const char* format, ...) {
    char text[256];
    std::va_list args;
    va_start(args, format);
    // A message longer than 255 characters is cut short, still terminated, rather than overrunning
    // text.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// An array's bytes: its own storage when no other array shares it (data()
// then copies nothing and changes nothing), else a copy read through get.
// Checks run every tick: reading through get would cost most of their time.
const std::uint8_t* bytesOf(Arr& a, std::vector<std::uint8_t>& spare) {
    if (a.shareCount() == 1) return a.data();
    // The pointer returned in this case belongs to spare, so the caller must keep that vector
    // alive and unresized while it reads the bytes.
    spare.resize(static_cast<std::size_t>(a.cols() * a.rows()));
    for (std::int16_t y = 0; y < a.rows(); ++y)
        for (std::int16_t x = 0; x < a.cols(); ++x) spare[static_cast<std::size_t>(x + a.cols() * y)] = a.get(x, y);
    return spare.data();
}

std::string flagsProblem(const std::uint8_t* cells, const Playfield& f, const Options& o) {
    const Player* player = o.player;
    int uncovered = 0, trailCells = 0, marks = 0;
    for (int y = 0; y < GRID_ROWS; ++y) {
        for (int x = 0; x < GRID_COLS; ++x) {
            const Cell c = cells[x + GRID_COLS * y];
            if ((c & CELL_COVERED) && !interior(x, y)) return say("cell (%d, %d) on the border is covered", x, y);
            if (c & (CELL_REGION | CELL_VISITED | CELL_CLAIM))
                return say("cell (%d, %d) keeps capture flags %02x", x, y, c);
            if (c & CELL_TRAIL) {
                if (!(c & CELL_COVERED)) return say("trail cell (%d, %d) is not covered", x, y);
                ++trailCells;
            }
            // Uncovered border cells are left out, as uncoveredCount is held against interior
            // cells alone.
            if (!(c & CELL_COVERED) && interior(x, y)) ++uncovered;
            if (c & CELL_PLAYER) {
                ++marks;
                // Any mark away from the player's position fails here, so marks ends as 0 or 1.
                // Zero is an error only when playerMarked is set.
                if (!player || !(player->position == Point(x, y)))
                    return say("cell (%d, %d) marks a player not there", x, y);
            }
        }
    }
    if (uncovered != f.uncoveredCount)
        return say("%d interior cells uncovered, counted %d", uncovered, f.uncoveredCount);
    if (seaBallCells != 0) return say("seaBallCells is %d between captures", seaBallCells);
    if (o.playerMarked && marks == 0) return say("no player mark after the player's first move");
    // Returning here for a board without a player also keeps the null pointer from the trail
    // checks below.
    if (!player) return trailCells == 0 ? "" : say("%d trail cells without a player", trailCells);

    // Equal counts, and then every listed point found marked, mean that list and board hold the
    // same cells, provided no point is listed twice.
    if (player->trail.size() != trailCells)
        return say("trail of %d cells, %d marked", player->trail.size(), trailCells);
    if (player->onLand != 0 && trailCells != 0) return say("on land with an open trail");
    for (ListIterator<Point> it(player->trail.first()); it.current(); it.advance()) {
        const Point q = *it.item();
        if (!(cells[q.x + GRID_COLS * q.y] & CELL_TRAIL)) return say("trail point (%d, %d) is not marked", q.x, q.y);
    }
    return {};
}

std::string pixelsProblem(const std::uint8_t* cells, Playfield& f, const Options& o) {
    // On the stack: checks run every tick, and a fresh block from the
    // sanitizer's allocator each time costs a new page.
    std::array<char, GRID_COLS * GRID_ROWS> sprite{};
    if (o.player) sprite[static_cast<std::size_t>(o.player->position.x + GRID_COLS * o.player->position.y)] = 1;
    for (const Point p : o.sprites) {
        // Tested before the flat index is formed: x = GRID_COLS would otherwise land on the first
        // cell of the next row.
        if (p.x < 0 || p.x >= GRID_COLS || p.y < 0 || p.y >= GRID_ROWS)
            return say("sprite off the grid at (%d, %d)", p.x, p.y);
        sprite[static_cast<std::size_t>(p.x + GRID_COLS * p.y)] = 1;
    }
    std::vector<std::uint8_t> spare[2];
    const std::uint8_t* canvas = bytesOf(f.canvas, spare[0]);
    // The picture is read even when only the screen is compared, so levelPicture must be set for
    // any pixel check.
    const std::uint8_t* picture = bytesOf(*f.levelPicture, spare[1]);
    const bool all = o.sample == EVERY_PIXEL;
    // The remainder picks the row and the quotient the pixel: sample 13 gives rows 1, 5, 9 and so
    // on, and pixel 3 of each cell in them.
    const int firstRow = all ? 0 : o.sample % 4, rowStep = all ? 1 : 4;
    const int firstPixel = all ? 0 : o.sample / 4, pixels = all ? CELL_PX * CELL_PX : firstPixel + 1;
    for (int y = firstRow; y < GRID_ROWS; y += rowStep) {
        for (int x = 0; x < GRID_COLS; ++x) {
            const Cell c = cells[x + GRID_COLS * y];
            const Point o0 = cellPixel(Point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
            for (int n = firstPixel; n < pixels; ++n) {
                const int px = o0.x + n % CELL_PX, py = o0.y + n / CELL_PX;
                const int at = px + SCREEN_W * py;
                // Trail is tested first because a trail cell is covered too, and would otherwise
                // be expected in the cover colour.
                const int want = (c & CELL_TRAIL) ? TRAIL_COLOUR : (c & CELL_COVERED) ? COVER_COLOUR : picture[at];
                if (o.canvas && canvas[at] != want)
                    return say("canvas of cell (%d, %d) flags %02x: pixel (%d, %d) is %d, not %d", x, y, c, px, py,
                               canvas[at], want);
                // The screen is held against the canvas, not against want, so this still works
                // with the canvas check switched off. A sprite excuses its whole cell.
                if (o.screen && !sprite[static_cast<std::size_t>(x + GRID_COLS * y)] && o.screen[at] != canvas[at])
                    return say("screen of cell (%d, %d) flags %02x: pixel (%d, %d) is %d, the canvas %d", x, y, c, px,
                               py, o.screen[at], canvas[at]);
            }
        }
    }
    if (!all || !o.canvas) return {};
    // Outside the grid the canvas is the framed picture.
    for (int y = 0; y < SCREEN_H; ++y) {
        const bool gridRow = y >= FIELD_TOP && y < FIELD_TOP + CELL_PX * GRID_ROWS;
        for (int x = 0; x < SCREEN_W; ++x) {
            // These pixels were already compared cell by cell above, where cover and trail may
            // rightly differ from the picture.
            if (gridRow && x >= FIELD_LEFT && x < FIELD_LEFT + CELL_PX * GRID_COLS) continue;
            if (canvas[x + SCREEN_W * y] != picture[x + SCREEN_W * y])
                return say("canvas outside the grid at (%d, %d)", x, y);
        }
    }
    return {};
}

}  // namespace

std::string problem(Playfield& f, const Options& options) {
    std::vector<std::uint8_t> spare;
    const std::uint8_t* cells = bytesOf(f, spare);
    std::string found = flagsProblem(cells, f, options);
    if (found.empty() && (options.canvas || options.screen)) found = pixelsProblem(cells, f, options);
    return found;
}

}  // namespace boardcheck
