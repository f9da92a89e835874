// The planner's ways out of danger: back to land after a surprise at sea,
// and out of the land balls' way on land.
#include "autoplay/planner.h"

#include <algorithm>

namespace autoplay {

namespace {

// Finds which of the four grid directions has exactly this velocity. A zero velocity, or one that
// matches no single step, gives STAY.
int directionOf(Point v) {
    for (int d = 0; d < 4; ++d)
        if (v.x == DX[d] && v.y == DY[d]) return d;
    return STAY;
}

}  // namespace

// Tries ways home made of one or two straight legs, each built and judged by wayBack, and keeps
// the best. When none reaches land the plan stays empty.
Plan Planner::rescue() {
    Plan plan;
    if (!board.isSea(player.pos)) {  // ashore already: this move closes the trail
        Point at = player.pos;
        plan.add(at, STAY);
        return plan;
    }
    std::vector<int> best;
    bool bestSafe = false;
    // Opposite directions differ only in the lowest bit, so ^ 1 turns one round. A standing player
    // has nothing behind, and STAY equals none of the d1 values, so all four are tried.
    const int back = player.vel.x == 0 && player.vel.y == 0 ? STAY : (directionOf(player.vel) ^ 1);
    for (int d1 = 0; d1 < 4; ++d1) {
        if (d1 == back) continue;
        for (int s = 0; s <= 30; ++s) {
            // Without a first leg there is nothing to turn from, so s = 0 goes straight only.
            // Otherwise turns 1 and 2 give the two sides: d1 = 0 leads to d2 = 2 and 3.
            for (int turn = 0; turn < (s == 0 ? 1 : 3); ++turn) {
                const int d2 = turn == 0 ? d1 : (d1 ^ (turn + 1));
                bool safe = false;
                std::vector<int> steps = wayBack(d1, s, d2, safe);
                if (steps.empty()) continue;
                // A safe way beats an unsafe one of any length; between equals the shorter wins,
                // and the first found keeps a tie.
                const bool better =
                    best.empty() || (safe && !bestSafe) || (safe == bestSafe && steps.size() < best.size());
                if (better) {
                    best = std::move(steps);
                    bestSafe = safe;
                }
            }
        }
    }
    Point at = player.pos;
    for (int d : best) plan.add(at, d);
    if (!best.empty()) plan.add(at, STAY);
    return plan;
}

// A way back at sea: s cells along d1, then along d2 until land.
std::vector<int> Planner::wayBack(int d1, int s, int d2, bool& safe) {
    walk.resetAtSea(player.trail, player.pos);
    std::vector<int> steps;
    safe = true;
    Point p = player.pos;
    // The second leg may take up to 60 steps; a way still at sea after that is dropped.
    for (int i = 0; i < s + 60; ++i) {
        const int d = i < s ? d1 : d2;
        const Point q = offset(p, d);
        if (!onGrid(q)) return {};
        if (walk.onTrail(cellOf(q))) return {};
        steps.push_back(d);
        if (!board.isSea(q)) {
            if (i < s) return {};  // reached land before the turn: another candidate has it
            safe = safe && walk.canLand(q, d);
            return steps;
        }
        // An unsafe way is still followed to land, since rescue falls back on it when no safe one
        // exists.
        if (safe && !walk.push(q)) safe = false;
        p = q;
    }
    return {};
}

// Spreads over the land tick by tick, waiting included, then walks back from the best cell of the
// last tick reached. Ticks count from the forecast, which replan builds just before.
Plan Planner::dodge() {
    coastDistances();
    // Cells reachable at each tick without meeting a ball, and whence.
    std::fill(from.begin(), from.end(), std::int16_t{-1});
    const int start = cellOf(player.pos);
    from[static_cast<std::size_t>(start)] = static_cast<std::int16_t>(start);
    layer.assign(1, start);
    int reached = 0;
    for (int t = 1; t <= DODGE_TICKS && !layer.empty(); ++t) {
        nextLayer.clear();
        for (int c : layer) {
            const Point p = cellPoint(c);
            for (int d = STAY; d < 4; ++d) {
                const Point q = d == STAY ? p : offset(p, d);
                if (!onGrid(q) || board.isSea(q) || forecast.anyBallAt(cellOf(q), t)) continue;
                // One row of CELLS per tick: the slot holds the cell the player came from, and the
                // first way in is kept.
                auto& slot = from[static_cast<std::size_t>(t * CELLS + cellOf(q))];
                if (slot >= 0) continue;
                slot = static_cast<std::int16_t>(c);
                nextLayer.push_back(cellOf(q));
            }
        }
        // Leaving before the swap keeps layer at the last tick that had a free cell, which the
        // choice of target reads.
        if (nextLayer.empty()) break;
        std::swap(layer, nextLayer);
        reached = t;
    }
    Plan plan;
    Point at = player.pos;
    if (reached == 0) {  // nothing is safe: stand and hope
        plan.add(at, STAY);
        return plan;
    }
    int target = layer.front();
    for (int c : layer)
        if (coast[static_cast<std::size_t>(c)] < coast[static_cast<std::size_t>(target)]) target = c;
    std::vector<int> way;
    // Collected from the end: with reached = 3 the cells come for ticks 3, 2, 1, hence the
    // reversal.
    for (int t = reached, c = target; t > 0; --t) {
        way.push_back(c);
        c = from[static_cast<std::size_t>(t * CELLS + c)];
    }
    std::reverse(way.begin(), way.end());
    for (std::size_t i = 0; i < std::min<std::size_t>(way.size(), DODGE_STEPS); ++i) {
        // Stays STAY when the way waits on the same cell for a tick.
        int dir = STAY;
        for (int d = 0; d < 4; ++d)
            if (offset(at, d) == cellPoint(way[i])) dir = d;
        plan.add(at, dir);
    }
    return plan;
}

// Steps on land from each land cell to the nearest one beside the sea.
void Planner::coastDistances() {
    // CELLS means not reached, as no shortest walk is that long.
    coast.fill(CELLS);
    fill.clear();
    for (int c = 0; c < CELLS; ++c) {
        const Point p = cellPoint(c);
        if (board.isSea(p)) continue;
        for (int d = 0; d < 4; ++d) {
            const Point q = offset(p, d);
            if (onGrid(q) && board.isSea(q)) {
                coast[static_cast<std::size_t>(c)] = 0;
                fill.push_back(c);
                break;
            }
        }
    }
    // All coast cells start in the queue at 0, so the first distance a cell gets is its shortest.
    for (std::size_t i = 0; i < fill.size(); ++i) {
        const Point p = cellPoint(fill[i]);
        for (int d = 0; d < 4; ++d) {
            const Point q = offset(p, d);
            if (!onGrid(q) || board.isSea(q) || coast[static_cast<std::size_t>(cellOf(q))] != CELLS) continue;
            coast[static_cast<std::size_t>(cellOf(q))] = coast[static_cast<std::size_t>(fill[i])] + 1;
            fill.push_back(cellOf(q));
        }
    }
}

}  // namespace autoplay
