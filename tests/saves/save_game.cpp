// One game's part in the concurrent-save test: loads the table of the folder
// given as a game does at its start, says so with one byte on stdout, waits
// for one byte on stdin, then enters its result (score, name) and saves. With
// a fifth argument "nobody" it first becomes that ordinary user, for whom a
// folder's permissions count.
#include "game/highscores.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "nobody") == 0)) return 64;
    if (argc == 5 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 65;
    if (::chdir(argv[1]) != 0) return 64;
    HighScoreFile file(HIGH_SCORE_FILE);
    HighScoreEntry table[HIGH_SCORE_ENTRIES];
    file.load(table);
    char go = 0;
    if (::write(STDOUT_FILENO, "r", 1) != 1 || ::read(STDIN_FILENO, &go, 1) != 1) return 1;
    const auto score = static_cast<std::int32_t>(std::atol(argv[2]));
    const int p = highScoreInsertionPoint(table, score);
    if (p < 0) return 2;
    insertHighScore(table, p, score, 1);
    std::strncpy(table[p].name, argv[3], HIGH_SCORE_NAME_BYTES);
    return file.save(table) ? 0 : 1;
}
