// The web page's entry: the game in a browser tab. The page passes ?seed=N as
// "--seed N"; the files are in place before main runs (platform/web/host_files.js),
// and the page's replays say whether this game is recorded or a replay is
// watched (platform/web/replay_host.js).
#include "app/replay_options.h"
#include "game/entry.h"
#include "platform/platform.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// clang-format off
EM_JS(int, host_replay_path, (int watched, char* out, int size), {
    var path = watched ? Module.tarvolkReplays.watchPath() : Module.tarvolkReplays.recordPath();
    stringToUTF8(path, out, size);
    return lengthBytesUTF8(path);
});
// clang-format on

// The file the page names, or empty.
std::string replayPath(bool watched) {
    char path[256];
    // The page's own names, always shorter; a longer one is none.
    const int length = host_replay_path(watched ? 1 : 0, path, sizeof path);
    return length > 0 && length < static_cast<int>(sizeof path) ? std::string(path) : std::string();
}

// Before the game object reads its table (the files are in place by then,
// and the backend's file hooks set): a replay to watch gives the game the
// table it was recorded with, in a folder of its own, so that the player's
// table is neither read nor written.
[[gnu::constructor(102)]] void openWatchedReplay() {
    const std::string path = replayPath(true);
    if (!path.empty()) openReplayEarly(path);
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::uint32_t> seed;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(argv[++i], &end, 10);
            if (*argv[i] != 0 && *argv[i] != '-' && *end == 0 && n <= 0xFFFFFFFFull) {
                seed = static_cast<std::uint32_t>(n);
                continue;
            }
        }
        std::fprintf(stderr, "tarvolk: ignoring argument %s\n", argv[i]);
    }
    const std::string watched = replayPath(true);
    if (!watched.empty()) runGame(startReplay("tarvolk", {"", watched}, std::nullopt));
    // A game that cannot be recorded is played all the same.
    const std::string record = replayPath(false);
    std::string error;
    if (!record.empty() && !startRecordingTo(record, seed, error)) {
        std::fprintf(stderr, "tarvolk: this game is not recorded: %s\n", error.c_str());
        platform::notice(("Replay not recorded: " + error).c_str());
    }
    runGame(seed);
}
