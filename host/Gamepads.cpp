/*
 * Turns snapshots of each pad into key downs and ups by comparing them with the snapshot before.
 * Read finds the buttons that changed, KeyOf picks the key for a press, and Press and Release
 * count the holders in `keys_`, which Keyboard shares, so an up goes out only when the last holder
 * lets go. `pads_` remembers which key each button took, because the use or the scene may change
 * before its release.
 */
#include "host/Gamepads.h"

#include "scenes/SCENE_TITLE.h"
#include "shell/Common.h"

namespace {

constexpr int16_t Up = 38, Space = 32, Escape = 27, Left = 37, Right = 39;
constexpr int16_t Faster = 107, Slower = 109;  // the keypad's + and -

// The key a button takes when pressed; 0 for none.
int16_t KeyOf(int button, Pad::Use use) {
    const uint32_t bit = 1u << button;
    if (use == Pad::Use::Watch) {
        switch (bit) {
            case Pad::South:
                return Space;
            case Pad::DpadLeft:
                return Left;
            case Pad::DpadRight:
                return Right;
            case Pad::LeftShoulder:
                return Slower;
            case Pad::RightShoulder:
                return Faster;
            case Pad::East:
            case Pad::Back:
                return Escape;
            default:
                return 0;
        }
    }
    switch (bit) {
        case Pad::DpadUp:
            return Up;
        case Pad::South:
            return Space;
        case Pad::East:
        case Pad::Back:
            return Escape;
        case Pad::Start:
            // Start starts a game; in the middle of one it would be a jump.
            return Common::Scene == SCENE_TITLE::Number ? Space : 0;
        default:
            return 0;
    }
}

constexpr int StickSlot = Pad::ButtonCount;

}  // namespace

Gamepads::Holding* Gamepads::Find(int16_t code) {
    for (Holding& key : keys_) {
        if (key.Code == code) {
            return &key;
        }
    }
    return nullptr;
}

bool Gamepads::HeldByAny(const Holding& key) const {
    if (key.Keyboard) {
        return true;
    }
    for (const uint8_t buttons : key.ByPad) {
        if (buttons) {
            return true;
        }
    }
    return false;
}

bool Gamepads::Keyboard(int16_t code, bool down) {
    Holding* key = Find(code);
    // No pad can hold a key outside the table, so it passes straight through.
    if (!key) {
        return true;
    }
    // Stored before HeldByAny looks, or the keyboard's own hold would block its up.
    key->Keyboard = down;
    return down || !HeldByAny(*key);
}

void Gamepads::Press(int pad, int16_t code, Events& out) {
    Holding* key = Find(code);
    // A button without a key has code 0, which is not in the table, so it sends nothing.
    if (!key) {
        return;
    }
    // A count, not a flag: with East and Back both down Escape stands at 2, and letting one go
    // leaves it held.
    ++key->ByPad[static_cast<size_t>(pad)];
    // Another device holding it already: a press all the same, as an
    // auto-repeat of the keyboard is.
    out.Add({code, true});
}

void Gamepads::Release(int pad, int16_t code, Events& out) {
    Holding* key = Find(code);
    // The count is unsigned, so taking one from 0 would wrap to 255 and leave the key held.
    if (!key || key->ByPad[static_cast<size_t>(pad)] == 0) {
        return;
    }
    --key->ByPad[static_cast<size_t>(pad)];
    if (!HeldByAny(*key)) {
        out.Add({code, false});
    }
}

Gamepads::Events Gamepads::Read(int pad, const Pad::State& state, Pad::Use use) {
    Events out;
    if (pad < 0 || pad >= MostPads) {
        return out;
    }
    PadKeys& keys = pads_[static_cast<size_t>(pad)];
    // Up is negative: -16384 counts as pushed, -16383 does not. Under Watch this is false, so a
    // stick held across the change lets go of Up.
    const bool stick = use == Pad::Use::Play && state.StickY <= -Pad::StickDeadZone;
    const uint32_t now = state.Buttons & ((1u << Pad::ButtonCount) - 1);
    // With buttons 0b011 before and 0b110 now, released is 0b001 and pressed is 0b100.
    const uint32_t released = keys.Buttons & ~now, pressed = now & ~keys.Buttons;
    // What let go first, then what pressed: a button swapped for another
    // between two reads is never both at once.
    for (int b = 0; b < Pad::ButtonCount; ++b) {
        if (released & (1u << b)) {
            // Uses the remembered key: Start pressed on the title took Space, but asking KeyOf
            // during the game would give 0 and leave Space down.
            Release(pad, keys.Held[static_cast<size_t>(b)], out);
            keys.Held[static_cast<size_t>(b)] = 0;
        }
    }
    if (keys.Stick && !stick) {
        Release(pad, keys.Held[StickSlot], out);
        keys.Held[StickSlot] = 0;
    }
    for (int b = 0; b < Pad::ButtonCount; ++b) {
        if (pressed & (1u << b)) {
            const int16_t code = KeyOf(b, use);
            keys.Held[static_cast<size_t>(b)] = code;
            Press(pad, code, out);
        }
    }
    if (stick && !keys.Stick) {
        keys.Held[StickSlot] = Up;
        Press(pad, Up, out);
    }
    keys.Buttons = now;
    keys.Stick = stick;
    return out;
}

Gamepads::Events Gamepads::Gone(int pad) {
    // Read as a pad with nothing held: each button it held lets go.
    return Read(pad, Pad::State{}, Pad::Use::Play);
}

Gamepads::Events Gamepads::AllGone() {
    Events out;
    for (int pad = 0; pad < MostPads; ++pad) {
        // Nothing is pressed here, so each key goes up at most once and the events of all pads fit
        // in `out`.
        for (const Event& event : Gone(pad)) {
            out.Add(event);
        }
    }
    return out;
}

void Gamepads::Forget() {
    for (Holding& key : keys_) {
        key.Keyboard = false;
        key.ByPad = {};
    }
    // Buttons and Stick stay as last read, so a button still down is not taken for a new press;
    // with its key cleared, its later release sends nothing.
    for (PadKeys& keys : pads_) {
        keys.Held = {};
    }
}
