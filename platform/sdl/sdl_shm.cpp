#include "platform/sdl/sdl_shm.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

namespace sdl::shm {

namespace {

// Every page at once: on some machines each fresh page costs tens of
// microseconds when the first drawing faults it in alone.
void bringIn(char* pixels, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (madvise(pixels, bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < bytes; at += page) static_cast<volatile char*>(pixels)[at] = 0;
}

}  // namespace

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

void release(Segment& segment) {
    if (segment.pixels) shmdt(segment.pixels);
    segment = Segment{};
}

}  // namespace sdl::shm
