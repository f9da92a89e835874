// Everything global a test or a fuzz run can leave behind, back to how the
// program starts. A target sees only the headers of what it links, so the
// layers it cannot see it cannot have touched, and are left out.
#pragma once

#include "platform/headless/headless.h"

#if __has_include("core/keyboard.h")
#include "core/keyboard.h"
#include "core/random.h"
#endif
#if __has_include("display/name_entry.h")
#include "display/name_entry.h"
#endif
#if __has_include("field/player.h")
#include "field/player.h"
#endif
#if __has_include("game/game.h")
#include "game/game.h"
#endif

namespace fixtures {

// The machine (screen, clock, keys, hooks), the key latch, the random
// generator, the name field's cursor, the player's frame, the capture count
// and the play figures.
inline void resetGlobals() {
    headless::reset();
#if __has_include("core/keyboard.h")
    flushKeys();
    seedRandom(1);
#endif
#if __has_include("display/name_entry.h")
    resetCursorForTests();
#endif
#if __has_include("field/player.h")
    playerFrame = 0;
    seaBallCells = 0;
#endif
#if __has_include("game/game.h")
    playStats = PlayStats{};
#endif
}

}  // namespace fixtures
