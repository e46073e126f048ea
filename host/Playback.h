// Watching a record in a window: the record's events handed to the game tick
// by tick, at the game's speed or one the viewer picks. The viewer's keys
// steer the playback and never reach the game: Space pauses and goes on,
// Right runs one tick and Left goes one tick back (both pause), + and -
// double and halve the speed (1/4 to 8 times), Esc ends. Going back restores
// the nearest snapshot of the game kept on the way and runs on from it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/KeyScript.h"

class Playback {
public:
    explicit Playback(KeyScript record);

    uint32_t Seed() const { return record_.Seed.value_or(0); }

    enum class Control {
        None,    // of no concern to the playback
        Quit,    // Esc: the viewer is done
        Speed,   // the period changed
        Paused,  // paused or going on
        Stepped  // one tick ran
    };
    // A key the viewer pressed (a Windows virtual-key code).
    Control Press(int16_t key);

    bool Paused() const { return paused_; }
    bool Playing() const { return !paused_ && !Over(); }
    // The record has played out: its last tick ran, its window was closed,
    // or the game ended in it. The window then stays on its last frame.
    bool Over() const;

    // Time between two ticks at the speed chosen.
    std::chrono::microseconds Period() const;
    // The speed as a fraction of the game's: 1/4 is {1, 4}.
    int SpeedNumerator() const;
    int SpeedDenominator() const;

    // Ticks run so far.
    int64_t Ticks() const { return ticks_; }
    // The events before the next tick, then the tick itself.
    void Next();

private:
    // Back to tick `tick`, before the ticks run so far.
    void Back(int64_t tick);

    KeyScript record_;
    int64_t last_;  // the record's last tick
    size_t next_ = 0;
    int64_t ticks_ = 0;
    bool paused_ = false;
    bool closed_ = false;
    int speed_ = 2;  // in 1/4, 1/2, 1, 2, 4, 8
    // The whole game after ticks 0, every_, 2 every_...: about 45 KB each, at
    // most MostKept of them; beyond, every other one goes and every_ doubles.
    static constexpr size_t MostKept = 200;
    int64_t every_ = 100;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> kept_;
};

// The record that "--watch VALUE" names (a file, "-" or a link), read and
// found to name its seed, into `playback`; else what is wrong with it.
std::optional<std::string> LoadPlayback(const std::string& value,
                                        std::optional<Playback>& playback);
