// Key scripts for the headless host: "T down KEY", "T up KEY", "T close",
// and a record's last line "T end".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KeyEvent {
    enum Kind { Down, Up, Close };
    int64_t Tick;  // handled after tick Tick-1 and before tick Tick
    Kind What;
    int16_t KeyCode;  // Windows virtual-key code; unused for Close
    int64_t Line;     // of the script, for messages
};

struct KeyScript {
    std::vector<KeyEvent> Events;
    // The seed of a first line "# replay: --seed N ...", the game the script was written for.
    std::optional<uint32_t> Seed;
    // The ticks of a last line "T end": how many ticks the record's run
    // played, what it replays when no tick count is given. Events come at
    // most one tick later: those that came after its last tick (the close).
    std::optional<int64_t> End;
};

// Far above any script written by hand or by a test; refused before it is read.
constexpr size_t KeyScriptLimit = 16 << 20;

// The bytes a record's text takes as the game writes it (KeyScriptText in
// host/RunLink.h): an event's line, and the seed and end lines. The cap
// holds for that text too, so that a record read from a file or a link is
// always one that the game can write and read again.
size_t EventTextSize(const KeyEvent& event);
size_t FrameTextSize(const KeyScript& script);

// Reads a script file, or standard input for "-". On failure returns false and
// says why in `error`.
bool ReadKeyScript(const std::string& path, std::string& text, std::string& error);

// Parses a whole script. On a malformed line returns false and names the line
// in `error`, quoting at most a short, printable part of the word at fault.
// Every tick is within MostRunTicks (host/RunBound.h), the close one after.
bool ParseKeyScript(std::string_view text, KeyScript& script, std::string& error);

// The word a script has for a key: "up", "space", "esc", else its code.
std::string KeyName(int16_t code);
