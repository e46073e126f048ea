#include "course/Course.h"

#include <cmath>

#include "platform/random.h"

namespace Common {

namespace {

// floor(r * n) with the product in double precision, which holds it exactly.
int16_t Pick(double n) {
    return static_cast<int16_t>(std::floor(n * Random::Rnd()));
}

constexpr COLORREF BubbleColors[2] = {BubbleYellow, BubbleRed};

}  // namespace

void MakeBubbles() {
    Random::Randomize(Random::SecondsSinceMidnight());
    // The count doubles as the loop counter, so it stands at 491 afterwards.
    for (BubbleNum = 0; BubbleNum <= 490; ++BubbleNum) {
        Bubble& b = Bubbles[BubbleNum];
        b.X = static_cast<int16_t>(BubbleNum * 60 + 600);
        b.Y = static_cast<int16_t>(Pick(30) * 10 + 100);
        b.Color = BubbleColors[Pick(2)];
        b.Alive = true;
    }
}

void MakeWalls() {
    for (UpperWallNum = 0; UpperWallNum <= 250; ++UpperWallNum) {
        WallPoint& p = UpperWall[UpperWallNum];
        p.X = static_cast<int16_t>(UpperWallNum * 120);
        p.Y = static_cast<int16_t>(Pick(19) * 10 + 10);
    }
    for (LowerWallNum = 0; LowerWallNum <= 100; ++LowerWallNum) {
        WallPoint& p = LowerWall[LowerWallNum];
        p.X = static_cast<int16_t>(LowerWallNum * 300);
        p.Y = static_cast<int16_t>(470 - Pick(14) * 10);
    }
}

}  // namespace Common
