#include "course/Course.h"

#include "shell/Common.h"
#include "shell/MainForm.h"

namespace MainForm {

namespace {

constexpr int16_t WallEndX = 641;  // one past the right edge: the closing segment reaches it

// World x to canvas x: the difference in 32 bits, then taken as 16 bits.
int16_t CanvasX(int16_t worldX) {
    return static_cast<int16_t>(worldX - Common::Distance);
}

// Every segment every time, also those far off the canvas: the canvas clips them.
void DrawWall(const std::array<WallPoint, CourseSlots>& wall, int16_t count) {
    for (int i = 0; i <= count - 2; ++i) {
        canvas.Line(CanvasX(wall[i].X), wall[i].Y, CanvasX(wall[i + 1].X), wall[i + 1].Y,
                    WallGreen);
    }
    if (count < 1) {
        return;  // a wall with no points has no end to close
    }
    // Past its last point the wall goes on level to the right edge.
    const WallPoint& last = wall[count - 1];
    canvas.Line(CanvasX(last.X), last.Y, WallEndX, last.Y, WallGreen);
}

}  // namespace

void DrawWalls() {
    DrawWall(Common::UpperWall, Common::UpperWallNum);
    DrawWall(Common::LowerWall, Common::LowerWallNum);
    canvas.SetFillStyle(FillStyle::Solid);
    canvas.ExtFloodFill(0, 0, WallGreen, FLOODFILLBORDER);
    canvas.ExtFloodFill(0, CanvasHeight - 1, WallGreen, FLOODFILLBORDER);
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
