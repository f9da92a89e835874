// Which way the frame reaches the screen. The GPU scales when there is a real
// one; a software renderer (llvmpipe, Xvfb) would do the same work slower than
// the row-by-row CPU path, which is taken then.
#include "platform/sdl/sdl_state.h"

#include "platform/sdl/sdl_x11.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace sdl {

namespace {

// TARVOLK_RENDER=cpu or =gpu overrides the probing (benchmarks, diagnosis).
enum class RenderWish { Probe, Cpu, Gpu };

RenderWish renderWish() {
    const char* want = std::getenv("TARVOLK_RENDER");
    if (want && std::strcmp(want, "cpu") == 0) return RenderWish::Cpu;
    if (want && std::strcmp(want, "gpu") == 0) return RenderWish::Gpu;
    return RenderWish::Probe;
}

bool softwareGl() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const char* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software", "SWR", "swrast"})
        if (std::strstr(name, soft)) return true;
    return false;
}

bool softwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
           !(info.flags & SDL_RENDERER_ACCELERATED) || (std::strncmp(info.name, "opengl", 6) == 0 && softwareGl());
}

// Drivers that show nothing: SDL falls back on them when no display answers,
// and the game would then wait for ever in a window nobody sees. (evdev is
// the dummy driver reading the console's input.)
bool invisibleDriver(const char* name) {
    for (const char* invisible : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(name, invisible) == 0) return true;
    return false;
}

}  // namespace

bool startVideo() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked || !*asked) {
        std::string visible;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const char* name = SDL_GetVideoDriver(i);
            if (!name || invisibleDriver(name)) continue;
            if (!visible.empty()) visible += ',';
            visible += name;
        }
        if (visible.empty()) return false;
        // SDL tries the drivers of such a list in turn.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, visible.c_str());
    }
    QuietStderr quiet;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool makeTexture() {
    State& s = windowState();
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
    if (!s.texture) return false;
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    return true;
}

void chooseRenderer() {
    State& s = windowState();
    const RenderWish wish = renderWish();
    // Without a GPU, asking the server for OpenGL would only load a software
    // rasteriser, tens of megabytes to do slower what the CPU path does.
    if (wish == RenderWish::Cpu || (wish == RenderWish::Probe && x11::withoutGpu(s.window))) return;
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (!s.renderer) return;
    if ((wish == RenderWish::Gpu || !softwareRenderer(s.renderer)) && makeTexture()) return;
    // The renderer may have remade the window for OpenGL: start again plainly.
    SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    SDL_DestroyWindow(s.window);
    s.window = createWindow();
    if (!s.window) noWindow();
}

}  // namespace sdl
