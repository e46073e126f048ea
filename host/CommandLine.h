// The game's command line.
#pragma once

#include <optional>
#include <string>

#include "host/Arguments.h"

struct CommandLine {
    Request What = Request::Run;
    std::string RecordPath;  // empty: no record; "-": standard output
    std::string WatchPath;   // empty: play; else the record (or link) to watch
    int Scale = 0;           // the window at this many times 640 x 480; 0: the desktop's scale
    bool Today = false;      // today's course (host/Today.h) instead of the clock's
};

inline constexpr int MaxScale = 16;

// What every host's game does with its options; each host adds the exit
// statuses that it has.
inline constexpr const char* Help =
    "usage: hekiraplane [--today] [--record FILE|-] [--scale N]\n"
    "       hekiraplane --watch FILE|-|LINK [--scale N]\n"
    "       hekiraplane -h | --help | --version\n"
    "\n"
    "Fly the paper plane through the cave. Up arrow: climb. Space: jump (and start\n"
    "a game on the title). Esc: back to the title (and quit from the title).\n"
    "F11 or Alt+Enter: full screen on and off.\n"
    "\n"
    "  --today          play today's course: the same course for everyone all day,\n"
    "                   its seed made from the UTC date (or from HEKIRA_DATE, set to\n"
    "                   YYYY-MM-DD, for that day's); its date and seed go to stderr\n"
    "  --record FILE|-  also write this run's keys to FILE (or standard output), as a\n"
    "                   key script that hekiraplane-replay plays again (its first\n"
    "                   line holds the seed); FILE is replaced when the game ends\n"
    "  --watch FILE|-|LINK\n"
    "                   play back a record (any host's key script, or a run link\n"
    "                   'http...#run=...', or a file holding one) in the window:\n"
    "                   Space pause, Right one tick on, Left one back, + and -\n"
    "                   speed (1/4 to 8 times), Esc or closing the window ends\n"
    "  --scale N        open the window at N times 640 x 480 (1 to 16; default: the\n"
    "                   desktop's own scale), or at the largest that fits the screen\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n"
    "\n"
    "An option's value may also follow an '=' (--record=run.keys).\n";

// Reads the arguments; returns what is wrong with them, or nothing.
std::optional<std::string> ParseCommandLine(int argc, char** argv, CommandLine& line);
