#include "host/Playback.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/RunBound.h"
#include "host/RunLink.h"
#include "host/Words.h"
#include "shell/GameCore.h"

namespace {

constexpr int Fastest = 5;  // 8 times
constexpr int Normal = 2;

// Virtual-key codes of the viewer's keys.
constexpr int16_t Escape = 27, Space = 32, End = 35, Home = 36, Left = 37, Right = 39;
constexpr int16_t Add = 107, Subtract = 109, Plus = 187, Minus = 189;  // keypad and main keys

// A tick that changed nothing shown (the still title) against one of play,
// in what running it again costs.
constexpr int64_t StillWork = 1, ShownWork = 1024;
// The spacing of the snapshots of the ticks run last, as of all at first.
constexpr int64_t RecentEvery = 64 * ShownWork;

// The caption of the label named `name`, as the window shows it.
std::string LabelCaption(const char* name) {
    HekiraLabel label;
    for (int32_t i = 0; HekiraGetLabel(i, &label); ++i) {
        if (std::strcmp(label.Name, name) == 0) {
            return label.Caption;
        }
    }
    return "";
}

}  // namespace

Playback::Playback(KeyScript record, size_t mostKeptBytes)
    : mostKeptBytes_(mostKeptBytes - mostKeptBytes / 7),
      mostRecentBytes_(mostKeptBytes / 7),
      record_(std::move(record)),
      every_(RecentEvery) {
    const auto& events = record_.Events;
    end_ = record_.End ? *record_.End : (events.empty() ? 0 : events.back().Tick);
    end_ = std::clamp<int64_t>(end_, 0, MostRunTicks);
    length_ = end_;
    // A window closed before tick C: C - 1 ticks ran.
    const auto close = std::find_if(events.begin(), events.end(),
                                    [](const KeyEvent& e) { return e.What == KeyEvent::Close; });
    if (close != events.end()) {
        length_ = std::min(length_, close->Tick - 1);
    }
    length_ = std::max<int64_t>(length_, 0);
    const auto key = std::find_if(events.begin(), events.end(),
                                  [](const KeyEvent& e) { return e.What != KeyEvent::Close; });
    if (key != events.end()) {
        firstKey_ = std::clamp<int64_t>(key->Tick - 1, 0, length_);
    }
}

Playback::Control Playback::Press(int16_t key, bool repeat) {
    if (repeat) {
        return Control::None;
    }
    switch (key) {
        case Escape:
            if (Seeking()) {
                target_.reset();  // stays where the seek got
                return Control::Seeking;
            }
            return Control::Quit;
        case Space:
            if (Over() && !Seeking()) {
                // Played out: Space plays it again from the start.
                Seek(0);
                paused_ = false;
                return Control::Seeking;
            }
            paused_ = !paused_;
            return Control::Paused;
        case Right:
            paused_ = true;
            target_.reset();
            if (!Over()) {
                Next();
            }
            return Control::Stepped;
        case Left:
            paused_ = true;
            Seek(SeekTarget() - 1);
            return Control::Seeking;
        case Home:
            Seek(firstKey_);
            return Control::Seeking;
        case End:
            Seek(length_);
            return Control::Seeking;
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
    // A run cut short by a close ends only once the close is handed over, as
    // in a straight play: the events of that last tick reach the game first.
    return closed_ || HekiraEnded() || ticks_ >= end_;
}

// Steps 0 to 5 give 1/4, 1/2, 1, 2, 4 and 8 times: step 5 is 1 << 3 over 1, step 0 is 1 over 1 <<
// 2.
int Playback::SpeedNumerator() const {
    return speed_ >= Normal ? 1 << (speed_ - Normal) : 1;
}

int Playback::SpeedDenominator() const {
    return speed_ >= Normal ? 1 : 1 << (Normal - speed_);
}

bool Playback::SetSpeed(int numerator, int denominator) {
    const int was = speed_;
    for (speed_ = 0; speed_ <= Fastest; ++speed_) {
        if (SpeedNumerator() == numerator && SpeedDenominator() == denominator) {
            return true;
        }
    }
    speed_ = was;
    return false;
}

std::chrono::microseconds Playback::Period() const {
    return std::chrono::microseconds(int64_t{HekiraTickInterval()} * 1000 * SpeedDenominator() /
                                     SpeedNumerator());
}

void Playback::Keep() {
    if (!kept_.empty() && (ticks_ <= kept_.back().Tick || work_ - kept_.back().Work < every_)) {
        return;
    }
    Kept kept{ticks_, work_, std::vector<uint8_t>(HekiraStateSize())};
    HekiraSaveState(kept.State.data());
    keptBytes_ += kept.State.size();
    kept_.push_back(std::move(kept));
    while (keptBytes_ > mostKeptBytes_ && kept_.size() > 1) {
        // Every other one goes (tick 0 stays), and those to come are spaced twice as far.
        every_ *= 2;
        size_t at = 0;
        for (size_t i = 0; i < kept_.size(); ++i) {
            if (i % 2 == 0) {
                if (at != i) {
                    kept_[at] = std::move(kept_[i]);
                }
                ++at;
            } else {
                keptBytes_ -= kept_[i].State.size();
            }
        }
        kept_.resize(at);
    }
}

void Playback::KeepRecent() {
    if (work_ - recentWork_ < RecentEvery) {
        return;
    }
    recentWork_ = work_;
    if (!kept_.empty() && kept_.back().Tick == ticks_) {
        return;  // kept along the run already
    }
    for (const Kept& near : recent_) {
        if (near.Tick == ticks_) {
            return;
        }
    }
    Kept kept{ticks_, work_, std::vector<uint8_t>(HekiraStateSize())};
    HekiraSaveState(kept.State.data());
    recentBytes_ += kept.State.size();
    recent_.push_back(std::move(kept));
    // The one farthest from here goes first.
    while (recentBytes_ > mostRecentBytes_ && recent_.size() > 1) {
        const auto far =
            std::max_element(recent_.begin(), recent_.end(), [&](const Kept& a, const Kept& b) {
                return std::abs(a.Tick - ticks_) < std::abs(b.Tick - ticks_);
            });
        recentBytes_ -= far->State.size();
        recent_.erase(far);
    }
}

void Playback::Next() {
    if (Over()) {
        return;
    }
    Keep();
    KeepRecent();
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
                paused_ = true;
                return;
        }
    }
    const uint32_t before = HekiraChanges();
    HekiraTick();
    ticks_ = tick;
    work_ += HekiraChanges() != before ? ShownWork : StillWork;
    if (HekiraEnded()) {
        length_ = std::min(length_, ticks_);
    }
    // Played out, it waits on its last frame; Space plays it again.
    paused_ = paused_ || Over();
}

void Playback::Seek(int64_t tick) {
    tick = std::clamp<int64_t>(tick, 0, length_);
    target_.reset();
    // The last snapshot not after `tick`; from it unless the ticks run so
    // far are nearer.
    auto found = std::upper_bound(kept_.begin(), kept_.end(), tick,
                                  [](int64_t t, const Kept& k) { return t < k.Tick; });
    const Kept* at = found != kept_.begin() ? &*(found - 1) : nullptr;
    for (const Kept& near : recent_) {
        if (near.Tick <= tick && (!at || near.Tick > at->Tick)) {
            at = &near;
        }
    }
    if (at) {
        if (tick < ticks_ || at->Tick > ticks_) {
            HekiraRestoreState(at->State.data(), static_cast<uint32_t>(at->State.size()));
            ticks_ = at->Tick;
            work_ = at->Work;
            recentWork_ = work_;
            closed_ = false;
            next_ = static_cast<size_t>(
                std::upper_bound(record_.Events.begin(), record_.Events.end(), ticks_,
                                 [](int64_t t, const KeyEvent& e) { return t < e.Tick; }) -
                record_.Events.begin());
        }
    }
    if (tick != ticks_ || (tick == length_ && !Over())) {
        target_ = tick;
    }
}

bool Playback::Continue(std::chrono::microseconds budget) {
    if (!target_) {
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const auto stop = Clock::now() + budget;
    while (ticks_ < *target_ && !Over()) {
        Next();
        if (Clock::now() >= stop) {
            break;
        }
    }
    if (ticks_ < *target_ && !Over()) {
        return false;
    }
    // At the end of a run cut short by a close: the close too, as a
    // straight play hands it over.
    if (*target_ == length_ && !Over()) {
        Next();
    }
    target_.reset();
    return true;
}

std::string Playback::Status() const {
    const std::string of = " of " + std::to_string(length_);
    if (Seeking()) {
        return "seeking tick " + std::to_string(*target_) + of + ", at " + std::to_string(ticks_);
    }
    if (Over()) {
        return "the end at tick " + std::to_string(ticks_) + of + ": distance " +
               LabelCaption("lblPosition") + ", score " + LabelCaption("lblScore");
    }
    const int n = SpeedNumerator(), d = SpeedDenominator();
    return "tick " + std::to_string(ticks_) + of + ", " + (paused_ ? "paused" : "playing") +
           " at " + std::to_string(n) + (d > 1 ? "/" + std::to_string(d) : "") + "x";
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
