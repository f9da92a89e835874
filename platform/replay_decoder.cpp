/*
 * Turns a replay's bytes back into its header and then into one recorded answer at a time. open()
 * or openStream() must succeed first, as that leaves at_ on the first token. next() takes tokens
 * from readToken(), which readies either one token or a run of earlier ones that is handed out
 * before more is read. No event and an empty error mean the recording has ended; a message means
 * damage or a failed read.
 */
#include "platform/replay.h"
#include "platform/replay_tokens.h"

#include "storage/files.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace replay {

using namespace detail;

Decoder::~Decoder() {
    if (fd_ >= 0) ::close(fd_);
}

bool Decoder::open(std::string bytes, Header& header, std::string& error) {
    bytes_ = std::move(bytes);
    return readHeader(header, error);
}

// The descriptor belongs to the decoder from here, even when the header is refused: have() closes
// it at the end or on a failed read, else the destructor does.
bool Decoder::openStream(int fd, Header& header, std::string& error) {
    fd_ = fd;
    return readHeader(header, error);
}

// Sees to it that n unread bytes follow at_; false when the input ends first. It may shift bytes_,
// so an index into bytes_ kept across a call holds only while at_ is below PIECE.
bool Decoder::have(std::size_t n) {
    constexpr std::size_t PIECE = 65536;
    while (bytes_.size() - at_ < n) {
        if (fd_ < 0) return false;
        if (at_ >= PIECE) {  // what was read is dropped: a replay is held a piece at a time
            bytes_.erase(0, at_);
            base_ += at_;
            at_ = 0;
        }
        const std::size_t old = bytes_.size();
        bytes_.resize(old + PIECE);
        const long got = files::readUpTo(fd_, bytes_.data() + old, PIECE);
        bytes_.resize(old + static_cast<std::size_t>(got < 0 ? 0 : got));
        if (got <= 0) {
            if (got < 0) readError_ = std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
        }
    }
    return true;
}

// Always false, for callers to return. error is untouched at a plain end, even one inside a token,
// which is what sets it apart from a failed read.
bool Decoder::ended(std::string& error) {
    if (!readError_.empty())
        error = "cannot read on at byte " + std::to_string(base_ + bytes_.size()) + ": " + readError_;
    return false;
}

bool Decoder::readHeader(Header& header, std::string& error) {
    auto damaged = [&](const std::string& why) {
        error = "not a Tarvolk replay, or a damaged one (" + why + ")";
        return false;
    };
    auto cut = [&](std::size_t at) {
        if (!readError_.empty()) return ended(error);
        return damaged("header cut short at byte " + std::to_string(at));
    };
    if (!have(sizeof MAGIC + 2) && !readError_.empty()) return ended(error);
    if (!have(sizeof MAGIC + 2) || !hasSignature(bytes_)) return damaged("no replay header");
    std::size_t at = sizeof MAGIC;
    const auto version = static_cast<std::uint16_t>(getLe(bytes_, at, 2));
    at += 2;
    if (version != FORMAT_VERSION) {
        error = std::string("made by ") + (version < FORMAT_VERSION ? "an older" : "a newer") +
                " version of Tarvolk (replay format " + std::to_string(version) + "; this version plays format " +
                std::to_string(FORMAT_VERSION) + ")";
        return false;
    }
    if (!have(at + 1)) return cut(at);
    const std::size_t nameLength = byteAt(at++);
    // at_ stays 0 until the header is accepted, so at counts from the start of the file. Past the
    // name come checksum, seed flag, seed, table flag and table length: with a 5-byte name, at is
    // 11 and 31 bytes are needed.
    if (!have(at + nameLength + 8 + 1 + 4 + 2)) return cut(at);
    header.gameVersion = bytes_.substr(at, nameLength);
    at += nameLength;
    header.picturesChecksum = getLe(bytes_, at, 8);
    at += 8;
    const bool hasSeed = byteAt(at++) != 0;
    const auto seed = static_cast<std::uint32_t>(getLe(bytes_, at, 4));
    at += 4;
    header.seed = hasSeed ? std::optional<std::uint32_t>(seed) : std::nullopt;
    const bool hasTable = byteAt(at++) != 0;
    const std::size_t tableLength = byteAt(at++);
    if (tableLength > TABLE_BYTES || (!hasTable && tableLength != 0))
        return damaged("a high-score table of " + std::to_string(tableLength) + " bytes at byte " +
                       std::to_string(at - 1));
    if (!have(at + tableLength + 4)) return cut(at);
    header.highScores = hasTable ? std::optional<std::string>(bytes_.substr(at, tableLength)) : std::nullopt;
    at += tableLength;
    const auto sum = static_cast<std::uint32_t>(getLe(bytes_, at, 4));
    // Covers every byte before it, signature included. header is already filled by now, so its
    // contents mean nothing when this returns false.
    if (sum != static_cast<std::uint32_t>(fnv(bytes_.data(), at)))
        return damaged("header checksum at byte " + std::to_string(at));
    at_ = at + 4;
    return true;
}

bool Decoder::readToken(std::string& error) {
    if (!have(1)) return ended(error);
    const auto damage = [&](const char* why) {
        error = "damaged at byte " + std::to_string(base_ + at_) + " (" + why + ")";
        return false;
    };
    const unsigned char tag = byteAt(0);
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
        // A 64-bit number takes ten bytes at most, the last holding one bit.
        for (length = 2;; ++length) {
            if (!have(length)) return ended(error);  // cut short at the end
            const unsigned char b = byteAt(length - 1);
            // length counts the tag, so 11 is the number's tenth byte: nine gave 63 bits and one
            // is left. A continuation bit also makes b more than 1, which ends the loop.
            if (length == 11 && b > 1) return damage("a number too long");
            if (!(b & 0x80)) break;
        }
        break;
    }
    case REPEAT: {
        if (!have(6)) return ended(error);
        const std::size_t period = byteAt(1);
        if (period == 0 || period > MAX_PERIOD || period > history_.size()) return damage("a repeat of nothing");
        // Copied before history_ is cleared; later repeats can reach only tokens read after this
        // one. Period 2 and count 3 give runLeft_ 6: the last two tokens, three times over. No
        // token is readied, so next() comes round to the run.
        run_.assign(history_.end() - static_cast<long>(period), history_.end());
        runLeft_ = getLe(bytes_, at_ + 2, 4) * period;
        runPos_ = 0;
        history_.clear();
        at_ += 6;
        return true;
    }
    default: return damage("unknown token");
    }
    if (!have(length)) return ended(error);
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
    // The token holds the step from the last reading, so a repeated one moves the clock again: a
    // step of 55 from 100, played three times, gives 155, 210, 265.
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

// Takes the event through next() and keeps it for the following call, so nothing is lost. At an
// end or damage nothing is kept, and next() meets the same bytes again.
std::optional<Event> Decoder::peek(std::string& error) {
    if (!hasPeeked_) {
        const std::optional<Event> e = next(error);
        if (!e) return std::nullopt;
        peeked_ = *e;
        hasPeeked_ = true;
    }
    return peeked_;
}

}  // namespace replay
