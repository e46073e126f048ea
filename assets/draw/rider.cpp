#include <numbers>

#include "pictures.h"

namespace {

void TraceArc(cairo_t* cr, const rider::Arc& arc) {
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, arc.Centre.X, arc.Centre.Y);
    cairo_scale(cr, arc.RadiusX, arc.RadiusY);
    cairo_arc(cr, 0, 0, 1, arc.From * std::numbers::pi / 180.0, arc.To * std::numbers::pi / 180.0);
    cairo_restore(cr);
}

// Black where the line is, white elsewhere: no grey survives.
Grey Drawing() {
    Grey smooth = Render(rider::Width, rider::Height, [](cairo_t* cr) {
        for (const rider::Arc& arc : rider::Arcs) {
            TraceArc(cr, arc);
        }
        for (const auto& stroke : rider::Strokes) {
            cairo_new_sub_path(cr);
            for (Point p : stroke) {
                cairo_line_to(cr, p.X, p.Y);
            }
        }
        cairo_set_line_width(cr, rider::LineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    });
    // Keep only the black pixels that are part of a 2 x 2 block, so that no
    // stroke thins to a single pixel where the threshold cut it.
    Grey thick(rider::Width, rider::Height, 255);
    auto black = [&](int x, int y) { return smooth.At(x, y) < 128; };
    for (int y = 0; y + 1 < rider::Height; ++y) {
        for (int x = 0; x + 1 < rider::Width; ++x) {
            if (black(x, y) && black(x + 1, y) && black(x, y + 1) && black(x + 1, y + 1)) {
                thick.At(x, y) = thick.At(x + 1, y) = thick.At(x, y + 1) = thick.At(x + 1, y + 1) =
                    0;
            }
        }
    }
    FitTo(thick, rider::Figure, 255, "pctHekira");
    return thick;
}

// White over every line and over the whole face, so the face is opaque.
Grey Mask(const Grey& picture) {
    Grey face =
        Coverage(rider::Width, rider::Height, [](cairo_t* cr) { TraceArc(cr, rider::Face); });
    Grey mask(rider::Width, rider::Height, 0);
    for (size_t i = 0; i < mask.Values.size(); ++i) {
        if (picture.Values[i] == 0 || face.Values[i] >= 128) {
            mask.Values[i] = 255;
        }
    }
    FitTo(mask, rider::Figure, 0, "pctHekiraMask");
    return mask;
}

}  // namespace

Sprite PaintRider() {
    Grey picture = Drawing();
    Grey mask = Mask(picture);
    return {std::move(picture), std::move(mask)};
}
