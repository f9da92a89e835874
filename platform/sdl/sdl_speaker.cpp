// The PC speaker: a square wave on the default audio device, opened only when
// a tone is first asked for. Without a device: silence, and no library noise.
#include "platform/sdl/sdl_state.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace sdl {

namespace {

// The square wave's amplitude at volume 100.
constexpr int FULL = 3000;

struct Speaker {
    SDL_AudioDeviceID device = 0;
    bool failed = false;
    int rate = 0;
    std::atomic<int> hz{0};
    std::atomic<int> amplitude{FULL};
    std::uint32_t phase = 0;  // 32-bit fraction of a period, audio thread only
};

Speaker& speaker() {
    static Speaker* sp = new Speaker;  // never destroyed: the audio thread may outlive exit
    return *sp;
}

// The audio thread's callback.
void fillSquare(void* user, Uint8* stream, int len) {
    auto& sp = *static_cast<Speaker*>(user);
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int n = len / static_cast<int>(sizeof(Sint16));
    const int hz = sp.hz.load(std::memory_order_relaxed);
    const auto amplitude = static_cast<Sint16>(sp.amplitude.load(std::memory_order_relaxed));
    if (hz <= 0 || amplitude == 0) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    const auto step =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(hz) << 32) / static_cast<unsigned>(sp.rate));
    for (int i = 0; i < n; ++i) {
        out[i] = (sp.phase & 0x80000000u) ? static_cast<Sint16>(-amplitude) : amplitude;
        sp.phase += step;
    }
}

SDL_AudioDeviceID openDevice(Speaker& sp) {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = fillSquare;
    want.userdata = &sp;
    sp.rate = want.freq;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// True when the device is open; a failure is remembered, not retried.
bool openSpeaker() {
    Speaker& sp = speaker();
    if (sp.device) return true;
    if (sp.failed) return false;
    prepareSdl();
    // ALSA without a card writes eight lines of complaint; silence says enough.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sp.failed = true;
        return false;
    }
    sp.device = openDevice(sp);
    if (!sp.device) {
        sp.failed = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

void applyVolume() {
    const settings::Settings& chosen = windowState().settings;
    speaker().amplitude.store(chosen.mute ? 0 : FULL * chosen.volume / 100, std::memory_order_relaxed);
}

int toneAmplitude() { return speaker().amplitude.load(std::memory_order_relaxed); }

}  // namespace sdl

namespace platform {

void tone(int hz) {
    if (hz <= 0) {
        silence();
        return;
    }
    if (!sdl::openSpeaker()) return;
    sdl::Speaker& sp = sdl::speaker();
    sp.hz.store(std::min(hz, sp.rate / 2), std::memory_order_relaxed);
    SDL_PauseAudioDevice(sp.device, 0);
}

void silence() {
    sdl::Speaker& sp = sdl::speaker();
    sp.hz.store(0, std::memory_order_relaxed);
    if (sp.device) SDL_PauseAudioDevice(sp.device, 1);
}

}  // namespace platform
