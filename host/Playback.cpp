/*
 * Plays a key record through the game's Hekira functions, one tick at a time, forwards or back.
 * LoadPlayback reads the record and insists on a seed; Press turns the viewer's keys into pauses,
 * steps and speeds. Next sends the events that are due and runs a tick, keeping a copy of the
 * game's state now and then; Back restores such a copy and calls Next up to the wanted tick. The
 * position held here must move together with the game's state.
 */
#include "host/Playback.h"

#include <utility>

#include "host/RunLink.h"
#include "host/Words.h"
#include "shell/GameCore.h"

namespace {

constexpr int Fastest = 5;  // 8 times
constexpr int Normal = 2;

// Virtual-key codes of the viewer's keys.
constexpr int16_t Escape = 27, Space = 32, Left = 37, Right = 39;
constexpr int16_t Add = 107, Subtract = 109, Plus = 187, Minus = 189;  // keypad and main keys

}  // namespace

Playback::Playback(KeyScript record) : record_(std::move(record)) {
    last_ = record_.End ? *record_.End : (record_.Events.empty() ? 0 : record_.Events.back().Tick);
}

Playback::Control Playback::Press(int16_t key) {
    switch (key) {
        case Escape:
            return Control::Quit;
        case Space:
            paused_ = !paused_;
            return Control::Paused;
        case Right:
            paused_ = true;
            if (!Over()) {
                Next();
            }
            return Control::Stepped;
        case Left:
            paused_ = true;
            if (ticks_ > 0) {
                Back(ticks_ - 1);
            }
            return Control::Stepped;
        case Add:
        case Plus:
            speed_ = speed_ < Fastest ? speed_ + 1 : speed_;
            return Control::Speed;
        case Subtract:
        case Minus:
            speed_ = speed_ > 0 ? speed_ - 1 : speed_;
            return Control::Speed;
        default:
            return Control::None;
    }
}

bool Playback::Over() const {
    return closed_ || ticks_ >= last_ || HekiraEnded();
}

// Steps 0 to 5 give 1/4, 1/2, 1, 2, 4 and 8 times: step 5 is 1 << 3 over 1, step 0 is 1 over 1 <<
// 2.
int Playback::SpeedNumerator() const {
    return speed_ >= Normal ? 1 << (speed_ - Normal) : 1;
}

int Playback::SpeedDenominator() const {
    return speed_ >= Normal ? 1 : 1 << (Normal - speed_);
}

std::chrono::microseconds Playback::Period() const {
    return std::chrono::microseconds(int64_t{HekiraTickInterval()} * 1000 * SpeedDenominator() /
                                     SpeedNumerator());
}

void Playback::Next() {
    // The test of the last kept tick avoids second copies when Back runs through ticks already
    // kept.
    if (ticks_ % every_ == 0 && (kept_.empty() || kept_.back().first < ticks_)) {
        std::vector<uint8_t> state(HekiraStateSize());
        HekiraSaveState(state.data());
        kept_.emplace_back(ticks_, std::move(state));
        if (kept_.size() > MostKept) {
            // Doubling the spacing bounds the memory: from 100 to 200, ticks 0, 200 and 400 stay
            // while 100 and 300 go. Tick 0 divides by any spacing, so it stays.
            every_ *= 2;
            std::erase_if(kept_, [&](const auto& kept) { return kept.first % every_ != 0; });
        }
    }
    const int64_t tick = ticks_ + 1;
    for (; next_ < record_.Events.size() && record_.Events[next_].Tick <= tick; ++next_) {
        const KeyEvent& event = record_.Events[next_];
        switch (event.What) {
            case KeyEvent::Down:
                HekiraKeyDown(event.KeyCode, 0);
                break;
            case KeyEvent::Up:
                HekiraKeyUp(event.KeyCode, 0);
                break;
            case KeyEvent::Close:
                // The window closed between two events: this tick never ran.
                closed_ = true;
                // ticks_ stays put, and Over holds until Back clears closed_.
                return;
        }
    }
    HekiraTick();
    ticks_ = tick;
}

void Playback::Back(int64_t tick) {
    // The kept ticks rise: the last one not after `tick`. Tick 0 is always kept
    // once a tick has run.
    auto at = kept_.end();
    while (at != kept_.begin() && (at - 1)->first > tick) {
        --at;
    }
    if (at == kept_.begin()) {
        return;
    }
    --at;
    HekiraRestoreState(at->second.data(), static_cast<uint32_t>(at->second.size()));
    ticks_ = at->first;
    closed_ = false;
    next_ = 0;
    // The state of tick T was kept before the events of T + 1 were sent, so only those up to T are
    // skipped.
    while (next_ < record_.Events.size() && record_.Events[next_].Tick <= ticks_) {
        ++next_;
    }
    while (ticks_ < tick) {
        Next();
    }
}

std::optional<std::string> LoadPlayback(const std::string& value,
                                        std::optional<Playback>& playback) {
    KeyScript record;
    if (auto error = LoadRecord("--watch", value, record)) {
        return error;
    }
    if (!record.Seed) {
        return "--watch " + Printable(value, 60) +
               ": the record names no seed (its first line '# replay: --seed N')";
    }
    playback.emplace(std::move(record));
    return std::nullopt;
}
