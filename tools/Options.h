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
    std::string KeysPath;  // empty: no script; "-": standard input
    int64_t Ticks = 0;
    std::string TracePath;   // empty: no trace; "-": standard output
    std::string CoursePath;  // likewise
    std::vector<Shot> Shots;
    std::string LinkPath;  // --link: print the link of this record, and nothing else
    std::string Site;      // the page's address in that link; empty: the default
};

// Returns an error message naming the argument, or nothing when the arguments are good.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options);

// Two outputs onto one file, or an output onto the key script, as an error message.
std::optional<std::string> CheckSameFiles(const Options& options);
