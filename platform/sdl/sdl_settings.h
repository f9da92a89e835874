// The player's settings, handed to the window before it opens.
#pragma once

#include "platform/settings.h"

namespace sdl {

// Takes effect at once: the next presentation, keystroke and tone follow it.
void useSettings(const settings::Settings& chosen);

}  // namespace sdl
