// The two tables the save loop writes in turn, and their bytes on disk.
#pragma once

#include "game/highscores.h"

#include <array>
#include <cstring>

namespace saves {

// Table A holds scores 1000..100 and names "A0".."A9"; table B differs from
// it in every record, so a file mixing the two is told from both.
inline void makeTable(char which, HighScoreEntry (&t)[HIGH_SCORE_ENTRIES]) {
    std::memset(t, 0, sizeof t);
    const int base = which == 'A' ? 1000 : 70000;
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        t[i].score = base - 100 * i;
        t[i].level = static_cast<std::int16_t>(which == 'A' ? i + 1 : 40 - i);
        const char* tail = which == 'A' ? "-alpha" : "-beta";
        t[i].name[0] = which;
        t[i].name[1] = static_cast<char>('0' + i);
        std::memcpy(t[i].name + 2, tail, std::strlen(tail) + 1);
    }
}

using Bytes = std::array<unsigned char, HIGH_SCORE_FILE_BYTES>;

inline Bytes tableBytes(char which) {
    HighScoreEntry t[HIGH_SCORE_ENTRIES];
    makeTable(which, t);
    Bytes b{};
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        unsigned char* r = b.data() + 16 * i;
        const auto s = static_cast<std::uint32_t>(t[i].score);
        for (int k = 0; k < 4; ++k) r[k] = static_cast<unsigned char>(s >> (8 * k));
        r[4] = static_cast<unsigned char>(static_cast<std::uint16_t>(t[i].level));
        r[5] = static_cast<unsigned char>(static_cast<std::uint16_t>(t[i].level) >> 8);
        std::memcpy(r + 6, t[i].name, HIGH_SCORE_NAME_BYTES);
    }
    return b;
}

}  // namespace saves
