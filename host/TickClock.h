// When the next tick is due. Ticks keep to a fixed grid so that small delays
// do not drift the rhythm; a tick that comes much too late is not made up: it
// runs once, and the grid starts again from it.
#pragma once

#include <chrono>

class TickClock {
public:
    using Clock = std::chrono::steady_clock;

    TickClock(Clock::time_point start, Clock::duration period)
        : period_(period), deadline_(start + period) {}

    bool Due(Clock::time_point now) const { return now >= deadline_; }

    // Time left until the next tick; zero once it is due.
    Clock::duration Remaining(Clock::time_point now) const {
        return Due(now) ? Clock::duration::zero() : deadline_ - now;
    }

    // Call as a due tick starts, with the time it was found due.
    void Ticked(Clock::time_point now) {
        // Up to half a period late counts as jitter and keeps the grid; later
        // than that, the ticks in between are dropped, so that no two ticks
        // ever run back to back.
        deadline_ = now - deadline_ < period_ / 2 ? deadline_ + period_ : now + period_;
    }

private:
    Clock::duration period_;
    Clock::time_point deadline_;
};
