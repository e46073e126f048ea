// The pixels of the canvas's 1-pixel line, handed one by one to a plot
// function instead of written: the canvas draws with it, and the course pass
// learns from it where the walls' pixels are, so both agree to the pixel.
//
// Every argument is accepted: NaN, infinite and huge values give no pixel or
// the part on the canvas, in bounded time, and no float is converted to an
// integer before it is known to fit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/canvas.h"

namespace LineRaster {

// Coordinates up to this size are rasterised exactly in 64-bit integers; a
// line reaching beyond it is first clipped to it in floating point.
constexpr double Reach = 16777216.0;  // 2^24

// Floor of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b < 0)
        --q;
    return q;
}

// Nearest pixel, halves rounded up; v must lie well within +-2^62.
inline int64_t ToPixel(double v) {
    return static_cast<int64_t>(std::floor(v + 0.5));
}

// The pixels of the segment from (a1, b1) to (a2, b2), with a the major axis
// (|a2 - a1| >= |b2 - b1|) and a1 <= a2: for every t in 0..da one pixel at
// a1 + t, b1 + floor((2 db t + da) / (2 da)), that is the minor coordinate
// rounded to nearest with halves up. Both end pixels are on it. Only the t that
// can reach the canvas are visited, and each is computed in closed form, so a
// clipped line gives exactly the pixels of the whole line that lie on the canvas.
template <bool XMajor, typename Plot>
void Raster(int64_t a1, int64_t b1, int64_t a2, int64_t b2, Plot&& plot) {
    constexpr int64_t AMax = XMajor ? CanvasWidth - 1 : CanvasHeight - 1;
    constexpr int64_t BMax = XMajor ? CanvasHeight - 1 : CanvasWidth - 1;
    auto put = [&](int64_t a, int64_t b) {
        if (XMajor)
            plot(static_cast<int>(a), static_cast<int>(b));
        else
            plot(static_cast<int>(b), static_cast<int>(a));
    };
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int64_t da = a2 - a1;
    const int64_t db = b2 - b1;
    int64_t tlo = std::max<int64_t>(0, -a1);
    int64_t thi = std::min<int64_t>(da, AMax - a1);
    if (tlo > thi)
        return;
    if (db == 0) {
        if (b1 < 0 || b1 > BMax)
            return;
    } else {
        // Where the minor coordinate is on the canvas, widened by a margin;
        // the exact test is made per pixel below.
        const double ta =
            (-0.5 - static_cast<double>(b1)) * static_cast<double>(da) / static_cast<double>(db);
        const double tb = (static_cast<double>(BMax) + 0.5 - static_cast<double>(b1)) *
                          static_cast<double>(da) / static_cast<double>(db);
        const double lo = std::min(ta, tb) - 2.0;
        const double hi = std::max(ta, tb) + 2.0;
        if (hi < static_cast<double>(tlo) || lo > static_cast<double>(thi))
            return;
        if (lo > static_cast<double>(tlo))
            tlo = static_cast<int64_t>(std::ceil(lo));
        if (hi < static_cast<double>(thi))
            thi = static_cast<int64_t>(std::floor(hi));
        if (tlo > thi)
            return;
    }
    if (da == 0) {  // a single pixel
        put(a1, b1);
        return;
    }
    const int64_t twoDa = 2 * da;
    const int64_t twoDb = 2 * db;
    const int64_t num = twoDb * tlo + da;
    const int64_t q = FloorDiv(num, twoDa);
    int64_t rem = num - q * twoDa;  // 0 <= rem < twoDa
    int64_t b = b1 + q;
    for (int64_t t = tlo; t <= thi; ++t) {
        if (b >= 0 && b <= BMax)
            put(a1 + t, b);
        rem += twoDb;  // |twoDb| <= twoDa: one correction at most
        if (rem >= twoDa) {
            rem -= twoDa;
            ++b;
        } else if (rem < 0) {
            rem += twoDa;
            --b;
        }
    }
}

// Cohen-Sutherland: clips the segment to the square [-Reach, Reach]^2. Each
// step puts an end point on the edge it lies beyond, the other coordinate
// worked out from the slope, which stays accurate for huge coordinates.
inline bool ClipToReach(double& x1, double& y1, double& x2, double& y2) {
    auto code = [](double x, double y) {
        return (x < -Reach ? 1 : 0) | (x > Reach ? 2 : 0) | (y < -Reach ? 4 : 0) |
               (y > Reach ? 8 : 0);
    };
    for (int step = 0; step < 8; ++step) {
        const int c1 = code(x1, y1), c2 = code(x2, y2);
        if ((c1 | c2) == 0)
            return true;
        if ((c1 & c2) != 0)
            return false;
        const bool first = c1 != 0;
        double& x = first ? x1 : x2;
        double& y = first ? y1 : y2;
        const double ox = first ? x2 : x1, oy = first ? y2 : y1;
        const int c = first ? c1 : c2;
        if (c & 3) {
            const double edge = (c & 1) ? -Reach : Reach;
            y += (edge - x) * ((oy - y) / (ox - x));
            x = edge;
        } else {
            const double edge = (c & 4) ? -Reach : Reach;
            x += (edge - y) * ((ox - x) / (oy - y));
            y = edge;
        }
    }
    // rounding kept a point a hair outside: it is on the edge
    x1 = std::clamp(x1, -Reach, Reach);
    y1 = std::clamp(y1, -Reach, Reach);
    x2 = std::clamp(x2, -Reach, Reach);
    y2 = std::clamp(y2, -Reach, Reach);
    return true;
}

// Calls plot(x, y) for every pixel of the line from (x1, y1) to (x2, y2) that
// lies on the canvas.
template <typename Plot>
void ForEachPixel(float x1f, float y1f, float x2f, float y2f, Plot&& plot) {
    // Wholly beyond one edge (a coordinate below -0.5 rounds to -1 or less, one
    // of W - 0.5 or more to W or more): nothing to draw. Most course segments
    // end here. NaN fails every comparison and is caught below.
    constexpr float Left = -0.5f, Right = CanvasWidth - 0.5f, Top = -0.5f,
                    Bottom = CanvasHeight - 0.5f;
    if ((x1f < Left && x2f < Left) || (x1f >= Right && x2f >= Right) || (y1f < Top && y2f < Top) ||
        (y1f >= Bottom && y2f >= Bottom))
        return;
    if (!std::isfinite(x1f) || !std::isfinite(y1f) || !std::isfinite(x2f) || !std::isfinite(y2f))
        return;
    double x1 = x1f, y1 = y1f, x2 = x2f, y2 = y2f;
    if (std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)}) > Reach) {
        if (!ClipToReach(x1, y1, x2, y2))
            return;
    }
    const int64_t X1 = ToPixel(x1), Y1 = ToPixel(y1), X2 = ToPixel(x2), Y2 = ToPixel(y2);
    const int64_t dx = X2 - X1, dy = Y2 - Y1;
    if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy))
        Raster<true>(X1, Y1, X2, Y2, plot);
    else
        Raster<false>(Y1, X1, Y2, X2, plot);
}

}  // namespace LineRaster
