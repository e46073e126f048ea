/*
 * Checks what the random source accepts as scripted values, and that the seed worked out from a
 * time of day yields the same numbers as randomizing with that time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "Fresh.h"

namespace {

using RandomScript = FreshRun;

TEST_F(RandomScript, ValuesOutsideTheUnitIntervalAreRefused) {
    const float bad[] = {1.0f,
                         -0.0000001f,
                         -1.0f,
                         2.5f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    Random::Script({0.75f});
    for (float value : bad) {
        SCOPED_TRACE(value);
        EXPECT_THROW(Random::Script({0.25f, value}), std::invalid_argument);
        // the script set before stays in force
        EXPECT_EQ(Random::Rnd(), 0.75f);
    }
    // The accepted extremes: zero of either sign, and the largest float below 1.
    EXPECT_NO_THROW(Random::Script({0.0f, -0.0f, std::nextafter(1.0f, 0.0f)}));
}

TEST(RandomSeed, TheSeedOfATimeOfDayReplaysThatRun) {
    const float now = 45296.789f;
    // Script and fixed seed persist between calls, so both are cleared first; otherwise they could
    // decide the numbers instead of the time.
    Random::Script({});
    Random::FixSeed(std::nullopt);
    Random::Randomize(now);
    const float first = Random::Rnd(), second = Random::Rnd();
    Random::FixSeed(Random::SeedOf(now));
    Random::Randomize(0.0f);  // the fixed seed wins over the time
    EXPECT_EQ(Random::Rnd(), first);
    EXPECT_EQ(Random::Rnd(), second);
    Random::FixSeed(std::nullopt);
}

}  // namespace
