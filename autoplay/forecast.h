// The board as the automatic player sees it and where the balls will be on
// it. The balls bounce by the field's own rules and the board does not change
// while a trail is open (trail cells keep the cover), so their paths can be
// foreseen exactly for as long as the trail stays open.
#pragma once

#include "autoplay/grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace autoplay {

// How many ticks ahead the balls are foreseen; every plan fits inside.
constexpr int HORIZON = 128;

// The moves of a ball whose velocity is one of the four diagonal steps, as
// motion::ballStep takes them; every ball of the game moves so. A state is
// cell * 4 + diagonal.
constexpr int DIAGONALS = 4;
constexpr Point DIAGONAL[DIAGONALS] = {Point(1, 1), Point(-1, 1), Point(1, -1), Point(-1, -1)};
constexpr bool isDiagonal(Point v) { return (v.x == 1 || v.x == -1) && (v.y == 1 || v.y == -1); }
constexpr int diagonalOf(Point v) { return (v.x < 0 ? 1 : 0) + (v.y < 0 ? 2 : 0); }

// Which cells are sea (covered; an open trail is still covered), with prefix
// sums for counting the sea in a rectangle, and where a ball goes next from
// each cell along each diagonal.
class Board {
public:
    Board();

    void read(const Playfield& field);
    // Takes the cover given: 1 for sea, 0 for land.
    void assign(const std::array<std::uint8_t, CELLS>& cover);

    const std::array<std::uint8_t, CELLS>& seaCells() const { return sea; }
    bool isSea(int x, int y) const { return sea[cellOf(x, y)] != 0; }
    bool isSea(Point p) const { return isSea(p.x, p.y); }
    // The cover as the movement rules read it.
    auto cover() const {
        return [this](int x, int y) { return isSea(x, y); };
    }
    // Sea cells in [x0, x1] x [y0, y1].
    int seaIn(int x0, int y0, int x1, int y1) const {
        const int w = COLS + 1;
        return sums[(x1 + 1) + w * (y1 + 1)] - sums[x0 + w * (y1 + 1)] - sums[(x1 + 1) + w * y0] + sums[x0 + w * y0];
    }
    // The state after one tick from state: motion::ballStep on this board;
    // OFF_GRID for the moves off the grid that only a board the game never
    // makes has.
    int nextState(int state) const { return next[static_cast<std::size_t>(state)]; }
    static constexpr int OFF_GRID = 0xffff;

private:
    void findNext(int cell);

    std::array<std::uint8_t, CELLS> sea{};
    std::array<std::int32_t, (COLS + 1) * (ROWS + 1)> sums{};
    // A move depends on the cover of the cell and of the three towards its
    // next cell only, so a change of cover is worked into the states of the
    // cells around it alone.
    std::array<std::uint16_t, CELLS * DIAGONALS> next{};
    std::array<std::uint8_t, CELLS> stale{};
    std::vector<int> staleCells;
};

struct Ball {
    Point pos, vel;
    bool seaKind;

    bool operator==(const Ball&) const = default;
};

// Where every ball stands after each of the next HORIZON - 1 ticks, on a board
// that does not change. Tick 0 is now.
class Forecast {
public:
    // Room for the balls of the levels a long run reaches, so that the bot's
    // memory stays flat from level to level.
    Forecast() { paths_.reserve(64 * HORIZON); }

    void build(const Board& board, const std::vector<Ball>& balls);

    std::size_t size() const { return count_; }
    const Ball& at(std::size_t ball, int t) const { return paths_[ball * HORIZON + static_cast<std::size_t>(t)]; }
    bool anyBallAt(int cell, int t) const { return isMarked(cells_[static_cast<std::size_t>(cell)].any, t); }
    // Whether a ball standing on land is on cell or next to it (diagonals too) at tick t.
    bool landBallNear(int cell, int t) const { return isMarked(nearLand_[static_cast<std::size_t>(cell)], t); }
    // The first tick after t at which a sea ball stands on cell; HORIZON when none.
    int nextSeaBall(int cell, int t) const {
        const Mask& m = cells_[static_cast<std::size_t>(cell)].sea;
        for (int from = t + 1; from < HORIZON; from = (from / 64 + 1) * 64) {
            const std::uint64_t bits = m[word(from)] >> bit(from);
            if (bits) return from + std::countr_zero(bits);
        }
        return HORIZON;
    }
    // Whether the balls stand and move as foreseen for tick t (t < HORIZON).
    bool matches(const std::vector<Ball>& balls, int t) const;

private:
    using Mask = std::array<std::uint64_t, 2>;
    // The ticks at which a ball, and a sea ball, stands on one cell; kept
    // together, in one cache line, since the planner asks for them together.
    struct alignas(32) Ticks {
        Mask any, sea;
    };
    // Where tick t (0 <= t < HORIZON) is kept in a mask.
    static std::size_t word(int t) { return static_cast<unsigned>(t) / 64; }
    static unsigned bit(int t) { return static_cast<unsigned>(t) % 64; }
    static void mark(Mask& m, int t) { m[word(t)] |= std::uint64_t{1} << bit(t); }
    static bool isMarked(const Mask& m, int t) { return (m[word(t)] >> bit(t)) & 1u; }
    // Marks where a ball stands at tick t.
    void note(const Board& board, int cell, bool seaKind, int t) {
        Ticks& here = cells_[static_cast<std::size_t>(cell)];
        mark(here.any, t);
        if (seaKind) mark(here.sea, t);
        if (!board.seaCells()[static_cast<std::size_t>(cell)]) markAround(cellPoint(cell), t);
    }
    void note(const Board& board, const Ball& b, int t) {
        if (onGrid(b.pos)) note(board, cellOf(b.pos), b.seaKind, t);  // always; keeps the masks in bounds
    }
    void markAround(Point p, int t);

    std::vector<Ticks> cells_ = std::vector<Ticks>(CELLS);
    std::vector<Mask> nearLand_ = std::vector<Mask>(CELLS);  // the ticks of a land ball on or beside a cell
    std::vector<Ball> paths_;
    std::size_t count_ = 0;
};

}  // namespace autoplay
