// The window's scale and place on the screen, with the frame that a window
// manager puts around it.
#pragma once

#include <SDL_rect.h>

// The frame's widths on each side of the client area; all 0 without a
// window manager.
struct FrameExtents {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

struct WindowFit {
    int Scale;        // the client area is 640 x 480 times this
    SDL_Rect Client;  // where the client area goes on the screen
};

// The largest scale, at most `wanted` and at least 1, whose client area with
// `frame` around it fits `usable` (the screen less its panels), and the
// client area's place there: the whole frame centred, or at the usable
// area's left or top edge where it is wider or taller.
WindowFit FitWindow(int wanted, const SDL_Rect& usable, const FrameExtents& frame);
