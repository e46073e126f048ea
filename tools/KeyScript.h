// Key scripts for the headless host: "T down KEY", "T up KEY", "T close".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyEvent {
    enum Kind { Down, Up, Close };
    int64_t Tick;  // handled after tick Tick-1 and before tick Tick
    Kind What;
    int16_t KeyCode;  // Windows virtual-key code; unused for Close
};

// Parses a whole script. On a malformed line returns false and names the line
// in `error`.
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string& error);
