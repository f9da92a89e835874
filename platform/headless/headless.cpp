#include "platform/headless/headless.h"

#include "platform/backend.h"
#include "platform/common.h"
#include "platform/replay.h"

#include "formats/png.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>

namespace {

struct ScheduledKey {
    std::uint64_t ms;
    platform::KeyWord word;
    bool isBreak;
};

struct Shot {
    std::uint64_t ms;
    std::string path;
};

struct Machine {
    std::uint8_t frame[SCREEN_BYTES]{};
    platform::detail::DacPalette palette;
    std::uint8_t shownFrame[SCREEN_BYTES]{};
    std::uint8_t shownPalette[768]{};
    std::uint64_t clock = 0;
    std::uint64_t lastPresent = 0;
    std::uint64_t holdUntil = 0;  // nothing new is presented before then
    bool everPresented = false;
    std::uint64_t presentCount = 0;
    std::uint64_t pacedCount = 0;
    std::uint64_t frozenMs = 0;  // virtual time spent frozen by the Pause key
    bool open = false;
    bool show = true;
    platform::detail::KeyBuffer keys;
    // Sorted by time, stable; taken from the front, so a script of millions of
    // keys costs no more per key than a short one.
    std::deque<ScheduledKey> scheduled;
    std::deque<Shot> shots;
    std::vector<headless::PaletteWrite> paletteLog;
    bool logPalette = true;
    std::vector<headless::Tone> tones;
    std::vector<std::string> notices;
    std::string status;
    std::uint64_t limit = 0;  // 0: none
    std::function<void()> keyHook;
};

Machine& machine() {
    static Machine* m = new Machine;  // never destroyed: usable during exit
    return *m;
}

void takeDueShots(std::uint64_t upTo) {
    Machine& s = machine();
    while (!s.shots.empty() && s.shots.front().ms <= upTo) {
        Shot shot = std::move(s.shots.front());
        s.shots.pop_front();
        std::string error;
        // During a hold the screen shows what was held, not the frame.
        const bool held = shot.ms < s.holdUntil;
        if (!pngfile::writeIndexed(shot.path, held ? s.shownFrame : s.frame, SCREEN_W, SCREEN_H,
                                   held ? s.shownPalette : s.palette.data(), error))
            std::fprintf(stderr, "tarvolk-sim: %s\n", error.c_str());
    }
}

void checkLimit() {
    Machine& s = machine();
    if (s.limit != 0 && s.clock >= s.limit) {
        s.clock = s.limit;
        takeDueShots(s.limit);
        platform::exitImmediate(124);
    }
}

// What a presentation did: nothing had changed, it showed the change, or
// nothing can be shown before the next refresh, changed or not. Only a
// presentation that can show anything compares the frame: a comparison costs
// as much as the rest of a tick, and looking again later when nothing had
// changed finds it unchanged then too.
enum class Shown { Unchanged, Presented, Pending };

Shown present() {
    Machine& s = machine();
    // A replay running ahead shows nothing until it gets there.
    if (!s.open || !s.show || !replay::showing()) return Shown::Unchanged;
    if (s.clock < s.holdUntil) return Shown::Pending;
    if (s.everPresented && s.clock - s.lastPresent < headless::REFRESH_MS) return Shown::Pending;
    const bool changed = std::memcmp(s.frame, s.shownFrame, sizeof s.frame) != 0 ||
                         std::memcmp(s.palette.data(), s.shownPalette, sizeof s.shownPalette) != 0;
    if (!changed) return Shown::Unchanged;
    std::memcpy(s.shownFrame, s.frame, sizeof s.frame);
    std::memcpy(s.shownPalette, s.palette.data(), sizeof s.shownPalette);
    s.lastPresent = s.clock;
    s.everPresented = true;
    ++s.presentCount;
    return Shown::Presented;
}

void advance(std::uint64_t ms);

void screenshot() {
    std::string name, error;
    if (!pngfile::writeScreenshot(machine().frame, machine().palette.data(), name, error))
        std::fprintf(stderr, "tarvolk: screenshot not saved: %s\n", error.c_str());
}

// Frozen by the Pause key until the next scheduled key, which only wakes the
// game. False when no key is left: the run goes to its limit, if it has one.
bool sleepThroughPause() {
    Machine& s = machine();
    if (s.scheduled.empty()) {
        if (s.limit > s.clock) advance(s.limit - s.clock);  // ends the run
        return false;
    }
    const ScheduledKey wake = s.scheduled.front();
    s.scheduled.pop_front();
    if (wake.ms > s.clock) {
        s.frozenMs += wake.ms - s.clock;
        advance(wake.ms - s.clock);
    }
    return true;
}

// What is due at this moment: keys delivered, shots taken, the limit
// honoured; a break is left to the caller.
void arrive() {
    Machine& s = machine();
    takeDueShots(s.clock);
    checkLimit();
    while (!s.scheduled.empty() && s.scheduled.front().ms <= s.clock) {
        const ScheduledKey k = s.scheduled.front();
        s.scheduled.pop_front();
        if (k.isBreak) {
            s.keys.push(0);
            platform::detail::requestBreak();
        } else if (k.word == headless::SCREENSHOT_KEY) {
            screenshot();
        } else if (k.word == headless::PAUSE_KEY) {
            if (!sleepThroughPause()) break;
        } else {
            s.keys.push(k.word);
        }
    }
}

void advance(std::uint64_t ms) {
    Machine& s = machine();
    std::uint64_t end = s.clock + ms;
    if (s.limit != 0 && end >= s.limit) {
        s.clock = s.limit;
        checkLimit();
    }
    takeDueShots(end);
    s.clock = end;
}

// Virtual time passes, showing on the way what falls due.
void pass(int ms) {
    const Shown shown = present();
    if (ms > 0) {
        advance(static_cast<std::uint64_t>(ms));
        if (shown == Shown::Pending) present();  // it fell due during the sleep
    }
}

// When a change waiting for its refresh (or for a hold to end) falls due.
std::uint64_t dueAt() {
    const Machine& s = machine();
    const std::uint64_t refreshed = s.everPresented ? s.lastPresent + headless::REFRESH_MS : 0;
    return std::max({refreshed, s.holdUntil, s.clock});
}

}  // namespace

namespace headless {

void reset() {
    Machine& s = machine();
    s.~Machine();
    new (&s) Machine;
    platform::detail::setExitHook(nullptr);
}

bool pushKey(platform::KeyWord word) { return machine().keys.push(word); }

void pushKeyAt(std::uint64_t ms, platform::KeyWord word) {
    auto& v = machine().scheduled;
    auto at = std::upper_bound(v.begin(), v.end(), ms, [](std::uint64_t t, const ScheduledKey& k) { return t < k.ms; });
    v.insert(at, ScheduledKey{ms, word, false});
}

void breakAt(std::uint64_t ms) {
    auto& v = machine().scheduled;
    auto at = std::upper_bound(v.begin(), v.end(), ms, [](std::uint64_t t, const ScheduledKey& k) { return t < k.ms; });
    v.insert(at, ScheduledKey{ms, 0, true});
}

void raiseBreak() { platform::detail::requestBreak(); }

std::uint64_t now() { return machine().clock; }
const std::uint8_t* frame() { return machine().frame; }
const std::uint8_t* palette() { return machine().palette.data(); }
const std::vector<PaletteWrite>& paletteLog() { return machine().paletteLog; }
void clearPaletteLog() { machine().paletteLog.clear(); }
void keepPaletteLog(bool on) {
    machine().logPalette = on;
    if (!on) std::vector<PaletteWrite>().swap(machine().paletteLog);
}
void showFrames(bool on) { machine().show = on; }
const std::vector<Tone>& tones() { return machine().tones; }

const std::vector<std::string>& notices() { return machine().notices; }

const std::string& status() { return machine().status; }
std::uint64_t presentations() { return machine().presentCount; }
std::uint64_t lastPresentation() { return machine().lastPresent; }
std::uint64_t pacedSteps() { return machine().pacedCount; }
bool graphicsOpen() { return machine().open; }
std::size_t keysWaiting() { return machine().keys.size(); }

bool writePng(const std::string& path, std::string& error) {
    return pngfile::writeIndexed(path, machine().frame, SCREEN_W, SCREEN_H, machine().palette.data(), error);
}

void scheduleShot(std::uint64_t ms, const std::string& path) {
    auto& v = machine().shots;
    auto at = std::upper_bound(v.begin(), v.end(), ms, [](std::uint64_t t, const Shot& s) { return t < s.ms; });
    v.insert(at, Shot{ms, path});
}

void setLimit(std::uint64_t ms) { machine().limit = ms; }
void setKeyHook(std::function<void()> hook) { machine().keyHook = std::move(hook); }
void setExitHook(std::function<void(int)> hook) { platform::detail::setExitHook(std::move(hook)); }

}  // namespace headless

namespace platform {

// The virtual machine has no options: what the window takes, it refuses.
bool startupOption(const char*) { return false; }

void openGraphics() {
    detail::breakPoint();
    machine().open = true;
}

void closeGraphics() {
    detail::breakPoint();
    machine().open = false;
}

std::uint8_t* frame() { return machine().frame; }

void holdPresentation(int ms) {
    Machine& s = machine();
    if (!replay::showing()) return;  // a replay running ahead holds nothing
    if (s.open && s.show) {
        // Shown at once, whatever the refresh: it is what the hold keeps.
        std::memcpy(s.shownFrame, s.frame, sizeof s.frame);
        std::memcpy(s.shownPalette, s.palette.data(), sizeof s.shownPalette);
        s.lastPresent = s.clock;
        s.everPresented = true;
        ++s.presentCount;
    }
    s.holdUntil = s.clock + static_cast<std::uint64_t>(ms > 0 ? ms : 0);
}

void setPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Machine& s = machine();
    s.palette.set(index, red, green, blue);
    const std::uint8_t* e = s.palette.entry(index);
    if (s.logPalette) s.paletteLog.push_back({s.clock, index, e[0], e[1], e[2]});
}

void tone(int hz) { machine().tones.push_back({machine().clock, hz}); }
void silence() { machine().tones.push_back({machine().clock, 0}); }

void notice(const char* text) { machine().notices.emplace_back(text); }

void showStatus(const char* text) {
    machine().status = text;
    replay::statusShown(text);
}

}  // namespace platform

namespace platform::backend {

void enter() {
    arrive();
    detail::serviceBreak();
}

bool keyWaiting() {
    Machine& s = machine();
    if (s.keyHook) s.keyHook();
    present();
    return !s.keys.empty();
}

KeyWord takeKey() { return machine().keys.pop(); }

void dropKeys() { machine().keys.clear(); }

bool waitForKey(int ms) {
    Machine& s = machine();
    std::uint64_t end = s.clock + static_cast<std::uint64_t>(std::max(ms, 0));
    std::uint64_t frozen = s.frozenMs;
    std::uint64_t hookAt = s.clock;
    for (;;) {
        if (s.keyHook && s.clock >= hookAt) {
            s.keyHook();
            hookAt = s.clock + headless::HOOK_STEP_MS;
        }
        const Shown shown = present();
        if (!s.keys.empty() || detail::breakPending()) break;
        // The next moment anything can happen: a key comes, the hook is
        // asked again, a change falls due.
        std::uint64_t next = end;
        if (s.keyHook) next = std::min(next, hookAt);
        if (!s.scheduled.empty()) next = std::min(next, std::max(s.scheduled.front().ms, s.clock));
        if (shown == Shown::Pending) next = std::min(next, dueAt());
        advance(next - s.clock);
        if (s.clock >= end) {
            // Keys due at the very end are the next call's.
            present();
            break;
        }
        arrive();                    // one call however long it waits: a replay counts calls
        end += s.frozenMs - frozen;  // a pause stops the wait's clock
        frozen = s.frozenMs;
    }
    return !s.keys.empty();
}

void sleep(int ms) { pass(ms); }

static_assert(headless::PACED_STEP_MS == detail::PACED_STEP_MS, "the tests count steps by headless.h's length");

void pacedStep(int ms) {
    ++machine().pacedCount;
    pass(ms);
}

std::uint64_t clockMs() { return machine().clock; }

}  // namespace platform::backend
