// The planner's search for excursions: from the coast cells within reach,
// every safe cut of a few shapes, valued by the sea it wins per tick.
#include "autoplay/planner.h"

#include "game/game.h"

#include <algorithm>

namespace autoplay {

Plan Planner::excursion() {
    Plan plan;
    findRoutes();
    gather();
    if (found.empty()) return plan;
    const Excursion* best = choose();
    if (!best) return plan;
    Point at = player.pos;
    for (int d : routeTo(best->start)) plan.add(at, d);
    for (int d : stepsOf(*best)) plan.add(at, d);
    plan.add(at, STAY);  // the trail closes
    return plan;
}

// Shortest walks on land from the player, each cell entered at a tick at
// which no ball stands on it.
void Planner::findRoutes() {
    dist.fill(-1);
    parent.fill(-1);
    queue.clear();
    const int start = cellOf(player.pos);
    dist[static_cast<std::size_t>(start)] = 0;
    queue.push_back(start);
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const int c = queue[i];
        const int t = dist[static_cast<std::size_t>(c)];
        if (t >= MAX_TRAVEL) continue;
        const Point p = cellPoint(c);
        for (int d = 0; d < 4; ++d) {
            const Point q = offset(p, d);
            if (!onGrid(q) || board.isSea(q)) continue;
            const int n = cellOf(q);
            if (dist[static_cast<std::size_t>(n)] >= 0 || forecast.anyBallAt(n, t + 1)) continue;
            dist[static_cast<std::size_t>(n)] = t + 1;
            parent[static_cast<std::size_t>(n)] = c;
            queue.push_back(n);
        }
    }
}

std::vector<int> Planner::routeTo(int cell) const {
    std::vector<int> steps;
    for (int c = cell; parent[static_cast<std::size_t>(c)] >= 0; c = parent[static_cast<std::size_t>(c)]) {
        const Point p = cellPoint(parent[static_cast<std::size_t>(c)]);
        for (int d = 0; d < 4; ++d)
            if (offset(p, d) == cellPoint(c)) steps.push_back(d);
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// Every safe excursion from the coast cells that can be reached, nearest first.
void Planner::gather() {
    found.clear();
    int budget = SEARCH_BUDGET;
    for (int s : queue) {
        if (budget <= 0) break;
        const Point start = cellPoint(s);
        for (int d1 = 0; d1 < 4 && budget > 0; ++d1) {
            const Point first = offset(start, d1);
            if (!onGrid(first) || !board.isSea(first)) continue;
            budget -= fromCoast(s, d1);
        }
    }
}

// The excursions from coast cell s that set out along d1; returns the work done.
int Planner::fromCoast(int s, int d1) {
    int work = 0;
    const int t0 = dist[static_cast<std::size_t>(s)];
    walk.reset(t0);
    draft = Excursion{s, t0, static_cast<std::int8_t>(d1), 0, 0, 0, Shape::Straight, 0, 0, 0};
    std::size_t nextOut = 0;
    Point p = cellPoint(s);
    for (int a = 1;; ++a) {
        p = offset(p, d1);
        ++work;
        if (!board.isSea(p)) {
            draft.a = static_cast<std::int16_t>(a - 1);
            draft.d2 = 0;
            draft.b = 0;
            record(Shape::Straight, p, d1);
            break;
        }
        if (!walk.push(p)) break;
        if (nextOut >= OUT_STEPS.size() || a != OUT_STEPS[nextOut]) continue;
        ++nextOut;
        draft.a = static_cast<std::int16_t>(a);
        for (int turn = 2; turn <= 3; ++turn) work += along(p, d1 ^ turn);
    }
    return work;
}

// The excursions of the draft that turn at corner along d2.
int Planner::along(Point corner, int d2) {
    int work = 0;
    const int mark = walk.length();
    draft.d2 = static_cast<std::int8_t>(d2);
    std::size_t nextAlong = 0;
    Point p = corner;
    for (int b = 1;; ++b) {
        p = offset(p, d2);
        ++work;
        if (!board.isSea(p)) {
            draft.b = static_cast<std::int16_t>(b - 1);
            record(Shape::Ell, p, d2);
            break;
        }
        if (!walk.push(p)) break;
        if (nextAlong >= ALONG_STEPS.size() || b != ALONG_STEPS[nextAlong]) continue;
        ++nextAlong;
        draft.b = static_cast<std::int16_t>(b);
        work += back(p);
    }
    walk.truncate(mark);
    return work;
}

// The excursion of the draft that turns again at corner, back against d1.
int Planner::back(Point corner) {
    int work = 0;
    const int mark = walk.length();
    const int d3 = draft.d1 ^ 1;
    Point p = corner;
    for (;;) {
        p = offset(p, d3);
        ++work;
        if (!board.isSea(p)) {
            record(Shape::U, p, d3);
            break;
        }
        if (!walk.push(p)) break;
    }
    walk.truncate(mark);
    return work;
}

// Keeps the draft as found when the walk can land on land along dir.
void Planner::record(Shape shape, Point land, int dir) {
    if (found.size() >= MAX_FOUND || walk.length() == 0 || !walk.canLand(land, dir)) return;
    Excursion& e = found.emplace_back(draft);
    e.shape = shape;
    e.closeTick = walk.nextTick();
    e.trailCells = walk.length();
    const Walk::Box& b = walk.box();
    e.estimate = board.seaIn(b.x0, b.y0, b.x1, b.y1);
}

std::vector<int> Planner::stepsOf(const Excursion& e) const {
    std::vector<int> steps(static_cast<std::size_t>(e.a), e.d1);
    if (e.shape == Shape::Straight) {
        steps.push_back(e.d1);
        return steps;
    }
    steps.insert(steps.end(), static_cast<std::size_t>(e.b), e.d2);
    if (e.shape == Shape::Ell) {
        steps.push_back(e.d2);
        return steps;
    }
    Point p = offset(offset(cellPoint(e.start), e.d1, e.a), e.d2, e.b);
    do {
        p = offset(p, e.d1 ^ 1);
        steps.push_back(e.d1 ^ 1);
    } while (board.isSea(p));
    return steps;
}

// The sea cells of an excursion in the order they are entered.
std::vector<int> Planner::trailOf(const Excursion& e) const {
    std::vector<int> cells;
    Point p = cellPoint(e.start);
    for (int d : stepsOf(e)) {
        p = offset(p, d);
        if (board.isSea(p)) cells.push_back(cellOf(p));
    }
    return cells;
}

// The cells the excursion uncovers: its trail and every region left
// without a sea ball; -1 when it would shut a ball in on land. Every region
// of the sea holds a ball before the cut, so only those beside the trail
// can be won, and a region is given up at the first ball mark met.
int Planner::gainOf(const Excursion& e) {
    const std::vector<int> trail = trailOf(e);
    sea = board.seaCells();
    for (int c : trail) sea[static_cast<std::size_t>(c)] = 0;
    // The sea-ball marks as the balls' moves leave them after the close tick.
    ballMark.fill(0);
    ballHere.fill(0);
    const int t = e.closeTick;
    for (std::size_t i = 0; i < forecast.size(); ++i) {
        if (!forecast.at(i, t).seaKind) continue;
        ballMark[static_cast<std::size_t>(cellOf(forecast.at(i, t - 1).pos))] = 0;
        ballMark[static_cast<std::size_t>(cellOf(forecast.at(i, t).pos))] = 1;
    }
    for (std::size_t i = 0; i < forecast.size(); ++i)
        if (forecast.at(i, t).seaKind) ballHere[static_cast<std::size_t>(cellOf(forecast.at(i, t).pos))] = 1;

    int gain = static_cast<int>(trail.size());
    seen.fill(0);
    std::uint16_t region = 0;
    for (int tc : trail) {
        for (int d0 = 0; d0 < 4; ++d0) {
            const int c0 = cellOf(offset(cellPoint(tc), d0));  // trail cells lie inside the border
            if (!sea[static_cast<std::size_t>(c0)] || seen[static_cast<std::size_t>(c0)]) continue;
            ++region;
            fill.clear();
            fill.push_back(c0);
            seen[static_cast<std::size_t>(c0)] = region;
            bool marked = false, ball = false;
            for (std::size_t i = 0; i < fill.size() && !marked; ++i) {
                const int c = fill[i];
                marked = marked || ballMark[static_cast<std::size_t>(c)] != 0;
                ball = ball || ballHere[static_cast<std::size_t>(c)];
                const Point p = cellPoint(c);
                for (int d = 0; d < 4; ++d) {
                    const auto n = static_cast<std::size_t>(cellOf(offset(p, d)));
                    if (!sea[n]) continue;
                    // Met a region given up earlier: this is the same one.
                    if (seen[n] && seen[n] != region) marked = true;
                    if (seen[n]) continue;
                    seen[n] = region;
                    fill.push_back(static_cast<int>(n));
                }
            }
            if (marked) continue;
            if (ball) return -1;
            gain += static_cast<int>(fill.size());
        }
    }
    return gain;
}

// The best of the excursions found by cells won per tick, worked out
// exactly for the most promising ones: by the rectangle they span, and
// among the cuts that end on another coast, whose gain that says nothing of.
const Excursion* Planner::choose() {
    auto rate = [](const Excursion& e) { return static_cast<double>(e.estimate) / (e.closeTick + 1); };
    ranked.clear();
    for (std::size_t i = 0; i < found.size(); ++i) ranked.push_back({rate(found[i]), i});
    const auto byRate = [](const Ranked& x, const Ranked& y) {
        return x.first > y.first || (x.first == y.first && x.second < y.second);
    };
    exact.clear();
    const std::size_t top = std::min(EXACT_BEST, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(top), ranked.end(), byRate);
    for (std::size_t i = 0; i < top; ++i) exact.push_back(ranked[i].second);
    const auto cutsEnd = std::partition(ranked.begin() + static_cast<std::ptrdiff_t>(top), ranked.end(),
                                        [&](const Ranked& r) { return found[r.second].shape != Shape::U; });
    const auto cuts = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(EXACT_CUTS),
                                               cutsEnd - (ranked.begin() + static_cast<std::ptrdiff_t>(top)));
    std::partial_sort(ranked.begin() + static_cast<std::ptrdiff_t>(top),
                      ranked.begin() + static_cast<std::ptrdiff_t>(top) + cuts, cutsEnd, byRate);
    for (std::ptrdiff_t i = 0; i < cuts; ++i)
        exact.push_back(ranked[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(top) + i)].second);

    const int needed = static_cast<int>(TARGET_SHARE * INTERIOR_CELLS) + 1 - player.uncovered;
    const Excursion* best = nullptr;
    double bestValue = 0.0;
    for (std::size_t i : exact) {
        const Excursion& e = found[i];
        const int gain = gainOf(e);
        if (gain <= 0) continue;
        double value = static_cast<double>(gain) / (e.closeTick + 1);
        if (gain >= needed) value *= 4.0;  // clears the level
        if (!best || value > bestValue) {
            best = &e;
            bestValue = value;
        }
    }
    return best;
}

}  // namespace autoplay
