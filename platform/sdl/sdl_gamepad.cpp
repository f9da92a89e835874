// Gamepads through SDL's game controller API, as the keys the game knows: the
// d-pad and the left stick are the arrows, the south button Space, start
// Enter, back Esc, unless the settings give the game's keys other buttons. A pad plugged in while the game runs counts
// as well.
#include "platform/sdl/sdl_state.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sdl {

namespace {

constexpr platform::KeyWord UP = 0x4800, LEFT = 0x4B00, RIGHT = 0x4D00, DOWN = 0x5000;
constexpr platform::KeyWord NONE = 0;

// The stick says a direction once pushed this far (half its travel), and
// keeps saying it until let back under a quarter: no chatter at the edge.
constexpr int PUSHED = 16384, LET_GO = 8192;

struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;
    int x = 0, y = 0;                // the left stick
    platform::KeyWord stick = NONE;  // the arrow it last said
};

std::vector<Pad>& pads() {
    static auto* p = new std::vector<Pad>;  // never destroyed: usable during exit
    return *p;
}

Pad* findPad(SDL_JoystickID id) {
    for (Pad& p : pads())
        if (p.id == id) return &p;
    return nullptr;
}

void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (findPad(id)) {
        SDL_GameControllerClose(c);  // the reference taken just now
        return;
    }
    pads().push_back(Pad{id, c});
}

void closePad(SDL_JoystickID id) {
    auto& all = pads();
    auto it = std::find_if(all.begin(), all.end(), [id](const Pad& p) { return p.id == id; });
    if (it == all.end()) return;
    SDL_GameControllerClose(it->controller);
    all.erase(it);
}

static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_BACK == 4 && SDL_CONTROLLER_BUTTON_START == 6 &&
                  SDL_CONTROLLER_BUTTON_DPAD_UP == 11 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14,
              "the settings number the buttons as SDL does");

// The game's key a button gives: the one the settings gave it, else its own
// unless another took it.
platform::KeyWord buttonWord(Uint8 button) {
    const settings::PadMap& pad = windowState().settings.pad;
    for (const settings::PadMap* map : {&pad, &settings::DEFAULT_PAD})
        for (int k = 0; k < settings::GAME_KEYS; ++k)
            if ((*map)[k] == button) return settings::keyWord(static_cast<settings::GameKey>(k));
    return NONE;
}

// The arrow the stick says: the axis pushed furthest, once past PUSHED.
platform::KeyWord stickWord(const Pad& p) {
    const int ax = std::abs(p.x), ay = std::abs(p.y);
    if (std::max(ax, ay) >= PUSHED) return ax >= ay ? (p.x > 0 ? RIGHT : LEFT) : (p.y > 0 ? DOWN : UP);
    return std::max(ax, ay) >= LET_GO ? p.stick : NONE;
}

void stickMoved(Pad& p, Uint8 axis, Sint16 value) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        p.x = value;
    else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
        p.y = value;
    else
        return;
    const platform::KeyWord now = stickWord(p);
    if (now != p.stick && now != NONE) keystroke(now);
    p.stick = now;
}

}  // namespace

void startGamepads() {
    // The south button by where it sits, whatever its label says.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    QuietStderr quiet;
    // Pads already plugged in arrive as added events, as later ones do.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void stopGamepads() {
    for (Pad& p : pads()) SDL_GameControllerClose(p.controller);
    pads().clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool gamepadsOpen() { return !pads().empty(); }

void pollGamepads() {
    if (!pads().empty()) SDL_GameControllerUpdate();
}

void gamepadEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: closePad(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (findPad(e.cbutton.which))
            if (const platform::KeyWord word = buttonWord(e.cbutton.button)) keystroke(word);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (Pad* p = findPad(e.caxis.which)) stickMoved(*p, e.caxis.axis, e.caxis.value);
        break;
    default: break;
    }
}

}  // namespace sdl
