// Ends asked from outside the game: SIGTERM and SIGHUP end the program as
// closing the window does, at once, with status 0 and without the break's
// tone; the table stays as the last save left it.
#include "platform/sdl/sdl_state.h"

#include <csignal>

namespace sdl {

namespace {

volatile std::sig_atomic_t ended = 0;

extern "C" void onEnd(int) {
    ended = 1;
    platform::detail::wakeWaits();
}

}  // namespace

void installEndSignals() {
    platform::detail::wakeupFd();  // made now: the handler cannot make it
    struct sigaction sa {};
    sa.sa_handler = onEnd;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a wait in the kernel returns at once
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool endRequested() { return ended != 0; }

void serviceEnd() {
    if (ended) platform::exitImmediate(0);
}

}  // namespace sdl
