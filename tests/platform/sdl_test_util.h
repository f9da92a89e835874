// Synthesised SDL events, as the window system would send them.
#pragma once

#include <SDL.h>

namespace sdltest {

inline void pushKeyDown(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

inline void pushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

// A key and, when it types something, its text right after it.
inline void pushKey(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
    pushKeyDown(code, sym, mod);
    if (text) pushText(text);
}

inline void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

}  // namespace sdltest
