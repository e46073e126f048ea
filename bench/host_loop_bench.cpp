// How evenly the host's loop ticks: the real loop, the real window (or SDL's
// dummy driver when there is no display), a game in progress. Prints the
// spacing of the ticks, then stalls one tick for 200 ms and shows what follows.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/Loop.h"
#include "shell/MainForm.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Regular = 320;  // ticks measured for the spacing
constexpr int After = 6;      // ticks watched after the stall
constexpr auto Stall = 200ms;
constexpr double Period = MainForm::TickInterval;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A key press as the window system delivers it.
void Press(SDL_Keycode key, Uint32 type) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    std::vector<Clock::time_point> starts;
    Clock::time_point stallEnd;
    std::string driver;
    // Tick 0 is the first one; the stall is in tick `Regular + 1`.
    const int stalled = Regular + 1;
    LoopOptions options;
    options.TickLimit = stalled + 1 + After;
    options.OnTick = [&] {
        starts.push_back(Clock::now());
        const int tick = static_cast<int>(starts.size()) - 1;
        if (tick == 0) {
            driver = SDL_GetCurrentVideoDriver();
            // Start a game, so that the ticks draw the course.
            Press(SDLK_SPACE, SDL_KEYDOWN);
        } else if (tick == 2) {
            Press(SDLK_SPACE, SDL_KEYUP);
        } else if (tick == stalled) {
            std::this_thread::sleep_for(Stall);
            stallEnd = Clock::now();
        }
    };
    const int status = RunLoop(options);
    if (status != 0 || static_cast<int>(starts.size()) != options.TickLimit) {
        std::fprintf(stderr, "host loop: ran %zu ticks, status %d\n", starts.size(), status);
        return 1;
    }

    // Spacing of the ticks before the stall.
    std::vector<double> deviations;
    double sum = 0;
    for (int i = 1; i <= Regular; ++i) {
        const double interval = Ms(starts[i] - starts[i - 1]);
        sum += interval;
        deviations.push_back(std::abs(interval - Period));
    }
    std::sort(deviations.begin(), deviations.end());
    const double mean = sum / Regular;
    const double p99 = deviations[static_cast<size_t>(std::ceil(0.99 * Regular)) - 1];
    std::printf("host loop (%s video): %d tick intervals\n", driver.c_str(), Regular);
    std::printf("  mean interval     %7.3f ms   (goal: within 0.5 ms of %.0f)  %s\n", mean, Period,
                std::abs(mean - Period) <= 0.5 ? "met" : "not met");
    std::printf("  p99 |interval-%.0f| %6.3f ms   (goal: at most 3 ms)        %s\n", Period, p99,
                p99 <= 3.0 ? "met" : "not met");
    std::printf("  max |interval-%.0f| %6.3f ms\n", Period, deviations.back());

    // After the stall: one tick at once, then the rhythm again.
    std::printf("stall of %.0f ms in tick %d:\n", Ms(Stall), stalled);
    std::printf(
        "  interval of the stalled tick %.3f ms; the next tick %.3f ms after the stall ended\n",
        Ms(starts[stalled + 1] - starts[stalled]), Ms(starts[stalled + 1] - stallEnd));
    std::printf("  then intervals");
    int bunched = 0;
    for (int i = stalled + 2; i < static_cast<int>(starts.size()); ++i) {
        const double interval = Ms(starts[i] - starts[i - 1]);
        std::printf(" %.3f", interval);
        bunched += interval < Period / 2;
    }
    std::printf(" ms\n  %s\n", bunched == 0 ? "one immediate tick, then 60 ms spacing: no burst"
                                            : "BURST: ticks bunched after the stall");
    const auto met = [](bool yes) { return yes ? "met" : "not met"; };
    std::printf("SUMMARY\thost loop: mean tick interval\t%.3f ms\twithin 0.5 ms of %.0f ms\t%s\n",
                mean, Period, met(std::abs(mean - Period) <= 0.5));
    std::printf("SUMMARY\thost loop: p99 of |interval - %.0f ms|\t%.3f ms\tat most 3 ms\t%s\n",
                Period, p99, met(p99 <= 3.0));
    std::printf("SUMMARY\thost loop: ticks bunched after a 200 ms stall\t%d\t0\t%s\n", bunched,
                met(bunched == 0));
    return 0;
}
