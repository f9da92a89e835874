// Choices the window program makes before the game starts.
#pragma once

namespace sdl {

// The window opens in desktop full screen (tarvolk --fullscreen).
void setStartFullscreen(bool on);

}  // namespace sdl
