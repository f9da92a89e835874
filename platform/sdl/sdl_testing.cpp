// Looks into the window backend, for its tests and benchmarks only.
#include "platform/sdl/sdl_testing.h"

#include "platform/sdl/sdl_state.h"

namespace sdl::testing {

std::uint64_t presentCount() { return windowState().presentCount; }
std::uint64_t pixelsSent() { return windowState().pixelsSent; }
SDL_Window* window() { return windowState().window; }
// A closed window has a null renderer too, so that alone would not mean the CPU path.
bool cpuPath() { return windowState().window && !windowState().renderer; }
// Unqualified, the name would find this function and recurse without end.
bool frozen() { return sdl::frozen(); }
void setFreezeHook(void (*hook)()) { windowState().freezeHook = hook; }
void presentNow() { present(); }
// Widened before multiplying: 3000000 ms in microseconds overflows a 32-bit int.
void setNoticeMs(int ms) { windowState().noticeUs = std::int64_t{ms} * 1000; }
// Points into the state's own string, so it holds only until the notice changes.
const char* noticeText() { return windowState().notice.c_str(); }
void clearNotice() {
    windowState().notice.clear();
    windowState().noticeBox = {};
}
int toneAmplitude() { return sdl::toneAmplitude(); }
std::size_t keysWaiting() { return windowState().keys.size(); }

void resetInput() {
    State& s = windowState();
    s.keys.clear();
    s.translator.clear();
    s.keyOut.clear();
    // frozenUs stays as it is, so clockMs still leaves out time already spent frozen.
    s.pausedByKey = false;
    s.focusLost = false;
}

}  // namespace sdl::testing
