#include "core/keyboard.h"

#include "platform/platform.h"

namespace {
KeyWord lastKey = 0;

// A wait without an end asks the platform for this long at a time.
constexpr int FOREVER_SLICE_MS = 60 * 60 * 1000;
}  // namespace

KeyWord latchedKey() {
    if (platform::keyWaiting()) lastKey = platform::takeKey();
    return lastKey;
}

KeyWord pollKey() {
    if (platform::keyWaiting()) return platform::takeKey();
    return 0;
}

void flushKeys() {
    while (platform::keyWaiting()) platform::takeKey();
    lastKey = 0;
}

KeyWord waitKey() {
    flushKeys();
    KeyWord k;
    while ((k = latchedKey()) == 0) platform::waitForKey(FOREVER_SLICE_MS);
    return k;
}

KeyWord waitKeyTimed(std::int16_t limit) {
    flushKeys();
    if (limit <= 0) return 0;
    const std::uint64_t end = platform::monotonicMs() + static_cast<std::uint64_t>(limit);
    for (;;) {
        const KeyWord k = latchedKey();
        if (k != 0) return k;
        // A Ctrl-Break keystroke reads as 0 and waits on for what is left.
        const std::uint64_t now = platform::monotonicMs();
        if (now >= end || !platform::waitForKey(static_cast<int>(end - now))) return 0;
    }
}

KeyWord lastKeyValue() { return lastKey; }
