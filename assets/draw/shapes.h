// What the eight pictures are made of, in picture coordinates: x to the right,
// y downward, pixel (c, r) covering the square from (c, r) to (c + 1, r + 1).
// Change a number here and run the draw-pictures target to draw them again.
#pragma once

#include <array>
#include <span>

struct Point {
    double X, Y;
};

// A rectangle of whole pixels, both ends included.
struct Box {
    int Left, Top, Right, Bottom;
};

namespace plane {

inline constexpr int Size = 64;

// The level plane seen from the side and a little from above: the far wing
// peeks over the crease, the near wing hangs below it and the keel below that.
inline constexpr Point Nose{63.35, 32.5};
inline constexpr Point FarWingTip{4.2, 17.9};
inline constexpr Point WingRoot{15.0, 33.2};
inline constexpr Point NearWingTip{0.6, 44.0};
inline constexpr Point KeelFront{20.0, 40.9};  // where the keel comes out under the near wing
inline constexpr Point KeelBottom{27.0, 52.9};

// The silhouette, drawn in black; filled, it is the mask.
inline constexpr std::array Outline{Nose, FarWingTip, WingRoot, NearWingTip, KeelFront, KeelBottom};

// Folds inside the silhouette, drawn in dark grey.
inline constexpr std::array<std::array<Point, 2>, 2> Folds{{
    {WingRoot, Nose},   // the crease between the wings
    {KeelFront, Nose},  // the near wing's leading edge over the keel
}};

inline constexpr double OutlineWidth = 1.25;
inline constexpr double FoldWidth = 1.0;
inline constexpr double OutlineGrey = 0.0;
inline constexpr double FoldGrey = 0.3;

// One of the three pictures: the level plane turned about Pivot (positive
// degrees lift the nose), then shifted. The boxes are what the game expects.
struct Attitude {
    const char* Name;
    double Degrees;
    Point Shift;
    int NoseRow;
    Box Drawing;
    Box Mask;
};

inline constexpr Point Pivot{31.5, 32.5};

inline constexpr std::array Attitudes{
    Attitude{"pctPlane", 0.0, {0.0, 0.0}, 32, {0, 17, 63, 53}, {0, 18, 63, 52}},
    Attitude{"pctPlaneU", 5.74, {0.0, -0.05}, 29, {1, 20, 63, 53}, {1, 20, 63, 53}},
    Attitude{"pctPlaneD", -2.0, {0.0, 1.85}, 35, {0, 18, 63, 55}, {0, 18, 63, 54}},
};

}  // namespace plane

namespace rider {

inline constexpr int Width = 64;
inline constexpr int Height = 48;
inline constexpr double LineWidth = 2.0;

// Part of an ellipse, from one angle to another (degrees, clockwise on screen
// from 3 o'clock); a whole ellipse runs from 0 to 360.
struct Arc {
    Point Centre;
    double RadiusX, RadiusY;
    double From, To;
};

// The face oval; filled, it is the opaque part of the mask.
inline constexpr Arc Face{{32.0, 22.0}, 10.0, 7.0, 0.0, 360.0};

inline constexpr std::array Arcs{
    Face, Arc{{23.0, 24.0}, 8.0, 11.0, 125.0, 235.0},  // (
    Arc{{41.0, 24.0}, 8.0, 11.0, -55.0, 55.0},         // )
    Arc{{32.0, 25.0}, 2.0, 2.0, 0.0, 360.0},           // mouth
};

inline constexpr Point LeftEye[]{{25.0, 21.0}, {28.0, 18.0}, {31.0, 21.0}};
inline constexpr Point RightEye[]{{33.0, 21.0}, {36.0, 18.0}, {39.0, 21.0}};
inline constexpr Point LeftArm[]{{15.0, 24.0}, {9.0, 24.0}, {6.0, 27.0}, {6.0, 31.0}};
inline constexpr Point RightArm[]{{49.0, 24.0}, {56.0, 24.0}, {59.0, 21.0}, {59.0, 17.0}};
inline constexpr Point LeftLeg[]{{28.0, 35.5}, {26.0, 42.0}, {19.0, 42.0}};
inline constexpr Point RightLeg[]{{36.0, 35.5}, {39.0, 40.0}, {39.0, 48.0}};

inline constexpr std::array<std::span<const Point>, 6> Strokes{LeftEye,  RightEye, LeftArm,
                                                               RightArm, LeftLeg,  RightLeg};

inline constexpr Box Figure{5, 14, 59, 47};

}  // namespace rider
