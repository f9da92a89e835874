// A real X display for the window tests: an Xvfb of our own, the game as a
// child process, keys through xdotool, screenshots straight from the server.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's macro names meet names in the test framework.
#undef None
#undef Bool
#undef Status
#undef Always
#undef Success
#include "fixtures.h"
#include "formats/png.h"
#include "slack.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xsession {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Everything the tests wait for gets this long: the sanitizer build under a
// parallel ctest can be many times slower than a release build, and the
// machine may be busy besides. TARVOLK_WINDOW_PATIENCE_MS overrides it.
inline milliseconds patience() {
    const char* s = std::getenv("TARVOLK_WINDOW_PATIENCE_MS");
    return s ? milliseconds(std::atoi(s)) : testslack::patient(milliseconds(40000));
}

// A program on PATH, or empty.
inline std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        fs::path candidate = fs::path(all.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// A child process with its own environment changes, folder and output files.
class Child {
public:
    Child(std::vector<std::string> argv, const fs::path& dir, std::map<std::string, std::string> env,
          const fs::path& out, const fs::path& err, int extraFd = -1) {
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            setpgid(0, 0);
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
            for (auto& [k, v] : env) {
                if (v.empty())
                    unsetenv(k.c_str());
                else
                    setenv(k.c_str(), v.c_str(), 1);
            }
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int n = open("/dev/null", O_RDONLY);
            if (o < 0 || e < 0 || n < 0) _exit(126);
            dup2(n, 0);
            dup2(o, 1);
            dup2(e, 2);
            if (extraFd >= 0 && extraFd != 3) {
                dup2(extraFd, 3);
                close(extraFd);
            }
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill(); }

    pid_t pid() const { return pid_; }

    // The exit status once the process has ended (a signal reads as 128 + n).
    std::optional<int> waitFor(milliseconds limit) {
        if (status_) return status_;
        auto end = Clock::now() + limit;
        for (;;) {
            int st = 0;
            pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return status_;
            }
            if (Clock::now() >= end) return std::nullopt;
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
    bool running() { return !waitFor(milliseconds(0)); }

    void kill(int sig = SIGKILL) {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, sig);
            waitFor(patience());
        }
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end and returns its standard output.
inline std::string capture(std::vector<std::string> argv, std::map<std::string, std::string> env,
                           int* status = nullptr) {
    char outName[] = "/tmp/tarvolk-capture-XXXXXX";
    int fd = mkstemp(outName);
    if (fd >= 0) close(fd);
    int st;
    {
        Child c(std::move(argv), {}, std::move(env), outName, "/dev/null");
        st = c.waitFor(patience()).value_or(-1);
    }
    if (status) *status = st;
    std::string out = fixtures::readFile(outName);
    unlink(outName);
    return out;
}

// An RGB image, 0xRRGGBB per pixel.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

inline bool writePng(const fs::path& path, const Image& img) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h) * 3);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const std::uint32_t c = img.at(x, y);
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * img.w + x) * 3;
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
        }
    std::string error;
    return pngfile::writeTrueColour(path.string(), rgb.data(), img.w, img.h, 3, error);
}

// Our own Xvfb: the server picks a free display itself (-displayfd), so
// parallel tests never race for a number.
class XServer {
public:
    explicit XServer(const fs::path& logDir, const std::string& screen = "1280x1024x24") {
        std::string xvfb = onPath("Xvfb");
        if (xvfb.empty()) throw std::runtime_error("Xvfb not found (scripts/setup --test installs xvfb)");
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        server_ = std::make_unique<Child>(
            std::vector<std::string>{xvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, fs::path{},
            std::map<std::string, std::string>{}, logDir / "xvfb.out", logDir / "xvfb.log", fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start: " + fixtures::readFile(logDir / "xvfb.log"));
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (!display_) throw std::runtime_error("cannot connect to " + name_);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() {
        if (display_) XCloseDisplay(display_);
        server_->kill(SIGTERM);
    }

    const std::string& name() const { return name_; }
    Display* display() const { return display_; }
    pid_t pid() const { return server_->pid(); }

    // xdotool against this server; true when it succeeded.
    bool xdotool(std::vector<std::string> args, std::string* out = nullptr) const {
        args.insert(args.begin(), "xdotool");
        int status = -1;
        std::string o = capture(std::move(args), {{"DISPLAY", name_}}, &status);
        if (out) *out = o;
        return status == 0;
    }

    // The top-level window with this exact title, polled until it is there.
    std::optional<Window> findWindow(const std::string& title, milliseconds limit) const {
        auto end = Clock::now() + limit;
        do {
            std::string out;
            if (xdotool({"search", "--name", "^" + title + "$"}, &out) && !out.empty()) {
                unsigned long id = std::strtoul(out.c_str(), nullptr, 10);
                XWindowAttributes a{};
                if (id && XGetWindowAttributes(display_, id, &a) && a.map_state == IsViewable)
                    return static_cast<Window>(id);
            }
            std::this_thread::sleep_for(milliseconds(20));
        } while (Clock::now() < end);
        return std::nullopt;
    }

    // The window's place on the screen: x, y, width, height.
    struct Rect {
        int x, y, w, h;
    };
    Rect geometry(Window w) const {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, w, &a);
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &rx, &ry, &child);
        return {rx, ry, a.width, a.height};
    }

    // What the screen shows in a rectangle, read from the root window as a
    // screenshot would.
    Image grab(Rect r) const {
        Image img;
        XImage* x = XGetImage(display_, DefaultRootWindow(display_), r.x, r.y, static_cast<unsigned>(r.w),
                              static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
        if (!x) return img;
        img.w = r.w;
        img.h = r.h;
        img.px.resize(static_cast<std::size_t>(r.w) * r.h);
        auto shiftOf = [](unsigned long mask) {
            int s = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++s;
            }
            return s;
        };
        const int rs = shiftOf(x->red_mask), gs = shiftOf(x->green_mask), bs = shiftOf(x->blue_mask);
        for (int y = 0; y < r.h; ++y)
            for (int col = 0; col < r.w; ++col) {
                unsigned long p = XGetPixel(x, col, y);
                img.px[static_cast<std::size_t>(y) * r.w + col] =
                    static_cast<std::uint32_t>((((p & x->red_mask) >> rs) << 16) | (((p & x->green_mask) >> gs) << 8) |
                                               ((p & x->blue_mask) >> bs));
            }
        XDestroyImage(x);
        return img;
    }

    // Whether the window is still there (closed windows are gone from the tree).
    bool exists(Window w) const {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        bool found = false;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n))
            for (unsigned i = 0; i < n; ++i) found = found || children[i] == w;
        if (children) XFree(children);
        return found;
    }

    std::string title(Window w) const {
        char* name = nullptr;
        std::string t;
        if (XFetchName(display_, w, &name) && name) t = name;
        if (name) XFree(name);
        return t;
    }

    // The least size the window asks a window manager for; {0, 0} when none.
    std::pair<int, int> minimumSize(Window w) const {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(display_, w, &hints, &supplied) || !(hints.flags & PMinSize)) return {0, 0};
        return {hints.min_width, hints.min_height};
    }

    // Gives the keyboard focus to a window of our own, as clicking another
    // program would.
    void focusElsewhere() {
        if (!other_) {
            other_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 32, 32, 0, 0, 0);
            XMapWindow(display_, other_);
            XSync(display_, False);
            for (auto end = Clock::now() + patience(); Clock::now() < end;) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display_, other_, &a) && a.map_state == IsViewable) break;
                std::this_thread::sleep_for(milliseconds(5));
            }
        }
        XSetInputFocus(display_, other_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // What a window manager's close button sends: WM_DELETE_WINDOW.
    void askToClose(Window w) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &e);
        XFlush(display_);
    }

private:
    std::unique_ptr<Child> server_;
    std::string name_;
    Display* display_ = nullptr;
    Window other_ = 0;
};

// Grabs until the check passes or patience runs out; returns the last grab
// and whether it passed.
inline std::pair<Image, bool> pollScreen(const XServer& x, XServer::Rect r,
                                         const std::function<bool(const Image&)>& check,
                                         milliseconds limit = patience()) {
    auto end = Clock::now() + limit;
    Image last;
    do {
        last = x.grab(r);
        if (last.w && check(last)) return {last, true};
        std::this_thread::sleep_for(milliseconds(25));
    } while (Clock::now() < end);
    return {last, false};
}

}  // namespace xsession
