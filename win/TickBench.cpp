// hekiraplane-tick-bench.exe: the game's own host and window for a few
// hundred ticks, timing when each tick starts; prints the intervals' mean and
// the 99th percentile of their distance from the period, in ms. Then one tick
// stalls for 200 ms: how soon the next tick follows the stall's end, and the
// interval after it (no burst of ticks to make up for the stall).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/TickClock.h"
#include "win/Host.h"

namespace {

using Clock = TickClock::Clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
    constexpr int Regular = 320;   // intervals timed
    constexpr double Period = 60;  // ms
    constexpr DWORD Stall = 200;   // ms
    std::vector<Clock::time_point> starts;
    Clock::time_point stallEnd{};
    starts.reserve(Regular + 4);
    HostOptions options;
    options.Seed = 1;
    options.TickLimit = Regular + 3;
    options.OnTick = [&] {
        starts.push_back(Clock::now());
        if (starts.size() == Regular + 1) {
            Sleep(Stall);  // this tick runs late; the next is due before it ends
            stallEnd = Clock::now();
        }
    };
    if (const int status = RunHost(options); status != 0) {
        return status;
    }
    if (starts.size() != Regular + 3) {
        std::fprintf(stderr, "tick bench: %zu ticks ran\n", starts.size());
        return 1;
    }
    double sum = 0;
    std::vector<double> off;
    for (size_t i = 1; i <= Regular; ++i) {
        const double interval = Ms(starts[i] - starts[i - 1]);
        sum += interval;
        off.push_back(std::fabs(interval - Period));
    }
    std::sort(off.begin(), off.end());
    const size_t p99 = static_cast<size_t>(std::ceil(off.size() * 0.99)) - 1;
    std::printf("intervals %d mean %.3f p99 %.3f after-stall %.3f then %.3f\n", Regular,
                sum / Regular, off[p99], Ms(starts[Regular + 1] - stallEnd),
                Ms(starts[Regular + 2] - starts[Regular + 1]));
    return 0;
}
