// The automatic player through tarvolk-sim: it clears levels and its report says so.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

using fixtures::readFile;

int sim(const std::string& args) {
    const std::string cmd = std::string(TARVOLK_SIM) + " " + args + " >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The number after "name": in a one-line JSON object, or -1.
long field(const std::string& json, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(json, m, std::regex("\"" + name + "\": (-?[0-9]+)"))) return -1;
    return std::stol(m[1]);
}

class BotRun : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::copy_file(TARVOLK_PICTURES, "tarvolk.pic"); }
    fixtures::TempDir dir;
};

// 300 virtual seconds are enough for ten levels when nothing goes wrong; the
// bot usually loses no life in them.
TEST_F(BotRun, FixedSeedClearsTheFirstTenLevels) {
    ASSERT_EQ(sim("--bot --seed 1 --limit 300000 --report report.json"), 124) << readFile("err.txt");
    const std::string report = readFile("report.json");
    EXPECT_EQ(field(report, "status"), 124) << report;
    EXPECT_EQ(field(report, "virtual_ms"), 300000) << report;
    EXPECT_GE(field(report, "levels_cleared"), 10) << report;
    EXPECT_EQ(field(report, "level"), field(report, "levels_cleared") + 1)
        << "no game over: play went on from level to level\n"
        << report;
    EXPECT_GT(field(report, "score"), 0) << report;
    EXPECT_GT(field(report, "ticks"), 5000) << report;
    // After the ninth level the table asked for a name and the bot typed it.
    const std::string table = readFile("tarvolk.dat");
    ASSERT_EQ(table.size(), 160u);
    EXPECT_EQ(table.substr(6, 4), std::string("BOT\0", 4));
}

TEST_F(BotRun, ReportHoldsEveryFigure) {
    ASSERT_EQ(sim("--bot --seed 2 --limit 20000 --report report.json"), 124);
    const std::string report = readFile("report.json");
    for (const char* name :
         {"status", "virtual_ms", "ticks", "level", "score", "lives", "levels_cleared", "lives_lost"})
        EXPECT_GE(field(report, name), 0) << name << " missing in " << report;
    EXPECT_EQ(field(report, "virtual_ms"), 20000);
    EXPECT_EQ(field(report, "lives") + field(report, "lives_lost") % 5, 5) << report;
}

TEST_F(BotRun, BotAndKeyScriptTogetherAreRefused) {
    std::ofstream("keys.txt") << "1000 Space\n";
    EXPECT_EQ(sim("--bot --keys keys.txt"), 64);
    EXPECT_NE(readFile("err.txt").find("--bot and --keys"), std::string::npos);
    EXPECT_EQ(readFile("out.txt"), "") << "the game did not start";
}

}  // namespace
