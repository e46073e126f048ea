// The course: a row of bubbles and the ceiling and floor polylines, in world
// coordinates, made once at random when the window loads.
#pragma once

#include <array>
#include <cstdint>

#include "platform/canvas.h"

struct Bubble {
    int16_t X;
    int16_t Y;
    COLORREF Color;
    bool Alive;
};

struct WallPoint {
    int16_t X;
    int16_t Y;
};

constexpr int CourseSlots = 1000;

constexpr COLORREF BubbleYellow = 0x0000FFFF;
constexpr COLORREF BubbleRed = 0x000000FF;
constexpr COLORREF BubbleBlue = 0x00FF0000;

namespace Common {

inline int16_t BubbleNum;
inline std::array<Bubble, CourseSlots> Bubbles;
inline int16_t UpperWallNum;
inline std::array<WallPoint, CourseSlots> UpperWall;
inline int16_t LowerWallNum;
inline std::array<WallPoint, CourseSlots> LowerWall;

// Both run once per run of the program: what one game does to the bubbles stays
// for every later game.
// Seeds the random source from the time of day and lays out the bubbles.
void MakeBubbles();
// Lays out the ceiling, then the floor, going on with the same random sequence.
void MakeWalls();

}  // namespace Common
