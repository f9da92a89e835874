// Whole games through tarvolk-sim: the same game code on the virtual machine.
#include "png_read.h"
#include "sim_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

TEST(EndToEnd, EscInLevelThenEscOnTheTable) {
    fixtures::TempDir dir;
    usePictures();
    const SimRun r = sim(std::string(SKIP_INTRO) + "5000 Esc\n9000 Esc\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "Bye. Come again...\n");
    EXPECT_EQ(std::filesystem::file_size("tarvolk.dat"), 160u);
}

TEST(EndToEnd, NoPicturesFile) {
    fixtures::TempDir dir;
    const SimRun r = sim("", "--shot 500:fatal.png");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Can't open pictures file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("tarvolk.dat"));
    fixtures::IndexedImage shot;
    ASSERT_TRUE(fixtures::readIndexedPng("fatal.png", shot));
    int white = 0;
    for (int y = 98; y < 106; ++y)
        for (int x = 67; x < 67 + 9 * 24; ++x) {
            const int c = shot.pixels[static_cast<std::size_t>(x + 320 * y)];
            if (c == 1 && shot.rgb[3] == 255) ++white;
        }
    EXPECT_GT(white, 100) << "the message shows white on the screen";
    // Viewers show it as the 4:3 screen did: a pixel 1.2 times as tall as wide.
    EXPECT_EQ(shot.pixelsPerUnitX, 6u);
    EXPECT_EQ(shot.pixelsPerUnitY, 5u);
}

TEST(EndToEnd, BreakEndsAtOnceWritingNothing) {
    fixtures::TempDir dir;
    usePictures();
    const SimRun r = sim(std::string(SKIP_INTRO) + "5000 Break\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists("tarvolk.dat"));
    EXPECT_EQ(r.out, "");
}

TEST(EndToEnd, QualifyingScoreIsNamedAndSaved) {
    fixtures::TempDir dir;
    usePictures();
    // Out to sea, across and back ashore: a capture, then Esc and a name.
    const SimRun r = sim(std::string(SKIP_INTRO) +
                             "4000 Down\n4400 Right\n4800 Up\n7000 Esc\n"
                             "11000 t\n11010 o\n11020 m\n11030 Enter\n12000 Esc\n",
                         "--report report.json");
    ASSERT_EQ(r.status, 1) << r.err;
    const std::string table = readFile("tarvolk.dat");
    ASSERT_EQ(table.size(), 160u);
    EXPECT_EQ(table.substr(6, 4), std::string("tom\0", 4));
    const std::int32_t score = static_cast<unsigned char>(table[0]) | static_cast<unsigned char>(table[1]) << 8;
    EXPECT_GT(score, 0);
    const std::string report = readFile("report.json");
    EXPECT_NE(report.find("\"status\": 1"), std::string::npos) << report;
    EXPECT_NE(report.find("\"score\": " + std::to_string(score)), std::string::npos) << report;
}

TEST(EndToEnd, LimitEndsWith124AfterTheShot) {
    fixtures::TempDir dir;
    usePictures();
    const SimRun r = sim("", "--limit 1500 --shot 1500:end.png");
    EXPECT_EQ(r.status, 124);
    EXPECT_TRUE(std::filesystem::exists("end.png"));
}

// The window's own option is no option of the simulator's.
TEST(EndToEnd, UnknownOptionsAreRefusedBeforeTheGame) {
    fixtures::TempDir dir;
    usePictures();
    for (const char* option : {"--fullscreen", "--fast"}) {
        const SimRun r = sim("", option);
        EXPECT_EQ(r.status, 64) << option;
        EXPECT_NE(r.err.find(std::string("tarvolk-sim: unknown option ") + option), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("tarvolk.dat")) << "the game never started";
    }
}

// Both scans of the command line agree on which options take a value: a
// value is the next argument whatever it looks like.
TEST(EndToEnd, OptionValuesThatLookLikeOptions) {
    struct Case {
        const char* args;
        int status;
        const char* out;   // begins stdout
        const char* err;   // in stderr
        const char* made;  // a file the run leaves, or ""
    };
    const Case cases[] = {
        {"--record --version --limit 100", 124, "", "", "--version"},
        {"--keys --version", 64, "", "cannot read --version", ""},
        {"--dir --help", 64, "", "cannot run in --help", ""},
        {"--report --help --limit 100", 124, "", "", "--help"},
        {"--version --record run.tvr", 0, "tarvolk-sim ", "", ""},
        {"--seed 1 --fast --help", 0, "usage: tarvolk-sim", "", ""},
        {"--limit 100 -h --version", 0, "usage: tarvolk-sim", "", ""},
        {"--bot --seed", 64, "", "tarvolk-sim: missing value for --seed\nusage: tarvolk-sim", ""},
        {"--seed 1x", 64, "", "tarvolk-sim: --seed needs a number\nusage: tarvolk-sim", ""},
        {"--limit 0", 64, "", "tarvolk-sim: --limit needs a number above 0", ""},
        {"--shot 5", 64, "", "tarvolk-sim: --shot needs MS:FILE", ""},
        {"--seed 1 stray", 64, "", "tarvolk-sim: unknown option stray\nusage: tarvolk-sim", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fixtures::TempDir dir;
        usePictures();
        const SimRun r = simNoKeys(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (*c.made) {
            EXPECT_TRUE(std::filesystem::exists(c.made));
        }
        EXPECT_FALSE(std::filesystem::exists("run.tvr"));
        // Only a game that ran to its limit may have saved a table.
        if (c.status != 124) {
            EXPECT_FALSE(std::filesystem::exists("tarvolk.dat"));
        }
    }
}

TEST(EndToEnd, MalformedScriptLineIsNamed) {
    fixtures::TempDir dir;
    usePictures();
    const SimRun r = sim("100 Up\n\n# fine\n200 Sideways\n");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find(":4:"), std::string::npos) << r.err;
}

// What the simulator writes never goes through a link or over a file that is
// there, and a write that fails is said once while the game goes on.
TEST(EndToEnd, OutputsFollowNoLinkAndFailuresAreSaid) {
    fixtures::TempDir dir;
    usePictures();
    std::ofstream("victim") << "keep";
    std::filesystem::create_symlink("victim", "tarvolk-0001.png");
    std::filesystem::create_symlink("made-by-link", "tarvolk-0002.png.tmp");
    std::filesystem::create_directory("folder");
    SimRun r = sim(std::string(SKIP_INTRO) + "4000 F12\n4100 F12\n5000 Esc\n9000 Esc\n", "--report folder");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile("victim"), "keep");
    EXPECT_FALSE(std::filesystem::exists("made-by-link"));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("tarvolk-0002.png")));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("tarvolk-0003.png")));
    EXPECT_NE(r.err.find("tarvolk-sim: report not written: cannot write folder: Is a directory"), std::string::npos)
        << r.err;

    // A screenshot that cannot be written: one line, and the game plays on.
    r = sim(std::string(SKIP_INTRO) + "4000 F12\n5000 Esc\n9000 Esc\n", "", "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tarvolk: screenshot not saved: cannot write tarvolk-0004.png: File too large"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists("tarvolk-0004.png"));

    std::filesystem::create_directory("keys-folder");
    r = sim("", "--keys keys-folder");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("cannot read keys-folder: it is a folder"), std::string::npos) << r.err;
}

// --dir runs the game in another folder; the names on the command line stay
// where the simulator was started.
TEST(EndToEnd, DirRunsTheGameElsewhere) {
    fixtures::TempDir dir;
    std::filesystem::create_directory("game");
    std::filesystem::copy_file(TARVOLK_PICTURES, "game/tarvolk.pic");
    const SimRun r = sim(std::string(SKIP_INTRO) + "5000 Esc\n9000 Esc\n", "--dir game --shot 2000:title.png");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(std::filesystem::exists("title.png"));
    EXPECT_EQ(std::filesystem::file_size("game/tarvolk.dat"), 160u);
    EXPECT_FALSE(std::filesystem::exists("tarvolk.dat"));
    EXPECT_NE(sim("", "--dir nowhere").err.find("cannot run in nowhere"), std::string::npos);
}
