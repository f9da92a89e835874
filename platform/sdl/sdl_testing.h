// Looks into the window backend, for its tests and benchmarks only.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace sdl::testing {

// Presentations made since the program started.
std::uint64_t presentCount();
// Window pixels sent to the display by the CPU path since the program started.
std::uint64_t pixelsSent();
// The open window, or null.
SDL_Window* window();
// True when the frame is scaled on the CPU into the window surface.
bool cpuPath();
// Frozen by the Pause key or by lost focus.
bool frozen();
// Called each time a frozen platform call wakes up (null: none).
void setFreezeHook(void (*hook)());
// Presents the frame now, due or not, whole or by changed rows.
void presentNow();
// Keystrokes waiting in the buffer, without a platform call.
std::size_t keysWaiting();
// How long the notices given from now on show.
void setNoticeMs(int ms);
// The notice showing now ("": none).
const char* noticeText();
// Takes down a notice an earlier test left showing.
void clearNotice();
// The tone's amplitude now, from the volume and mute (0: silent).
int toneAmplitude();
// Empties the buffer and forgets a pause, a lost focus and a half-read key.
void resetInput();

}  // namespace sdl::testing
