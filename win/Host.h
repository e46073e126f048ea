// The Win32 host: one window with a 640 x 480 client area at a whole-number
// scale, the 60 ms tick on a high-resolution waitable timer, virtual-key
// events, the client image shown through SetDIBitsToDevice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KeyRecord;
class Playback;

struct HostOptions {
    uint32_t Seed = 0;             // the course's seed
    std::function<void()> OnTick;  // called as each tick begins, before the game's tick
    int64_t TickLimit = 0;         // the host ends after this many ticks; 0: no limit
    KeyRecord* Record = nullptr;   // where the run's keys are written; null: nowhere
    int Scale = 0;                 // the window at this many times 640 x 480; 0: the monitor's
    Playback* Watch = nullptr;     // plays this record back, the keys steering it; null: play
};

// Runs the game and returns the process exit status: 0 when the program ends
// (Esc on the title, the close box, Alt+F4), 1 with a message when it cannot
// start.
int RunHost(const HostOptions& options);

// Says `message` on stderr (or the starter's console), or in a message box
// where there is neither (a player's double click).
void Complain(const char* program, const std::string& message);
