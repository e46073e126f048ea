// hekiraplane-replay: runs the game headless from a key script and records
// what happened, tick by tick.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paint.h"
#include "platform/png.h"
#include "platform/random.h"
#include "shell/Common.h"
#include "shell/MainForm.h"
#include "tools/KeyScript.h"
#include "tools/Trace.h"

namespace {

constexpr const char* Usage =
    "usage: hekiraplane-replay [--seed N] [--keys FILE] [--ticks N] [--trace FILE|-]\n"
    "                          [--course FILE] [--shot T:FILE.png]...\n";

struct Shot {
    int64_t Tick;
    std::string Path;
};

struct Options {
    std::optional<uint32_t> Seed;
    std::string KeysPath;
    int64_t Ticks = 0;
    std::string TracePath;
    std::string CoursePath;
    std::vector<Shot> Shots;
};

template <typename Number>
bool ParseWhole(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

int Fail(const std::string& message) {
    std::cerr << "hekiraplane-replay: " << message << "\n";
    return 2;
}

// Returns an error message, or nothing when the arguments are good.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            return name + ": missing value";
        }
        std::string value = argv[++i];
        if (name == "--seed") {
            uint32_t seed = 0;
            if (!ParseWhole(value, seed)) {
                return "--seed " + value + ": expected an unsigned 32-bit number";
            }
            options.Seed = seed;
        } else if (name == "--keys") {
            options.KeysPath = value;
        } else if (name == "--ticks") {
            if (!ParseWhole(value, options.Ticks) || options.Ticks < 0) {
                return "--ticks " + value + ": expected a number of 0 or more";
            }
        } else if (name == "--trace") {
            options.TracePath = value;
        } else if (name == "--course") {
            options.CoursePath = value;
        } else if (name == "--shot") {
            auto colon = value.find(':');
            Shot shot{};
            if (colon == std::string::npos || !ParseWhole(value.substr(0, colon), shot.Tick) ||
                shot.Tick < 0 || colon + 1 == value.size()) {
                return "--shot " + value + ": expected T:FILE.png";
            }
            shot.Path = value.substr(colon + 1);
            options.Shots.push_back(shot);
        } else {
            return "unknown argument " + name;
        }
    }
    for (const Shot& shot : options.Shots) {
        if (shot.Tick > options.Ticks) {
            return "--shot " + std::to_string(shot.Tick) + ":" + shot.Path +
                   ": after the last tick (--ticks " + std::to_string(options.Ticks) + ")";
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path)) {
        return "--keys " + path + ": cannot read the file";
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return std::nullopt;
}

// Whether `path` can be written, found out without changing what it holds now.
bool Writable(const std::string& path) {
    std::error_code ignored;
    const bool existed = std::filesystem::exists(path, ignored);
    const bool writable = !std::filesystem::is_directory(path, ignored) &&
                          std::ofstream(path, std::ios::binary | std::ios::app).good();
    if (!existed) {
        std::filesystem::remove(path, ignored);
    }
    return writable;
}

// The output files that cannot be written, as an error message.
std::optional<std::string> CheckOutputs(const Options& options) {
    if (!options.TracePath.empty() && options.TracePath != "-" && !Writable(options.TracePath)) {
        return "--trace " + options.TracePath + ": cannot write the file";
    }
    if (!options.CoursePath.empty() && !Writable(options.CoursePath)) {
        return "--course " + options.CoursePath + ": cannot write the file";
    }
    for (const Shot& shot : options.Shots) {
        if (!Writable(shot.Path)) {
            return "--shot " + std::to_string(shot.Tick) + ":" + shot.Path +
                   ": cannot write the file";
        }
    }
    return std::nullopt;
}

class Replay {
public:
    Replay(const Options& options, std::ostream* trace, std::unique_ptr<Painter> painter)
        : options_(options), trace_(trace), painter_(std::move(painter)) {}

    // Returns the exit status.
    int Run(const std::vector<KeyEvent>& events, std::ostream* course) {
        Common::ResetRun();
        Random::FixSeed(options_.Seed);
        MainForm::RepaintHandler = [this] { ++repaints_; };

        MainForm::Load();
        Record({0, repaints_, MainForm::Ended, nullptr});
        if (course) {
            *course << CourseJson();
        }

        size_t next = 0;
        for (int64_t tick = 1; tick <= options_.Ticks && !MainForm::Ended; ++tick) {
            bool closed = false;
            for (; next < events.size() && events[next].Tick == tick && !closed; ++next) {
                closed = Deliver(events[next]);
            }
            if (closed) {
                // The window closes between two events: this tick never runs,
                // so there is no picture of it.
                if (trace_) {
                    *trace_ << TraceLine({tick, 0, true, nullptr}) << "\n";
                }
                break;
            }
            BubbleSnapshot before = TakeBubbles();
            repaints_ = 0;
            MainForm::Tick();
            Record({tick, repaints_, MainForm::Ended, &before});
        }
        for (const Shot& shot : options_.Shots) {
            if (shot.Tick > lastTick_) {
                std::cerr << "hekiraplane-replay: --shot " << shot.Tick << ":" << shot.Path
                          << ": not taken, the run ended at tick " << lastTick_ << "\n";
                shotsFailed_ = true;
            }
        }
        return shotsFailed_ ? 1 : 0;
    }

private:
    static bool Deliver(const KeyEvent& event) {
        switch (event.What) {
            case KeyEvent::Down:
                MainForm::KeyDown(event.KeyCode, 0);
                return false;
            case KeyEvent::Up:
                MainForm::KeyUp(event.KeyCode, 0);
                return false;
            case KeyEvent::Close:
                return true;
        }
        return false;
    }

    void Record(const TickRecord& record) {
        lastTick_ = record.Tick;
        if (trace_) {
            *trace_ << TraceLine(record) << "\n";
        }
        for (const Shot& shot : options_.Shots) {
            if (shot.Tick == record.Tick) {
                const ClientImage& image = painter_->Paint(MainForm::canvas, MainForm::Labels);
                if (!WritePng(shot.Path, image.data(), CanvasWidth, CanvasHeight)) {
                    std::cerr << "hekiraplane-replay: --shot " << shot.Path
                              << ": cannot write the file\n";
                    shotsFailed_ = true;
                }
            }
        }
    }

    const Options& options_;
    std::ostream* trace_;
    std::unique_ptr<Painter> painter_;
    int repaints_ = 0;
    int64_t lastTick_ = 0;
    bool shotsFailed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto error = ParseOptions(argc, argv, options)) {
        std::cerr << Usage;
        return Fail(*error);
    }

    std::vector<KeyEvent> events;
    if (!options.KeysPath.empty()) {
        std::string script;
        if (auto error = ReadFile(options.KeysPath, script)) {
            return Fail(*error);
        }
        std::string error;
        if (!ParseKeyScript(script, events, error)) {
            return Fail("--keys " + options.KeysPath + " " + error);
        }
    }

    std::unique_ptr<Painter> painter;
    if (!options.Shots.empty()) {
        std::string error;
        painter = Painter::Open(error);
        if (!painter) {
            std::cerr << "hekiraplane-replay: " << error << "\n";
            return 1;
        }
    }

    // Files are opened only once everything has been checked.
    if (auto error = CheckOutputs(options)) {
        return Fail(*error);
    }
    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    if (options.TracePath == "-") {
        trace = &std::cout;
    } else if (!options.TracePath.empty()) {
        traceFile.open(options.TracePath, std::ios::binary);
        trace = &traceFile;
    }
    std::ofstream courseFile;
    if (!options.CoursePath.empty()) {
        courseFile.open(options.CoursePath, std::ios::binary);
    }

    Replay replay(options, trace, std::move(painter));
    return replay.Run(events, courseFile.is_open() ? &courseFile : nullptr);
}
