/*
 * Checks the gauges and the status line by what they leave in the frame. For gauges, barRows
 * reduces the bar to one colour per row, with a row of margin at both ends, and the tests paint
 * the rows they want into a list of the same layout. For the status line, whole frames are
 * compared, so anything drawn outside its fields fails too. Gauges and status lines carry state
 * from call to call, so the order of reset, setValue and update, or of showing and expiring a
 * message, is part of what is tested.
 */
#include "display/hud.h"

#include "expected_frame.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace displaytest;

namespace {

// The colour of each row of a bar from one row above it to one below; -1 where
// a row is not one colour across the bar's width.
std::vector<int> barRows(const Gauge& g) {
    std::vector<int> rows;
    // Bar row i lands at index i + 1, so the list has length + 2 entries; expectRows and emptyBar
    // rely on the same shift.
    for (int i = -1; i <= g.length; ++i) {
        const int y = g.y + i;
        // Margin rows that fall off the screen count as untouched, which keeps pixel from reading
        // outside the frame.
        int colour = y >= 0 && y < SCREEN_H ? pixel(g.x, y) : UNTOUCHED;
        for (int c = 1; c < g.width; ++c)
            if (y >= 0 && y < SCREEN_H && pixel(g.x + c, y) != colour) colour = -1;
        rows.push_back(colour);
    }
    return rows;
}

// Rows from..to of the bar (inclusive) in colour, then the rest as painted by want.
void expectRows(std::vector<int>& want, int from, int to, int colour) {
    for (int i = from; i <= to; ++i) want[static_cast<std::size_t>(i + 1)] = colour;
}

// An unfilled bar has colour 2 in its rows, and the two margin rows keep the marker colour.
std::vector<int> emptyBar(const Gauge& g) {
    std::vector<int> rows(static_cast<std::size_t>(g.length + 2), 2);
    rows.front() = rows.back() = UNTOUCHED;
    return rows;
}

// One of the 188 rows stands for about 160 units here, and a mark of 0 means no marker.
Gauge timerGauge() { return Gauge(317, 8, 188, 3, 30000, 0); }
// The mark 0.7 falls at 0.7 * 188 = 131.6 rows and shows as rows 131 to 133.
Gauge captureGauge() { return Gauge(0, 8, 188, 3, 1, 0.7); }

}  // namespace

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::resetGlobals();
        fillFrame(UNTOUCHED);
    }
};

TEST_F(Hud, ResetPaintsEmptyBarAndMarker) {
    struct Case {
        Gauge gauge;
        int markFrom, markTo;  // -1: no marker
    } cases[] = {
        {captureGauge(), 131, 133},
        {timerGauge(), -1, -1},
        {Gauge(100, 20, 10, 2, 10, 5), 5, 6},  // a whole-number marker is two rows thick
    };
    // Taken by reference, since reset and the checks after it work on the gauge's own state.
    for (Case& c : cases) {
        Expected none;
        EXPECT_EQ(frameCopy(), none.pixels) << "construction draws nothing";
        c.gauge.reset();
        std::vector<int> want = emptyBar(c.gauge);
        if (c.markFrom >= 0) expectRows(want, c.markFrom, c.markTo, 1);
        EXPECT_EQ(barRows(c.gauge), want) << "gauge at x " << c.gauge.x;
        // Looks at the column beside the bar for spill: the one to the left, or for a bar at x 0
        // the first one to the right.
        EXPECT_EQ(pixel(c.gauge.x - 1 < 0 ? c.gauge.x + c.gauge.width : c.gauge.x - 1, c.gauge.y), UNTOUCHED);
        EXPECT_EQ(c.gauge.value, 0);
        EXPECT_EQ(c.gauge.lastDrawn, 0);
        // Refills the frame, so that the next case can again check that construction draws
        // nothing.
        SetUp();
    }
}

TEST_F(Hud, UpdatePaintsOnlyFromTheRowItLastReached) {
    Gauge g = captureGauge();
    g.reset();
    g.setValue(0.1);
    g.update();
    std::vector<int> want = emptyBar(g);
    // 0.1 * 188 = 18.8, and a partly reached row is painted whole, so rows 0 to 18 are filled.
    expectRows(want, 0, 18, 4);
    expectRows(want, 131, 133, 1);
    EXPECT_EQ(barRows(g), want);

    // Wipes rows 0 to 17, so that repainting them would show. The next update has to start in row
    // 18, where 18.8 ended, and reach row 37, since 0.2 * 188 = 37.6.
    for (int i = 0; i < 18; ++i) hLine(0, static_cast<std::int16_t>(8 + i), 3, UNTOUCHED);
    g.setValue(0.2);
    g.update();
    expectRows(want, 0, 17, UNTOUCHED);
    expectRows(want, 18, 37, 4);
    EXPECT_EQ(barRows(g), want);
    EXPECT_EQ(g.lastDrawn, 0.2);
}

TEST_F(Hud, FillPaintsOverTheMarker) {
    Gauge g = captureGauge();
    g.reset();
    g.setValue(0.8);
    g.update();
    std::vector<int> want = emptyBar(g);
    // 0.8 * 188 = 150.4, so the fill runs through rows 131 to 133, and update does not draw the
    // marker again.
    expectRows(want, 0, 150, 4);
    EXPECT_EQ(barRows(g), want);
}

TEST_F(Hud, LowerValueRepaintsFromTheTopAndNeverErases) {
    Gauge g = captureGauge();
    g.reset();
    g.setValue(0.5);
    g.update();
    // 0.5 * 188 is exactly 94, so rows 0 to 93 were filled. Wiping them tells the rows painted by
    // the lower value from those left alone: had update erased the rest, rows 38 to 93 would have
    // colour 2.
    for (int i = 0; i < 94; ++i) hLine(0, static_cast<std::int16_t>(8 + i), 3, UNTOUCHED);
    g.setValue(0.2);
    g.update();
    std::vector<int> want = emptyBar(g);
    expectRows(want, 0, 37, 4);
    expectRows(want, 38, 93, UNTOUCHED);
    expectRows(want, 131, 133, 1);
    EXPECT_EQ(barRows(g), want);
}

TEST_F(Hud, ValuesPastTheMaximumStayInsideTheBar) {
    // 31030 would reach row 194; the margin row below the bar shows whether the fill stops at row
    // 187.
    for (double v : {30000.0, 30030.0, 31030.0}) {
        Gauge g = timerGauge();
        g.reset();
        g.setValue(v);
        g.update();
        std::vector<int> want = emptyBar(g);
        expectRows(want, 0, 187, 4);
        EXPECT_EQ(barRows(g), want) << v;
        SetUp();
    }
    Gauge g = timerGauge();
    g.reset();
    // With one gauge kept through all the values, the row to start from also lies past the end of
    // the bar after 30030.
    for (double v : {29990.0, 30000.0, 30030.0, 31030.0}) {
        g.setValue(v);
        g.update();
    }
    std::vector<int> want = emptyBar(g);
    expectRows(want, 0, 187, 4);
    EXPECT_EQ(barRows(g), want);
}

TEST_F(Hud, NegativeValueNeverPaintsAboveTheBar) {
    Gauge g = timerGauge();
    g.reset();
    // -3000 corresponds to -18.8 rows. If the next update started there, it would paint above the
    // bar, where the upper margin row would show it.
    g.setValue(-3000);
    g.update();
    g.setValue(1000);  // 6.3 rows
    g.update();
    std::vector<int> want = emptyBar(g);
    expectRows(want, 0, 6, 4);
    EXPECT_EQ(barRows(g), want);
}

TEST_F(Hud, LivesSquares) {
    struct Case {
        std::int16_t lives;
        int squares;
    } cases[] = {{5, 5}, {1, 1}, {0, 0}, {-3, 0}, {9, 7}};
    for (const Case& c : cases) {
        StatusLine status;
        status.showLives(c.lives);
        Expected want;
        want.fill(0, 0, 42, 8, 0);
        // Squares go on after the strip is cleared, because from the sixth on they reach past its
        // 42 columns: the seventh covers x 46 to 49. Counts are held to 0 to 7.
        for (int k = 0; k < c.squares; ++k) want.fill(10 + 6 * k, 0, 4, 4, 5);
        EXPECT_EQ(frameCopy(), want.pixels) << c.lives << " lives";
        SetUp();
    }
}

TEST_F(Hud, ScoreRightAlignedInEightCells) {
    struct Case {
        std::int32_t score;
        const char* text;
    } cases[] = {
        {1234, "    1234"},
        {0, "       0"},
        {-56, "     -56"},
        {12345678, "12345678"},
    };
    for (const Case& c : cases) {
        StatusLine status;
        status.showScore(c.score);
        Expected want;
        want.fill(42, 0, 100, 8, 0);
        // Eight cells of 9 pixels start at x 55, the last at 118. The padding spaces are drawn
        // too, but look the same as the cleared strip.
        want.text(55, 0, c.text, 1);
        EXPECT_EQ(frameCopy(), want.pixels) << c.score;
        SetUp();
    }
}

TEST_F(Hud, MessageRightAlignedInColourFive) {
    for (const char* text : {"C-O-O-L!", "SORRY...", "ABCDEFGHIJKLMNOPQR"}) {
        StatusLine status;
        // Set beforehand to prove that showMessage takes the flag back to 0.
        status.messageCleared = 1;
        status.showMessage(77, text);
        EXPECT_EQ(status.messageTime, 77);
        EXPECT_EQ(status.messageCleared, 0);
        Expected want;
        want.fill(150, 0, 170, 8, 0);
        // The text ends at the right edge whatever its length: 8 characters start at 320 - 72 =
        // 248, and 18 characters at 158, still inside the cleared field.
        want.text(320 - 9 * static_cast<int>(std::strlen(text)), 0, text, 5);
        EXPECT_EQ(frameCopy(), want.pixels) << text;
        SetUp();
    }
}

// The age must exceed 1500, so exactly 1500 keeps the message. It is a 32-bit difference that
// wraps, which lets a message expire properly across the overflow of the clock, while a negative
// age keeps it.
TEST_F(Hud, MessageExpiresAfter1500) {
    struct Case {
        std::int32_t shown, now;
        bool erased;
    } cases[] = {
        {1000, 2500, false},
        {1000, 2501, true},
        {1000, 999, false},  // the caller's clock started again
        {1000, -5, false},
        {INT_MAX - 100, INT_MIN + 2000, true},  // the difference wraps to 2101
        {INT_MIN + 10, INT_MAX, false},         // wraps to -11
    };
    for (const Case& c : cases) {
        StatusLine status;
        EXPECT_EQ(status.messageTime, 0);
        EXPECT_EQ(status.messageCleared, 0);
        status.showMessage(c.shown, "SORRY...");
        const std::vector<std::uint8_t> shown = frameCopy();
        status.expireMessage(c.now);
        EXPECT_EQ(status.messageCleared, c.erased ? 1 : 0) << c.shown << " to " << c.now;
        if (c.erased) {
            Expected want;
            want.fill(150, 0, 170, 8, 0);
            EXPECT_EQ(frameCopy(), want.pixels) << c.shown << " to " << c.now;
        } else {
            EXPECT_EQ(frameCopy(), shown) << c.shown << " to " << c.now;
        }
        SetUp();
    }
}

TEST_F(Hud, ClearedMessageIsNotErasedAgain) {
    StatusLine status;
    status.showMessage(1000, "C-O-O-L!");
    status.expireMessage(2501);
    hLine(150, 3, 170, UNTOUCHED);  // something drawn there since
    const std::vector<std::uint8_t> before = frameCopy();
    // The age is now 8000, so only messageCleared keeps the line just drawn from being erased.
    status.expireMessage(9000);
    EXPECT_EQ(frameCopy(), before);

    // Unlike expireMessage, clearMessage erases even when the flag is already set.
    status.clearMessage();
    Expected want;
    want.fill(150, 0, 170, 8, 0);
    EXPECT_EQ(frameCopy(), want.pixels);
    EXPECT_EQ(status.messageCleared, 1);
}
