// Game controllers as the game's three keys, the same on every host: each
// host reads its pads (SDL's game controllers, the browser's Gamepad API,
// XInput) into the standard layout below and hands the state here; what
// comes out is the very key downs and ups the keyboard sends, so the game and
// its record never know a pad from the keyboard.
//
// Play: d-pad up or the left stick pushed up past half way holds Up; the
// south face button (A, cross) is Space; the east one (B, circle) and Back
// are Esc; Start is Space on the title. Watching a record: A plays and
// pauses (Space), the d-pad's left and right step (Left, Right), the
// shoulder buttons halve and double the speed (-, +), B and Back end (Esc).
//
// The keyboard and every pad are one: a key goes down whenever a device
// presses it, and up only when no device holds it any more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Pad {

// Buttons of the standard layout, as bits; the browser's standard mapping
// numbers them in this order.
enum Button : uint32_t {
    South = 1u << 0,
    East = 1u << 1,
    West = 1u << 2,
    North = 1u << 3,
    LeftShoulder = 1u << 4,
    RightShoulder = 1u << 5,
    LeftTrigger = 1u << 6,
    RightTrigger = 1u << 7,
    Back = 1u << 8,
    Start = 1u << 9,
    LeftStick = 1u << 10,
    RightStick = 1u << 11,
    DpadUp = 1u << 12,
    DpadDown = 1u << 13,
    DpadLeft = 1u << 14,
    DpadRight = 1u << 15,
    Guide = 1u << 16,
};
constexpr int ButtonCount = 17;

// Pushed up this far or more (of 32767), the left stick holds Up.
constexpr int StickDeadZone = 16384;

struct State {
    uint32_t Buttons = 0;  // Button bits held
    int32_t StickY = 0;    // the left stick, -32768 (up) to 32767 (down)
};

// What a press means: the game's keys or the viewer's.
enum class Use { Play, Watch };

}  // namespace Pad

class Gamepads {
public:
    // Pads told apart at once; a host's further pads are not read.
    static constexpr int MostPads = 16;

    struct Event {
        int16_t Code;  // Windows virtual-key code
        bool Down;
    };
    // The events of one call, in the order the game takes them: at most a
    // release and a press for each button and the stick.
    struct Events {
        std::array<Event, 2 * Pad::ButtonCount + 2> Items{};
        int Count = 0;
        void Add(const Event& event) {
            if (Count < static_cast<int>(Items.size())) {
                Items[static_cast<size_t>(Count++)] = event;
            }
        }
        const Event* begin() const { return Items.data(); }
        const Event* end() const { return Items.data() + Count; }
    };

    // A key from the keyboard (or anything else of the host's that is not a
    // pad): true when the game is to get it. A down always is (the
    // keyboard's auto-repeats too); an up only when no pad holds the key.
    bool Keyboard(int16_t code, bool down);

    // Pad `pad` (0 to MostPads - 1) reads `state` now. A button pressed
    // takes its key as `use` and the scene then say (Start is Space only on
    // the title) and lets go of that key when released, whatever happened
    // in between.
    Events Read(int pad, const Pad::State& state, Pad::Use use);

    // The pad has gone (unplugged, or the window lost the focus): what it
    // held is let go. It reads as a pad with nothing held from now on.
    Events Gone(int pad);
    // Every pad gone at once.
    Events AllGone();

    // Forgets who holds what, with no events: the game it fed is over.
    // Buttons held now take a key only when pressed again.
    void Forget();

private:
    // The key each button (and the stick, the last) of a pad holds; 0 none.
    struct PadKeys {
        std::array<int16_t, Pad::ButtonCount + 1> Held{};
        uint32_t Buttons = 0;  // as last read
        bool Stick = false;    // pushed up, as last read
    };
    std::array<PadKeys, MostPads> pads_{};

    // Who holds each of the keys a pad can press.
    struct Holding {
        int16_t Code;
        bool Keyboard;
        std::array<uint8_t, MostPads> ByPad;  // buttons of each pad that hold it
    };
    std::array<Holding, 7> keys_{{{38, false, {}},
                                  {32, false, {}},
                                  {27, false, {}},
                                  {37, false, {}},
                                  {39, false, {}},
                                  {107, false, {}},
                                  {109, false, {}}}};
    Holding* Find(int16_t code);
    bool HeldByAny(const Holding& key) const;
    void Press(int pad, int16_t code, Events& out);
    void Release(int pad, int16_t code, Events& out);
};
