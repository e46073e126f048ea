// The game controllers SDL knows (its GameController API and mapping
// database, with SDL_GAMECONTROLLERCONFIG or SDL_GAMECONTROLLERCONFIG_FILE
// for others), read from SDL's events into the game's keys.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <span>

#include "host/Gamepads.h"

class Pads {
public:
    // Starts SDL's controllers; without them (no joystick support here) the
    // game plays on the keyboard alone, and this reads nothing.
    Pads();
    ~Pads();
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;

    // The keys an SDL event means, from a controller, or from its coming
    // and going, or from the window losing the focus (which lets go of
    // every controller's keys, as of the keyboard's) and having it again
    // (when what is held counts as pressed, as the keyboard's keys do).
    // Valid until the next call.
    std::span<const Gamepads::Event> Take(const SDL_Event& event, Pad::Use use);

    // A key from the keyboard: true when the game is to get it.
    bool Keyboard(int16_t code, bool down) { return merged_.Keyboard(code, down); }

private:
    int SlotOf(SDL_JoystickID id) const;
    std::span<const Gamepads::Event> Keep(const Gamepads::Events& events);

    bool started_ = false;
    struct Slot {
        SDL_GameController* Controller = nullptr;
        SDL_JoystickID Id = -1;
        Pad::State State;
    };
    std::array<Slot, Gamepads::MostPads> slots_{};
    Gamepads merged_;
    // What the last call took: at most every slot's events of one read.
    std::array<Gamepads::Event,
               Gamepads::MostPads * std::tuple_size_v<decltype(Gamepads::Events::Items)>>
        taken_{};
};
