// A process saving the high-score table is killed at random moments: the
// table file it leaves is always whole, the old table or the new one.
#include "fixtures.h"
#include "tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the save loop in folder and waits until it is about to save.
pid_t startSaving(const std::filesystem::path& folder) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string dir = folder.string();
    char* argv[] = {const_cast<char*>(SAVE_LOOP), dir.data(), nullptr};
    pid_t pid = -1;
    const int err = posix_spawn(&pid, SAVE_LOOP, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char ready = 0;
    ssize_t n;
    while ((n = ::read(out[0], &ready, 1)) < 0 && errno == EINTR) {
    }
    ::close(out[0]);
    if (err != 0) return -1;
    if (n != 1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

}  // namespace

TEST(CrashSafeSave, KilledAnywhereLeavesTheOldOrTheNewTable) {
    const saves::Bytes a = saves::tableBytes('A');
    const saves::Bytes b = saves::tableBytes('B');
    ASSERT_NE(a, b);

    fixtures::TempDir dir;
    const std::filesystem::path file = dir.path() / HIGH_SCORE_FILE;
    const std::filesystem::path temp = dir.path() / (std::string(HIGH_SCORE_FILE) + ".tmp");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
    }

    // Delays from a microsecond to a few milliseconds, spread evenly over
    // their orders of magnitude, so that kills land in every step of a save.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(0.0, 3.7);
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

        // The temporary may be left behind; the next save writes over it.
        if (std::filesystem::exists(temp)) ++staleTemporaries;
        const std::vector<unsigned char> left = fileBytes(file);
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
