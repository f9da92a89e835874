// Break requests, as DOS took them: raised at any time, acted on at the next
// [break point] call.
#include "platform/common.h"
#include "platform/replay.h"

namespace platform::detail {

namespace {
volatile std::sig_atomic_t breakRequested = 0;
BreakHandler installedHandler = nullptr;

extern "C" void onSigint(int) { breakRequested = 1; }
}  // namespace

void requestBreak() {
    if (installedHandler) breakRequested = 1;
}

bool breakInstalled() { return installedHandler != nullptr; }

void serviceBreak() {
    // A replay being played breaks where the recorded run did.
    if (!installedHandler || !replay::breakHere(breakRequested != 0)) return;
    breakRequested = 0;
    // The handler itself calls platform functions (tone, sleep); the flag is
    // already down, so it cannot come back here.
    if (installedHandler() == 0) exitImmediate(0);
}

void installSignalHandler(BreakHandler handler) {
    installedHandler = handler;
    struct sigaction sa {};
    sa.sa_handler = onSigint;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace platform::detail

namespace platform {

void installBreakHandler(BreakHandler handler) { detail::installSignalHandler(handler); }

}  // namespace platform
