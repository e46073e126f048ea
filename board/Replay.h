// A run replayed headless in the game, and what each of its games came to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/Entry.h"
#include "host/KeyScript.h"

struct RunResult {
    int64_t Ticks = 0;  // ticks played: the record's end, or fewer when the game ended
    std::vector<Game> Games;
};

// Replays `script` (with a seed and an end) from a fresh start. A game runs
// from the title's Space to the next title, or to the run's end; its
// distance is the one the position label showed, its score the bubbles
// collected. Returns what is wrong instead, when the run plays more than
// MostGames games. The game's state is global: one replay per process at a time.
std::optional<std::string> ReplayRun(const KeyScript& script, RunResult& result);
