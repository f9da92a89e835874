// The high-score table: ten 16-byte records, best first, kept byte for byte
// in tarvolk.dat (little-endian).
#pragma once

#include "storage/files.h"

#include <cstddef>
#include <cstdint>
#include <string>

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

// What reading the table file found.
enum class TableRead { Read, Missing, Unreadable };

// Reads up to 160 bytes into the table; a missing file gives a blank table, a
// short one fills the table as far as it goes and leaves the rest as it was.
// A file that is there but cannot be read (no permission, a folder, a FIFO)
// also gives a blank table; why goes to *why when asked for. Never blocks.
TableRead loadHighScores(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path, std::string* why = nullptr);
// Writes the table through a new temporary file renamed over the old one, so
// a crash or a full disk never leaves a cut table. Reports a failure on stderr.
// notice, when given, gets a short line for the player on failure.
bool saveHighScoreTable(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path,
                        std::string* notice = nullptr);

// The table file as one game sees it. Saves of games sharing a folder take
// turns, and each first looks at the file again: when another game changed
// it, this game's own new entries go into that table instead of writing its
// stale copy over it. A file that could not be read is never written.
class HighScoreFile {
public:
    explicit HighScoreFile(const char* path) : path_(path) {}
    // Loads into a blank table; an unreadable file is reported once on stderr.
    void load(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES]);
    // Saves the table; afterwards the table is what the file holds. A failed
    // save leaves table and file as they were. When another game holds the
    // lock for longer than lockWaitMs, the save goes on without it.
    bool save(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES]);
    // What the last save has to tell the player beyond stderr, in a short
    // line; empty when all went well.
    const std::string& notice() const { return notice_; }
    void setLockWait(int ms) { lockWaitMs_ = ms; }

private:
    std::string path_;
    std::string notice_;
    int lockWaitMs_ = files::FolderLock::WAIT_MS;
    bool blocked_ = false;  // the file was there but unreadable: leave it alone
    // What was there when last read or written: present, and its first bytes.
    bool seenPresent_ = false;
    std::string seen_;
};

// Where a score goes: the first entry with a lower score, or -1 when the score
// does not beat the tenth entry.
int highScoreInsertionPoint(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], std::int32_t score);
// Moves entries p to 8 down one place and makes entry p the new result with an
// empty name.
void insertHighScore(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], int p, std::int32_t score, std::int16_t level);
// The name as a string, never read past its ten bytes.
void highScoreName(const HighScoreEntry& e, char (&out)[HIGH_SCORE_NAME_BYTES + 1]);
