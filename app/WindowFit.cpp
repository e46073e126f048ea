#include "app/WindowFit.h"

#include <algorithm>

#include "platform/canvas_size.h"

WindowFit FitWindow(int wanted, const SDL_Rect& usable, const FrameExtents& frame) {
    const int across = frame.Left + frame.Right, down = frame.Top + frame.Bottom;
    int scale = std::max(1, wanted);
    while (scale > 1 &&
           (CanvasWidth * scale + across > usable.w || CanvasHeight * scale + down > usable.h)) {
        --scale;
    }
    const int width = CanvasWidth * scale, height = CanvasHeight * scale;
    // The frame's own corner, centred, but never before the usable area's,
    // where the caption and its close box are.
    const int left = usable.x + std::max(0, (usable.w - width - across) / 2);
    const int top = usable.y + std::max(0, (usable.h - height - down) / 2);
    return {scale, {left + frame.Left, top + frame.Top, width, height}};
}
