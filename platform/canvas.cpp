// The software canvas: GDI-like drawing into a 640 x 480 COLORREF buffer.
//
// Every operation clips to the canvas and accepts any argument: NaN, infinite
// and huge values draw nothing or the clipped part, in bounded time, and no
// float is converted to an integer before it is known to fit.
#include "platform/canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "platform/canvas_course.h"
#include "platform/canvas_lines.h"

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

// The canvas is compared with the course in 64-byte lines of 16 pixels.
constexpr int LinePixels = 16;
constexpr int LinesPerRow = W / LinePixels;
static_assert(W % LinePixels == 0 && LinesPerRow <= 64);

uint64_t LinesOf(int x0, int x1) {  // the lines holding pixels x0..x1 of a row
    const int first = x0 / LinePixels, last = x1 / LinePixels;
    const uint64_t upTo = last == 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
    return upTo & ~((uint64_t{1} << first) - 1);
}

// dst[i] OR src[i] (paint) or AND src[i], for i < n, with the pixels whose
// colour changed marked in row y of the damage from column x; nonzero when
// one did.
bool Combine(COLORREF* dst, const COLORREF* src, int n, bool paint, DamageMap& damage, int y,
             int x) {
    bool any = false;
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i with = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i now = paint ? _mm_or_si128(was, with) : _mm_and_si128(was, with);
        const uint32_t differ = static_cast<uint32_t>(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(was, now))) ^ 0xF);
        if (differ != 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), now);
            damage.MarkBits(y, x + i, differ);
            any = true;
        }
    }
#endif
    for (; i < n; ++i) {
        const COLORREF now = paint ? dst[i] | src[i] : dst[i] & src[i];
        if (now != dst[i]) {
            dst[i] = now;
            damage.Mark(x + i, y);
            any = true;
        }
    }
    return any;
}

}  // namespace

Canvas::Canvas() {
    damage_.MarkAll();
    fillStack_.reserve(1 << 16);
    fillRuns_.reserve(1 << 12);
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

// Row by row, and only the rows that are not the background already: the
// damage is then each row's stretch that was not.
void Canvas::Settle() const {
    if (!clearPending_)
        return;
    clearPending_ = false;
    courseKnown_ = false;
    if (!fast_) {  // the straightforward way: every pixel, every row
        pixels_.fill(backColor_);
        damage_.MarkAll();
        return;
    }
    for (int y = 0; y < H; ++y) {
        COLORREF* row = pixels_.data() + y * W;
        const int first = FindNotEqual(row, 0, W, backColor_);
        if (first < W) {
            int last = W - 1;
            while (row[last] == backColor_) --last;
            FillRun(row + first, last - first + 1, backColor_);
            damage_.Mark(y, first, last);
        }
    }
}

void Canvas::Line(float x1, float y1, float x2, float y2, COLORREF color) {
    if (reference_)
        reference_->Line(x1, y1, x2, y2, color);
    Settle();
    ++changes_;
    COLORREF* px = pixels_.data();
    LineRaster::ForEachPixel(x1, y1, x2, y2, [&](int x, int y) {
        COLORREF& p = px[y * W + x];
        if (p != color) {
            p = color;
            damage_.Mark(x, y);
            drawnLines_[y] |= uint64_t{1} << (x / LinePixels);
        }
    });
}

void Canvas::Course(std::span<const CoursePoint> ceiling, std::span<const CoursePoint> floor,
                    COLORREF color) {
    if (reference_)
        reference_->Course(ceiling, floor, color);
    if (fast_ && clearPending_ && fillStyle_ == FillStyle::Solid && fillColor_ == color &&
        backColor_ != color) {
        std::array<int16_t, W> open, shut;
        if (courseTracer_.Trace(ceiling, floor, open, shut)) {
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

namespace {

// Copies the 16 pixels from x on of `from` to `to` where they differ; the
// pixels that did, one bit each from bit 0.
uint32_t CopyChanged(COLORREF* to, const COLORREF* from, int x) {
    uint32_t differ = 0;
#if defined(__SSE2__)
    auto* t = reinterpret_cast<__m128i*>(to + x);
    const auto* f = reinterpret_cast<const __m128i*>(from + x);
    __m128i v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = _mm_loadu_si128(f + i);
        const __m128i same = _mm_cmpeq_epi32(v[i], _mm_loadu_si128(t + i));
        differ |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(same)) ^ 0xF) << (4 * i);
    }
    if (differ != 0)
        for (int i = 0; i < 4; ++i) _mm_storeu_si128(t + i, v[i]);
#else
    for (int i = 0; i < LinePixels; ++i) {
        if (to[x + i] != from[x + i]) {
            to[x + i] = from[x + i];
            differ |= 1u << i;
        }
    }
#endif
    return differ;
}

// The 16 pixels from x on of `row` set to `color`; the pixels that changed,
// one bit each from bit 0.
uint32_t FillChanged(COLORREF* row, int x, COLORREF color) {
    uint32_t differ = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(color));
    auto* p = reinterpret_cast<__m128i*>(row + x);
    for (int i = 0; i < 4; ++i) {
        const __m128i same = _mm_cmpeq_epi32(c, _mm_loadu_si128(p + i));
        differ |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(same)) ^ 0xF) << (4 * i);
        _mm_storeu_si128(p + i, c);
    }
#else
    for (int i = 0; i < LinePixels; ++i) {
        if (row[x + i] != color) {
            row[x + i] = color;
            differ |= 1u << i;
        }
    }
#endif
    return differ;
}

// The 16 pixels from x0 on of row y as the course has them: the background
// from each column's open row to its shut row, the course's colour above and
// below. The pixels that changed, one bit each from bit 0.
uint32_t RestoreLine(COLORREF* row, const std::array<int16_t, W>& open,
                     const std::array<int16_t, W>& shut, int x0, int y, COLORREF back,
                     COLORREF color) {
    uint32_t differ = 0;
#if defined(__SSE2__)
    const __m128i at = _mm_set1_epi16(static_cast<int16_t>(y));
    const __m128i below = _mm_set1_epi16(static_cast<int16_t>(y + 1));
    const __m128i b = _mm_set1_epi32(static_cast<int>(back));
    const __m128i c = _mm_set1_epi32(static_cast<int>(color));
    for (int half = 0; half < 2; ++half) {
        const int x = x0 + 8 * half;
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(open.data() + x));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shut.data() + x));
        // open <= y < shut, for 8 columns, then widened to 4 + 4 pixels
        const __m128i inside = _mm_and_si128(_mm_cmpgt_epi16(below, o), _mm_cmpgt_epi16(s, at));
        const __m128i masks[2] = {_mm_unpacklo_epi16(inside, inside),
                                  _mm_unpackhi_epi16(inside, inside)};
        for (int q = 0; q < 2; ++q) {
            auto* p = reinterpret_cast<__m128i*>(row + x + 4 * q);
            const __m128i want =
                _mm_or_si128(_mm_and_si128(masks[q], b), _mm_andnot_si128(masks[q], c));
            const __m128i same = _mm_cmpeq_epi32(want, _mm_loadu_si128(p));
            differ |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(same)) ^ 0xF)
                      << (8 * half + 4 * q);
            _mm_storeu_si128(p, want);
        }
    }
#else
    for (int i = 0; i < LinePixels; ++i) {
        const int x = x0 + i;
        const COLORREF want = open[x] <= y && y < shut[x] ? back : color;
        if (row[x] != want) {
            row[x] = want;
            differ |= 1u << i;
        }
    }
#endif
    return differ;
}

// The rows of the course one after the other, from the top: the colour of
// each column in the current row, kept up to date as the rows go by (a
// column turns to the background at its open row and back at its shut row).
class CourseRows {
public:
    CourseRows(const std::array<int16_t, W>& open, const std::array<int16_t, W>& shut,
               COLORREF back, COLORREF color)
        : back_(back), color_(color) {
        // the columns sorted by their open row and by their shut row
        Sort(open, openAt_, openBy_);
        Sort(shut, shutAt_, shutBy_);
        for (int x = 0; x < W; ++x) row_[x] = open[x] <= 0 && 0 < shut[x] ? back : color;
    }

    // Moves on to row y (rows only go down).
    const COLORREF* At(int y) {
        for (; y_ < y; ++y_) {
            const int next = y_ + 1;
            for (int i = openAt_[next]; i < openAt_[next + 1]; ++i) row_[openBy_[i]] = back_;
            for (int i = shutAt_[next]; i < shutAt_[next + 1]; ++i) row_[shutBy_[i]] = color_;
        }
        return row_.data();
    }

private:
    // Counting sort of the columns by their row (0 .. H): by[at[v] .. at[v + 1])
    // have row v. Neighbouring columns mostly share a row: they are counted in
    // four interleaved tallies, so that one count need not wait for the last.
    static void Sort(const std::array<int16_t, W>& rows, std::array<int16_t, H + 2>& at,
                     std::array<int16_t, W>& by) {
        std::array<std::array<int16_t, H + 1>, 4> next{};  // first the tallies, then the places
        int low = H, high = 0;  // the rows that occur: the others have no columns
        for (int x = 0; x < W; ++x) {
            ++next[x & 3][rows[x]];
            low = std::min<int>(low, rows[x]);
            high = std::max<int>(high, rows[x]);
        }
        std::fill(at.begin(), at.begin() + low + 1, int16_t{0});
        int place = 0;
        for (int v = low; v <= high; ++v) {
            at[v] = static_cast<int16_t>(place);
            for (auto& lane : next) {
                const int count = lane[v];
                lane[v] = static_cast<int16_t>(place);
                place += count;
            }
        }
        std::fill(at.begin() + high + 1, at.end(), static_cast<int16_t>(place));
        for (int x = 0; x < W; ++x) by[next[x & 3][rows[x]]++] = static_cast<int16_t>(x);
    }

    COLORREF back_, color_;
    int y_ = 0;
    std::array<COLORREF, W> row_;
    std::array<int16_t, H + 2> openAt_, shutAt_;
    std::array<int16_t, W> openBy_, shutBy_;
};

}  // namespace

// Pixels between the old and new edges, over all columns, beyond which the
// whole frame is compared instead: about a tenth of it.
constexpr int MostMoved = W * H / 10;

// With the clear pending and the canvas known to hold the last course (but
// where drawn over since), only the lines drawn over and the pixels between a
// column's old and new edges can differ: those are written, and damaged where
// they changed. Otherwise (or when the edges moved far) the whole frame is
// compared row by row with the new course, and only the pixels that differ
// are written (and damaged).
void Canvas::CourseInOnePass(const std::array<int16_t, W>& open, const std::array<int16_t, W>& shut,
                             COLORREF color) {
    const COLORREF back = backColor_;
    COLORREF* px = pixels_.data();
    clearPending_ = false;
    // Written column by column, the rows between the edges are cheap while
    // the course only scrolls; where it moved much further (a jump to another
    // part of it), the frame compared row by row costs less.
    int moved = 0;
    for (int x = 0; x < W; ++x)
        moved += std::abs(courseOpen_[x] - open[x]) + std::abs(courseShut_[x] - shut[x]);
    if (courseKnown_ && courseBack_ == back && courseColor_ == color && moved <= MostMoved) {
        // The lines drawn over first, each pixel from its column's edges; a
        // line between the edges of all its columns, as most that sprites and
        // rings are drawn over, is the background throughout...
        std::array<int16_t, LinesPerRow> lowestOpen, highestShut;
        for (int line = 0; line < LinesPerRow; ++line) {
            const auto* o = open.data() + line * LinePixels;
            const auto* s = shut.data() + line * LinePixels;
            lowestOpen[line] = *std::max_element(o, o + LinePixels);
            highestShut[line] = *std::min_element(s, s + LinePixels);
        }
        for (int y = 0; y < H; ++y) {
            for (uint64_t bits = drawnLines_[y]; bits != 0; bits &= bits - 1) {
                const int line = std::countr_zero(bits), x0 = line * LinePixels;
                const bool between = lowestOpen[line] <= y && y < highestShut[line];
                damage_.MarkBits(y, x0,
                                 between ? FillChanged(px + y * W, x0, back)
                                         : RestoreLine(px + y * W, open, shut, x0, y, back, color));
            }
        }
        // ...then the rows between each column's old and new edges, where
        // the course's colour changed: line by line, each wall's rows of a
        // line at once, as memory is laid out.
        for (int x0 = 0; x0 < W; x0 += LinePixels) {
            for (const auto& [was, now] :
                 {std::pair{&courseOpen_, &open}, std::pair{&courseShut_, &shut}}) {
                int from = H, to = 0;
                for (int x = x0; x < x0 + LinePixels; ++x) {
                    const int a = (*was)[x], b = (*now)[x];
                    if (a != b) {
                        from = std::min({from, a, b});
                        to = std::max({to, a, b});
                    }
                }
                for (int y = from; y < to; ++y)
                    damage_.MarkBits(y, x0,
                                     RestoreLine(px + y * W, open, shut, x0, y, back, color));
            }
        }
    } else {
        CourseRows rows(open, shut, back, color);
        for (int y = 0; y < H; ++y) {
            const COLORREF* want = rows.At(y);
            COLORREF* row = px + y * W;
            for (int x0 = 0; x0 < W; x0 += LinePixels)
                damage_.MarkBits(y, x0, CopyChanged(row, want, x0));
        }
    }
    drawnLines_.fill(0);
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
    // The kept runs of a radius the game draws: a copy of each, clipped. Its
    // angles and radius were found good when it was kept; the centre is checked here.
    const Outlines::Kept::Shape* shape =
        fast_ ? keptOutlines_.Find(radius, wholeCircle, start, end) : nullptr;
    Outlines::Geometry g;
    if (!shape || !std::isfinite(xf) || !std::isfinite(yf)) {
        if (!Outlines::Prepare(xf, yf, radius, wholeCircle, start, end, g))
            return;
        if (fast_)
            shape = keptOutlines_.Keep(radius, wholeCircle, start, end, g);
    } else if (std::fabs(xf) > LineRaster::Reach || std::fabs(yf) > LineRaster::Reach) {
        return;
    }
    const int64_t cx = LineRaster::ToPixel(xf);
    const int64_t cy = LineRaster::ToPixel(yf);
    COLORREF* px = pixels_.data();
    if (shape) {
        const int64_t left = std::max<int64_t>(0, cx + shape->Left);
        const int64_t right = std::min<int64_t>(W - 1, cx + shape->Right);
        const int64_t top = std::max<int64_t>(0, cy + shape->Top);
        const int64_t bottom = std::min<int64_t>(H - 1, cy + shape->Bottom);
        if (shape->Count == 0 || left > right || top > bottom)
            return;
        const Outlines::Run* runs = keptOutlines_.Runs(*shape);
        if (left == cx + shape->Left && right == cx + shape->Right && top == cy + shape->Top &&
            bottom == cy + shape->Bottom) {
            // wholly on the canvas, as nearly always: no clipping, short runs
            for (int i = 0; i < shape->Count; ++i) {
                const int y = static_cast<int>(cy) + runs[i].Dy;
                const int from = static_cast<int>(cx) + runs[i].From;
                const int to = static_cast<int>(cx) + runs[i].To;
                COLORREF* p = px + y * W;
                for (int x = from; x <= to; ++x) p[x] = color;
                drawnLines_[y] |= LinesOf(from, to);
                damage_.Mark(y, from, to);
            }
            return;
        }
        for (int i = 0; i < shape->Count; ++i) {
            const int64_t row = cy + runs[i].Dy;
            const int64_t from = std::max<int64_t>(0, cx + runs[i].From);
            const int64_t to = std::min<int64_t>(W - 1, cx + runs[i].To);
            if (row >= 0 && row < H && from <= to) {
                FillRun(px + row * W + from, to - from + 1, color);
                drawnLines_[row] |= LinesOf(static_cast<int>(from), static_cast<int>(to));
                damage_.Mark(static_cast<int>(row), static_cast<int>(from), static_cast<int>(to));
            }
        }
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
            const int y = static_cast<int>(row);
            if (g.Full) {
                FillRun(line + from, to - from + 1, color);
                damage_.Mark(y, static_cast<int>(from), static_cast<int>(to));
            } else {
                for (int64_t x = from; x <= to; ++x) {
                    if (g.InArc(static_cast<double>(x - cx), static_cast<double>(-dy))) {
                        line[x] = color;
                        damage_.Mark(static_cast<int>(x), y);
                    }
                }
            }
            drawnLines_[y] |= LinesOf(static_cast<int>(from), static_cast<int>(to));
        }
    }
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
        damage_.Mark(row, l, r);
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
    const int n = static_cast<int>(x1 - x0);
    for (int64_t cy = y0; cy < y1; ++cy) {
        COLORREF* dst = pixels_.data() + cy * CanvasWidth + x0;
        const COLORREF* src = picture.Pixels.data() + (cy - y) * w + (x0 - x);
        const bool paint = rasterOp == SRCPAINT;
        if (Combine(dst, src, n, paint, damage_, static_cast<int>(cy), static_cast<int>(x0)))
            drawnLines_[cy] |= LinesOf(static_cast<int>(x0), static_cast<int>(x1 - 1));
    }
}
