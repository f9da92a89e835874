// The replay of the running program: recording or playing back the answers
// the backends give.
#include "platform/replay.h"

#include "storage/files.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace replay {

namespace {

// State of the one recording or playback. Stream offsets count from the end of the header: bytes
// before flushed are in the file, and pending starts at flushed.
struct Session {
    Mode mode = Mode::Off;
    // Recording
    int fd = -1;
    std::string path;                    // the replay as named
    std::string temporary;               // its name until the first write renames it over path
    bool failed = false;                 // a write failed: nothing more is written
    std::optional<std::string> failure;  // why, until asked for
    std::size_t headerBytes = 0;
    std::uint64_t flushed = 0;  // stream bytes already in the file
    std::string pending;
    Encoder encoder;
    // The open run's count as last written and, below, its stream offset (-1 before there was
    // one), so that sync() rewrites it only when either has changed.
    std::uint32_t countInFile = 0;
    std::int64_t countAt = -1;
    // Playing
    Decoder decoder;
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

// Exit status when the recording is damaged, unreadable or out of step with the game; one that
// merely ends gives 0.
constexpr int MISMATCH = 65;

// Takes the next recorded event, which must be of the kind the game asks for: past a mismatch,
// later answers could go to the wrong questions, so the program stops.
Event expect(Kind kind) {
    session().breakPoints = 0;
    std::string error;
    const std::optional<Event> e = session().decoder.next(error);
    // Tested before e, as damage also comes back without an event and would pass for the end.
    if (!error.empty()) stop(error, MISMATCH);
    if (!e) stop("the recording ends here", 0);
    if (e->kind != kind)
        stop(std::string("the game no longer matches the recording: it asks for ") + describe(kind) +
                 " where the recording has " + describe(e->kind),
             MISMATCH);
    return *e;
}

void record(const Event& e) {
    if (!session().failed) session().encoder.add(e, session().pending);
    session().breakPoints = 0;
}

// Said once; the game goes on, unrecorded from here.
void writeFailed(const std::string& why) {
    Session& s = session();
    if (s.failed) return;
    s.failed = true;
    s.pending.clear();
    // Once the first write has renamed the file, temporary is empty and what was recorded so far
    // is kept.
    if (!s.temporary.empty()) ::unlink(s.temporary.c_str());  // what was there stays
    s.failure = "the replay " + s.path + " could not be written: " + why + "; the game goes on without it";
    std::fprintf(stderr, "tarvolk: %s\n", s.failure->c_str());
    platform::notice(("Replay not saved: " + why).c_str());
}

// Why path cannot take a recording, or empty: only a new name or a replay is
// replaced, and never through a link.
std::string refusal(const std::string& path) {
    struct stat st {};
    // lstat() looks at the name itself; stat() would follow a link and hide it.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "" : "cannot write " + path + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return path + " is a symbolic link; a replay is never written through one";
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file; a replay is written only over a replay";
    files::Opened f = files::openForReading(path);
    if (!f) return "cannot tell whether " + path + " is a replay: " + f.error;
    std::string start(8, '\0');
    const long n = files::readUpTo(f.fd, start.data(), start.size());
    ::close(f.fd);
    // Cut to what was read, so a short file is not judged with its padding.
    start.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    if (!hasSignature(start)) return path + " is there and is not a replay; it is left as it is";
    return "";
}

// What the machine answered: kept when recording, the recorded answer in its
// place when playing.
std::int64_t answer(Kind kind, std::int64_t live) {
    switch (session().mode) {
    case Mode::Recording: record({kind, live}); return live;
    case Mode::Playing: {
        const std::int64_t given = expect(kind).value;
        if (kind == Kind::Clock) clockPlayed(given);
        return given;
    }
    case Mode::Off: break;
    }
    return live;
}

// Puts a run's count in its place in the stream, low byte first as the decoder reads it. With
// flushed at 100, offset 104 is still in pending, at 4, while offset 60 is in the file, at
// headerBytes + 60.
void writeAt(std::int64_t streamOffset, std::uint32_t count) {
    Session& s = session();
    if (s.failed) return;
    char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    if (static_cast<std::uint64_t>(streamOffset) >= s.flushed) {
        s.pending.replace(static_cast<std::size_t>(streamOffset) - s.flushed, 4, bytes, 4);
        return;
    }
    const auto at = static_cast<off_t>(s.headerBytes) + static_cast<off_t>(streamOffset);
    ssize_t w;
    while ((w = ::pwrite(s.fd, bytes, 4, at)) < 0 && errno == EINTR) {
    }
    if (w != 4) writeFailed(w < 0 ? std::strerror(errno) : "the disk is full");
}

bool writeAll(int fd, const char* p, std::size_t n) {
    // write() can return 0 without setting errno; cleared first, it cannot carry an older error
    // into writeError().
    errno = 0;
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

std::string writeError() { return errno ? std::strerror(errno) : "the disk is full"; }

}  // namespace

Mode mode() { return session().mode; }

// Only the header is written here, to a temporary file; path is not touched until the first
// sync(). To be called once: encoder, pending and flushed are not reset.
bool startRecording(const std::string& path, const Header& header, std::string& error) {
    Session& s = session();
    error = refusal(path);
    if (!error.empty()) return false;
    const files::Temporary t = files::createTemporary(path);
    if (t.fd < 0) {
        error = t.error;
        return false;
    }
    const std::string h = headerBytes(header);
    if (!writeAll(t.fd, h.data(), h.size())) {
        error = "cannot write " + path + ": " + writeError();
        ::close(t.fd);
        ::unlink(t.name.c_str());
        return false;
    }
    s.fd = t.fd;
    s.path = path;
    s.temporary = t.name;
    s.headerBytes = h.size();
    s.mode = Mode::Recording;
    return true;
}

std::optional<std::string> recordingFailed() { return std::exchange(session().failure, std::nullopt); }

// The decoder takes the descriptor over, refused header or not. Answers stay live until
// startPlaying().
bool openReplay(const std::string& path, Header& header, std::string& error) {
    files::Opened f = files::openForReading(path);
    if (!f) {
        error = "cannot read " + path + ": " + f.error;
        return false;
    }
    // Read as it plays: however long, a replay is never held whole.
    if (!session().decoder.openStream(f.fd, header, error)) {
        error = path + ": " + error;
        return false;
    }
    // Goes through the replay with a decoder and descriptor of its own, so the session's decoder
    // stays at the first token.
    measure(path);
    return true;
}

void startPlaying() { session().mode = Mode::Playing; }

bool keyTest(bool live) { return answer(Kind::KeyTest, live) != 0; }

std::uint16_t keyTaken(std::uint16_t live) { return static_cast<std::uint16_t>(answer(Kind::KeyTaken, live)); }

std::uint64_t clock(std::uint64_t live) {
    return static_cast<std::uint64_t>(answer(Kind::Clock, static_cast<std::int64_t>(live)));
}

std::int64_t calendar(std::int64_t live) { return answer(Kind::Calendar, live); }

bool wait(bool live) { return answer(Kind::Wait, live) != 0; }

// A break is placed by the break point calls since the last answer: one recorded as 3 comes back
// once breakPoints is 3 and the Break is next in the recording. The user's own break still gets
// through while playing.
bool breakHere(bool live) {
    Session& s = session();
    if (s.mode == Mode::Recording && live) {
        record({Kind::Break, s.breakPoints});
        // Written at once, so the break is in the file even if the program ends before finish().
        sync();
    } else if (s.mode == Mode::Playing) {
        std::string error;
        // Only looked at: an event that is not due stays for expect(), which also reports damage
        // found here.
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
    // May still add to pending, so it comes before the last sync().
    s.encoder.finish(s.pending);
    sync();
}

void breakPointCall() { ++session().breakPoints; }

void sync() {
    Session& s = session();
    if (s.mode != Mode::Recording || s.failed) return;
    // Counts go first: while a count's bytes are still in pending, they are changed in memory and
    // leave with the one write below.
    for (const Encoder::Count& c : s.encoder.takeClosedRuns()) writeAt(c.offset, c.count);
    const std::int64_t at = s.encoder.runCountOffset();
    if (at >= 0 && (at != s.countAt || s.encoder.runCount() != s.countInFile)) {
        writeAt(at, s.encoder.runCount());
        s.countAt = at;
        s.countInFile = s.encoder.runCount();
    }
    if (!s.pending.empty() && !s.failed) {
        if (!writeAll(s.fd, s.pending.data(), s.pending.size())) return writeFailed(writeError());
        s.flushed += s.pending.size();
        s.pending.clear();
    }
    // The first write takes the replay's name: until then a replay there
    // stays whole. The descriptor writes on into the renamed file.
    if (!s.failed && !s.temporary.empty()) {
        // Checked again, as something else may have taken the path since startRecording(), and
        // rename() would replace it.
        const std::string why = refusal(s.path);
        if (!why.empty()) return writeFailed(why);
        if (std::rename(s.temporary.c_str(), s.path.c_str()) != 0) return writeFailed(std::strerror(errno));
        s.temporary.clear();
    }
}

}  // namespace replay
