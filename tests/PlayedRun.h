// A run as a player at a desktop makes one: Up held for stretches, Space
// tapped and sometimes held, and the X server's auto-repeat of the key
// pressed last (after 500 ms, every 30 ms, a millisecond of jitter), each
// event in the tick in which it arrives.
#pragma once

#include <cstdint>
#include <random>

#include "host/KeyScript.h"

inline KeyScript PlayedRun(uint32_t seed, int64_t seconds) {
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    KeyScript script;
    script.Seed = seed;
    const auto add = [&](int64_t ms, KeyEvent::Kind what, int16_t key) {
        script.Events.push_back({ms / 60 + 1, what, key, 0});
    };
    const int64_t end = seconds * 1000;
    int64_t upAt = between(200, 900), spaceAt = between(300, 2000);
    bool upHeld = false, spaceHeld = false;
    int16_t repeating = 0;
    int64_t repeatAt = 0;
    for (int64_t ms = 0; ms < end; ++ms) {
        if (ms == upAt) {
            upHeld = !upHeld;
            add(ms, upHeld ? KeyEvent::Down : KeyEvent::Up, 38);
            upAt = ms + (upHeld ? between(100, 2500) : between(80, 1500));
            if (upHeld) {
                repeating = 38, repeatAt = ms + 500;
            } else if (repeating == 38) {
                repeating = 0;
            }
        }
        if (ms == spaceAt) {
            spaceHeld = !spaceHeld;
            add(ms, spaceHeld ? KeyEvent::Down : KeyEvent::Up, 32);
            spaceAt = ms + (spaceHeld ? (between(0, 5) ? between(60, 200) : between(600, 1500))
                                      : between(300, 2500));
            if (spaceHeld) {
                repeating = 32, repeatAt = ms + 500;
            } else if (repeating == 32) {
                repeating = 0;
            }
        }
        if (repeating && ms == repeatAt) {
            add(ms + between(0, 1), KeyEvent::Down, repeating);
            repeatAt = ms + 30;
        }
    }
    script.End = end / 60 + 1;
    return script;
}
