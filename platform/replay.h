// Replays: what the game asked the machine and what it was told, so that a
// run can be played again exactly, by any backend.
//
// The game is deterministic given the answers of the platform interface: the
// calendar time of its seed, every key test and key taken, every clock
// reading, and the break if one ended the run. A replay keeps those answers
// in the order they were given; playing it back gives the same answers again.
//
// The file: a header (format version, the game's version, a checksum of the
// pictures file, the seed when one was given, the high-score table the game
// started with), then one token per answer.
// Runs of repeating answers (a key test finding nothing, tick after tick) are
// stored once with a count, so a long game fits in a few kilobytes. The file
// is written as the game goes: a crash leaves everything up to the last time
// the game waited.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

constexpr std::uint16_t FORMAT_VERSION = 2;
// The most a high-score table file holds.
constexpr std::size_t TABLE_BYTES = 160;

struct Header {
    std::string gameVersion;
    std::uint64_t picturesChecksum = 0;
    std::optional<std::uint32_t> seed;
    // The table file's bytes (up to TABLE_BYTES) as the game found it; none
    // when there was no table to read.
    std::optional<std::string> highScores;
};

enum class Kind : std::uint8_t { KeyTest = 1, KeyTaken, Clock, Calendar, Break, Wait };

// "a key test", "a clock reading"... for messages.
const char* describe(Kind k);

struct Event {
    Kind kind;
    // bool, key word, clock or calendar reading; for a break, the calls that
    // could act on one since the last answer
    std::int64_t value;
    bool operator==(const Event&) const = default;
};

// The header's bytes as a recording starts with them.
std::string headerBytes(const Header& header);
// Whether bytes start as a replay does, whatever its version.
bool hasSignature(const std::string& bytes);

// A checksum of a whole file (FNV-1a, 64 bits) into sum; 0 when it cannot be
// read. A file larger than maxBytes is not read: false with a message.
bool fileChecksum(const std::string& path, std::uint64_t maxBytes, std::uint64_t& sum, std::string& error);

// Encodes answers into tokens, keeping runs of repeats as counts.
class Encoder {
public:
    // Appends the bytes of one answer to out. A run already counted is only
    // counted again: countAt then says where its 32-bit count sits in the
    // stream, so that a writer can update it in place.
    void add(const Event& e, std::string& out);
    std::uint32_t runCount() const { return runCount_; }
    // Stream offset of the running count, or -1 when no run is open.
    std::int64_t runCountOffset() const { return runActive_ ? runCountAt_ : -1; }
    // The final counts of runs that ended since the last call.
    struct Count {
        std::int64_t offset;
        std::uint32_t count;
    };
    std::vector<Count> takeClosedRuns();
    // Ends the stream: answers held while a run's pattern was part-way through
    // are written out.
    void finish(std::string& out);

private:
    std::string tokenOf(const Event& e);
    void appendRaw(const std::string& token, std::string& out);

    std::int64_t lastClock_ = 0;
    std::uint64_t written_ = 0;         // bytes handed out so far
    std::vector<std::string> history_;  // the last raw tokens, newest last
    bool runActive_ = false;
    std::vector<std::string> pattern_;
    std::size_t runPos_ = 0;
    std::uint32_t runCount_ = 0;
    std::int64_t runCountAt_ = 0;
    std::vector<Count> closed_;
};

// Decodes a replay, from memory or from a file read a piece at a time as it
// plays. A token cut short by the end of the file (a crash while it was
// written) ends the replay; anything else that is not a token is damage.
class Decoder {
public:
    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // False with a message when the header is not a replay of this format.
    bool open(std::string bytes, Header& header, std::string& error);
    // The same from a regular file, which the decoder then reads and closes.
    bool openStream(int fd, Header& header, std::string& error);
    // The next answer; nothing at the end. error is set on damage.
    std::optional<Event> next(std::string& error);
    // The next answer without taking it.
    std::optional<Event> peek(std::string& error);

private:
    bool readHeader(Header& header, std::string& error);
    bool readToken(std::string& error);
    // Whether n bytes from the reading position are there, reading on when
    // they are not yet.
    bool have(std::size_t n);
    unsigned char byteAt(std::size_t i) const { return static_cast<unsigned char>(bytes_[at_ + i]); }
    // The end of the bytes: a cut, or a failed read (damage, said in error).
    bool ended(std::string& error);

    int fd_ = -1;
    std::string readError_;
    std::string bytes_;       // what was read and not yet dropped
    std::uint64_t base_ = 0;  // file offset of bytes_[0]
    std::size_t at_ = 0;
    std::int64_t lastClock_ = 0;
    std::vector<std::string> history_;
    std::vector<std::string> run_;  // the pattern of a run being given
    std::uint64_t runLeft_ = 0;     // tokens of it still to give
    std::size_t runPos_ = 0;
    std::string ready_;
    bool hasReady_ = false;
    Event peeked_{Kind::KeyTest, 0};
    bool hasPeeked_ = false;
};

// The replay of the running program. The platform calls (calls.cpp) pass
// each backend's live answer through these; recording keeps it, playing back
// replaces it with the recorded one.
enum class Mode { Off, Recording, Playing };
Mode mode();

// Starts recording to path, which is made or, when it holds a replay,
// replaced; never through a link, never over anything else. False with a
// message.
bool startRecording(const std::string& path, const Header& header, std::string& error);
// Once after a write of the recording failed: why, for the player (it was
// said on stderr as it happened). Nothing otherwise.
std::optional<std::string> recordingFailed();
// Opens a replay and reads its header; false with a message (damaged, or of
// another format version).
bool openReplay(const std::string& path, Header& header, std::string& error);
// Plays the opened replay back from here on.
void startPlaying();

// Playing back: a fresh folder of this process's own (mode 0700), where the
// replayed game keeps what it saves; it goes, with all it holds, at every
// exit. Its path, or empty with a message.
std::string makePrivateFolder(std::string& error);
// Removes it now (exitImmediate calls this; a normal exit removes it itself).
void removePrivateFolder();

bool keyTest(bool live);
std::uint16_t keyTaken(std::uint16_t live);
std::uint64_t clock(std::uint64_t live);
std::int64_t calendar(std::int64_t live);
bool wait(bool live);
// Called at the start of every call that can act on a break, once a call.
void breakPointCall();
// Called where a break is acted on. Recording: a pending live break is kept.
// Playing: true when the recorded run was broken here.
bool breakHere(bool live);

// --- Watching a replay being played back (replay_viewer.cpp) ---------------
//
// The viewer's keys steer the playback and never reach the game: Space pauses
// and resumes, + and - double and halve the speed (1/4x to 8x), Right runs
// ahead to the next level's start with nothing presented and nothing waited
// for. None of it changes an answer the game is given.

// The speed a playback starts at (--speed): waits are shortened by factor.
void setSpeed(int factor);
// ms of the recorded run as long as they last now: at the speed, 0 while
// running ahead.
int scaled(int ms);
// One of the viewer's keystrokes; others are dropped.
void viewerKey(std::uint16_t word);
// The viewer paused the playback.
bool viewerPaused();
// False while running ahead: a backend presents nothing.
bool showing();
// The game's status (platform::showStatus): the first after a level's end
// ends a run ahead.
void statusShown(const char* text);
// What the window's title tells after the game's name while a replay plays:
// its progress, speed, the game's status and the viewer's keys.
const std::string& viewerTitle();
// From the session: a clock answer the playback gave; the span of the
// replay's clock, read from the file when it is opened.
void clockPlayed(std::int64_t ms);
// From the platform calls: the recorded run waited or slept ms here.
void timePassed(int ms);
void measure(const std::string& path);
// The viewer as a program starts: 1x, playing, nothing measured (for tests).
void resetViewer();

// Writes what is pending; called whenever the game waits.
void sync();
// Writes everything, the last answers too; called as the program ends.
void finish();

}  // namespace replay
