// What the window backend's files share: its one state and the steps they
// call in one another. Only platform/sdl/*.cpp include this.
//
// Everything happens inside platform calls on the game's one thread: events
// are pumped and the frame presented there, never behind the game's back.
#pragma once

#include "platform/common.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_scale.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace sdl {

constexpr const char* TITLE = "Tarvolk";
// TITLE with the game's status after it, when it has one.
std::string windowTitle();
// While a replay plays, its title follows its progress.
void showReplayTitle();
// Until the display tells its refresh rate.
constexpr std::int64_t DEFAULT_PERIOD_US = 1000000 / 60;
// Calls that follow one another closely (a key test, then a sleep) read the
// window system once: reading it costs system calls, and a key cannot tell.
constexpr std::int64_t PUMP_GAP_US = 1000;
// With an X connection to watch, an idle window is read only when the
// connection has something, or this often (SDL's own timers: device hot-plug,
// the screen saver).
constexpr std::int64_t IDLE_PUMP_US = 1000000;
// SDL settles some events a while after they come (a focus change waits
// 200 ms for its undoing): the window is read again this long after news.
constexpr std::int64_t FOLLOW_UP_US = 250000;
// An open gamepad is read this often while the game waits.
constexpr std::int64_t GAMEPAD_POLL_US = 10000;
// A notice shows this long.
constexpr std::int64_t NOTICE_US = 5000000;

struct State {
    // The window and what draws into it (sdl_window.cpp, sdl_probe.cpp).
    bool startFullscreen = false;
    std::string status;  // the game's, for the title
    // Full screen made by moving and sizing the window, where no window
    // manager would act on SDL's request; the window's place before it.
    bool ownFullscreen = false;
    SDL_Rect windowed{};
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // null: the CPU path
    SDL_Texture* texture = nullptr;
    std::int64_t periodUs = DEFAULT_PERIOD_US;  // one display refresh
    int xFd = -1;                               // the X connection, when there is one

    // Presentation (sdl_present.cpp).
    platform::detail::DacPalette palette;
    std::uint32_t colours[256]{};       // the same as 0xFFRRGGBB
    ChangeTracker tracker;              // what the window shows, and what changed since
    std::uint32_t shownColours[256]{};  // the colours it was shown in
    bool paletteChanged = false;
    bool wholeFrame = true;  // next presentation redraws everything
    // The frame was compared with what is shown during this platform call:
    // the game, which alone writes it, has not run since.
    bool knownClean = false;
    std::int64_t lastPresentUs = 0;
    std::int64_t holdUntilUs = 0;  // nothing new is presented before then
    bool everPresented = false;
    std::uint64_t presentCount = 0;
    std::uint64_t pixelsSent = 0;  // by the CPU path, for benchmarks
    // The CPU path's scaling and what it drew into.
    Scaler scaler;
    const void* lastTarget = nullptr;
    int lastW = -1, lastH = -1;
    SDL_Surface* shadow = nullptr;  // when the window's pixels are not 32-bit RGB
    std::vector<SDL_Rect> rects;
    // SDL's own way of sending waits for the server's reply, which may bring
    // events along into the connection's queues.
    bool repliedSinceRead = false;

    // Keyboard and window events (sdl_events.cpp).
    platform::detail::KeyBuffer keys;
    KeyTranslator translator;
    std::vector<KeyOut> keyOut;
    std::int64_t lastPumpUs = -PUMP_GAP_US;
    std::int64_t lastFullPumpUs = -IDLE_PUMP_US;
    std::int64_t followUpUs = -1;  // a read owed after news; -1: none

    // Pause (sdl_pause.cpp): the Pause key's, or a lost focus's until a key after it is back.
    bool pausedByKey = false;
    bool focusLost = false;
    std::int64_t frozenUs = 0;  // spent frozen since start: the clock leaves it out
    bool inFreeze = false;
    bool pauseShown = false;  // the window shows the pause, not the frame
    void (*freezeHook)() = nullptr;

    // Notice (sdl_notice.cpp).
    std::string notice;  // shown over the picture; empty: none
    std::int64_t noticeEndsUs = 0;
    std::int64_t noticeUs = NOTICE_US;
    Viewport noticeBox;  // where the CPU path's pixels hold it; empty: nowhere

    // The player's settings (sdl_settings.cpp); mute follows F9 too.
    settings::Settings settings;
    // The CRT glow (GPU path): a blurred copy of the frame, and the frame texture it follows.
    SDL_Texture* glow = nullptr;
    SDL_Texture* glowBeside = nullptr;

    State() {
        for (auto& c : colours) c = 0xFF000000u;
        for (auto& c : shownColours) c = 0xFF000000u;
        keyOut.reserve(8);
        rects.reserve(SCREEN_H);
    }
};

// The window backend's one state. Never destroyed: usable during exit.
inline State& windowState() {
    static State* s = new State;
    return *s;
}

// Sends what libraries write on stderr (ALSA, libwayland, Xlib) nowhere while
// it lives: the backend says what went wrong in one line of its own.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, 2);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

inline std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- sdl_window.cpp ---------------------------------------------------------

// Hints SDL reads when a subsystem starts.
void prepareSdl();
// One line on stderr and status 1.
[[noreturn]] void noWindow();
[[noreturn]] void noDisplay();
SDL_Window* createWindow();
void toggleFullscreen();
// Without a window manager to keep to it, the window's minimum size is kept here.
void keepMinimumSize();
void readRefreshRate();

// --- sdl_probe.cpp ----------------------------------------------------------

// Starts SDL's video on a driver that shows something; false when none does.
bool startVideo();
// Takes the GPU when there is a real one, else stays on the CPU path.
void chooseRenderer();
// A streaming texture for the frame; false when the renderer gives none.
bool makeTexture();

// --- sdl_end.cpp ------------------------------------------------------------

// SIGTERM and SIGHUP set a flag and cut a wait short.
void installEndSignals();
bool endRequested();
// Ends the program (status 0, nothing more runs) when one came.
void serviceEnd();

// --- sdl_present.cpp --------------------------------------------------------

// Shows what changed since the last presentation; false when nothing had.
bool present();
// Presents when something changed and a refresh has passed since the last
// presentation, and ends a notice whose time has come. Returns when a change
// that may be waiting falls due, or the notice shown ends.
std::optional<std::int64_t> presentWhenDue();
// The window lost what it showed (exposed, resized): show it again now.
void repaint();
// The window is gone, and the surfaces drawn for it with it.
void forgetSurfaces();
// The GPU path: a part of a frame into the streaming texture, in these colours.
void fillTexture(const Area& box, const std::uint8_t* frame, const std::uint32_t* colours);
// Clears the window and draws the texture into it at 4:3; where it landed.
Viewport drawTexture();

// The CPU path's pixels (32-bit 0xRRGGBB): shared with the X server, or
// SDL's window surface or a shadow of it.
struct CpuPixels {
    std::uint8_t* pixels = nullptr;
    int pitch = 0, w = 0, h = 0;  // pitch in bytes
    bool fresh = false;           // new, or a new size: all of them are to be drawn
    bool canvas = false;          // shared with the server
    SDL_Surface* surface = nullptr;
    SDL_Surface* target = nullptr;  // the surface or its shadow
};
// Takes hold of them; false when there are none now.
bool beginCpu(CpuPixels& p);
// Draws the areas of frame (all of it when whole) in these colours, and
// gathers in windowState().rects the window rectangles to send.
void drawOnCpu(const CpuPixels& p, const std::uint8_t* frame, const std::uint32_t* colours,
               const std::vector<Area>& areas, bool whole);
// Lets go of them and sends windowState().rects to the window.
void endCpu(const CpuPixels& p);

// --- sdl_notice.cpp ---------------------------------------------------------

// Ends the notice when its time has come; while one shows, when it ends.
std::optional<std::int64_t> noticeEnd();
// The window shows the notice as it now is, or no longer, over the image
// presented last: frame changes since wait for their presentation.
void redrawNotice();
// The notice over the picture v, by the renderer.
void noticeOnRenderer(const Viewport& v);
// The notice over what drawOnCpu just drew: all of it after a whole drawing,
// else where the rectangles to send cross it.
void coverWithNotice(const CpuPixels& p, bool whole);

// --- sdl_events.cpp ---------------------------------------------------------

// Reads the window system (not more often than it pays) and acts on events.
void pump();
// Blocks until the window system has news, a signal asks to act or the
// steady clock reaches untilUs; reads and acts on what came.
void waitForEvents(std::int64_t untilUs);
// Acts on the events already read.
void drainEvents();
void handle(const SDL_Event& e);
// A keystroke for the buffer, or the end of a pause (then dropped).
void keystroke(platform::KeyWord word);

// --- sdl_gamepad.cpp --------------------------------------------------------

void startGamepads();
void stopGamepads();
// A pad is open: its input is read by polling, not waited on.
bool gamepadsOpen();
// Reads the open pads between reads of the window system.
void pollGamepads();
// Acts on a game controller event; others pass by.
void gamepadEvent(const SDL_Event& e);

// --- sdl_settings.cpp, sdl_crt.cpp, sdl_speaker.cpp -------------------------

// F9: sound off or on again, said in a short sign.
void toggleMute();
// The tone's loudness from the settings (volume, mute), and as it stands.
void applyVolume();
int toneAmplitude();
// The CRT look over the picture v just drawn by the renderer.
void crtOnRenderer(const Viewport& v);
// The CRT look's copy of the frame follows box of it (all of it when new).
void crtFill(const Area& box, const std::uint8_t* frame, const std::uint32_t* colours);
// A part of a frame into a 320x200 streaming texture, in these colours.
void fillInto(SDL_Texture* texture, const Area& box, const std::uint8_t* frame, const std::uint32_t* colours);

// --- sdl_pause.cpp ----------------------------------------------------------

bool frozen();
// While the pause shows, draws it again (exposed, resized) and returns true.
bool repaintPause();
// Holds the game inside this call while paused or unfocused.
void freezeWhilePaused();

}  // namespace sdl
