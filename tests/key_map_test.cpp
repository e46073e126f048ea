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
        {SDLK_KP_0, 96},
        {SDLK_KP_1, 97},
        {SDLK_KP_9, 105},
        {SDLK_KP_PLUS, 107},
        {SDLK_COMMA, 188},
        {SDLK_QUOTE, 222},
        // keys Windows has no code for here
        {SDLK_UNKNOWN, 0},
        {SDLK_F13, 0},
        {SDLK_AUDIOPLAY, 0},
    };
    for (const auto& [key, code] : cases) {
        EXPECT_EQ(KeyMap::VirtualKey(key), code) << SDL_GetKeyName(key);
    }
}

TEST(KeyMap, NoKeyOutsideTheThreeGameKeysMapsOntoOne) {
    // A stray mapping onto 38, 32 or 27 would make that key steer the game.
    const std::set<int16_t> gameKeys = {38, 32, 27};
    for (const KeyMap::NamedKey& named : KeyMap::NamedKeys) {
        if (named.Key != SDLK_UP && named.Key != SDLK_SPACE && named.Key != SDLK_ESCAPE) {
            EXPECT_EQ(gameKeys.count(named.Code), 0u) << SDL_GetKeyName(named.Key);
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
