#include "platform/sdl/sdl_x11.h"

#include "platform/sdl/sdl_shm.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>
#include <type_traits>
#include <utility>

#include <dlfcn.h>
#include <sys/shm.h>

namespace sdl::x11 {

namespace {

// dlsym into a library already loaded; false when it is not or lacks a name.
template <class... Fns>
bool bindFunctions(const char* library, std::pair<Fns*, const char*>... fns) {
    // Only the copy already loaded: never a second one beside SDL's. The
    // handle stays open: the functions are used until the end.
    void* lib = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return false;
    auto get = [lib](auto* fn, const char* name) {
        *fn = reinterpret_cast<std::remove_pointer_t<decltype(fn)>>(dlsym(lib, name));
        return *fn != nullptr;
    };
    return (get(fns.first, fns.second) && ...);
}

struct Xlib {
    int (*eventsQueued)(Display*, int) = nullptr;
    GC (*createGC)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
    int (*freeGC)(Display*, GC) = nullptr;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    XImage* (*createImage)(Display*, Visual*, unsigned, int, int, char*, unsigned, unsigned, int, int) = nullptr;
    int (*putImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    Bool (*queryExtension)(Display*, const char*, int*, int*, int*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*xfree)(void*) = nullptr;
    bool loaded = false;

    bool load() {
        if (!loaded)
            loaded = bindFunctions(
                "libX11.so.6", std::pair{&eventsQueued, "XEventsQueued"}, std::pair{&createGC, "XCreateGC"},
                std::pair{&freeGC, "XFreeGC"}, std::pair{&getWindowAttributes, "XGetWindowAttributes"},
                std::pair{&createImage, "XCreateImage"}, std::pair{&putImage, "XPutImage"}, std::pair{&flush, "XFlush"},
                std::pair{&sync, "XSync"}, std::pair{&setErrorHandler, "XSetErrorHandler"},
                std::pair{&queryExtension, "XQueryExtension"}, std::pair{&internAtom, "XInternAtom"},
                std::pair{&getWindowProperty, "XGetWindowProperty"}, std::pair{&xfree, "XFree"});
        return loaded;
    }
};

// The shared-memory extension, through the libXext SDL loaded.
struct Xext {
    Bool (*query)(Display*) = nullptr;
    XImage* (*createImage)(Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned, unsigned) = nullptr;
    Bool (*attach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*detach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*putImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool) = nullptr;
    bool loaded = false;

    bool load() {
        if (!loaded)
            loaded = bindFunctions("libXext.so.6", std::pair{&query, "XShmQueryExtension"},
                                   std::pair{&createImage, "XShmCreateImage"}, std::pair{&attach, "XShmAttach"},
                                   std::pair{&detach, "XShmDetach"}, std::pair{&putImage, "XShmPutImage"});
        return loaded;
    }
};

// The window's pixels in memory shared with the server, drawn into in place.
// Small changes are sent from it with no reply awaited: should the server
// read a place after a newer change was drawn there, it shows the newer one
// early, and the newer one's own sending shows it again; what the window ends
// with is always the latest.
struct SharedImage {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    int w = 0, h = 0;
    bool refused = false;  // the server cannot share memory with us
};

struct Link {
    Xlib x;
    Xext ext;
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool replied = false;  // a round trip of ours may have brought events along
    SharedImage shared;
    // An image header over the surface's own pixels, remade with the surface.
    XImage* image = nullptr;
    const void* imagePixels = nullptr;
    int imageW = 0, imageH = 0, imagePitch = 0;
    bool imageUsable = false;
};

Link& link() {
    static Link* l = new Link;  // never destroyed: usable during exit
    return *l;
}

// 32-bit pixels with these masks in this machine's byte order, as the server
// takes them.
bool sameLayout(const XImage* image, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const int native = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    return image->bits_per_pixel == 32 && image->byte_order == native && image->red_mask == r &&
           image->green_mask == g && image->blue_mask == b;
}

void dropImage() {
    Link& l = link();
    if (l.image) {
        l.image->data = nullptr;  // the surface's pixels are SDL's to free
        XDestroyImage(l.image);
    }
    l.image = nullptr;
    l.imagePixels = nullptr;
    l.imageUsable = false;
}

// The header for this surface; false when its pixels are not what the server
// takes as they are (32 bits, this byte order, the surface's masks).
bool imageFor(const SDL_Surface* surface) {
    Link& l = link();
    if (l.image && l.imagePixels == surface->pixels && l.imageW == surface->w && l.imageH == surface->h &&
        l.imagePitch == surface->pitch)
        return l.imageUsable;
    dropImage();
    if (surface->format->BytesPerPixel != 4 || !surface->pixels) return false;
    l.image = l.x.createImage(l.display, l.visual, static_cast<unsigned>(l.depth), ZPixmap, 0,
                              static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                              static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (!l.image) return false;
    l.imagePixels = surface->pixels;
    l.imageW = surface->w;
    l.imageH = surface->h;
    l.imagePitch = surface->pitch;
    l.imageUsable = sameLayout(l.image, surface->format->Rmask, surface->format->Gmask, surface->format->Bmask);
    return l.imageUsable;
}

void dropCanvas() {
    Link& l = link();
    SharedImage& c = l.shared;
    if (c.image) {
        l.ext.detach(l.display, &c.info);
        shmdt(c.info.shmaddr);
        c.image->data = nullptr;
        XDestroyImage(c.image);
    }
    const bool refused = c.refused;
    c = SharedImage{};
    c.refused = refused;
}

bool attachFailed = false;
int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// Makes the canvas for a w x h window; false when there can be none.
bool makeCanvas(int w, int h) {
    Link& l = link();
    SharedImage& c = l.shared;
    if (c.refused || !l.gc || !l.ext.load() || !l.ext.query(l.display)) return false;
    c.image = l.ext.createImage(l.display, l.visual, static_cast<unsigned>(l.depth), ZPixmap, nullptr, &c.info,
                                static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!c.image) return false;
    shm::Segment segment;
    if (sameLayout(c.image, 0xFF0000, 0xFF00, 0xFF))
        segment = shm::make(static_cast<std::size_t>(c.image->bytes_per_line) * c.image->height);
    bool ok = segment.id >= 0;
    if (ok) {
        c.info.shmid = segment.id;
        c.info.shmaddr = segment.pixels;
        c.image->data = segment.pixels;
        c.info.readOnly = True;
        // A server elsewhere on the network refuses: ask once, with the
        // answer awaited and its error kept from the program's handler.
        attachFailed = false;
        const XErrorHandler previous = l.x.setErrorHandler(noteAttachError);
        ok = l.ext.attach(l.display, &c.info) && (l.x.sync(l.display, False), !attachFailed);
        l.x.setErrorHandler(previous);
        l.replied = true;
        if (!ok) shm::release(segment);
    }
    if (!ok) {
        c.image->data = nullptr;
        XDestroyImage(c.image);
        c = SharedImage{};
        c.refused = true;
        return false;
    }
    c.w = w;
    c.h = h;
    return true;
}

// The window's place on X; false when it is not on X.
bool onX(SDL_Window* window, Display*& display, Window& xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

}  // namespace

int attach(SDL_Window* window) {
    detach();
    Link& l = link();
    if (!onX(window, l.display, l.window)) return -1;
    l.shared.refused = false;
    if (l.x.load()) {
        XWindowAttributes a{};
        if (l.x.getWindowAttributes(l.display, l.window, &a)) {
            l.visual = a.visual;
            l.depth = a.depth;
            l.gc = l.x.createGC(l.display, l.window, 0, nullptr);
        }
        l.replied = true;
    }
    return ConnectionNumber(l.display);
}

void detach() {
    Link& l = link();
    if (!l.display) return;
    dropImage();
    dropCanvas();
    if (l.gc) l.x.freeGC(l.display, l.gc);
    l.gc = nullptr;
    l.display = nullptr;
    l.window = 0;
}

bool eventsRead(bool afterReply) {
    Link& l = link();
    if (!l.display || !l.x.loaded) return false;
    afterReply = afterReply || std::exchange(l.replied, false);
    return l.x.eventsQueued(l.display, afterReply ? QueuedAfterReading : QueuedAlready) > 0;
}

Canvas canvas(int w, int h) {
    Link& l = link();
    SharedImage& c = l.shared;
    if (!c.image || c.w != w || c.h != h) {
        dropCanvas();
        if (w <= 0 || h <= 0 || !makeCanvas(w, h)) return {};
    }
    return {reinterpret_cast<std::uint8_t*>(c.image->data), c.image->bytes_per_line};
}

void sendCanvas(const SDL_Rect* rects, int count, bool wait) {
    Link& l = link();
    if (!l.shared.image) return;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        l.ext.putImage(l.display, l.window, l.gc, l.shared.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                       static_cast<unsigned>(r.h), False);
    }
    if (wait) {
        l.x.sync(l.display, False);
        l.replied = true;
    } else {
        l.x.flush(l.display);
    }
}

bool sendPixels(const SDL_Surface* surface, const SDL_Rect* rects, int count) {
    Link& l = link();
    if (!l.gc || !imageFor(surface)) return false;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        l.x.putImage(l.display, l.window, l.gc, l.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                     static_cast<unsigned>(r.h));
    }
    l.x.flush(l.display);
    return true;
}

bool withoutGpu(SDL_Window* window) {
    Display* d = nullptr;
    Window w = 0;
    Xlib& x = link().x;
    if (!onX(window, d, w) || !x.load()) return false;
    int op = 0, event = 0, error = 0;
    for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
        if (x.queryExtension(d, ext, &op, &event, &error)) return false;
    return true;
}

bool withoutWindowManager(SDL_Window* window) {
    Display* d = nullptr;
    Window w = 0;
    Xlib& x = link().x;
    if (!onX(window, d, w) || !x.load()) return false;
    // A window manager of today names its window on the root window.
    const Atom check = x.internAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool managed = false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (check != 0 && x.getWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success)
        managed = data && count == 1;
    if (data) x.xfree(data);
    return !managed;
}

}  // namespace sdl::x11
