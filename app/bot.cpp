#include "app/bot.h"

#include "app/keyscript.h"
#include "core/keyboard.h"
#include "game/entry.h"
#include "game/game.h"
#include "platform/headless/headless.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

// The bot's insides, named rather than anonymous so that Bot::Impl may hold them.
namespace autoplay {

// --- Geometry ----------------------------------------------------------------

constexpr int COLS = GRID_COLS;
constexpr int ROWS = GRID_ROWS;
constexpr int CELLS = COLS * ROWS;
// How many ticks ahead the balls are foreseen; every plan fits inside.
constexpr int HORIZON = 128;

constexpr int cellOf(int x, int y) { return x + COLS * y; }
constexpr int cellOf(Point p) { return cellOf(p.x, p.y); }
constexpr bool onGrid(int x, int y) { return x >= 0 && x < COLS && y >= 0 && y < ROWS; }
constexpr Point cellPoint(int c) {
    return Point(static_cast<std::int16_t>(c % COLS), static_cast<std::int16_t>(c / COLS));
}

// Directions: d ^ 1 is the opposite one, d ^ 2 and d ^ 3 the two at right angles.
constexpr int STAY = -1;
constexpr int DX[4] = {1, -1, 0, 0};
constexpr int DY[4] = {0, 0, 1, -1};
constexpr KeyWord ARROW[4] = {KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_UP};

constexpr Point stepVector(int d) {
    return d == STAY ? Point(0, 0) : Point(static_cast<std::int16_t>(DX[d]), static_cast<std::int16_t>(DY[d]));
}
constexpr Point offset(Point p, int d, int n = 1) {
    return Point(static_cast<std::int16_t>(p.x + n * DX[d]), static_cast<std::int16_t>(p.y + n * DY[d]));
}
bool samePoint(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// --- The board -----------------------------------------------------------------

// Which cells are sea (covered; an open trail is still covered), with prefix
// sums for counting the sea in a rectangle.
struct Board {
    std::array<std::uint8_t, CELLS> sea{};
    std::array<std::int32_t, (COLS + 1) * (ROWS + 1)> sums{};

    void read(const Playfield& field) {
        for (int y = 0; y < ROWS; ++y)
            for (int x = 0; x < COLS; ++x)
                sea[cellOf(x, y)] = (field.get(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) &
                                     CELL_COVERED) != 0;
        for (int y = 0; y < ROWS; ++y)
            for (int x = 0; x < COLS; ++x)
                sums[(x + 1) + (COLS + 1) * (y + 1)] = sea[cellOf(x, y)] + sums[x + (COLS + 1) * (y + 1)] +
                                                       sums[(x + 1) + (COLS + 1) * y] - sums[x + (COLS + 1) * y];
    }
    bool isSea(int x, int y) const { return sea[cellOf(x, y)] != 0; }
    bool isSea(Point p) const { return isSea(p.x, p.y); }
    // Sea cells in [x0, x1] x [y0, y1].
    int seaIn(int x0, int y0, int x1, int y1) const {
        const int w = COLS + 1;
        return sums[(x1 + 1) + w * (y1 + 1)] - sums[x0 + w * (y1 + 1)] - sums[(x1 + 1) + w * y0] + sums[x0 + w * y0];
    }
};

// --- The balls -------------------------------------------------------------------

struct Ball {
    Point pos, vel;
    bool seaKind;
};

bool sameBall(const Ball& a, const Ball& b) {
    return samePoint(a.pos, b.pos) && samePoint(a.vel, b.vel) && a.seaKind == b.seaKind;
}

// The bounce code of a step from pos towards next, worked out as the balls do.
int classifyStep(const Board& board, Point pos, Point next) {
    const bool inX = next.x >= 0 && next.x < COLS;
    const bool inY = next.y >= 0 && next.y < ROWS;
    if (!inX && inY) return 5;
    if (inX && !inY) return 6;
    if (!inX && !inY) return 7;
    const bool c = board.isSea(pos);
    const bool h = board.isSea(next.x, pos.y);
    const bool v = board.isSea(pos.x, next.y);
    const bool d = board.isSea(next);
    if (h != c && v != c) return 2;
    if (h != c) return 1;
    if (v != c) return 0;
    return d != c ? 3 : 4;
}

void stepBall(const Board& board, Ball& b) {
    const int code = classifyStep(board, b.pos, Point(b.pos.x + b.vel.x, b.pos.y + b.vel.y));
    if (code == 1 || code == 2 || code == 3 || code == 5 || code == 7) b.vel.x = static_cast<std::int16_t>(-b.vel.x);
    if (code == 0 || code == 2 || code == 3 || code == 6 || code == 7) b.vel.y = static_cast<std::int16_t>(-b.vel.y);
    b.pos.x = static_cast<std::int16_t>(b.pos.x + b.vel.x);
    b.pos.y = static_cast<std::int16_t>(b.pos.y + b.vel.y);
}

// Where every ball stands after each of the next HORIZON - 1 ticks, on a board
// that does not change: true while a trail is open, since trail cells stay
// covered. Tick 0 is now.
class Forecast {
public:
    // Room for the balls of the levels a long run reaches, so that the bot's
    // memory stays flat from level to level.
    Forecast() { paths_.reserve(64 * HORIZON); }

    void build(const Board& board, const std::vector<Ball>& balls) {
        std::fill(cells_.begin(), cells_.end(), Ticks{});
        paths_.resize(balls.size() * HORIZON);
        for (std::size_t i = 0; i < balls.size(); ++i) {
            Ball b = balls[i];
            for (int t = 0; t < HORIZON; ++t) {
                if (t > 0) stepBall(board, b);
                paths_[i * HORIZON + static_cast<std::size_t>(t)] = b;
                if (!onGrid(b.pos.x, b.pos.y)) continue;  // cannot happen; keeps the masks in bounds
                Ticks& here = cells_[static_cast<std::size_t>(cellOf(b.pos))];
                mark(here.any, t);
                if (b.seaKind) mark(here.sea, t);
                if (!board.isSea(b.pos)) markAround(b.pos, t);
            }
        }
        count_ = balls.size();
    }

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
    // Whether the balls stand and move as foreseen for tick t.
    bool matches(const std::vector<Ball>& balls, int t) const {
        if (balls.size() != count_ || t >= HORIZON) return false;
        for (std::size_t i = 0; i < count_; ++i)
            if (!sameBall(balls[i], at(i, t))) return false;
        return true;
    }

private:
    using Mask = std::array<std::uint64_t, 2>;
    // The ticks at which something stands on or near one cell; kept together
    // since the planner asks for them together.
    struct Ticks {
        Mask any, sea, nearLand;
    };
    static void mark(Mask& m, int t) { m[t / 64] |= std::uint64_t{1} << (t % 64); }
    static bool isMarked(const Mask& m, int t) { return (m[t / 64] >> (t % 64)) & 1u; }
    void markAround(Point p, int t) {
        for (int y = std::max(p.y - 1, 0); y <= std::min(p.y + 1, ROWS - 1); ++y)
            for (int x = std::max(p.x - 1, 0); x <= std::min(p.x + 1, COLS - 1); ++x)
                mark(cells_[static_cast<std::size_t>(cellOf(x, y))].nearLand, t);
    }

    std::vector<Ticks> cells_ = std::vector<Ticks>(CELLS);
    std::vector<Ball> paths_;
    std::size_t count_ = 0;
};

// --- The player ------------------------------------------------------------------

struct PlayerView {
    Point pos, vel;
    bool onLand = true;
    KeyWord latch = 0;
    std::vector<Point> trail;
    int uncovered = 0;  // interior cells uncovered so far
};

// The step the player's next move takes with key in the latch, worked out as
// the move does: the key, the stop rule at sea, the grid's edge, coming ashore.
Point stepOf(const Board& board, const PlayerView& p, KeyWord key) {
    Point v = p.vel;
    if (key == KEY_SPACE) v = Point(0, 0);
    for (int d = 0; d < 4; ++d) {
        if (key != ARROW[d]) continue;
        const bool against = v.x == -DX[d] && v.y == -DY[d];
        v = !p.onLand && against ? Point(0, 0) : stepVector(d);
    }
    if (!onGrid(p.pos.x + v.x, p.pos.y + v.y)) v = Point(0, 0);
    if (!board.isSea(p.pos) && !p.onLand) v = Point(0, 0);
    return v;
}

// --- Plans -------------------------------------------------------------------------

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
    int estimate;   // sea in the rectangle the trail spans
};

// The trail-to-be of an excursion while it is being laid out: each cell must
// be free of balls while the player stands on it and free of sea balls from
// then until the trail closes.
class Walk {
public:
    explicit Walk(const Forecast& f) : forecast(f) {}

    // An excursion that starts on land at tick startTick.
    void reset(int startTick) {
        unmarkAll();
        base = startTick;
        deadline = HORIZON;
    }
    // An open trail already laid, the player on a sea cell.
    void resetAtSea(const std::vector<Point>& trail, Point here) {
        unmarkAll();
        base = 0;
        deadline = HORIZON;
        for (const Point& c : trail) holdOpen(cellOf(c));
        holdOpen(cellOf(here));
    }

    // The rectangle the cells entered so far span.
    struct Box {
        int x0, y0, x1, y1;
    };
    const Box& box() const { return boxes[static_cast<std::size_t>(len - 1)]; }

    int length() const { return len; }
    bool onTrail(int c) const { return marks[static_cast<std::size_t>(c)] != 0; }
    // The tick of the move that takes the player to the next cell.
    int nextTick() const { return base + len + 1; }

    // Enters sea cell p on the next tick; false (and nothing added) when the
    // plan cannot go on through it.
    bool push(Point p) {
        const int c = cellOf(p);
        const int t = nextTick();
        if (t + 1 >= HORIZON || onTrail(c) || forecast.anyBallAt(c, t)) return false;
        const int until = std::min(deadline, forecast.nextSeaBall(c, t));
        if (until <= t + 1) return false;  // the trail could not close in time
        saved[static_cast<std::size_t>(len)] = deadline;
        deadline = until;
        Box b{p.x, p.y, p.x, p.y};
        if (len > 0) {
            const Box& o = boxes[static_cast<std::size_t>(len - 1)];
            b = Box{std::min<int>(o.x0, p.x), std::min<int>(o.y0, p.y), std::max<int>(o.x1, p.x),
                    std::max<int>(o.y1, p.y)};
        }
        boxes[static_cast<std::size_t>(len)] = b;
        cells[static_cast<std::size_t>(len++)] = c;
        ++marks[static_cast<std::size_t>(c)];
        return true;
    }
    void truncate(int n) {
        while (len > n) {
            --len;
            --marks[static_cast<std::size_t>(cells[static_cast<std::size_t>(len)])];
            deadline = saved[static_cast<std::size_t>(len)];
        }
    }
    // Whether stepping onto land cell l next closes the trail safely: no ball
    // on the trail before it closes, none on l, no land ball beside l then, and
    // the latched direction not pointing at the trail when the player stops.
    bool canLand(Point l, int dir) const {
        const int t = nextTick();
        if (t + 1 >= HORIZON || t >= deadline || forecast.anyBallAt(cellOf(l), t)) return false;
        const Point beyond = offset(l, dir);
        if (onGrid(beyond.x, beyond.y) && onTrail(cellOf(beyond))) return false;
        return !forecast.landBallNear(cellOf(l), t);
    }
private:
    void holdOpen(int c) {
        deadline = std::min(deadline, forecast.nextSeaBall(c, 0));
        ++marks[static_cast<std::size_t>(c)];
        held.push_back(c);
    }
    void unmarkAll() {
        truncate(0);
        for (int c : held) --marks[static_cast<std::size_t>(c)];
        held.clear();
    }

    const Forecast& forecast;
    std::array<int, HORIZON> cells{};
    std::array<int, HORIZON> saved{};
    std::array<Box, HORIZON> boxes{};
    std::array<std::uint8_t, CELLS> marks{};
    std::vector<int> held;
    int len = 0;
    int base = 0;
    int deadline = HORIZON;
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
    Planner(const Board& b, const Forecast& f, const PlayerView& p)
        : board(b), forecast(f), player(p), walk(f) {
        found.reserve(MAX_FOUND);
        ranked.reserve(MAX_FOUND);
    }

    // On land: walk to a coast cell and cut off the best ball-free part of the
    // sea that can be had safely. Empty when nothing is safe.
    Plan excursion() {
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

    // At sea after a surprise: the quickest safe way back to land, or the
    // quickest way at all when none is safe.
    Plan rescue() {
        Plan plan;
        if (!board.isSea(player.pos)) {  // ashore already: this move closes the trail
            Point at = player.pos;
            plan.add(at, STAY);
            return plan;
        }
        std::vector<int> best;
        bool bestSafe = false;
        const int back = player.vel.x == 0 && player.vel.y == 0 ? STAY : (directionOf(player.vel) ^ 1);
        for (int d1 = 0; d1 < 4; ++d1) {
            if (d1 == back) continue;
            for (int s = 0; s <= 30; ++s) {
                for (int turn = 0; turn < (s == 0 ? 1 : 3); ++turn) {
                    const int d2 = turn == 0 ? d1 : (d1 ^ (turn + 1));
                    bool safe = false;
                    std::vector<int> steps = wayBack(d1, s, d2, safe);
                    if (steps.empty()) continue;
                    const bool better = best.empty() || (safe && !bestSafe) ||
                                        (safe == bestSafe && steps.size() < best.size());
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

    // On land with nothing to start: head for the coast along a way that keeps
    // clear of the balls for the next ticks, standing still where that is best.
    Plan dodge() {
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
                    if (!onGrid(q.x, q.y) || board.isSea(q) || forecast.anyBallAt(cellOf(q), t)) continue;
                    auto& slot = from[static_cast<std::size_t>(t * CELLS + cellOf(q))];
                    if (slot >= 0) continue;
                    slot = static_cast<std::int16_t>(c);
                    nextLayer.push_back(cellOf(q));
                }
            }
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
        for (int t = reached, c = target; t > 0; --t) {
            way.push_back(c);
            c = from[static_cast<std::size_t>(t * CELLS + c)];
        }
        std::reverse(way.begin(), way.end());
        for (std::size_t i = 0; i < std::min<std::size_t>(way.size(), DODGE_STEPS); ++i) {
            int dir = STAY;
            for (int d = 0; d < 4; ++d)
                if (samePoint(offset(at, d), cellPoint(way[i]))) dir = d;
            plan.add(at, dir);
        }
        return plan;
    }

private:
    static int directionOf(Point v) {
        for (int d = 0; d < 4; ++d)
            if (v.x == DX[d] && v.y == DY[d]) return d;
        return STAY;
    }

    // Steps on land from each land cell to the nearest one beside the sea.
    void coastDistances() {
        coast.fill(CELLS);
        fill.clear();
        for (int c = 0; c < CELLS; ++c) {
            const Point p = cellPoint(c);
            if (board.isSea(p)) continue;
            for (int d = 0; d < 4; ++d) {
                const Point q = offset(p, d);
                if (onGrid(q.x, q.y) && board.isSea(q)) {
                    coast[static_cast<std::size_t>(c)] = 0;
                    fill.push_back(c);
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < fill.size(); ++i) {
            const Point p = cellPoint(fill[i]);
            for (int d = 0; d < 4; ++d) {
                const Point q = offset(p, d);
                if (!onGrid(q.x, q.y) || board.isSea(q) || coast[static_cast<std::size_t>(cellOf(q))] != CELLS) continue;
                coast[static_cast<std::size_t>(cellOf(q))] = coast[static_cast<std::size_t>(fill[i])] + 1;
                fill.push_back(cellOf(q));
            }
        }
    }

    // Shortest walks on land from the player, each cell entered at a tick at
    // which no ball stands on it.
    void findRoutes() {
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
                if (!onGrid(q.x, q.y) || board.isSea(q)) continue;
                const int n = cellOf(q);
                if (dist[static_cast<std::size_t>(n)] >= 0 || forecast.anyBallAt(n, t + 1)) continue;
                dist[static_cast<std::size_t>(n)] = t + 1;
                parent[static_cast<std::size_t>(n)] = c;
                queue.push_back(n);
            }
        }
    }

    std::vector<int> routeTo(int cell) const {
        std::vector<int> steps;
        for (int c = cell; parent[static_cast<std::size_t>(c)] >= 0; c = parent[static_cast<std::size_t>(c)]) {
            const Point p = cellPoint(parent[static_cast<std::size_t>(c)]);
            for (int d = 0; d < 4; ++d)
                if (samePoint(offset(p, d), cellPoint(c))) steps.push_back(d);
        }
        std::reverse(steps.begin(), steps.end());
        return steps;
    }

    // Every safe excursion from the coast cells that can be reached, nearest first.
    void gather() {
        found.clear();
        int budget = SEARCH_BUDGET;
        for (int s : queue) {
            if (budget <= 0) break;
            const Point start = cellPoint(s);
            for (int d1 = 0; d1 < 4 && budget > 0; ++d1) {
                const Point first = offset(start, d1);
                if (!onGrid(first.x, first.y) || !board.isSea(first)) continue;
                budget -= fromCoast(s, d1);
            }
        }
    }

    // The excursions from coast cell s that set out along d1; returns the work done.
    int fromCoast(int s, int d1) {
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
    int along(Point corner, int d2) {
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
    int back(Point corner) {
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
    void record(Shape shape, Point land, int dir) {
        if (found.size() >= MAX_FOUND || walk.length() == 0 || !walk.canLand(land, dir)) return;
        Excursion& e = found.emplace_back(draft);
        e.shape = shape;
        e.closeTick = walk.nextTick();
        e.trailCells = walk.length();
        const Walk::Box& b = walk.box();
        e.estimate = board.seaIn(b.x0, b.y0, b.x1, b.y1);
    }

    std::vector<int> stepsOf(const Excursion& e) const {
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
    std::vector<int> trailOf(const Excursion& e) const {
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
    int gainOf(const Excursion& e) {
        const std::vector<int> trail = trailOf(e);
        sea = board.sea;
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
    const Excursion* choose() {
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

    // A way back at sea: s cells along d1, then along d2 until land.
    std::vector<int> wayBack(int d1, int s, int d2, bool& safe) {
        walk.resetAtSea(player.trail, player.pos);
        std::vector<int> steps;
        safe = true;
        Point p = player.pos;
        for (int i = 0; i < s + 60; ++i) {
            const int d = i < s ? d1 : d2;
            const Point q = offset(p, d);
            if (!onGrid(q.x, q.y)) return {};
            if (walk.onTrail(cellOf(q))) return {};
            steps.push_back(d);
            if (!board.isSea(q)) {
                if (i < s) return {};  // reached land before the turn: another candidate has it
                safe = safe && walk.canLand(q, d);
                return steps;
            }
            if (safe && !walk.push(q)) safe = false;
            p = q;
        }
        return {};
    }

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

using namespace autoplay;

// --- The bot -----------------------------------------------------------------------

struct Bot::Impl {
    explicit Impl(std::string n) : name(std::move(n)), seenTicks(playStats.ticks) {}

    void onKeyTest();

    // Play: once per tick, right before the player's move reads the key.
    void playTick();
    void readWorld();
    void replan();
    void drive();

    // Screens: the intro, the reveal and the high-score table wait for keys.
    bool inLevelFlush() const;
    KeyWord screenKey() const;

    void press(KeyWord k) {
        headless::pushKey(k);
        lastPress = headless::now();
    }

    std::string name;
    Stats stats;
    std::uint64_t seenTicks;
    std::uint64_t lastCall = ~std::uint64_t{0};
    std::uint64_t lastPress = ~std::uint64_t{0};

    Board board;
    std::vector<Ball> balls;
    PlayerView player;
    Forecast forecast;
    std::uint64_t forecastTick = 0;  // playStats.ticks when the forecast was made
    bool haveForecast = false;
    std::array<std::int32_t, 4> boardKey{-1, -1, -1, -1};
    Planner planner{board, forecast, player};
    Plan plan;
    int restTicks = 0;  // ticks to stand before searching again
};

void Bot::Impl::onKeyTest() {
    const std::uint64_t now = headless::now();
    if (playStats.ticks != seenTicks) {
        seenTicks = playStats.ticks;
        lastCall = now;
        if (game.player) playTick();
        return;
    }
    const bool waited = now != lastCall;
    lastCall = now;
    // A key wait polls after a sleep; a flush polls without one and eats keys.
    if (!waited || now == lastPress || headless::keysWaiting() != 0 || inLevelFlush()) return;
    press(screenKey());
}

bool Bot::Impl::inLevelFlush() const {
    const bool revealing = static_cast<double>(game.playfield.uncoveredCount) / INTERIOR_CELLS > TARGET_SHARE;
    return game.result == LEVEL_RUNNING && game.player != nullptr && !revealing;
}

KeyWord Bot::Impl::screenKey() const {
    const bool table = game.result == LEVEL_GAME_OVER || game.result == LEVEL_QUIT ||
                       (game.result == LEVEL_CLEARED && game.level >= 9);
    if (!table || game.score == 0) return KEY_ENTER;
    // The new row is the last one with the game's score; while the name entry
    // runs its name is what has been typed so far.
    int row = -1;
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i)
        if (game.highScores[i].score == game.score) row = i;
    if (row < 0) return KEY_ENTER;
    const std::string_view typed(game.highScores[row].name, strnlen(game.highScores[row].name, HIGH_SCORE_NAME_BYTES));
    if (typed.size() < name.size() && name.compare(0, typed.size(), typed) == 0) {
        const long word = keyWordOf(std::string(1, name[typed.size()]));
        if (word > 0) return static_cast<KeyWord>(word);
    }
    return KEY_ENTER;
}

void Bot::Impl::readWorld() {
    const std::array<std::int32_t, 4> key{game.level, playStats.levelsCleared, playStats.livesLost,
                                          game.playfield.uncoveredCount};
    if (key != boardKey) {
        board.read(game.playfield);
        boardKey = key;
        haveForecast = false;
    }
    balls.clear();
    for (ListIterator<Mover*> it(game.actors().first()); it.current(); it.advance()) {
        const Mover* m = *it.item();
        balls.push_back({m->position, m->velocity, dynamic_cast<const SeaBall*>(m) != nullptr});
    }
    const Player& p = *game.player;
    player.pos = p.position;
    player.vel = p.velocity;
    player.onLand = p.onLand != 0;
    player.latch = lastKeyValue();
    player.uncovered = game.playfield.uncoveredCount;
    player.trail.clear();
    for (ListIterator<Point> it(p.trail.first()); it.current(); it.advance()) player.trail.push_back(*it.item());
}

void Bot::Impl::playTick() {
    readWorld();
    const std::uint64_t age = playStats.ticks - forecastTick;
    if (haveForecast && !forecast.matches(balls, static_cast<int>(std::min<std::uint64_t>(age, HORIZON)))) {
        // A new land ball, a lost life or a ball that moved otherwise than foreseen.
        if (balls.size() == forecast.size()) ++stats.surprises;
        haveForecast = false;
    }
    if (!haveForecast) plan.clear();
    if (!plan.done() && !samePoint(plan.from[plan.next], player.pos)) plan.clear();
    if (plan.done()) replan();
    drive();
}

void Bot::Impl::replan() {
    forecast.build(board, balls);
    forecastTick = playStats.ticks;
    haveForecast = true;
    const bool atSea = !player.onLand || board.isSea(player.pos);
    if (atSea) {
        plan = planner.rescue();
        ++stats.rescues;
        return;
    }
    if (restTicks > 0) {
        --restTicks;
    } else {
        plan = planner.excursion();
        if (!plan.done()) {
            ++stats.excursions;
            return;
        }
        restTicks = 2;
    }
    ++stats.idleTicks;
    plan = planner.dodge();
}

void Bot::Impl::drive() {
    if (plan.done()) return;
    const int d = plan.steps[plan.next++];
    const Point want = stepVector(d);
    if (samePoint(stepOf(board, player, player.latch), want)) return;
    const KeyWord k = d == STAY ? KEY_SPACE : ARROW[d];
    if (!samePoint(stepOf(board, player, k), want)) {
        plan.clear();  // no key makes this move; think again next tick
        return;
    }
    if (headless::now() != lastPress) press(k);
}

Bot::Bot(std::string name) : impl(std::make_unique<Impl>(std::move(name))) {}

Bot::~Bot() = default;

void Bot::onKeyTest() { impl->onKeyTest(); }

const Bot::Stats& Bot::stats() const { return impl->stats; }

void installBot(Bot& bot) {
    headless::setKeyHook([&bot] { bot.onKeyTest(); });
}
