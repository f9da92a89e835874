/*
 * Checks how balls move on the playfield: a move picks a step code from the cells ahead, turns the
 * velocity to suit, steps one cell and reports whether it hit something. Tests edit the cell flags
 * first, then build a ball on that field, then compare position, velocity, flags and pixels. The
 * ball works on the field through a pointer, so its moves show up in the field's flags and on the
 * screen. The bounce table runs as one parameterised test per row, while the other tests arrange
 * their boards by hand.
 */
#include "field/mover.h"

#include "field_helpers.h"
#include "field/sprites.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace fieldtest;
using motion::StepCode;

namespace {

constexpr MoveResult ON = MoveResult::GoOn;
constexpr MoveResult HIT = MoveResult::Hit;

enum class Kind { Sea, Land };

std::unique_ptr<Mover> makeBall(Kind kind, Playfield& f, Point p, Point v) {
    if (kind == Kind::Sea) return std::make_unique<SeaBall>(&f, p, v);
    return std::make_unique<LandBall>(&f, p, v);
}

Cell flagOf(Kind kind) { return kind == Kind::Sea ? CELL_SEA_BALL : CELL_LAND_BALL; }
const std::uint8_t* spriteOf(Kind kind) { return kind == Kind::Sea ? SEA_BALL_SPRITE : LAND_BALL_SPRITE; }

struct BounceCase {
    const char* name;
    Kind kind;
    Point start, velocity;
    // Each cell is toggled from its current state, so listing one twice would turn it back.
    std::vector<Point> flipped;  // cells turned to the other kind
    StepCode code;
    Point velocityAfter, end;
};

void PrintTo(const BounceCase& c, std::ostream* os) { *os << c.name; }

// In the LandBallOffTheCover row the ball at (1, 10) aims for (2, 11). Cover begins at column 2,
// so (2, 10) blocks while (1, 11) is open: x flips to -1 and the same move ends on (0, 11).
const BounceCase BOUNCES[] = {
    {"VerticalNeighbour", Kind::Sea, {10, 10}, {1, 1}, {{10, 11}}, StepCode::VerticalSide, {1, -1}, {11, 9}},
    {"HorizontalNeighbour", Kind::Sea, {10, 10}, {1, 1}, {{11, 10}}, StepCode::HorizontalSide, {-1, 1}, {9, 11}},
    {"InnerCorner", Kind::Sea, {10, 10}, {1, 1}, {{11, 10}, {10, 11}}, StepCode::InnerCorner, {-1, -1}, {9, 9}},
    {"OuterCorner", Kind::Sea, {10, 10}, {1, 1}, {{11, 11}}, StepCode::OuterCorner, {-1, -1}, {9, 9}},
    {"OpenSea", Kind::Sea, {10, 10}, {1, 1}, {}, StepCode::Open, {1, 1}, {11, 11}},
    {"LandBallOffTheCover", Kind::Land, {1, 10}, {1, 1}, {}, StepCode::HorizontalSide, {-1, 1}, {0, 11}},
    {"LandBallAlongTheBorder", Kind::Land, {0, 10}, {1, 1}, {}, StepCode::Open, {1, 1}, {1, 11}},
    {"LeftEdge", Kind::Land, {0, 5}, {-1, 1}, {}, StepCode::OffColumn, {1, 1}, {1, 6}},
    {"RightEdge", Kind::Land, {76, 20}, {1, -1}, {}, StepCode::OffColumn, {-1, -1}, {75, 19}},
    {"TopEdge", Kind::Land, {5, 0}, {1, -1}, {}, StepCode::OffRow, {1, 1}, {6, 1}},
    {"BottomEdge", Kind::Land, {20, 45}, {-1, 1}, {}, StepCode::OffRow, {-1, -1}, {19, 44}},
    {"GridCorner", Kind::Land, {0, 0}, {-1, -1}, {}, StepCode::OffBoth, {1, 1}, {1, 1}},
};

class Bounce : public TestBoard, public ::testing::WithParamInterface<BounceCase> {};

}  // namespace

TEST_P(Bounce, ClassifiesReflectsAndStepsOnce) {
    const BounceCase& c = GetParam();
    for (Point p : c.flipped) setCovered(p, !(field.get(p.x, p.y) & CELL_COVERED));
    auto ball = makeBall(c.kind, field, c.start, c.velocity);

    // Must come before move(), which changes the velocity and position the expected code depends
    // on. The argument is the cell aimed for, not the one reached after a bounce.
    EXPECT_EQ(ball->classifyStep(Point(c.start.x + c.velocity.x, c.start.y + c.velocity.y)), c.code);
    EXPECT_EQ(ball->move(), ON);
    EXPECT_EQ(ball->velocity, c.velocityAfter);
    EXPECT_EQ(ball->position, c.end);
    EXPECT_EQ(field.get(c.end.x, c.end.y) & flagOf(c.kind), flagOf(c.kind));
    EXPECT_EQ(field.get(c.start.x, c.start.y) & flagOf(c.kind), 0);
    EXPECT_TRUE(screenShowsSprite(c.end, spriteOf(c.kind)));
    EXPECT_TRUE(screenShowsCanvas(field, c.start));
}

INSTANTIATE_TEST_SUITE_P(Codes, Bounce, ::testing::ValuesIn(BOUNCES),
                         [](const auto& param) { return std::string(param.param.name); });

using Balls = TestBoard;

// The ball starts on cover with land on both sides. The blocked side turns (1, 1) into (-1, 1),
// and the reflected step is taken although (9, 11) is land too.
TEST_F(Balls, InAOneCellPassageTheBallCrossesOverAndKeepsToTheOtherKind) {
    // Only column 10, rows 5 to 20, stays covered: a passage one cell wide.
    for (std::int16_t x = 2; x <= 74; ++x)
        for (std::int16_t y = 2; y <= 43; ++y) setCovered(Point(x, y), x == 10 && y >= 5 && y <= 20);
    SeaBall ball(&field, Point(10, 10), Point(1, 1));

    EXPECT_EQ(ball.move(), ON);  // the horizontal side sends it back across the passage
    EXPECT_EQ(ball.position, Point(9, 11));
    EXPECT_EQ(field.get(9, 11) & CELL_COVERED, 0);

    // Standing on land it now treats land as its own kind.
    EXPECT_EQ(ball.classifyStep(Point(8, 12)), StepCode::Open);
    EXPECT_EQ(ball.move(), ON);
    EXPECT_EQ(ball.position, Point(8, 12));
    // Exact equality also shows that the covered flag is absent here.
    EXPECT_EQ(field.get(8, 12), CELL_SEA_BALL);
}

TEST_F(Balls, HitsOnlyWhatTheirKindHitsOnTheCellJustReached) {
    struct Case {
        Kind kind;
        Point start;
        Cell target;
        MoveResult result;
    };
    // Sea balls step from (10, 10) to (11, 11), land balls from (0, 10) to (1, 11).
    const Case cases[] = {
        {Kind::Sea, {10, 10}, 0, ON},
        {Kind::Sea, {10, 10}, CELL_TRAIL, HIT},
        {Kind::Sea, {10, 10}, CELL_PLAYER, HIT},
        {Kind::Sea, {10, 10}, CELL_LAND_BALL, ON},
        {Kind::Land, {0, 10}, 0, ON},
        {Kind::Land, {0, 10}, CELL_PLAYER, HIT},
        {Kind::Land, {0, 10}, CELL_TRAIL, ON},
    };
    for (const Case& c : cases) {
        field.prepare(picture.get());
        const Point target(c.start.x + 1, c.start.y + 1);
        // OR keeps the covered flag as prepare() left it. Were it changed, the target would be the
        // other kind and the ball would bounce instead of reaching it.
        field.at(target.x, target.y) |= c.target;
        auto ball = makeBall(c.kind, field, c.start, Point(1, 1));
        // The probe tells what lies on the cell, whatever the ball's kind. For a land ball a trail
        // gives PROBE_TRAIL, yet move() still returns GoOn.
        EXPECT_EQ(ball->probeCell(target), c.target & CELL_PLAYER  ? PROBE_PLAYER
                                           : c.target & CELL_TRAIL ? PROBE_TRAIL
                                                                   : PROBE_OTHER);
        EXPECT_EQ(ball->move(), c.result) << int(c.kind) << " onto flags " << int(c.target);
        // A hit does not cancel the step: the ball stands on the target in each case.
        EXPECT_EQ(ball->position, target);
    }
}

TEST_F(Balls, ProbeGivesThePlayerPrecedenceAndNothingOffTheGrid) {
    SeaBall ball(&field, Point(10, 10), Point(1, 1));
    field.at(12, 12) = CELL_PLAYER | CELL_TRAIL | CELL_COVERED;
    EXPECT_EQ(ball.probeCell(Point(12, 12)), PROBE_PLAYER);
    // These cells lie one step past each edge. Reading them with field.at would end the program,
    // so the probe has to answer without doing that.
    for (Point off : {Point(-1, 0), Point(GRID_COLS, 0), Point(0, -1), Point(0, GRID_ROWS)})
        EXPECT_EQ(ball.probeCell(off), PROBE_OTHER);
}

TEST_F(Balls, SharingACellTheFirstToLeaveErasesTheOtherAndItsFlag) {
    SeaBall a(&field, Point(10, 10), Point(1, 1));
    SeaBall b(&field, Point(12, 12), Point(-1, -1));
    a.move();
    b.move();
    const Point shared(11, 11);
    ASSERT_EQ(a.position, shared);
    ASSERT_EQ(b.position, shared);
    // Two balls share a single flag bit, so the cell keeps no count of them.
    EXPECT_EQ(field.get(11, 11), CELL_COVERED | CELL_SEA_BALL);

    // Leaving clears the bit and repaints the cell, so b has neither flag nor sprite until its own
    // move draws it at (10, 10).
    a.move();
    EXPECT_EQ(field.get(11, 11), CELL_COVERED);
    EXPECT_TRUE(screenBlockIs(shared, COVER_COLOUR));

    b.move();
    EXPECT_EQ(b.position, Point(10, 10));
    EXPECT_EQ(field.get(10, 10), CELL_COVERED | CELL_SEA_BALL);
    EXPECT_TRUE(screenShowsSprite(Point(10, 10), SEA_BALL_SPRITE));
}

TEST_F(Balls, ANewBallIsUnseenAndDeletingOneLeavesBoardAndScreenAlone) {
    field.show();
    const Scene before(field);
    // Held as a Mover pointer because the delete below needs a virtual destructor in the base
    // class.
    Mover* ball = new LandBall(&field, Point(0, 10), Point(1, 1));
    EXPECT_TRUE(Scene(field) == before);
    ball->move();
    const Scene moved(field);
    EXPECT_FALSE(moved == before);
    delete ball;  // through the base, as the game's actor list does
    EXPECT_TRUE(Scene(field) == moved);
}
