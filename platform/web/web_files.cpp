// The game's files that may still be arriving in the browser: a read of a
// part not yet there waits for it, the thread the browser's meanwhile
// (pictures.js fetches them).
#include "platform/common.h"

#include <emscripten.h>

#include <cstdint>

namespace {

// clang-format off
EM_JS(int, host_file_there, (const char* name, double bytes), {
    return Module.tarvolkPictures.isThere(UTF8ToString(name), bytes) ? 1 : 0;
});

EM_ASYNC_JS(void, host_await_file, (const char* name, double bytes), {
    await Module.tarvolkPictures.awaitFile(UTF8ToString(name), bytes);
});

// Writes the promised sum's low and high halves; 0 when none.
EM_JS(int, host_promised_checksum, (const char* name, std::uint32_t* halves), {
    var sum = Module.tarvolkPictures.promisedChecksum(UTF8ToString(name));
    if (!sum) return 0;
    HEAPU32[halves >> 2] = sum[0];
    HEAPU32[(halves >> 2) + 1] = sum[1];
    return 1;
});
// clang-format on

// Early, as a replay to watch is opened before the game object is made and
// checks the pictures through these (app/web_main.cpp runs after).
[[gnu::constructor(101)]] void hookFiles() {
    platform::detail::setAwaitFileHook(
        // Only a wait gives the thread back: a file already there goes on at
        // once, as it must before main, where nothing can wait.
        [](const char* name, std::int64_t bytes) {
            if (!host_file_there(name, static_cast<double>(bytes))) host_await_file(name, static_cast<double>(bytes));
        });
    platform::detail::setPromisedChecksumHook([](const char* name, std::uint64_t& sum) {
        std::uint32_t halves[2] = {};
        if (!host_promised_checksum(name, halves)) return false;
        sum = std::uint64_t{halves[1]} << 32 | halves[0];
        return true;
    });
}

}  // namespace
