#include "game/highscores.h"

#include "storage/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

const char* const HIGH_SCORE_FILE = "tarvolk.dat";

namespace {

void toBytes(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], unsigned char* out) {
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        unsigned char* r = out + 16 * i;
        const auto s = static_cast<std::uint32_t>(table[i].score);
        const auto l = static_cast<std::uint16_t>(table[i].level);
        r[0] = static_cast<unsigned char>(s);
        r[1] = static_cast<unsigned char>(s >> 8);
        r[2] = static_cast<unsigned char>(s >> 16);
        r[3] = static_cast<unsigned char>(s >> 24);
        r[4] = static_cast<unsigned char>(l);
        r[5] = static_cast<unsigned char>(l >> 8);
        std::memcpy(r + 6, table[i].name, HIGH_SCORE_NAME_BYTES);
    }
}

void fromBytes(const unsigned char* in, std::size_t n, HighScoreEntry (&table)[HIGH_SCORE_ENTRIES]) {
    unsigned char all[HIGH_SCORE_FILE_BYTES];
    toBytes(table, all);
    std::memcpy(all, in, n);  // the bytes not read keep what the table held
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        const unsigned char* r = all + 16 * i;
        table[i].score =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(r[0]) | static_cast<std::uint32_t>(r[1]) << 8 |
                                      static_cast<std::uint32_t>(r[2]) << 16 | static_cast<std::uint32_t>(r[3]) << 24);
        table[i].level = static_cast<std::int16_t>(r[4] | r[5] << 8);
        std::memcpy(table[i].name, r + 6, HIGH_SCORE_NAME_BYTES);
    }
}

// Reads the first 160 bytes (fewer when the file is shorter).
TableRead readTableFile(const char* path, std::string& bytes, std::string* why) {
    bytes.clear();
    files::Opened f = files::openForReading(path);
    if (!f) {
        if (why) *why = f.error;
        return f.missing ? TableRead::Missing : TableRead::Unreadable;
    }
    char buf[HIGH_SCORE_FILE_BYTES];
    const long n = files::readUpTo(f.fd, buf, sizeof buf);
    const int err = errno;
    ::close(f.fd);
    if (n < 0) {
        if (why) *why = std::strerror(err);
        return TableRead::Unreadable;
    }
    bytes.assign(buf, static_cast<std::size_t>(n));
    return TableRead::Read;
}

bool sameEntry(const HighScoreEntry& a, const HighScoreEntry& b) {
    return a.score == b.score && a.level == b.level &&
           strnlen(a.name, HIGH_SCORE_NAME_BYTES) == strnlen(b.name, HIGH_SCORE_NAME_BYTES) &&
           std::memcmp(a.name, b.name, strnlen(a.name, HIGH_SCORE_NAME_BYTES)) == 0;
}

// The entries of table that before does not hold, best first: what this game
// added since it last saw the file. Counted, so a result equal to one already
// there is still told apart.
std::vector<HighScoreEntry> newEntries(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES],
                                       const HighScoreEntry (&before)[HIGH_SCORE_ENTRIES]) {
    bool used[HIGH_SCORE_ENTRIES] = {};
    std::vector<HighScoreEntry> added;
    for (const HighScoreEntry& e : table) {
        bool found = false;
        for (int i = 0; i < HIGH_SCORE_ENTRIES && !found; ++i)
            if (!used[i] && sameEntry(e, before[i])) used[i] = found = true;
        if (!found) added.push_back(e);
    }
    return added;
}

// Puts the entries table gained since the file held seen into the table the
// file holds now, and makes that the table.
void addNewEntries(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const std::string& seen, const std::string& now) {
    HighScoreEntry before[HIGH_SCORE_ENTRIES] = {};
    fromBytes(reinterpret_cast<const unsigned char*>(seen.data()), seen.size(), before);
    HighScoreEntry merged[HIGH_SCORE_ENTRIES] = {};
    fromBytes(reinterpret_cast<const unsigned char*>(now.data()), now.size(), merged);
    for (const HighScoreEntry& e : newEntries(table, before)) {
        const int p = highScoreInsertionPoint(merged, e.score);
        if (p < 0) continue;
        insertHighScore(merged, p, e.score, e.level);
        std::memcpy(merged[p].name, e.name, HIGH_SCORE_NAME_BYTES);
    }
    std::memcpy(table, merged, sizeof table);
}

}  // namespace

TableRead loadHighScores(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path, std::string* why) {
    std::string bytes;
    const TableRead r = readTableFile(path, bytes, why);
    if (r != TableRead::Read) {
        for (HighScoreEntry& e : table) {
            e.score = 0;
            e.level = 0;
            e.name[0] = 0;
        }
        return r;
    }
    fromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), table);
    return r;
}

bool saveHighScoreTable(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path, std::string* notice) {
    unsigned char bytes[HIGH_SCORE_FILE_BYTES];
    toBytes(table, bytes);
    std::string error;
    if (!files::replaceFile(
            path, [&](std::FILE* f) { return files::writeAll(f, bytes, sizeof bytes); }, error)) {
        std::fprintf(stderr, "tarvolk: cannot save the high scores: %s\n", error.c_str());
        // The reason is what follows the file's name.
        if (notice) notice->assign("High scores not saved: " + error.substr(error.rfind(": ") + 2));
        return false;
    }
    return true;
}

void HighScoreFile::load(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES]) {
    std::string why;
    const TableRead r = readTableFile(path_.c_str(), seen_, &why);
    seenPresent_ = r == TableRead::Read;
    std::memset(table, 0, sizeof table);
    if (r == TableRead::Read) {
        fromBytes(reinterpret_cast<const unsigned char*>(seen_.data()), seen_.size(), table);
    } else if (r == TableRead::Unreadable) {
        blocked_ = true;
        std::fprintf(stderr,
                     "tarvolk: cannot read the high scores in %s (%s); playing with a blank table, "
                     "which will not be saved over that file\n",
                     path_.c_str(), why.c_str());
    }
}

bool HighScoreFile::save(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES]) {
    notice_.clear();
    if (blocked_) {
        notice_ = "High scores not saved: " + path_ + " cannot be read";
        return false;
    }
    files::FolderLock lock(path_, lockWaitMs_);
    if (lock.held()) {
        files::removeStaleTemporaries(path_);
    } else {
        // The save goes on: the merge below still keeps every entry the
        // file holds, and a stopped game must not cost this one its score.
        std::fprintf(stderr, "tarvolk: %s; saving the high scores without waiting for it\n", lock.error().c_str());
        if (lock.timedOut()) notice_ = "Another game held the high scores: saved without waiting";
    }
    std::string now, why;
    const TableRead r = readTableFile(path_.c_str(), now, &why);
    if (r == TableRead::Unreadable) {
        blocked_ = true;
        std::fprintf(stderr,
                     "tarvolk: cannot save the high scores: %s can no longer be read (%s); "
                     "it is left as it is\n",
                     path_.c_str(), why.c_str());
        return false;
    }
    const bool present = r == TableRead::Read;
    // Another game saved since: keep its table and add ours to it. Should the
    // write fail, the table goes back to what this game had, so that the
    // next save still tells its own entries from the other game's.
    HighScoreEntry own[HIGH_SCORE_ENTRIES];
    std::memcpy(own, table, sizeof own);
    if (present != seenPresent_ || now != seen_) addNewEntries(table, seen_, now);
    if (!saveHighScoreTable(table, path_.c_str(), &notice_)) {
        std::memcpy(table, own, sizeof own);
        return false;
    }
    unsigned char bytes[HIGH_SCORE_FILE_BYTES];
    toBytes(table, bytes);
    seen_.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
    seenPresent_ = true;
    return true;
}

int highScoreInsertionPoint(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], std::int32_t score) {
    if (score <= table[HIGH_SCORE_ENTRIES - 1].score) return -1;
    for (int p = 0; p < HIGH_SCORE_ENTRIES; ++p)
        if (table[p].score < score) return p;
    return -1;  // not reached: the tenth entry is lower
}

void insertHighScore(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], int p, std::int32_t score, std::int16_t level) {
    for (int i = HIGH_SCORE_ENTRIES - 2; i >= p; --i) {
        table[i + 1].score = table[i].score;
        table[i + 1].level = table[i].level;
        // The name is copied as a string, but never past its field.
        const std::size_t n = strnlen(table[i].name, HIGH_SCORE_NAME_BYTES);
        std::memcpy(table[i + 1].name, table[i].name, n);
        if (n < HIGH_SCORE_NAME_BYTES) table[i + 1].name[n] = 0;
    }
    table[p].score = score;
    table[p].level = level;
    table[p].name[0] = 0;
}

void highScoreName(const HighScoreEntry& e, char (&out)[HIGH_SCORE_NAME_BYTES + 1]) {
    const std::size_t n = strnlen(e.name, HIGH_SCORE_NAME_BYTES);
    std::memcpy(out, e.name, n);
    out[n] = 0;
}
