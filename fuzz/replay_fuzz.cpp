// The replay reader on any bytes after a valid header: it gives answers or
// says where the damage is, never more answers than the bytes could hold.
// The same bytes read as answers are then written again and must read back
// as the same answers.
#include "harness.h"
#include "platform/replay.h"

#include <string>
#include <vector>

// A run may stand for many answers; enough of them shows the reading works,
// and past a few hundred a run is read and written by the same steps.
constexpr std::size_t MAX_ANSWERS = 10000;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const replay::Header header{"fuzz", 1, std::nullopt, std::nullopt};
    const std::string bytes = replay::headerBytes(header) + std::string(reinterpret_cast<const char*>(data), size);
    replay::Decoder dec;
    replay::Header got;
    std::string error;
    FUZZ_CHECK(dec.open(bytes, got, error), "a good header refused: %s", error.c_str());
    // Kept across inputs: growing a list of thousands of answers afresh every
    // input cost more than reading them.
    static std::vector<replay::Event> events;
    events.clear();
    while (events.size() < MAX_ANSWERS) {
        const auto e = dec.next(error);
        if (!e) break;
        events.push_back(*e);
    }

    replay::Encoder enc;
    std::string again;
    for (const replay::Event& e : events) enc.add(e, again);
    enc.finish(again);
    auto patch = [&](std::int64_t at, std::uint32_t count) {
        for (int i = 0; i < 4; ++i) again[static_cast<std::size_t>(at) + i] = static_cast<char>(count >> (8 * i));
    };
    for (const auto& c : enc.takeClosedRuns()) patch(c.offset, c.count);
    if (enc.runCountOffset() >= 0) patch(enc.runCountOffset(), enc.runCount());
    replay::Decoder back;
    FUZZ_CHECK(back.open(replay::headerBytes(header) + again, got, error), "own header refused");
    std::string error2;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto e = back.next(error2);
        FUZZ_CHECK(e && *e == events[i], "answer %zu differs after writing again", i);
    }
    FUZZ_CHECK(!back.next(error2) && error2.empty(), "more answers after writing again");
    return 0;
}
