// What must hold after every tick of any game, whatever the keys did.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "course/Course.h"

class Invariants {
public:
    // What a tick started from, for the rules that compare with it.
    struct Before {
        int16_t Scene;
        bool EscKey;
    };

    // Takes the course as the load step has just made it.
    void Loaded();

    // What broke in the tick just run, or an empty string when all holds.
    std::string Check(const Before& before);

private:
    int yellowMade_ = 0;
    std::array<Bubble, CourseSlots> bubbles_{};  // as after the previous tick
    std::array<WallPoint, CourseSlots> upperWall_{};
    std::array<WallPoint, CourseSlots> lowerWall_{};

    std::string CheckBubbles();
};
