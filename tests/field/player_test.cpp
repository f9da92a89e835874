/*
 * Drives the player with queued keys and checks its velocity, trail, captures and clean-up on
 * deletion. A move takes at most one waiting key, and the last key read stays latched until
 * another key or a flush replaces it. Trail and land state lag behind the position: a cell is
 * dealt with by the move that begins on it, so a trail closes one move after the player lands. The
 * run() helpers pair keys with moves, and the tests compare the field, canvas and screen
 * afterwards.
 */
#include "field/player.h"

#include "field_helpers.h"
#include "field/sprites.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fieldtest;

namespace {

// A key with no meaning for movement, used to show that it is read and latched but leaves the
// velocity alone.
constexpr KeyWord KEY_A = 0x1E61;
constexpr MoveResult ON = MoveResult::GoOn;
constexpr MoveResult HIT = MoveResult::Hit;

// Copies the trail in list order, oldest cell first, so a comparison checks the order as well as
// the cells.
std::vector<Point> trailOf(const Player& p) {
    std::vector<Point> cells;
    for (ListIterator<Point> it(p.trail.first()); it.current(); it.advance()) cells.push_back(*it.item());
    return cells;
}

class PlayerTest : public TestBoard {
protected:
    // One move per entry; a nonzero entry is pressed just before its move.
    std::vector<MoveResult> run(Player& p, const std::vector<KeyWord>& keys) {
        std::vector<MoveResult> results;
        for (KeyWord k : keys) {
            if (k) headless::pushKey(k);
            results.push_back(p.move());
        }
        return results;
    }
    // Presses the key before the first move only; the later moves run on the latched key. moves
    // must be at least 1, since keys[0] is written without a check.
    std::vector<MoveResult> run(Player& p, KeyWord first, int moves) {
        std::vector<KeyWord> keys(static_cast<std::size_t>(moves), 0);
        keys[0] = first;
        return run(p, keys);
    }
};

}  // namespace

TEST_F(PlayerTest, ANewPlayerIsUnseenUntilItsFirstMove) {
    field.show();
    const Scene before(field);
    Player p(&field, Point(30, 0));
    EXPECT_TRUE(Scene(field) == before);
    EXPECT_EQ(p.velocity, Point(0, 0));
    EXPECT_EQ(p.onLand, 1);
    EXPECT_TRUE(p.trail.isEmpty());

    // With no key and zero velocity the move stays in place, but it still sets the flag and draws
    // the sprite.
    EXPECT_EQ(p.move(), ON);
    EXPECT_EQ(p.position, Point(30, 0));
    EXPECT_EQ(field.get(30, 0), CELL_PLAYER);
    EXPECT_TRUE(screenShowsSprite(Point(30, 0), PLAYER_FRAMES[0]));
}

TEST_F(PlayerTest, KeysSetTheVelocityOnLand) {
    struct Case {
        KeyWord key;
        Point before, after, end;
    };
    const Case cases[] = {
        {KEY_UP, {0, 0}, {0, -1}, {20, 0}},   {KEY_DOWN, {0, 0}, {0, 1}, {20, 2}},
        {KEY_LEFT, {0, 0}, {-1, 0}, {19, 1}}, {KEY_RIGHT, {0, 0}, {1, 0}, {21, 1}},
        {KEY_LEFT, {1, 0}, {-1, 0}, {19, 1}},  // on land a reverse is allowed
        {KEY_UP, {0, 1}, {0, -1}, {20, 0}},   {KEY_SPACE, {1, 0}, {0, 0}, {20, 1}},
        {KEY_A, {-1, 0}, {-1, 0}, {19, 1}},   {0, {0, 1}, {0, 1}, {20, 2}},
    };
    for (const Case& c : cases) {
        // Drops the key latched by the previous case. The last row expects 0 from lastKeyValue()
        // and would otherwise find KEY_A there.
        flushKeys();
        field.prepare(picture.get());
        Player p(&field, Point(20, 1));
        p.velocity = c.before;
        if (c.key) headless::pushKey(c.key);
        EXPECT_EQ(p.move(), ON);
        EXPECT_EQ(p.velocity, c.after) << std::hex << c.key;
        EXPECT_EQ(p.position, c.end) << std::hex << c.key;
        EXPECT_EQ(field.get(c.end.x, c.end.y) & CELL_PLAYER, CELL_PLAYER);
        EXPECT_EQ(lastKeyValue(), c.key);
    }
}

TEST_F(PlayerTest, ALatchedArrowKeepsMovingAndAnEdgeStopsWithTheKeyStillLatched) {
    Player p(&field, Point(72, 0));
    run(p, KEY_RIGHT, 3);
    EXPECT_EQ(p.position, Point(75, 0));
    EXPECT_EQ(field.get(72, 0) & CELL_PLAYER, 0);
    // Column 76 is the last one: the first of these moves reaches it, and the others are stopped
    // there with the velocity set to zero.
    run(p, 0, 3);
    EXPECT_EQ(p.position, Point(76, 0));
    EXPECT_EQ(p.velocity, Point(0, 0));
    EXPECT_EQ(lastKeyValue(), KEY_RIGHT);
    run(p, KEY_UP, 2);
    EXPECT_EQ(p.position, Point(76, 0));
    run(p, KEY_DOWN, 1);
    EXPECT_EQ(p.position, Point(76, 1));
}

TEST_F(PlayerTest, AtSeaAnArrowAgainstTheMotionStopsAndFlushes) {
    struct Case {
        Point velocity;
        KeyWord key;
        Point after;
        bool flushed;
    };
    const Case cases[] = {
        {{1, 0}, KEY_LEFT, {0, 0}, true},   {{-1, 0}, KEY_RIGHT, {0, 0}, true}, {{0, 1}, KEY_UP, {0, 0}, true},
        {{0, -1}, KEY_DOWN, {0, 0}, true},  {{1, 0}, KEY_UP, {0, -1}, false},   {{1, 0}, KEY_DOWN, {0, 1}, false},
        {{0, 1}, KEY_LEFT, {-1, 0}, false}, {{0, 1}, KEY_DOWN, {0, 1}, false},
    };
    for (const Case& c : cases) {
        flushKeys();
        field.prepare(picture.get());
        Player p(&field, Point(40, 20));
        // Set by hand because a new player counts as on land, where a reverse is allowed and
        // nothing would be flushed.
        p.onLand = 0;
        p.velocity = c.velocity;
        headless::pushKey(c.key);
        headless::pushKey(KEY_A);  // still waiting when the move reads the key
        EXPECT_EQ(p.move(), ON);
        EXPECT_EQ(p.velocity, c.after);
        EXPECT_EQ(p.position, Point(40 + c.after.x, 20 + c.after.y));
        EXPECT_EQ(lastKeyValue(), c.flushed ? 0 : c.key);
        // A flush drops the waiting KEY_A along with the latched arrow. Without one, the move has
        // taken only the arrow and KEY_A is still queued.
        EXPECT_EQ(headless::keysWaiting(), c.flushed ? 0u : 1u);
        // Empties the queue so that KEY_A does not outlive its case.
        while (pollKey()) {
        }
    }
}

TEST_F(PlayerTest, StoppedAtSeaASecondPressTurnsIntoTheTrailAndCostsALife) {
    Player p(&field, Point(1, 20));
    EXPECT_EQ(run(p, KEY_RIGHT, 3), (std::vector<MoveResult>{ON, ON, ON}));
    EXPECT_EQ(p.position, Point(4, 20));
    EXPECT_EQ(run(p, {KEY_LEFT}), std::vector<MoveResult>{ON});
    EXPECT_EQ(p.velocity, Point(0, 0));
    EXPECT_EQ(p.position, Point(4, 20));
    // The velocity is already zero, so the second Left is no longer a reverse and is obeyed. It
    // points at (3, 20), a trail cell, and the move reports a hit without leaving (4, 20).
    EXPECT_EQ(run(p, {KEY_LEFT}), std::vector<MoveResult>{HIT});
    EXPECT_EQ(trailOf(p), (std::vector<Point>{{2, 20}, {3, 20}, {4, 20}}));
}

TEST_F(PlayerTest, StandingStillAtSeaLaysOneTrailCellOnce) {
    Player p(&field, Point(1, 20));
    run(p, KEY_RIGHT, 2);
    ASSERT_EQ(p.position, Point(3, 20));
    // The player's own cell (3, 20) joins the trail while it stands there. The further moves find
    // it already laid and add no duplicate.
    EXPECT_EQ(run(p, {KEY_SPACE, 0, 0, 0}), (std::vector<MoveResult>{ON, ON, ON, ON}));
    EXPECT_EQ(p.position, Point(3, 20));
    EXPECT_EQ(trailOf(p), (std::vector<Point>{{2, 20}, {3, 20}}));
    EXPECT_EQ(field.get(3, 20), CELL_COVERED | CELL_TRAIL | CELL_PLAYER);
}

TEST_F(PlayerTest, TrailJoinsOneMoveLateAndClosesTheMoveAfterLanding) {
    field.show();
    // No ball object exists here: the capture goes by the flags in the cells, so this bit alone
    // keeps its region from being uncovered.
    field.at(50, 20) |= CELL_SEA_BALL;  // holds the right-hand sea
    Player p(&field, Point(30, 1));

    run(p, KEY_DOWN, 1);  // land cell (30, 1) never joins
    EXPECT_EQ(p.position, Point(30, 2));
    EXPECT_EQ(p.onLand, 1);
    EXPECT_TRUE(p.trail.isEmpty());

    run(p, 0, 1);
    EXPECT_EQ(p.onLand, 0);
    EXPECT_EQ(trailOf(p), std::vector<Point>{Point(30, 2)});
    EXPECT_EQ(field.get(30, 2), CELL_COVERED | CELL_TRAIL);
    EXPECT_EQ(field.get(30, 3), CELL_COVERED | CELL_PLAYER);
    EXPECT_TRUE(canvasBlockIs(field, Point(30, 2), TRAIL_COLOUR));
    EXPECT_TRUE(screenBlockIs(Point(30, 2), TRAIL_COLOUR));

    // The player goes from row 3 to row 44. Rows 2 to 43 have then been left behind, which makes
    // 42 trail cells, while the landing itself waits for the next move.
    run(p, 0, 41);  // onto the bottom border: nothing closes yet
    EXPECT_EQ(p.position, Point(30, 44));
    EXPECT_EQ(p.onLand, 0);
    EXPECT_EQ(p.trail.size(), 42);
    EXPECT_EQ(field.uncoveredCount, 0);

    EXPECT_EQ(run(p, 0, 1), std::vector<MoveResult>{ON});
    EXPECT_EQ(p.position, Point(30, 44));
    EXPECT_EQ(p.velocity, Point(0, 0));
    EXPECT_EQ(lastKeyValue(), 0);
    EXPECT_EQ(p.onLand, 1);
    EXPECT_TRUE(p.trail.isEmpty());
    // The trail runs down column 30, so the sea on its left is columns 2 to 29, 28 wide and 42
    // high: 42 + 1176 = 1218 cells.
    EXPECT_EQ(field.uncoveredCount, 42 + 28 * 42);  // trail and the left-hand sea
    for (std::int16_t y = 2; y <= 43; ++y) {
        EXPECT_EQ(field.get(30, y), 0);
        EXPECT_TRUE(canvasShowsPicture(field, Point(30, y)));
        EXPECT_TRUE(screenShowsCanvas(field, Point(30, y)));
    }

    // Closing the trail flushed the latched Down key and zeroed the velocity, so moves without a
    // new key have nothing to act on.
    run(p, 0, 3);  // stays put until a new key
    EXPECT_EQ(p.position, Point(30, 44));
}

TEST_F(PlayerTest, LandingMoveAppliesTheKeyFirstAndStillClosesWhenItFacesTheTrail) {
    // An uncovered interior cell L = (40, 20) to land on.
    setCovered(Point(40, 20), false);
    field.uncoverCell(Point(40, 20));
    field.uncoveredCount = 1;
    field.at(60, 30) |= CELL_SEA_BALL;
    Player p(&field, Point(39, 20));
    // The path goes (39, 21), (40, 21), (40, 20), leaving the trail (39, 20), (39, 21), (40, 21).
    // The player is on land now, but onLand changes only in the next move.
    EXPECT_EQ(run(p, {KEY_DOWN, KEY_RIGHT, KEY_UP}), (std::vector<MoveResult>{ON, ON, ON}));
    ASSERT_EQ(p.position, Point(40, 20));
    EXPECT_EQ(p.onLand, 0);

    // Left faces the first trail cell (39, 20).
    EXPECT_EQ(run(p, {KEY_LEFT}), std::vector<MoveResult>{HIT});
    EXPECT_EQ(p.position, Point(40, 20));
    EXPECT_TRUE(p.trail.isEmpty());
    // One cell was open before and the three trail cells are added. The trail encloses no sea of
    // its own, and the ball flag at (60, 30) holds the rest.
    EXPECT_EQ(field.uncoveredCount, 1 + 3);
    EXPECT_EQ(countCells(field, CELL_TRAIL), 0);
}

TEST_F(PlayerTest, EscQuitsAndChangesNothing) {
    field.show();
    Player p(&field, Point(1, 20));
    run(p, KEY_RIGHT, 3);
    const Scene before(field);
    const Point position = p.position, velocity = p.velocity;
    headless::pushKey(KEY_ESC);
    headless::pushKey(KEY_UP);
    EXPECT_EQ(p.move(), MoveResult::Quit);
    EXPECT_TRUE(Scene(field) == before);
    EXPECT_EQ(p.position, position);
    EXPECT_EQ(p.velocity, velocity);
    // An ordinary move would have added (4, 20) as a third cell, so 2 shows that Esc returns
    // before the trail is touched.
    EXPECT_EQ(p.trail.size(), 2);
    EXPECT_EQ(lastKeyValue(), KEY_ESC);
    EXPECT_EQ(headless::keysWaiting(), 1u);
}

TEST_F(PlayerTest, DeathAtSeaPutsTheTrailBackUnderTheCover) {
    field.show();
    Mover* p = new Player(&field, Point(1, 20));
    for (int i = 0; i < 5; ++i) {
        if (i == 0) headless::pushKey(KEY_RIGHT);
        if (i == 3) headless::pushKey(KEY_DOWN);
        p->move();
    }
    ASSERT_EQ(p->position, Point(4, 22));
    // The trail holds (2, 20), (3, 20), (4, 20) and (4, 21). The player's own cell (4, 22) has not
    // joined yet, but deletion must restore it as well.
    ASSERT_EQ(countCells(field, CELL_TRAIL), 4);
    delete p;  // through the base, as a lost life does

    EXPECT_EQ(countCells(field, CELL_TRAIL | CELL_PLAYER), 0);
    EXPECT_EQ(countCells(field, CELL_COVERED), INTERIOR_CELLS);
    // Trail cells keep their covered flag until a capture, so a death changes no count.
    EXPECT_EQ(field.uncoveredCount, 0);
    for (Point q : {Point(2, 20), Point(3, 20), Point(4, 20), Point(4, 21), Point(4, 22)}) {
        EXPECT_TRUE(canvasBlockIs(field, q, COVER_COLOUR));
        EXPECT_TRUE(screenBlockIs(q, COVER_COLOUR));
    }
    EXPECT_TRUE(screenShowsCanvas(field, Point(1, 20)));
}

TEST_F(PlayerTest, DeathOnLandOnlyErasesTheSprite) {
    field.show();
    auto* p = new Player(&field, Point(30, 0));
    run(*p, KEY_RIGHT, 2);
    const Scene before(field);
    delete p;
    const Scene after(field);
    // The expected board is the earlier snapshot with one cell edited, so a change to some other
    // cell would fail the comparison too.
    std::vector<std::uint8_t> cells = before.cells;
    ASSERT_EQ(cells[32], CELL_PLAYER);
    cells[32] = 0;  // cell (32, 0)
    EXPECT_EQ(after.cells, cells);
    EXPECT_EQ(after.canvas, before.canvas);
    EXPECT_TRUE(screenShowsCanvas(field, Point(32, 0)));
}

TEST_F(PlayerTest, AnimationFramesRunOnAcrossPlayers) {
    const std::int16_t start = playerFrame;
    {
        Player p(&field, Point(30, 0));
        p.move();
        p.move();
    }
    // playerFrame is a global that cycles through 0, 1 and 2. From 0, two moves give 2, and two
    // more by the next player give 4 % 3 = 1, so neither constructing nor deleting a player resets
    // it.
    EXPECT_EQ(playerFrame, (start + 2) % 3);
    Player q(&field, Point(30, 0));
    q.move();
    q.move();
    EXPECT_EQ(playerFrame, (start + 4) % 3);
}
