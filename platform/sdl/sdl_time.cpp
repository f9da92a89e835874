// Time: sleeps that present when due on the way, and the clocks.
#include "platform/sdl/sdl_state.h"
#include "platform/backend.h"

#include <algorithm>

namespace platform::backend {

// The window's events are read as they come (a close, an exposure).
void sleep(int ms) {
    const std::int64_t end = sdl::nowUs() + static_cast<std::int64_t>(std::max(ms, 0)) * 1000;
    for (;;) {
        const std::optional<std::int64_t> due = sdl::presentWhenDue();
        if (sdl::nowUs() >= end) return;
        sdl::waitForEvents(due ? std::min(end, *due) : end);
        sdl::serviceEnd();
    }
}

void pacedStep(int ms) { sleep(ms); }

// Time frozen by a pause is left out, as it is out of a wait for a key.
std::uint64_t clockMs() {
    const sdl::State& s = sdl::windowState();
    static const std::int64_t start = sdl::nowUs() - s.frozenUs;
    return static_cast<std::uint64_t>((sdl::nowUs() - s.frozenUs - start) / 1000);
}

}  // namespace platform::backend
