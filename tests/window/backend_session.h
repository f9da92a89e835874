// What a test of the window backend in its own process needs: SDL's window
// headers without the X macros they bring along (gtest's names clash with
// them), and the process pointed at an X server of its own.
#pragma once

#include "xsession.h"

#include <SDL.h>
#include <SDL_syswm.h>
#undef None
#undef Bool
#undef Status
#undef Always
#undef Success

#include <cstdlib>

namespace backendsession {

// The backend opens its window on x, without sound, choosing its video
// driver and drawing path itself.
inline void useServer(const xsession::XServer& x) {
    setenv("DISPLAY", x.name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("TARVOLK_RENDER");
}

}  // namespace backendsession
