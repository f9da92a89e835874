// The automatic player's forecast against the game's own balls: it must see
// every tick of their paths as the movers take them.
#include "autoplay/forecast.h"

#include "field_helpers.h"
#include "field/mover.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace autoplay;

namespace {

class ForecastTest : public fieldtest::Board {
protected:
    void SetUp() override {
        fieldtest::Board::SetUp();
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
        for (const auto& b : balls) now.push_back({b->position, b->velocity, dynamic_cast<SeaBall*>(b.get()) != nullptr});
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
