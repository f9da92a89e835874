/*
 * Checks the high score table from its ordering rules up to the screen that asks for a name. The
 * first tests work on ten entries in memory, where highScoreInsertionPoint picks a place and
 * insertHighScore shifts the rest down. The next group goes through 160-byte files: loading
 * several lengths, saving, and merging what two HighScoreFile objects write in turn, each loaded
 * before it saves. The last group runs a Game with scripted keys and looks at the file it leaves.
 * File names are relative, so a TempDir has to exist before anything is read or written.
 */
#include "game/highscores.h"

#include "core/keyboard.h"
#include "fixtures.h"
#include "game/game.h"
#include "platform/common.h"
#include "platform/headless/headless.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <utility>
#include <sys/resource.h>
#include <vector>

namespace {

using Table = HighScoreEntry[HIGH_SCORE_ENTRIES];

// Fills from the top with levels counting from 1 and names P0 to P9, so an entry that has moved
// can still be recognised by its name. Entries past the end of the list and name bytes after the
// terminator keep what they held, which is why callers pass a zeroed table. The list may hold ten
// scores at most.
void fill(Table& t, std::initializer_list<std::int32_t> scores) {
    int i = 0;
    for (std::int32_t s : scores) {
        t[i].score = s;
        t[i].level = static_cast<std::int16_t>(i + 1);
        t[i].name[0] = 'P';
        t[i].name[1] = static_cast<char>('0' + i);
        t[i].name[2] = 0;
        ++i;
    }
}

using Bytes = std::vector<unsigned char>;

// The table holds exactly these scores and names, best first.
void expectTable(const Table& t, const std::pair<std::int32_t, const char*> (&want)[HIGH_SCORE_ENTRIES]) {
    for (int i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
        EXPECT_EQ(t[i].score, want[i].first) << i;
        EXPECT_STREQ(t[i].name, want[i].second) << i;
    }
}

}  // namespace

// A score must beat an entry to go above it, so an equal one goes below: 400 ties with index 5 and
// gets 6. At the bottom, 51 beats the last 50 and gets 9, while 50 itself only ties and gets -1,
// meaning no place.
TEST(HighScores, InsertionPoint) {
    Table t{};
    fill(t, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
    struct Case {
        std::int32_t score;
        int p;
    };
    for (const Case c :
         {Case{1000, 0}, Case{650, 3}, Case{550, 4}, Case{400, 6}, Case{51, 9}, Case{50, -1}, Case{10, -1}})
        EXPECT_EQ(highScoreInsertionPoint(t, c.score), c.p) << c.score;
}

TEST(HighScores, InsertMovesDownAndDropsTheTenth) {
    Table t{};
    fill(t, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
    // Index 4 is where 550 belongs. The old 500 moves from 4 to 5 with its name P4, the 100 from 8
    // to 9, and the 50 falls off the end. The new entry's name starts empty, ready for typing.
    insertHighScore(t, 4, 550, 3);
    EXPECT_EQ(t[3].score, 600);
    EXPECT_EQ(t[4].score, 550);
    EXPECT_EQ(t[4].level, 3);
    EXPECT_EQ(t[4].name[0], 0);
    EXPECT_EQ(t[5].score, 500);
    EXPECT_STREQ(t[5].name, "P4");
    EXPECT_EQ(t[9].score, 100);
}

TEST(HighScores, NamesWithoutZeroByteStayInTheirField) {
    Table t{};
    fill(t, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
    // Ten letters fill the name field to its last byte, and the next entry's score follows
    // directly in memory. A copy that looked for a terminator would run on into that score, so
    // highScoreName has to stop at the field's length and add the zero itself, hence the extra
    // byte in out.
    std::memcpy(t[0].name, "ABCDEFGHIJ", 10);  // no terminator
    char out[HIGH_SCORE_NAME_BYTES + 1];
    highScoreName(t[0], out);
    EXPECT_STREQ(out, "ABCDEFGHIJ");
    insertHighScore(t, 0, 1000, 1);
    EXPECT_EQ(std::memcmp(t[1].name, "ABCDEFGHIJ", 10), 0);
    EXPECT_EQ(t[2].score, 800) << "the neighbour is untouched";
}

TEST(HighScores, FilesOfEverySize) {
    fixtures::TempDir dir;
    std::vector<unsigned char> bytes(200);
    // Byte i holds i + 1, so the values run from 1 to 200 and none is zero. A zero in the loaded
    // table therefore stands for a byte the file did not have.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i + 1);
    struct Case {
        std::size_t size;
    };
    // The lengths cover an empty file, one ending inside the first entry's level (5), one a byte
    // short (159), an exact one, and one with 40 bytes too many, which are ignored.
    for (const Case c : {Case{0}, Case{5}, Case{159}, Case{160}, Case{200}}) {
        fixtures::writeFile("scores", Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.size)));
        Table t{};
        loadHighScores(t, "scores");
        unsigned char seen[160];
        std::memcpy(seen, t, 160);  // the record is its own file layout
        for (std::size_t i = 0; i < 160; ++i)
            ASSERT_EQ(seen[i], i < c.size ? bytes[i] : 0) << "size " << c.size << " byte " << i;
    }
    Table missing;
    // Filled with 0x55 so that the zeros checked below can come only from loadHighScores, which
    // clears the table even when there is no file.
    std::memset(missing, 0x55, sizeof missing);
    loadHighScores(missing, "no-such-file");
    for (const HighScoreEntry& e : missing) {
        EXPECT_EQ(e.score, 0);
        EXPECT_EQ(e.level, 0);
        EXPECT_EQ(e.name[0], 0);
    }
}

TEST(HighScores, SaveIsLittleEndianAndAtomic) {
    fixtures::TempDir dir;
    Table t{};
    // The first score has four different bytes, so their order shows in the file: 04 comes first
    // and 01 fourth. The last entry starts at 9 * 16 = 144, where -1 gives 0xFF.
    fill(t, {0x01020304, 2, 1, 0, 0, 0, 0, 0, 0, -1});
    ASSERT_TRUE(saveHighScoreTable(t, "scores"));
    auto b = fixtures::readFile<Bytes>("scores");
    ASSERT_EQ(b.size(), 160u);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(b[4], 1);  // level 1
    EXPECT_EQ(b[6], 'P');
    EXPECT_EQ(b[144], 0xFF);
    // The temporary name must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists("scores.tmp"));
}

TEST(HighScores, FailedSaveKeepsTheOldFileAndSaysSo) {
    fixtures::TempDir dir;
    Table t{};
    fill(t, {5});
    // A folder under the target name makes the save fail whoever runs the test, since a file
    // cannot replace a folder even for root.
    std::filesystem::create_directory("dir.dat");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveHighScoreTable(t, "dir.dat"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot save the high scores: cannot write dir.dat: "),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory("dir.dat"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1) << "no temporary is left";
}

// Two games in one folder, each with the table it loaded at its start: the
// later save keeps what the earlier one wrote.
TEST(HighScores, GamesSavingInTurnKeepEachOthersEntries) {
    fixtures::TempDir dir;
    Table start{};
    fill(start, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
    ASSERT_TRUE(saveHighScoreTable(start, "scores"));

    // Both load before either saves, so each starts from the same table and neither has seen the
    // other's entry.
    HighScoreFile fileA("scores"), fileB("scores");
    Table a, b;
    fileA.load(a);
    fileB.load(b);
    auto enter = [](Table& t, std::int32_t score, const char* name) {
        const int p = highScoreInsertionPoint(t, score);
        // An ASSERT in a lambda leaves only the lambda, so the test itself would go on after a
        // failure here.
        ASSERT_GE(p, 0);
        insertHighScore(t, p, score, 7);
        std::strncpy(t[p].name, name, HIGH_SCORE_NAME_BYTES);
    };
    enter(a, 650, "alice");
    ASSERT_TRUE(fileA.save(a));
    enter(b, 650, "bob");   // equal score: goes below alice's
    enter(b, 150, "bob2");  // made bob's table, but not the merged one
    // The file now has alice at 3, and bob's 650 goes in at 4. That pushes the 100 out and leaves
    // 200 in last place, so bob2's 150 no longer gets in.
    ASSERT_TRUE(fileB.save(b));
    EXPECT_TRUE(fileA.save(a)) << "a save with nothing new keeps bob's entries too";

    Table now;
    ASSERT_EQ(loadHighScores(now, "scores"), TableRead::Read);
    const std::pair<std::int32_t, const char*> want[] = {{900, "P0"},  {800, "P1"}, {700, "P2"}, {650, "alice"},
                                                         {650, "bob"}, {600, "P3"}, {500, "P4"}, {400, "P5"},
                                                         {300, "P6"},  {200, "P7"}};
    expectTable(now, want);
    // The last save of a came after bob's, so it must also have brought his entry into the table
    // in memory, not just left it in the file.
    EXPECT_EQ(std::memcmp(a, now, sizeof now), 0) << "the game shows the table it saved";
}

// A's save fails (the disk full) just after B saved: A's later save must
// neither count B's entry as A's a second time nor lose A's own.
TEST(HighScores, FailedSaveLeavesNothingALaterSaveMisreads) {
    fixtures::TempDir dir;
    Table start{};
    // Eight scores leave the last two places empty, so both 150 and 180 go in at index 8 of their
    // own tables, and both still fit once merged.
    fill(start, {900, 800, 700, 600, 500, 400, 300, 200});
    ASSERT_TRUE(saveHighScoreTable(start, "scores"));
    HighScoreFile fileA("scores"), fileB("scores");
    Table a, b;
    fileA.load(a);
    fileB.load(b);
    insertHighScore(a, 8, 150, 3);
    std::strncpy(a[8].name, "alice", HIGH_SCORE_NAME_BYTES);
    insertHighScore(b, 8, 180, 4);
    std::strncpy(b[8].name, "bob", HIGH_SCORE_NAME_BYTES);
    ASSERT_TRUE(fileB.save(b));

    Table before;
    std::memcpy(before, a, sizeof a);
    // Going over the file size limit raises SIGXFSZ, which would end the test program. With the
    // signal ignored, the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // A table needs 160 bytes, so a limit of 100 stops the save partway. Only the soft limit is
    // lowered; the hard one stays unlimited so that it can be raised again.
    const rlimit small{100, RLIM_INFINITY}, none{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool failed = !fileA.save(a);
    testing::internal::GetCapturedStderr();
    // The limit and the signal are put back before the result is checked, because a failed ASSERT
    // returns at once and would leave them in force for later tests.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_TRUE(failed);
    EXPECT_EQ(std::memcmp(a, before, sizeof a), 0) << "a failed save leaves the game's table as it was";

    ASSERT_TRUE(fileA.save(a));
    Table now;
    ASSERT_EQ(loadHighScores(now, "scores"), TableRead::Read);
    const std::pair<std::int32_t, const char*> want[] = {{900, "P0"},  {800, "P1"},   {700, "P2"}, {600, "P3"},
                                                         {500, "P4"},  {400, "P5"},   {300, "P6"}, {200, "P7"},
                                                         {180, "bob"}, {150, "alice"}};
    expectTable(now, want);
}

// With no other game about, a save writes exactly this game's table, even over
// a file that is longer or shorter than a table.
TEST(HighScores, LoneGameWritesItsOwnTable) {
    fixtures::TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{200}}) {
        // Bytes of 1 give scores of 0x01010101, far above 70000. Putting 70000 on top leaves the
        // table out of order for the two longer files, and the save must still write it just as it
        // stands.
        fixtures::writeFile("scores", Bytes(size, 1));
        HighScoreFile file("scores");
        Table t;
        file.load(t);
        insertHighScore(t, 0, 70000, 2);
        Table expected;
        // Copied before the save, because save may change the table it is given.
        std::memcpy(expected, t, sizeof t);
        ASSERT_TRUE(file.save(t));
        Table saved{};
        loadHighScores(saved, "scores");
        EXPECT_EQ(fixtures::readFile<Bytes>("scores").size(), 160u) << size;
        EXPECT_EQ(std::memcmp(saved, expected, sizeof saved), 0) << size;
    }
}

// Gives each test its own folder and fresh globals. Three pictures are enough here, since the high
// score screen reads no further than the third.
class HighScoreScreen : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::resetGlobals();
        fixtures::writePicturesFile("tarvolk.pic", 3);
    }
    fixtures::TempDir dir;
};

TEST_F(HighScoreScreen, NamedEntryIsSavedExactly) {
    {
        Table t{};
        fill(t, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
        ASSERT_TRUE(saveHighScoreTable(t, HIGH_SCORE_FILE));
    }
    auto before = fixtures::readFile<Bytes>(HIGH_SCORE_FILE);
    auto game = std::make_unique<Game>();
    game->score = 550;
    game->level = 3;
    // Typed after the fade-in: "ab", Enter, then any key to go on.
    const std::uint64_t t0 = 2000;
    // The low byte of each code is the letter: 0x61 is 'a' and 0x62 is 'b'.
    headless::pushKeyAt(t0, 0x1E61);
    headless::pushKeyAt(t0 + 10, 0x3062);
    headless::pushKeyAt(t0 + 20, KEY_ENTER);
    headless::pushKeyAt(t0 + 100, KEY_SPACE);
    // A page on a phone hears when to open its keyboard: for the name alone,
    // before its first key and closed after Enter, before the key to go on.
    std::vector<std::pair<bool, std::uint64_t>> asked;
    platform::detail::setTextEntryHook([&](bool on) { asked.emplace_back(on, platform::monotonicMs()); });
    game->showHighScores();
    // The hook holds a reference to the local list asked, so it has to be removed before the test
    // returns.
    platform::detail::setTextEntryHook(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].first);
    EXPECT_LE(asked[0].second, t0);
    EXPECT_FALSE(asked[1].first);
    EXPECT_GE(asked[1].second, t0 + 20);
    EXPECT_LT(asked[1].second, t0 + 100);

    auto after = fixtures::readFile<Bytes>(HIGH_SCORE_FILE);
    ASSERT_EQ(after.size(), 160u);
    std::vector<unsigned char> want(before.begin(), before.begin() + 64);
    // 550 is 0x0226, stored as 26 02 00 00, followed by level 3 in two bytes and the name padded
    // with zeros to ten. The entry lands at index 4, byte 64. Old entries 4 to 8, bytes 64 to 143,
    // follow it, and the tenth is dropped.
    const unsigned char entry[16] = {0x26, 0x02, 0, 0, 3, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0};
    want.insert(want.end(), entry, entry + 16);
    want.insert(want.end(), before.begin() + 64, before.begin() + 144);
    EXPECT_EQ(after, want);
    EXPECT_STREQ(game->highScores[4].name, "ab");
}

// A save that fails is told on the screen as well as on stderr, once, though
// the game saves again when it ends.
TEST_F(HighScoreScreen, FailedSaveIsToldOnScreenOnce) {
    {
        Table t{};
        fill(t, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
        ASSERT_TRUE(saveHighScoreTable(t, HIGH_SCORE_FILE));
    }
    auto game = std::make_unique<Game>();
    game->score = 550;
    game->level = 3;
    headless::pushKeyAt(2000, 0x1E61);
    headless::pushKeyAt(2020, KEY_ENTER);
    headless::pushKeyAt(2100, KEY_SPACE);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{100, RLIM_INFINITY}, none{RLIM_INFINITY, RLIM_INFINITY};
    // The limit stays in force until the game has been destroyed, so the save on the way out fails
    // as well. Exactly one notice then shows that the second failure was not announced again.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    game->showHighScores();
    game.reset();  // saves once more as it goes
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_NE(err.find("cannot save the high scores"), std::string::npos) << err;
    ASSERT_EQ(headless::notices().size(), 1u);
    EXPECT_EQ(headless::notices()[0], "High scores not saved: File too large");
}

TEST_F(HighScoreScreen, EscOnTheTableQuits) {
    // The game runs and exits in a child process, so its memory is lost to the test. The file on
    // disk is what remains to be checked: there was none before, and it must hold a whole table
    // although the program quit from the screen.
    EXPECT_EXIT(
        {
            Game g;
            g.score = 10;
            headless::pushKeyAt(2000, KEY_ENTER);  // empty name
            headless::pushKeyAt(2100, KEY_ESC);
            g.showHighScores();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(fixtures::readFile<Bytes>(HIGH_SCORE_FILE).size(), 160u);
}

// The pictures file gone by the time the table is due (moved, deleted, its
// disk gone): the program ends as ever, but the score made is saved first.
TEST_F(HighScoreScreen, MissingPicturesFileAbortsButKeepsTheScore) {
    {
        Table t{};
        fill(t, {900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
        ASSERT_TRUE(saveHighScoreTable(t, HIGH_SCORE_FILE));
    }
    std::filesystem::remove("tarvolk.pic");
    EXPECT_EXIT(
        {
            Game g;
            g.score = 550;
            g.level = 3;
            g.showHighScores();
        },
        ::testing::ExitedWithCode(3), "Abnormal program termination");
    // No key is pushed, so no name is typed. The entry is recognised by its score and level, with
    // the old 500 moved down to index 5.
    Table now;
    ASSERT_EQ(loadHighScores(now, HIGH_SCORE_FILE), TableRead::Read);
    EXPECT_EQ(now[4].score, 550);
    EXPECT_EQ(now[4].level, 3);
    EXPECT_EQ(now[5].score, 500);
}
