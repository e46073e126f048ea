#include <algorithm>
#include <cmath>
#include <numbers>

#include "pictures.h"

namespace {

Point Turned(Point p, const plane::Attitude& attitude) {
    const double a = attitude.Degrees * std::numbers::pi / 180.0;
    const double dx = p.X - plane::Pivot.X;
    const double dy = p.Y - plane::Pivot.Y;
    // y grows downward, so lifting the nose turns counter-clockwise on screen
    return {plane::Pivot.X + dx * std::cos(a) + dy * std::sin(a) + attitude.Shift.X,
            plane::Pivot.Y - dx * std::sin(a) + dy * std::cos(a) + attitude.Shift.Y};
}

// The unit vector halfway between the directions from `at` to its neighbours.
Point Bisector(Point at, Point before, Point after) {
    auto unit = [](double x, double y) {
        const double length = std::hypot(x, y);
        return Point{x / length, y / length};
    };
    const Point a = unit(before.X - at.X, before.Y - at.Y);
    const Point b = unit(after.X - at.X, after.Y - at.Y);
    return unit(a.X + b.X, a.Y + b.Y);
}

// Positive where the path a, b, c bends one way, negative where it bends the other.
double Cross(Point a, Point b, Point c) {
    return (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
}

void TraceOutline(cairo_t* cr, const plane::Attitude& attitude) {
    for (Point p : plane::Outline) {
        p = Turned(p, attitude);
        cairo_line_to(cr, p.X, p.Y);
    }
    cairo_close_path(cr);
}

Grey Drawing(const plane::Attitude& attitude) {
    Grey picture = Render(plane::Size, plane::Size, [&](cairo_t* cr) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (const auto& fold : plane::Folds) {
            const Point from = Turned(fold[0], attitude);
            const Point to = Turned(fold[1], attitude);
            cairo_move_to(cr, from.X, from.Y);
            cairo_line_to(cr, to.X, to.Y);
        }
        cairo_set_source_rgb(cr, plane::FoldGrey, plane::FoldGrey, plane::FoldGrey);
        cairo_set_line_width(cr, plane::FoldWidth);
        cairo_stroke(cr);

        TraceOutline(cr, attitude);
        cairo_set_source_rgb(cr, plane::OutlineGrey, plane::OutlineGrey, plane::OutlineGrey);
        cairo_set_line_width(cr, plane::OutlineWidth);
        cairo_stroke(cr);
    });

    // The faintest smoothing would only blur the edges of the picture.
    for (uint8_t& v : picture.Values) {
        if (v >= 250) {
            v = 255;
        }
    }
    // The nose ends in one dark pixel on the right edge.
    const int right = plane::Size - 1;
    for (int y = 0; y < plane::Size; ++y) {
        picture.At(right, y) = y == attitude.NoseRow ? 0 : 255;
    }
    FitTo(picture, attitude.Drawing, 255, attitude.Name);
    return picture;
}

Grey Mask(const plane::Attitude& attitude) {
    Grey mask =
        Coverage(plane::Size, plane::Size, [&](cairo_t* cr) { TraceOutline(cr, attitude); });
    // The outline lies on the middle of the black line, so a pixel at least half
    // inside it leaves the outer half of the line out: the mask sits about a
    // pixel inside the drawing. The pixels barely inside keep a light grey.
    for (uint8_t& v : mask.Values) {
        v = v < 128 ? 0 : v < 143 ? static_cast<uint8_t>(v + 105) : 255;
    }
    // Sharp corners would lose their tips to the threshold: run a thin line
    // from each outward corner inward, along the middle of its angle.
    const size_t corners = plane::Outline.size();
    auto corner = [&](size_t i) { return Turned(plane::Outline[i % corners], attitude); };
    double area = 0;  // signed: which way round the outline runs
    for (size_t i = 0; i < corners; ++i) {
        area += corner(i).X * corner(i + 1).Y - corner(i + 1).X * corner(i).Y;
    }
    for (size_t i = 0; i < corners; ++i) {
        const Point before = corner(i + corners - 1), at = corner(i), after = corner(i + 1);
        if (Cross(before, at, after) * area <= 0) {
            continue;  // a notch: its tip is inside the fill already
        }
        const Point in = Bisector(at, before, after);
        for (double step = 0; step < 12; step += 0.5) {
            const int x = std::clamp(static_cast<int>(at.X + step * in.X), 0, plane::Size - 1);
            const int y = std::clamp(static_cast<int>(at.Y + step * in.Y), 0, plane::Size - 1);
            if (mask.At(x, y) == 255) {
                break;
            }
            mask.At(x, y) = 255;
        }
    }
    FitTo(mask, attitude.Mask, 0, attitude.Name);
    return mask;
}

}  // namespace

Sprite PaintPlane(const plane::Attitude& attitude) {
    return {Drawing(attitude), Mask(attitude)};
}
