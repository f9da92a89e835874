// The simulator's key-script reader on any text. A script that reads is
// written back in the plainest form and must read as the same keys; one that
// does not names a line and keeps no keys.
#include "app/keyscript.h"
#include "harness.h"

#include <sstream>
#include <string>

// The reader runs twice, on the raw input and then on text built from the keys it returned, so its
// own first answer is the reference for the second.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The length is passed along, so a zero byte in the input reaches the reader instead of ending
    // the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const KeyScript script = parseKeyScript(in);

    if (!script.error.empty()) {
        FUZZ_CHECK(script.keys.empty(), "keys kept after \"%s\"", script.error.c_str());
        FUZZ_CHECK(script.errorLine >= 1, "error without a line: \"%s\"", script.error.c_str());
        return 0;
    }
    FUZZ_CHECK(script.errorLine == 0, "line %llu named without an error",
               static_cast<unsigned long long>(script.errorLine));

    std::ostringstream again;
    std::uint64_t last = 0;
    for (const ScriptedKey& k : script.keys) {
        // Equal times pass, since several keys may share one millisecond; only a step backwards
        // aborts.
        FUZZ_CHECK(k.ms >= last, "time goes back: %llu after %llu", static_cast<unsigned long long>(k.ms),
                   static_cast<unsigned long long>(last));
        // A Break line is written without its word, so a nonzero one would be lost on the way
        // back.
        FUZZ_CHECK(!k.isBreak || k.word == 0, "Break with key word %04x", k.word);
        last = k.ms;
        if (k.isBreak) {
            again << k.ms << " Break\n";
        } else {
            // Six characters and the terminator fill seven bytes: word 9 becomes 0x0009.
            char word[8];
            std::snprintf(word, sizeof word, "0x%04X", k.word);
            again << k.ms << ' ' << word << '\n';
        }
    }
    std::istringstream back(again.str());
    const KeyScript reread = parseKeyScript(back);
    FUZZ_CHECK(reread.error.empty(), "own output rejected: %s", reread.error.c_str());
    // This must come before the loop, which indexes both lists by the first one's size.
    FUZZ_CHECK(reread.keys.size() == script.keys.size(), "%zu keys read back as %zu", script.keys.size(),
               reread.keys.size());
    for (std::size_t i = 0; i < script.keys.size(); ++i) {
        const ScriptedKey& a = script.keys[i];
        const ScriptedKey& b = reread.keys[i];
        FUZZ_CHECK(a.ms == b.ms && a.word == b.word && a.isBreak == b.isBreak, "key %zu differs", i);
    }
    return 0;
}
