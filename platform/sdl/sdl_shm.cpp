#include "platform/sdl/sdl_shm.h"

#include <system_error>
#include <thread>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

namespace sdl::shm {

namespace {

// One request to the kernel where it can, else a write to each page.
void bringIn(char* pixels, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (madvise(pixels, bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < bytes; at += page) static_cast<volatile char*>(pixels)[at] = 0;
}

Segment make(std::size_t bytes) {
    Segment s;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return s;
    void* at = shmat(id, nullptr, 0);
    // Marked at once, so that no ending of the program can leave it behind;
    // the X server may still attach it (Linux allows it).
    shmctl(id, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) return s;
    s = Segment{id, static_cast<char*>(at), bytes};
    bringIn(s.pixels, bytes);
    return s;
}

struct Prepared {
    std::thread maker;
    Segment segment;
};

Prepared& prepared() {
    static auto* p = new Prepared;  // never destroyed: the thread may still run at exit
    return *p;
}

Segment finishPrepared() {
    Prepared& p = prepared();
    if (p.maker.joinable()) p.maker.join();
    Segment s = p.segment;
    p.segment = Segment{};
    return s;
}

}  // namespace

void prepare(std::size_t bytes) {
    forget();
    Prepared& p = prepared();
    try {
        p.maker = std::thread([&p, bytes] { p.segment = make(bytes); });
    } catch (const std::system_error&) {
        // No thread: the segment is made when it is needed.
    }
}

Segment take(std::size_t bytes) {
    Segment s = finishPrepared();
    if (s.id >= 0 && s.bytes >= bytes) return s;
    release(s);
    return make(bytes);
}

void release(Segment& segment) {
    if (segment.pixels) shmdt(segment.pixels);
    segment = Segment{};
}

void forget() {
    Segment s = finishPrepared();
    release(s);
}

}  // namespace sdl::shm
