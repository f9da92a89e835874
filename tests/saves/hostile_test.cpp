// The high-score table next to things a player or another program may have
// put there: what the player is told, and what is left on disk.
#include "fixtures.h"
#include "slack.h"
#include "tables.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using fixtures::readFile;
using fixtures::writeFile;

std::string bytesOf(const saves::Bytes& b) { return {b.begin(), b.end()}; }

// Permissions mean nothing to root: such cases run as an ordinary user.
class AsPlayer {
public:
    // The group is dropped before the user, because a process whose effective user is no longer
    // root may not be allowed to change its group. Only the effective ids change, so the real user
    // stays root and the destructor can take the powers back.
    explicit AsPlayer(bool drop) : dropped_(drop && ::geteuid() == 0) {
        if (dropped_) {
            EXPECT_EQ(::setegid(65534), 0);
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    // Undone in reverse: the user becomes root again first, so that the group change is made with
    // root's rights.
    ~AsPlayer() {
        if (dropped_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }

private:
    // Records what was done, not what was asked: in a process that was not root it stays false,
    // and the destructor leaves the ids alone.
    bool dropped_;
};

struct Outcome {
    std::string loadMessage;
    std::string saveMessage;
    bool saved = false;
};

// A game's life with the table: load at the start, enter table B, save.
Outcome playAndSave() {
    Outcome o;
    HighScoreFile file(HIGH_SCORE_FILE);
    // Whatever load puts here is overwritten by makeTable, so what a save writes does not depend
    // on how the load went. The file object is the same for both calls, however: the cases whose
    // load fails expect its save to return false without a message of its own.
    HighScoreEntry t[HIGH_SCORE_ENTRIES];
    // Each capture is ended before the next begins, which keeps what load said apart from what
    // save said.
    testing::internal::CaptureStderr();
    file.load(t);
    o.loadMessage = testing::internal::GetCapturedStderr();
    saves::makeTable('B', t);
    testing::internal::CaptureStderr();
    o.saved = file.save(t);
    o.saveMessage = testing::internal::GetCapturedStderr();
    return o;
}

}  // namespace

TEST(HostileFolder, TableIsNeverFollowedLostOrWaitedOn) {
    const std::string a = bytesOf(saves::tableBytes('A'));
    const std::string b = bytesOf(saves::tableBytes('B'));
    const std::string victim = "a file the game must not touch";
    struct Case {
        const char* name;
        // Runs with the test's own powers, after the folder and table A are in place and before
        // any drop to the ordinary user.
        std::function<void()> setup;
        bool asPlayer;         // run without root's powers
        const char* loadSays;  // on stderr at the start; "" for nothing
        const char* saveSays;
        bool saved;
        // Runs once the powers are back, and also undoes what setup changed beyond the folder's
        // contents, such as the file size limit.
        std::function<void()> check;  // besides the table's bytes
    };
    const Case cases[] = {
        {"link at the old temporary name",
         [&] {
             writeFile("victim", victim);
             fs::create_symlink("victim", "tarvolk.dat.tmp");
             fs::create_symlink("victim", ".tarvolk.dat.tmp");
         },
         false, "", "", true,
         [&] {
             EXPECT_EQ(readFile("victim"), victim);
             EXPECT_TRUE(fs::is_symlink("tarvolk.dat.tmp"));
         }},
        {"dangling link at the old temporary name", [] { fs::create_symlink("made-by-link", "tarvolk.dat.tmp"); },
         false, "", "", true, [] { EXPECT_FALSE(fs::exists("made-by-link")); }},
        {"folder at the old temporary name", [] { fs::create_directory("tarvolk.dat.tmp"); }, false, "", "", true,
         [] { EXPECT_TRUE(fs::is_directory("tarvolk.dat.tmp")); }},
        {"table is a folder",
         [] {
             fs::remove("tarvolk.dat");
             fs::create_directory("tarvolk.dat");
         },
         false, "cannot read the high scores in tarvolk.dat (it is a folder)", "", false,
         [] { EXPECT_TRUE(fs::is_directory("tarvolk.dat")); }},
        {"table is a FIFO",
         [] {
             fs::remove("tarvolk.dat");
             // A failed ASSERT here returns from the lambda only; the case itself still goes on.
             ASSERT_EQ(::mkfifo("tarvolk.dat", 0644), 0);
         },
         false, "cannot read the high scores in tarvolk.dat (it is not a regular file)", "", false,
         [] { EXPECT_TRUE(fs::is_fifo("tarvolk.dat")); }},
        {"table the player cannot read", [] { fs::permissions("tarvolk.dat", fs::perms::none); }, true,
         "cannot read the high scores in tarvolk.dat (Permission denied); playing with a blank table", "", false,
         [] {}},
        {"folder the player cannot write", [] { fs::permissions(".", fs::perms(0555)); }, true, "",
         "cannot save the high scores: cannot write tarvolk.dat: Permission denied", false,
         [] { fs::permissions(".", fs::perms(0777)); }},
        {"disk full mid-write",
         [] {
             // The signal's default action would end the test process. With it ignored, a write
             // beyond the limit fails with EFBIG, the "File too large" expected below.
             std::signal(SIGXFSZ, SIG_IGN);
             // The table takes 160 bytes, ten records of 16, so a limit of 150 lets a write begin
             // but not finish. The hard limit stays unlimited so that check can raise the soft one
             // again.
             const rlimit small{150, RLIM_INFINITY};
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
         },
         false, "", "cannot save the high scores: cannot write tarvolk.dat: File too large", false,
         [] {
             const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        fs::permissions(".", fs::perms(0777));  // reachable for the ordinary user too
        writeFile("tarvolk.dat", a);
        fs::permissions("tarvolk.dat", fs::perms(0666));
        // Comes after table A is written, since several setups remove, replace or lock that very
        // file.
        c.setup();
        Outcome o;
        {
            // The inner block ends the player's role before check runs: restoring permissions and
            // reading a table with no permission bits need the original user.
            AsPlayer player(c.asPlayer);
            o = playAndSave();
        }
        c.check();
        EXPECT_EQ(o.saved, c.saved);
        // A text given here need only occur somewhere in the message, whereas an empty one demands
        // that stderr stayed wholly silent.
        if (*c.loadSays)
            EXPECT_NE(o.loadMessage.find(c.loadSays), std::string::npos) << o.loadMessage;
        else
            EXPECT_EQ(o.loadMessage, "");
        if (*c.saveSays)
            EXPECT_NE(o.saveMessage.find(c.saveSays), std::string::npos) << o.saveMessage;
        else
            EXPECT_EQ(o.saveMessage, "");
        // symlink_status looks at the name itself and follows no link. The folder and FIFO cases
        // skip the comparison; opening a FIFO that has no writer would block the test.
        if (fs::is_regular_file(fs::symlink_status("tarvolk.dat"))) {
            EXPECT_EQ(readFile("tarvolk.dat"), c.saved ? b : a);
        }
        // Nothing else appeared: no temporary, no lock file.
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_TRUE(e.path().filename() == "tarvolk.dat" || e.path().filename() == "victim" ||
                        e.path().filename().string().rfind("tarvolk.dat.tmp", 0) == 0 ||
                        e.path().filename() == ".tarvolk.dat.tmp")
                << "left behind: " << e.path();
    }
}

// A FIFO in the place of a data file hangs nothing: --help and --version do
// not look at the files, and the game says why it cannot use them.
TEST(HostileFolder, FifosInThePlaceOfDataFiles) {
    fixtures::TempDir dir;
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang until the timeout.
    ASSERT_EQ(::mkfifo("tarvolk.dat", 0644), 0);
    ASSERT_EQ(::mkfifo("tarvolk.pic", 0644), 0);
    struct Case {
        const char* args;
        int status;
        const char* says;  // on stdout or stderr
    };
    // In the third case --help is taken as the name of the key script, so the run ends with 64
    // instead of printing the usage.
    const Case cases[] = {
        {"--version", 0, "tarvolk-sim "},
        {"--help", 0, "usage: tarvolk-sim"},
        {"--keys --help", 64, "cannot read --help"},
        {"--seed 1", 2, "tarvolk.pic: it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A hang would show as the timeout's status 124.
        const std::string cmd =
            "timeout " + testslack::patientSeconds(20) + " " + TARVOLK_SIM + " " + c.args + " >out.txt 2>&1";
        // The shell passes on the status of timeout, which is the program's own unless time ran
        // out. Each run truncates out.txt, so no case sees the output of the one before.
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_EQ(WEXITSTATUS(rc), c.status);
        const std::string out = readFile("out.txt");
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        const bool started = c.status != 0;  // only --help and --version stay clear of the files
        // Compared with started, this checks both ways: the complaint must appear for statuses 64
        // and 2 and must be absent for the two runs with status 0.
        EXPECT_EQ(out.find("cannot read the high scores in tarvolk.dat") != std::string::npos, started) << out;
        EXPECT_TRUE(fs::is_fifo("tarvolk.dat"));
    }
}
