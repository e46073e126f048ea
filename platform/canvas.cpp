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

#include "platform/course_fill.h"
#include "platform/line_raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int W = CanvasWidth;
constexpr int H = CanvasHeight;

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

}  // namespace

Canvas::Canvas() {
    fillStack_.reserve(1 << 16);
    fillRuns_.reserve(1 << 12);
    drawnFrom_.fill(W);
    drawnTo_.fill(-1);
}

void Canvas::Follow(Canvas* reference) {
    reference_ = nullptr;
    if (reference) {
        *reference = *this;
        reference->Settle();
        reference->fast_ = false;
        reference_ = reference;
    }
}

void Canvas::SetBackColor(COLORREF color) {
    backColor_ = color;
    if (reference_)
        reference_->backColor_ = color;
    Clear();
}

// Only noted: the course pass that usually follows writes every pixel anyway.
void Canvas::Clear() {
    if (reference_)
        reference_->Clear();
    ++changes_;
    clearPending_ = true;
    if (!fast_)
        Settle();
}

// Row by row, and only the rows that are not the background already.
void Canvas::Settle() const {
    if (!clearPending_)
        return;
    clearPending_ = false;
    courseKnown_ = false;
    for (int y = 0; y < H; ++y) {
        COLORREF* row = pixels_.data() + y * W;
        if (FindNotEqual(row, 0, W, backColor_) < W) {
            FillRun(row, W, backColor_);
            damage_.set(y);
        }
    }
}

void Canvas::Drawn(int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
        damage_.set(y);
        drawnFrom_[y] = std::min<int16_t>(drawnFrom_[y], x0);
        drawnTo_[y] = std::max<int16_t>(drawnTo_[y], x1);
    }
    drawnTop_ = std::min(drawnTop_, y0);
    drawnBottom_ = std::max(drawnBottom_, y1);
}

void Canvas::Line(float x1, float y1, float x2, float y2, COLORREF color) {
    if (reference_)
        reference_->Line(x1, y1, x2, y2, color);
    Settle();
    ++changes_;
    int left = W, right = -1, top = H, bottom = -1;
    COLORREF* px = pixels_.data();
    LineRaster::ForEachPixel(x1, y1, x2, y2, [&](int x, int y) {
        px[y * W + x] = color;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    });
    if (left <= right)
        Drawn(left, right, top, bottom);
}

void Canvas::Course(std::span<const CoursePoint> ceiling, std::span<const CoursePoint> floor,
                    COLORREF color) {
    if (reference_)
        reference_->Course(ceiling, floor, color);
    if (fast_ && clearPending_ && fillStyle_ == FillStyle::Solid && fillColor_ == color &&
        backColor_ != color) {
        std::array<int16_t, W> open, shut;
        if (CourseFill::Trace(ceiling, floor, open, shut)) {
            ++changes_;
            CourseInOnePass(open, shut, color);
            return;
        }
    }
    // The general way, one operation after the other; the reference has them already.
    Canvas* const reference = std::exchange(reference_, nullptr);
    for (auto wall : {ceiling, floor}) {
        for (size_t i = 1; i < wall.size(); ++i)
            Line(wall[i - 1].X, wall[i - 1].Y, wall[i].X, wall[i].Y, color);
    }
    ExtFloodFill(0, 0, color, FLOODFILLBORDER);
    ExtFloodFill(0, H - 1, color, FLOODFILLBORDER);
    reference_ = reference;
}

// The clear pending and the canvas known to hold the last course (but where
// drawn over since): only the pixels between a column's old and new edges
// and those drawn over can differ, and only those that differ are written.
// Otherwise every pixel is compared with what it is to be.
void Canvas::CourseInOnePass(const std::array<int16_t, W>& open, const std::array<int16_t, W>& shut,
                             COLORREF color) {
    const COLORREF back = backColor_;
    COLORREF* px = pixels_.data();
    auto want = [&](int x, int y) {
        return static_cast<unsigned>(y - open[x]) < static_cast<unsigned>(shut[x] - open[x])
                   ? back
                   : color;
    };
    auto rows = [&](int from, int to) {  // compares rows from .. to - 1 across
        for (int y = from; y < to; ++y) {
            COLORREF* row = px + y * W;
            const int x0 = drawnFrom_[y], x1 = drawnTo_[y];
            bool changed = false;
            for (int x = x0; x <= x1; ++x) {
                const COLORREF v = want(x, y);
                if (row[x] != v) {
                    row[x] = v;
                    changed = true;
                }
            }
            if (changed)
                damage_.set(y);
        }
    };
    clearPending_ = false;
    if (courseKnown_ && courseBack_ == back && courseColor_ == color) {
        rows(drawnTop_, drawnBottom_ + 1);
        for (int x = 0; x < W; ++x) {
            const int16_t edges[2][2] = {{courseOpen_[x], open[x]}, {courseShut_[x], shut[x]}};
            for (const auto& edge : edges) {
                for (int y = std::min(edge[0], edge[1]); y < std::max(edge[0], edge[1]); ++y) {
                    COLORREF& p = px[y * W + x];
                    const COLORREF v = want(x, y);
                    if (p != v) {
                        p = v;
                        damage_.set(y);
                    }
                }
            }
        }
    } else {
        drawnFrom_.fill(0);
        drawnTo_.fill(W - 1);
        rows(0, H);
    }
    drawnFrom_.fill(W);
    drawnTo_.fill(-1);
    drawnTop_ = H;
    drawnBottom_ = -1;
    courseKnown_ = true;
    courseBack_ = back;
    courseColor_ = color;
    courseOpen_ = open;
    courseShut_ = shut;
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
    if (reference_)
        reference_->Outline(xf, yf, radius, color, wholeCircle, start, end);
    Settle();
    ++changes_;
    Outlines::Geometry g;
    if (!Outlines::Prepare(xf, yf, radius, wholeCircle, start, end, g))
        return;
    const int64_t cx = LineRaster::ToPixel(xf);
    const int64_t cy = LineRaster::ToPixel(yf);
    COLORREF* px = pixels_.data();

    // The kept runs of a radius the game draws: a copy of each, clipped.
    if (const Outlines::Kept::Shape* shape =
            fast_ ? keptOutlines_.Find(radius, wholeCircle, start, end, g) : nullptr) {
        const int64_t left = std::max<int64_t>(0, cx + shape->Left);
        const int64_t right = std::min<int64_t>(W - 1, cx + shape->Right);
        const int64_t top = std::max<int64_t>(0, cy + shape->Top);
        const int64_t bottom = std::min<int64_t>(H - 1, cy + shape->Bottom);
        if (shape->Count == 0 || left > right || top > bottom)
            return;
        const Outlines::Run* runs = keptOutlines_.Runs(*shape);
        for (int i = 0; i < shape->Count; ++i) {
            const int64_t row = cy + runs[i].Dy;
            const int64_t from = std::max<int64_t>(0, cx + runs[i].From);
            const int64_t to = std::min<int64_t>(W - 1, cx + runs[i].To);
            if (row >= 0 && row < H && from <= to)
                FillRun(px + row * W + from, to - from + 1, color);
        }
        Drawn(static_cast<int>(left), static_cast<int>(right), static_cast<int>(top),
              static_cast<int>(bottom));
        return;
    }

    // the box on the canvas; all values here are within +-2^25
    const int64_t xFrom = std::max<int64_t>(0, cx + g.Left);
    const int64_t xTo = std::min<int64_t>(W - 1, cx + g.Right);
    const int64_t yTop = std::max<int64_t>(0, cy + g.Top);
    const int64_t yBottom = std::min<int64_t>(H - 1, cy + g.Bottom);
    if (xFrom > xTo || yTop > yBottom)
        return;
    for (int64_t row = yTop; row <= yBottom; ++row) {
        const int64_t dy = row - cy;
        int64_t b = 0, a = 0;
        if (!g.Row(dy, b, a))
            continue;
        COLORREF* line = px + row * W;
        // the right piece cx + b .. cx + a, and the left piece cx - a .. cx - b
        const int64_t pieces[2][2] = {{cx + b, cx + a}, {cx - a, cx - b}};
        for (const auto& piece : pieces) {
            const int64_t from = std::max(xFrom, piece[0]);
            const int64_t to = std::min(xTo, piece[1]);
            if (from > to)
                continue;
            if (g.Full) {
                FillRun(line + from, to - from + 1, color);
            } else {
                for (int64_t x = from; x <= to; ++x)
                    if (g.InArc(static_cast<double>(x - cx), static_cast<double>(-dy)))
                        line[x] = color;
            }
        }
    }
    Drawn(static_cast<int>(xFrom), static_cast<int>(xTo), static_cast<int>(yTop),
          static_cast<int>(yBottom));
}

int32_t Canvas::ExtFloodFill(int32_t x, int32_t y, COLORREF border, uint32_t fillType) {
    if (reference_)
        reference_->ExtFloodFill(x, y, border, fillType);
    Settle();
    ++changes_;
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
    courseKnown_ = false;  // it may paint anywhere
    fillStack_.clear();
    fillRuns_.clear();
    auto paint = [&](int row, int l, int r) {  // inclusive
        FillRun(px + row * W + l, r - l + 1, border);
        damage_.set(row);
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
    if (reference_)
        reference_->Transfer(x, y, picture, rasterOp);
    Settle();
    ++changes_;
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
    Drawn(static_cast<int>(x0), static_cast<int>(x1 - 1), static_cast<int>(y0),
          static_cast<int>(y1 - 1));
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
