// Time: sleeps that present when due on the way, and the clocks.
#include "platform/sdl/sdl_state.h"
#include "platform/replay.h"

#include <algorithm>
#include <ctime>

namespace sdl {

namespace {

// A fade's 66 steps last about half a second.
constexpr int PACED_STEP_MS = 8;

}  // namespace

void timedWait(int ms) {
    const std::int64_t end = nowUs() + static_cast<std::int64_t>(std::max(ms, 0)) * 1000;
    for (;;) {
        const std::optional<std::int64_t> due = presentWhenDue();
        if (nowUs() >= end) return;
        waitForEvents(due ? std::min(end, *due) : end);
        serviceEnd();
    }
}

}  // namespace sdl

namespace platform {

void sleepMs(int ms) {
    replay::sync();
    sdl::enter();
    sdl::timedWait(ms / replay::speed());
}

std::uint64_t monotonicMs() {
    static const std::int64_t start = sdl::nowUs();
    return replay::clock(static_cast<std::uint64_t>((sdl::nowUs() - start) / 1000));
}

std::int64_t calendarSeconds() { return replay::calendar(static_cast<std::int64_t>(std::time(nullptr))); }

void pacedStep() {
    replay::sync();
    sdl::enter();
    sdl::timedWait(sdl::PACED_STEP_MS / replay::speed());
}

}  // namespace platform
