// --record and --replay, the same for the window and the simulator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ReplayOptions {
    std::string record;  // file to record into, or empty
    std::string replay;  // file to play back, or empty
};

// From the program's early option scan, in the folder the game runs in and
// before the game object reads its high-score table: opens the replay to be
// played and gives the game the table it was recorded with, in a private
// folder, so that the player's own table is neither read nor written.
// Whatever is wrong with the replay is told by startReplay.
void openReplayEarly(const std::string& path);

// Starts recording to path, in the folder the game runs in, once the game
// object has read its table; false with a message.
bool startRecordingTo(const std::string& path, std::optional<std::uint32_t> seed, std::string& error);

// Starts what the options ask for, in the folder the game runs in (its
// pictures file is part of what a replay must match). seed is the seed given
// on the command line, if any; the result is the seed the game is to use.
// On failure: a message and status 64 (bad use) or 65 (a replay refused).
std::optional<std::uint32_t> startReplay(const char* program, const ReplayOptions& options,
                                         std::optional<std::uint32_t> seed);
