/*
 * Hands out floats in [0, 1) from a seeded generator or, while a script is set, from a fixed list
 * that wraps round. Randomize restarts both: it reseeds the generator, a fixed seed taking
 * precedence over the time, and rewinds the script. FixSeed only stores its seed until the next
 * Randomize, whereas Script already governs the next Rnd.
 */
#include "platform/random.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "platform/state_archive.h"

namespace Random {

namespace {

// PCG32 (O'Neill): small, fast and statistically sound.
struct Pcg32 {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t increment = 0xda3e39cb94b95bdbULL;

    void Seed(uint64_t seed) {
        state = 0;
        // The increment must be odd, or the generator would not run through all 2^64 states.
        increment = (seed << 1u) | 1u;
        Next();
        state += seed ^ 0x9e3779b97f4a7c15ULL;
        Next();
    }

    uint32_t Next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        // The top five bits of the old state choose a rotation of 0 to 31.
        auto rot = static_cast<uint32_t>(old >> 59u);
        return std::rotr(xorshifted, static_cast<int>(rot));
    }
};

Pcg32 generator;
std::optional<uint32_t> fixedSeed;
std::vector<float> script;
size_t scriptPosition = 0;

}  // namespace

void Randomize(float secondsSinceMidnight) {
    generator.Seed(fixedSeed ? *fixedSeed : SeedOf(secondsSinceMidnight));
    scriptPosition = 0;
}

uint32_t SeedOf(float secondsSinceMidnight) {
    // memcpy rather than std::bit_cast, which the WebAssembly build's libc++ lacks.
    uint32_t bits;
    static_assert(sizeof bits == sizeof secondsSinceMidnight);
    std::memcpy(&bits, &secondsSinceMidnight, sizeof bits);
    return bits;
}

float Rnd() {
    if (!script.empty()) {
        // Scripted values leave the generator where it stood.
        float value = script[scriptPosition];
        scriptPosition = (scriptPosition + 1) % script.size();
        return value;
    }
    // 24 random bits fill a float's mantissa exactly, so the result is below 1.0.
    return static_cast<float>(generator.Next() >> 8) * 0x1p-24f;
}

float SecondsSinceMidnight() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto fraction = duration<double>(now - floor<seconds>(now)).count();
    // From 65536 seconds on, a float resolves only 1/128 s, so calls closer together than that can
    // give the same seed.
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction);
}

void FixSeed(std::optional<uint32_t> seed) {
    fixedSeed = seed;
}

void Script(std::vector<float> values) {
    for (float value : values) {
        if (!(value >= 0.0f && value < 1.0f)) {  // NaN fails too
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.9g", value);
            throw std::invalid_argument(std::string("Random::Script: ") + shown +
                                        " lies outside [0, 1)");
        }
    }
    // An empty list passes the check and hands Rnd back to the generator.
    script = std::move(values);
    scriptPosition = 0;
}

void Archive(StateArchive& archive) {
    archive.Value(generator.state);
    archive.Value(generator.increment);
    bool fixed = fixedSeed.has_value();
    uint32_t seed = fixedSeed.value_or(0);
    archive.Flag(fixed);
    archive.Own(seed);
    // Check fills the lists it reads, so the walk works on a copy and the live script stays
    // untouched until Load.
    std::vector<float> values = script;
    archive.List(values);
    uint64_t position = scriptPosition;
    archive.Own(position);
    for (float value : values) {
        if (!(value >= 0.0f && value < 1.0f)) {
            archive.Refuse();
        }
    }
    // Rnd indexes before it wraps, so the position must already be valid: with three values 0 to 2
    // pass and 3 is refused.
    if (values.empty() ? position != 0 : position >= values.size()) {
        archive.Refuse();
    }
    if (archive.Loads()) {
        fixedSeed = fixed ? std::optional<uint32_t>(seed) : std::nullopt;
        script = std::move(values);
        scriptPosition = static_cast<size_t>(position);
    }
}

}  // namespace Random
