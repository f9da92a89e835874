// Memory the X server reads the window's pixels from. On some machines each
// fresh page of memory costs tens of microseconds, and a window's pixels are
// hundreds of pages: they are made ready on a thread of their own while the
// window system starts.
#pragma once

#include <cstddef>

namespace sdl::shm {

// A System V segment, mapped here and already marked for removal: it goes
// when the last process that attached it lets go, however the program ends.
struct Segment {
    int id = -1;  // -1: none
    char* pixels = nullptr;
    std::size_t bytes = 0;
};

// Starts making a segment of bytes on a thread of its own.
void prepare(std::size_t bytes);
// A segment of at least bytes with every page in memory: the prepared one
// when it is large enough, else a new one. None when none can be made.
Segment take(std::size_t bytes);
// Unmaps a segment taken.
void release(Segment& segment);
// Lets the prepared segment go unused.
void forget();

}  // namespace sdl::shm
