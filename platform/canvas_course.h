// The course in one pass. The walls are two polylines, the ceiling and the
// floor, and the regions beyond them are flood-filled from the top-left and
// the bottom-left corners. Where each wall's pixels, column by column, form an
// unbroken barrier from the left edge to the right one, what the two fills
// paint is known from those pixels alone: everything above the ceiling's
// lowest pixel and below the floor's highest one. Then each column is wall
// colour, background, wall colour, and the frame is written in one pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/canvas_size.h"

namespace CourseFill {

// Each column x is the background colour in rows Open[x] .. Shut[x] - 1 and
// the walls' colour above and below.
using Rows = std::array<int16_t, CanvasWidth>;

// One wall's pixels, column by column: rows Low[x] .. High[x], all of them
// wall pixels. Broken when a pixel came that does not join its column's run.
struct WallColumns {
    std::array<int16_t, CanvasWidth> Low;
    std::array<int16_t, CanvasWidth> High;
    bool Broken = false;

    // The pixels of the canvas's lines through the points, in columns
    // from .. to - 1 (the others are left as they are).
    void Trace(std::span<const CoursePoint> points, int from, int to);
    // Every column holds a run, and each run touches its neighbour's at least
    // at a corner: no 4-connected path crosses the wall.
    bool Unbroken() const;
};

// Works out the columns from the pixels that the canvas's lines through the
// points give, when the walls bound the two fills as above: false when they
// may not (a column with no pixel of a wall, or broken pixels; a wall reaching
// the canvas's top or bottom row; walls that touch or cross; neighbouring
// columns whose pixels leave a gap a 4-connected fill can slip through).
//
// It keeps the walls' columns of the last call: when the walls are those
// moved along x by whole pixels (the course scrolls), the columns that stay
// on the canvas are moved with them and only those that enter are traced.
// The checks above are made on every call, over every column.
class Tracer {
public:
    bool Trace(std::span<const CoursePoint> ceiling, std::span<const CoursePoint> floor, Rows& open,
               Rows& shut);

private:
    // Walls of more points than this are traced whole every time.
    static constexpr size_t MaxPoints = 1024;
    struct Wall {
        std::array<CoursePoint, MaxPoints> Points;
        size_t Count = 0;
        WallColumns Columns;
    };
    Wall upper_, lower_;  // the last call's, each kept only when unbroken

    // How far the points have moved along x since the last call, in whole
    // pixels: 0 .. CanvasWidth - 1 to the left, or -1 when they moved otherwise.
    static int Moved(const Wall& wall, std::span<const CoursePoint> points);
    static void Keep(Wall& wall, std::span<const CoursePoint> points);
};

}  // namespace CourseFill
