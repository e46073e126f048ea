// The course in one pass. The walls are two polylines, the ceiling and the
// floor, and the regions beyond them are flood-filled from the top-left and
// the bottom-left corners. Where each wall's pixels, column by column, form an
// unbroken barrier from the left edge to the right one, what the two fills
// paint is known from those pixels alone: everything above the ceiling's
// lowest pixel and below the floor's highest one. Then each column is wall
// colour, background, wall colour, and the frame is written in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/canvas_size.h"

namespace CourseFill {

// Each column x is the background colour in rows Open[x] .. Shut[x] - 1 and
// the walls' colour above and below.
using Rows = std::array<int16_t, CanvasWidth>;

// Works out the columns from the pixels that the canvas's lines through the
// points give, when the walls bound the two fills as above: false when they
// may not (a column with no pixel of a wall, or broken pixels; a wall reaching
// the canvas's top or bottom row; walls that touch or cross; neighbouring
// columns whose pixels leave a gap a 4-connected fill can slip through).
bool Trace(std::span<const CoursePoint> ceiling, std::span<const CoursePoint> floor, Rows& open,
           Rows& shut);

}  // namespace CourseFill
