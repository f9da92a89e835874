// The game's waits in the browser: sleeps, waits for a key, and the pause
// that holds the game inside a platform call. They give the thread to the
// browser through Asyncify; alone because that is all they share.

#include "platform/backend.h"
#include "platform/common.h"
#include "platform/platform.h"
#include "platform/web/web_tab.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

namespace {

using webtab::nowMs;
using webtab::Tab;
using webtab::tab;

// The browser stretches timers shorter than 4 ms to 4 ms once they nest: a
// run of short sleeps (the name entry's 1 ms polls, the farewell's 1000 of
// them) would last four times as long. What such sleeps overran is taken off
// the next ones, never more than this, and only while they follow one another
// closely. Longer sleeps (a tick's 30 ms) are left as the browser times them.
constexpr int SHORT_SLEEP_MS = 4;
constexpr double MAX_CREDIT_MS = 20.0;
constexpr double CREDIT_GAP_MS = 50.0;
// A sleep paid for by credit still gives the browser the thread this often.
constexpr double MAX_HOLD_MS = 12.0;

// clang-format off
EM_ASYNC_JS(void, host_sleep, (double ms, double presentAfterMs, int askedMs), {
    await Module.tarvolkHost.sleep(ms, presentAfterMs, askedMs);
});
EM_ASYNC_JS(void, host_wait_event, (double ms, double presentAfterMs), {
    await Module.tarvolkHost.waitEvent(ms, presentAfterMs);
});
EM_JS(int, host_files_changed, (), {
    return Module.tarvolkHost.filesChanged() ? 1 : 0;
});
EM_ASYNC_JS(void, host_flush_files, (), {
    await Module.tarvolkHost.flushFiles();
});
EM_JS(void, host_paused, (int on), { Module.tarvolkHost.paused(on !== 0); });
// clang-format on

// A save of the high-score table goes to the browser's storage before the game
// goes on, so closing the tab right after a name entry keeps it.
void flushSavedFiles() {
    if (host_files_changed()) host_flush_files();
}

// Gives the thread to the browser for ms milliseconds, presenting on the way
// when a change falls due.
void timedWait(int ms) {
    Tab& s = tab();
    const double start = nowMs();
    const double due = webtab::presentWhenDue();
    if (ms <= 0) return;
    const bool isShort = ms < SHORT_SLEEP_MS;
    if (!isShort || start - s.lastWakeMs > CREDIT_GAP_MS) s.credit = 0;
    if (isShort && s.credit >= ms && start - s.lastYieldMs < MAX_HOLD_MS) {
        s.credit -= ms;
        s.lastWakeMs = start;
        return;
    }
    const double want = isShort ? std::max(0.0, ms - s.credit) : ms;
    host_sleep(want, due, ms);
    const double woke = nowMs();
    if (isShort) s.credit = std::clamp(s.credit + (woke - start) - ms, 0.0, MAX_CREDIT_MS);
    s.lastWakeMs = s.lastYieldMs = woke;
}

}  // namespace

namespace webtab {

bool frozen() { return tab().pausedByKey || tab().away; }

// Holds the game inside this call while paused or away: the thread is the
// browser's until a key, the page's return or a break.
void freezeWhilePaused() {
    Tab& s = tab();
    if (!frozen() || s.inFreeze || platform::detail::servingBreak() || !s.open) return;
    s.inFreeze = true;
    host_paused(1);
    while (frozen()) {
        host_wait_event(-1, -1);
        platform::detail::serviceBreak();
    }
    host_paused(0);
    s.credit = 0;
    s.inFreeze = false;
}

}  // namespace webtab

namespace platform::backend {

void enter() {
    detail::serviceBreak();
    flushSavedFiles();
    webtab::freezeWhilePaused();
    detail::serviceBreak();
}

bool waitForKey(int ms) {
    Tab& s = tab();
    double end = nowMs() + std::max(ms, 0);
    for (;;) {
        const double due = webtab::presentWhenDue();
        if (!s.keys.empty() || detail::breakPending()) break;
        const double left = end - nowMs();
        if (left <= 0) break;
        // The browser has the thread until a key (or the page's news) or the end.
        host_wait_event(left, due);
        if (webtab::frozen()) {
            const double t = nowMs();
            webtab::freezeWhilePaused();
            end += nowMs() - t;  // a pause stops the wait's clock
        }
    }
    return !s.keys.empty();
}

void sleep(int ms) { timedWait(ms); }

void pacedStep(int ms) { timedWait(ms); }

std::uint64_t clockMs() {
    static const double start = nowMs();
    return static_cast<std::uint64_t>(nowMs() - start);
}

}  // namespace platform::backend
