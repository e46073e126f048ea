// The page's controllers through the same pieces the desktop uses: the page
// reads the Gamepad API and hands each pad's state here; the game's key
// events come back, merged with the keyboard's.
#include <emscripten/emscripten.h>

#include "host/Gamepads.h"

namespace {

Gamepads Merged;
// The last call's events, two numbers each: the key code, then 1 down or 0 up.
int32_t Taken[2 * std::tuple_size_v<decltype(Gamepads::Events::Items)>];

int32_t Take(const Gamepads::Events& events) {
    int32_t count = 0;
    for (const Gamepads::Event& event : events) {
        Taken[2 * count] = event.Code;
        Taken[2 * count + 1] = event.Down ? 1 : 0;
        ++count;
    }
    return count;
}

}  // namespace

extern "C" {

// Pad `pad` reads these buttons (bits in the standard mapping's order) and
// the left stick's vertical axis (-32768 up to 32767); `watching`: the
// viewer's keys. The events' count; the events in HekiraPadEvents.
EMSCRIPTEN_KEEPALIVE int32_t HekiraPadRead(int32_t pad, uint32_t buttons, int32_t stickY,
                                           int32_t watching) {
    return Take(Merged.Read(pad, {buttons, stickY}, watching ? Pad::Use::Watch : Pad::Use::Play));
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraPadGone(int32_t pad) {
    return Take(Merged.Gone(pad));
}

EMSCRIPTEN_KEEPALIVE int32_t HekiraPadAllGone(void) {
    return Take(Merged.AllGone());
}

EMSCRIPTEN_KEEPALIVE const int32_t* HekiraPadEvents(void) {
    return Taken;
}

// A key of the keyboard or the touch controls: 1 when the game is to get it.
EMSCRIPTEN_KEEPALIVE int32_t HekiraPadKeyboard(int32_t code, int32_t down) {
    return Merged.Keyboard(static_cast<int16_t>(code), down != 0) ? 1 : 0;
}

// A new game: who held what before is forgotten.
EMSCRIPTEN_KEEPALIVE void HekiraPadForget(void) {
    Merged.Forget();
}
}
