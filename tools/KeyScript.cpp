/*
 * Reads a key script one line at a time: whatever follows a '#' is cut off, the rest is split at
 * white space, and the words are checked and made into a KeyEvent. A tick may repeat but not go
 * back, so the events come out in tick order. The first bad line ends the parse, and the events of
 * the lines before it stay in the caller's vector.
 */
#include "tools/KeyScript.h"

#include <charconv>
#include <sstream>

namespace {

bool ParseNumber(const std::string& word, int64_t& value) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // Both tests are needed: "12x" parses as 12 but stops before the end, while a number too large
    // for 64 bits sets ec.
    return ec == std::errc() && ptr == end;
}

bool ParseKey(const std::string& word, int16_t& code) {
    if (word == "up") {
        code = 38;
    } else if (word == "space") {
        code = 32;
    } else if (word == "esc") {
        code = 27;
    } else {
        // A digit is a code and not a character: "5" gives key code 5.
        int64_t value = 0;
        if (!ParseNumber(word, value) || value < 0 || value > 255) {
            return false;
        }
        code = static_cast<int16_t>(value);
    }
    return true;
}

}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string& error) {
    std::istringstream input(text);
    std::string line;
    int64_t lastTick = 1;
    for (int number = 1; std::getline(input, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        KeyEvent event{};
        if (!ParseNumber(w[0], event.Tick) || event.Tick < 1) {
            return fail("expected a tick number of 1 or more, got '" + w[0] + "'");
        }
        // Only a step back is refused, so several events can share a tick and keep their order.
        if (event.Tick < lastTick) {
            return fail("tick " + w[0] + " comes before the tick of the line above");
        }
        if (w.size() == 2 && w[1] == "close") {
            event.What = KeyEvent::Close;
        } else if (w.size() == 3 && (w[1] == "down" || w[1] == "up")) {
            event.What = w[1] == "down" ? KeyEvent::Down : KeyEvent::Up;
            if (!ParseKey(w[2], event.KeyCode)) {
                return fail("unknown key '" + w[2] + "' (up, space, esc or a key code 0-255)");
            }
        } else {
            return fail("expected 'T down KEY', 'T up KEY' or 'T close'");
        }
        lastTick = event.Tick;
        events.push_back(event);
    }
    return true;
}
