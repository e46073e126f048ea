#include "host/CommandLine.h"

std::optional<std::string> ParseCommandLine(int argc, char** argv, CommandLine& line) {
    // One line for each option that takes a value.
    const ValueOption options[] = {
        {"--record", "FILE", ValueOption::Once, Store(line.RecordPath)},
        {"--scale", "N", ValueOption::Once, StoreNumber(line.Scale, 1, MaxScale)},
    };
    return ParseArguments(argc, argv, options, line.What);
}
