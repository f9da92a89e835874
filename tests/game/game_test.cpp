/*
 * Runs whole levels without a real display and checks scoring, level set-up, the ways a level
 * ends, the timer, the window title and the message screens. Each test gets a new Game with reset
 * globals, a fixed random seed and a generated picture file. A level test calls startLevel(),
 * adjusts the state, installs a key hook and then calls runLevel(), which returns only when the
 * level has ended. The hook is therefore how a test acts or looks while the level runs, counting
 * by playStats.ticks and the virtual clock.
 */
#include "game/game.h"
#include "game/screens.h"

#include "core/keyboard.h"
#include "core/random.h"
#include "display/screen.h"
#include "fixtures.h"
#include "png_read.h"
#include "platform/headless/headless.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

class GameTest : public ::testing::Test {
protected:
    // The order matters: the globals and the seed must be in place, and the picture file written,
    // before the Game is built.
    void SetUp() override {
        fixtures::resetGlobals();
        seedRandom(7);
        fixtures::writePicturesFile("tarvolk.pic", 14);
        game = std::make_unique<Game>();
    }
    void TearDown() override { game.reset(); }

    // Removes the level's balls, so a test can place its own.
    void removeBalls() {
        // The list holds plain pointers, so the balls are deleted one by one before the list is
        // emptied. In between its entries dangle, and nothing may use them; the iterator only
        // steps along the list and does not touch the deleted balls.
        for (ListIterator<Mover*> it(game->first()); it.current(); it.advance()) delete *it.item();
        game->clear();
    }
    int ballCount() const { return game->size(); }

    // Presses Esc from the tick n ticks after now on (at most once per virtual
    // millisecond, so a flush still ends), and in any wait after deadlineMs.
    void escAfterTicks(std::uint64_t n, std::uint64_t deadlineMs = ~0ull) {
        const std::uint64_t start = playStats.ticks;
        // Shared storage, because the hook is still called after this function has returned. The
        // starting value matches no real time, so a first press at millisecond 0 is not held back.
        auto last = std::make_shared<std::uint64_t>(~0ull);
        headless::setKeyHook([=] {
            const bool due = playStats.ticks - start >= n || headless::now() >= deadlineMs;
            // Esc is queued only when no key is waiting, so keys never pile up.
            if (due && headless::keysWaiting() == 0 && *last != headless::now()) {
                *last = headless::now();
                headless::pushKey(KEY_ESC);
            }
        });
    }

    fixtures::TempDir dir;
    std::unique_ptr<Game> game;
};

}  // namespace

TEST(Scoring, GrowsWithTheSquareOfOneCapture) {
    struct Case {
        int cells, score;
    };
    // The expected scores agree with cells * cells / 540 rounded down: 23 cells give 529 / 540 =
    // 0, 24 give 576 / 540 = 1, and 1040 give 1081600 / 540 = 2002.
    for (const Case c : {Case{23, 0}, Case{24, 1}, Case{100, 18}, Case{200, 74}, Case{1039, 1999}, Case{1040, 2002},
                         Case{3066, 17408}})
        EXPECT_EQ(captureScore(c.cells), c.score) << c.cells << " cells";
    EXPECT_FALSE(captureScore(1039) > COOL_INCREMENT);
    EXPECT_TRUE(captureScore(1040) > COOL_INCREMENT);
}

TEST_F(GameTest, ConstructionWithoutFileGivesBlankTable) {
    EXPECT_EQ(game->level, 1);
    EXPECT_EQ(game->lives, 5);
    EXPECT_EQ(game->result, LEVEL_RUNNING);
    EXPECT_EQ(game->score, 0);
    // There is no player until startLevel() creates one.
    EXPECT_EQ(game->player, nullptr);
    for (const HighScoreEntry& e : game->highScores) {
        EXPECT_EQ(e.score, 0);
        EXPECT_EQ(e.level, 0);
        EXPECT_EQ(e.name[0], 0);
    }
}

TEST_F(GameTest, LevelsHaveTheirBallsAndPicture) {
    struct Case {
        std::int16_t level;
        int pictures;
        int balls;
        int picture;
    };
    // Pixel (100, 100) of picture k is 16k + 200 mod 249 + 7: it tells which was read.
    for (const Case c :
         {Case{1, 14, 3, 3}, Case{9, 14, 11, 11}, Case{10, 14, 12, 12}, Case{10, 5, 12, 4}, Case{1, 3, 3, 3}}) {
        // The Game was built while the file held 14 pictures, so the cases with 5 and 3 show that
        // startLevel() reads the file anew.
        fixtures::writePicturesFile("tarvolk.pic", c.pictures);
        game->startLevel(c.level);
        EXPECT_EQ(ballCount(), c.balls) << "level " << c.level;
        // A file without level pictures reads past its end: the key-filled picture.
        const int want = c.picture < c.pictures ? (c.picture * 16 + 200) % 249 + 7 : PICTURE_KEY;
        // Picture 4 gives (64 + 200) % 249 + 7 = 22 and picture 12 gives 150, so a wrong picture
        // shows up in this one pixel.
        EXPECT_EQ(game->picture->get(100, 100), want) << "level " << c.level << " of a file of " << c.pictures;
        int land = 0;
        for (ListIterator<Mover*> it(game->first()); it.current(); it.advance()) {
            Mover* m = *it.item();
            EXPECT_TRUE(m->velocity.x == 1 || m->velocity.x == -1);
            EXPECT_TRUE(m->velocity.y == 1 || m->velocity.y == -1);
            const bool covered = game->playfield.get(m->position.x, m->position.y) & CELL_COVERED;
            // The list holds balls only. A player in it would stand on the uncovered cell (30, 0)
            // and fail the check for covered cells below.
            if (dynamic_cast<LandBall*>(m)) {
                ++land;
                EXPECT_FALSE(covered);
            } else {
                EXPECT_TRUE(covered);
            }
        }
        // A level has one land ball and the rest are sea balls: level 1 has 1 and 2, level 10 has
        // 1 and 11.
        EXPECT_EQ(land, 1);
        EXPECT_EQ(game->player->position, Point(30, 0));
        EXPECT_EQ(game->result, LEVEL_RUNNING);
    }
}

TEST_F(GameTest, ScoreResetsOnlyOnLevelOne) {
    game->score = 500;
    game->startLevel(2);
    EXPECT_EQ(game->score, 500);
    game->startLevel(1);
    EXPECT_EQ(game->score, 0);
}

// Positions come in list order, so two results are equal only if the balls are the same in number
// and order.
std::vector<Point> ballPositions(Game& g) {
    std::vector<Point> out;
    for (ListIterator<Mover*> it(g.first()); it.current(); it.advance()) out.push_back((*it.item())->position);
    return out;
}

TEST_F(GameTest, CompletionAtMoreThanSeventyPercentBeforeBallsMove) {
    struct Case {
        std::int16_t uncovered;
        bool cleared;
    };
    // Of 3066 interior cells, 2146 are 69.99% and 2147 are 70.03%, so these two counts lie on
    // either side of the limit.
    for (const Case c : {Case{2146, false}, Case{2147, true}}) {
        game->startLevel(1);
        game->playfield.uncoveredCount = c.uncovered;
        const auto before = ballPositions(*game);
        const std::uint64_t ticks = playStats.ticks;
        // Esc in tick 3 ends a level still running; a reveal's wait ends later.
        escAfterTicks(3, headless::now() + 10000);
        game->runLevel();
        EXPECT_EQ(game->result, c.cleared ? LEVEL_CLEARED : LEVEL_QUIT) << c.uncovered;
        if (c.cleared) {
            // The first tick already completes the level, so the hook's tick condition is not met
            // and only its deadline can end the reveal.
            EXPECT_EQ(playStats.ticks - ticks, 1u);
            EXPECT_EQ(ballPositions(*game), before) << "no ball moves in the completing tick";
        }
    }
}

TEST_F(GameTest, EscQuitsWithoutBallsMovingOrLivesLost) {
    game->startLevel(1);
    const auto before = ballPositions(*game);
    // Esc arrives in the first tick. The balls stay where they were, which shows that the player's
    // move comes before theirs and that quitting skips them.
    escAfterTicks(1);
    game->runLevel();
    EXPECT_EQ(game->result, LEVEL_QUIT);
    EXPECT_EQ(game->lives, 5);
    EXPECT_EQ(ballPositions(*game), before);
    EXPECT_NE(game->player, nullptr);
}

// While a level is played the window's title tells its state; between levels
// it tells nothing.
TEST_F(GameTest, TitleTellsTheLevelWhilePlaying) {
    struct Case {
        std::int16_t lives;
        const char* title;
    };
    for (const Case c : {Case{4, "level 3, 0%, 4 lives, 12840"}, Case{1, "level 3, 0%, 1 life, 12840"}}) {
        game->startLevel(3);
        // Set after startLevel(), and on level 3, because level 1 would reset the score.
        game->score = 12840;
        game->lives = c.lives;
        auto seen = std::make_shared<std::string>();
        const std::uint64_t start = playStats.ticks;
        // Takes the title once, in tick 2, and presses Esc from tick 3 on. The text is captured
        // through a shared pointer because the hook stays installed after this pass of the loop
        // ends.
        headless::setKeyHook([seen, start] {
            if (playStats.ticks - start == 2 && seen->empty()) *seen = headless::status();
            if (playStats.ticks - start >= 3 && headless::keysWaiting() == 0) headless::pushKey(KEY_ESC);
        });
        game->runLevel();
        EXPECT_EQ(*seen, c.title);
        EXPECT_EQ(headless::status(), "") << "the level has ended";
    }
}

TEST_F(GameTest, TimerWrapsOnThe1001stTickAndBringsALandBall) {
    game->startLevel(1);
    // With no balls left nothing can hit the waiting player, and the one ball found at the end
    // must be the timer's.
    removeBalls();
    const std::uint64_t start = playStats.ticks;
    escAfterTicks(1002);  // 1001 full ticks, then Esc
    game->runLevel();
    ASSERT_EQ(playStats.ticks - start, 1002u) << "1001 full ticks and the quitting one";
    ASSERT_EQ(ballCount(), 1);
    Mover* ball = *ListIterator<Mover*>(game->first()).item();
    EXPECT_NE(dynamic_cast<LandBall*>(ball), nullptr);
    // The wrap in tick 1001 sets the timer back to zero, and the tick that quits adds nothing to
    // it.
    EXPECT_EQ(game->timer, 0.0);
}

TEST_F(GameTest, LostLifeAddsASecondToTheTimerAndANewPlayer) {
    game->startLevel(1);
    removeBalls();
    // A land ball that steps onto the player's start cell on the first tick.
    game->append(new LandBall(&game->playfield, Point(31, 1), Point(-1, -1)));
    // Allows one full tick, in which the ball hits, and quits in the second before anything else
    // can happen.
    escAfterTicks(2);
    game->runLevel();
    EXPECT_EQ(game->lives, 4);
    // The full tick adds 30 and the lost life 1000.
    EXPECT_EQ(game->timer, 1030.0);
    ASSERT_NE(game->player, nullptr);
    EXPECT_EQ(game->player->position, Point(30, 0));
}

TEST_F(GameTest, LastLifeEndsTheGame) {
    game->startLevel(1);
    removeBalls();
    game->lives = 1;
    game->append(new LandBall(&game->playfield, Point(31, 1), Point(-1, -1)));
    // Needs no Esc hook, since losing the last life ends the level by itself.
    game->runLevel();
    EXPECT_EQ(game->result, LEVEL_GAME_OVER);
    EXPECT_EQ(game->lives, 0);
    // The pointer must be cleared along with the player, or the next startLevel() would find a
    // deleted object.
    EXPECT_EQ(game->player, nullptr);
    game->startLevel(1);  // creates the player without deleting anything
    EXPECT_NE(game->player, nullptr);
}

TEST_F(GameTest, MessageScreensPlaceTheirText) {
    struct Case {
        std::function<void()> show;
        const char* text;
        int x;
        std::uint8_t colour;
    };
    const Case cases[] = {
        {[&] { game->showLevelBanner(1); }, "level 1", 127, 5},
        {[&] { game->showLevelBanner(10); }, "level 10", 123, 5},
        {[&] { game->showGameOver(); }, "Game over", 120, 5},
        {[&] { game->showCongratulations(); }, "Congratulations", 99, 1},
    };
    for (const Case& c : cases) {
        c.show();
        const std::uint8_t* f = headless::frame();
        const int n = static_cast<int>(std::strlen(c.text));
        int ink = 0, outside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::uint8_t v = f[x + 320 * y];
                // Characters are 9 pixels wide and 8 high. "level 1" takes 7 * 9 = 63 columns, 127
                // to 189, in rows 98 to 105.
                const bool inText = y >= 98 && y < 106 && x >= c.x && x < c.x + 9 * n;
                if (v == c.colour && inText) ++ink;
                if (v != 0 && !inText) ++outside;
            }
        EXPECT_GT(ink, 0) << c.text;
        EXPECT_EQ(outside, 0) << c.text;
        const std::uint8_t* pal = headless::palette();
        for (int i = 0; i < 256; ++i) {
            // Checks the first of each entry's three components. Entries 1 to 7 are lit, which
            // takes in both text colours used above, 5 and 1.
            const int want = (i >= 1 && i <= 7) ? 63 : 0;
            ASSERT_EQ(pal[3 * i], want) << c.text << " entry " << i;
        }
    }
}

TEST_F(GameTest, MessageScreenHoldsTheNextPaletteChange) {
    game->showGameOver();
    const std::uint64_t shown = headless::now();
    setDacEntry(9, 1, 2, 3);
    // The message call returns without waiting the hold out; the next palette change waits for
    // whatever is left of it.
    EXPECT_GE(headless::now(), shown + MESSAGE_HOLD_MS);
    const std::uint64_t later = headless::now();
    setDacEntry(9, 1, 2, 3);
    EXPECT_EQ(headless::now(), later) << "the hold is spent once";
}

// What is drawn while a message is held back (the last player's clean-up at a
// level start) is not presented, not even in a shot, until the hold ends.
TEST_F(GameTest, NothingDrawnDuringAMessageHoldIsShown) {
    platform::openGraphics();
    const std::uint64_t t0 = headless::now();
    // Scheduled before the message goes up, so that the shot falls within the hold and after the
    // square below is drawn.
    headless::scheduleShot(t0 + 500, "held.png");
    showMessageScreen("level 2", 5);
    // Counted after the message has been presented, so only later presentations make a difference.
    const std::uint64_t shown = headless::presentations();
    for (int y = 40; y < 44; ++y)
        for (int x = 40; x < 44; ++x) platform::frame()[x + SCREEN_W * y] = 5;  // a stray square
    platform::sleepMs(1000);
    EXPECT_EQ(headless::presentations(), shown) << "the square was presented during the hold";
    fixtures::IndexedImage held;
    ASSERT_TRUE(fixtures::readIndexedPng("held.png", held));
    // The square has the same colour as the text, so counting colour 5 could not tell them apart.
    // This pixel lies inside the square and away from the message.
    EXPECT_EQ(held.pixels[41 + SCREEN_W * 41], 0) << "the shot shows the square";
    EXPECT_NE(std::count(held.pixels.begin(), held.pixels.end(), 5), 0) << "the shot lacks the message";
    // The hold outlasts the first second but must be over by the end of this one, when the
    // held-back drawing is presented.
    platform::sleepMs(1000);
    EXPECT_GT(headless::presentations(), shown) << "the hold never ended";
}
