// The game's command line.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    enum Action { Play, Help, Version };
    Action What = Play;
    std::string RecordPath;  // empty: no record
};

inline constexpr const char* Usage = "usage: hekiraplane [--record FILE] | --help | --version\n";

inline constexpr const char* Help =
    "usage: hekiraplane [--record FILE] | --help | --version\n"
    "\n"
    "Fly the paper plane through the cave. Up arrow: climb. Space: jump (and start\n"
    "a game on the title). Esc: back to the title (and quit from the title).\n"
    "\n"
    "  --record FILE  also write this run's keys to FILE, as a key script that\n"
    "                 hekiraplane-replay plays again (its first line holds the seed)\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

// Reads the arguments; returns what is wrong with them, or nothing.
std::optional<std::string> ParseCommandLine(int argc, char** argv, CommandLine& line);
