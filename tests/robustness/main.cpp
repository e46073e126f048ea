// robustness: many whole runs of the game from random key scripts, every
// rule checked after every tick, some runs played twice to the same end.
//
//   robustness [--ticks N] [--seed S]
//
// N ticks in total (default 200000), across as many runs as they fill; S
// (default 1) decides every run's course and keys. Exit status 0 when all
// held, 1 with the seed, run, tick and rule when one broke, 2 for bad
// arguments.
#include <charconv>
#include <cstdio>
#include <string>

#include "tests/robustness/Run.h"

namespace {

struct Options {
    int64_t Ticks = 200000;
    uint64_t Seed = 1;
};

// One run in this many is played twice: the second play costs as much as the first.
constexpr uint64_t ReplayEvery = 4;

// A run as long as this always flies its games to the goal and starts another.
constexpr int64_t CoverageTicks = 100000;

template <typename Number>
bool ParseWhole(const char* text, Number& value) {
    const std::string s = text;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool good = value != nullptr;
        if (good && name == "--ticks") {
            good = ParseWhole(value, options.Ticks) && options.Ticks > 0;
        } else if (good && name == "--seed") {
            good = ParseWhole(value, options.Seed);
        } else {
            good = false;
        }
        if (!good) {
            std::fprintf(stderr, "robustness: %s %s: expected --ticks N (1 or more) or --seed S\n",
                         name.c_str(), value ? value : "(no value)");
            return false;
        }
    }
    return true;
}

// SplitMix64: each run's seeds from the one seed and the run's number.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// One write, so that the reports of runs side by side do not mix. False
// when it could not be written.
bool Report(const Options& options, const Coverage& c) {
    using std::to_string;
    const std::string text =
        "robustness: seed " + to_string(options.Seed) + ", " + to_string(c.Ticks) + " ticks in " +
        to_string(c.Runs) + " runs (pilot " + to_string(c.Styles[0]) + ", holder " +
        to_string(c.Styles[1]) + ", masher " + to_string(c.Styles[2]) + "), " +
        to_string(c.Replayed) + " of them played twice\n" + "  ticks per scene: title " +
        to_string(c.SceneTicks[0]) + ", stage " + to_string(c.SceneTicks[1]) + ", miss " +
        to_string(c.SceneTicks[2]) + ", goal " + to_string(c.SceneTicks[3]) + "\n" + "  games " +
        to_string(c.Games) + " (a second one in " + to_string(c.RunsWithSecondGame) +
        " runs), misses " + to_string(c.Misses) + ", goals " + to_string(c.Goals) + "\n" +
        "  runs ended by a close " + to_string(c.Closed) + ", by Esc on the title " +
        to_string(c.EndedByEsc) + ", by the last tick " + to_string(c.OutOfTicks) + "\n";
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "robustness: cannot write the report to the standard output\n");
        return false;
    }
    return true;
}

// Long runs that never reach some scene or a second game no longer test what
// they are meant to.
bool Covered(const Options& options, const Coverage& c) {
    if (options.Ticks < CoverageTicks) {
        return true;
    }
    bool covered = c.RunsWithSecondGame > 0;
    for (uint64_t ticks : c.SceneTicks) {
        covered = covered && ticks > 0;
    }
    if (!covered) {
        std::fprintf(stderr, "robustness: %lld ticks did not reach every scene and a second game\n",
                     static_cast<long long>(options.Ticks));
    }
    return covered;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return 2;
    }
    Coverage coverage;
    Recording recordings[2];
    Recording* played = &recordings[0];
    Recording* pending = nullptr;  // played, to be replayed after the next run
    const Recording* atWork = nullptr;
    try {
        for (uint64_t run = 0; static_cast<int64_t>(coverage.Ticks) < options.Ticks; ++run) {
            played->Run = run;
            played->CourseSeed = static_cast<uint32_t>(Mix(options.Seed ^ Mix(2 * run)));
            Player player(Mix(options.Seed ^ Mix(2 * run + 1)));
            played->Way = player.WayName();
            const bool twice = run % ReplayEvery == 0;
            atWork = played;
            Play(*played, player, options.Ticks - static_cast<int64_t>(coverage.Ticks), twice,
                 coverage);
            // Played again after another run, so that nothing a run leaves
            // behind goes unnoticed.
            if (pending) {
                atWork = pending;
                Replay(*pending);
                ++coverage.Replayed;
                pending = nullptr;
            }
            if (twice) {
                pending = played;
                played = played == &recordings[0] ? &recordings[1] : &recordings[0];
            }
        }
        if (pending) {
            atWork = pending;
            Replay(*pending);
            ++coverage.Replayed;
        }
    } catch (const Broken& broken) {
        std::fprintf(stderr, "robustness: seed %llu, run %llu (%s), tick %lld: %s\n",
                     static_cast<unsigned long long>(options.Seed),
                     static_cast<unsigned long long>(atWork->Run), atWork->Way,
                     static_cast<long long>(broken.Tick), broken.what());
        return 1;
    }
    const bool reported = Report(options, coverage);
    return Covered(options, coverage) && reported ? 0 : 1;
}
