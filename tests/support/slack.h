// How much longer than on a quiet machine a test may wait for anything:
// TARVOLK_TEST_SLACK as ./test sets it, else the factor of the configure.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// The tests' build writes the configure's factor; anything else built on
// these helpers (the window benchmark) starts from 1.
#if __has_include("slack_default.h")
#include "slack_default.h"
#else
#define TARVOLK_TEST_SLACK_DEFAULT 1
#endif

namespace testslack {

inline int slack() {
    static const int factor = [] {
        const char* s = std::getenv("TARVOLK_TEST_SLACK");
        if (!s) return TARVOLK_TEST_SLACK_DEFAULT;
        // A typo must not quietly shorten every limit.
        char* end = nullptr;
        const long n = std::strtol(s, &end, 10);
        if (end == s || *end != '\0' || n < 1 || n > 1000000) {
            std::fprintf(stderr, "TARVOLK_TEST_SLACK must be a whole number from 1 up, not '%s'\n", s);
            std::abort();
        }
        return static_cast<int>(n);
    }();
    return factor;
}

// A limit of ms on a quiet machine, stretched.
inline std::chrono::milliseconds patient(std::chrono::milliseconds ms) { return ms * slack(); }

// The same in whole seconds, for a command line.
inline std::string patientSeconds(int seconds) { return std::to_string(seconds * slack()); }

}  // namespace testslack
