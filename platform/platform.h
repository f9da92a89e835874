// The one interface between the game and the machine it runs on.
//
// Three backends implement it: platform/sdl (a real window, keyboard and
// speaker), platform/headless (a virtual machine for tests and the simulator)
// and platform/web (a browser tab). The choice is made at link time; nothing
// here is virtual.
//
// A break request (Ctrl-C or Ctrl-Break in the window, SIGINT from the terminal)
// is acted on at the next call of any function marked [break point] below, as
// DOS acted on it at its next service call: the installed handler runs and,
// when it returns 0, the program ends at once with status 0.
#pragma once

#include "formats/screen_size.h"

#include <cstdint>

namespace platform {

// --- Start-up ---------------------------------------------------------------

// Offers the backend one command-line option before the game starts; true
// when the backend takes it (the window: --fullscreen). An option the backend
// does not take is the program's to refuse.
bool startupOption(const char* option);

// --- Screen -----------------------------------------------------------------

// The 320x200 graphics display (BIOS mode 13h). [break point]
void openGraphics();
// Gives the console back (BIOS mode 03h): the window closes. [break point]
void closeGraphics();

// The frame of colour indices, row-major, pixel (x, y) at x + 320 * y. The
// pointer is valid and the same for the whole run; writes show at the next
// presentation without being asked for.
std::uint8_t* frame();

// Keeps the image presented now (frame and palette) on the screen for ms
// milliseconds: what is drawn meanwhile shows once the hold ends. For message
// screens, whose work after them must not show through.
void holdPresentation(int ms);

// One palette entry; the low six bits of each component are kept, as a VGA
// DAC does.
void setPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// --- Keyboard (a BIOS-like buffer of 15 keystrokes) -------------------------

// Scan code in the high byte, character in the low byte; 0000h is a real
// keystroke (Ctrl-Break), so "no key" is told by keyWaiting alone.
using KeyWord = std::uint16_t;

// Is a keystroke waiting? Never blocks, never sleeps. [break point]
bool keyWaiting();
// Takes the next keystroke; 0 when none waits. [break point]
KeyWord takeKey();
// Waits until a keystroke waits or ms milliseconds have passed, presenting
// when due; true when one waits (it stays in the buffer). It ends no sooner:
// a break is acted on inside it, and time frozen by a pause does not count.
// The machine idles meanwhile. [break point]
bool waitForKey(int ms);

// --- Time -------------------------------------------------------------------

// Sleeps ms milliseconds (nothing for ms <= 0); presents when due. [break point]
void sleepMs(int ms);
// Monotonic milliseconds since an arbitrary start.
std::uint64_t monotonicMs();
// Calendar time in seconds, for the random seed.
std::int64_t calendarSeconds();
// One paced visible step of a fade: presents, then waits a short fixed time,
// so that a fade of 66 steps lasts about half a second. [break point]
void pacedStep();

// --- Speaker ----------------------------------------------------------------

// A square tone of hz hertz until silence(). Without an audio device: nothing.
void tone(int hz);
void silence();

// --- Notices ----------------------------------------------------------------

// Tells the player of a fault around the game (a save that failed) where the
// game's frame is not touched: a sign over the window for a few seconds, the
// page's message line. The caller has written it to stderr already.
void notice(const char* text);

// What the window's title tells after the game's name: the state of the level
// being played ("level 3, 54%, 4 lives, 12840"), or nothing (empty).
void showStatus(const char* text);

// The game waits for typed text (a name for the high-score table) or no
// longer does: a page on a phone opens the phone's own keyboard meanwhile.
// Backends with a keyboard of their own leave it to the common code, which
// does nothing unless a backend asked to hear of it.
void textEntry(bool on);

// --- Files ------------------------------------------------------------------

// The game is about to read the first `bytes` bytes of its file `name` (all
// of it for bytes < 0). A backend whose files may still be arriving (the
// browser's, over the network) waits here until they have come or cannot
// come, the machine idle meanwhile; the others return at once.
void awaitFile(const char* name, std::int64_t bytes);

// While the file `name` is still arriving, the checksum of the whole of it
// (FNV-1a, 64 bits) when its sender gave it ahead: true with it in sum. The
// file is refused on arrival unless it matches. False when the file is all
// there or nothing was promised.
bool promisedChecksum(const char* name, std::uint64_t& sum);

// --- Break ------------------------------------------------------------------

// Returns 0 to end the program at once with status 0, as DOS's break handler.
using BreakHandler = int (*)();
// Switches break checking on and installs the handler.
void installBreakHandler(BreakHandler handler);

// --- Exit -------------------------------------------------------------------

// Exit-time clean-up runs (std::exit).
[[noreturn]] void exitNormal(int status);
// Nothing runs (std::_Exit); stdout and stderr are flushed first, since the
// game writes its last words to them just before.
[[noreturn]] void exitImmediate(int status);

}  // namespace platform
