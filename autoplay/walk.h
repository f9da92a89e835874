// The trail an excursion would lay, checked cell by cell against the
// forecast while the planner lays it out.
#pragma once

#include "autoplay/forecast.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace autoplay {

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
    [[gnu::always_inline]] bool push(Point p) {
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
        if (onGrid(beyond) && onTrail(cellOf(beyond))) return false;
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

}  // namespace autoplay
