// The game's command line.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    enum Action { Play, Help, Version };
    Action What = Play;
    std::string RecordPath;  // empty: no record
    int Scale = 1;           // the window at this many times 640 x 480
};

inline constexpr int MaxScale = 16;

inline constexpr const char* Usage =
    "usage: hekiraplane [--record FILE] [--scale N] | --help | --version\n";

inline constexpr const char* Help =
    "usage: hekiraplane [--record FILE] [--scale N] | --help | --version\n"
    "\n"
    "Fly the paper plane through the cave. Up arrow: climb. Space: jump (and start\n"
    "a game on the title). Esc: back to the title (and quit from the title).\n"
    "F11 or Alt+Enter: full screen on and off.\n"
    "\n"
    "  --record FILE  also write this run's keys to FILE, as a key script that\n"
    "                 hekiraplane-replay plays again (its first line holds the seed)\n"
    "  --scale N      open the window at N times 640 x 480 (1 to 16; default 1)\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

// Reads the arguments; returns what is wrong with them, or nothing.
std::optional<std::string> ParseCommandLine(int argc, char** argv, CommandLine& line);
