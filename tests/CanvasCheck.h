// The canvas's fast ways of drawing checked against the straightforward ones:
// a reference canvas that follows the game's canvas (Canvas::Follow) and is
// compared with it pixel by pixel.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace CanvasCheck {

// Empty when the two canvases hold the same pixels; else the first pixel
// that differs, row by row, with both its colours.
std::string FirstDifference(const Canvas& drawn, const Canvas& reference);

// Empty when every pixel that differs between `last` (the frame before) and
// the reference's frame now lies within the drawn canvas's damage, both its
// pixels and the rectangles a host makes of them; else the first that does
// not. Then `last` becomes this frame and the damage is taken, as a host
// takes it. An empty `last` is the first frame: only kept.
std::string UndamagedChange(Canvas& drawn, const Canvas& reference, std::vector<COLORREF>& last);

// The reference that the game's canvas (MainForm::canvas) follows from now on,
// until the canvas is reset.
Canvas& FollowGame();

}  // namespace CanvasCheck
