// The automatic player's forecast against the game's own balls: it must see
// every tick of their paths as the movers take them.
#include "autoplay/forecast.h"

#include "field_helpers.h"
#include "field/mover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

using namespace autoplay;

namespace {

class ForecastTest : public fieldtest::TestBoard {
protected:
    void SetUp() override {
        fieldtest::TestBoard::SetUp();
        // Land inside the sea: a block, and a wall with one-cell gaps.
        for (int x = 20; x < 30; ++x)
            for (int y = 10; y < 20; ++y) uncover(x, y);
        for (int y = 2; y < 44; ++y)
            if (y % 6 != 0) uncover(50, y);
        for (int i = 0; i < 8; ++i)
            balls.push_back(std::make_unique<SeaBall>(&field, field.randomSeaCell(), randomDiagonalVelocity()));
        for (int i = 0; i < 4; ++i)
            balls.push_back(std::make_unique<LandBall>(&field, field.randomLandCell(), randomDiagonalVelocity()));
        board.read(field);
    }

    void uncover(int x, int y) {
        setCovered(Point(x, y), false);
        ++uncovered;
    }

    std::vector<Ball> seen() const {
        std::vector<Ball> now;
        for (const auto& b : balls)
            now.push_back({b->position, b->velocity, dynamic_cast<SeaBall*>(b.get()) != nullptr});
        return now;
    }

    std::vector<std::unique_ptr<Mover>> balls;
    autoplay::Board board;
    int uncovered = 0;
};

}  // namespace

TEST_F(ForecastTest, BoardCountsTheSea) {
    EXPECT_EQ(board.seaIn(0, 0, COLS - 1, ROWS - 1), INTERIOR_CELLS - uncovered);
    EXPECT_EQ(board.seaIn(20, 10, 29, 19), 0);
    EXPECT_EQ(board.seaIn(20, 10, 30, 19), 10);
    EXPECT_TRUE(board.isSea(Point(30, 10)));
    EXPECT_FALSE(board.isSea(Point(50, 3)));
}

TEST_F(ForecastTest, ForeseesEveryTickOfTheBallsPaths) {
    Forecast forecast;
    forecast.build(board, seen());
    ASSERT_EQ(forecast.size(), balls.size());
    EXPECT_TRUE(forecast.matches(seen(), 0));
    for (int t = 1; t < HORIZON; ++t) {
        for (auto& b : balls) b->move();
        const std::vector<Ball> now = seen();
        ASSERT_TRUE(forecast.matches(now, t)) << "tick " << t;
        for (const Ball& b : now) {
            EXPECT_TRUE(forecast.anyBallAt(cellOf(b.pos), t));
            if (!board.isSea(b.pos)) {
                EXPECT_TRUE(forecast.landBallNear(cellOf(b.pos), t));
            }
        }
    }
}

TEST_F(ForecastTest, ABallOffItsPathIsNoMatch) {
    Forecast forecast;
    forecast.build(board, seen());
    for (auto& b : balls) b->move();
    std::vector<Ball> now = seen();
    ASSERT_TRUE(forecast.matches(now, 1));

    std::vector<Ball> turned = now;
    turned[3].vel = Point(-turned[3].vel.x, turned[3].vel.y);
    EXPECT_FALSE(forecast.matches(turned, 1));
    std::vector<Ball> moved = now;
    moved[0].pos = offset(moved[0].pos, 2);
    EXPECT_FALSE(forecast.matches(moved, 1));
    EXPECT_FALSE(forecast.matches(std::vector<Ball>(now.begin(), now.end() - 1), 1));
    EXPECT_FALSE(forecast.matches(now, 2)) << "a tick late";
}

TEST_F(ForecastTest, TheNextSeaBallOnACellIsItsFirstVisitAfterATick) {
    Forecast forecast;
    const std::vector<Ball> start = seen();
    forecast.build(board, start);
    for (int t = 1; t <= 2; ++t)
        for (auto& b : balls) b->move();
    const std::vector<Ball> now = seen();
    for (const Ball& b : now) {
        if (b.seaKind) {
            EXPECT_EQ(forecast.nextSeaBall(cellOf(b.pos), 1), 2);
        }
    }
    // Inside the land block no sea ball ever stands.
    EXPECT_EQ(forecast.nextSeaBall(cellOf(25, 15), 0), HORIZON);
}

namespace {

// The cover of the game's board at a level start: the interior is sea.
std::array<std::uint8_t, CELLS> levelStart() {
    std::array<std::uint8_t, CELLS> cover{};
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLS; ++x) cover[static_cast<std::size_t>(cellOf(x, y))] = fieldtest::isInteriorCell(x, y);
    return cover;
}

void setRect(std::array<std::uint8_t, CELLS>& cover, int x0, int y0, int x1, int y1, std::uint8_t sea) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cover[static_cast<std::size_t>(cellOf(x, y))] = sea;
}

// Every state's next one, worked out afresh by the movement rules.
::testing::AssertionResult nextStatesAreTheBallsSteps(const autoplay::Board& board) {
    const auto covered = [&board](int x, int y) { return board.isSea(x, y); };
    for (int c = 0; c < CELLS; ++c) {
        for (int d = 0; d < DIAGONALS; ++d) {
            const motion::Motion m = motion::ballStep({cellPoint(c), DIAGONAL[d]}, covered);
            const int want = onGrid(m.position) ? cellOf(m.position) * DIAGONALS + diagonalOf(m.velocity)
                                                : autoplay::Board::OFF_GRID;
            const int got = board.nextState(c * DIAGONALS + d);
            if (got != want)
                return ::testing::AssertionFailure() << "cell (" << cellPoint(c).x << ", " << cellPoint(c).y
                                                     << "), diagonal " << d << ": " << got << ", not " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// The board updates its next states only around the cells whose cover
// changed: after each change of a sequence they must be what the rules give
// on the whole board.
TEST(ForecastBoard, NextStatesFollowEveryChangeOfCover) {
    autoplay::Board board;
    EXPECT_TRUE(nextStatesAreTheBallsSteps(board)) << "all land";

    std::array<std::uint8_t, CELLS> cover = levelStart();
    const std::function<void()> changes[] = {
        [&] {},                                                        // the level starts
        [&] { setRect(cover, 2, 2, 2, 43, 0); },                       // a cut along the edge
        [&] { setRect(cover, 20, 10, 29, 19, 0); },                    // a block of land inside
        [&] { cover[static_cast<std::size_t>(cellOf(40, 30))] = 0; },  // one cell
        [&] { setRect(cover, 30, 2, 30, 43, 0); },                     // a wall across
        [&] { setRect(cover, 30, 20, 30, 21, 1); },                    // a gap in it
        [&] { setRect(cover, 3, 3, 73, 42, 0); },                      // nearly all land
        [&] { cover = levelStart(); },                                 // the next level
        [&] {  // a chequerboard: every cell differs from its neighbours
            for (int c = 0; c < CELLS; ++c)
                cover[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((cellPoint(c).x + cellPoint(c).y) % 2);
        },
        [&] { setRect(cover, 0, 0, COLS - 1, ROWS - 1, 1); },  // sea to the edges: moves off the grid
        [&] { setRect(cover, 0, 0, COLS - 1, ROWS - 1, 0); },  // all land again
    };
    int step = 0;
    for (const auto& change : changes) {
        change();
        board.assign(cover);
        EXPECT_TRUE(nextStatesAreTheBallsSteps(board)) << "change " << step;
        ++step;
    }
}

TEST(ForecastBoard, RandomChangesOfCover) {
    autoplay::Board board;
    std::array<std::uint8_t, CELLS> cover = levelStart();
    std::uint32_t r = 12345;
    const auto below = [&r](int n) {
        r = r * 1103515245u + 12345u;
        return static_cast<int>((r >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int round = 0; round < 40; ++round) {
        for (int k = below(6); k >= 0; --k) {
            const int x = below(COLS), y = below(ROWS);
            setRect(cover, x, y, std::min(x + below(8), COLS - 1), std::min(y + below(8), ROWS - 1),
                    static_cast<std::uint8_t>(below(2)));
        }
        board.assign(cover);
        ASSERT_TRUE(nextStatesAreTheBallsSteps(board)) << "round " << round;
        ASSERT_EQ(board.seaIn(0, 0, COLS - 1, ROWS - 1), std::count(cover.begin(), cover.end(), 1));
    }
}

// Balls that do not move diagonally are stepped by the rules themselves.
TEST_F(ForecastTest, ForeseesBallsOfAnyVelocity) {
    const std::vector<Ball> start{
        {Point(10, 30), Point(1, 0), true}, {Point(40, 5), Point(0, -1), true}, {Point(35, 25), Point(1, 1), true}};
    Forecast forecast;
    forecast.build(board, start);
    std::vector<Ball> now = start;
    for (int t = 1; t < HORIZON; ++t) {
        for (Ball& b : now) {
            const motion::Motion m = motion::ballStep({b.pos, b.vel}, board.cover());
            b.pos = m.position;
            b.vel = m.velocity;
        }
        ASSERT_TRUE(forecast.matches(now, t)) << "tick " << t;
    }
}
