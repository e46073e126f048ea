// Any bytes as a key script, and as a run link: the parser returns, and what
// it returns holds.
// Events come with ticks of 1 or more that never decrease, from lines in file
// order, with key codes 0-255; a refusal names its line in one short line
// with no control byte in it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/KeyScript.h"
#include "host/RunLink.h"

namespace {

void Expect(bool holds, const char* what, const std::string& detail) {
    if (!holds) {
        std::fprintf(stderr, "key script fuzzer: %s: %s\n", what, detail.c_str());
        std::abort();
    }
}

// A link: refused with a short printable reason, or read into events that
// hold and that make the same link again.
void CheckLink(std::string_view text) {
    KeyScript script;
    std::string error;
    if (!ParseRunLink("#run=" + std::string(text), script, error)) {
        Expect(error.starts_with("the run link: "), "a refusal without its subject", error);
        Expect(error.size() < 200, "a long refusal", std::to_string(error.size()) + " bytes");
        for (unsigned char c : error) {
            Expect(c >= 0x20 && c < 0x7F, "a refusal holds an unprintable byte", error);
        }
        return;
    }
    int64_t tick = 1;
    for (const KeyEvent& event : script.Events) {
        Expect(event.Tick >= tick, "a linked tick below 1 or below the one before",
               std::to_string(event.Tick));
        tick = event.Tick;
    }
    std::string link;
    Expect(!MakeRunLink(script, DefaultSite, link), "no link of a linked record", "");
    KeyScript again;
    Expect(ParseRunLink(link, again, error), "a made link that does not read", error);
    Expect(again.Events.size() == script.Events.size() && again.End == script.End &&
               again.Seed == script.Seed,
           "a link that does not read back", link);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckLink(text);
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
