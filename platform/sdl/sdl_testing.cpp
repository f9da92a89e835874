// Looks into the window backend, for its tests and benchmarks only.
#include "platform/sdl/sdl_testing.h"

#include "platform/sdl/sdl_state.h"

namespace sdl::testing {

std::uint64_t presentCount() { return st().presentCount; }
std::uint64_t pixelsSent() { return st().pixelsSent; }
SDL_Window* window() { return st().window; }
bool cpuPath() { return st().window && !st().renderer; }
bool frozen() { return sdl::frozen(); }
void setFreezeHook(void (*hook)()) { st().freezeHook = hook; }
void presentNow() { present(); }
std::size_t keysWaiting() { return st().keys.size(); }

void resetInput() {
    State& s = st();
    s.keys.clear();
    s.translator.clear();
    s.keyOut.clear();
    s.pausedByKey = false;
    s.focusLost = false;
}

}  // namespace sdl::testing
