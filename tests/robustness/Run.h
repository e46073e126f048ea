// One run of the game: a fresh program start, the load step, then ticks with
// a player's key events until the window closes, the program ends or the
// ticks run out. Everything is checked after every tick.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/robustness/Player.h"

struct TimedEvent {
    int64_t Tick;  // delivered after tick Tick-1 and before tick Tick
    PlayerEvent Event;
};

// A played run, enough to play it again and to tell whether it went the same.
struct Recording {
    uint64_t Run = 0;
    uint32_t CourseSeed = 0;
    const char* Way = "";  // the player's way of playing
    std::vector<TimedEvent> Events;
    std::vector<uint64_t> Hashes;  // the state after the load step, then after each tick
};

// What the runs have reached so far.
struct Coverage {
    std::array<uint64_t, 4> SceneTicks{};  // ticks that ended in each scene
    std::array<uint64_t, 3> Styles{};      // runs by Player::Style
    uint64_t Runs = 0, Replayed = 0, Ticks = 0, Games = 0, Misses = 0, Goals = 0;
    uint64_t RunsWithSecondGame = 0, Closed = 0, EndedByEsc = 0, OutOfTicks = 0;
};

// A broken rule: the tick it broke in and what broke.
struct Broken : std::runtime_error {
    Broken(int64_t tick, const std::string& what) : std::runtime_error(what), Tick(tick) {}
    int64_t Tick;
};

// Plays at most `ticks` ticks with `player` and counts what they reached;
// `recording` (whose Run, CourseSeed and Way are set) keeps the events and
// the states when `kept`. Throws Broken.
void Play(Recording& recording, Player& player, int64_t ticks, bool kept, Coverage& coverage);

// Plays the recorded events again; throws Broken at the first tick whose
// state differs from the recording.
void Replay(const Recording& recording);
