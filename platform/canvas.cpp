#include "platform/canvas.h"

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
void Canvas::Transfer(int, int, const Picture&, uint32_t) {}
