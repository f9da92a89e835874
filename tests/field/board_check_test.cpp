// The shared board checker finds each kind of broken board, and passes a sound one.
#include "board_check.h"
#include "field_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace fieldtest;

namespace {

// One way to spoil a board. The name also becomes the test's suffix, so it must be unique and made
// of letters and digits.
struct Breakage {
    const char* name;
    std::function<void(Playfield&)> breakIt;
    const char* found;  // part of the message
};

void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }

// Every case is a test of its own, so SetUp gives it a freshly prepared board and no breakage
// carries over.
class BoardCheck : public TestBoard, public ::testing::WithParamInterface<Breakage> {};

}  // namespace

TEST_F(TestBoard, ASoundBoardPasses) {
    field.show();
    boardcheck::Options o;
    // Taken after show(), so that the screen holds the board it is compared with.
    o.screen = headless::frame();
    EXPECT_EQ(boardcheck::problem(field, o), "");
}

TEST_P(BoardCheck, FindsTheBreakage) {
    field.show();
    // Breaking comes after show(), so the screen still holds the sound board, except where the
    // case itself draws on it.
    GetParam().breakIt(field);
    boardcheck::Options o;
    o.screen = headless::frame();
    // A checker that notices nothing returns an empty string, in which no part is found, so the
    // test fails. A different complaint fails too.
    EXPECT_NE(boardcheck::problem(field, o).find(GetParam().found), std::string::npos) << boardcheck::problem(field, o);
}

// The same flag can break different rules: a trail at (1, 1) lies on uncovered border, while at
// (9, 9) the cell is covered and only the player is lacking. The ^= 1 changes the pixel whatever
// its value was.
INSTANTIATE_TEST_SUITE_P(
    Breakages, BoardCheck,
    ::testing::Values(
        Breakage{"CoveredBorder", [](Playfield& f) { f.at(0, 5) = CELL_COVERED; }, "on the border is covered"},
        Breakage{"CaptureFlagLeft", [](Playfield& f) { f.at(9, 9) |= CELL_VISITED; }, "keeps capture flags"},
        Breakage{"TrailOnLand", [](Playfield& f) { f.at(1, 1) |= CELL_TRAIL; }, "is not covered"},
        Breakage{"MarkWithoutPlayer", [](Playfield& f) { f.at(1, 1) |= CELL_PLAYER; }, "marks a player not there"},
        Breakage{"CountOff", [](Playfield& f) { ++f.uncoveredCount; }, "interior cells uncovered"},
        Breakage{"TrailWithoutPlayer", [](Playfield& f) { f.at(9, 9) |= CELL_TRAIL; }, "trail cells without a player"},
        Breakage{"CanvasOff", [](Playfield& f) { f.canvas.at(40, 40) = 200; }, "canvas of cell"},
        Breakage{"CanvasOutsideTheGrid", [](Playfield& f) { f.canvas.at(1, 1) ^= 1; }, "canvas outside the grid"},
        Breakage{"ScreenOff", [](Playfield& f) { f.fillCellOnScreen(Point(9, 9), 200); }, "screen of cell"}),
    [](const auto& p) { return std::string(p.param.name); });
