// Break requests, as DOS took them: raised at any time, acted on at the next
// [break point] call.
#include "platform/common.h"
#include "platform/replay.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform::detail {

namespace {
volatile std::sig_atomic_t breakRequested = 0;
BreakHandler installedHandler = nullptr;
bool serving = false;  // inside serviceBreak(): the handler may be running
// A pipe the signal handler writes a byte into: a wait polls its other end.
int wakeRead = -1;
volatile std::sig_atomic_t wakeWrite = -1;  // read by the signal handlers

extern "C" void onSigint(int) {
    breakRequested = 1;
    wakeWaits();
}

void openWakePipe() {
    if (wakeRead >= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead = fds[0];
    wakeWrite = fds[1];
}
}  // namespace

int wakeupFd() {
    openWakePipe();
    return wakeRead;
}

void drainWakeups() {
    if (wakeRead < 0) return;
    char buf[64];
    while (read(wakeRead, buf, sizeof buf) > 0) {
    }
}

void wakeWaits() {
    if (wakeWrite < 0) return;
    const int saved = errno;  // a signal handler must leave errno as it was
    const char byte = 1;
    // A full pipe already wakes whoever waits.
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
    errno = saved;
}

void requestBreak() {
    if (installedHandler) breakRequested = 1;
}

bool breakInstalled() { return installedHandler != nullptr; }

bool breakPending() { return breakRequested && installedHandler; }

void serviceBreak() {
    // The handler itself calls platform functions (tone, sleep): none of them
    // acts on a break while it runs.
    if (serving) return;
    serving = true;
    // A replay being played breaks where the recorded run did.
    if (installedHandler && replay::breakHere(breakRequested != 0)) {
        breakRequested = 0;
        if (installedHandler() == 0) exitImmediate(0);
    }
    serving = false;
}

bool servingBreak() { return serving; }

void installSignalHandler(BreakHandler handler) {
    installedHandler = handler;
    openWakePipe();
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
