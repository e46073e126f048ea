#include "host/KeyScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/RunBound.h"
#include "host/Words.h"

// Windows' C library: its own name for close-on-exec, and bytes as they are
// (no \r\n folding, no end at ^Z).
#ifdef _WIN32
#define O_CLOEXEC O_NOINHERIT
#else
#define O_BINARY 0
#endif

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// With \r among the blanks, lines that end in \r\n parse like those that end in \n.
constexpr std::string_view Blanks = " \t\r\v\f";

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    for (size_t at = line.find_first_not_of(Blanks); at != std::string_view::npos;
         at = line.find_first_not_of(Blanks, at)) {
        // A word that runs to the end of the line gives npos, which min turns into the line's
        // size.
        const size_t end = std::min(line.find_first_of(Blanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::optional<std::string> ParseKey(std::string_view word, int16_t& code) {
    if (word == "up") {
        code = 38;
    } else if (word == "space") {
        code = 32;
    } else if (word == "esc") {
        code = 27;
    } else if (ParseNumber<int16_t>(word, 0, 255, code)) {
        // ParseNumber returns a problem when it fails, so this branch is for words such as "256"
        // or "left".
        return "unknown key " + Quoted(word) + " (up, space, esc or a key code 0-255)";
    }
    return std::nullopt;
}

std::string TooLargeWritten() {
    return "the record, as the game writes it, is larger than " +
           std::to_string(KeyScriptLimit >> 20) + " MB";
}

// A tick of `low` or more, and at most `high`; one past it, however many
// digits it has, makes a run too long to play back, not a malformed line.
std::optional<std::string> ParseTick(std::string_view word, int64_t low, int64_t high,
                                     int64_t& tick) {
    if (auto problem = ParseNumber<int64_t>(word, low, INT64_MAX, tick)) {
        if (problem->starts_with("too large")) {
            return RunTooLong() + " (tick " + Quoted(word) + ")";
        }
        return "tick " + Quoted(word) + ": " + *problem;
    }
    if (tick > high) {
        return RunTooLong() + " (tick " + std::to_string(tick) + ")";
    }
    return std::nullopt;
}

// The replay arguments of a first line "# replay: ...": only --seed is the
// tool's to read; the scenario runner passes the others itself.
std::optional<std::string> ParseReplayLine(std::string_view line, KeyScript& script) {
    constexpr std::string_view Mark = "# replay:";
    // The mark must stand at the very start of the line; without it the line is no error and the
    // seed stays unset.
    if (!line.starts_with(Mark)) {
        return std::nullopt;
    }
    const auto words = Words(line.substr(Mark.size()));
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "--seed") {
            continue;
        }
        if (i + 1 == words.size()) {
            return "--seed: missing value";
        }
        uint32_t seed = 0;
        if (auto problem = ParseNumber<uint32_t>(words[i + 1], 0, UINT32_MAX, seed)) {
            return "--seed " + Quoted(words[i + 1]) + ": " + *problem;
        }
        // A later --seed on the same line replaces this one.
        script.Seed = seed;
    }
    return std::nullopt;
}

// "T end": the run's ticks in all, from 0 (a run stopped before its first
// tick). An event of tick T + 1 came after the last tick; a later one never
// could.
std::optional<std::string> ParseEnd(std::string_view word, int64_t lastTick, KeyScript& script) {
    int64_t ticks = 0;
    if (auto problem = ParseTick(word, 0, MostRunTicks, ticks)) {
        return problem;
    }
    if (ticks < lastTick - 1) {
        return "the run ends after tick " + std::to_string(ticks) +
               ", but the line above has an event of tick " + std::to_string(lastTick);
    }
    script.End = ticks;
    return std::nullopt;
}

std::optional<std::string> ParseEvent(const std::vector<std::string_view>& w, int64_t lastTick,
                                      KeyEvent& event) {
    // An event may come after the last tick the bound allows: the close.
    if (auto problem = ParseTick(w[0], 1, MostRunTicks + 1, event.Tick)) {
        return problem;
    }
    if (event.Tick < lastTick) {
        return "tick " + std::to_string(event.Tick) + " comes before the tick of the line above (" +
               std::to_string(lastTick) + ")";
    }
    if (w.size() == 2 && w[1] == "close") {
        event.What = KeyEvent::Close;
        return std::nullopt;
    }
    if (w.size() == 3 && (w[1] == "down" || w[1] == "up")) {
        event.What = w[1] == "down" ? KeyEvent::Down : KeyEvent::Up;
        return ParseKey(w[2], event.KeyCode);
    }
    return "expected 'T down KEY', 'T up KEY', 'T close' or 'T end'";
}

}  // namespace

// ParseKey reads back what this returns for codes 0 to 255; it refuses the number written for any
// other code.
std::string KeyName(int16_t code) {
    switch (code) {
        case 38:
            return "up";
        case 32:
            return "space";
        case 27:
            return "esc";
        default:
            return std::to_string(code);
    }
}

size_t EventTextSize(const KeyEvent& event) {
    const size_t tick = std::to_string(event.Tick).size();
    if (event.What == KeyEvent::Close) {
        return tick + 7;
    }
    return tick + (event.What == KeyEvent::Down ? 6 : 4) + KeyName(event.KeyCode).size() + 1;
}

size_t FrameTextSize(const KeyScript& script) {
    return (script.Seed ? 18 + std::to_string(*script.Seed).size() : 0) +
           (script.End ? std::to_string(*script.End).size() + 5 : 0);
}

bool ReadKeyScript(const std::string& path, std::string& text, std::string& error) {
    const bool standardInput = path == "-";
    const int fd =
        standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_BINARY);
    // `why` is built before the call, so closing the file here cannot change the errno it reports.
    // Standard input is not ours to close.
    auto fail = [&](const std::string& why) {
        error = why;
        if (fd >= 0 && !standardInput) {
            ::close(fd);
        }
        return false;
    };
    if (fd < 0) {
        return fail(std::string("cannot read the file: ") + std::strerror(errno));
    }
    const std::string tooLarge =
        "larger than " + std::to_string(KeyScriptLimit >> 20) + " MB: not a key script";
    struct stat status {};
    // Only a regular file tells its size in advance. A failed fstat is no error, as the loop below
    // keeps the same limit.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<uint64_t>(status.st_size) > KeyScriptLimit) {
        return fail(tooLarge);
    }
    // Read in pieces, so that a pipe that never ends is refused at the limit too.
    text.clear();
    char piece[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail(std::string("cannot read the file: ") + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        // Tested before the append, so `text` never passes the limit; exactly KeyScriptLimit bytes
        // are accepted.
        if (text.size() + static_cast<size_t>(got) > KeyScriptLimit) {
            return fail(tooLarge);
        }
        text.append(piece, static_cast<size_t>(got));
    }
    if (!standardInput) {
        ::close(fd);
    }
    return true;
}

bool ParseKeyScript(std::string_view text, KeyScript& script, std::string& error) {
    if (text.starts_with(ByteOrderMark)) {
        text.remove_prefix(ByteOrderMark.size());
    }
    int64_t lastTick = 1;
    int64_t endLine = 0;  // of the "T end" line, once read
    int64_t number = 1;
    size_t written = 0;  // the events' text as the game writes it
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    for (size_t start = 0; start < text.size(); ++number) {
        const size_t newline = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, newline - start);
        start = newline + 1;
        if (line.find('\0') != std::string_view::npos) {
            return fail("a NUL byte: this is not a text file");
        }
        if (number == 1) {
            if (auto problem = ParseReplayLine(line, script)) {
                return fail(*problem);
            }
        }
        const auto words = Words(line.substr(0, line.find('#')));
        if (words.empty()) {
            continue;
        }
        if (endLine > 0) {
            return fail("after the end of the record (line " + std::to_string(endLine) +
                        "): only comments may follow it");
        }
        if (words.size() == 2 && words[1] == "end") {
            if (auto problem = ParseEnd(words[0], script.Events.empty() ? 0 : lastTick, script)) {
                return fail(*problem);
            }
            if (written + FrameTextSize(script) > KeyScriptLimit) {
                return fail(TooLargeWritten());
            }
            endLine = number;
            continue;
        }
        KeyEvent event{};
        event.Line = number;
        if (auto problem = ParseEvent(words, lastTick, event)) {
            return fail(*problem);
        }
        // "1 down 032" is written "1 down space": a file within the cap
        // may hold a record whose text is not.
        written += EventTextSize(event);
        if (written + FrameTextSize(script) > KeyScriptLimit) {
            return fail(TooLargeWritten());
        }
        lastTick = event.Tick;
        script.Events.push_back(event);
    }
    return true;
}
