// Any bytes as a key script: the parser returns, and what it returns holds.
// Events come with ticks of 1 or more that never decrease, from lines in file
// order, with key codes 0-255; a refusal names its line in one short line
// with no control byte in it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/KeyScript.h"

namespace {

void Expect(bool holds, const char* what, const std::string& detail) {
    if (!holds) {
        std::fprintf(stderr, "key script fuzzer: %s: %s\n", what, detail.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KeyScript script;
    std::string error;
    if (!ParseKeyScript(text, script, error)) {
        Expect(error.starts_with("line "), "a refusal names no line", error);
        Expect(error.size() < 200, "a long refusal", std::to_string(error.size()) + " bytes");
        for (unsigned char c : error) {
            Expect(c >= 0x20 && c < 0x7F, "a refusal holds an unprintable byte", error);
        }
        return 0;
    }
    Expect(error.empty(), "an accepted script with an error", error);
    int64_t tick = 1, line = 0;
    for (const KeyEvent& event : script.Events) {
        const std::string at = "line " + std::to_string(event.Line);
        Expect(event.Tick >= tick, "a tick below 1 or below the one before", at);
        Expect(event.Line > line, "lines out of order", at);
        Expect(event.What == KeyEvent::Close || (event.KeyCode >= 0 && event.KeyCode <= 255),
               "a key code outside 0-255", at);
        tick = event.Tick;
        line = event.Line;
    }
    return 0;
}
