// The high-score table: ten 16-byte records, best first, kept byte for byte
// in tarvolk.dat (little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int HIGH_SCORE_ENTRIES = 10;
constexpr int HIGH_SCORE_NAME_BYTES = 10;
constexpr int HIGH_SCORE_FILE_BYTES = 160;
extern const char* const HIGH_SCORE_FILE;

struct HighScoreEntry {
    std::int32_t score;
    std::int16_t level;
    char name[HIGH_SCORE_NAME_BYTES];
};
static_assert(sizeof(HighScoreEntry) == 16, "the record is 16 bytes in memory and on disk");

// Reads up to 160 bytes into the table; a missing file gives a blank table, a
// short one fills the table as far as it goes and leaves the rest as it was.
void loadHighScores(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path);
// Writes the table through a temporary file renamed over the old one, so a
// crash or a full disk never leaves a cut table. Reports a failure on stderr.
bool saveHighScoreTable(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path);

// Where a score goes: the first entry with a lower score, or -1 when the score
// does not beat the tenth entry.
int highScoreInsertionPoint(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], std::int32_t score);
// Moves entries p to 8 down one place and makes entry p the new result with an
// empty name.
void insertHighScore(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], int p, std::int32_t score,
                     std::int16_t level);
// The name as a string, never read past its ten bytes.
void highScoreName(const HighScoreEntry& e, char (&out)[HIGH_SCORE_NAME_BYTES + 1]);
