/*
 * Ties each option to a field of `line` through a table, lets ParseArguments fill them, then
 * refuses options that contradict each other.
 */
#include "host/CommandLine.h"

std::optional<std::string> ParseCommandLine(int argc, char** argv, CommandLine& line) {
    // One line for each option.
    const ValueOption options[] = {
        {"--record", "FILE", ValueOption::Once, Store(line.RecordPath)},
        {"--scale", "N", ValueOption::Once, StoreNumber(line.Scale, 1, MaxScale)},
        {"--today", nullptr, ValueOption::Once, Set(line.Today)},
        {"--watch", "FILE", ValueOption::Once, Store(line.WatchPath)},
    };
    auto problem = ParseArguments(argc, argv, options, line.What);
    // Checked only for a run, so --help still answers beside such a pair. An empty path means not
    // given, since ParseArguments refuses empty values.
    if (!problem && line.What == Request::Run && !line.WatchPath.empty() &&
        !line.RecordPath.empty()) {
        problem = "--watch plays a record back and makes none: --record does not go with it";
    }
    if (!problem && line.What == Request::Run && !line.WatchPath.empty() && line.Today) {
        problem = "--watch plays a record back on its own seed: --today does not go with it";
    }
    return problem;
}
