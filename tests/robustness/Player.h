// A random player: from its seed it picks a way of playing for the whole run
// and then, tick by tick, the key events that reach the window before the tick.
// It looks at the game as it stands, so a replay feeds its recorded events
// instead of asking it again.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

struct PlayerEvent {
    enum Kind : uint8_t { Down, Up, Close };
    Kind What;
    int16_t KeyCode;  // Windows virtual-key code; unused for Close
    int16_t Shift;    // 1 while Shift is held
};

class Player {
public:
    enum class Style {
        Pilot,   // flies the corridor, jumps now and then, seldom leaves
        Holder,  // long holds and long releases of the up arrow and the space bar
        Masher,  // any key, any time: repeats, taps shorter than a tick, Esc
    };

    explicit Player(uint64_t seed);

    Style Way() const { return style_; }
    const char* WayName() const;

    // The events before tick `tick`, appended to `events`. A Close ends the run.
    void Next(int64_t tick, std::vector<PlayerEvent>& events);

private:
    std::mt19937_64 random_;
    Style style_;
    int64_t closeTick_;
    double escRate_;    // chance per tick of an Esc press
    double noiseRate_;  // chance per tick of a press of some other key
    std::array<bool, 256> held_{};
    int64_t upUntil_ = 0;  // Holder: the tick at which the up arrow changes
    int64_t spaceUntil_ = 0;
    int64_t spaceRelease_ = 0;  // Pilot: the tick at which a jump's space bar goes up

    bool Chance(double p);
    int64_t Between(int64_t low, int64_t high);
    void Press(int16_t key, std::vector<PlayerEvent>& events);
    void Release(int16_t key, std::vector<PlayerEvent>& events);
    void Hold(int16_t key, bool down, std::vector<PlayerEvent>& events);
    void Noise(std::vector<PlayerEvent>& events);
    void Pilot(int64_t tick, std::vector<PlayerEvent>& events);
    void Holder(int64_t tick, std::vector<PlayerEvent>& events);
};
