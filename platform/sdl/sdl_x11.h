// The few things the window backend asks of the X server that SDL does not
// offer: whether a GPU and a window manager are behind it, the connection to
// wait on, and pixels sent without a round trip.
// Xlib is reached through the copy SDL itself loaded; on any other window
// system, or without that copy, every call answers "not here".
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdl::x11 {

// An X server with no GPU behind it (Xvfb, a remote display): it offers no
// DRI3, DRI2 or NV-GLX. False off X.
bool withoutGpu(SDL_Window* window);
// An X display where no window manager runs (Xvfb, a bare server). False off X.
bool withoutWindowManager(SDL_Window* window);

// Takes hold of the window's X connection; its descriptor, or -1 when the
// window is not on X.
int attach(SDL_Window* window);
// Lets go of it, before the window goes.
void detach();

// Events the connection has already read but not handed to SDL. A reply
// waited for (afterReply, or one of ours) may have brought some along into the
// connection library's own queue: then that is looked at too, which reads.
bool eventsRead(bool afterReply);

// The window's pixels for a w x h window, in memory shared with the server:
// drawn into in place (32 bits, 0xRRGGBB), then sent. Null pixels when the
// server shares no memory with us (it runs elsewhere) or the window is not on
// X. The pixels stay until the size changes.
struct Canvas {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes
};
Canvas canvas(int w, int h);
// Shows rectangles of the canvas in the window. wait: until the server has
// shown them, so that whole pictures (a fade's steps) never run ahead of it;
// else nothing is awaited.
void sendCanvas(const SDL_Rect* rects, int count, bool wait);

// Sends rectangles of an SDL surface's pixels in the requests themselves,
// awaiting nothing; false when its pixels are not as the server takes them,
// and nothing was sent.
bool sendPixels(const SDL_Surface* surface, const SDL_Rect* rects, int count);

}  // namespace sdl::x11
