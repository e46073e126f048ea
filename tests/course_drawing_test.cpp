#include <vector>

#include "Flight.h"

namespace {

using namespace MainForm;

class CourseDrawing : public Flight {
protected:
    // What DrawBubbles must leave: exactly these slots' bubbles, drawn one by one.
    static Canvas Expected(const std::vector<int>& slots) {
        Canvas saved = canvas;
        canvas.Clear();
        for (int k : slots) {
            const Bubble& b = Common::Bubbles[k];
            DrawBubble(static_cast<int16_t>(b.X - Common::Distance), b.Y, b.Color);
        }
        Canvas expected = canvas;
        canvas = saved;
        return expected;
    }
    static bool Same(const Canvas& a, const Canvas& b) {
        return std::equal(a.Pixels(), a.Pixels() + CanvasWidth * CanvasHeight, b.Pixels());
    }
    static void RowOfBubbles() {
        for (int i = 0; i < 491; ++i) {
            AddBubble(static_cast<int16_t>(i * 60 + 600), static_cast<int16_t>(100 + i % 30 * 10),
                      i % 2 ? BubbleRed : BubbleYellow);
        }
    }
};

TEST_F(CourseDrawing, ExactlyTheBubblesWhoseCentreIsOnTheCanvas) {
    RowOfBubbles();
    Common::Bubbles[2].Color = BubbleBlue;  // collected: still drawn
    struct Case {
        int32_t distance;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {0, {0}},
        {600, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {601, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {29400, {480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490}},
        {30001, {}},  // every slot left of the canvas: the scan runs out
    };
    canvas.SetBackColor(LightBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Distance " << c.distance);
        Common::Distance = c.distance;
        Cls();
        DrawBubbles();
        EXPECT_TRUE(Same(canvas, Expected(c.drawn)));
    }
}

TEST_F(CourseDrawing, TheRightEdgeAndAGap) {
    AddBubble(100, 200);
    AddBubble(200, 200).Alive = false;  // leaves a gap; the scan goes on
    AddBubble(300, 200);
    AddBubble(640, 200);
    AddBubble(641, 200);  // its outline would reach the canvas; its centre does not
    canvas.SetBackColor(LightBlue);
    DrawBubbles();
    EXPECT_TRUE(Same(canvas, Expected({0, 2, 3})));
}

// Per column: everything above the ceiling line and below the floor line is
// green, the corridor between keeps the background (a pixel of slack at each
// line, whose pixels the line drawing places).
void ExpectWallsFilled(int32_t distance) {
    auto wallY = [&](const std::array<WallPoint, CourseSlots>& wall, int16_t count, int x) {
        const int32_t wx = x + distance;
        for (int i = 0; i + 1 < count; ++i) {
            if (wall[i].X <= wx && wx < wall[i + 1].X) {
                return wall[i].Y + double(wall[i + 1].Y - wall[i].Y) * (wx - wall[i].X) /
                                       (wall[i + 1].X - wall[i].X);
            }
        }
        return double(wall[count - 1].Y);  // level past the last point
    };
    int wrong = 0;
    for (int x = 0; x < CanvasWidth; ++x) {
        const double top = wallY(Common::UpperWall, Common::UpperWallNum, x);
        const double bottom = wallY(Common::LowerWall, Common::LowerWallNum, x);
        for (int y = 0; y < CanvasHeight; ++y) {
            const COLORREF pixel = canvas.Pixel(x, y);
            if (y < top - 1.5 || y > bottom + 1.5) {
                wrong += pixel != Green;
            } else if (y > top + 1.5 && y < bottom - 1.5) {
                wrong += pixel != LightBlue;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "at Distance " << distance;
}

TEST_F(CourseDrawing, SolidGreenBeyondTheWallsOnTheRealCourse) {
    Common::ResetRun();
    Load(7);  // the course as the game makes it
    canvas.SetBackColor(LightBlue);
    for (int32_t distance : {0, 600, 4321, 15555, 20312, 29361, 29500, 29999, 30500}) {
        Common::Distance = distance;
        Cls();
        DrawWalls();
        ExpectWallsFilled(distance);
        EXPECT_EQ(canvas.GetFillStyle(), FillStyle::Transparent);
    }
}

TEST_F(CourseDrawing, TheWallsGoOnLevelPastTheirLastPoints) {
    SetCeiling({{0, 50}, {29880, 190}, {30000, 120}});
    SetFloor({{0, 400}, {29700, 440}, {30000, 360}});
    canvas.SetBackColor(LightBlue);
    Common::Distance = 29500;  // the last points at canvas x 500
    Cls();
    DrawWalls();
    ExpectWallsFilled(29500);
    for (int x = 501; x < CanvasWidth; ++x) {
        EXPECT_EQ(canvas.Pixel(x, 120), Green) << x;
        EXPECT_EQ(canvas.Pixel(x, 119), Green) << x;
        EXPECT_EQ(canvas.Pixel(x, 121), LightBlue) << x;
        EXPECT_EQ(canvas.Pixel(x, 359), LightBlue) << x;
        EXPECT_EQ(canvas.Pixel(x, 361), Green) << x;
    }
}

}  // namespace
