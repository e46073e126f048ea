// The canvas's size, and a point on it as the canvas's operations take one.
#pragma once

constexpr int CanvasWidth = 640;
constexpr int CanvasHeight = 480;

struct CoursePoint {
    float X, Y;
};
