/*
 * Drives the keyboard calls with scripted key presses on the headless clock, whose exact readings
 * are compared. Pressed keys wait in a buffer: latchedKey moves them to a latch that keeps the
 * latest one, while pollKey takes them from the buffer and leaves the latch alone.
 */
#include "core/keyboard.h"

#include "platform/headless/headless.h"
#include "reset.h"

#include <gtest/gtest.h>

class Keyboard : public ::testing::Test {
protected:
    // The state is global, and the times expected below count from a clock at 0.
    void SetUp() override { fixtures::resetGlobals(); }
};

TEST_F(Keyboard, LatchHoldsUntilAnotherKeyOrFlush) {
    headless::pushKey(KEY_RIGHT);
    EXPECT_EQ(latchedKey(), KEY_RIGHT);
    EXPECT_EQ(latchedKey(), KEY_RIGHT);
    headless::pushKey(KEY_UP);
    EXPECT_EQ(latchedKey(), KEY_UP);
    flushKeys();
    EXPECT_EQ(latchedKey(), 0);
}

TEST_F(Keyboard, PollTakesOnceAndLeavesLatch) {
    headless::pushKey(KEY_LEFT);
    // Called for its effect: KEY_LEFT moves to the latch, so the poll below finds only KEY_SPACE.
    latchedKey();
    headless::pushKey(KEY_SPACE);
    EXPECT_EQ(pollKey(), KEY_SPACE);
    EXPECT_EQ(pollKey(), 0);
    EXPECT_EQ(lastKeyValue(), KEY_LEFT);
}

TEST_F(Keyboard, WaitKeyIgnoresEarlierKeysAndLatches) {
    headless::pushKey(KEY_ESC);
    headless::pushKeyAt(500, KEY_ENTER);
    EXPECT_EQ(waitKey(), KEY_ENTER);
    EXPECT_GE(headless::now(), 500u);
    EXPECT_EQ(latchedKey(), KEY_ENTER);
}

TEST_F(Keyboard, WaitKeyTimedGivesUpAfterItsLimitEachTime) {
    headless::pushKey(KEY_ESC);  // before the call: discarded
    EXPECT_EQ(waitKeyTimed(1000), 0);
    EXPECT_EQ(headless::now(), 1000u);
    EXPECT_EQ(waitKeyTimed(1000), 0);
    EXPECT_EQ(headless::now(), 2000u);
    // A limit of zero or less returns at once and leaves the clock at 2000.
    EXPECT_EQ(waitKeyTimed(0), 0);
    EXPECT_EQ(waitKeyTimed(-5), 0);
    EXPECT_EQ(headless::now(), 2000u);
    headless::pushKeyAt(2300, KEY_SPACE);
    EXPECT_EQ(waitKeyTimed(1000), KEY_SPACE);
    EXPECT_LT(headless::now(), 2400u);
}

TEST_F(Keyboard, CtrlBreakWordIsConsumedAndClearsLatch) {
    headless::pushKey(KEY_UP);
    latchedKey();
    // This word equals the "no key" result, so only the emptied buffer shows that it was taken.
    headless::pushKey(0x0000);
    EXPECT_EQ(latchedKey(), 0);
    EXPECT_EQ(headless::keysWaiting(), 0u);
}

TEST_F(Keyboard, BufferHoldsFifteenAndDropsTheRest) {
    // The words run from 0x1E61 to 0x1E74; none is 0, so the loop below stops only at an empty
    // buffer.
    for (int i = 0; i < 20; ++i) headless::pushKey(static_cast<KeyWord>(0x1E61 + i));
    int taken = 0;
    while (pollKey() != 0) ++taken;
    EXPECT_EQ(taken, 15);
}

TEST_F(Keyboard, WaitsEndWhenTheKeyComes) {
    headless::pushKeyAt(95, KEY_SPACE);
    EXPECT_EQ(waitKey(), KEY_SPACE);
    EXPECT_EQ(headless::now(), 95u);
    headless::pushKeyAt(132, KEY_UP);
    EXPECT_EQ(waitKeyTimed(1000), KEY_UP);
    EXPECT_EQ(headless::now(), 132u);
}
