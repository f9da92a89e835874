// Watching a replay: the viewer's keys, the playback's speed and progress.
// Only how long the backend waits and whether it presents change here; the
// answers the game is given stay the recorded ones.
#include "platform/replay.h"

#include "storage/files.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace replay {

namespace {

// Set-1 scan codes (high byte) and characters (low byte) of the viewer's keys.
constexpr int SCAN_SPACE = 0x39, SCAN_RIGHT = 0x4D, SCAN_KP_MINUS = 0x4A, SCAN_KP_PLUS = 0x4E;
// Doubling and halving stays within these (unless --speed asked for more).
constexpr int FASTEST = 8, SLOWEST_DIVISOR = 4;
// A replay whose clock is not found within this many answers shows no total.
constexpr long MEASURE_LIMIT = 20'000'000;

// Running ahead: not at all, out of the level being played, or to the start
// of the next level once none is being played.
enum class Ahead { No, OutOfLevel, ToLevelStart };

struct Viewer {
    int speedTimes = 1, speedDivisor = 1;  // speed = times / divisor
    bool paused = false;
    Ahead ahead = Ahead::No;
    int aheadFrom = -1;  // the level being left
    std::string status;
    std::optional<std::int64_t> firstClock, lastClock;  // of the whole replay
    std::int64_t played = 0;                            // the last clock answer given
    std::int64_t since = 0;  // and the recorded run's waits since, as the game rarely reads the clock
    std::string title;
    bool titleStale = true;
};

Viewer& viewer() {
    static Viewer* v = new Viewer;  // never destroyed: used during exit
    return *v;
}

void faster() {
    Viewer& v = viewer();
    if (v.speedTimes * 2 > FASTEST * v.speedDivisor) return;
    if (v.speedDivisor > 1)
        v.speedDivisor /= 2;
    else
        v.speedTimes *= 2;
}

void slower() {
    Viewer& v = viewer();
    if (v.speedTimes * SLOWEST_DIVISOR <= v.speedDivisor) return;
    if (v.speedTimes % 2 == 0)
        v.speedTimes /= 2;
    else
        v.speedDivisor *= 2;
}

// The level a status tells ("level 3, 54%, ..."); -1 for none.
int levelOf(const std::string& status) {
    int level = -1;
    return std::sscanf(status.c_str(), "level %d", &level) == 1 ? level : -1;
}

std::string clockText(std::int64_t ms) {
    const std::int64_t s = ms < 0 ? 0 : ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

std::string speedText() {
    const Viewer& v = viewer();
    if (v.speedDivisor == 1) return std::to_string(v.speedTimes) + "x";
    if (v.speedTimes == 1) return "1/" + std::to_string(v.speedDivisor) + "x";
    return std::to_string(v.speedTimes) + "/" + std::to_string(v.speedDivisor) + "x";
}

// "1:23 of 5:40 (24%)", or the time alone without a known end.
std::string progressText() {
    const Viewer& v = viewer();
    const std::int64_t from = v.firstClock.value_or(0);
    const std::int64_t at = v.played + v.since - from;
    std::string text = clockText(at);
    if (v.lastClock && *v.lastClock > from) {
        const std::int64_t span = *v.lastClock - from;
        text += " of " + clockText(span) + " (" + std::to_string(std::min<std::int64_t>(at * 100 / span, 100)) + "%)";
    }
    return text;
}

void buildTitle() {
    Viewer& v = viewer();
    v.titleStale = false;
    if (v.ahead != Ahead::No) {
        v.title = "replay running ahead to the next level";
        return;
    }
    v.title = std::string("replay ") + (v.paused ? "paused at " : "") + progressText() + ", " + speedText();
    if (!v.status.empty()) v.title += ", " + v.status;
    v.title += v.paused ? " - Space: play" : " - Space: pause";
    v.title += ", + -: speed, Right: next level";
}

}  // namespace

void resetViewer() { viewer() = Viewer{}; }

void setSpeed(int factor) {
    viewer().speedTimes = factor < 1 ? 1 : factor;
    viewer().speedDivisor = 1;
}

int scaled(int ms) {
    const Viewer& v = viewer();
    if (v.ahead != Ahead::No || ms <= 0) return 0;
    return static_cast<int>(static_cast<std::int64_t>(ms) * v.speedDivisor / v.speedTimes);
}

void viewerKey(std::uint16_t word) {
    Viewer& v = viewer();
    const int scan = word >> 8, ch = word & 0xFF;
    if (scan == SCAN_SPACE)
        v.paused = !v.paused;
    else if (ch == '+' || ch == '=' || (scan == SCAN_KP_PLUS && ch != 0))
        faster();
    else if (ch == '-' || (scan == SCAN_KP_MINUS && ch != 0))
        slower();
    else if (scan == SCAN_RIGHT && (ch == 0 || ch == 0xE0) && v.ahead == Ahead::No) {
        v.ahead = v.status.empty() ? Ahead::ToLevelStart : Ahead::OutOfLevel;
        v.aheadFrom = levelOf(v.status);
    } else
        return;
    v.titleStale = true;
}

bool viewerPaused() { return viewer().paused; }

bool showing() { return viewer().ahead == Ahead::No; }

void statusShown(const char* text) {
    Viewer& v = viewer();
    v.status = text;
    v.titleStale = true;
    // A level given up or lost clears the status; a cleared one goes straight
    // on to the next one's. Either way the next level's first tick tells it.
    if (v.status.empty()) {
        if (v.ahead == Ahead::OutOfLevel) v.ahead = Ahead::ToLevelStart;
    } else if (v.ahead == Ahead::ToLevelStart || (v.ahead == Ahead::OutOfLevel && levelOf(v.status) != v.aheadFrom)) {
        v.ahead = Ahead::No;
    }
}

const std::string& viewerTitle() {
    if (viewer().titleStale) buildTitle();
    return viewer().title;
}

namespace {

// The title tells whole seconds: it changes no more often than they do.
void playedUntil(std::int64_t played, std::int64_t since) {
    Viewer& v = viewer();
    if ((played + since) / 1000 != (v.played + v.since) / 1000) v.titleStale = true;
    v.played = played;
    v.since = since;
}

}  // namespace

void clockPlayed(std::int64_t ms) { playedUntil(ms, 0); }

void timePassed(int ms) {
    if (ms > 0) playedUntil(viewer().played, viewer().since + ms);
}

void measure(const std::string& path) {
    Viewer& v = viewer();
    files::Opened f = files::openForReading(path);
    if (!f) return;
    Decoder decoder;
    Header header;
    std::string error;
    if (!decoder.openStream(f.fd, header, error)) return;
    long answers = 0;
    while (const std::optional<Event> e = decoder.next(error)) {
        if (e->kind == Kind::Clock) {
            if (!v.firstClock) v.firstClock = e->value;
            v.lastClock = e->value;
        }
        if (++answers == MEASURE_LIMIT) {
            v.lastClock.reset();
            break;
        }
    }
    v.played = v.firstClock.value_or(0);
    v.titleStale = true;
}

}  // namespace replay
