// Pieces both backends share. Not for use outside platform/.
#pragma once

#include "platform/platform.h"

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>

namespace platform::detail {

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

// Raises a break request; safe to call from a signal handler.
void requestBreak();
// Acts on a pending break request: runs the handler and ends the program when
// it returns 0. Called at the start of every [break point] function.
void serviceBreak();
// Installs the SIGINT handler that only sets the request flag.
void installSignalHandler(BreakHandler handler);
bool breakInstalled();

// Six-bit DAC component to eight bits: (v << 2) | (v >> 4).
constexpr std::uint8_t dacTo8(std::uint8_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// Writes an 8-bit indexed PNG of a frame with a six-bit palette (768 bytes).
// Writes to a temporary file and renames it, so a reader never sees half a
// picture. Returns false on failure.
bool writeIndexedPng(const char* path, const std::uint8_t* pixels, int width, int height,
                     const std::uint8_t* palette6);
// The same for true colour: rows of width * channels bytes, channels 3 (RGB)
// or 4 (RGBA).
bool writeTrueColourPng(const char* path, const std::uint8_t* pixels, int width, int height,
                        int channels);

}  // namespace platform::detail
