#include "core/keyboard.h"

#include "platform/platform.h"

namespace {
KeyWord lastKey = 0;

// The plain key waits sleep this long per empty poll, so the machine idles.
constexpr int WAIT_POLL_MS = 10;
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
    while ((k = latchedKey()) == 0) platform::sleepMs(WAIT_POLL_MS);
    return k;
}

KeyWord waitKeyTimed(std::int16_t limit) {
    flushKeys();
    for (std::int16_t tries = 0; tries < limit; ++tries) {
        KeyWord k = latchedKey();
        if (k != 0) return k;
        platform::sleepMs(1);
    }
    return 0;
}

KeyWord lastKeyValue() { return lastKey; }
