// Choices the window program makes before the game starts.
#pragma once

namespace sdlwindow {

// The window opens in desktop full screen (tarvolk --fullscreen).
void setStartFullscreen(bool on);

}  // namespace sdlwindow
