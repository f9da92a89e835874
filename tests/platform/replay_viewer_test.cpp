// Watching a replay: the viewer's keys change the speed, pause, run ahead to
// the next level's start; the title tells progress, speed and keys.
#include "fixtures.h"
#include "platform/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t SPACE = 0x3920, RIGHT = 0x4D00, RIGHT_GREY = 0x4DE0, PLUS = 0x0D2B, EQUALS = 0x0D3D,
                        MINUS = 0x0C2D, KP_PLUS = 0x4E2B, KP_MINUS = 0x4A2D, ESC = 0x011B, UP = 0x4800,
                        LETTER_R = 0x1372;

class Viewer : public ::testing::Test {
protected:
    void SetUp() override { replay::resetViewer(); }
    void TearDown() override { replay::resetViewer(); }
    static bool titleHas(const std::string& part) { return replay::viewerTitle().find(part) != std::string::npos; }
};

// + and - double and halve the speed, from 1/4x to 8x; a 240 ms wait of the
// recorded run lasts accordingly.
TEST_F(Viewer, PlusAndMinusStepTheSpeedByTwoWithinLimits) {
    struct Step {
        std::uint16_t key;
        int waitMs;  // what a recorded 240 ms lasts after it
        const char* speed;
    };
    const std::vector<Step> steps = {
        {PLUS, 120, "2x"},     {EQUALS, 60, "4x"}, {KP_PLUS, 30, "8x"},  {PLUS, 30, "8x"},        {MINUS, 60, "4x"},
        {KP_MINUS, 120, "2x"}, {MINUS, 240, "1x"}, {MINUS, 480, "1/2x"}, {MINUS, 960, "1/4x"},    {MINUS, 960, "1/4x"},
        {PLUS, 480, "1/2x"},   {ESC, 480, "1/2x"}, {UP, 480, "1/2x"},    {LETTER_R, 480, "1/2x"},
    };
    EXPECT_EQ(replay::scaled(240), 240);
    EXPECT_TRUE(titleHas(", 1x"));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.speed);
        replay::viewerKey(s.key);
        EXPECT_EQ(replay::scaled(240), s.waitMs);
        EXPECT_TRUE(titleHas(std::string(", ") + s.speed)) << replay::viewerTitle();
    }
}

TEST_F(Viewer, AFasterStartSpeedStepsFromThere) {
    replay::setSpeed(3);
    EXPECT_EQ(replay::scaled(300), 100);
    replay::viewerKey(MINUS);
    EXPECT_EQ(replay::scaled(300), 200);
    EXPECT_TRUE(titleHas(", 3/2x")) << replay::viewerTitle();
    replay::viewerKey(PLUS);
    replay::viewerKey(PLUS);
    EXPECT_EQ(replay::scaled(300), 50) << "6x";
    replay::viewerKey(PLUS);
    EXPECT_EQ(replay::scaled(300), 50) << "beyond 8x no further";
}

TEST_F(Viewer, SpacePausesAndResumes) {
    EXPECT_FALSE(replay::viewerPaused());
    replay::viewerKey(SPACE);
    EXPECT_TRUE(replay::viewerPaused());
    EXPECT_TRUE(titleHas("replay paused at ")) << replay::viewerTitle();
    EXPECT_TRUE(titleHas("Space: play")) << replay::viewerTitle();
    replay::viewerKey(SPACE);
    EXPECT_FALSE(replay::viewerPaused());
    EXPECT_TRUE(titleHas("Space: pause, + -: speed, Right: next level")) << replay::viewerTitle();
}

// Right shows nothing and waits for nothing until the next level's first
// status: through the end of the level being played, or, between levels,
// up to the one coming.
TEST_F(Viewer, RightRunsAheadToTheNextLevelsStart) {
    struct Case {
        const char* name;
        std::uint16_t key;
        std::vector<const char*> statusBefore;  // the status when Right comes is the last
        std::vector<const char*> ahead;         // statuses that leave it running ahead
        const char* arrives;                    // the status it stops at
    };
    const std::vector<Case> cases = {
        {"a level cleared",
         RIGHT,
         {"level 1, 0%, 5 lives, 0"},
         {"level 1, 40%, 5 lives, 900", "level 1, 71%, 4 lives, 1200"},
         "level 2, 0%, 4 lives, 1300"},
        {"a level given up",
         RIGHT,
         {"level 2, 3%, 5 lives, 10"},
         {"level 2, 3%, 5 lives, 10", ""},
         "level 3, 0%, 5 lives, 10"},
        {"grey arrow, between levels",
         RIGHT_GREY,
         {"level 2, 71%, 3 lives, 50", ""},
         {"", ""},
         "level 3, 0%, 3 lives, 80"},
        {"game over, then a new game",
         RIGHT,
         {"level 4, 2%, 1 life, 70"},
         {"level 4, 2%, 0 lives, 70", ""},
         "level 1, 0%, 5 lives, 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replay::resetViewer();
        replay::viewerKey(PLUS);
        for (const char* s : c.statusBefore) replay::statusShown(s);
        ASSERT_TRUE(replay::showing());
        replay::viewerKey(c.key);
        EXPECT_FALSE(replay::showing());
        EXPECT_EQ(replay::scaled(30), 0) << "nothing is waited for";
        EXPECT_TRUE(titleHas("running ahead to the next level")) << replay::viewerTitle();
        replay::viewerKey(RIGHT);  // once is enough: it goes no further
        for (const char* s : c.ahead) {
            replay::statusShown(s);
            EXPECT_FALSE(replay::showing()) << s;
        }
        replay::statusShown(c.arrives);
        EXPECT_TRUE(replay::showing());
        EXPECT_EQ(replay::scaled(30), 15) << "back at the speed it had";
        EXPECT_TRUE(titleHas(std::string(", 2x, ") + c.arrives)) << replay::viewerTitle();
    }
}

// The title's progress: the clock of the recorded run against its whole span.
TEST_F(Viewer, TheTitleTellsTheProgressThroughTheRecordedRun) {
    fixtures::TempDir dir;
    replay::Encoder enc;
    std::string body;
    std::int64_t clock = 5000;
    for (int i = 0; i < 200; ++i) {
        enc.add({replay::Kind::KeyTest, 0}, body);
        enc.add({replay::Kind::Clock, clock += 450}, body);  // 90 s in all
    }
    enc.finish(body);
    for (const auto& c : enc.takeClosedRuns())
        for (int i = 0; i < 4; ++i)
            body[static_cast<std::size_t>(c.offset) + i] = static_cast<char>(c.count >> (8 * i));
    fixtures::writeFile("run.tvr", replay::headerBytes({"1.0.0", 1, std::nullopt, std::nullopt}) + body);
    replay::measure("run.tvr");
    EXPECT_TRUE(titleHas("replay 0:00 of 1:29 (0%), 1x - Space: pause")) << replay::viewerTitle();
    replay::clockPlayed(5450 + 30000);
    replay::statusShown("level 1, 12%, 5 lives, 400");
    EXPECT_EQ(
        replay::viewerTitle(),
        "replay 0:30 of 1:29 (33%), 1x, level 1, 12%, 5 lives, 400 - Space: pause, + -: speed, Right: next level");
    // The game reads the clock now and then; its sleeps count in between.
    for (int tick = 0; tick < 500; ++tick) replay::timePassed(30);
    EXPECT_TRUE(titleHas("replay 0:45 of 1:29 (50%), 1x, level 1")) << replay::viewerTitle();
    replay::clockPlayed(5450 + 31000);
    EXPECT_TRUE(titleHas("replay 0:31 of 1:29 (34%)")) << "a clock reading is the truth; " << replay::viewerTitle();
    replay::timePassed(3600000);
    EXPECT_TRUE(titleHas("(100%)")) << replay::viewerTitle();

    replay::resetViewer();
    replay::measure("no-such.tvr");
    replay::clockPlayed(61000);
    EXPECT_TRUE(titleHas("replay 1:01, 1x")) << "no total known: the time alone; " << replay::viewerTitle();
}

}  // namespace
