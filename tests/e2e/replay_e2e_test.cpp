// Replays through tarvolk-sim: recorded, played back, refused.
#include "sim_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// A run recorded and played back: the same game, to the byte.
TEST(Replays, PlayBackTheRecordedGame) {
    fixtures::TempDir dir;
    usePictures();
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
        std::filesystem::remove("tarvolk.dat");
        const std::string limit = c.keys.empty() ? " --limit 120000" : "";
        const SimRun recorded = c.keys.empty() ? simNoKeys(c.args + " --record run.tvr --report a.json")
                                               : sim(c.keys, c.args + " --record run.tvr --report a.json");
        const std::string table = readFile("tarvolk.dat");
        std::filesystem::remove("tarvolk.dat");
        const SimRun played = simNoKeys("--replay run.tvr --report b.json" + limit);
        EXPECT_EQ(played.status, recorded.status) << played.err;
        EXPECT_EQ(played.out, recorded.out);
        EXPECT_EQ(readFile("b.json"), readFile("a.json"));
        EXPECT_EQ(readFile("tarvolk.dat"), table);
    }
}

TEST(Replays, BadReplaysAreRefusedWithAReason) {
    fixtures::TempDir dir;
    usePictures();
    ASSERT_EQ(simNoKeys("--bot --seed 2 --limit 30000 --record good.tvr").status, 124);
    const std::string good = readFile("good.tvr");
    ASSERT_GT(good.size(), 40u);
    const std::size_t header = 8 + 2 + 1 + std::string("1.0.0").size() + 8 + 1 + 4 + 4;
    std::string wrongAnswer = good;
    wrongAnswer[header] = 0x05;  // the first answer turned into a calendar reading
    wrongAnswer.insert(header + 1, 1, '\x02');
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"not a replay", "just some text\n", 65, "not a Tarvolk replay"},
        {"header cut", good.substr(0, 12), 65, "not a Tarvolk replay"},
        {"answers cut", good.substr(0, good.size() / 2), 0, "the recording ends here"},
        {"another answer", wrongAnswer, 65,
         "no longer matches the recording: it asks for a key test where the "
         "recording has the calendar time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("bad.tvr", std::ios::binary | std::ios::trunc) << c.bytes;
        const SimRun r = simNoKeys("--replay bad.tvr");
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Another pictures file: the same game cannot come of it.
    fixtures::writePicturesFile("tarvolk.pic", 5);
    SimRun r = simNoKeys("--replay good.tvr");
    EXPECT_EQ(r.status, 65);
    EXPECT_NE(r.err.find("recorded with another pictures file"), std::string::npos) << r.err;
    r = simNoKeys("--replay good.tvr --bot");
    EXPECT_EQ(r.status, 64);
}
