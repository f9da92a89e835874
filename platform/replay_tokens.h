// The replay file's pieces, shared by its writer and its reader. Private to
// platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace replay::detail {

constexpr char MAGIC[8] = {'T', 'V', 'K', 'R', 'P', 'L', 'Y', '\x1A'};
constexpr std::size_t MAX_PERIOD = 8;

enum Tag : std::uint8_t {
    KEY_NONE = 0x01,
    KEY_WAITING = 0x02,
    KEY_TAKEN = 0x03,
    CLOCK = 0x04,
    CALENDAR = 0x05,
    BREAK = 0x06,
    WAIT_NONE = 0x07,
    WAIT_KEY = 0x08,
    REPEAT = 0x10,  // period, then a 32-bit count: the last period tokens again, count times
};

inline std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

inline void putLe(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::uint64_t getLe(const std::string& s, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(s[at + i])} << (8 * i);
    return v;
}

inline void putVarint(std::string& out, std::int64_t signedValue) {
    // Zigzag: small magnitudes of either sign take few bytes.
    auto v = (static_cast<std::uint64_t>(signedValue) << 1) ^ static_cast<std::uint64_t>(signedValue >> 63);
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

inline std::int64_t getVarint(const std::string& s, std::size_t at) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(s[at++]);
        v |= std::uint64_t{b & 0x7Fu} << shift;
        if (!(b & 0x80)) break;
    }
    return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

}  // namespace replay::detail
