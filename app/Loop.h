// The host's loop: the window, then events and ticks until the program ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class KeyRecord;
class Playback;

struct LoopOptions {
    std::function<void()> OnTick;  // called as each tick begins, before the form's tick
    int64_t TickLimit = 0;         // the loop ends after this many ticks; 0: no limit
    KeyRecord* Record = nullptr;   // the run takes its seed and writes its keys; null: none
    std::function<void()> OnShow;  // called once the window is shown: the game has started
    int Scale = 0;              // the window at this many times the client size; 0: the desktop's
    Playback* Watch = nullptr;  // plays this record back, the keys steering it; null: play
    std::optional<uint32_t> Seed;  // the course's seed; none: the clock's (or the record's)
};

// Opens the display and the window, runs the game and returns the process
// exit status: 0 when the program ends, 1 (with one line on stderr) when it
// cannot start, 128 + N when signal N (Signals::Caught) ends it.
int RunLoop(const LoopOptions& options);
