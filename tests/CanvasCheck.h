// The canvas's fast ways of drawing checked against the straightforward ones:
// a reference canvas that follows the game's canvas (Canvas::Follow) and is
// compared with it pixel by pixel.
#pragma once

#include <string>

#include "platform/canvas.h"

namespace CanvasCheck {

// Empty when the two canvases hold the same pixels; else the first pixel
// that differs, row by row, with both its colours.
std::string FirstDifference(const Canvas& drawn, const Canvas& reference);

// The reference that the game's canvas (MainForm::canvas) follows from now on,
// until the canvas is reset.
Canvas& FollowGame();

}  // namespace CanvasCheck
