// The random source: seeded once per run, then values uniform in [0, 1).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class StateArchive;

namespace Random {

// Seeds the generator from a time of day in seconds since midnight, unless a
// fixed seed or a script has been set.
void Randomize(float secondsSinceMidnight);

// The seed that Randomize makes of a time of day: FixSeed with it replays that run.
uint32_t SeedOf(float secondsSinceMidnight);

// The next value, uniform in [0, 1) and never 1.0.
float Rnd();

// Seconds since local midnight, with their fraction: what Randomize is given.
float SecondsSinceMidnight();

// For the replay tool and tests: the next Randomize uses this seed instead.
void FixSeed(std::optional<uint32_t> seed);

// For tests: Rnd returns these values in turn (then starts over), whatever the seed.
// Throws std::invalid_argument, keeping the script it had, when a value lies
// outside [0, 1): the course indexes tables with such values.
void Script(std::vector<float> values);

// Saves or restores the whole source: the generator, the fixed seed, the script.
void Archive(StateArchive& archive);

}  // namespace Random
