#include "platform/canvas_course.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/canvas_lines.h"

namespace CourseFill {

namespace {

constexpr int W = CanvasWidth;
constexpr int H = CanvasHeight;

// One wall's pixels, column by column: rows Low[x] .. High[x], all of them
// wall pixels. Broken when a pixel came that does not join its column's run.
struct WallColumns {
    std::array<int16_t, W> Low;
    std::array<int16_t, W> High;
    bool Broken = false;

    void Trace(std::span<const CoursePoint> points) {
        Low.fill(H);  // empty: Low > High
        High.fill(-1);
        // The column being added to is kept in registers until the pixels
        // move on to another: a steep segment gives many in one column.
        int column = -1, low = H, high = -1;
        auto put = [&] {
            if (column >= 0) {
                Low[column] = static_cast<int16_t>(low);
                High[column] = static_cast<int16_t>(high);
            }
        };
        for (size_t i = 1; i < points.size() && !Broken; ++i) {
            LineRaster::ForEachPixel(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y,
                                     [&](int x, int y) {
                                         if (x != column) {
                                             put();
                                             column = x;
                                             low = Low[x];
                                             high = High[x];
                                         }
                                         if (low > high) {
                                             low = high = y;
                                         } else if (y >= low - 1 && y <= high + 1) {
                                             low = std::min(low, y);
                                             high = std::max(high, y);
                                         } else {
                                             Broken = true;
                                         }
                                     });
        }
        put();
    }

    // Every column holds a run, and each run touches its neighbour's at least
    // at a corner: no 4-connected path crosses the wall.
    // (Tallied without branches, so that the loops run in vector registers.)
    bool Unbroken() const {
        int bad = Broken;
        for (int x = 0; x < W; ++x) bad |= Low[x] > High[x];
        for (int x = 1; x < W; ++x)
            bad |= int{Low[x] > High[x - 1] + 1} | int{Low[x - 1] > High[x] + 1};
        return bad == 0;
    }
};

}  // namespace

// With both walls unbroken, the ceiling's pixels above the floor's with a row
// between them in every column, and neither on the top or bottom row: the
// fill from (0, 0) paints exactly the rows above each column's ceiling run (it
// can reach the next column only beside a run that touches its own), and the
// fill from (0, H - 1) exactly those below each floor run.
bool Trace(std::span<const CoursePoint> ceiling, std::span<const CoursePoint> floor, Rows& open,
           Rows& shut) {
    WallColumns upper, lower;
    upper.Trace(ceiling);
    if (!upper.Unbroken())
        return false;
    lower.Trace(floor);
    if (!lower.Unbroken())
        return false;
    int bad = 0;
    for (int x = 0; x < W; ++x) {
        bad |= int{upper.Low[x] <= 0} | int{lower.High[x] >= H - 1} |
               int{upper.High[x] + 1 >= lower.Low[x]};
        open[x] = static_cast<int16_t>(upper.High[x] + 1);
        shut[x] = lower.Low[x];
    }
    return bad == 0;
}

}  // namespace CourseFill
