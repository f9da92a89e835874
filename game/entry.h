// The program's entry: start-up and the cycle of levels. Never returns.
#pragma once

#include <cstdint>
#include <optional>

class Game;

// The one game object of the program, in static storage.
extern Game game;

// seed: the random seed; the calendar time when none is given.
[[noreturn]] void runGame(std::optional<std::uint32_t> seed);
