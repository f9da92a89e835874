// Time: sleeps that present when due on the way, and the clocks.
#include "platform/sdl/sdl_state.h"
#include "platform/replay.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace sdl {

namespace {

// A fade's 66 steps last about half a second.
constexpr int PACED_STEP_MS = 8;
// Long sleeps still answer the window (expose, close) this often.
constexpr std::int64_t SLEEP_SLICE_US = 100000;

// The clock is steady_clock's. A signal cuts the sleep short only when it
// asks the program to end.
void sleepUntilUs(std::int64_t t) {
    const timespec until{static_cast<time_t>(t / 1000000), static_cast<long>(t % 1000000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        if (endRequested()) return;
}

// Waits ms milliseconds, presenting when due on the way.
void timedWait(int ms) {
    const std::int64_t end = nowUs() + static_cast<std::int64_t>(std::max(ms, 0)) * 1000;
    for (;;) {
        const std::optional<std::int64_t> due = presentWhenDue();
        const std::int64_t now = nowUs();
        if (now >= end) return;
        std::int64_t until = std::min(end, now + SLEEP_SLICE_US);
        if (due) until = std::min(until, *due);
        sleepUntilUs(until);
        serviceEnd();
        // Nothing draws during a sleep: without a presentation waiting for
        // its refresh there is nothing to look at again.
        if (until == end && !due) return;
        if (until < end) pump();
    }
}

}  // namespace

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
