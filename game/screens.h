// The screens between the levels and around the game, as free functions for
// the Game's screens and for tests that draw the screen they expect.
#pragma once

#include <cstdint>

// The message screens: black, one line of text near the middle.
void showMessageScreen(const char* text, std::uint8_t colour);
// How long a message screen stays up at least before the next palette change.
constexpr int MESSAGE_HOLD_MS = 1500;
// How long the fatal message waits for a key before the program ends.
constexpr std::int16_t FATAL_HOLD_MS = 3000;
