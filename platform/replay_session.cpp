// The replay of the running program: recording or playing back the answers
// the backends give.
#include "platform/replay.h"

#include "storage/files.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace replay {

namespace {
constexpr std::uint64_t MAX_FILE = 256ull << 20;
}  // namespace

namespace {

struct Session {
    Mode mode = Mode::Off;
    // Recording
    int fd = -1;
    std::size_t headerBytes = 0;
    std::uint64_t flushed = 0;  // stream bytes already in the file
    std::string pending;
    Encoder encoder;
    std::uint32_t countInFile = 0;
    std::int64_t countAt = -1;
    // Playing
    Decoder decoder;
    int speed = 1;
    std::int64_t breakPoints = 0;  // calls that could take a break since the last answer
};

Session& session() {
    static Session* s = new Session;  // never destroyed: used during exit
    return *s;
}

[[noreturn]] void stop(const std::string& why, int status) {
    std::fprintf(stderr, "tarvolk: replay: %s\n", why.c_str());
    platform::exitImmediate(status);
}

constexpr int MISMATCH = 65;

Event expect(Kind kind) {
    session().breakPoints = 0;
    std::string error;
    const std::optional<Event> e = session().decoder.next(error);
    if (!error.empty()) stop(error, MISMATCH);
    if (!e) stop("the recording ends here", 0);
    if (e->kind != kind)
        stop(std::string("the game no longer matches the recording: it asks for ") + describe(kind) +
                 " where the recording has " + describe(e->kind),
             MISMATCH);
    return *e;
}

void record(const Event& e) {
    session().encoder.add(e, session().pending);
    session().breakPoints = 0;
}

// What the machine answered: kept when recording, the recorded answer in its
// place when playing.
std::int64_t answer(Kind kind, std::int64_t live) {
    switch (session().mode) {
    case Mode::Recording: record({kind, live}); return live;
    case Mode::Playing: return expect(kind).value;
    case Mode::Off: break;
    }
    return live;
}

void writeAt(std::int64_t streamOffset, std::uint32_t count) {
    Session& s = session();
    char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    if (static_cast<std::uint64_t>(streamOffset) >= s.flushed) {
        s.pending.replace(static_cast<std::size_t>(streamOffset) - s.flushed, 4, bytes, 4);
        return;
    }
    const auto at = static_cast<off_t>(s.headerBytes) + static_cast<off_t>(streamOffset);
    while (::pwrite(s.fd, bytes, 4, at) < 0 && errno == EINTR) {
    }
}

bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

Mode mode() { return session().mode; }

void setSpeed(int factor) { session().speed = factor < 1 ? 1 : factor; }
int speed() { return session().speed; }

bool startRecording(const std::string& path, const Header& header, std::string& error) {
    Session& s = session();
    const std::string h = headerBytes(header);
    s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (s.fd < 0 || !writeAll(s.fd, h.data(), h.size())) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        if (s.fd >= 0) ::close(s.fd);
        s.fd = -1;
        return false;
    }
    s.headerBytes = h.size();
    s.mode = Mode::Recording;
    return true;
}

bool startPlaying(const std::string& path, std::uint64_t picturesChecksum, const std::string& gameVersion,
                  Header& header, std::string& error) {
    files::Opened f = files::openForReading(path);
    if (!f) {
        error = "cannot read " + path + ": " + f.error;
        return false;
    }
    if (f.size > MAX_FILE) {
        ::close(f.fd);
        error = path + ": too large for a replay";
        return false;
    }
    std::string bytes(f.size, '\0');
    const long n = files::readUpTo(f.fd, bytes.data(), bytes.size());
    ::close(f.fd);
    if (n < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(n));
    Session& s = session();
    if (!s.decoder.open(bytes, header, error)) {
        error = path + ": " + error;
        return false;
    }
    if (header.gameVersion != gameVersion) {
        error = path + ": recorded by Tarvolk " + header.gameVersion + "; this is " + gameVersion;
        return false;
    }
    if (header.picturesChecksum != picturesChecksum) {
        error = path + ": recorded with another pictures file than this folder's tarvolk.pic";
        return false;
    }
    s.mode = Mode::Playing;
    return true;
}

bool keyTest(bool live) { return answer(Kind::KeyTest, live) != 0; }

std::uint16_t keyTaken(std::uint16_t live) { return static_cast<std::uint16_t>(answer(Kind::KeyTaken, live)); }

std::uint64_t clock(std::uint64_t live) {
    return static_cast<std::uint64_t>(answer(Kind::Clock, static_cast<std::int64_t>(live)));
}

std::int64_t calendar(std::int64_t live) { return answer(Kind::Calendar, live); }

bool wait(bool live) { return answer(Kind::Wait, live) != 0; }

bool breakHere(bool live) {
    Session& s = session();
    if (s.mode == Mode::Recording && live) {
        record({Kind::Break, s.breakPoints});
        sync();
    } else if (s.mode == Mode::Playing) {
        std::string error;
        const std::optional<Event> e = s.decoder.peek(error);
        if (e && e->kind == Kind::Break && e->value == s.breakPoints) {
            s.decoder.next(error);
            return true;
        }
    }
    return live;
}

void finish() {
    Session& s = session();
    if (s.mode != Mode::Recording) return;
    s.encoder.finish(s.pending);
    sync();
}

void breakPointCall() { ++session().breakPoints; }

void sync() {
    Session& s = session();
    if (s.mode != Mode::Recording) return;
    for (const Encoder::Count& c : s.encoder.takeClosedRuns()) writeAt(c.offset, c.count);
    const std::int64_t at = s.encoder.runCountOffset();
    if (at >= 0 && (at != s.countAt || s.encoder.runCount() != s.countInFile)) {
        writeAt(at, s.encoder.runCount());
        s.countAt = at;
        s.countInFile = s.encoder.runCount();
    }
    if (!s.pending.empty()) {
        writeAll(s.fd, s.pending.data(), s.pending.size());
        s.flushed += s.pending.size();
        s.pending.clear();
    }
}

}  // namespace replay
