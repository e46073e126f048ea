// Game controllers through XInput, loaded when the game starts (xinput1_4.dll,
// else xinput9_1_0.dll): a Windows without either plays on the keyboard
// alone. Read once a tick into the game's keys (host/Gamepads.h).
#pragma once

#include <cstdint>

#include "host/Gamepads.h"

class Controllers {
public:
    Controllers();
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;

    static constexpr int Slots = 4;  // XInput's

    // XInput slot `slot` (0 to 3) read now: the keys its changes mean; a
    // slot that went empty lets go of its keys.
    Gamepads::Events Read(int slot, Pad::Use use);
    // The window lost the focus: every controller lets go.
    Gamepads::Events LetGo();
    // A key from the keyboard: true when the game is to get it.
    bool Keyboard(int16_t code, bool down) { return merged_.Keyboard(code, down); }

private:
    using GetState = unsigned long(__stdcall*)(unsigned long, void*);
    GetState getState_ = nullptr;
    bool connected_[Slots] = {};
    Gamepads merged_;
};
