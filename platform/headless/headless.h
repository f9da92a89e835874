// The virtual machine behind the platform interface, for tests and tarvolk-sim.
//
// Time is virtual and starts at 0: a sleep or a paced step advances it at once
// and nothing really waits. Keys can be pushed now or scheduled for a virtual
// time; the frame, the palette and logs of what the game did can be read.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

struct PaletteWrite {
    std::uint64_t ms;
    std::uint8_t index, red, green, blue;  // as kept: six bits each
};

struct Tone {
    std::uint64_t ms;
    int hz;  // 0: silence
};

// Back to the state of a fresh process: black frame and palette, clock 0, no
// keys, no logs, no hooks, display closed.
void reset();

// Puts a keystroke into the buffer now (dropped when the buffer is full).
bool pushKey(platform::KeyWord word);
// The keystroke enters the buffer at the first platform call at or after ms.
void pushKeyAt(std::uint64_t ms, platform::KeyWord word);
// Raises a break request, as Ctrl-C would.
void raiseBreak();
// At the first platform call at or after ms: Ctrl-Break, a 0000h keystroke and
// a break request.
void breakAt(std::uint64_t ms);

// Keys the machine acts on itself, as the window does, instead of buffering:
// Pause freezes until the next scheduled key (which is dropped), F12 writes
// tarvolk-NNNN.png in the current folder.
constexpr platform::KeyWord PAUSE_KEY = 0x4500;
constexpr platform::KeyWord SCREENSHOT_KEY = 0x8600;

std::uint64_t now();
const std::uint8_t* frame();
// 768 bytes, six-bit components.
const std::uint8_t* palette();
const std::vector<PaletteWrite>& paletteLog();
void clearPaletteLog();
// The log is kept from reset() on; a long run (the simulator, a soak) that
// never reads it switches it off, so it does not grow with every fade.
void keepPaletteLog(bool on);
// Off: nothing is ever presented, so no frame is compared or copied; the
// game sees the same clock and keys. For the fuzzers, which only look at the
// frame being drawn. Back on at reset().
void showFrames(bool on);
const std::vector<Tone>& tones();
// The status the title would show now.
const std::string& status();
// The notices given, in order.
const std::vector<std::string>& notices();
std::uint64_t presentations();
// Virtual time of the last presentation.
std::uint64_t lastPresentation();
std::uint64_t pacedSteps();
bool graphicsOpen();
std::size_t keysWaiting();

// The frame with the palette in force as an 8-bit indexed PNG; false with the
// reason in error.
bool writePng(const std::string& path, std::string& error);

// FILE gets the screen as it stood at virtual time ms.
void scheduleShot(std::uint64_t ms, const std::string& path);
// At virtual time ms the run ends with status 124 (after any shot due).
void setLimit(std::uint64_t ms);
// Called at every key test before it looks at the buffer (the automatic player).
// A wait for a key is a key test that lasts: with a hook it tests every
// HOOK_STEP_MS of virtual time, since the hook may press a key at any test;
// without one, time jumps to the next scheduled key or the wait's end.
void setKeyHook(std::function<void()> hook);
// Called with the status just before the process ends by either exit.
void setExitHook(std::function<void(int)> hook);

// Virtual milliseconds per paced step and between presentations.
constexpr int PACED_STEP_MS = 8;
constexpr int REFRESH_MS = 16;
// How often a wait for a key asks the key hook: as often as the game's own
// key-wait loops once asked.
constexpr int HOOK_STEP_MS = 10;

}  // namespace headless
