// The page's watching and the page's own record, by the code every other
// host uses: the playback (its snapshots, their bound, the viewer's keys,
// seeks in slices) and the record writer behind "download this game" and
// "share this run". The page keeps only its timer, its controls and its
// pictures.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "host/Playback.h"
#include "host/RunLink.h"
#include "shell/GameCore.h"
#include "web/Records.h"

namespace {

std::optional<Playback> playback;
KeyScript played;  // the game being played in the page
std::string problem;
std::string made;  // the last text handed out

// A tick from the page: a whole number a record can hold, else -1.
int64_t WholeTick(double tick) {
    return tick >= 0 && tick <= 9007199254740992.0 ? static_cast<int64_t>(tick) : -1;
}

const char* Link(const KeyScript& record, const char* site) {
    problem.clear();
    const std::string_view address = site && *site ? std::string_view(site) : DefaultSite;
    if (auto why = MakeRunLink(record, address, made)) {
        problem = *why;
        return nullptr;
    }
    return made.c_str();
}

}  // namespace

extern "C" {

// Watches the record last read: a fresh game on its seed, played back from
// tick 0. Returns 0 when the record names no seed (nothing changes then).
EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchOpen(void) {
    KeyScript& record = RecordRead();
    if (!record.Seed) {
        return 0;
    }
    playback.reset();  // its snapshots go before the next run's come
    HekiraStart(*record.Seed);
    playback.emplace(std::move(record));
    record = KeyScript{};
    return 1;
}

// Done watching: the playback and its snapshots go.
EMSCRIPTEN_KEEPALIVE void HekiraWatchClose(void) {
    playback.reset();
}

// A key-down of the viewer's (a virtual-key code): what it did, as
// Playback::Control counts (0 nothing, 1 quit, 2 speed, 3 paused, 4 stepped,
// 5 seeking).
EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchPress(int32_t key, int32_t repeat) {
    return playback ? static_cast<int32_t>(playback->Press(static_cast<int16_t>(key), repeat != 0))
                    : 0;
}

// One tick of the playback, if it is playing.
EMSCRIPTEN_KEEPALIVE void HekiraWatchNext(void) {
    if (playback && playback->Playing()) {
        playback->Next();
    }
}

EMSCRIPTEN_KEEPALIVE void HekiraWatchSeek(double tick) {
    if (playback && !std::isnan(tick)) {
        playback->Seek(static_cast<int64_t>(std::fmax(-1.0, std::fmin(tick, 9007199254740992.0))));
    }
}

// A slice of the seek, of at most about `ms`; 1 once no seek is left.
EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchContinue(double ms) {
    if (!playback) {
        return 1;
    }
    const double bounded = std::isnan(ms) ? 0 : std::fmax(0, std::fmin(ms, 1000));
    return playback->Continue(std::chrono::microseconds(static_cast<int64_t>(bounded * 1000)));
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchSetSpeed(int32_t numerator, int32_t denominator) {
    return playback && playback->SetSpeed(numerator, denominator);
}

// The playback's state; ticks as doubles, which hold every tick a run may have.
EMSCRIPTEN_KEEPALIVE double HekiraWatchTicks(void) {
    return playback ? static_cast<double>(playback->Ticks()) : 0;
}
EMSCRIPTEN_KEEPALIVE double HekiraWatchLength(void) {
    return playback ? static_cast<double>(playback->Length()) : 0;
}
EMSCRIPTEN_KEEPALIVE double HekiraWatchSeekTarget(void) {
    return playback ? static_cast<double>(playback->SeekTarget()) : 0;
}
EMSCRIPTEN_KEEPALIVE double HekiraWatchPeriod(void) {
    return playback ? static_cast<double>(playback->Period().count()) / 1000 : 60;
}
EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchSpeedNumerator(void) {
    return playback ? playback->SpeedNumerator() : 1;
}
EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchSpeedDenominator(void) {
    return playback ? playback->SpeedDenominator() : 1;
}
// Bits: 1 paused, 2 playing, 4 over, 8 seeking.
EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchFlags(void) {
    if (!playback) {
        return 0;
    }
    return (playback->Paused() ? 1 : 0) | (playback->Playing() ? 2 : 0) |
           (playback->Over() ? 4 : 0) | (playback->Seeking() ? 8 : 0);
}
EMSCRIPTEN_KEEPALIVE double HekiraWatchKeptBytes(void) {
    return playback ? static_cast<double>(playback->KeptBytes()) : 0;
}
EMSCRIPTEN_KEEPALIVE int32_t HekiraWatchKeptCount(void) {
    return playback ? static_cast<int32_t>(playback->KeptCount()) : 0;
}

// The watched run's link on `site`; null, with the reason in
// HekiraRecordProblem(), when it cannot be made. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* HekiraWatchLink(const char* site) {
    if (!playback) {
        problem = "no run is being watched";
        return nullptr;
    }
    return Link(playback->Record(), site);
}

// The watched run as a record's text. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* HekiraWatchText(void) {
    made = playback ? KeyScriptText(playback->Record()) : "";
    return made.c_str();
}

// The page's game: a new record on `seed`, and each key event as it comes,
// before tick `tick`.
EMSCRIPTEN_KEEPALIVE void HekiraGameBegin(uint32_t seed) {
    played = KeyScript{};
    played.Seed = seed;
}

EMSCRIPTEN_KEEPALIVE void HekiraGameKey(double tick, int32_t down, int32_t key) {
    const int64_t at = WholeTick(tick);
    if (at < 1 || (!played.Events.empty() && at < played.Events.back().Tick)) {
        return;  // not a tick of this game's, in order
    }
    played.Events.push_back(
        {at, down ? KeyEvent::Down : KeyEvent::Up, static_cast<int16_t>(key), 0});
}

// The game so far, `ticks` ticks played, as a record's text, as the desktop
// writes one. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* HekiraGameText(double ticks) {
    played.End = std::max<int64_t>(0, WholeTick(ticks));
    made = KeyScriptText(played);
    played.End.reset();
    return made.c_str();
}

// The game so far as a link on `site`; null, with the reason in
// HekiraRecordProblem(), when it cannot be made.
EMSCRIPTEN_KEEPALIVE const char* HekiraGameLink(const char* site, double ticks) {
    played.End = std::max<int64_t>(0, WholeTick(ticks));
    const char* link = Link(played, site);
    played.End.reset();
    return link;
}

EMSCRIPTEN_KEEPALIVE const char* HekiraRecordProblem(void) {
    return problem.c_str();
}

// The playback's state in words, as the desktop's title bar has it.
EMSCRIPTEN_KEEPALIVE const char* HekiraWatchStatus(void) {
    made = playback ? playback->Status() : "";
    return made.c_str();
}
}
