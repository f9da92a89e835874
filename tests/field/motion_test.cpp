// The pure movement rules foresee what the movers do on the board: the
// automatic player relies on it.
#include "field/motion.h"

#include "field_helpers.h"
#include "field/player.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace fieldtest;

namespace {

using Rules = TestBoard;

struct PlayerCase {
    const char* name;
    Point start, velocity;
    bool onLand;
    KeyWord key;
    Point expected;  // the velocity of the move
};

// (20, 1) is on the land of the border, (40, 20) in the sea, (76, 0) the
// grid's corner and (1, 20) land beside the sea.
const PlayerCase PLAYER_CASES[] = {
    {"LandArrow", {20, 1}, {0, 0}, true, KEY_DOWN, {0, 1}},
    {"LandReverse", {20, 1}, {1, 0}, true, KEY_LEFT, {-1, 0}},
    {"LandSpace", {20, 1}, {1, 0}, true, KEY_SPACE, {0, 0}},
    {"LandOtherKey", {20, 1}, {-1, 0}, true, 0x1E61, {-1, 0}},
    {"LandNoKey", {20, 1}, {0, 1}, true, 0, {0, 1}},
    {"SeaAgainstTheMotion", {40, 20}, {1, 0}, false, KEY_LEFT, {0, 0}},
    {"SeaAtRightAngles", {40, 20}, {1, 0}, false, KEY_UP, {0, -1}},
    {"SeaSpace", {40, 20}, {0, 1}, false, KEY_SPACE, {0, 0}},
    {"EdgeStops", {76, 0}, {0, 0}, true, KEY_RIGHT, {0, 0}},
    {"EdgeAllowsAlong", {76, 0}, {0, 0}, true, KEY_DOWN, {0, 1}},
    {"AshoreStops", {1, 20}, {-1, 0}, false, KEY_UP, {0, 0}},
    {"AshoreStopsWithNoKey", {1, 20}, {-1, 0}, false, 0, {0, 0}},
    {"SeaNoKey", {40, 20}, {1, 0}, false, 0, {1, 0}},
};

class PlayerStep : public Rules, public ::testing::WithParamInterface<PlayerCase> {};

void PrintTo(const PlayerCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

TEST_P(PlayerStep, ForeseesTheVelocityOfThePlayersMove) {
    const PlayerCase& c = GetParam();
    Player p(&field, c.start);
    p.velocity = c.velocity;
    p.onLand = c.onLand ? 1 : 0;
    if (c.key) headless::pushKey(c.key);

    const Point foreseen = motion::playerStep(c.start, c.velocity, c.onLand, c.key, motion::coverOf(field)).velocity;
    EXPECT_EQ(foreseen, c.expected);
    p.move();
    EXPECT_EQ(p.velocity, foreseen);
    EXPECT_EQ(p.position, Point(c.start.x + foreseen.x, c.start.y + foreseen.y));
}

// Coming ashore stops the player, but a key pointing at the own trail beside
// the shore still runs into it on that tick.
TEST_F(Rules, ComingAshoreBesideTheTrailRunsIntoIt) {
    const Point shore(10, 20), trailAhead(11, 20);
    field.at(shore.x, shore.y) &= static_cast<Cell>(~CELL_COVERED);
    for (const Point t : {Point(11, 21), trailAhead, Point(11, 19), Point(10, 19)}) field.at(t.x, t.y) |= CELL_TRAIL;
    Player p(&field, shore);
    p.velocity = Point(0, 1);
    p.onLand = 0;
    headless::pushKey(KEY_RIGHT);

    const motion::PlayerMove foreseen = motion::playerStep(shore, p.velocity, false, KEY_RIGHT, motion::coverOf(field));
    EXPECT_TRUE(foreseen.ashore);
    EXPECT_EQ(foreseen.velocity, Point(0, 0));
    EXPECT_EQ(foreseen.facing, trailAhead);
    EXPECT_EQ(p.move(), MoveResult::Hit);
    EXPECT_EQ(p.position, shore);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerStep, ::testing::ValuesIn(PLAYER_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

// Balls of both kinds on a board of ragged coasts and one-cell passages, for
// long enough to meet every kind of bounce.
TEST_F(Rules, BallStepsForeseeTheBallsOnTheBoard) {
    std::mt19937 rng(7);
    for (std::int16_t x = 2; x <= 74; ++x)
        for (std::int16_t y = 2; y <= 43; ++y)
            if (rng() % 5 == 0 || (x % 9 == 0 && y % 4 != 0)) setCovered(Point(x, y), false);
    std::vector<std::unique_ptr<Mover>> balls;
    std::vector<motion::Motion> foreseen;
    for (int i = 0; i < 12; ++i) {
        const Point v((rng() & 1) ? 1 : -1, (rng() & 1) ? 1 : -1);
        if (i % 2 == 0)
            balls.push_back(std::make_unique<SeaBall>(&field, field.randomSeaCell(), v));
        else
            balls.push_back(std::make_unique<LandBall>(&field, field.randomLandCell(), v));
        foreseen.push_back({balls.back()->position, v});
    }
    std::set<motion::StepCode> met;
    for (int tick = 0; tick < 2000; ++tick) {
        for (std::size_t i = 0; i < balls.size(); ++i) {
            Mover& b = *balls[i];
            const Point next(b.position.x + b.velocity.x, b.position.y + b.velocity.y);
            met.insert(b.classifyStep(next));
            foreseen[i] = motion::ballStep(foreseen[i], motion::coverOf(field));
            b.move();
            ASSERT_EQ(b.position, foreseen[i].position) << "ball " << i << " tick " << tick;
            ASSERT_EQ(b.velocity, foreseen[i].velocity) << "ball " << i << " tick " << tick;
        }
    }
    // Every bounce but the grid's corner, which takes a ball aimed at it.
    EXPECT_EQ(met.size(), 7u);
    EXPECT_EQ(met.count(motion::StepCode::OffBoth), 0u);
}
