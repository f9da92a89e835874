// Pieces the backends (platform.h names them) share. Not for use outside
// platform/.
#pragma once

#include "platform/platform.h"

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::detail {

// A fade's 66 steps last about half a second.
constexpr int PACED_STEP_MS = 8;

// The BIOS keyboard buffer: 15 keystrokes; a full buffer drops new keys.
class KeyBuffer {
public:
    static constexpr std::size_t CAPACITY = 15;

    bool push(KeyWord word) {
        if (count_ == CAPACITY) return false;
        words_[(first_ + count_) % CAPACITY] = word;
        ++count_;
        return true;
    }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    KeyWord pop() {
        if (count_ == 0) return 0;
        KeyWord w = words_[first_];
        first_ = (first_ + 1) % CAPACITY;
        --count_;
        return w;
    }
    void clear() { first_ = count_ = 0; }

private:
    std::array<KeyWord, CAPACITY> words_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// The VGA DAC: 256 entries of three six-bit components (the top bits of what
// the game writes are dropped, as the hardware did).
class DacPalette {
public:
    // True when the entry changed.
    bool set(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        std::uint8_t* e = entries_.data() + 3 * index;
        const std::uint8_t r = red & 63, g = green & 63, b = blue & 63;
        if (e[0] == r && e[1] == g && e[2] == b) return false;
        e[0] = r;
        e[1] = g;
        e[2] = b;
        return true;
    }
    const std::uint8_t* entry(std::uint8_t index) const { return entries_.data() + 3 * index; }
    const std::uint8_t* data() const { return entries_.data(); }

private:
    std::array<std::uint8_t, 768> entries_{};
};

// Raises a break request; safe to call from a signal handler.
void requestBreak();
// What every [break point] call does first: counts the call for a replay,
// then the backend's own enter().
void breakPoint();
// Acts on a pending break request: runs the handler and ends the program when
// it returns 0. Called at the start of every [break point] function; does
// nothing inside the handler's own calls.
void serviceBreak();
// Inside serviceBreak(): the break handler's own calls never freeze.
bool servingBreak();
// A break request waits to be acted on.
bool breakPending();
// Installs the SIGINT handler that only sets the request flag.
void installSignalHandler(BreakHandler handler);
bool breakInstalled();

// A descriptor that becomes readable when a signal asks the program to act
// (a break, an end), so that a wait blocked in the kernel wakes; made on the
// first call (-1 when it cannot be). drainWakeups() empties it.
int wakeupFd();
void drainWakeups();
// Makes wakeupFd() readable once it is made; safe to call from a signal
// handler.
void wakeWaits();

// Runs with the status just before the process ends by either exit, once
// (null: nothing runs).
void setExitHook(std::function<void(int)> hook);

// Hears of textEntry() (null: nothing); a replay being played asks for no text.
void setTextEntryHook(std::function<void(bool)> hook);

// Carries out awaitFile() (null: the files are all there).
void setAwaitFileHook(std::function<void(const char*, std::int64_t)> hook);

// Carries out promisedChecksum() (null: nothing is promised).
void setPromisedChecksumHook(std::function<bool(const char*, std::uint64_t&)> hook);

}  // namespace platform::detail
