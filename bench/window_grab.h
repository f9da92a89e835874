// A window's pixels as the X server shows them. They are read into memory
// shared with the server where it can: one copy in the server, none through
// the connection, the same pages every time. A grab through the connection
// costs a 960x720 window tens of milliseconds on some machines, which a
// probe polling for a frame would add to what it measures.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

struct Shot {
    int x = 0, y = 0, w = 0, h = 0;  // on the screen
    // Window pixel (wx, wy) as 0xRRGGBB.
    std::uint32_t at(int wx, int wy) const {
        return reinterpret_cast<const std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(wy) * pitch)[wx] & 0xFFFFFF;
    }
    bool empty() const { return rows == nullptr; }

    const char* rows = nullptr;  // 32-bit pixels, valid until the next grab
    int pitch = 0;               // bytes
    std::vector<std::uint32_t> own;
};

// The window's pixels now; empty when they cannot be read.
Shot grab(Display* display, Window w);
