/*
 * Turns a circle or arc into runs of pixels per row, relative to its centre. Prepare checks the
 * arguments and fills a Geometry with squared distance bounds, end directions and a bounding box;
 * Row then solves one row for its column offsets, and InArc cuts an arc's pixels by angle. Kept
 * stores the finished runs of a few fixed radii, keyed by the exact bits of the arguments. Keep
 * appends without looking for an existing entry, so Find has to come first, and its Geometry must
 * come from the same arguments.
 */
#include "platform/canvas_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Outlines {

namespace {

// Bounds the offsets so that their squares stay near 2^48, which a double holds exactly in Row.
constexpr double Reach = 16777216.0;  // 2^24
constexpr double TwoPi = 2.0 * std::numbers::pi;

// A float's bits, which tell equal arguments apart exactly.
uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The bubbles' ring and shine bands, and the blast's rings.
constexpr float KeptRadii[] = {24.0f, 19.2f, 18.2f, 16.0f, 12.0f, 8.0f, 6.0f};

}  // namespace

bool Prepare(float xf, float yf, float radius, bool whole, float start, float end, Geometry& g) {
    g = Geometry{};
    if (!std::isfinite(xf) || !std::isfinite(yf) || !std::isfinite(radius))
        return false;
    if (radius < 0.0f || radius > Reach || std::fabs(xf) > Reach || std::fabs(yf) > Reach)
        return false;
    g.Full = whole;
    if (!whole) {
        if (!std::isfinite(start) || !std::isfinite(end))
            return false;
        double span = static_cast<double>(end) - static_cast<double>(start);
        // Equal angles mean the whole circle, not an empty arc.
        if (span == 0.0 || std::fabs(span) >= TwoPi) {
            g.Full = true;
        } else {
            // Brings the span into 0 .. 2 pi: from 5 to 1 gives -4, then about 2.28, which is
            // narrow.
            if (span < 0.0)
                span += TwoPi;
            g.Sx = std::cos(static_cast<double>(start));
            g.Sy = std::sin(static_cast<double>(start));
            g.Ex = std::cos(static_cast<double>(end));
            g.Ey = std::sin(static_cast<double>(end));
            g.Narrow = span <= std::numbers::pi;
        }
    }
    const double rin = static_cast<double>(radius) - 0.5;
    const double rout = static_cast<double>(radius) + 0.5;
    // Below radius 0.5 rin is negative and its square would wrongly exclude the centre; radius 0
    // gives bounds 0 and 0.25, just the centre pixel.
    g.In2 = rin > 0.0 ? rin * rin : 0.0;  // exact: r has 24 significant bits
    g.Out2 = rout * rout;

    // For an arc, from the extremes of cos and sin over its angles, widened by
    // a pixel (the per-pixel test is the exact one).
    const double reach = std::ceil(rout);
    double left = -reach, right = reach, top = -reach, bottom = reach;
    if (!g.Full) {
        const double rin0 = std::max(rin, 0.0);
        double cosMin = std::min(g.Sx, g.Ex), cosMax = std::max(g.Sx, g.Ex);
        double sinMin = std::min(g.Sy, g.Ey), sinMax = std::max(g.Sy, g.Ey);
        // The end angles give the extremes unless the arc passes an axis: from 45 to 135 degrees
        // both sines are 0.71, but the top of the circle lies between them, so sinMax becomes 1.
        if (g.InArc(1, 0))
            cosMax = 1;
        if (g.InArc(-1, 0))
            cosMin = -1;
        if (g.InArc(0, 1))
            sinMax = 1;
        if (g.InArc(0, -1))
            sinMin = -1;
        // Which radius reaches furthest depends on the sign: at radius 24, v = 0.5 is lowest on
        // the inner edge (11.75), v = -0.5 on the outer one (-12.25).
        auto lowest = [&](double v) { return std::min(v * rout, v * rin0) - 1.0; };
        auto highest = [&](double v) { return std::max(v * rout, v * rin0) + 1.0; };
        left = std::max(left, lowest(cosMin));
        right = std::min(right, highest(cosMax));
        top = std::max(top, -highest(sinMax));  // screen y = -math y
        bottom = std::min(bottom, -lowest(sinMin));
    }
    g.Left = static_cast<int64_t>(std::floor(left));
    g.Right = static_cast<int64_t>(std::ceil(right));
    g.Top = static_cast<int64_t>(std::floor(top));
    g.Bottom = static_cast<int64_t>(std::ceil(bottom));
    return true;
}

bool Geometry::Row(int64_t dy, int64_t& b, int64_t& a) const {
    const double dy2 = static_cast<double>(dy * dy);
    // a = the largest dx >= 0 with dx^2 + dy^2 < Out2
    const double tOut = Out2 - dy2;
    if (tOut <= 0.0)
        return false;
    // The root is only a first guess, put right by exact integer squares. For radius 24, row 0
    // gives a = 24 and b = 24, one pixel a side; row 24 leaves 24.25, so a = 4, and b stays 0
    // because the row misses the inner circle.
    a = static_cast<int64_t>(std::sqrt(tOut));
    while (static_cast<double>((a + 1) * (a + 1)) < tOut) ++a;
    while (a >= 0 && static_cast<double>(a * a) >= tOut) --a;
    if (a < 0)
        return false;
    // b = the smallest dx >= 0 with dx^2 + dy^2 >= In2
    const double tIn = In2 - dy2;
    b = 0;
    if (tIn > 0.0) {
        b = static_cast<int64_t>(std::sqrt(tIn));
        while (b > 0 && static_cast<double>((b - 1) * (b - 1)) >= tIn) --b;
        while (static_cast<double>(b * b) < tIn) ++b;
    }
    return b <= a;
}

const Kept::Shape* Kept::Find(float radius, bool whole, float start, float end) const {
    const uint32_t r = Bits(radius);
    const uint32_t s = whole ? 0 : Bits(start);
    const uint32_t e = whole ? 0 : Bits(end);
    for (int i = 0; i < shapeCount_; ++i) {
        const Shape& shape = shapes_[i];
        if (shape.Radius == r && shape.Whole == whole && shape.Start == s && shape.End == e)
            return &shape;
    }
    return nullptr;
}

const Kept::Shape* Kept::Keep(float radius, bool whole, float start, float end, const Geometry& g) {
    const uint32_t r = Bits(radius);
    const uint32_t s = whole ? 0 : Bits(start);
    const uint32_t e = whole ? 0 : Bits(end);
    if (std::find(std::begin(KeptRadii), std::end(KeptRadii), radius) == std::end(KeptRadii) ||
        shapeCount_ == static_cast<int>(shapes_.size()))
        return nullptr;

    // The same pixels as the canvas's own outline about a centre far from the
    // edges: its box, its rows' pieces, its per-pixel test of the angles.
    Shape shape{r, s, e, whole, static_cast<uint16_t>(runCount_), 0, 0, 0, 0, 0};
    // Runs are written past runCount_, which moves only at the end, so giving up halfway leaves
    // the kept shapes untouched.
    int count = runCount_;
    bool first = true;
    auto keep = [&](int64_t dy, int64_t from, int64_t to) {
        if (count == static_cast<int>(runs_.size()))
            return false;
        runs_[count++] = {static_cast<int16_t>(dy), static_cast<int16_t>(from),
                          static_cast<int16_t>(to)};
        auto widen = [&](int16_t& low, int16_t& high, int64_t lo, int64_t hi) {
            // The first run sets the bounds; starting from the zeros would always pull the centre
            // into the box.
            low = first ? static_cast<int16_t>(lo) : std::min<int16_t>(low, lo);
            high = first ? static_cast<int16_t>(hi) : std::max<int16_t>(high, hi);
        };
        widen(shape.Left, shape.Right, from, to);
        widen(shape.Top, shape.Bottom, dy, dy);
        first = false;
        return true;
    };
    for (int64_t dy = g.Top; dy <= g.Bottom; ++dy) {
        int64_t b = 0, a = 0;
        if (!g.Row(dy, b, a))
            continue;
        // Right piece before left, so runs are in row order but not in column order.
        const int64_t pieces[2][2] = {{b, a}, {-a, -b}};
        for (const auto& piece : pieces) {
            const int64_t from = std::max(g.Left, piece[0]);
            const int64_t to = std::min(g.Right, piece[1]);
            if (from > to)
                continue;
            if (g.Full) {
                if (!keep(dy, from, to))
                    return nullptr;
                continue;
            }
            // An arc's ends can split a piece, so each unbroken stretch inside the angles becomes
            // its own run.
            for (int64_t x = from; x <= to; ++x) {
                if (!g.InArc(static_cast<double>(x), static_cast<double>(-dy)))
                    continue;
                int64_t last = x;
                while (last + 1 <= to &&
                       g.InArc(static_cast<double>(last + 1), static_cast<double>(-dy)))
                    ++last;
                if (!keep(dy, x, last))
                    return nullptr;
                x = last;
            }
        }
    }
    // An arc that hits no pixel is kept too, with Count 0.
    shape.Count = static_cast<uint16_t>(count - runCount_);
    runCount_ = count;
    shapes_[shapeCount_] = shape;
    return &shapes_[shapeCount_++];
}

}  // namespace Outlines
