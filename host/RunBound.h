// The longest run any host reads, writes, watches or verifies. Every reader
// of a record or a link checks a run's ticks against it before acting on
// them, so that no run can make a host work or keep memory without end.
#pragma once

#include <cstdint>
#include <string>

// Ten million ticks of 60 ms: about a week of play.
inline constexpr int64_t MostRunTicks = 10'000'000;

// What a reader says of a run that claims more.
inline std::string RunTooLong() {
    return "the run is longer than the " + std::to_string(MostRunTicks) + " ticks this game plays back";
}
