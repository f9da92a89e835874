/*
 * These tests close trails across the covered sea and check which regions become land, how the
 * cells are counted and what flags stay behind. Most set ball flags straight on the grid, steer a
 * Player with queued keys, and compare the counts with figures worked out from the grid's size.
 * One test walks at random over many boards and checks the rules after each capture instead of
 * fixed numbers. The board must be shown before a settled-board check, because that check also
 * reads the screen.
 */
#include "field/player.h"

#include "board_check.h"
#include "field_helpers.h"
#include "field/sprites.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace fieldtest;

namespace {

constexpr Cell WORKING_FLAGS = CELL_REGION | CELL_VISITED | CELL_CLAIM;
// The three areas make up the interior of 73 by 42 cells: 42 + 1176 + 1848 = 3066.
constexpr int TRAIL_CELLS = 42;       // column 30, rows 2 to 43
constexpr int LEFT_CELLS = 28 * 42;   // columns 2 to 29
constexpr int RIGHT_CELLS = 44 * 42;  // columns 31 to 74

// Walks a player from (30, 1) straight down to the bottom border and lands:
// 44 moves, the last one closes the trail.
void cutColumn30(Playfield& field) {
    // One key press is enough, because the player keeps its velocity when no key comes. After 43
    // moves it stands on (30, 44), and the 44th closes the trail there without leaving the cell.
    Player p(&field, Point(30, 1));
    headless::pushKey(KEY_DOWN);
    for (int i = 0; i < 44; ++i) p.move();
    ASSERT_TRUE(p.trail.isEmpty());
    ASSERT_EQ(p.position, Point(30, 44));
}

// Everything that must hold between moves once no trail is open; the
// player's sprite may show at its cell.
void expectSettledBoard(Playfield& f, Point at, const Player* player = nullptr) {
    // The player may be null because cutColumn30 destroys its own before returning. Its sprite can
    // still be on the screen, so the cell is passed separately. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    boardcheck::Options o;
    o.player = player;
    o.screen = headless::frame();
    o.sprites = {at};
    ASSERT_EQ(boardcheck::problem(f, o), "");
}

// Every four-connected region of covered non-trail cells holds a sea-ball flag.
::testing::AssertionResult everyRegionHoldsABall(const Playfield& f) {
    std::vector<char> seen(GRID_COLS * GRID_ROWS, 0);
    auto sea = [&](int x, int y) {
        const Cell c = f.get(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        return (c & CELL_COVERED) && !(c & CELL_TRAIL);
    };
    for (int x = 0; x < GRID_COLS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            // A cell seen before belongs to a region already searched, so each region is judged
            // once.
            if (!sea(x, y) || seen[static_cast<std::size_t>(x + GRID_COLS * y)]) continue;
            bool ball = false;
            std::vector<Point> todo{Point(x, y)};
            // Cells are marked when they are put on the stack, not when taken off, so none is put
            // there twice.
            seen[static_cast<std::size_t>(x + GRID_COLS * y)] = 1;
            while (!todo.empty()) {
                const Point p = todo.back();
                todo.pop_back();
                ball |= (f.get(p.x, p.y) & CELL_SEA_BALL) != 0;
                for (Point d : {Point(1, 0), Point(-1, 0), Point(0, 1), Point(0, -1)}) {
                    const int nx = p.x + d.x, ny = p.y + d.y;
                    const std::size_t k = static_cast<std::size_t>(nx + GRID_COLS * ny);
                    // The uncovered border ends the search before a neighbour can lie off the
                    // grid. That also keeps k within the vector.
                    if (sea(nx, ny) && !seen[k]) {
                        seen[k] = 1;
                        todo.emplace_back(nx, ny);
                    }
                }
            }
            if (!ball) return ::testing::AssertionFailure() << "region at (" << x << ", " << y << ") has no ball";
        }
    return ::testing::AssertionSuccess();
}

// Cells to flag as holding balls, and which side of column 30 must still be covered after the cut.
struct SplitCase {
    const char* name;
    std::vector<Point> balls;
    bool leftStays, rightStays;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitSea : public TestBoard, public ::testing::WithParamInterface<SplitCase> {};

}  // namespace

TEST_P(SplitSea, RegionsWithoutABallAreTakenAndCounted) {
    const SplitCase& c = GetParam();
    field.show();
    // Only the flags are set and no ball objects exist, so nothing moves while the player cuts the
    // sea.
    for (Point b : c.balls) field.at(b.x, b.y) |= CELL_SEA_BALL;
    cutColumn30(field);

    // With a ball only at (50, 20), the left side is taken: 1176 captured, 42 + 1176 = 1218
    // uncovered and 3066 - 1218 = 1848 still covered.
    const int captured = (c.leftStays ? 0 : LEFT_CELLS) + (c.rightStays ? 0 : RIGHT_CELLS);
    EXPECT_EQ(field.uncoveredCount, TRAIL_CELLS + captured);
    EXPECT_EQ(countCells(field, CELL_COVERED), INTERIOR_CELLS - TRAIL_CELLS - captured);
    EXPECT_EQ(field.get(3, 3) & CELL_COVERED, c.leftStays ? CELL_COVERED : 0);
    EXPECT_EQ(field.get(70, 40) & CELL_COVERED, c.rightStays ? CELL_COVERED : 0);
    // Exact equality also shows that the capture left none of its working flags on these cells.
    for (Point b : c.balls) EXPECT_EQ(field.get(b.x, b.y), CELL_COVERED | CELL_SEA_BALL);
    expectSettledBoard(field, Point(30, 44));
}

// In each case the balls lie on sides that stay covered, which the check of the balls' own cells
// needs. With no ball both sides go, and all 3066 cells are uncovered.
INSTANTIATE_TEST_SUITE_P(Captures, SplitSea,
                         ::testing::Values(SplitCase{"BallOnOneSide", {{50, 20}}, false, true},
                                           SplitCase{"BallsOnBothSides", {{10, 10}, {50, 20}}, true, true},
                                           SplitCase{"NoBall", {}, false, false},
                                           SplitCase{"TwoBallsHoldARegionAsOne", {{10, 10}, {11, 10}}, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

using Capture = TestBoard;

TEST_F(Capture, AOneCellRegionIsTaken) {
    field.show();
    field.at(50, 20) |= CELL_SEA_BALL;
    Player p(&field, Point(2, 1));
    // A zero means a move without a new key. The path is (2, 2), (2, 3), (3, 3), (4, 3), (4, 2),
    // then ashore at (4, 1), and the last move closes the trail. Those five cells and the border
    // shut in (3, 2) alone.
    for (KeyWord k : {KEY_DOWN, KeyWord(0), KEY_RIGHT, KeyWord(0), KEY_UP, KeyWord(0), KeyWord(0)}) {
        if (k) headless::pushKey(k);
        p.move();
    }
    ASSERT_TRUE(p.trail.isEmpty());
    EXPECT_EQ(field.uncoveredCount, 5 + 1);
    EXPECT_EQ(field.get(3, 2), 0);
    EXPECT_TRUE(canvasShowsPicture(field, Point(3, 2)));
    EXPECT_EQ(countCells(field, CELL_COVERED), INTERIOR_CELLS - 6);
    expectSettledBoard(field, Point(4, 1), &p);
}

TEST_F(Capture, ABallWhoseFlagAnotherBallTookAlongDoesNotHoldItsRegion) {
    // This flag holds the right side, so only the left side's fate depends on the two balls below.
    field.at(50, 20) |= CELL_SEA_BALL;
    SeaBall a(&field, Point(28, 9), Point(1, 1));
    SeaBall b(&field, Point(30, 11), Point(-1, -1));
    // Both balls step onto (29, 10), from opposite corners, and share the one flag there.
    a.move();
    b.move();
    ASSERT_EQ(a.position, b.position);
    a.move();  // leaves (29, 10) to b, without its flag
    ASSERT_EQ(a.position, Point(30, 11));
    ASSERT_EQ(field.get(29, 10), CELL_COVERED);

    // Ball b still stands at (29, 10), but the capture goes by the cell's flag and not by where
    // balls are, so the left side is taken.
    cutColumn30(field);
    EXPECT_EQ(field.get(29, 10), 0);
    EXPECT_EQ(field.uncoveredCount, TRAIL_CELLS + LEFT_CELLS);
    EXPECT_EQ(field.get(70, 40), CELL_COVERED);
}

TEST_F(Capture, FillMarksTheComponentAndCountsItsBallCells) {
    // A trail laid by hand down column 20 parts the sea, with two flagged cells to its left and
    // one to its right.
    for (std::int16_t y = 2; y <= 43; ++y) field.at(20, y) |= CELL_TRAIL;
    field.at(5, 5) |= CELL_SEA_BALL;
    field.at(6, 5) |= CELL_SEA_BALL;
    field.at(40, 5) |= CELL_SEA_BALL;
    Player p(&field, Point(30, 0));
    const Player::Box box = p.fillRegion(2, 2);
    // The flag at (40, 5) is beyond the trail and must not be counted.
    EXPECT_EQ(seaBallCells, 2);
    // Left of the trail, inside the border of two cells.
    EXPECT_EQ(box.x0, 2);
    EXPECT_EQ(box.y0, 2);
    EXPECT_EQ(box.x1, 19);
    EXPECT_EQ(box.y1, 43);
    // Columns 2 to 19 by rows 2 to 43 give 18 * 42 = 756 cells.
    EXPECT_EQ(countCells(field, CELL_REGION), 18 * 42);
    EXPECT_EQ(countCells(field, CELL_VISITED), 18 * 42);
    EXPECT_EQ(field.get(19, 43) & CELL_REGION, CELL_REGION);
    EXPECT_EQ(field.get(20, 10) & CELL_REGION, 0);
    EXPECT_EQ(field.get(21, 10) & CELL_REGION, 0);
    // The count is a global that outlives the fill, so it is cleared before the next one.
    seaBallCells = 0;

    // The largest region, the whole interior, needs no deep stack.
    field.prepare(picture.get());
    p.fillRegion(74, 43);
    EXPECT_EQ(countCells(field, CELL_REGION), INTERIOR_CELLS);
    EXPECT_EQ(seaBallCells, 0);
}

TEST_F(Capture, AFillReachingOffTheGridEndsTheProgramWithTheIndexMessage) {
    // A covered border cell breaks the board's rule; the fill must not read past the grid.
    field.at(0, 5) = CELL_COVERED;
    Player p(&field, Point(30, 0));
    // The fill runs in a child process, so its exit doesn't end the test program. From (0, 5) the
    // next cell to the left would be column -1.
    EXPECT_EXIT(p.fillRegion(0, 5), ::testing::ExitedWithCode(1), "Runtime error from Arr : index out of range");
}

TEST(CaptureProperty, RandomTrailsLeaveOnlyHeldRegionsCoveredAndCountEveryCell) {
    int captures = 0, regionsTaken = 0, deaths = 0;
    const KeyWord arrows[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    for (std::uint32_t board = 1; board <= 20; ++board) {
        // This is a plain TEST without the fixture's SetUp, so each board has to reset the globals
        // itself.
        fixtures::resetGlobals();
        auto picture = makePicture([board](int x, int y) {
            return static_cast<std::uint8_t>((static_cast<int>(board) * 7 + x * y) % 249 + 7);
        });
        Playfield field;
        field.prepare(picture.get());
        field.show();
        // Seeded by the board's number, which the trace of a failure names along with the tick.
        std::mt19937 rng(board);
        // One to four flags, in columns 2 to 74 and rows 2 to 43. Two may fall on the same cell,
        // which still leaves at least one ball.
        const int balls = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < balls; ++i)
            field.at(static_cast<std::int16_t>(2 + rng() % 73), static_cast<std::int16_t>(2 + rng() % 42)) |=
                CELL_SEA_BALL;

        auto* p = new Player(&field, Point(30, 0));
        // Stops at 2900 of the 3066 cells, or after 2500 moves if the walk doesn't get that far.
        for (int tick = 0; tick < 2500 && field.uncoveredCount < 2900; ++tick) {
            if (rng() % 7 == 0) headless::pushKey(arrows[rng() % 4]);
            // Read before the move, because closing a trail empties it and raises the count in
            // that same move.
            const bool open = !p->trail.isEmpty();
            const int laid = p->trail.size();
            const int before = field.uncoveredCount;
            const MoveResult r = p->move();
            if (open && p->trail.isEmpty()) {
                ++captures;
                // More cells uncovered than the trail was long means that a region was taken as
                // well: a trail of 5 round one cell adds 6.
                regionsTaken += field.uncoveredCount - before > laid;
                SCOPED_TRACE(::testing::Message() << "board " << board << " tick " << tick);
                expectSettledBoard(field, p->position, p);
                ASSERT_TRUE(everyRegionHoldsABall(field));
            }
            if (r == MoveResult::Hit) {
                ++deaths;
                // The old player must be gone before the new one is made. The check below expects
                // no trail cell to remain after the change.
                delete p;
                p = new Player(&field, Point(30, 0));
                // Keys still queued for the old player would otherwise steer the new one.
                flushKeys();
                ASSERT_EQ(countCells(field, CELL_TRAIL), 0);
                expectSettledBoard(field, Point(30, 0), p);
            }
        }
        delete p;
        // A fatal failure inside expectSettledBoard returns only from that helper, so the test
        // itself has to stop here.
        if (::testing::Test::HasFatalFailure()) return;
    }
    RecordProperty("captures", captures);
    RecordProperty("regionsTaken", regionsTaken);
    // The rules above are checked only when a trail closes or a player is hit. These minimums keep
    // the test from passing on walks where that hardly happens.
    EXPECT_GE(captures, 300);
    EXPECT_GE(regionsTaken, 100);
    EXPECT_GT(deaths, 0);
}

TEST_F(Capture, RevealAllShowsThePictureKeepsTheFlagsAndWaitsForAFreshKey) {
    field.show();
    Player p(&field, Point(30, 0));
    headless::pushKey(KEY_RIGHT);
    p.move();
    LandBall land(&field, Point(0, 10), Point(1, 1));
    SeaBall sea(&field, Point(10, 10), Point(1, 1));
    land.move();
    sea.move();
    // Copied once the player and both kinds of ball have moved, so the comparison covers their
    // flags too.
    const Scene before(field);

    headless::pushKey(KEY_SPACE);  // pressed before the call: no use
    const std::uint64_t start = headless::now();
    headless::pushKeyAt(start + 500, KEY_ENTER);
    p.revealAll();

    // Had the earlier Space been accepted, the call would have returned before the 500 ms were up.
    EXPECT_GE(headless::now(), start + 500);
    EXPECT_EQ(lastKeyValue(), KEY_ENTER);
    // Only the cells are compared, since the reveal is meant to change what is shown.
    EXPECT_EQ(Scene(field).cells, before.cells);
    int wrong = 0;
    // The grid's pixels: 77 columns and 46 rows of 4 by 4 blocks, starting at (6, 12). Sprites
    // left on the screen would count as wrong, and counting gives one failure instead of
    // thousands.
    for (std::int16_t x = 6; x < 314; ++x)
        for (std::int16_t y = 12; y < 196; ++y) wrong += screenAt(x, y) != picture->get(x, y);
    EXPECT_EQ(wrong, 0);
}
