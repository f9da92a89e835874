// The game's files that may still be arriving in the browser: a read of a
// part not yet there waits for it, the thread the browser's meanwhile
// (pictures.js fetches them).
#include "platform/common.h"

#include <emscripten.h>

#include <cstdint>

namespace {

// clang-format off
EM_ASYNC_JS(void, host_await_file, (const char* name, double bytes), {
    await Module.tarvolkPictures.awaitFile(UTF8ToString(name), bytes);
});
// clang-format on

[[maybe_unused]] const bool awaitHooked = [] {
    platform::detail::setAwaitFileHook(
        [](const char* name, std::int64_t bytes) { host_await_file(name, static_cast<double>(bytes)); });
    return true;
}();

}  // namespace
