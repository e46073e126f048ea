#include "platform/canvas_course.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/canvas_lines.h"

namespace CourseFill {

namespace {

constexpr int W = CanvasWidth;
constexpr int H = CanvasHeight;

// Whole numbers within this stay exact in a float when moved, and are drawn
// without the line's far clipping: a moved wall's pixels are the old ones
// moved.
constexpr float Exact = 1 << 20;

}  // namespace

void WallColumns::Trace(std::span<const CoursePoint> points, int from, int to) {
    std::fill(Low.begin() + from, Low.begin() + to, int16_t{H});  // empty: Low > High
    std::fill(High.begin() + from, High.begin() + to, int16_t{-1});
    Broken = false;
    // The column being added to is kept in registers until the pixels
    // move on to another: a steep segment gives many in one column.
    int column = -1, low = H, high = -1;
    auto put = [&] {
        if (column >= 0) {
            Low[column] = static_cast<int16_t>(low);
            High[column] = static_cast<int16_t>(high);
        }
    };
    // Only the segments that can reach the columns; NaN compares false and
    // goes on to the line, which draws nothing of it.
    const float left = static_cast<float>(from) - 1, right = static_cast<float>(to);
    for (size_t i = 1; i < points.size() && !Broken; ++i) {
        const CoursePoint a = points[i - 1], b = points[i];
        if (std::max(a.X, b.X) < left || std::min(a.X, b.X) > right)
            continue;
        LineRaster::ForEachPixel(a.X, a.Y, b.X, b.Y, [&](int x, int y) {
            if (x < from || x >= to)
                return;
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

// (Tallied without branches, so that the loops run in vector registers.)
bool WallColumns::Unbroken() const {
    int bad = Broken;
    for (int x = 0; x < W; ++x) bad |= Low[x] > High[x];
    for (int x = 1; x < W; ++x)
        bad |= int{Low[x] > High[x - 1] + 1} | int{Low[x - 1] > High[x] + 1};
    return bad == 0;
}

int Tracer::Moved(const Wall& wall, std::span<const CoursePoint> points) {
    if (points.size() != wall.Count || points.empty())
        return -1;
    const float by = wall.Points[0].X - points[0].X;
    if (!(by >= 0 && by < W) || by != std::floor(by))
        return -1;
    int same = 1;
    const size_t last = points.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const CoursePoint was = wall.Points[i], now = points[i];
        same &= int{was.X - by == now.X} & int{was.Y == now.Y} & int{now.X == std::floor(now.X)} &
                int{std::fabs(was.X) < Exact} & int{std::fabs(now.X) < Exact} &
                int{std::fabs(now.Y) < Exact};
    }
    const CoursePoint was = wall.Points[last], now = points[last];
    const bool moved = was.X - by == now.X && now.X == std::floor(now.X);
    // Or the wall is closed by a level segment to a point that stays past the
    // right edge: on the canvas its pixels are the old ones moved, but for
    // the columns that enter, which are traced anyway.
    const bool closing = last > 0 && was.X == now.X && now.X >= W && points[last - 1].Y == now.Y;
    same &= int{moved || closing} & int{was.Y == now.Y} & int{std::fabs(was.X) < Exact} &
            int{std::fabs(now.X) < Exact} & int{std::fabs(now.Y) < Exact};
    return same ? static_cast<int>(by) : -1;
}

void Tracer::Keep(Wall& wall, std::span<const CoursePoint> points) {
    wall.Count = 0;
    if (wall.Columns.Broken || points.size() > MaxPoints)
        return;  // traced whole next time
    std::copy(points.begin(), points.end(), wall.Points.begin());
    wall.Count = points.size();
}

// With both walls unbroken, the ceiling's pixels above the floor's with a row
// between them in every column, and neither on the top or bottom row: the
// fill from (0, 0) paints exactly the rows above each column's ceiling run (it
// can reach the next column only beside a run that touches its own), and the
// fill from (0, H - 1) exactly those below each floor run.
bool Tracer::Trace(std::span<const CoursePoint> ceiling, std::span<const CoursePoint> floor,
                   Rows& open, Rows& shut) {
    for (auto [wall, points] : {std::pair{&upper_, ceiling}, std::pair{&lower_, floor}}) {
        const int by = Moved(*wall, points);
        WallColumns& columns = wall->Columns;
        if (by < 0) {
            columns.Trace(points, 0, W);
        } else if (by > 0) {
            std::copy(columns.Low.begin() + by, columns.Low.end(), columns.Low.begin());
            std::copy(columns.High.begin() + by, columns.High.end(), columns.High.begin());
            columns.Trace(points, W - by, W);
        }
        Keep(*wall, points);
    }
    if (!upper_.Columns.Unbroken() || !lower_.Columns.Unbroken())
        return false;
    const WallColumns &upper = upper_.Columns, &lower = lower_.Columns;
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
