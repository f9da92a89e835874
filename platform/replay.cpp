/*
 * Turns the answers given to the game into the bytes of a replay, and makes the header and
 * checksums that go with them. Each answer becomes a token; once the newest tokens repeat the ones
 * just before them, the encoder writes a repeat mark with an empty count and then only counts
 * further copies. The counts reach the stream through the caller, which must write them at the
 * offsets the encoder reports, and finish must come last to release a half-matched pattern.
 */
#include "platform/replay.h"
#include "platform/replay_tokens.h"

#include "storage/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace replay {

using namespace detail;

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

// A file that cannot be opened or read still returns true, with sum 0; only one over maxBytes is
// an error. An empty file is not 0: it gives the starting value of h.
bool fileChecksum(const std::string& path, std::uint64_t maxBytes, std::uint64_t& sum, std::string& error) {
    sum = 0;
    files::Opened f = files::openForReading(path);
    if (!f) return true;
    if (f.size > maxBytes) {
        ::close(f.fd);
        error = path + " is larger than any pictures file can be (" + std::to_string(f.size) + " bytes; at most " +
                std::to_string(maxBytes) + ")";
        return false;
    }
    std::uint64_t h = 0xcbf29ce484222325ull;
    char buf[65536];
    long n;
    while ((n = files::readUpTo(f.fd, buf, sizeof buf)) > 0) h = fnv(buf, static_cast<std::size_t>(n), h);
    ::close(f.fd);
    sum = n < 0 ? 0 : h;
    return true;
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
        // Storing the difference makes steady ticking repeat: readings 100, 110, 120 give 100, 10,
        // 10, and the two equal tokens can start a run. Subtracting as unsigned avoids signed
        // overflow.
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
    // Finding a period p takes the last 2 * p tokens, so nothing older than twice MAX_PERIOD is
    // needed.
    if (history_.size() > 2 * MAX_PERIOD) history_.erase(history_.begin());
}

void Encoder::add(const Event& e, std::string& out) {
    const std::string t = tokenOf(e);
    if (runActive_) {
        // A full 32-bit count also ends the run, so it cannot wrap to 0; the token is then written
        // raw.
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
    // Tries the shortest period first. Tokens A B A B fail at p = 1 and match at p = 2; all four
    // are already written raw, so the count covers only copies after them.
    for (std::size_t p = 1; p <= MAX_PERIOD && 2 * p <= n; ++p) {
        if (!std::equal(history_.end() - static_cast<long>(p), history_.end(),
                        history_.end() - static_cast<long>(2 * p)))
            continue;
        pattern_.assign(history_.end() - static_cast<long>(p), history_.end());
        out += static_cast<char>(REPEAT);
        out += static_cast<char>(p);
        // The count follows the mark and the period byte. After two one-byte tokens the mark is at
        // 2, the period at 3 and the count at 4 to 7. Offsets start at the encoder's first byte,
        // so the header is not included.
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
    // The count holds whole copies only: with pattern A B and a lone A since the last copy, that A
    // is written raw.
    closed_.push_back({runCountAt_, runCount_});
    for (std::size_t i = 0; i < runPos_; ++i) appendRaw(pattern_[i], out);
    runPos_ = 0;
}

std::vector<Encoder::Count> Encoder::takeClosedRuns() {
    std::vector<Count> c;
    // Swapping empties closed_, so each final count is handed out once.
    c.swap(closed_);
    return c;
}

std::string headerBytes(const Header& header) {
    std::string h(MAGIC, sizeof MAGIC);
    putLe(h, FORMAT_VERSION, 2);
    // Cut so that the length fits the single byte written before the name.
    const std::string name = header.gameVersion.substr(0, 255);
    h += static_cast<char>(name.size());
    h += name;
    putLe(h, header.picturesChecksum, 8);
    h += static_cast<char>(header.seed ? 1 : 0);
    putLe(h, header.seed.value_or(0), 4);
    const std::string table = header.highScores.value_or("").substr(0, TABLE_BYTES);
    // The flag tells a table that was empty from no table at all, since both have length 0.
    h += static_cast<char>(header.highScores ? 1 : 0);
    h += static_cast<char>(table.size());
    h += table;
    // Covers every byte before it, so any new header field must be added above this line; only the
    // low 32 bits of the sum are kept.
    putLe(h, static_cast<std::uint32_t>(fnv(h.data(), h.size())), 4);
    return h;
}

bool hasSignature(const std::string& bytes) {
    return bytes.size() >= sizeof MAGIC && std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) == 0;
}

}  // namespace replay
