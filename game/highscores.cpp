#include "game/highscores.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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
        table[i].score = static_cast<std::int32_t>(static_cast<std::uint32_t>(r[0]) |
                                                   static_cast<std::uint32_t>(r[1]) << 8 |
                                                   static_cast<std::uint32_t>(r[2]) << 16 |
                                                   static_cast<std::uint32_t>(r[3]) << 24);
        table[i].level = static_cast<std::int16_t>(r[4] | r[5] << 8);
        std::memcpy(table[i].name, r + 6, HIGH_SCORE_NAME_BYTES);
    }
}

}  // namespace

void loadHighScores(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        for (HighScoreEntry& e : table) {
            e.score = 0;
            e.level = 0;
            e.name[0] = 0;
        }
        return;
    }
    unsigned char bytes[HIGH_SCORE_FILE_BYTES];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    fromBytes(bytes, n, table);
}

bool saveHighScoreTable(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], const char* path) {
    unsigned char bytes[HIGH_SCORE_FILE_BYTES];
    toBytes(table, bytes);
    const std::string tmp = std::string(path) + ".tmp";
    const char* why = nullptr;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
    } else {
        std::size_t done = 0;
        while (done < sizeof bytes && !why) {
            const ssize_t w = ::write(fd, bytes + done, sizeof bytes - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) why = w < 0 ? std::strerror(errno) : "short write";
            else done += static_cast<std::size_t>(w);
        }
        if (!why && ::fsync(fd) != 0) why = std::strerror(errno);
        if (::close(fd) != 0 && !why) why = std::strerror(errno);
        if (!why && std::rename(tmp.c_str(), path) != 0) why = std::strerror(errno);
        if (why) ::unlink(tmp.c_str());
    }
    if (why) {
        std::fprintf(stderr, "tarvolk: cannot save the high scores to %s: %s\n", path, why);
        return false;
    }
    return true;
}

int highScoreInsertionPoint(const HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], std::int32_t score) {
    if (score <= table[HIGH_SCORE_ENTRIES - 1].score) return -1;
    for (int p = 0; p < HIGH_SCORE_ENTRIES; ++p)
        if (table[p].score < score) return p;
    return -1;  // not reached: the tenth entry is lower
}

void insertHighScore(HighScoreEntry (&table)[HIGH_SCORE_ENTRIES], int p, std::int32_t score,
                     std::int16_t level) {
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
