// The page's one reader of records: a record file's text or a run link read
// by the very code the replay tool reads them with, held here for watching,
// its events fed to the game tick by tick, and a record's link made.
// Watching it is PlaybackEntry.cpp's.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "host/KeyScript.h"
#include "host/RunLink.h"
#include "shell/GameCore.h"
#include "web/Records.h"

namespace {

KeyScript record;
std::string problem;
int32_t problemLine;
std::string made;  // the last link handed out

}  // namespace

KeyScript& RecordRead() {
    return record;
}

extern "C" {

// Reads `size` bytes (a record file as it is, or a link) as the record to
// watch. Returns 1; or 0, keeping the record it had, and the reason in
// HekiraRecordError() (the line in HekiraRecordErrorLine() for a file).
EMSCRIPTEN_KEEPALIVE int32_t HekiraRecordRead(const char* bytes, uint32_t size) {
    problem.clear();
    problemLine = 0;
    if (size > KeyScriptLimit) {
        problem = "larger than " + std::to_string(KeyScriptLimit >> 20) + " MB: not a record";
        return 0;
    }
    const std::string_view text(bytes ? bytes : "", bytes ? size : 0);
    KeyScript read;
    // A line holds one event at most: room for them all at once, where
    // growing one by one would hold the old and the new room together,
    // about three times the events' own bytes at the peak, in a memory that
    // never shrinks.
    if (!HoldsLink(text)) {
        read.Events.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    }
    if (!ParseRecord(text, read, problem)) {
        // "line N: ...". Read without sscanf, which would bring the whole of
        // scanf into the module (10 KB of the page's download).
        if (problem.starts_with("line ")) {
            const char* end = problem.data() + problem.size();
            const auto [stop, error] = std::from_chars(problem.data() + 5, end, problemLine);
            if (error != std::errc() || stop == end || *stop != ':') {
                problemLine = 0;
            }
        }
        return 0;
    }
    record = std::move(read);
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* HekiraRecordError(void) {
    return problem.c_str();
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraRecordErrorLine(void) {
    return problemLine;
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraRecordHasSeed(void) {
    return record.Seed.has_value();
}

EMSCRIPTEN_KEEPALIVE uint32_t HekiraRecordSeed(void) {
    return record.Seed.value_or(0);
}

// The ticks the run played: its end line's, else its last event's tick.
EMSCRIPTEN_KEEPALIVE double HekiraRecordEnd(void) {
    if (record.End) {
        return static_cast<double>(*record.End);
    }
    return record.Events.empty() ? 0.0 : static_cast<double>(record.Events.back().Tick);
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraRecordEventCount(void) {
    return static_cast<int32_t>(record.Events.size());
}

// Event `index`: its tick, its kind (0 down, 1 up, 2 close) and key code;
// -1 outside the record.
EMSCRIPTEN_KEEPALIVE double HekiraRecordEventTick(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < record.Events.size()
               ? static_cast<double>(record.Events[static_cast<size_t>(index)].Tick)
               : -1.0;
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraRecordEventKind(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < record.Events.size()
               ? static_cast<int32_t>(record.Events[static_cast<size_t>(index)].What)
               : -1;
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraRecordEventKey(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < record.Events.size()
               ? record.Events[static_cast<size_t>(index)].KeyCode
               : -1;
}

// Hands the game the record's events of tick `tick`, those it handles
// before that tick runs. Returns 1 when one of them closes the window: the
// run ends there and the tick does not run. Any tick, in any order, so that
// a host may restore a snapshot and feed on from there.
EMSCRIPTEN_KEEPALIVE int32_t HekiraRecordFeed(double tick) {
    // Only whole ticks that a record can hold: NaN or an infinity (what an
    // undefined argument becomes) would trap in the conversion.
    if (!(tick >= 1 && tick <= 9007199254740992.0)) {
        return 0;
    }
    const auto t = static_cast<int64_t>(tick);
    auto at = std::lower_bound(record.Events.begin(), record.Events.end(), t,
                               [](const KeyEvent& e, int64_t v) { return e.Tick < v; });
    for (; at != record.Events.end() && at->Tick == t; ++at) {
        switch (at->What) {
            case KeyEvent::Down:
                HekiraKeyDown(at->KeyCode, 0);
                break;
            case KeyEvent::Up:
                HekiraKeyUp(at->KeyCode, 0);
                break;
            case KeyEvent::Close:
                return 1;
        }
    }
    return 0;
}

// The record's run link on `site` (null or empty: http://127.0.0.1:8080/);
// null, with the reason in HekiraRecordError(), when it cannot be made.
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* HekiraRecordLink(const char* site) {
    problem.clear();
    problemLine = 0;
    const std::string_view address = site && *site ? std::string_view(site) : DefaultSite;
    if (auto why = MakeRunLink(record, address, made)) {
        problem = *why;
        return nullptr;
    }
    return made.c_str();
}
}
