// Watching a replay in tarvolk-sim with a viewer's keys: the speed, a pause
// and running ahead change how long it takes, never the game it shows.
#include "sim_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// The report without its virtual time, which watching changes.
std::string game(const std::string& report) {
    return std::regex_replace(report, std::regex(R"("virtual_ms": \d+, )"), "");
}

long virtualMs(const std::string& report) {
    std::smatch m;
    // The result is -1 when the report has no time. The time checks below then fail, since their
    // lower bound is 0 or more.
    return std::regex_search(report, m, std::regex(R"("virtual_ms": (\d+))")) ? std::stol(m[1]) : -1;
}

}  // namespace

TEST(ReplayViewer, SpeedPauseAndRunningAheadReachTheSameEnd) {
    fixtures::TempDir dir;
    usePictures();
    const SimRun recorded = simNoKeys("--bot --seed 5 --limit 240000 --record run.tvr");
    ASSERT_EQ(recorded.status, 124) << recorded.err;
    const SimRun plain = simNoKeys("--replay run.tvr --report plain.json");
    const std::string plainReport = readFile("plain.json");
    ASSERT_NE(plainReport.find("\"levels_cleared\": "), std::string::npos) << plainReport;
    // The check above proves the field is present, so this one can't pass merely because the count
    // is missing. The comma keeps the match to a count of exactly 0.
    ASSERT_EQ(plainReport.find("\"levels_cleared\": 0,"), std::string::npos) << "the run should clear a level";
    const long plainMs = virtualMs(plainReport);

    enum class Took { Less, More };
    struct Case {
        const char* name;
        const char* keys;
        Took took;
        // At 0 the watched run must still take more than 0 ms. With 0.5 and a plain playback of
        // 200000 ms, it must take over 100000, so running ahead can't skip straight to the end.
        double atLeast = 0;  // of the plain playback's time: running ahead stops at the next level
    };
    const Case cases[] = {
        {"faster", "2000 +\n2100 +\n2200 =\n", Took::Less},
        {"slower", "2000 -\n2100 -\n2200 -\n", Took::More},
        {"paused, resumed", "3000 Space\n90000 Space\n", Took::More},
        {"run ahead", "5000 Right\n", Took::Less, 0.5},
        {"run ahead twice, faster, paused, other keys",
         "4000 Right\n4001 Right\n6000 +\n6100 Space\n6200 Esc\n6300 Up\n9000 Space\n12000 Right\n", Took::Less, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before the simulator starts.
        std::ofstream("viewer.txt") << c.keys;
        const SimRun watched = simNoKeys("--replay run.tvr --keys viewer.txt --report watched.json");
        // Status and both output streams are held against the plain playback, not against the
        // recording run.
        EXPECT_EQ(watched.status, plain.status) << watched.err;
        EXPECT_EQ(watched.out, plain.out);
        EXPECT_EQ(watched.err, plain.err);
        const std::string report = readFile("watched.json");
        EXPECT_EQ(game(report), game(plainReport));
        EXPECT_GT(virtualMs(report), static_cast<long>(c.atLeast * static_cast<double>(plainMs))) << report;
        // Both comparisons are strict: keys that had no effect would give equal times and fail the
        // case.
        if (c.took == Took::Less)
            EXPECT_LT(virtualMs(report), plainMs) << report;
        else
            EXPECT_GT(virtualMs(report), plainMs) << report;
    }
}
