// SDL's keys in the game's terms: Windows virtual-key codes and the Windows
// shift mask, as the form's KeyDown and KeyUp take them.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace KeyMap {

constexpr int16_t ShiftMask = 1;
constexpr int16_t CtrlMask = 2;
constexpr int16_t AltMask = 4;

// The keys with a virtual-key code of their own, besides letters, digits,
// function keys and the keypad's digits, which come in runs.
struct NamedKey {
    SDL_Keycode Key;
    int16_t Code;
};
inline constexpr NamedKey NamedKeys[] = {
    {SDLK_BACKSPACE, 8},       // VK_BACK
    {SDLK_TAB, 9},             // VK_TAB
    {SDLK_RETURN, 13},         // VK_RETURN
    {SDLK_KP_ENTER, 13},       // VK_RETURN
    {SDLK_LSHIFT, 16},         // VK_SHIFT
    {SDLK_RSHIFT, 16},         // VK_SHIFT
    {SDLK_LCTRL, 17},          // VK_CONTROL
    {SDLK_RCTRL, 17},          // VK_CONTROL
    {SDLK_LALT, 18},           // VK_MENU
    {SDLK_RALT, 18},           // VK_MENU
    {SDLK_PAUSE, 19},          // VK_PAUSE
    {SDLK_CAPSLOCK, 20},       // VK_CAPITAL
    {SDLK_ESCAPE, 27},         // VK_ESCAPE
    {SDLK_SPACE, 32},          // VK_SPACE
    {SDLK_PAGEUP, 33},         // VK_PRIOR
    {SDLK_PAGEDOWN, 34},       // VK_NEXT
    {SDLK_END, 35},            // VK_END
    {SDLK_HOME, 36},           // VK_HOME
    {SDLK_LEFT, 37},           // VK_LEFT
    {SDLK_UP, 38},             // VK_UP
    {SDLK_RIGHT, 39},          // VK_RIGHT
    {SDLK_DOWN, 40},           // VK_DOWN
    {SDLK_PRINTSCREEN, 44},    // VK_SNAPSHOT
    {SDLK_INSERT, 45},         // VK_INSERT
    {SDLK_DELETE, 46},         // VK_DELETE
    {SDLK_LGUI, 91},           // VK_LWIN
    {SDLK_RGUI, 92},           // VK_RWIN
    {SDLK_APPLICATION, 93},    // VK_APPS
    {SDLK_KP_0, 96},           // VK_NUMPAD0
    {SDLK_KP_MULTIPLY, 106},   // VK_MULTIPLY
    {SDLK_KP_PLUS, 107},       // VK_ADD
    {SDLK_KP_MINUS, 109},      // VK_SUBTRACT
    {SDLK_KP_PERIOD, 110},     // VK_DECIMAL
    {SDLK_KP_DIVIDE, 111},     // VK_DIVIDE
    {SDLK_NUMLOCKCLEAR, 144},  // VK_NUMLOCK
    {SDLK_SCROLLLOCK, 145},    // VK_SCROLL
    // the punctuation keys of a US keyboard, VK_OEM_*
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

// With NumLock off the keypad's digits and point are the cursor block's keys,
// as on Windows: the keypad's 8 is then the up arrow.
inline constexpr NamedKey KeypadWithoutNumLock[] = {
    {SDLK_KP_0, 45},       // VK_INSERT
    {SDLK_KP_1, 35},       // VK_END
    {SDLK_KP_2, 40},       // VK_DOWN
    {SDLK_KP_3, 34},       // VK_NEXT
    {SDLK_KP_4, 37},       // VK_LEFT
    {SDLK_KP_5, 12},       // VK_CLEAR
    {SDLK_KP_6, 39},       // VK_RIGHT
    {SDLK_KP_7, 36},       // VK_HOME
    {SDLK_KP_8, 38},       // VK_UP
    {SDLK_KP_9, 33},       // VK_PRIOR
    {SDLK_KP_PERIOD, 46},  // VK_DELETE
};

// The virtual-key code of a key with the modifiers `mod` (SDL reports the
// keypad's keys the same with NumLock on or off), or 0 for a key that has
// none. Letters and digits are the keys that type them in the current layout,
// as on Windows.
inline int16_t VirtualKey(SDL_Keycode key, uint16_t mod) {
    if (!(mod & KMOD_NUM)) {
        for (const NamedKey& named : KeypadWithoutNumLock) {
            if (named.Key == key) {
                return named.Code;
            }
        }
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<int16_t>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<int16_t>('0' + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<int16_t>(112 + (key - SDLK_F1));  // VK_F1
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return static_cast<int16_t>(97 + (key - SDLK_KP_1));  // VK_NUMPAD1
    }
    for (const NamedKey& named : NamedKeys) {
        if (named.Key == key) {
            return named.Code;
        }
    }
    return 0;
}

// The modifiers held, as the Windows shift mask (Shift 1, Ctrl 2, Alt 4).
inline int16_t ShiftState(uint16_t mod) {
    int16_t shift = 0;
    if (mod & KMOD_SHIFT) {
        shift |= ShiftMask;
    }
    if (mod & KMOD_CTRL) {
        shift |= CtrlMask;
    }
    if (mod & KMOD_ALT) {
        shift |= AltMask;
    }
    return shift;
}

}  // namespace KeyMap
