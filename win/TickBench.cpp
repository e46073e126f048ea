// hekiraplane-tick-bench.exe: the game's own host and window for a few
// hundred ticks, timing when each tick starts; prints the intervals' mean and
// the 99th percentile of their distance from the period, in ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/TickClock.h"
#include "win/Host.h"

int main() {
    constexpr int Ticks = 320;
    constexpr double Period = 60;  // ms
    std::vector<TickClock::Clock::time_point> starts;
    starts.reserve(Ticks + 1);
    HostOptions options;
    options.Seed = 1;
    options.TickLimit = Ticks + 1;
    options.OnTick = [&] { starts.push_back(TickClock::Clock::now()); };
    if (const int status = RunHost(options); status != 0) {
        return status;
    }
    std::vector<double> intervals, off;
    for (size_t i = 1; i < starts.size(); ++i) {
        intervals.push_back(
            std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count());
        off.push_back(std::fabs(intervals.back() - Period));
    }
    if (intervals.empty()) {
        std::fputs("tick bench: no tick ran\n", stderr);
        return 1;
    }
    double sum = 0;
    for (double interval : intervals) {
        sum += interval;
    }
    std::sort(off.begin(), off.end());
    const size_t p99 =
        std::min(off.size() - 1, static_cast<size_t>(std::ceil(off.size() * 0.99)) - 1);
    std::printf("intervals %zu mean %.3f p99 %.3f\n", intervals.size(), sum / intervals.size(),
                off[p99]);
    return 0;
}
