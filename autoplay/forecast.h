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

// Which cells are sea (covered; an open trail is still covered), with prefix
// sums for counting the sea in a rectangle.
struct Board {
    std::array<std::uint8_t, CELLS> sea{};
    std::array<std::int32_t, (COLS + 1) * (ROWS + 1)> sums{};

    void read(const Playfield& field);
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
    bool landBallNear(int cell, int t) const { return isMarked(cells_[static_cast<std::size_t>(cell)].nearLand, t); }
    // The first tick after t at which a sea ball stands on cell; HORIZON when none.
    int nextSeaBall(int cell, int t) const {
        const Mask& m = cells_[static_cast<std::size_t>(cell)].sea;
        for (int from = t + 1; from < HORIZON; from = (from / 64 + 1) * 64) {
            const std::uint64_t bits = m[from / 64] >> (from % 64);
            if (bits) return from + std::countr_zero(bits);
        }
        return HORIZON;
    }
    // Whether the balls stand and move as foreseen for tick t (t < HORIZON).
    bool matches(const std::vector<Ball>& balls, int t) const;

private:
    using Mask = std::array<std::uint64_t, 2>;
    // The ticks at which something stands on or near one cell; kept together
    // since the planner asks for them together.
    struct Ticks {
        Mask any, sea, nearLand;
    };
    static void mark(Mask& m, int t) { m[t / 64] |= std::uint64_t{1} << (t % 64); }
    static bool isMarked(const Mask& m, int t) { return (m[t / 64] >> (t % 64)) & 1u; }
    void markAround(Point p, int t);

    std::vector<Ticks> cells_ = std::vector<Ticks>(CELLS);
    std::vector<Ball> paths_;
    std::size_t count_ = 0;
};

}  // namespace autoplay
