// The name entry field of the high-score screen, with its animated block
// cursor drawn from the font's cursor frames.
#pragma once

#include <cstdint>

// Polls of the name entry between two cursor frames.
constexpr std::int16_t CURSOR_STEP_CALLS = 351;

// Counts a call; every 351st call draws the next cursor frame at (x, y).
void cursorTick(std::int16_t x, std::int16_t y);

// Lets the player type up to maxLen characters into buffer (room for
// maxLen + 1 bytes) in cells of 9 pixels from x = 9 * column; Enter or Esc
// finish. Returns buffer, zero-terminated.
char* enterName(std::int16_t column, std::int16_t y, char* buffer, std::int16_t maxLen);

// The cursor animation's state lives for the whole run; tests start it afresh.
void resetCursorForTests();
