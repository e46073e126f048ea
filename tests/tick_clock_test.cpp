#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <numeric>
#include <vector>

#include "host/TickClock.h"

namespace {

using namespace std::chrono_literals;
using Clock = TickClock::Clock;
using Ms = std::chrono::milliseconds;

const Clock::time_point Start = Clock::time_point{} + 1000s;

// Plays the host loop on a fake clock: the loop sleeps until the deadline and
// wakes `late(i)` after it, then tick i runs for `work(i)`. Returns when each
// tick started, in ms from the start.
std::vector<int64_t> TickStarts(int ticks, const std::function<Clock::duration(int)>& late,
                                const std::function<Clock::duration(int)>& work) {
    TickClock clock(Start, 60ms);
    Clock::time_point now = Start;
    std::vector<int64_t> starts;
    for (int i = 0; i < ticks; ++i) {
        if (!clock.Due(now)) {
            now += clock.Remaining(now) + late(i);
        }
        clock.Ticked(now);
        starts.push_back(std::chrono::duration_cast<Ms>(now - Start).count());
        now += work(i);
    }
    return starts;
}

std::vector<int64_t> Intervals(const std::vector<int64_t>& starts) {
    std::vector<int64_t> intervals;
    for (size_t i = 1; i < starts.size(); ++i) {
        intervals.push_back(starts[i] - starts[i - 1]);
    }
    return intervals;
}

Clock::duration None(int) {
    return 0ms;
}

TEST(TickClock, FirstTickIsDueOnePeriodAfterTheStart) {
    TickClock clock(Start, 60ms);
    EXPECT_FALSE(clock.Due(Start));
    EXPECT_EQ(clock.Remaining(Start), 60ms);
    EXPECT_FALSE(clock.Due(Start + 59999us));
    EXPECT_EQ(clock.Remaining(Start + 59999us), 1us);
    EXPECT_TRUE(clock.Due(Start + 60ms));
    EXPECT_EQ(clock.Remaining(Start + 60ms), 0ms);
    EXPECT_EQ(clock.Remaining(Start + 500ms), 0ms);
}

TEST(TickClock, TicksOnTimeAreExactlyOnePeriodApart) {
    const auto starts = TickStarts(5, None, [](int) { return 3ms; });
    EXPECT_EQ(starts, (std::vector<int64_t>{60, 120, 180, 240, 300}));
}

TEST(TickClock, JitterDoesNotDriftTheRhythm) {
    // Waking a little late, by a different amount each time, delays single
    // ticks but never the ones after them.
    const std::vector<Clock::duration> lateness = {0ms, 3ms, 1ms, 7ms, 0ms, 29ms, 2ms, 15ms};
    const int ticks = 400;
    const auto starts = TickStarts(
        ticks, [&](int i) { return lateness[i % lateness.size()]; }, None);
    for (int i = 0; i < ticks; ++i) {
        const auto late = std::chrono::duration_cast<Ms>(lateness[i % lateness.size()]).count();
        ASSERT_EQ(starts[i], 60 * (i + 1) + late) << "tick " << i;
    }
    const auto intervals = Intervals(starts);
    const double mean =
        std::accumulate(intervals.begin(), intervals.end(), 0.0) / static_cast<double>(ticks - 1);
    EXPECT_NEAR(mean, 60.0, 0.1);
}

TEST(TickClock, LateTicksAreNotMadeUp) {
    // One tick runs long: the next one comes at once, exactly once, and the
    // rhythm starts again from it.
    struct Case {
        const char* name;
        Clock::duration stall;
        std::vector<int64_t> starts;
    };
    const std::vector<Case> cases = {
        {"a stall of just under a period keeps the grid", 59ms, {60, 120, 180, 240, 300}},
        {"a stall of a period and a half", 90ms, {60, 150, 210, 270, 330}},
        {"a stall of 200 ms", 200ms, {60, 260, 320, 380, 440}},
        {"a stall of two whole periods", 120ms, {60, 180, 240, 300, 360}},
        {"a stall of a second", 1000ms, {60, 1060, 1120, 1180, 1240}},
    };
    for (const Case& c : cases) {
        const auto starts = TickStarts(5, None, [&](int i) { return i == 0 ? c.stall : 0ms; });
        EXPECT_EQ(starts, c.starts) << c.name;
    }
}

TEST(TickClock, WakingHalfAPeriodLateStartsTheGridAgain) {
    struct Case {
        Clock::duration late;
        std::vector<int64_t> starts;
    };
    const std::vector<Case> cases = {
        {29ms, {60, 149, 180}},  // jitter: the next tick keeps its place
        {30ms, {60, 150, 210}},  // too late: the next tick is a period after this one
        {45ms, {60, 165, 225}},
    };
    for (const Case& c : cases) {
        const auto starts = TickStarts(
            3, [&](int i) { return i == 1 ? c.late : 0ms; }, None);
        EXPECT_EQ(starts, c.starts)
            << "woken " << std::chrono::duration_cast<Ms>(c.late).count() << " ms late";
    }
}

TEST(TickClock, NoTwoTicksRunWithinHalfAPeriod) {
    // Whatever the delays, ticks never bunch up.
    const std::vector<Clock::duration> work = {5ms, 250ms, 58ms, 61ms, 0ms, 89ms, 31ms, 119ms};
    const std::vector<Clock::duration> late = {0ms, 29ms, 1ms, 30ms, 59ms, 2ms};
    const auto starts = TickStarts(
        300, [&](int i) { return late[i % late.size()]; },
        [&](int i) { return work[i % work.size()]; });
    for (const int64_t interval : Intervals(starts)) {
        ASSERT_GE(interval, 30);
    }
}

}  // namespace
