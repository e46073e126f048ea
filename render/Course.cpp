#include "course/Course.h"

#include <algorithm>
#include <span>

#include "shell/Common.h"
#include "shell/MainForm.h"

namespace MainForm {

namespace {

constexpr int16_t WallEndX = 641;  // one past the right edge: the closing segment reaches it

// World x to canvas x: the difference in 32 bits, then taken as 16 bits.
int16_t CanvasX(int16_t worldX) {
    return static_cast<int16_t>(worldX - Common::Distance);
}

// A wall's polyline on the canvas: its points, then past its last point level
// to the right edge. Every segment every time, also those far off the canvas:
// the canvas clips them.
std::span<const CoursePoint> WallLine(const std::array<WallPoint, CourseSlots>& wall, int16_t count,
                                      std::array<CoursePoint, CourseSlots + 1>& line) {
    if (count < 1) {
        return {};  // a wall with no points has no end to close
    }
    const int n = std::min<int>(count, CourseSlots);
    for (int i = 0; i < n; ++i) {
        line[i] = {static_cast<float>(CanvasX(wall[i].X)), static_cast<float>(wall[i].Y)};
    }
    line[n] = {static_cast<float>(WallEndX), static_cast<float>(wall[n - 1].Y)};
    return {line.data(), static_cast<size_t>(n) + 1};
}

}  // namespace

void DrawWalls() {
    static std::array<CoursePoint, CourseSlots + 1> upper, lower;  // kept: no allocation a frame
    canvas.SetFillStyle(FillStyle::Solid);
    canvas.Course(WallLine(Common::UpperWall, Common::UpperWallNum, upper),
                  WallLine(Common::LowerWall, Common::LowerWallNum, lower), WallGreen);
    canvas.SetFillStyle(FillStyle::Transparent);
}

// A bubble is drawn only while its centre is on the canvas, although its outline
// reaches 24 pixels further. The slots are sorted by X: skip those left of the
// canvas, draw until one lies right of it. All 1000 slots may be scanned; the
// unused ones are never alive.
void DrawBubbles() {
    int k = 0;
    while (k < CourseSlots && CanvasX(Common::Bubbles[k].X) < 0) {
        ++k;
    }
    for (; k < CourseSlots; ++k) {
        const Bubble& bubble = Common::Bubbles[k];
        const int16_t x = CanvasX(bubble.X);
        if (x > CanvasWidth) {
            break;
        }
        if (bubble.Alive) {
            DrawBubble(x, bubble.Y, bubble.Color);
        }
    }
}

// A ring with two shine bands inside it, one long over the upper left and one
// short low on the left; angles are radians with pi taken as 3.14159.
void DrawBubble(int16_t x, int16_t y, COLORREF color) {
    constexpr float From75 = 1.3089958f, To180 = 3.14159f;
    constexpr float From210 = 3.6651883f, To240 = 4.1887865f;
    canvas.Circle(x, y, 24, color);
    canvas.Arc(x, y, 19.2f, color, From75, To180);
    canvas.Arc(x, y, 19.2f, color, From210, To240);
    canvas.Arc(x, y, 18.2f, color, From75, To180);
    canvas.Arc(x, y, 18.2f, color, From210, To240);
}

}  // namespace MainForm
