#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Loop.h"
#include "app/Signals.h"
#include "host/CommandLine.h"
#include "host/Copyright.h"
#include "host/KeyRecord.h"
#include "host/Playback.h"
#include "host/Today.h"
#include "platform/random.h"

namespace {

// Exit statuses: 0 the program ended, 1 it failed (cannot start, a record
// lost), 2 the command line is wrong; 128 + N when signal N ended it.
constexpr int Failed = 1;
constexpr int BadArguments = 2;

constexpr char ExitStatuses[] =
    "Exit status: 0 the game ended, 1 it could not start or the record could not be\n"
    "written whole, 2 bad arguments, a bad HEKIRA_DATE, a record file that cannot be\n"
    "made or a record to watch that cannot be read, 128+N ended by signal N\n"
    "(SIGINT, SIGTERM, SIGHUP; the record is kept).\n";

void Complain(const std::string& message) {
    std::fprintf(stderr, "hekiraplane: %s\n", message.c_str());
}

// Help and version go to stdout, which may refuse them too.
int Print(const char* what, const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        Complain(std::string(what) + ": cannot write standard output");
        return Failed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (const auto error = ParseCommandLine(argc, argv, line)) {
        Complain(*error);
        return BadArguments;
    }
    switch (line.What) {
        case Request::Help:
            return Print("--help", std::string(Help) + ExitStatuses);
        case Request::Version:
            return Print(
                "--version",
                (HEKIRA_PRODUCT_NAME " " HEKIRA_VERSION "\n" + std::string(Copyright)).c_str());
        case Request::Run:
            break;
    }
    Signals::Catch();

    LoopOptions options;
    options.Scale = line.Scale;
    // The record to watch is read before the window opens: what is wrong
    // with it is told here, with its line.
    std::optional<Playback> playback;
    if (!line.WatchPath.empty()) {
        if (auto error = LoadPlayback(line.WatchPath, playback)) {
            Complain(*error);
            return BadArguments;
        }
        options.Watch = &*playback;
    }
    if (line.Today) {
        CivilDate date;
        if (auto error = TodayDate(date)) {
            Complain(*error);
            return BadArguments;
        }
        options.Seed = TodaySeed(date.Year, date.Month, date.Day);
        // Told, so that a player can name the day's course to another; on
        // stderr, as stdout may be the record.
        std::fprintf(stderr, "hekiraplane: today's course, %s: seed %u\n", FormatDate(date).c_str(),
                     static_cast<unsigned>(*options.Seed));
    }
    std::unique_ptr<KeyRecord> record;
    if (!line.RecordPath.empty()) {
        // The run's seed, chosen here so that the record can name it: today's
        // course, or the one the clock would have given.
        const uint32_t seed = options.Seed.value_or(Random::SeedOf(Random::SecondsSinceMidnight()));
        std::string error;
        record = KeyRecord::Open(line.RecordPath, seed, error);
        if (!record) {
            Complain(error);
            return BadArguments;
        }
        options.Record = record.get();
    }
    bool started = false;
    options.OnShow = [&] { started = true; };
    const int status = RunLoop(options);
    if (!record) {
        return status;
    }
    if (!started) {
        if (const std::string message = record->Discard(); !message.empty()) {
            Complain(message);
        }
        return status;
    }
    std::string error;
    if (!record->Finish(error)) {
        Complain(error);
        return status == 0 ? Failed : status;
    }
    return status;
}
