// The platform calls a replay sees, on the backend's live answers: recording
// keeps each answer, playing back gives the recorded one in its place, and the
// player's own keys steer the playback, never the game. Every wait writes the
// replay out.
#include "platform/backend.h"
#include "platform/common.h"
#include "platform/replay.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <utility>

namespace platform::detail {

namespace {

// How long one wait of a paused playback lasts: the title follows soon after.
constexpr int VIEWER_WAIT_MS = 250;

// The keys typed while a replay plays are the viewer's; a paused playback
// holds the game here, its answers untouched.
void watch() {
    for (;;) {
        while (backend::keyWaiting()) replay::viewerKey(backend::takeKey());
        if (!replay::viewerPaused() || breakPending()) return;
        backend::waitForKey(VIEWER_WAIT_MS);
    }
}

// How long the recorded run's sleep of ms lasts now; the title's progress
// counts it.
int playFor(int ms) {
    if (replay::mode() == replay::Mode::Playing) replay::timePassed(ms);
    return replay::scaled(ms);
}

}  // namespace

void breakPoint() {
    replay::breakPointCall();
    backend::enter();
    if (replay::mode() == replay::Mode::Playing) watch();
}

namespace {

// What a backend asked to hear of or carry out; never destroyed: usable
// during exit.
struct Hooks {
    std::function<void(bool)> textEntry;
    std::function<void(const char*, std::int64_t)> awaitFile;
    std::function<bool(const char*, std::uint64_t&)> promisedChecksum;
};

Hooks& hooks() {
    static auto* all = new Hooks;
    return *all;
}

}  // namespace

void setTextEntryHook(std::function<void(bool)> hook) { hooks().textEntry = std::move(hook); }

void setAwaitFileHook(std::function<void(const char*, std::int64_t)> hook) { hooks().awaitFile = std::move(hook); }

void setPromisedChecksumHook(std::function<bool(const char*, std::uint64_t&)> hook) {
    hooks().promisedChecksum = std::move(hook);
}

}  // namespace platform::detail

namespace platform {

bool keyWaiting() {
    detail::breakPoint();
    return replay::keyTest(backend::keyWaiting());
}

KeyWord takeKey() {
    detail::breakPoint();
    return replay::keyTaken(backend::takeKey());
}

bool waitForKey(int ms) {
    replay::sync();
    detail::breakPoint();
    // The clock is read at both ends, so that a replay knows how long it lasted.
    const std::uint64_t startedAt = monotonicMs();
    bool came = false;
    if (replay::mode() == replay::Mode::Playing) {
        detail::serviceBreak();  // one the recorded run took while paused in the wait
        came = replay::wait(false);
        const std::uint64_t endedAt = monotonicMs();
        const std::uint64_t lasted = endedAt > startedAt ? endedAt - startedAt : 0;
        // Its clock readings, at both ends, carry the title's progress already.
        backend::sleep(replay::scaled(static_cast<int>(std::min<std::uint64_t>(lasted, INT_MAX))));
    } else {
        came = replay::wait(backend::waitForKey(ms));
        monotonicMs();
    }
    // A break ends the wait, and is acted on as it ends (in a replay, where
    // the recorded run took it).
    detail::serviceBreak();
    return came;
}

void sleepMs(int ms) {
    replay::sync();
    detail::breakPoint();
    backend::sleep(detail::playFor(ms));
}

std::uint64_t monotonicMs() { return replay::clock(backend::clockMs()); }

std::int64_t calendarSeconds() { return replay::calendar(static_cast<std::int64_t>(std::time(nullptr))); }

void textEntry(bool on) {
    // A replay types its own name: no keyboard opens for the watcher.
    if (replay::mode() == replay::Mode::Playing) on = false;
    if (const auto& hook = detail::hooks().textEntry) hook(on);
}

void awaitFile(const char* name, std::int64_t bytes) {
    if (const auto& hook = detail::hooks().awaitFile) hook(name, bytes);
}

bool promisedChecksum(const char* name, std::uint64_t& sum) {
    const auto& hook = detail::hooks().promisedChecksum;
    return hook && hook(name, sum);
}

void pacedStep() {
    replay::sync();
    detail::breakPoint();
    backend::pacedStep(detail::playFor(detail::PACED_STEP_MS));
}

}  // namespace platform
