// The high-score file through loading, the high-score screen (insertion, the
// table drawn, the name typed, the save) and the game object's final save.
//
// Input: the player's score (4 bytes) and level (2 bytes); one byte whose low
// bits give how many key words (2 bytes each, at most 16) are typed into the
// name field and whose top bit says there is no file at all; then the bytes of
// tarvolk.dat, any number of them.
#include "core/keyboard.h"
#include "game/game.h"
#include "game/highscores.h"
#include "harness.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr std::size_t HEADER = 7;

void tableBytes(const HighScoreEntry (&t)[HIGH_SCORE_ENTRIES], std::uint8_t* out) {
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        std::uint8_t* r = out + 16 * i;
        const auto s = static_cast<std::uint32_t>(t[i].score);
        const auto l = static_cast<std::uint16_t>(t[i].level);
        for (int b = 0; b < 4; ++b) r[b] = static_cast<std::uint8_t>(s >> (8 * b));
        r[4] = static_cast<std::uint8_t>(l);
        r[5] = static_cast<std::uint8_t>(l >> 8);
        std::memcpy(r + 6, t[i].name, HIGH_SCORE_NAME_BYTES);
    }
}

using Bytes = std::vector<std::uint8_t>;

bool sameName(const HighScoreEntry& a, const HighScoreEntry& b) {
    const std::size_t n = strnlen(a.name, HIGH_SCORE_NAME_BYTES);
    return n == strnlen(b.name, HIGH_SCORE_NAME_BYTES) && std::memcmp(a.name, b.name, n) == 0;
}

// Types the name: one key word per poll of the name field, which sleeps 1 ms
// per empty poll; every other wait gets Enter, never Esc (that would quit).
struct Typist {
    std::vector<KeyWord> keys;
    std::size_t next = 0;
    std::uint64_t lastClock = 0;
    bool done = false;

    void operator()() {
        const std::uint64_t now = headless::now();
        const std::uint64_t delta = now - lastClock;
        lastClock = now;
        if (headless::keysWaiting() != 0) return;
        if (delta == 1 && !done) {
            const KeyWord k = next < keys.size() ? keys[next++] : KEY_ENTER;
            done = k == KEY_ENTER || k == KEY_ESC;
            headless::pushKey(k);
        } else if (delta > 1) {
            headless::pushKey(KEY_ENTER);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::makeWorkDir();
    fuzz::writePicturesFile(PICTURES_FILE, 3);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InWorkDir inWorkDir;
    std::uint8_t head[HEADER] = {};
    std::memcpy(head, data, std::min(size, HEADER));
    std::size_t at = std::min(size, HEADER);
    const auto score =
        static_cast<std::int32_t>(head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24);
    const auto level = static_cast<std::int16_t>(head[4] | head[5] << 8);
    const bool noFile = head[6] & 0x80;
    Typist typist;
    for (int i = 0; i < (head[6] & 0x0F) && at + 1 < size; ++i, at += 2)
        typist.keys.push_back(static_cast<KeyWord>(data[at] | data[at + 1] << 8));
    const std::uint8_t* file = data + at;
    const std::size_t fileSize = size - at;

    std::remove(HIGH_SCORE_FILE);
    if (!noFile) {
        FILE* f = std::fopen(HIGH_SCORE_FILE, "wb");
        FUZZ_CHECK(f, "cannot write the high-score file");
        if (fileSize) std::fwrite(file, 1, fileSize, f);
        std::fclose(f);
    }

    fuzz::freshMachine();
    auto* game = new Game;

    // Loading: the file's first 160 bytes, zeros for what it does not hold.
    std::uint8_t expected[HIGH_SCORE_FILE_BYTES] = {};
    if (!noFile) std::memcpy(expected, file, std::min<std::size_t>(fileSize, HIGH_SCORE_FILE_BYTES));
    std::uint8_t loaded[HIGH_SCORE_FILE_BYTES];
    tableBytes(game->highScores, loaded);
    for (int i = 0; i < HIGH_SCORE_FILE_BYTES; ++i)
        FUZZ_CHECK(loaded[i] == expected[i], "loaded byte %d is %02x, the file's %02x", i, loaded[i], expected[i]);

    HighScoreEntry before[HIGH_SCORE_ENTRIES];
    std::memcpy(before, game->highScores, sizeof before);
    int p = -1;
    if (score > before[HIGH_SCORE_ENTRIES - 1].score)
        while (!(before[++p].score < score)) {
        }

    game->score = score;
    game->level = level;
    headless::setKeyHook(std::ref(typist));
    game->showHighScores();
    headless::setKeyHook(nullptr);

    // The table: the new entry at p, the entries below moved down one place.
    const HighScoreEntry* t = game->highScores;
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        const int from = p < 0 || i < p ? i : i - 1;
        if (i == p) {
            FUZZ_CHECK(t[i].score == score && t[i].level == level, "new entry %d", i);
            FUZZ_CHECK(strnlen(t[i].name, HIGH_SCORE_NAME_BYTES) < HIGH_SCORE_NAME_BYTES, "new name unended");
        } else {
            FUZZ_CHECK(
                t[i].score == before[from].score && t[i].level == before[from].level && sameName(t[i], before[from]),
                "entry %d is not the old entry %d", i, from);
        }
    }

    std::uint8_t now[HIGH_SCORE_FILE_BYTES];
    tableBytes(game->highScores, now);
    if (p >= 0 && score != 0) {
        const std::vector<std::uint8_t> saved = fixtures::readFile<Bytes>(HIGH_SCORE_FILE);
        FUZZ_CHECK(saved.size() == HIGH_SCORE_FILE_BYTES && std::memcmp(saved.data(), now, sizeof now) == 0,
                   "the named entry's save holds %zu bytes, not the table", saved.size());
    }
    delete game;
    const std::vector<std::uint8_t> last = fixtures::readFile<Bytes>(HIGH_SCORE_FILE);
    FUZZ_CHECK(last.size() == HIGH_SCORE_FILE_BYTES && std::memcmp(last.data(), now, sizeof now) == 0,
               "the last save holds %zu bytes, not the table", last.size());
    return 0;
}
