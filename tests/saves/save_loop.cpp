// Saves tables B and A in turn into tarvolk.dat of the folder given, for ever,
// as the game saves its table. The crash test kills it at random moments.
// It writes one byte to stdout once it is about to start saving.
#include "tables.h"

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2 || ::chdir(argv[1]) != 0) return 64;
    HighScoreEntry a[HIGH_SCORE_ENTRIES];
    HighScoreEntry b[HIGH_SCORE_ENTRIES];
    saves::makeTable('A', a);
    saves::makeTable('B', b);
    HighScoreFile file(HIGH_SCORE_FILE);
    HighScoreEntry loaded[HIGH_SCORE_ENTRIES];
    file.load(loaded);
    if (::write(STDOUT_FILENO, "r", 1) != 1) return 1;
    for (;;) {
        if (!file.save(b)) return 1;
        if (!file.save(a)) return 1;
    }
}
