// The real game in a window, measured from outside through the X server.
//
//   bench_window_probe GAME PICTURES startup RUNS
//       start to mapped window and to the first non-black intro frame
//   bench_window_probe GAME PICTURES play SECONDS [XPID [WxH]]
//       CPU while a level runs (the player steered along the shore), peak RSS
//   bench_window_probe GAME PICTURES keywait SECONDS [XPID [WxH]]
//       CPU while the help picture waits for a key
//
// Uses the X server in DISPLAY. Prints key=value lines. XPID: the X server's
// process, whose CPU share over the same time is printed beside (0: none).
// WxH: the window is made that size before the measured time (the X server's
// screen must hold it; without a window manager the game gets what it asks).
// Wake-ups are the game's context switches, all its threads together.
#include "fixtures.h"
#include "formats/palette.h"
#include "formats/pictures.h"
#include "window_grab.h"
#include "xsession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using xsession::Child;
using xsession::Clock;

Display* gDisplay = nullptr;
std::string gGame, gPictures;
fs::path gDir;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The colour picture k of the file shows at frame pixel (x, y), eight bits a component.
std::uint32_t pictureRgb(const std::string& file, int k, int x, int y) {
    auto byte = [&](std::size_t at) {
        return static_cast<std::uint8_t>(static_cast<std::uint8_t>(file[at]) ^ PICTURE_KEY);
    };
    const std::size_t base = static_cast<std::size_t>(k) * PICTURE_BYTES;
    const std::uint8_t index = byte(base + PALETTE_BYTES + static_cast<std::size_t>(y) * SCREEN_W + x);
    std::uint32_t c = 0;
    for (int i = 0; i < 3; ++i) c = (c << 8) | palette::dacTo8(byte(base + 3u * index + i) & 63);
    return c;
}

Window findTarvolk() {
    Window root = DefaultRootWindow(gDisplay), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(gDisplay, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(gDisplay, children[i], &name) && name) {
            XWindowAttributes a{};
            if (!std::strcmp(name, "Tarvolk") && XGetWindowAttributes(gDisplay, children[i], &a) &&
                a.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

Shot grab(Window w) { return grab(gDisplay, w); }

// Where frame pixel (fx, fy) lands in the window: the 4:3 picture centred in it.
struct Layout {
    int x = 0, y = 0, w = 0, h = 0;
    explicit Layout(const Shot& s) {
        if (static_cast<long>(s.w) * 3 >= static_cast<long>(s.h) * 4) {
            h = s.h;
            w = s.h * 4 / 3;
        } else {
            w = s.w;
            h = s.w * 3 / 4;
        }
        x = (s.w - w) / 2;
        y = (s.h - h) / 2;
    }
};

bool anyLit(const Shot& s) {
    for (int y = 0; y < s.h && !s.empty(); ++y)
        for (int x = 0; x < s.w; ++x)
            if (s.at(x, y) != 0) return true;
    return false;
}

// Picture k fills the window's 4:3 area (sampled every few pixels).
bool showsPicture(const Shot& s, const std::string& file, int k) {
    if (s.w <= 0 || s.empty()) return false;
    const Layout l(s);
    for (int vy = 1; vy < l.h; vy += 7)
        for (int vx = 1; vx < l.w; vx += 5)
            if (s.at(l.x + vx, l.y + vy) != pictureRgb(file, k, vx * 320 / l.w, vy * 200 / l.h)) return false;
    return true;
}

// The level's frame line in the cover colour and the bottom strip black.
bool showsPlayfield(const Shot& s, const std::string& file) {
    if (s.w <= 0 || s.empty()) return false;
    // Palette entry 3 of the level's picture: the cover and the frame.
    std::uint32_t coverEntry = 0;
    for (int i = 0; i < 3; ++i) {
        const auto v =
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(file[3u * PICTURE_BYTES + 9 + i]) ^ PICTURE_KEY);
        coverEntry = (coverEntry << 8) | palette::dacTo8(v & 63);
    }
    const Layout l(s);
    for (int fy = 20; fy < 190; fy += 10) {
        const int wy = l.y + (fy * l.h + 199) / 200;
        if (s.at(l.x + 5 * l.w / 320 + 1, wy) != coverEntry || s.at(l.x + 314 * l.w / 320 + 1, wy) != coverEntry)
            return false;
    }
    return s.at(l.x + l.w / 2, l.y + l.h - 1) == 0;
}

// CPU time of every thread of the process so far, from the scheduler's own
// nanosecond count: the tick-sampled utime/stime are too coarse for a process
// that runs a few hundred microseconds a second.
double cpuSeconds(pid_t pid) {
    double ns = 0;
    bool any = false;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string stat = fixtures::readFile(task.path() / "schedstat");
        if (stat.empty()) continue;
        ns += std::atof(stat.c_str());
        any = true;
    }
    return any ? ns / 1e9 : -1;
}

// Context switches of every thread of the process so far: each one is a
// wake-up after the thread slept or was put aside.
long contextSwitches(pid_t pid) {
    long n = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string status = fixtures::readFile(task.path() / "status");
        for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            const auto at = status.find(key);
            if (at != std::string::npos) n += std::atol(status.c_str() + at + std::strlen(key));
        }
    }
    return n;
}

double vmHwmMb(pid_t pid) {
    std::string status = fixtures::readFile("/proc/" + std::to_string(pid) + "/status");
    auto at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atof(status.c_str() + at + 6) / 1024;
}

std::unique_ptr<Child> startGame() {
    return std::make_unique<Child>(std::vector<std::string>{gGame}, gDir,
                                   std::map<std::string, std::string>{{"SDL_AUDIODRIVER", "dummy"}}, gDir / "stdout",
                                   gDir / "stderr");
}

template <class Pred>
bool waitUntil(Pred p, milliseconds limit, milliseconds step = milliseconds(1)) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (p()) return true;
        std::this_thread::sleep_for(step);
    }
    return false;
}

void key(Window w, const char* k) { xsession::capture({"xdotool", "key", "--window", std::to_string(w), k}, {}); }

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int startup(int runs) {
    std::vector<double> mapped, lit;
    for (int r = 0; r < runs; ++r) {
        fs::remove(gDir / "tarvolk.dat");
        const auto t0 = Clock::now();
        auto game = startGame();
        Window w = 0;
        if (!waitUntil([&] { return (w = findTarvolk()) != 0; }, milliseconds(10000))) {
            std::fprintf(stderr, "no window\n");
            return 1;
        }
        mapped.push_back(msSince(t0));
        if (!waitUntil([&] { return anyLit(grab(w)); }, milliseconds(10000))) {
            std::fprintf(stderr, "nothing shown\n");
            return 1;
        }
        lit.push_back(msSince(t0));
        game->kill();
        std::this_thread::sleep_for(milliseconds(100));
    }
    std::printf("runs=%d\nwindow_median_ms=%.1f\nfirst_frame_median_ms=%.1f\nfirst_frame_max_ms=%.1f\n", runs,
                median(mapped), median(lit), *std::max_element(lit.begin(), lit.end()));
    return 0;
}

// Moves the game's window to the screen's corner, resizes it and waits until
// it shows picture k (or the playfield, k < 0) at the new size.
bool resize(Window w, int width, int height, int k) {
    // At the corner: a screenshot must not reach past the screen.
    XMoveResizeWindow(gDisplay, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(gDisplay);
    return waitUntil(
        [&] {
            const Shot s = grab(w);
            const bool shown = k < 0 ? showsPlayfield(s, gPictures) : showsPicture(s, gPictures, k);
            return s.w == width && s.h == height && shown;
        },
        milliseconds(10000), milliseconds(50));
}

int measure(const std::string& mode, int seconds, pid_t xpid, int width, int height) {
    auto game = startGame();
    Window w = 0;
    if (!waitUntil([&] { return (w = findTarvolk()) != 0; }, milliseconds(10000))) return 1;
    XSetInputFocus(gDisplay, w, RevertToParent, CurrentTime);
    XFlush(gDisplay);
    if (!waitUntil([&] { return showsPicture(grab(w), gPictures, 0); }, milliseconds(10000), milliseconds(20)))
        return std::fprintf(stderr, "no title\n"), 1;
    if (mode == "play") {
        bool in = false;
        for (int attempt = 0; attempt < 3 && !in; ++attempt) {
            std::this_thread::sleep_for(milliseconds(200));
            key(w, "space");
            in = waitUntil([&] { return showsPlayfield(grab(w), gPictures); }, milliseconds(6000), milliseconds(20));
        }
        if (!in) return std::fprintf(stderr, "no playfield\n"), 1;
        std::this_thread::sleep_for(milliseconds(1000));  // the level's fade-in is over
    } else {
        if (!waitUntil([&] { return showsPicture(grab(w), gPictures, 1); }, milliseconds(15000), milliseconds(50)))
            return std::fprintf(stderr, "no help picture\n"), 1;
        std::this_thread::sleep_for(milliseconds(500));
    }
    if (width > 0 && !resize(w, width, height, mode == "play" ? -1 : 1))
        return std::fprintf(stderr, "no %dx%d window\n", width, height), 1;
    std::this_thread::sleep_for(milliseconds(200));
    const long c0 = contextSwitches(game->pid());
    const double g0 = cpuSeconds(game->pid()), x0 = xpid > 0 ? cpuSeconds(xpid) : -1;
    const auto t0 = Clock::now();
    if (mode == "play") {
        // Along the shore and back: the player stays on land, the balls move.
        const char* steer[] = {"Left", "Right"};
        for (int i = 0; msSince(t0) < seconds * 1000.0; ++i) {
            key(w, steer[i % 2]);
            std::this_thread::sleep_for(milliseconds(2500));
        }
    } else {
        std::this_thread::sleep_for(milliseconds(seconds * 1000));
    }
    const double wall = msSince(t0) / 1000;
    const double g1 = cpuSeconds(game->pid()), x1 = xpid > 0 ? cpuSeconds(xpid) : -1;
    const long c1 = contextSwitches(game->pid());
    const Shot last = grab(w);
    std::printf("seconds=%.1f\ncpu_percent=%.2f\n", wall, 100 * (g1 - g0) / wall);
    std::printf("window=%dx%d\nwakeups_per_s=%.1f\n", last.w, last.h, static_cast<double>(c1 - c0) / wall);
    if (xpid > 0) std::printf("x_cpu_percent=%.2f\n", 100 * (x1 - x0) / wall);
    std::printf("rss_peak_mb=%.1f\n", vmHwmMb(game->pid()));
    if (mode == "play") std::printf("still_playing=%s\n", showsPlayfield(last, gPictures) ? "yes" : "no");
    game->kill();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s GAME PICTURES startup RUNS | play|keywait SECONDS [XPID [WxH]]\n", argv[0]);
        return 64;
    }
    gGame = argv[1];
    gPictures = fixtures::readFile(argv[2]);
    if (gPictures.size() < 4u * PICTURE_BYTES) return std::fprintf(stderr, "bad pictures file\n"), 2;
    gDisplay = XOpenDisplay(nullptr);
    if (!gDisplay) return std::fprintf(stderr, "no X display\n"), 2;
    const fixtures::TempDir dir(fixtures::TempDir::Stay, "probe");
    gDir = dir.path();
    fixtures::writeFile(gDir / "tarvolk.pic", gPictures);
    const std::string mode = argv[3];
    const int n = std::atoi(argv[4]);
    int rc = 64;
    if (mode == "startup")
        rc = startup(n);
    else if (mode == "play" || mode == "keywait") {
        int width = 0, height = 0;
        if (argc > 6 && std::sscanf(argv[6], "%dx%d", &width, &height) != 2)
            return std::fprintf(stderr, "bad size %s\n", argv[6]), 64;
        rc = measure(mode, n, argc > 5 ? static_cast<pid_t>(std::atoi(argv[5])) : 0, width, height);
    }
    XCloseDisplay(gDisplay);
    return rc;
}
