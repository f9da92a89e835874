#include "platform/replay.h"

#include "storage/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace replay {

namespace {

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

std::uint64_t fnv(const void* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

void putLe(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t getLe(const std::string& s, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(s[at + i])} << (8 * i);
    return v;
}

void putVarint(std::string& out, std::int64_t signedValue) {
    // Zigzag: small magnitudes of either sign take few bytes.
    auto v = (static_cast<std::uint64_t>(signedValue) << 1) ^ static_cast<std::uint64_t>(signedValue >> 63);
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

// Length of a varint at s[at], or 0 when it runs past the end.
std::size_t varintLength(const std::string& s, std::size_t at) {
    for (std::size_t i = at; i < s.size() && i < at + 10; ++i)
        if (!(static_cast<unsigned char>(s[i]) & 0x80)) return i - at + 1;
    return 0;
}

std::int64_t getVarint(const std::string& s, std::size_t at) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(s[at++]);
        v |= std::uint64_t{b & 0x7Fu} << shift;
        if (!(b & 0x80)) break;
    }
    return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

}  // namespace

const char* describe(Kind k) {
    switch (k) {
    case Kind::KeyTest: return "a key test";
    case Kind::KeyTaken: return "a key taken";
    case Kind::Clock: return "a clock reading";
    case Kind::Calendar: return "the calendar time";
    case Kind::Break: return "a break";
    case Kind::Wait: return "a wait for a key";
    }
    return "?";
}

std::uint64_t fileChecksum(const std::string& path) {
    files::Opened f = files::openForReading(path);
    if (!f) return 0;
    std::uint64_t h = 0xcbf29ce484222325ull;
    char buf[65536];
    long n;
    while ((n = files::readUpTo(f.fd, buf, sizeof buf)) > 0) h = fnv(buf, static_cast<std::size_t>(n), h);
    ::close(f.fd);
    return n < 0 ? 0 : h;
}

// --- Encoder -----------------------------------------------------------------

std::string Encoder::tokenOf(const Event& e) {
    std::string t;
    switch (e.kind) {
    case Kind::KeyTest: t += static_cast<char>(e.value ? KEY_WAITING : KEY_NONE); break;
    case Kind::KeyTaken:
        t += static_cast<char>(KEY_TAKEN);
        putLe(t, static_cast<std::uint64_t>(e.value), 2);
        break;
    case Kind::Clock:
        t += static_cast<char>(CLOCK);
        putVarint(
            t, static_cast<std::int64_t>(static_cast<std::uint64_t>(e.value) - static_cast<std::uint64_t>(lastClock_)));
        lastClock_ = e.value;
        break;
    case Kind::Calendar:
        t += static_cast<char>(CALENDAR);
        putVarint(t, e.value);
        break;
    case Kind::Break:
        t += static_cast<char>(BREAK);
        putVarint(t, e.value);
        break;
    case Kind::Wait: t += static_cast<char>(e.value ? WAIT_KEY : WAIT_NONE); break;
    }
    return t;
}

void Encoder::appendRaw(const std::string& token, std::string& out) {
    out += token;
    written_ += token.size();
    history_.push_back(token);
    if (history_.size() > 2 * MAX_PERIOD) history_.erase(history_.begin());
}

void Encoder::add(const Event& e, std::string& out) {
    const std::string t = tokenOf(e);
    if (runActive_) {
        if (t == pattern_[runPos_] && runCount_ < 0xFFFFFFFFu) {
            if (++runPos_ == pattern_.size()) {
                runPos_ = 0;
                ++runCount_;
            }
            return;
        }
        // The run is over; what of the pattern came since its last whole copy
        // is written as it came.
        runActive_ = false;
        closed_.push_back({runCountAt_, runCount_});
        for (std::size_t i = 0; i < runPos_; ++i) appendRaw(pattern_[i], out);
    }
    appendRaw(t, out);
    const std::size_t n = history_.size();
    for (std::size_t p = 1; p <= MAX_PERIOD && 2 * p <= n; ++p) {
        if (!std::equal(history_.end() - static_cast<long>(p), history_.end(),
                        history_.end() - static_cast<long>(2 * p)))
            continue;
        pattern_.assign(history_.end() - static_cast<long>(p), history_.end());
        out += static_cast<char>(REPEAT);
        out += static_cast<char>(p);
        runCountAt_ = static_cast<std::int64_t>(written_ + 2);
        putLe(out, 0, 4);
        written_ += 6;
        // A run stands for its tokens; the history starts afresh after it so
        // that the decoder, which sees the same raw tokens, agrees.
        history_.clear();
        runActive_ = true;
        runPos_ = 0;
        runCount_ = 0;
        break;
    }
}

void Encoder::finish(std::string& out) {
    if (!runActive_) return;
    runActive_ = false;
    closed_.push_back({runCountAt_, runCount_});
    for (std::size_t i = 0; i < runPos_; ++i) appendRaw(pattern_[i], out);
    runPos_ = 0;
}

std::vector<Encoder::Count> Encoder::takeClosedRuns() {
    std::vector<Count> c;
    c.swap(closed_);
    return c;
}

// --- Decoder -----------------------------------------------------------------

bool Decoder::open(const std::string& bytes, Header& header, std::string& error) {
    bytes_ = bytes;
    auto damaged = [&](const char* why) {
        error = std::string("not a Tarvolk replay, or a damaged one (") + why + ")";
        return false;
    };
    if (bytes_.size() < sizeof MAGIC + 2 || std::memcmp(bytes_.data(), MAGIC, sizeof MAGIC) != 0)
        return damaged("no replay header");
    std::size_t at = sizeof MAGIC;
    const auto version = static_cast<std::uint16_t>(getLe(bytes_, at, 2));
    at += 2;
    if (version != FORMAT_VERSION) {
        error = "a replay of format version " + std::to_string(version) + "; this game reads version " +
                std::to_string(FORMAT_VERSION);
        return false;
    }
    if (at + 1 > bytes_.size()) return damaged("header cut short");
    const std::size_t nameLength = static_cast<unsigned char>(bytes_[at++]);
    if (at + nameLength + 8 + 1 + 4 + 4 > bytes_.size()) return damaged("header cut short");
    header.gameVersion = bytes_.substr(at, nameLength);
    at += nameLength;
    header.picturesChecksum = getLe(bytes_, at, 8);
    at += 8;
    const bool hasSeed = bytes_[at++] != 0;
    const auto seed = static_cast<std::uint32_t>(getLe(bytes_, at, 4));
    at += 4;
    header.seed = hasSeed ? std::optional<std::uint32_t>(seed) : std::nullopt;
    const auto sum = static_cast<std::uint32_t>(getLe(bytes_, at, 4));
    if (sum != static_cast<std::uint32_t>(fnv(bytes_.data(), at))) return damaged("header checksum");
    at_ = at + 4;
    return true;
}

bool Decoder::readToken(std::string& error) {
    if (at_ >= bytes_.size()) return false;
    const auto tag = static_cast<unsigned char>(bytes_[at_]);
    std::size_t length = 0;
    switch (tag) {
    case KEY_NONE:
    case KEY_WAITING:
    case WAIT_NONE:
    case WAIT_KEY: length = 1; break;
    case KEY_TAKEN: length = 3; break;
    case CLOCK:
    case CALENDAR:
    case BREAK: {
        const std::size_t v = varintLength(bytes_, at_ + 1);
        if (v == 0) return false;  // cut short at the end
        length = 1 + v;
        break;
    }
    case REPEAT: {
        if (at_ + 6 > bytes_.size()) return false;
        const std::size_t period = static_cast<unsigned char>(bytes_[at_ + 1]);
        if (period == 0 || period > MAX_PERIOD || period > history_.size()) {
            error = "damaged at byte " + std::to_string(at_) + " (a repeat of nothing)";
            return false;
        }
        run_.assign(history_.end() - static_cast<long>(period), history_.end());
        runLeft_ = getLe(bytes_, at_ + 2, 4) * period;
        runPos_ = 0;
        history_.clear();
        at_ += 6;
        return true;
    }
    default: error = "damaged at byte " + std::to_string(at_) + " (unknown token)"; return false;
    }
    if (at_ + length > bytes_.size()) return false;
    const std::string token = bytes_.substr(at_, length);
    at_ += length;
    history_.push_back(token);
    if (history_.size() > 2 * MAX_PERIOD) history_.erase(history_.begin());
    ready_ = token;
    hasReady_ = true;
    return true;
}

std::optional<Event> Decoder::next(std::string& error) {
    if (hasPeeked_) {
        hasPeeked_ = false;
        return peeked_;
    }
    std::string token;
    while (token.empty()) {
        if (runLeft_ > 0) {
            token = run_[runPos_];
            runPos_ = (runPos_ + 1) % run_.size();
            --runLeft_;
            break;
        }
        if (!readToken(error)) return std::nullopt;
        if (hasReady_) {
            token = ready_;
            hasReady_ = false;
        }
    }
    const auto tag = static_cast<unsigned char>(token[0]);
    switch (tag) {
    case KEY_NONE: return Event{Kind::KeyTest, 0};
    case KEY_WAITING: return Event{Kind::KeyTest, 1};
    case KEY_TAKEN: return Event{Kind::KeyTaken, static_cast<std::int64_t>(getLe(token, 1, 2))};
    case CLOCK:
        // Wrapping arithmetic, as the encoder's: any reading round-trips.
        lastClock_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(lastClock_) +
                                               static_cast<std::uint64_t>(getVarint(token, 1)));
        return Event{Kind::Clock, lastClock_};
    case CALENDAR: return Event{Kind::Calendar, getVarint(token, 1)};
    case BREAK: return Event{Kind::Break, getVarint(token, 1)};
    case WAIT_NONE: return Event{Kind::Wait, 0};
    default: return Event{Kind::Wait, 1};
    }
}

std::optional<Event> Decoder::peek(std::string& error) {
    if (!hasPeeked_) {
        const std::optional<Event> e = next(error);
        if (!e) return std::nullopt;
        peeked_ = *e;
        hasPeeked_ = true;
    }
    return peeked_;
}

std::string headerBytes(const Header& header) {
    std::string h(MAGIC, sizeof MAGIC);
    putLe(h, FORMAT_VERSION, 2);
    const std::string name = header.gameVersion.substr(0, 255);
    h += static_cast<char>(name.size());
    h += name;
    putLe(h, header.picturesChecksum, 8);
    h += static_cast<char>(header.seed ? 1 : 0);
    putLe(h, header.seed.value_or(0), 4);
    putLe(h, static_cast<std::uint32_t>(fnv(h.data(), h.size())), 4);
    return h;
}

}  // namespace replay
