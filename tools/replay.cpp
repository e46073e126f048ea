// hekiraplane-replay: runs the game headless from a key script and records
// what happened, tick by tick.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Copyright.h"
#include "host/KeyScript.h"
#include "host/OutputFile.h"
#include "host/RunBound.h"
#include "host/RunLink.h"
#include "host/Site.h"
#include "host/Words.h"
#include "platform/paint.h"
#include "platform/png.h"
#include "platform/random.h"
#include "shell/Common.h"
#include "shell/MainForm.h"
#include "tools/Options.h"
#include "tools/Trace.h"

namespace {

void Say(const std::string& message) {
    std::fprintf(stderr, "hekiraplane-replay: %s\n", message.c_str());
}

int Fail(const std::string& message) {
    Say(message);
    return 2;
}

// The outputs, opened (and so checked) before the run; each is committed as
// soon as it is complete.
struct Outputs {
    std::optional<OutputFile> Trace;
    std::optional<OutputFile> Course;
    std::vector<std::optional<OutputFile>> Shots;  // by the order of options.Shots
};

std::optional<std::string> Open(const Options& options, Outputs& outputs) {
    std::string error;
    auto open = [&](std::optional<OutputFile>& output, const std::string& name,
                    const std::string& path) {
        output = OutputFile::Open(Printable(name), path, error);
        return output.has_value();
    };
    if (!options.TracePath.empty() &&
        !open(outputs.Trace, "--trace " + options.TracePath, options.TracePath)) {
        return error;
    }
    if (!options.CoursePath.empty() &&
        !open(outputs.Course, "--course " + options.CoursePath, options.CoursePath)) {
        return error;
    }
    for (const Shot& shot : options.Shots) {
        if (!open(outputs.Shots.emplace_back(),
                  "--shot " + std::to_string(shot.Tick) + ":" + shot.Path, shot.Path)) {
            return error;
        }
    }
    return std::nullopt;
}

// A run this long may take seconds (a trace costs about 20 us a tick): on a
// terminal it shows how far it has come, in one line rewritten each
// hundredth of the way and cleared at the end.
constexpr int64_t ProgressFrom = 100'000;

class Progress {
public:
    // `quiet`: the terminal shows the trace instead, which a line rewritten
    // in place would garble.
    Progress(int64_t ticks, bool quiet)
        : ticks_(ticks), shown_(ticks >= ProgressFrom && !quiet && ::isatty(STDERR_FILENO)) {}
    ~Progress() {
        if (drawn_) {
            std::fprintf(stderr, "\r%*s\r", width_, "");
        }
    }
    void At(int64_t tick) {
        if (!shown_ || tick % (ticks_ / 100) != 0) {
            return;
        }
        drawn_ = true;
        width_ = std::fprintf(stderr, "\rhekiraplane-replay: tick %lld of %lld (%lld%%)",
                              static_cast<long long>(tick), static_cast<long long>(ticks_),
                              static_cast<long long>(tick * 100 / ticks_));
        std::fflush(stderr);
    }

private:
    const int64_t ticks_;
    const bool shown_;
    bool drawn_ = false;
    int width_ = 0;
};

class Replay {
public:
    Replay(const Options& options, int64_t ticks, Outputs& outputs,
           std::unique_ptr<Painter> painter)
        : options_(options), ticks_(ticks), outputs_(outputs), painter_(std::move(painter)) {}

    // Returns the exit status. An output that fails ends the run.
    int Run(const std::vector<KeyEvent>& events) {
        MainForm::RepaintHandler = [this] { ++repaints_; };

        MainForm::Load();
        if (!Record({0, repaints_, MainForm::Ended, nullptr})) {
            return 1;
        }
        if (outputs_.Course) {
            outputs_.Course->Write(CourseJson());  // a failed write is told by Commit
            if (!Commit(outputs_.Course)) {
                return 1;
            }
        }

        size_t next = 0;
        Progress progress(ticks_, options_.TracePath == "-" && ::isatty(STDOUT_FILENO));
        for (int64_t tick = 1; tick <= ticks_ && !MainForm::Ended; ++tick) {
            progress.At(tick);
            bool closed = false;
            for (; next < events.size() && events[next].Tick == tick && !closed; ++next) {
                closed = Deliver(events[next]);
            }
            if (closed) {
                // The window closes between two events: this tick never runs,
                // so there is no picture of it.
                if (!WriteTrace({tick, 0, true, nullptr})) {
                    return 1;
                }
                break;
            }
            // Only the trace tells what the tick did to the bubbles.
            BubbleSnapshot before;
            if (outputs_.Trace) {
                before = TakeBubbles();
            }
            repaints_ = 0;
            MainForm::Tick();
            if (!Record({tick, repaints_, MainForm::Ended, &before})) {
                return 1;
            }
        }
        if (outputs_.Trace && !Commit(outputs_.Trace)) {
            return 1;
        }
        int status = 0;
        for (const Shot& shot : options_.Shots) {
            if (shot.Tick > lastTick_) {
                Say("--shot " + std::to_string(shot.Tick) + ":" + Printable(shot.Path) +
                    ": not taken, the run ended at tick " + std::to_string(lastTick_));
                status = 1;
            }
        }
        return status;
    }

    bool OutputFailed() const { return outputFailed_; }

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

    bool Commit(std::optional<OutputFile>& output) {
        std::string error;
        const bool done = output->Commit(error);
        output.reset();
        if (!done) {
            Say(error);
            outputFailed_ = true;
        }
        return done;
    }

    // The line is made only when there is a trace to write it to.
    bool WriteTrace(const TickRecord& record) {
        if (!outputs_.Trace || outputs_.Trace->Write(TraceLine(record))) {
            return true;
        }
        Commit(outputs_.Trace);  // which says why
        return false;
    }

    // The tick's trace line and shots; false when an output failed.
    bool Record(const TickRecord& record) {
        lastTick_ = record.Tick;
        if (!WriteTrace(record)) {
            return false;
        }
        for (size_t i = 0; i < options_.Shots.size(); ++i) {
            if (options_.Shots[i].Tick != record.Tick) {
                continue;
            }
            const ClientImage& image = painter_->Paint(MainForm::canvas, MainForm::Labels);
            const std::vector<unsigned char> png =
                EncodePng(image.data(), CanvasWidth, CanvasHeight);
            const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
            outputs_.Shots[i]->Write(bytes);  // a failed write is told by Commit
            if (!Commit(outputs_.Shots[i])) {
                return false;
            }
        }
        return true;
    }

    const Options& options_;
    const int64_t ticks_;
    Outputs& outputs_;
    std::unique_ptr<Painter> painter_;
    int repaints_ = 0;
    int64_t lastTick_ = 0;
    bool outputFailed_ = false;
};

// Events the run never reaches are worth a word: the script meant them. A
// record's own end needs none: what came after its last tick (the close)
// never reached a tick of the game either.
void WarnOfLateEvents(const Options& options, const TickCount& count,
                      const std::vector<KeyEvent>& events) {
    if (count.FromEnd) {
        return;
    }
    size_t late = 0;
    while (late < events.size() && events[events.size() - 1 - late].Tick > count.Ticks) {
        ++late;
    }
    if (late > 0) {
        const KeyEvent& first = events[events.size() - late];
        const std::string from = " line " + std::to_string(first.Line);
        const std::string last = " the last tick (" + count.From + ")";
        Say("warning: --keys " + Printable(options.KeysPath) + ": " +
            (late == 1 ? "the event of" + from + " comes after" + last + " and is not replayed"
                       : "the " + std::to_string(late) + " events from" + from + " on come after" +
                             last + " and are not replayed"));
    }
}

// Help and version go to stdout, which may refuse them too.
int Print(const char* what, const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        Say(std::string(what) + ": cannot write standard output");
        return 1;
    }
    return 0;
}

// SIGINT, SIGTERM, SIGHUP, and SIGPIPE (a reader of standard output that has
// gone): the outputs' temporary files go and the tool ends at once, even from
// a write that blocks (a pipe nobody reads).
extern "C" void Interrupted(int signal) {
    OutputFile::RemoveTemporaries();
    ::_exit(128 + signal);
}

void CatchSignals() {
#ifdef _WIN32
    std::signal(SIGINT, Interrupted);
    std::signal(SIGTERM, Interrupted);
#else
    const int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    struct sigaction action {};
    action.sa_handler = Interrupted;
    sigemptyset(&action.sa_mask);
    for (const int signal : caught) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : caught) {
        struct sigaction before {};
        // One that was ignored when the tool started (nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
    // A file size limit fails the write, which says so, instead of killing the tool.
    signal(SIGXFSZ, SIG_IGN);
#endif
}

// --link: the record's link on standard output.
int PrintLink(const Options& options) {
    KeyScript script;
    if (auto error = LoadRecord("--link", options.LinkPath, script)) {
        return Fail(*error);
    }
    if (options.Seed) {
        script.Seed = options.Seed;
    }
    std::string link;
    // The site given, else the one this build was made for, else the page
    // as make run-web serves it, which only this machine can open.
    const std::string site = !options.Site.empty() ? options.Site
                             : !BuiltSite.empty()  ? std::string(BuiltSite)
                                                   : std::string(DefaultSite);
    if (auto error = MakeRunLink(script, site, link)) {
        return Fail("--link " + Printable(options.LinkPath) + ": " + *error);
    }
    const int status = Print("--link", (link + "\n").c_str());
    if (status == 0 && options.Site.empty() && BuiltSite.empty()) {
        Say("note: the link names the local server " + std::string(DefaultSite) +
            " (make run-web); --site URL names the page's public address");
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Traces, PNGs and key scripts as they are: no \r before each \n.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    if (argc == 1) {
        std::fputs(Usage, stderr);  // nothing was asked for
        return 2;
    }
    Options options;
    if (auto error = ParseOptions(argc, argv, options)) {
        return Fail(*error);
    }
    switch (options.What) {
        case Request::Help:
            return Print("--help", Usage);
        case Request::Version:
            return Print(
                "--version",
                ("hekiraplane-replay " HEKIRA_VERSION "\n" + std::string(Copyright)).c_str());
        case Request::Run:
            break;
    }
    CatchSignals();
    if (auto error = CheckSameFiles(options)) {
        return Fail(*error);
    }

    if (!options.LinkPath.empty()) {
        return PrintLink(options);
    }

    KeyScript script;
    if (!options.KeysPath.empty()) {
        if (auto error = LoadRecord("--keys", options.KeysPath, script)) {
            return Fail(*error);
        }
    }

    const TickCount count = TicksToRun(options, script.End);
    if (auto error = CheckShots(options, count)) {
        return Fail(*error);
    }

    std::unique_ptr<Painter> painter;
    if (!options.Shots.empty()) {
        std::string error;
        painter = Painter::Open(error);
        if (!painter) {
            Say(error);
            return 1;
        }
    }

    // Files are opened only once everything has been checked.
    Outputs outputs;
    if (auto error = Open(options, outputs)) {
        return Fail(*error);
    }

    // The command line wins over the script's own seed.
    const std::optional<uint32_t> given = options.Seed ? options.Seed : script.Seed;
    const uint32_t seed = given ? *given : Random::SeedOf(Random::SecondsSinceMidnight());
    WarnOfLateEvents(options, count, script.Events);

    Common::ResetRun();
    Random::FixSeed(seed);
    Replay replay(options, count.Ticks, outputs, std::move(painter));
    const int status = replay.Run(script.Events);
    if (!given && !replay.OutputFailed()) {
        // Told once the run has been kept, so that it can be replayed.
        Say("seed " + std::to_string(seed) + " (replay with --seed " + std::to_string(seed) + ")");
    }
    return status;
}
