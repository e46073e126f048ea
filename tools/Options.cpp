#include "tools/Options.h"

#include <filesystem>
#include <set>
#include <string_view>

#include "tools/OutputFile.h"
#include "tools/Words.h"

const char* const Usage =
    "usage: hekiraplane-replay [--seed N] [--keys FILE|-] [--ticks N] [--trace FILE|-]\n"
    "                          [--course FILE|-] [--shot T:FILE.png]...\n"
    "Runs the game headless from a key script and records what happened, tick by tick.\n"
    "  --seed N           seed of the course, 0 to 4294967295; without it the seed of the\n"
    "                     script's first line '# replay: --seed N', else a new one, told on "
    "stderr\n"
    "  --keys FILE|-      key script: lines 'T down KEY', 'T up KEY', 'T close'\n"
    "  --ticks N          ticks to run after the load step (default 0)\n"
    "  --trace FILE|-     one JSON line of game state for the load step and each tick\n"
    "  --course FILE|-    the course after the load step, as JSON\n"
    "  --shot T:FILE.png  the client image after tick T (repeatable)\n"
    "'-' is standard input or output. Exit status: 0 done, 1 an output failed,\n"
    "2 bad arguments or a malformed script.\n";

namespace {

std::optional<std::string> ParseShot(const std::string& value, Shot& shot) {
    const auto colon = value.find(':');
    if (colon == std::string::npos || colon + 1 == value.size()) {
        return "expected T:FILE.png";
    }
    if (auto problem = ParseNumber<int64_t>(std::string_view(value).substr(0, colon), 0, INT64_MAX,
                                            shot.Tick)) {
        return "the tick: " + *problem;
    }
    shot.Path = value.substr(colon + 1);
    return std::nullopt;
}

std::optional<std::string> ParseValue(const std::string& name, const std::string& value,
                                      Options& options) {
    if (name == "--seed") {
        uint32_t seed = 0;
        auto problem = ParseNumber<uint32_t>(value, 0, UINT32_MAX, seed);
        options.Seed = seed;
        return problem;
    }
    if (name == "--ticks") {
        return ParseNumber<int64_t>(value, 0, INT64_MAX, options.Ticks);
    }
    if (name == "--keys") {
        options.KeysPath = value;
    } else if (name == "--trace") {
        options.TracePath = value;
    } else if (name == "--course") {
        options.CoursePath = value;
    } else {
        Shot shot{};
        auto problem = ParseShot(value, shot);
        options.Shots.push_back(shot);
        return problem;
    }
    return std::nullopt;
}

struct Output {
    std::string Name;  // as messages give it
    std::string Path;
};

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
// two links of one file.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") {
        return a == b;
    }
    std::error_code ignored;
    return CanonicalPath(a) == CanonicalPath(b) || std::filesystem::equivalent(a, b, ignored);
}

}  // namespace

std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
    static const std::set<std::string_view> Names = {"--seed",  "--keys",   "--ticks",
                                                     "--trace", "--course", "--shot"};
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            options.Help = true;
            return std::nullopt;
        }
        if (!Names.contains(name)) {
            return "unknown argument " + Quoted(name) + " (see --help)";
        }
        if (i + 1 >= argc) {
            return name + ": missing value";
        }
        const std::string value = argv[++i];
        const std::string shown = name + " " + Printable(value);
        if (value.empty()) {
            return name + ": an empty value";
        }
        if (name != "--shot" && !given.insert(name).second) {
            return shown + ": " + name + " is given twice";
        }
        if (auto problem = ParseValue(name, value, options)) {
            return shown + ": " + *problem;
        }
    }
    for (const Shot& shot : options.Shots) {
        if (shot.Tick > options.Ticks) {
            return "--shot " + std::to_string(shot.Tick) + ":" + Printable(shot.Path) +
                   ": after the last tick (--ticks " + std::to_string(options.Ticks) + ")";
        }
    }
    return std::nullopt;
}

std::optional<std::string> CheckSameFiles(const Options& options) {
    const std::vector<Output> outputs = Outputs(options);
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!options.KeysPath.empty() && options.KeysPath != "-" &&
            SameFile(options.KeysPath, outputs[i].Path)) {
            return Printable(outputs[i].Name) + ": would overwrite the key script --keys " +
                   Printable(options.KeysPath);
        }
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
