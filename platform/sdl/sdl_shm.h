// Memory the X server reads the window's pixels from.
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

// A segment of bytes with every page in memory; none when none can be made.
Segment make(std::size_t bytes);
// Unmaps a segment.
void release(Segment& segment);

}  // namespace sdl::shm
