/*
 * Keeps a table of where a ball goes next from each cell along each diagonal, and follows it to
 * lay out the balls' paths up to HORIZON. Board::assign compares the new cover with the old and
 * reworks only the entries near a difference. Forecast::build then walks the table, storing
 * positions and marking per-cell tick masks through note. A forecast holds for the cover it was
 * built on, so build must run again once that changes.
 */
#include "autoplay/forecast.h"

namespace autoplay {

Board::Board() {
    staleCells.reserve(CELLS);
    // assign skips cells whose cover is unchanged, so the table must already be right for the
    // all-land board that sea starts as.
    for (int c = 0; c < CELLS; ++c) findNext(c);
}

void Board::read(const Playfield& field) {
    std::array<std::uint8_t, CELLS> cover;
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLS; ++x)
            cover[cellOf(x, y)] =
                (field.get(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) & CELL_COVERED) != 0;
    assign(cover);
}

// Only the next states of cells beside a change of cover are worked out again.
void Board::assign(const std::array<std::uint8_t, CELLS>& cover) {
    staleCells.clear();
    for (int c = 0; c < CELLS; ++c) {
        if (cover[c] == sea[c]) continue;
        const Point p = cellPoint(c);
        for (int y = std::max(p.y - 1, 0); y <= std::min(p.y + 1, ROWS - 1); ++y) {
            for (int x = std::max(p.x - 1, 0); x <= std::min(p.x + 1, COLS - 1); ++x) {
                // The flag keeps a cell beside several changes from being listed twice; one change
                // away from the edges lists nine cells.
                if (stale[cellOf(x, y)]) continue;
                stale[cellOf(x, y)] = 1;
                staleCells.push_back(cellOf(x, y));
            }
        }
    }
    // findNext reads the cover through sea, so the new one has to be in place before the loop
    // below.
    sea = cover;
    for (int c : staleCells) {
        findNext(c);
        stale[c] = 0;
    }
    // Row 0 and column 0 of sums stay zero, so the first row and column need no special case.
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLS; ++x)
            sums[(x + 1) + (COLS + 1) * (y + 1)] = sea[cellOf(x, y)] + sums[x + (COLS + 1) * (y + 1)] +
                                                   sums[(x + 1) + (COLS + 1) * y] - sums[x + (COLS + 1) * y];
}

void Board::findNext(int cell) {
    for (int d = 0; d < DIAGONALS; ++d) {
        // A bounce turns back components of 1 or -1: the velocity stays diagonal.
        const motion::Motion m = motion::ballStep({cellPoint(cell), DIAGONAL[d]}, cover());
        next[static_cast<std::size_t>(cell * DIAGONALS + d)] =
            onGrid(m.position) ? static_cast<std::uint16_t>(cellOf(m.position) * DIAGONALS + diagonalOf(m.velocity))
                               : OFF_GRID;
    }
}

void Forecast::build(const Board& board, const std::vector<Ball>& balls) {
    std::fill(cells_.begin(), cells_.end(), Ticks{});
    std::fill(nearLand_.begin(), nearLand_.end(), Mask{});
    paths_.resize(balls.size() * HORIZON);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        Ball b = balls[i];
        Ball* path = &paths_[i * HORIZON];
        path[0] = b;
        note(board, b, 0);
        int t = 1;
        if (isDiagonal(b.vel) && onGrid(b.pos)) {
            // Every ball of the game: its moves are looked up.
            int state = cellOf(b.pos) * DIAGONALS + diagonalOf(b.vel);
            for (; t < HORIZON; ++t) {
                const int to = board.nextState(state);
                if (to == Board::OFF_GRID) break;
                state = to;
                const int cell = state / DIAGONALS;
                Ball& at = path[t];
                at.pos = cellPoint(cell);
                at.vel = DIAGONAL[state % DIAGONALS];
                at.seaKind = b.seaKind;
                note(board, cell, b.seaKind, t);
            }
            // t is the first tick not yet filled: if the move for tick 5 leaves the grid, b
            // resumes from path[4] and the loop below steps it on; at HORIZON nothing is left to
            // do.
            b = path[t - 1];
        }
        for (; t < HORIZON; ++t) {
            const motion::Motion next = motion::ballStep({b.pos, b.vel}, board.cover());
            b.pos = next.position;
            b.vel = next.velocity;
            path[t] = b;
            note(board, b, t);
        }
    }
    count_ = balls.size();
}

bool Forecast::matches(const std::vector<Ball>& balls, int t) const {
    // Balls are compared by index, so they must come in the order build was given.
    if (balls.size() != count_ || t >= HORIZON) return false;
    for (std::size_t i = 0; i < count_; ++i)
        if (balls[i] != at(i, t)) return false;
    return true;
}

void Forecast::markAround(Point p, int t) {
    for (int y = std::max(p.y - 1, 0); y <= std::min(p.y + 1, ROWS - 1); ++y)
        for (int x = std::max(p.x - 1, 0); x <= std::min(p.x + 1, COLS - 1); ++x)
            mark(nearLand_[static_cast<std::size_t>(cellOf(x, y))], t);
}

}  // namespace autoplay
