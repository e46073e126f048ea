#include "assets/Pictures.h"
#include "shell/MainForm.h"

namespace MainForm {

namespace {

// The mask ORed in first whitens the figure's place; the picture ANDed over it
// then shows the figure there and leaves the rest of the canvas as it was.
void DrawMasked(int16_t left, int16_t top, const Picture& mask, const Picture& picture) {
    canvas.Transfer(left, top, mask, SRCPAINT);
    canvas.Transfer(left, top, picture, SRCAND);
}

}  // namespace

void DrawPlane(int16_t x, int16_t y, int16_t v) {
    const Pictures& p = BuiltInPictures();
    auto left = static_cast<int16_t>(x - 32);
    auto top = static_cast<int16_t>(y - 32);
    if (v <= -2) {
        DrawMasked(left, top, p.pctPlaneUMask, p.pctPlaneU);
    } else if (v >= 2) {
        DrawMasked(left, top, p.pctPlaneDMask, p.pctPlaneD);
    } else {
        DrawMasked(left, top, p.pctPlaneMask, p.pctPlane);
    }
}

void DrawHekira(int16_t x, int16_t y) {
    const Pictures& p = BuiltInPictures();
    DrawMasked(static_cast<int16_t>(x - 32), static_cast<int16_t>(y - 24), p.pctHekiraMask,
               p.pctHekira);
}

}  // namespace MainForm
