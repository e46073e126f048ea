// What one tick of continuous play costs in the real replay tool, as a
// multiple of one clear of the canvas (the C library's memset of its bytes)
// timed in the same run: 60000 ticks of
// stage, misses, goals and new games (the space bar held throughout, so the
// title starts the next game at once; the up arrow tapped to keep the plane
// near the middle), without a trace and with one to /dev/null. Each figure is
// the whole run, start-up included, over its ticks. Goals: at most 1.2 clears
// a tick without a trace, 3.0 with one.
//
// Run: bench_replay_bench [RUNS]   (default 5; the median and the spread of
// the runs are shown)

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ClearYardstick.h"
#include "platform/canvas.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Ticks = 60000;
constexpr int ClearBatches = 21;
constexpr int ClearsPerBatch = 100;
constexpr double GoalPlain = 1.2;
constexpr double GoalTraced = 3.0;

// Space down for good at the first tick; the up arrow held one tick in three,
// which about holds the plane level.
std::string Script() {
    std::string text = "1 down space\n";
    for (int tick = 1; tick <= Ticks; tick += 3) {
        text += std::to_string(tick) + " down up\n" + std::to_string(tick + 1) + " up up\n";
    }
    return text;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// One clear of the 640 x 480 canvas, in seconds: the median of short batches,
// so that a moment of other work on the machine does not move it.
double ClearTime() {
    static ClearYardstick canvas;
    std::vector<double> batches;
    for (int batch = 0; batch < ClearBatches; ++batch) {
        const auto start = Clock::now();
        for (int i = 0; i < ClearsPerBatch; ++i) {
            canvas.Clear(0xC0);
        }
        batches.push_back(Seconds(Clock::now() - start) / ClearsPerBatch);
    }
    if (canvas.Data()[ClearYardstick::Bytes - 1] != 0xC0) {
        std::abort();
    }
    std::sort(batches.begin(), batches.end());
    return batches[batches.size() / 2];
}

// The replay tool's whole run, in seconds; exits when it fails.
double ReplayTime(const std::string& keys, bool traced) {
    std::vector<std::string> args = {HEKIRA_REPLAY,        "--seed", "1", "--keys", keys, "--ticks",
                                     std::to_string(Ticks)};
    if (traced) {
        args.insert(args.end(), {"--trace", "/dev/null"});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "replay_bench: %s failed\n", HEKIRA_REPLAY);
        std::exit(1);
    }
    return Seconds(Clock::now() - start);
}

struct Spread {
    double Median, Low, High;
};

Spread Of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The runs of one kind: each one's tick in clears, and in microseconds.
struct Runs {
    std::vector<double> Clears, Micros;
};

void Show(const char* what, const Runs& runs, double goal) {
    const Spread s = Of(runs.Clears);
    const Spread us = Of(runs.Micros);
    std::printf(
        "%-24s %5.2f clears a tick (runs %.2f to %.2f; %.1f us, %.1f to %.1f)   "
        "goal <= %.1f: %s\n",
        what, s.Median, s.Low, s.High, us.Median, us.Low, us.High, goal,
        s.Median <= goal ? "met" : "NOT met");
}

void Summary(const char* figure, const Runs& runs, double goal) {
    const Spread s = Of(runs.Clears);
    std::printf("SUMMARY\t%s\t%.2f clears a tick (%.2f to %.2f)\tat most %.1f\t%s\n", figure,
                s.Median, s.Low, s.High, goal, s.Median <= goal ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1) {
        std::fprintf(stderr, "usage: bench_replay_bench [RUNS]   (RUNS 1 or more)\n");
        return 2;
    }
    // The clears and the replay tool (which inherits this) on one core, with
    // one cache: the yardstick and the run then see the same machine.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);  // unpinned, the figures only scatter more

    char keys[] = "/tmp/replay-bench-XXXXXX";
    const int fd = mkstemp(keys);
    if (fd < 0) {
        std::perror("replay_bench: the key script");
        return 1;
    }
    close(fd);
    {
        std::ofstream file(keys);
        file << Script();
        if (!file.flush()) {
            std::fprintf(stderr, "replay_bench: %s: cannot write the key script\n", keys);
            std::remove(keys);
            return 1;
        }
    }

    Runs plain, traced;
    std::vector<double> clears;
    // Each run's clear is timed right before it, so that both see the same machine.
    for (int run = 0; run < runs; ++run) {
        for (const bool trace : {false, true}) {
            const double clear = ClearTime();
            clears.push_back(clear * 1e6);
            const double tick = ReplayTime(keys, trace) / Ticks;
            Runs& runs = trace ? traced : plain;
            runs.Clears.push_back(tick / clear);
            runs.Micros.push_back(tick * 1e6);
        }
    }
    std::remove(keys);

    const Spread c = Of(clears);
    std::printf(
        "replay of %d ticks of continuous play, %d runs; one clear %.1f us (%.1f to %.1f)\n", Ticks,
        runs, c.Median, c.Low, c.High);
    Show("without a trace", plain, GoalPlain);
    Show("with --trace /dev/null", traced, GoalTraced);
    Summary("replay tool, 60000 ticks, no trace", plain, GoalPlain);
    Summary("replay tool, 60000 ticks, traced", traced, GoalTraced);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "replay_bench: cannot write to the standard output\n");
        return 1;
    }
    return 0;
}
