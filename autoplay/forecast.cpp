#include "autoplay/forecast.h"

namespace autoplay {

void Board::read(const Playfield& field) {
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLS; ++x)
            sea[cellOf(x, y)] =
                (field.get(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) & CELL_COVERED) != 0;
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLS; ++x)
            sums[(x + 1) + (COLS + 1) * (y + 1)] = sea[cellOf(x, y)] + sums[x + (COLS + 1) * (y + 1)] +
                                                   sums[(x + 1) + (COLS + 1) * y] - sums[x + (COLS + 1) * y];
}

void Forecast::build(const Board& board, const std::vector<Ball>& balls) {
    std::fill(cells_.begin(), cells_.end(), Ticks{});
    paths_.resize(balls.size() * HORIZON);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        Ball b = balls[i];
        for (int t = 0; t < HORIZON; ++t) {
            if (t > 0) {
                const motion::Motion next = motion::ballStep({b.pos, b.vel}, board.cover());
                b.pos = next.position;
                b.vel = next.velocity;
            }
            paths_[i * HORIZON + static_cast<std::size_t>(t)] = b;
            if (!onGrid(b.pos)) continue;  // cannot happen; keeps the masks in bounds
            Ticks& here = cells_[static_cast<std::size_t>(cellOf(b.pos))];
            mark(here.any, t);
            if (b.seaKind) mark(here.sea, t);
            if (!board.isSea(b.pos)) markAround(b.pos, t);
        }
    }
    count_ = balls.size();
}

bool Forecast::matches(const std::vector<Ball>& balls, int t) const {
    if (balls.size() != count_ || t >= HORIZON) return false;
    for (std::size_t i = 0; i < count_; ++i)
        if (balls[i] != at(i, t)) return false;
    return true;
}

void Forecast::markAround(Point p, int t) {
    for (int y = std::max(p.y - 1, 0); y <= std::min(p.y + 1, ROWS - 1); ++y)
        for (int x = std::max(p.x - 1, 0); x <= std::min(p.x + 1, COLS - 1); ++x)
            mark(cells_[static_cast<std::size_t>(cellOf(x, y))].nearLand, t);
}

}  // namespace autoplay
