/*
 * Copies the screen area a window occupies from the root window, so anything lying over the window
 * is copied too. grab finds the window's place and size and tries the image sharedImage keeps in
 * memory shared with the X server. If there is none, or the copy into it fails, grabPlainly
 * fetches the pixels over the connection into the Shot's own vector. The shared image is one
 * static record, so a later grab can overwrite or unmap the pixels an earlier Shot points to.
 */
#include "window_grab.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

struct Shared {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    // Set when the segment cannot be made or attached and never cleared, so later grabs go
    // straight to the connection.
    bool refused = false;
};

Shared& shared() {
    static Shared s;
    return s;
}

bool plain(const XImage* img) {
    return img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->blue_mask == 0xFF &&
           img->byte_order == LSBFirst;
}

void drop(Display* display) {
    Shared& s = shared();
    if (!s.image) return;
    XShmDetach(display, &s.info);
    XSync(display, False);
    shmdt(s.info.shmaddr);
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
}

int attachError = 0;
int noteError(Display*, XErrorEvent* e) {
    attachError = e->error_code;
    return 0;
}

// The shared image for a w x h grab, kept while the size stays.
XImage* sharedImage(Display* display, int w, int h) {
    Shared& s = shared();
    if (s.image && s.image->width == w && s.image->height == h) return s.image;
    // The old segment must go first: s.info describes only one and is filled in anew below.
    drop(display);
    if (s.refused || !XShmQueryExtension(display)) return nullptr;
    const int screen = DefaultScreen(display);
    XImage* img = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                  nullptr, &s.info, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!img) return nullptr;
    // An image that is not plain gets the id -1 and so takes the same path as a failed shmget: at
    // is -1, ok is false, refused is set. Shot::at relies on this, as it reads shared rows as
    // 0xRRGGBB words.
    s.info.shmid =
        plain(img) ? shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * h, IPC_CREAT | 0600) : -1;
    void* at = s.info.shmid >= 0 ? shmat(s.info.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (s.info.shmid >= 0) shmctl(s.info.shmid, IPC_RMID, nullptr);  // gone with the last to let go
    bool ok = at != reinterpret_cast<void*>(-1);
    if (ok) {
        s.info.shmaddr = img->data = static_cast<char*>(at);
        s.info.readOnly = False;
        attachError = 0;
        XErrorHandler previous = XSetErrorHandler(noteError);
        // The server reports a refused attach later, as an error event. XSync waits for it while
        // noteError is still installed; Xlib's default handler would end the process.
        ok = XShmAttach(display, &s.info) && (XSync(display, False), attachError == 0);
        XSetErrorHandler(previous);
        if (!ok) shmdt(at);
    }
    if (!ok) {
        img->data = nullptr;
        XDestroyImage(img);
        s.refused = true;
        return nullptr;
    }
    s.image = img;
    return img;
}

// Through the connection, converted to plain pixels.
void grabPlainly(Display* display, Shot& s) {
    XImage* img = XGetImage(display, DefaultRootWindow(display), s.x, s.y, static_cast<unsigned>(s.w),
                            static_cast<unsigned>(s.h), AllPlanes, ZPixmap);
    if (!img) return;
    s.own.resize(static_cast<std::size_t>(s.w) * s.h);
    for (int y = 0; y < s.h; ++y) {
        std::uint32_t* out = s.own.data() + static_cast<std::size_t>(y) * s.w;
        if (plain(img)) {
            std::memcpy(out, img->data + static_cast<std::ptrdiff_t>(y) * img->bytes_per_line,
                        static_cast<std::size_t>(s.w) * 4);
        } else {
            for (int x = 0; x < s.w; ++x) out[x] = static_cast<std::uint32_t>(XGetPixel(img, x, y));
        }
    }
    XDestroyImage(img);
    // Points into own's buffer, which stays where it is when the Shot is moved; a copied Shot
    // would still point into the first one's.
    s.rows = reinterpret_cast<const char*>(s.own.data());
    s.pitch = s.w * 4;
}

}  // namespace

Shot grab(Display* display, Window w) {
    XWindowAttributes a{};
    Shot s;
    if (!XGetWindowAttributes(display, w, &a) || a.width <= 0 || a.height <= 0) return s;
    Window child;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &s.x, &s.y, &child);
    s.w = a.width;
    s.h = a.height;
    // From the root window: what the screen shows there, as a player sees it.
    if (XImage* img = sharedImage(display, s.w, s.h);
        img && XShmGetImage(display, DefaultRootWindow(display), img, s.x, s.y, AllPlanes)) {
        s.rows = img->data;
        s.pitch = img->bytes_per_line;
        return s;
    }
    grabPlainly(display, s);
    return s;
}
