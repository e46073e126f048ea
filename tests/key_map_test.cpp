#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "app/KeyMap.h"

namespace {

TEST(KeyMap, GivesEachKeyItsWindowsVirtualKeyCode) {
    const std::vector<std::pair<SDL_Keycode, int16_t>> cases = {
        // the three keys the game reads
        {SDLK_UP, 38},
        {SDLK_SPACE, 32},
        {SDLK_ESCAPE, 27},
        // the other arrows, modifiers and common keys
        {SDLK_LEFT, 37},
        {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},
        {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},
        {SDLK_RCTRL, 17},
        {SDLK_LALT, 18},
        {SDLK_RALT, 18},
        {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},
        {SDLK_BACKSPACE, 8},
        {SDLK_TAB, 9},
        {SDLK_PAGEUP, 33},
        {SDLK_HOME, 36},
        {SDLK_DELETE, 46},
        // runs: both ends of each
        {SDLK_a, 65},
        {SDLK_m, 77},
        {SDLK_z, 90},
        {SDLK_0, 48},
        {SDLK_9, 57},
        {SDLK_F1, 112},
        {SDLK_F12, 123},
        {SDLK_KP_PLUS, 107},
        {SDLK_COMMA, 188},
        {SDLK_QUOTE, 222},
        // keys Windows has no code for here
        {SDLK_UNKNOWN, 0},
        {SDLK_F13, 0},
        {SDLK_AUDIOPLAY, 0},
    };
    for (const auto& [key, code] : cases) {
        for (uint16_t mod : {KMOD_NONE, KMOD_NUM}) {
            EXPECT_EQ(KeyMap::VirtualKey(key, mod), code)
                << SDL_GetKeyName(key) << (mod ? " with NumLock" : "");
        }
    }
}

TEST(KeyMap, TheKeypadIsTheCursorBlockWithNumLockOff) {
    struct Case {
        SDL_Keycode key;
        int16_t withoutNumLock, withNumLock;
    };
    const std::vector<Case> cases = {
        {SDLK_KP_8, 38, 104},  // VK_UP, VK_NUMPAD8: the keypad's 8 climbs with NumLock off
        {SDLK_KP_2, 40, 98},
        {SDLK_KP_4, 37, 100},
        {SDLK_KP_6, 39, 102},
        {SDLK_KP_7, 36, 103},
        {SDLK_KP_9, 33, 105},
        {SDLK_KP_1, 35, 97},
        {SDLK_KP_3, 34, 99},
        {SDLK_KP_5, 12, 101},
        {SDLK_KP_0, 45, 96},
        {SDLK_KP_PERIOD, 46, 110},
        // keys that NumLock does not change
        {SDLK_KP_PLUS, 107, 107},
        {SDLK_KP_ENTER, 13, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyMap::VirtualKey(c.key, KMOD_NONE), c.withoutNumLock)
            << SDL_GetKeyName(c.key) << " without NumLock";
        // Shift and the other locks leave NumLock's choice as it is.
        EXPECT_EQ(KeyMap::VirtualKey(c.key, KMOD_LSHIFT | KMOD_CAPS), c.withoutNumLock)
            << SDL_GetKeyName(c.key) << " with Shift, without NumLock";
        EXPECT_EQ(KeyMap::VirtualKey(c.key, KMOD_NUM), c.withNumLock)
            << SDL_GetKeyName(c.key) << " with NumLock";
    }
}

TEST(KeyMap, NoKeyOutsideTheThreeGameKeysMapsOntoOne) {
    // A stray mapping onto 38, 32 or 27 would make that key steer the game;
    // the keypad's 8 without NumLock is the up arrow itself.
    const std::set<int16_t> gameKeys = {38, 32, 27};
    for (const KeyMap::NamedKey& named : KeyMap::NamedKeys) {
        if (named.Key != SDLK_UP && named.Key != SDLK_SPACE && named.Key != SDLK_ESCAPE) {
            EXPECT_EQ(gameKeys.count(named.Code), 0u) << SDL_GetKeyName(named.Key);
        }
    }
    for (const KeyMap::NamedKey& named : KeyMap::KeypadWithoutNumLock) {
        if (named.Key != SDLK_KP_8) {
            EXPECT_EQ(gameKeys.count(named.Code), 0u)
                << SDL_GetKeyName(named.Key) << " without NumLock";
        }
    }
}

TEST(KeyMap, ModifiersBecomeTheWindowsShiftMask) {
    const std::vector<std::pair<uint16_t, int16_t>> cases = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, 1},
        {KMOD_RSHIFT, 1},
        {KMOD_LCTRL, 2},
        {KMOD_RCTRL, 2},
        {KMOD_LALT, 4},
        {KMOD_RALT, 4},
        {KMOD_LSHIFT | KMOD_RCTRL, 3},
        {KMOD_SHIFT | KMOD_CTRL | KMOD_ALT, 7},
        // lock keys and the Windows key are no part of the mask
        {KMOD_NUM | KMOD_CAPS | KMOD_SCROLL, 0},
        {KMOD_LGUI | KMOD_LSHIFT, 1},
    };
    for (const auto& [mod, shift] : cases) {
        EXPECT_EQ(KeyMap::ShiftState(mod), shift) << "mod 0x" << std::hex << mod;
    }
}

}  // namespace
