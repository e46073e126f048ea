// The replay tool's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Arguments.h"

extern const char* const Usage;

struct Shot {
    int64_t Tick;
    std::string Path;
};

struct Options {
    Request What = Request::Run;  // Help, Version: that, and nothing else
    std::optional<uint32_t> Seed;
    std::string KeysPath;          // empty: no script; "-": standard input
    std::optional<int64_t> Ticks;  // --ticks; without it the script's end, else 0
    std::string TracePath;         // empty: no trace; "-": standard output
    std::string CoursePath;        // likewise
    std::vector<Shot> Shots;
    std::string LinkPath;  // --link: print the link of this record, and nothing else
    std::string Site;      // the page's address in that link; empty: the default
};

// Returns an error message naming the argument, or nothing when the arguments are good.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options);

// The ticks to run: --ticks, else the script's "T end", else 0; and where
// that count comes from, as messages name it ("--ticks 40").
struct TickCount {
    int64_t Ticks;
    std::string From;
    bool FromEnd;  // the script's end line gave it
};
TickCount TicksToRun(const Options& options, const std::optional<int64_t>& end);

// A shot after the last tick, as an error message.
std::optional<std::string> CheckShots(const Options& options, const TickCount& count);

// Two outputs onto one file, or an output onto the key script, as an error message.
std::optional<std::string> CheckSameFiles(const Options& options);
