// The replay file: answers in, the same answers out; compact; a cut file
// plays up to its cut; damage and other versions are refused.
#include "fixtures.h"
#include "platform/headless/headless.h"
#include "platform/replay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using replay::Event;
using replay::Kind;

const replay::Header HEADER{"1.0.0", 42, 7, std::string(160, 'h')};

// Encodes the events as a recording does, its counts written in place.
std::string encode(const std::vector<Event>& events, const replay::Header& header = HEADER) {
    // The header as startRecording writes it comes from a real recording.
    replay::Encoder enc;
    std::string body;
    for (const Event& e : events) enc.add(e, body);
    enc.finish(body);
    auto patch = [&](std::int64_t at, std::uint32_t count) {
        for (int i = 0; i < 4; ++i) body[static_cast<std::size_t>(at) + i] = static_cast<char>(count >> (8 * i));
    };
    for (const auto& c : enc.takeClosedRuns()) patch(c.offset, c.count);
    if (enc.runCountOffset() >= 0) patch(enc.runCountOffset(), enc.runCount());
    return replay::headerBytes(header) + body;
}

std::vector<Event> decode(const std::string& bytes, std::string& error, replay::Header* header = nullptr) {
    replay::Decoder dec;
    replay::Header read;
    std::vector<Event> out;
    if (!dec.open(bytes, header ? *header : read, error)) return out;
    while (const auto e = dec.next(error)) out.push_back(*e);
    return out;
}

// Clock readings that never repeat a pattern: a few bytes each.
std::vector<Event> clockReadings(int n) {
    std::vector<Event> ev;
    std::int64_t clock = 0;
    for (int i = 0; i < n; ++i) ev.push_back({Kind::Clock, clock += 1 + (i * 7919) % 997});
    return ev;
}

// A game's worth of answers: the seed, ticks of empty key tests with a key
// now and then, a message hold's clock readings and a timed wait, a break.
std::vector<Event> aGame(int ticks) {
    std::vector<Event> ev{{Kind::Calendar, 1765980000}};
    std::int64_t clock = 5000;
    for (int t = 0; t < ticks; ++t) {
        if (t % 97 == 50) {
            ev.push_back({Kind::KeyTest, 1});
            ev.push_back({Kind::KeyTaken, 0x4800 + t % 3});
        }
        ev.push_back({Kind::KeyTest, 0});
        if (t % 1000 == 999) {
            ev.push_back({Kind::Clock, clock += 30000});
            for (int i = 0; i < 300; ++i) {
                ev.push_back({Kind::Clock, ++clock});
                ev.push_back({Kind::Wait, 0});
            }
            ev.push_back({Kind::Clock, clock - 10});  // a clock may be read back in time too
        }
    }
    ev.push_back({Kind::Break, 2});
    return ev;
}

}  // namespace

TEST(Replay, AnswersComeBackInOrder) {
    const std::vector<Event> game = aGame(20000);  // ten minutes of ticks
    const std::string bytes = encode(game);
    std::string error;
    EXPECT_EQ(decode(bytes, error), game);
    EXPECT_EQ(error, "");
    // Every key costs a few bytes; the ticks between them nearly nothing.
    EXPECT_LT(bytes.size(), 4096u) << "ten minutes take " << bytes.size() << " bytes";
}

TEST(Replay, ACutFilePlaysUpToItsCut) {
    const std::vector<Event> game = aGame(400);
    const std::string bytes = encode(game);
    const std::size_t headerSize = replay::headerBytes(HEADER).size();
    for (std::size_t cut = headerSize; cut < bytes.size(); ++cut) {
        std::string error;
        const std::vector<Event> got = decode(bytes.substr(0, cut), error);
        ASSERT_EQ(error, "") << "cut at " << cut;
        ASSERT_LE(got.size(), game.size());
        ASSERT_TRUE(std::equal(got.begin(), got.end(), game.begin())) << "cut at " << cut;
    }
}

TEST(Replay, DamageAndOtherVersionsAreRefused) {
    const std::string good = encode(aGame(50));
    struct Case {
        const char* name;
        std::string bytes;
        std::string says;
    };
    std::string older = good;
    older[8] = 1;
    std::string newer = good;
    newer[8] = 3;
    std::string header = good;
    header[12] ^= 1;  // inside the game's version
    const std::size_t headerSize = replay::headerBytes(HEADER).size();
    std::string token = good;
    token[headerSize + 2] = 0x55;
    // A number of ten bytes with more to come, then good answers.
    std::string tooLong = good;
    tooLong.insert(headerSize, "\x04" + std::string(10, '\xff'));
    const std::string at = "damaged at byte " + std::to_string(headerSize);
    const Case cases[] = {
        {"not a replay", "hello world", "not a Tarvolk replay"},
        {"empty", "", "not a Tarvolk replay"},
        {"older format version", older,
         "made by an older version of Tarvolk (replay format 1; this version plays format 2)"},
        {"newer format version", newer,
         "made by a newer version of Tarvolk (replay format 3; this version plays format 2)"},
        {"header changed", header, "header checksum"},
        {"unknown token", token, "(unknown token)"},
        {"a number too long", tooLong, at + " (a number too long)"},
    };
    for (const Case& c : cases) {
        std::string error;
        decode(c.bytes, error);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

// The last answers come back even when the recording ends part-way through
// a repeating pattern (a timed wait cut short by the end of the program).
TEST(Replay, TheLastAnswersOfAPatternAreKept) {
    for (int tail = 0; tail < 4; ++tail) {
        std::vector<Event> game;
        for (int i = 0; i < 10; ++i) {
            game.push_back({Kind::Clock, 100 + i});
            game.push_back({Kind::Wait, 0});
            game.push_back({Kind::KeyTest, 0});
        }
        const Event more[] = {{Kind::Clock, 110}, {Kind::Wait, 0}, {Kind::KeyTest, 0}};
        for (int i = 0; i < tail; ++i) game.push_back(more[i]);
        std::string error;
        EXPECT_EQ(decode(encode(game), error), game) << "tail " << tail;
    }
}

// The table the game started with, or none, comes back from the header.
TEST(Replay, TheHeaderKeepsTheHighScoreTable) {
    for (const std::optional<std::string>& table :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("\x01\x02\x00"),
          std::optional<std::string>(std::string(160, '\xA5'))}) {
        replay::Header header = HEADER;
        header.highScores = table;
        replay::Header read;
        std::string error;
        EXPECT_EQ(decode(encode(aGame(10), header), error, &read), aGame(10));
        EXPECT_EQ(error, "");
        EXPECT_EQ(read.highScores, table);
    }
}

// A replay read from its file a piece at a time gives what it gives whole.
TEST(Replay, AFileIsReadAsItPlays) {
    fixtures::TempDir dir;
    const std::vector<Event> game = clockReadings(100000);
    const std::string bytes = encode(game);
    ASSERT_GT(bytes.size(), 200000u) << "several pieces";
    for (const std::size_t cut : {bytes.size(), bytes.size() - 1}) {
        fixtures::writeFile("run.tvr", bytes.substr(0, cut));
        replay::Decoder dec;
        replay::Header header;
        std::string error;
        ASSERT_TRUE(dec.openStream(::open("run.tvr", O_RDONLY), header, error)) << error;
        std::vector<Event> got;
        while (const auto e = dec.next(error)) got.push_back(*e);
        EXPECT_EQ(error, "");
        EXPECT_EQ(got.size(), cut == bytes.size() ? game.size() : game.size() - 1);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), game.begin()));
    }
}

// Records on a disk that fills after 4 KB; ends with status 1 when the
// failure was told once.
[[noreturn]] void recordOnAFullDisk() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(2);
    std::string error;
    if (!replay::startRecording("run.tvr", HEADER, error)) std::_Exit(3);
    int told = 0;
    for (const Event& e : clockReadings(10000)) {
        // The answers go on as before.
        if (replay::clock(static_cast<std::uint64_t>(e.value)) != static_cast<std::uint64_t>(e.value)) std::_Exit(4);
        replay::sync();
        if (const auto why = replay::recordingFailed())
            told += why->find("could not be written: File too large") != std::string::npos ? 1 : 100;
    }
    // The player sees it once too.
    const auto& notices = headless::notices();
    if (notices.size() != 1 || notices[0] != "Replay not saved: File too large") told += 1000;
    std::_Exit(told);
}

// A write that fails (a full disk) is said once on stderr and on the screen,
// and told once to whoever asks.
TEST(ReplayRecording, AFailedWriteIsToldOnce) {
    fixtures::TempDir dir;
    EXPECT_EXIT(recordOnAFullDisk(), testing::ExitedWithCode(1),
                "tarvolk: the replay run.tvr could not be written: File too large; the game goes on without it");
}
