#include "app/replay_options.h"

#include "app/options.h"
#include "game/game.h"
#include "platform/platform.h"
#include "platform/replay.h"

#include <cstdio>

std::optional<std::uint32_t> startReplay(const char* program, const ReplayOptions& options,
                                         std::optional<std::uint32_t> seed) {
    if (options.record.empty() && options.replay.empty()) return seed;
    if (!options.record.empty() && !options.replay.empty()) {
        std::fprintf(stderr, "%s: --record and --replay cannot be used together\n", program);
        platform::exitImmediate(64);
    }
    const std::uint64_t pictures = replay::fileChecksum(PICTURES_FILE);
    std::string error;
    if (!options.record.empty()) {
        if (!replay::startRecording(options.record, {options::version, pictures, seed}, error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            platform::exitImmediate(64);
        }
        return seed;
    }
    replay::Header header;
    if (!replay::startPlaying(options.replay, pictures, options::version, header, error)) {
        std::fprintf(stderr, "%s: cannot play the replay: %s\n", program, error.c_str());
        platform::exitImmediate(65);
    }
    return header.seed;
}
