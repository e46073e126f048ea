// hekiraplane.exe: the game as a native Windows program.
#include <fcntl.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/Copyright.h"
#include "host/KeyRecord.h"
#include "host/Playback.h"
#include "host/Today.h"
#include "shell/GameCore.h"
#include "win/Console.h"
#include "win/Host.h"

namespace {

// Exit statuses, as on Linux: 0 the program ended, 1 it failed (cannot
// start, a record lost), 2 the command line is wrong.
constexpr int Failed = 1;
constexpr int BadArguments = 2;

constexpr char ExitStatuses[] =
    "Exit status: 0 the game ended, 1 it could not start or the record could not be\n"
    "written whole, 2 bad arguments, a bad HEKIRA_DATE, a record file that cannot be\n"
    "made or a record to watch that cannot be read.\n";

std::string Narrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    }
    return narrow;
}

// The arguments in UTF-8, whatever the system's code page.
std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) {
        arguments.push_back(Narrow(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

// A program of the window subsystem has a standard output only when its
// starter gave it one; started from a console, it writes to that console.
bool Print(const std::string& text) {
    return WriteStandard(STD_OUTPUT_HANDLE, text);
}

// A line for whoever started the game from a console, on its standard error;
// nothing at all (and no message box) when it has none.
void Tell(const std::string& text) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error && error != INVALID_HANDLE_VALUE) {
        WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

int Show(const std::string& text) {
    if (!Print(text)) {
        Complain("hekiraplane", "cannot write to the standard output");
        return Failed;
    }
    return 0;
}

}  // namespace

int main() {
    // Files as on Linux: the record's lines end in \n alone.
    _fmode = _O_BINARY;
    std::vector<std::string> arguments = Arguments();
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    CommandLine line;
    if (const auto error =
            ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), line)) {
        Complain("hekiraplane", *error);
        return BadArguments;
    }
    switch (line.What) {
        case Request::Help:
            return Show(std::string(Help) + ExitStatuses);
        case Request::Version:
            return Show(HEKIRA_PRODUCT_NAME " " HEKIRA_VERSION "\n" + std::string(Copyright));
        case Request::Run:
            break;
    }
    HostOptions options;
    options.Seed = HekiraTimeSeed();
    options.Scale = line.Scale;
    // The record to watch is read before the window opens.
    std::optional<Playback> playback;
    if (!line.WatchPath.empty()) {
        if (auto error = LoadPlayback(line.WatchPath, playback)) {
            Complain("hekiraplane", *error);
            return BadArguments;
        }
        options.Seed = playback->Seed();
        options.Watch = &*playback;
    }
    if (line.Today) {
        CivilDate date;
        if (auto error = TodayDate(date)) {
            Complain("hekiraplane", *error);
            return BadArguments;
        }
        options.Seed = TodaySeed(date.Year, date.Month, date.Day);
        Tell("hekiraplane: today's course, " + FormatDate(date) + ": seed " +
             std::to_string(options.Seed) + "\n");
    }
    std::unique_ptr<KeyRecord> record;
    if (!line.RecordPath.empty()) {
        std::string error;
        record = KeyRecord::Open(line.RecordPath, options.Seed, error);
        if (!record) {
            Complain("hekiraplane", error);
            return BadArguments;
        }
        options.Record = record.get();
    }
    const int status = RunHost(options);
    if (record && status != 0) {
        // The host could not start: the old file stays as it was.
        if (const std::string message = record->Discard(); !message.empty()) {
            Complain("hekiraplane", message);
        }
        return status;
    }
    if (record) {
        std::string error;
        if (!record->Finish(error)) {
            Complain("hekiraplane", error);
            return Failed;
        }
    }
    return status;
}
