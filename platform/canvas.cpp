#include "platform/canvas.h"

#include <algorithm>

Canvas::Canvas() {}

void Canvas::SetBackColor(COLORREF color) {
    backColor_ = color;
    Clear();
}

void Canvas::Clear() { pixels_.fill(backColor_); }

void Canvas::Line(float, float, float, float, COLORREF) {}
void Canvas::Circle(float, float, float, COLORREF) {}
void Canvas::Arc(float, float, float, COLORREF, float, float) {}
int32_t Canvas::ExtFloodFill(int32_t, int32_t, COLORREF, uint32_t) { return 0; }

// The picture at its own size with its top-left corner at (x, y), clipped to
// the canvas; SRCPAINT ORs, SRCAND ANDs, bit by bit on every channel. Any other
// raster operation draws nothing.
void Canvas::Transfer(int x, int y, const Picture& picture, uint32_t rasterOp) {
    if (rasterOp != SRCPAINT && rasterOp != SRCAND) return;
    const int w = picture.Width;
    const int h = picture.Height;
    if (w <= 0 || h <= 0) return;
    if (picture.Pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return;
    // Work in 64 bits so that x + w cannot overflow.
    const int64_t x0 = std::max<int64_t>(0, x);
    const int64_t y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(CanvasWidth, static_cast<int64_t>(x) + w);
    const int64_t y1 = std::min<int64_t>(CanvasHeight, static_cast<int64_t>(y) + h);
    if (x0 >= x1 || y0 >= y1) return;
    const int64_t n = x1 - x0;
    for (int64_t cy = y0; cy < y1; ++cy) {
        COLORREF* dst = pixels_.data() + cy * CanvasWidth + x0;
        const COLORREF* src = picture.Pixels.data() + (cy - y) * w + (x0 - x);
        if (rasterOp == SRCPAINT) {
            for (int64_t i = 0; i < n; ++i) dst[i] |= src[i];
        } else {
            for (int64_t i = 0; i < n; ++i) dst[i] &= src[i];
        }
    }
}
