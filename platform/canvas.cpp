// The software canvas: GDI-like drawing into a 640 x 480 COLORREF buffer.
//
// Every operation clips to the canvas and accepts any argument: NaN, infinite
// and huge values draw nothing or the clipped part, in bounded time, and no
// float is converted to an integer before it is known to fit.
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int W = CanvasWidth;
constexpr int H = CanvasHeight;

// Coordinates and radii up to this size are rasterised exactly in 64-bit
// integers; a line reaching beyond it is first clipped to it in floating point.
constexpr double Reach = 16777216.0;  // 2^24

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b < 0)
        --q;
    return q;
}

// Nearest pixel, halves rounded up; v must lie well within +-2^62.
int64_t ToPixel(double v) {
    return static_cast<int64_t>(std::floor(v + 0.5));
}

// ---------------------------------------------------------------------------
// Run scanning along a row. All ranges are [x, end) with end <= CanvasWidth.

// First index in [x, end) holding v, or end.
inline int FindEqual(const COLORREF* row, int x, int end, COLORREF v) {
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
    auto at = [&](int i) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), vv);
    };
    while (x + 16 <= end) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(at(x), at(x + 4)), _mm_or_si128(at(x + 8), at(x + 12)));
        if (_mm_movemask_epi8(any) != 0)
            break;
        x += 16;
    }
    while (x + 4 <= end) {
        const int m = _mm_movemask_epi8(at(x));
        if (m != 0)
            return x + __builtin_ctz(static_cast<unsigned>(m)) / 4;
        x += 4;
    }
#endif
    while (x < end && row[x] != v) ++x;
    return x;
}

// First index in [x, end) not holding v, or end.
inline int FindNotEqual(const COLORREF* row, int x, int end, COLORREF v) {
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
    auto at = [&](int i) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), vv);
    };
    while (x + 16 <= end) {
        const __m128i all =
            _mm_and_si128(_mm_and_si128(at(x), at(x + 4)), _mm_and_si128(at(x + 8), at(x + 12)));
        if (_mm_movemask_epi8(all) != 0xFFFF)
            break;
        x += 16;
    }
    while (x + 4 <= end) {
        const int m = _mm_movemask_epi8(at(x)) ^ 0xFFFF;
        if (m != 0)
            return x + __builtin_ctz(static_cast<unsigned>(m)) / 4;
        x += 4;
    }
#endif
    while (x < end && row[x] == v) ++x;
    return x;
}

// Sets n pixels from p on to v.
inline void FillRun(COLORREF* p, int64_t n, COLORREF v) {
    std::fill_n(p, n, v);
}

// Smallest i <= x such that row[i..x] holds no v (row[x] holds none).
inline int ExtendLeft(const COLORREF* row, int x, COLORREF v) {
    while (x > 0 && row[x - 1] != v) --x;
    return x;
}

// A span of a row, packed: bits 0-9 right end, 10-19 left end, 20-28 row,
// bit 29 direction (0: the row below is to be scanned, 1: the row above).
constexpr uint32_t Pack(int y, int l, int r, int dir) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(l) << 10 |
           static_cast<uint32_t>(y) << 20 | static_cast<uint32_t>(dir) << 29;
}
constexpr int SpanR(uint32_t s) {
    return static_cast<int>(s & 1023);
}
constexpr int SpanL(uint32_t s) {
    return static_cast<int>(s >> 10 & 1023);
}
constexpr int SpanY(uint32_t s) {
    return static_cast<int>(s >> 20 & 511);
}
constexpr int SpanDir(uint32_t s) {
    return static_cast<int>(s >> 29 & 1);
}
static_assert(W <= 1024 && H <= 512);

// ---------------------------------------------------------------------------
// Lines.
//
// The pixels of the segment from (a1, b1) to (a2, b2), with a the major axis
// (|a2 - a1| >= |b2 - b1|) and a1 <= a2: for every t in 0..da one pixel at
// a1 + t, b1 + floor((2 db t + da) / (2 da)), that is the minor coordinate
// rounded to nearest with halves up. Both end pixels are on it. Only the t that
// can reach the canvas are visited, and each is computed in closed form, so a
// clipped line sets exactly the pixels of the whole line that lie on the canvas.
template <bool XMajor>
void RasterLine(COLORREF* px, int64_t a1, int64_t b1, int64_t a2, int64_t b2, COLORREF color) {
    constexpr int64_t AMax = XMajor ? W - 1 : H - 1;
    constexpr int64_t BMax = XMajor ? H - 1 : W - 1;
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
        if (XMajor)
            px[b1 * W + a1] = color;
        else
            px[a1 * W + b1] = color;
        return;
    }
    const int64_t twoDa = 2 * da;
    const int64_t twoDb = 2 * db;
    const int64_t num = twoDb * tlo + da;
    const int64_t q = FloorDiv(num, twoDa);
    int64_t rem = num - q * twoDa;  // 0 <= rem < twoDa
    int64_t b = b1 + q;
    for (int64_t t = tlo; t <= thi; ++t) {
        if (b >= 0 && b <= BMax) {
            const int64_t a = a1 + t;
            if (XMajor)
                px[b * W + a] = color;
            else
                px[a * W + b] = color;
        }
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
bool ClipToReach(double& x1, double& y1, double& x2, double& y2) {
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

}  // namespace

Canvas::Canvas() {
    fillStack_.reserve(1 << 16);
    fillRuns_.reserve(1 << 12);
}

void Canvas::SetBackColor(COLORREF color) {
    backColor_ = color;
    Clear();
}

void Canvas::Clear() {
    ++changes_;
    damage_.set();  // until each operation tells its own rows
    pixels_.fill(backColor_);
}

void Canvas::Line(float x1f, float y1f, float x2f, float y2f, COLORREF color) {
    ++changes_;
    damage_.set();  // until each operation tells its own rows
    // Wholly beyond one edge (a coordinate below -0.5 rounds to -1 or less, one
    // of W - 0.5 or more to W or more): nothing to draw. Most course segments
    // end here. NaN fails every comparison and is caught below.
    constexpr float Left = -0.5f, Right = W - 0.5f, Top = -0.5f, Bottom = H - 0.5f;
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
        RasterLine<true>(pixels_.data(), X1, Y1, X2, Y2, color);
    else
        RasterLine<false>(pixels_.data(), Y1, X1, Y2, X2, color);
}

void Canvas::Circle(float x, float y, float radius, COLORREF color) {
    Outline(x, y, radius, color, true, 0, 0);
}

void Canvas::Arc(float x, float y, float radius, COLORREF color, float start, float end) {
    Outline(x, y, radius, color, false, start, end);
}

// The outline of radius r about the centre rounded to the nearest pixel: every
// pixel whose centre lies at a distance d with r - 1/2 <= d < r + 1/2 (a
// "Andres" digital circle). It is one pixel across radially, 8-fold symmetric,
// without gaps, and the outlines of r and r - 1 neither overlap nor leave a
// hole between them. An arc is the same pixels filtered by their angle,
// measured counter-clockwise on screen from 3 o'clock; it runs
// counter-clockwise from start to end, once around at most; equal angles, or
// angles a full turn or more apart, give the whole circle (as GDI's Arc does).
// A negative radius, or a centre or radius beyond 2^24, draws nothing.
void Canvas::Outline(float xf, float yf, float radius, COLORREF color, bool wholeCircle,
                     float start, float end) {
    ++changes_;
    damage_.set();  // until each operation tells its own rows
    if (!std::isfinite(xf) || !std::isfinite(yf) || !std::isfinite(radius))
        return;
    if (radius < 0.0f || radius > Reach || std::fabs(xf) > Reach || std::fabs(yf) > Reach)
        return;

    bool full = wholeCircle;
    double sx = 1.0, sy = 0.0, ex = 1.0, ey = 0.0;  // unit vectors, y up
    bool narrow = true;                             // the span is at most half a turn
    if (!full) {
        if (!std::isfinite(start) || !std::isfinite(end))
            return;
        double span = static_cast<double>(end) - static_cast<double>(start);
        if (span == 0.0 || std::fabs(span) >= TwoPi) {
            full = true;
        } else {
            if (span < 0.0)
                span += TwoPi;
            sx = std::cos(static_cast<double>(start));
            sy = std::sin(static_cast<double>(start));
            ex = std::cos(static_cast<double>(end));
            ey = std::sin(static_cast<double>(end));
            narrow = span <= std::numbers::pi;
        }
    }
    // Does the direction (px, py), y up, lie within the arc's angles?
    auto inArc = [&](double px, double py) {
        if (narrow)
            return sx * py - sy * px >= 0.0 && px * ey - py * ex >= 0.0;
        // wider than half a turn: not strictly inside the complement, end to start
        return !(ex * py - ey * px > 0.0 && px * sy - py * sx > 0.0);
    };

    const int64_t cx = ToPixel(xf);
    const int64_t cy = ToPixel(yf);
    const double rin = static_cast<double>(radius) - 0.5;
    const double rout = static_cast<double>(radius) + 0.5;
    const double in2 = rin > 0.0 ? rin * rin : 0.0;  // exact: r has 24 significant bits
    const double out2 = rout * rout;

    // The box that the outline's pixels can occupy, as offsets from the centre
    // (y down); for an arc, from the extremes of cos and sin over its angles,
    // widened by a pixel (the per-pixel test below is the exact one).
    const double reach = std::ceil(rout);
    double left = -reach, right = reach, top = -reach, bottom = reach;
    if (!full) {
        const double rin0 = std::max(rin, 0.0);
        double cosMin = std::min(sx, ex), cosMax = std::max(sx, ex);
        double sinMin = std::min(sy, ey), sinMax = std::max(sy, ey);
        if (inArc(1, 0))
            cosMax = 1;
        if (inArc(-1, 0))
            cosMin = -1;
        if (inArc(0, 1))
            sinMax = 1;
        if (inArc(0, -1))
            sinMin = -1;
        auto lowest = [&](double v) { return std::min(v * rout, v * rin0) - 1.0; };
        auto highest = [&](double v) { return std::max(v * rout, v * rin0) + 1.0; };
        left = std::max(left, lowest(cosMin));
        right = std::min(right, highest(cosMax));
        top = std::max(top, -highest(sinMax));  // screen y = -math y
        bottom = std::min(bottom, -lowest(sinMin));
    }
    // the box on the canvas; all values here are within +-2^25
    const int64_t xFrom = std::max<int64_t>(0, cx + static_cast<int64_t>(std::floor(left)));
    const int64_t xTo = std::min<int64_t>(W - 1, cx + static_cast<int64_t>(std::ceil(right)));
    const int64_t yTop = std::max<int64_t>(0, cy + static_cast<int64_t>(std::floor(top)));
    const int64_t yBottom = std::min<int64_t>(H - 1, cy + static_cast<int64_t>(std::ceil(bottom)));
    if (xFrom > xTo)
        return;
    COLORREF* px = pixels_.data();
    for (int64_t row = yTop; row <= yBottom; ++row) {
        const int64_t dy = row - cy;
        const double dy2 = static_cast<double>(dy * dy);
        // a = the largest dx >= 0 with dx^2 + dy^2 < out2
        const double tOut = out2 - dy2;
        if (tOut <= 0.0)
            continue;
        int64_t a = static_cast<int64_t>(std::sqrt(tOut));
        while (static_cast<double>((a + 1) * (a + 1)) < tOut) ++a;
        while (a >= 0 && static_cast<double>(a * a) >= tOut) --a;
        if (a < 0)
            continue;
        // b = the smallest dx >= 0 with dx^2 + dy^2 >= in2
        const double tIn = in2 - dy2;
        int64_t b = 0;
        if (tIn > 0.0) {
            b = static_cast<int64_t>(std::sqrt(tIn));
            while (b > 0 && static_cast<double>((b - 1) * (b - 1)) >= tIn) --b;
            while (static_cast<double>(b * b) < tIn) ++b;
        }
        if (b > a)
            continue;
        COLORREF* line = px + row * W;
        // the right piece cx + b .. cx + a, and the left piece cx - a .. cx - b
        const int64_t pieces[2][2] = {{cx + b, cx + a}, {cx - a, cx - b}};
        for (const auto& piece : pieces) {
            const int64_t from = std::max(xFrom, piece[0]);
            const int64_t to = std::min(xTo, piece[1]);
            if (from > to)
                continue;
            if (full) {
                FillRun(line + from, to - from + 1, color);
            } else {
                for (int64_t x = from; x <= to; ++x)
                    if (inArc(static_cast<double>(x - cx), static_cast<double>(-dy)))
                        line[x] = color;
            }
        }
    }
}

// Scanline seed fill (Heckbert's span algorithm) with an explicit stack. Runs
// are first painted in the border colour, so that a painted pixel stops the
// scan exactly like a border pixel and no pixel is visited twice; when the fill
// colour differs, the painted runs are recorded and recoloured at the end.
int32_t Canvas::ExtFloodFill(int32_t x, int32_t y, COLORREF border, uint32_t fillType) {
    ++changes_;
    damage_.set();  // until each operation tells its own rows
    if (fillType != FLOODFILLBORDER)
        return 0;
    if (x < 0 || x >= W || y < 0 || y >= H)
        return 0;
    COLORREF* px = pixels_.data();
    if (px[y * W + x] == border)
        return 0;
    if (fillStyle_ != FillStyle::Solid)
        return 0;  // a hollow brush paints nothing

    const bool recolour = fillColor_ != border;
    fillStack_.clear();
    fillRuns_.clear();
    auto paint = [&](int row, int l, int r) {  // inclusive
        FillRun(px + row * W + l, r - l + 1, border);
        if (recolour)
            fillRuns_.push_back(Pack(row, l, r, 0));
    };
    // The run [l, r] of row `row` is painted: scan the row beyond it in dir.
    auto push = [&](int row, int l, int r, int dir) {
        const int next = dir != 0 ? row - 1 : row + 1;
        if (next >= 0 && next < H)
            fillStack_.push_back(Pack(row, l, r, dir));
    };

    {
        const COLORREF* line = px + y * W;
        const int l = ExtendLeft(line, x, border);
        const int r = FindEqual(line, x, W, border) - 1;
        paint(y, l, r);
        push(y, l, r, 0);
        push(y, l, r, 1);
    }
    while (!fillStack_.empty()) {
        const uint32_t span = fillStack_.back();
        fillStack_.pop_back();
        const int dir = SpanDir(span);
        const int pl = SpanL(span);
        const int pr = SpanR(span);
        const int ny = dir != 0 ? SpanY(span) - 1 : SpanY(span) + 1;
        COLORREF* line = px + ny * W;
        int xs;
        if (line[pl] != border) {
            xs = ExtendLeft(line, pl, border);
        } else {
            xs = FindNotEqual(line, pl + 1, pr + 1, border);
            if (xs > pr)
                continue;
        }
        int from = std::max(xs, pl);
        for (;;) {
            const int xe = FindEqual(line, from, W, border);  // the run is [xs, xe - 1]
            paint(ny, xs, xe - 1);
            push(ny, xs, xe - 1, dir);
            // Back into the row we came from, where the run reaches beyond the
            // parent span and the border (or painted) pixel next to it.
            if (xs < pl - 1)
                push(ny, xs, pl - 2, dir ^ 1);
            if (xe - 1 > pr + 1)
                push(ny, pr + 2, xe - 1, dir ^ 1);
            if (xe > pr)
                break;
            xs = FindNotEqual(line, xe + 1, pr + 1, border);
            if (xs > pr)
                break;
            from = xs;
        }
    }
    if (recolour) {
        for (const uint32_t run : fillRuns_) {
            COLORREF* line = px + SpanY(run) * W;
            FillRun(line + SpanL(run), SpanR(run) - SpanL(run) + 1, fillColor_);
        }
    }
    return 1;
}

// The picture at its own size with its top-left corner at (x, y), clipped to
// the canvas; SRCPAINT ORs, SRCAND ANDs, bit by bit on every channel. Any other
// raster operation draws nothing.
void Canvas::Transfer(int x, int y, const Picture& picture, uint32_t rasterOp) {
    ++changes_;
    damage_.set();  // until each operation tells its own rows
    if (rasterOp != SRCPAINT && rasterOp != SRCAND)
        return;
    const int w = picture.Width;
    const int h = picture.Height;
    if (w <= 0 || h <= 0)
        return;
    if (picture.Pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
        return;
    // Work in 64 bits so that x + w cannot overflow.
    const int64_t x0 = std::max<int64_t>(0, x);
    const int64_t y0 = std::max<int64_t>(0, y);
    const int64_t x1 = std::min<int64_t>(CanvasWidth, static_cast<int64_t>(x) + w);
    const int64_t y1 = std::min<int64_t>(CanvasHeight, static_cast<int64_t>(y) + h);
    if (x0 >= x1 || y0 >= y1)
        return;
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
