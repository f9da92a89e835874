// What the automatic player does next, worked out from one view of the board
// and the forecast of the balls: plans of one step a tick.
#pragma once

#include "autoplay/forecast.h"
#include "autoplay/walk.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace autoplay {

// What the planner needs of the player.
struct PlayerView {
    Point pos, vel;
    bool onLand = true;
    KeyWord latch = 0;
    std::vector<Point> trail;
    int uncovered = 0;  // interior cells uncovered so far
};

// One direction (or STAY) per tick, with where the player stands before each.
struct Plan {
    std::vector<int> steps;
    std::vector<Point> from;
    std::size_t next = 0;

    bool done() const { return next >= steps.size(); }
    void clear() {
        steps.clear();
        from.clear();
        next = 0;
    }
    void add(Point& at, int d) {
        from.push_back(at);
        steps.push_back(d);
        at = offset(at, d == STAY ? 0 : d, d == STAY ? 0 : 1);
    }
};

// The shapes of an excursion from a coast cell: out along d1 until land; out a
// cells, then along d2 until land; out a, along b, then back against d1 until land.
enum class Shape : std::uint8_t { Straight, Ell, U };

struct Excursion {
    int start;  // coast cell
    int startTick;
    std::int8_t d1, d2;
    std::int16_t a, b;
    Shape shape;
    int closeTick;  // the tick of the move onto land; the trail closes on the next
    int trailCells;
    int estimate;  // sea in the rectangle the trail spans
};

// Excursion lengths tried: out from the coast, and along it.
constexpr std::array<int, 12> OUT_STEPS{1, 2, 3, 4, 6, 8, 11, 15, 20, 26, 33, 40};
constexpr std::array<int, 13> ALONG_STEPS{1, 2, 3, 5, 8, 12, 17, 23, 30, 38, 47, 57, 68};
// Farthest walk on land to the start of an excursion.
constexpr int MAX_TRAVEL = 40;
// Cells stepped through per search; bounds the work of one plan.
constexpr int SEARCH_BUDGET = 12000;
// Excursions kept per search; the nearest coast cells come first.
constexpr std::size_t MAX_FOUND = 8192;
// Candidates whose capture is worked out exactly.
constexpr std::size_t EXACT_BEST = 10;
constexpr std::size_t EXACT_CUTS = 5;
// Ticks looked ahead when dodging the land balls, and steps taken before looking again.
constexpr int DODGE_TICKS = 12;
constexpr std::size_t DODGE_STEPS = 3;

// Chooses what the player does next from one view of the board.
class Planner {
public:
    Planner(const Board& b, const Forecast& f, const PlayerView& p) : board(b), forecast(f), player(p), walk(f) {
        found.reserve(MAX_FOUND);
        ranked.reserve(MAX_FOUND);
    }

    // On land: walk to a coast cell and cut off the best ball-free part of the
    // sea that can be had safely. Empty when nothing is safe.
    Plan excursion();

    // At sea after a surprise: the quickest safe way back to land, or the
    // quickest way at all when none is safe.
    Plan rescue();

    // On land with nothing to start: head for the coast along a way that keeps
    // clear of the balls for the next ticks, standing still where that is best.
    Plan dodge();

private:
    // The excursion search.
    void findRoutes();
    std::vector<int> routeTo(int cell) const;
    void gather();
    int fromCoast(int s, int d1);
    int along(Point corner, int d2);
    int back(Point corner);
    void record(Shape shape, Point land, int dir);
    std::vector<int> stepsOf(const Excursion& e) const;
    std::vector<int> trailOf(const Excursion& e) const;
    int gainOf(const Excursion& e);
    const Excursion* choose();

    // The ways out.
    std::vector<int> wayBack(int d1, int s, int d2, bool& safe);
    void coastDistances();

    const Board& board;
    const Forecast& forecast;
    const PlayerView& player;
    Walk walk;
    std::array<int, CELLS> dist{};
    std::array<int, CELLS> parent{};
    std::vector<int> queue;  // the coast walk's cells, nearest first
    std::vector<int> fill;
    std::array<int, CELLS> coast{};
    std::vector<int> layer, nextLayer;
    std::vector<std::int16_t> from = std::vector<std::int16_t>(static_cast<std::size_t>((DODGE_TICKS + 1) * CELLS));
    std::array<std::uint8_t, CELLS> sea{}, ballMark{}, ballHere{};
    std::array<std::uint16_t, CELLS> seen{};
    std::vector<Excursion> found;
    Excursion draft{};  // the excursion being laid out by fromCoast and the walks it starts
    using Ranked = std::pair<double, std::size_t>;
    std::vector<Ranked> ranked;
    std::vector<std::size_t> exact;
};

}  // namespace autoplay
