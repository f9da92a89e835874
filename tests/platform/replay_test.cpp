// The replay file: answers in, the same answers out; compact; a cut file
// plays up to its cut; damage and other versions are refused.
#include "platform/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using replay::Event;
using replay::Kind;

// Encodes the events as a recording does, its counts written in place.
std::string encode(const std::vector<Event>& events, const replay::Header& header = {"1.0.0", 42, 7}) {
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

std::vector<Event> decode(const std::string& bytes, std::string& error) {
    replay::Decoder dec;
    replay::Header header;
    std::vector<Event> out;
    if (!dec.open(bytes, header, error)) return out;
    while (const auto e = dec.next(error)) out.push_back(*e);
    return out;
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
    const std::size_t headerSize = replay::headerBytes({"1.0.0", 42, 7}).size();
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
        const char* says;
    };
    std::string version = good;
    version[8] = 2;
    std::string header = good;
    header[12] ^= 1;  // inside the game's version
    std::string token = good;
    token[replay::headerBytes({"1.0.0", 42, 7}).size() + 2] = 0x55;
    const Case cases[] = {
        {"not a replay", "hello world", "not a Tarvolk replay"},
        {"empty", "", "not a Tarvolk replay"},
        {"other format version", version, "format version 2; this game reads version 1"},
        {"header changed", header, "header checksum"},
        {"unknown token", token, "unknown token"},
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
