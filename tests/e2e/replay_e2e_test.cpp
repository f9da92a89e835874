// Replays through tarvolk-sim: recorded, played back, refused.
#include "platform/replay.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The table file of ten entries, the best scoring top, each next step less.
std::string tableOf(std::int32_t top, std::int32_t step) {
    std::string bytes;
    for (int i = 0; i < 10; ++i) {
        const auto score = static_cast<std::uint32_t>(top - i * step);
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>(score >> (8 * b));
        bytes += std::string("\x01\x00", 2);
        bytes += std::string("p") + static_cast<char>('0' + i) + std::string(8, '\0');
    }
    return bytes;
}

// Runs the simulator with its temporary folders in tmp/, which must be left
// empty: whatever a replay keeps there goes when it ends.
SimRun simIn(const std::string& args) {
    fs::create_directory("tmp");
    const SimRun r = simNoKeys(args, "TMPDIR=\"$PWD/tmp\" ");
    EXPECT_TRUE(fs::is_empty("tmp")) << args;
    return r;
}

replay::Header headerOf(const std::string& recording) {
    replay::Decoder dec;
    replay::Header header;
    std::string error;
    EXPECT_TRUE(dec.open(recording, header, error)) << error;
    return header;
}

}  // namespace

// A run recorded and played back: the same game, to the byte, whatever table
// the folder it plays in holds, and that table is left as it was.
TEST(Replays, PlayBackTheRecordedGame) {
    fixtures::TempDir dir;
    usePictures();
    for (const char* folder : {"high", "none"}) {
        fs::create_directory(folder);
        usePictures(folder);
    }
    const std::string low = tableOf(100, 10);
    const std::string high = tableOf(99000, 1000);
    struct Case {
        const char* name;
        std::string keys;  // empty: the automatic player
        std::string args;
    };
    const Case cases[] = {
        {"bot", "", "--bot --seed 5 --limit 120000"},
        {"named score",
         std::string(SKIP_INTRO) + "4000 Down\n4400 Right\n4800 Up\n7000 Esc\n"
                                   "11000 t\n11010 o\n11020 m\n11030 Enter\n12000 Esc\n",
         ""},
        {"break", std::string(SKIP_INTRO) + "4000 Down\n4500 Break\n", ""},
        {"break while waiting for a key", "5000 Break\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile("tarvolk.dat", low);
        fixtures::writeFile("high/tarvolk.dat", high);
        const std::string limit = c.keys.empty() ? " --limit 120000" : "";
        const SimRun recorded = c.keys.empty() ? simNoKeys(c.args + " --record run.tvr --report a.json")
                                               : sim(c.keys, c.args + " --record run.tvr --report a.json");
        for (const char* folder : {".", "high", "none"}) {
            SCOPED_TRACE(folder);
            const SimRun played = simIn(std::string("--dir ") + folder + " --replay run.tvr --report b.json" + limit);
            EXPECT_EQ(played.status, recorded.status) << played.err;
            EXPECT_EQ(played.out, recorded.out);
            EXPECT_EQ(readFile("b.json"), readFile("a.json"));
        }
        EXPECT_EQ(readFile("high/tarvolk.dat"), high);
        EXPECT_FALSE(fs::exists("none/tarvolk.dat"));
    }
}

// A replay longer than the simulator's default limit plays to its end.
TEST(Replays, ALongReplayPlaysToItsEnd) {
    fixtures::TempDir dir;
    usePictures();
    const SimRun recorded = sim(std::string(SKIP_INTRO) + "3700000 Esc\n", "--limit 4000000 --record long.tvr");
    ASSERT_EQ(recorded.status, 1) << recorded.err;
    EXPECT_EQ(simIn("--replay long.tvr").status, 1);
    EXPECT_EQ(simIn("--replay long.tvr --limit 1000").status, 124);
}

TEST(Replays, BadReplaysAreRefusedWithAReason) {
    fixtures::TempDir dir;
    usePictures();
    ASSERT_EQ(simNoKeys("--bot --seed 2 --limit 30000 --record good.tvr").status, 124);
    const std::string good = readFile("good.tvr");
    replay::Header header = headerOf(good);
    const std::size_t headerSize = replay::headerBytes(header).size();
    const std::string answers = good.substr(headerSize);
    ASSERT_GT(answers.size(), 40u);
    std::string wrongAnswer = good;
    wrongAnswer[headerSize] = 0x05;  // the first answer turned into a calendar reading
    wrongAnswer.insert(headerSize + 1, 1, '\x02');
    std::string older = good;
    older[8] = 1;
    replay::Header strange = header;
    strange.gameVersion = "1.0\x1b[2J\a\r";
    const std::string at = "damaged at byte " + std::to_string(headerSize);
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"not a replay", "just some text\n", 65, "not a Tarvolk replay"},
        {"header cut", good.substr(0, 12), 65, "not a Tarvolk replay"},
        {"answers cut", good.substr(0, good.size() / 2), 0, "the recording ends here"},
        {"another answer", wrongAnswer, 65,
         "no longer matches the recording: it asks for a key test where the "
         "recording has the calendar time"},
        {"an older format", older, 65,
         "made by an older version of Tarvolk (replay format 1; this version plays format 2)"},
        {"a number too long after the header", replay::headerBytes(header) + "\x04" + std::string(10, '\xff') + answers,
         65, at + " (a number too long)"},
        {"control bytes in the version", replay::headerBytes(strange) + answers, 65,
         "recorded by Tarvolk 1.0\\x1B[2J\\x07\\x0D; this is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile("bad.tvr", c.bytes);
        const SimRun r = simIn("--replay bad.tvr");
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists("tarvolk.dat")) << "a replay never saves here";
    }
    // Damage far into a file longer than any recording is found where it is,
    // the file read as it plays.
    fixtures::writeFile("big.tvr", good);
    fs::resize_file("big.tvr", 300ull << 20);
    SimRun r = simIn("--replay big.tvr");
    EXPECT_EQ(r.status, 65);
    EXPECT_NE(r.err.find("damaged at byte " + std::to_string(good.size()) + " (unknown token)"), std::string::npos)
        << r.err;
    // Another pictures file: the same game cannot come of it.
    fixtures::writePicturesFile("tarvolk.pic", 5);
    r = simIn("--replay good.tvr");
    EXPECT_EQ(r.status, 65);
    EXPECT_NE(r.err.find("recorded with another pictures file"), std::string::npos) << r.err;
    r = simIn("--replay good.tvr --bot");
    EXPECT_EQ(r.status, 64);
}

// A recording is written as a save is: never through a link, never over a
// file that is not a replay, never waiting on a FIFO; a replay there is
// replaced. Nothing is left beside it.
TEST(Replays, ARecordingReplacesOnlyAReplay) {
    fixtures::TempDir dir;
    usePictures();
    ASSERT_EQ(simNoKeys("--bot --seed 2 --limit 3000 --record old.tvr").status, 124);
    const std::string old = readFile("old.tvr");
    fixtures::writeFile("victim", "keep");
    fs::create_symlink("victim", "link.tvr");
    fs::create_symlink("old.tvr", "link-to-replay.tvr");
    fixtures::writeFile("notes.txt", "my notes\n");
    ASSERT_EQ(::mkfifo("fifo.tvr", 0600), 0);
    fs::create_directory("folder.tvr");
    struct Case {
        const char* name;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"link.tvr", 64, "link.tvr is a symbolic link"},
        {"link-to-replay.tvr", 64, "link-to-replay.tvr is a symbolic link"},
        {"notes.txt", 64, "notes.txt is there and is not a replay"},
        {"fifo.tvr", 64, "fifo.tvr is not a regular file"},
        {"folder.tvr", 64, "folder.tvr is not a regular file"},
        {"old.tvr", 124, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRun r = simNoKeys(std::string("--bot --seed 3 --limit 3000 --record ") + c.name);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile("victim"), "keep");
    EXPECT_EQ(readFile("notes.txt"), "my notes\n");
    EXPECT_TRUE(fs::is_symlink("link.tvr"));
    EXPECT_TRUE(fs::is_fifo("fifo.tvr"));
    EXPECT_NE(readFile("old.tvr"), old) << "the replay there was replaced by the new one";
    EXPECT_EQ(headerOf(readFile("old.tvr")).seed, 3u);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

// A pictures file larger than any can be is refused before it is read.
TEST(Replays, AHugePicturesFileIsRefusedUnread) {
    fixtures::TempDir dir;
    usePictures();
    ASSERT_EQ(simNoKeys("--bot --seed 2 --limit 3000 --record good.tvr").status, 124);
    fs::resize_file("tarvolk.pic", 50ull << 30);  // sparse
    SimRun r = simNoKeys("--bot --seed 2 --limit 3000 --record new.tvr");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("tarvolk.pic is larger than any pictures file can be"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("new.tvr"));
    r = simIn("--replay good.tvr");
    EXPECT_EQ(r.status, 65);
    EXPECT_NE(r.err.find("tarvolk.pic is larger than any pictures file can be"), std::string::npos) << r.err;
}

// A recording that cannot be written (a full disk) is told once; the game
// plays on as it would have.
TEST(Replays, AFailedRecordingIsToldOnce) {
    fixtures::TempDir dir;
    usePictures();
    const std::string run = "--bot --seed 5 --limit 240000 --report ";
    const SimRun whole = simNoKeys(run + "a.json --record whole.tvr");
    ASSERT_GT(fs::file_size("whole.tvr"), 4096u);
    const SimRun cut = simNoKeys(run + "b.json --record cut.tvr", "trap '' XFSZ; ulimit -f 2; ");
    EXPECT_EQ(cut.status, whole.status);
    EXPECT_EQ(readFile("b.json"), readFile("a.json"));
    const std::string says =
        "tarvolk: the replay cut.tvr could not be written: File too large; the game goes on "
        "without it\n";
    const std::size_t first = cut.err.find(says);
    EXPECT_NE(first, std::string::npos) << cut.err;
    EXPECT_EQ(cut.err.find(says, first + 1), std::string::npos) << cut.err;
}
