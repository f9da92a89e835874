// A process saving the high-score table is killed at random moments: the
// table file it leaves is always whole, the old table or the new one.
#include "fixtures.h"
#include "tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;

// A helper program that says "r" on stdout when ready; its stdin stays open
// for a go signal when goFd is asked for.
pid_t startHelper(std::vector<std::string> args, int* goFd = nullptr) {
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    char ready = 0;
    ssize_t n;
    while ((n = ::read(out[0], &ready, 1)) < 0 && errno == EINTR) {
    }
    ::close(out[0]);
    if (goFd)
        *goFd = in[1];
    else
        ::close(in[1]);
    if (err != 0) return -1;
    if (n != 1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Starts the save loop in folder and waits until it is about to save.
pid_t startSaving(const std::filesystem::path& folder) { return startHelper({SAVE_LOOP, folder.string()}); }

}  // namespace

TEST(CrashSafeSave, KilledAnywhereLeavesTheOldOrTheNewTable) {
    const saves::Bytes a = saves::tableBytes('A');
    const saves::Bytes b = saves::tableBytes('B');
    ASSERT_NE(a, b);

    fixtures::TempDir dir;
    const std::filesystem::path file = dir.path() / HIGH_SCORE_FILE;
    fixtures::writeFile(file, a);

    // Delays from a microsecond to some 30 ms (a save with its sync takes
    // about 10), spread evenly over their orders of magnitude, so that kills
    // land in every step of the first saves.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(0.0, 4.5);
    RecordProperty("seed", static_cast<int>(seed));

    constexpr int KILLS = 250;
    int staleTemporaries = 0;
    int sawA = 0;
    int sawB = 0;
    for (int i = 0; i < KILLS; ++i) {
        const pid_t pid = startSaving(dir.path());
        ASSERT_GT(pid, 0) << "cannot start " << SAVE_LOOP;
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(std::pow(10.0, exponent(random)))));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the save loop ended by itself, status " << status;

        // A kill mid-write may leave its temporary; the next save clears it.
        const auto entries = std::distance(std::filesystem::directory_iterator(dir.path()), {});
        ASSERT_LE(entries, 2) << "temporaries pile up";
        staleTemporaries += entries == 2;
        const std::vector<unsigned char> left = fixtures::readFile<Bytes>(file);
        ASSERT_EQ(left.size(), HIGH_SCORE_FILE_BYTES) << "kill " << i << ", seed " << seed;
        const bool isA = std::equal(left.begin(), left.end(), a.begin());
        const bool isB = std::equal(left.begin(), left.end(), b.begin());
        ASSERT_TRUE(isA || isB) << "kill " << i << " left a mixed table, seed " << seed;
        sawA += isA;
        sawB += isB;
    }
    std::printf("%d kills: table A left %d times, B %d times, a stale temporary %d times\n", KILLS, sawA, sawB,
                staleTemporaries);
}

// Two games in one folder, both holding the table they loaded before either
// saves, save at the same moment: both entries are in the table, which is
// always whole. Many rounds, so the saves meet in every order. Also in a
// folder the games may write but not list, where the folder itself cannot be
// opened for the lock.
class ConcurrentSave : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Folders, ConcurrentSave, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Unlistable" : "Plain"; });

TEST_P(ConcurrentSave, TwoGamesAtOnceLoseNoEntry) {
    const bool unlistable = GetParam();
    const saves::Bytes low = saves::tableBytes('A');  // scores 1000..100
    fixtures::TempDir dir;
    if (unlistable) {
        // Permissions mean nothing to root: the games run as an ordinary user.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the games an ordinary user";
        ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0333));
    }
    const std::filesystem::path file = dir.path() / HIGH_SCORE_FILE;
    // More rounds on request, for a longer hunt than the test run's.
    const char* asked = std::getenv("TARVOLK_SAVE_ROUNDS");
    const int ROUNDS = asked ? std::atoi(asked) : unlistable ? 40 : 100;
    int lost = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        fixtures::writeFile(file, low);
        // Equal scores too, every fourth round: the later one goes below.
        const std::string scoreA = std::to_string(5000 + round);
        const std::string scoreB = round % 4 == 0 ? scoreA : std::to_string(6000 + round);
        int goA = -1, goB = -1;
        std::vector<std::string> argsA{SAVE_GAME, dir.path().string(), scoreA, "first"};
        std::vector<std::string> argsB{SAVE_GAME, dir.path().string(), scoreB, "second"};
        if (unlistable) {
            argsA.push_back("nobody");
            argsB.push_back("nobody");
        }
        const pid_t a = startHelper(argsA, &goA);
        const pid_t b = startHelper(argsB, &goB);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        ASSERT_EQ(::write(goA, "g", 1), 1);
        ASSERT_EQ(::write(goB, "g", 1), 1);
        ::close(goA);
        ::close(goB);
        for (pid_t pid : {a, b}) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::vector<unsigned char> left = fixtures::readFile<Bytes>(file);
        ASSERT_EQ(left.size(), HIGH_SCORE_FILE_BYTES) << "round " << round;
        HighScoreEntry t[HIGH_SCORE_ENTRIES];
        ASSERT_EQ(loadHighScores(t, file.c_str()), TableRead::Read);
        int found = 0;
        for (const HighScoreEntry& e : t) {
            found += e.score == std::stoi(scoreA) && std::strcmp(e.name, "first") == 0;
            found += e.score == std::stoi(scoreB) && std::strcmp(e.name, "second") == 0;
        }
        lost += 2 - found;
        EXPECT_EQ(found, 2) << "round " << round;
        EXPECT_EQ(t[2].score, 1000) << "the old entries move down, round " << round;
        // Only the table is left (and where the folder cannot be listed, the lock file).
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), unlistable ? 2 : 1)
            << "round " << round;
    }
    std::printf("%d rounds of two games saving at once: %d entries lost\n", ROUNDS, lost);
}

// A game stopped while it holds the lock (Ctrl+Z at that moment, a debugger)
// must not hang another game's save: that save waits a while, says so, and
// saves its entry without losing the table's.
TEST(StoppedGame, HoldingTheLockDelaysASaveOnlyAWhile) {
    fixtures::TempDir dir;
    const std::filesystem::path file = dir.path() / HIGH_SCORE_FILE;
    fixtures::writeFile(file, saves::tableBytes('A'));
    HighScoreFile game(file.c_str());
    HighScoreEntry table[HIGH_SCORE_ENTRIES];
    game.load(table);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        files::FolderLock lock(file.string());
        const char c = lock.held() ? 'l' : 'n';
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(said, 'l');

    insertHighScore(table, 0, 999999, 9);
    std::strncpy(table[0].name, "waited", HIGH_SCORE_NAME_BYTES);
    game.setLockWait(200);
    testing::internal::CaptureStderr();
    const bool saved = game.save(table);
    const std::string err = testing::internal::GetCapturedStderr();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    EXPECT_TRUE(saved);
    EXPECT_NE(err.find("another game has held the lock on the folder of"), std::string::npos) << err;
    EXPECT_FALSE(game.notice().empty()) << "the player is told on screen too";
    HighScoreEntry now[HIGH_SCORE_ENTRIES];
    ASSERT_EQ(loadHighScores(now, file.c_str()), TableRead::Read);
    EXPECT_EQ(now[0].score, 999999);
    EXPECT_STREQ(now[0].name, "waited");
    EXPECT_EQ(now[1].score, 1000) << "the table's entries move down, none is lost";
}

// Where the folder cannot be listed, the lock is a file beside the table:
// held by one game, it keeps the next waiting, and a link in its place is
// never followed.
TEST(FolderLock, UnlistableFolderLocksThroughAFileNeverALink) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become an ordinary user";
    fixtures::TempDir dir(fixtures::TempDir::Stay);
    ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0333));
    const std::string table = (dir.path() / HIGH_SCORE_FILE).string();
    const std::string victim = (dir.path() / "victim").string();
    fixtures::writeFile(victim, Bytes{'v'});
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    {
        files::FolderLock first(table);
        EXPECT_TRUE(first.held()) << first.error();
        files::FolderLock second(table, 50);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.timedOut());
    }
    files::FolderLock again(table, 50);
    EXPECT_TRUE(again.held()) << "released with its holder: " << again.error();
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);

    const std::string lockFile = (dir.path() / ("." + std::string(HIGH_SCORE_FILE) + ".lock")).string();
    EXPECT_TRUE(std::filesystem::is_regular_file(lockFile));
    std::filesystem::remove(lockFile);
    std::filesystem::create_symlink(victim, lockFile);
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    {
        files::FolderLock linked(table, 50);
        EXPECT_FALSE(linked.held());
        EXPECT_FALSE(linked.timedOut());
        EXPECT_NE(linked.error().find("lock file"), std::string::npos) << linked.error();
    }
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    EXPECT_EQ(fixtures::readFile<Bytes>(victim), Bytes{'v'});
}
