// Watching a record in a window: the record's events handed to the game tick
// by tick, at the game's speed or one the viewer picks. The viewer's keys
// steer the playback and never reach the game: Space pauses and goes on,
// Right runs one tick and Left goes one tick back (both pause), + and -
// double and halve the speed (1/4 to 8 times), Home goes to the tick before
// the run's first key, End to the run's end, Esc stops a seek or ends.
// Auto-repeated key-downs do nothing: a held Space pauses once.
//
// Going back restores the nearest snapshot of the game kept on the way and
// runs on from it. A seek runs in slices of a few milliseconds (Continue), so
// that a host stays responsive, can show how far a long seek has got, and
// lets another seek or Esc cut it short. Every host, the page included,
// runs this one playback with the same snapshot bound.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/KeyScript.h"

class Playback {
public:
    // `mostKeptBytes`: the snapshots' bound; only a test asks for another.
    explicit Playback(KeyScript record, size_t mostKeptBytes = MostKeptBytes);

    uint32_t Seed() const { return record_.Seed.value_or(0); }
    const KeyScript& Record() const { return record_; }

    enum class Control {
        None,     // of no concern to the playback
        Quit,     // Esc: the viewer is done
        Speed,    // the period changed
        Paused,   // paused or going on
        Stepped,  // one tick ran
        Seeking   // a seek began or stopped: Continue() runs it
    };
    // A key-down the viewer pressed (a Windows virtual-key code); `repeat`
    // for the auto-repeat of a held key.
    Control Press(int16_t key, bool repeat = false);

    bool Paused() const { return paused_; }
    bool Playing() const { return !paused_ && !Over() && !Seeking(); }
    // The record has played out: its last tick ran, its window was closed
    // before the next tick, or the game ended in it. The window then stays
    // on its last frame, paused.
    bool Over() const;

    // Time between two ticks at the speed chosen.
    std::chrono::microseconds Period() const;
    // The speed as a fraction of the game's: 1/4 is {1, 4}.
    int SpeedNumerator() const;
    int SpeedDenominator() const;
    // Picks a speed of its own (1/4, 1/2, 1, 2, 4 or 8 times); false for another.
    bool SetSpeed(int numerator, int denominator);

    // Ticks run so far.
    int64_t Ticks() const { return ticks_; }
    // The run's ticks: its end line's (or last event's), or fewer where the
    // playback has found it ending earlier (a close, the game's end).
    int64_t Length() const { return length_; }
    // The tick before the one whose events hold the record's first key
    // event: where a run that starts on a long still title gets going.
    int64_t FirstKey() const { return firstKey_; }
    // The events before the next tick, then the tick itself.
    void Next();

    // Goes to `tick` (within 0 .. Length()), paused. What the snapshots
    // reach is restored now; the ticks from there run in Continue().
    void Seek(int64_t tick);
    bool Seeking() const { return target_.has_value(); }
    int64_t SeekTarget() const { return target_.value_or(ticks_); }
    // Runs the seek on for about `budget` (one tick more at most); true
    // once there is no seek left to run.
    bool Continue(std::chrono::microseconds budget);
    // The slice a host gives Continue() between two looks at its events.
    static constexpr std::chrono::milliseconds Slice{10};

    // The playback's state in words, for a caption or a status line: "tick
    // 25 of 174, playing at 2x", "seeking tick 900 of 5000: at 412", "the
    // end at tick 174: distance 1234, score 100".
    std::string Status() const;

    // The snapshots kept: how many and their bytes, all told.
    size_t KeptCount() const { return kept_.size() + recent_.size(); }
    size_t KeptBytes() const { return keptBytes_ + recentBytes_; }
    // At most this many bytes of snapshots are kept, on every host. Six
    // sevenths go to those along the whole run: beyond their share, every
    // other one goes and the spacing doubles. A seventh goes to those of the
    // ticks run last, spaced as at first, the farthest from where the
    // playback is going first: going back a little from where a long seek
    // landed stays quick.
    static constexpr size_t MostKeptBytes = 14u << 20;

private:
    size_t mostKeptBytes_;
    size_t mostRecentBytes_;
    void Keep();
    void KeepRecent();

    struct Kept {
        int64_t Tick;
        int64_t Work;  // work_ when it was taken
        std::vector<uint8_t> State;
    };

    KeyScript record_;
    // The most ticks the record lets run: its end line's, else its last
    // event's (a close there: one fewer run, the close handed over after).
    int64_t end_;
    int64_t length_;
    int64_t firstKey_ = 0;
    size_t next_ = 0;
    int64_t ticks_ = 0;
    // Ticks that changed what the window shows, so far: a tick of the still
    // title costs next to nothing to run again, one of play about a tenth
    // of a millisecond, so the snapshots are spaced by these.
    int64_t work_ = 0;
    bool paused_ = false;
    bool closed_ = false;
    int speed_ = 2;  // in 1/4, 1/2, 1, 2, 4, 8
    std::optional<int64_t> target_;
    // The whole game after every `every_` of work, from tick 0 (at first
    // every 64 ticks of play): a few tens of KB each.
    int64_t every_;
    std::vector<Kept> kept_;
    size_t keptBytes_ = 0;
    std::vector<Kept> recent_;
    size_t recentBytes_ = 0;
    int64_t recentWork_ = 0;
};

// The record that "--watch VALUE" names (a file, "-" or a link), read and
// found to name its seed, into `playback`; else what is wrong with it.
std::optional<std::string> LoadPlayback(const std::string& value,
                                        std::optional<Playback>& playback);
