// A break on the headless backend: acted on at the next [break point] call,
// the handler's tone, then the end with status 0 and no clean-up.
#include "fixtures.h"
#include "game/break_handler.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "reset.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Registered with atexit in the child process, so a tarvolk.dat left in the current directory is
// the trace that the ordinary exit path ran.
void writeTable() {
    if (std::FILE* f = std::fopen("tarvolk.dat", "wb")) std::fclose(f);
}

// The tones played, as "hz@ms" words, on stderr as the process ends.
void reportTones(int status) {
    std::string s = "tones:";
    for (const auto& t : headless::tones()) {
        s += ' ';
        s += std::to_string(t.hz);
        s += '@';
        s += std::to_string(t.ms);
    }
    // Two tones, 440 Hz for 0 ms and 0 Hz for 1000 ms, print as "tones: 440@0 0@1000 status 0",
    // the form the death test matches.
    std::fprintf(stderr, "%s status %d\n", s.c_str(), status);
}

struct Call {
    const char* name;
    void (*call)();
};

class Break : public ::testing::TestWithParam<Call> {
protected:
    void SetUp() override { fixtures::resetGlobals(); }
    fixtures::TempDir dir;
};

// After SIGINT, the frame, palette and clock calls must get through to "still running"; the
// parameter's call must then end the process. If it returned, "not ended" would spoil the anchored
// pattern and status 3 the expected 0.
TEST_P(Break, SigintEndsAtTheNextBreakPointAfterTheTone) {
    EXPECT_EXIT(
        {
            std::atexit(writeTable);
            headless::setExitHook(reportTones);
            platform::installBreakHandler(breakHandler);
            std::raise(SIGINT);
            platform::frame()[0] = 1;
            platform::setPaletteEntry(0, 1, 2, 3);
            (void)platform::monotonicMs();
            std::fprintf(stderr, "still running\n");
            GetParam().call();
            std::fprintf(stderr, "not ended\n");
            platform::exitNormal(3);
        },
        ::testing::ExitedWithCode(0), "^still running\ntones: 440@0 0@1000 status 0\n$");
    // Checked in the parent: the child's memory is gone, but a file it wrote would remain.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "the normal exit's clean-up ran";
}

const Call CALLS[] = {
    {"OpenGraphics", [] { platform::openGraphics(); }}, {"CloseGraphics", [] { platform::closeGraphics(); }},
    {"KeyWaiting", [] { platform::keyWaiting(); }},     {"TakeKey", [] { platform::takeKey(); }},
    {"SleepMs", [] { platform::sleepMs(30); }},         {"WaitForKey", [] { platform::waitForKey(30); }},
    {"PacedStep", [] { platform::pacedStep(); }},
};

// The name becomes the test's suffix, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(BreakPoints, Break, ::testing::ValuesIn(CALLS),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BreakHandler, NonZeroResultGoesOn) {
    fixtures::resetGlobals();
    // Static, so that the lambda can count without a capture and still convert to a plain function
    // pointer.
    static int runs = 0;
    platform::installBreakHandler([] {
        ++runs;
        return 1;
    });
    headless::raiseBreak();
    platform::sleepMs(1);
    // A second break point with no new request: the count must stay at 1.
    platform::sleepMs(1);
    EXPECT_EQ(runs, 1) << "one request, one run";
}

}  // namespace
