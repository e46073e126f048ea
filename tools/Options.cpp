/*
 * Turns the replay tool's arguments into an Options and checks that they fit together.
 * ParseOptions comes first and judges what the arguments alone can tell. TicksToRun also needs the
 * script's end, so the key script must be loaded before it, and CheckShots then measures the shots
 * against the count it returned. CheckSameFiles needs only the options, but asks the file system
 * about their paths, so it belongs before an output is opened. The parser and the checks return a
 * message for the first problem they meet, or nothing.
 */
#include "tools/Options.h"

#include <filesystem>
#include <string_view>

#include "host/Arguments.h"
#include "host/OutputFile.h"
#include "host/RunBound.h"
#include "host/RunLink.h"
#include "host/Words.h"

// Usage spells the bound out as 10000000, so a changed constant stops the build here until the
// text follows.
static_assert(MostRunTicks == 10'000'000, "the help names the bound");

const char* const Usage =
    "usage: hekiraplane-replay [--seed N] [--keys FILE|-] [--ticks N] [--trace FILE|-]\n"
    "                          [--course FILE|-] [--shot T:FILE.png]...\n"
    "       hekiraplane-replay --link FILE|- [--seed N] [--site URL]\n"
    "       hekiraplane-replay -h | --help | --version\n"
    "Runs the game headless from a key script and records what happened, tick by tick.\n"
    "  --seed N           seed of the course, 0 to 4294967295; without it the seed of the\n"
    "                     script's first line '# replay: --seed N', else a new one, told on "
    "stderr\n"
    "  --keys FILE|-|LINK\n"
    "                     key script: lines 'T down KEY', 'T up KEY', 'T close', 'T end';\n"
    "                     or a run link 'http...#run=...', or a file holding one\n"
    "  --ticks N          ticks to run after the load step, at most 10000000 (default:\n"
    "                     the script's last line 'T end', which a record has, else 0)\n"
    "  --trace FILE|-     one JSON line of game state for the load step and each tick\n"
    "  --course FILE|-    the course after the load step, as JSON\n"
    "  --shot T:FILE.png  the client image after tick T (repeatable)\n"
    "  --link FILE|-      print the run link of a record (a key script or a link)\n"
    "  --site URL         the page's address in that link (default: the site this build\n"
    "                     names, else http://127.0.0.1:8080/, which make run-web serves)\n"
    "  -h, --help         show this help\n"
    "  --version          show the version\n"
    "An option's value may also follow an '=' (--ticks=40). '-' is standard input or\n"
    "output. A file is written beside its place and moved there when complete.\n"
    "A run is at most 10000000 ticks; a long one shows its progress on a terminal.\n"
    "Exit status: 0 done, 1 an output failed, 2 bad arguments or a malformed script,\n"
    "128+N stopped by signal N (SIGINT, SIGTERM, SIGHUP, SIGPIPE), leaving no partial\n"
    "file.\n";

namespace {

// Splits at the first colon, so the path may hold more of them: "40:C:/a.png" is tick 40 and path
// "C:/a.png". "40:" is refused for its empty path.
std::optional<std::string> ParseShot(const std::string& value, Shot& shot) {
    const auto colon = value.find(':');
    if (colon == std::string::npos || colon + 1 == value.size()) {
        return "expected T:FILE.png";
    }
    // A tick beyond the run passes here, since the run's length is not known yet; CheckShots
    // refuses it later.
    if (auto problem = ParseNumber<int64_t>(std::string_view(value).substr(0, colon), 0, INT64_MAX,
                                            shot.Tick)) {
        return "the tick: " + *problem;
    }
    shot.Path = value.substr(colon + 1);
    return std::nullopt;
}

struct Output {
    std::string Name;  // as messages give it
    std::string Path;
};

// The order is trace, course, then shots as given; CheckSameFiles blames the later of two. Names
// hold the raw path, so they go through Printable before they are shown.
std::vector<Output> Outputs(const Options& options) {
    std::vector<Output> outputs;
    if (!options.TracePath.empty()) {
        outputs.push_back({"--trace " + options.TracePath, options.TracePath});
    }
    if (!options.CoursePath.empty()) {
        outputs.push_back({"--course " + options.CoursePath, options.CoursePath});
    }
    for (const Shot& shot : options.Shots) {
        outputs.push_back({"--shot " + std::to_string(shot.Tick) + ":" + shot.Path, shot.Path});
    }
    return outputs;
}

// Whether two paths name one file: the same place once links are resolved, or
// two links of one file; "-" is whatever standard output is (/dev/stdout).
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    // This also matches two spellings of a file that does not exist yet, which equivalent() below
    // cannot compare.
    if (a != "-" && b != "-" && CanonicalPath(a) == CanonicalPath(b)) {
        return true;
    }
    const auto file = [](const std::string& path) { return path == "-" ? "/dev/stdout" : path; };
    // An error, such as a missing file, makes equivalent() return false, so the paths count as
    // different. With standard output redirected to out.json, "-" and "out.json" are found equal
    // here.
    std::error_code ignored;
    return std::filesystem::equivalent(file(a), file(b), ignored);
}

}  // namespace

std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
    const auto seed = [&](const std::string& value) {
        uint32_t seed = 0;
        auto problem = ParseNumber<uint32_t>(value, 0, UINT32_MAX, seed);
        // Stored even when there is a problem, so the options hold good only if ParseOptions
        // returns nothing.
        options.Seed = seed;
        return problem;
    };
    const auto shot = [&](const std::string& value) {
        // Each use appends one entry in command-line order; replay.cpp pairs its opened shot files
        // with these by index.
        return ParseShot(value, options.Shots.emplace_back());
    };
    const auto ticks = [&](const std::string& value) {
        int64_t ticks = 0;
        auto problem = ParseNumber<int64_t>(value, 0, INT64_MAX, ticks);
        // 10000000 passes. 10000001 fails the comparison, and a number beyond int64_t is known by
        // the start of ParseNumber's message, so both get the same answer. Rewording that message
        // would break the match.
        if ((problem && problem->starts_with("too large")) || ticks > MostRunTicks) {
            return std::optional<std::string>(RunTooLong());
        }
        options.Ticks = ticks;
        return problem;
    };
    const ValueOption table[] = {
        {"--seed", "N", ValueOption::Once, seed},
        {"--keys", "FILE", ValueOption::Once, Store(options.KeysPath)},
        {"--ticks", "N", ValueOption::Once, ticks},
        {"--trace", "FILE", ValueOption::Once, Store(options.TracePath)},
        {"--course", "FILE", ValueOption::Once, Store(options.CoursePath)},
        {"--shot", "T:FILE.png", ValueOption::Repeatable, shot},
        {"--link", "FILE", ValueOption::Once, Store(options.LinkPath)},
        {"--site", "URL", ValueOption::Once, Store(options.Site)},
    };
    // A request for help or the version leaves here with no problem, so the checks of option pairs
    // below are skipped.
    if (auto problem = ParseArguments(argc, argv, table, options.What);
        problem || options.What != Request::Run) {
        return problem;
    }
    // Ticks is tested for presence, so even "--ticks 0" is refused. --seed is allowed: PrintLink
    // puts it in place of the record's own.
    if (!options.LinkPath.empty() &&
        (!options.KeysPath.empty() || options.Ticks || !options.TracePath.empty() ||
         !options.CoursePath.empty() || !options.Shots.empty())) {
        return std::string(
            "--link prints a link and runs nothing: --keys, --ticks, --trace, "
            "--course and --shot do not go with it");
    }
    if (!options.Site.empty() && options.LinkPath.empty()) {
        return std::string("--site goes with --link");
    }
    return std::nullopt;
}

// --ticks wins over the script's end. An end of 500 without --ticks gives 500 and FromEnd true,
// which silences WarnOfLateEvents; with neither, the count is 0 and is named "--ticks 0".
TickCount TicksToRun(const Options& options, const std::optional<int64_t>& end) {
    if (!options.Ticks && end) {
        return {*end, "'" + std::to_string(*end) + " end' of --keys " + Printable(options.KeysPath),
                true};
    }
    const int64_t ticks = options.Ticks.value_or(0);
    return {ticks, "--ticks " + std::to_string(ticks), false};
}

std::optional<std::string> CheckShots(const Options& options, const TickCount& count) {
    for (const Shot& shot : options.Shots) {
        // The last tick itself can be shot: with 40 ticks, 40:a.png passes and 41:a.png does not.
        // A game that ends sooner is reported after the run.
        if (shot.Tick > count.Ticks) {
            return "--shot " + std::to_string(shot.Tick) + ":" + Printable(shot.Path) +
                   ": after the last tick (" + count.From + ")";
        }
    }
    return std::nullopt;
}

std::optional<std::string> CheckSameFiles(const Options& options) {
    const std::vector<Output> outputs = Outputs(options);
    for (size_t i = 0; i < outputs.size(); ++i) {
        // Standard input and a link given as text are no file that an output could replace.
        if (!options.KeysPath.empty() && options.KeysPath != "-" &&
            !LooksLikeLink(options.KeysPath) && SameFile(options.KeysPath, outputs[i].Path)) {
            return Printable(outputs[i].Name) + ": would overwrite the key script --keys " +
                   Printable(options.KeysPath);
        }
        // Looking only at earlier outputs compares each pair once and never an output with itself.
        for (size_t j = 0; j < i; ++j) {
            if (SameFile(outputs[j].Path, outputs[i].Path)) {
                return Printable(outputs[i].Name) + ": the same " +
                       (outputs[i].Path == "-" ? "standard output" : "file") + " as " +
                       Printable(outputs[j].Name);
            }
        }
    }
    return std::nullopt;
}
