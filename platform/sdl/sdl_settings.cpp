// The player's settings in the window: scaling and the CRT look for the
// presentation, the key and button maps for the input, the volume for the
// tone; and F9, which turns the sound off and on.
#include "platform/sdl/sdl_settings.h"

#include "platform/sdl/sdl_state.h"

#include <algorithm>

namespace sdl {

namespace {

// The sign that tells F9's news stays up this long.
constexpr std::int64_t MUTE_SIGN_US = 1500000;

}  // namespace

void useSettings(const settings::Settings& chosen) {
    State& s = windowState();
    s.settings = chosen;
    setWholePixels(chosen.scaling == settings::Scaling::Whole);
    setScanlines(chosen.crt);
    s.translator.setKeys(chosen.keys);
    applyVolume();
    // Laid out and drawn again, all of it.
    s.lastTarget = nullptr;
    s.lastW = s.lastH = -1;
    s.wholeFrame = true;
    s.knownClean = false;
}

void toggleMute() {
    State& s = windowState();
    s.settings.mute = !s.settings.mute;
    applyVolume();
    platform::notice(s.settings.mute ? "Sound off (F9)" : "Sound on (F9)");
    s.noticeEndsUs = std::min(s.noticeEndsUs, nowUs() + MUTE_SIGN_US);
}

}  // namespace sdl
