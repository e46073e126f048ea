#include "platform/canvas_damage.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int H = CanvasHeight;

struct Run {
    int From, To;  // [From, To)
    int Marked;    // pixels of it
};

using Merging = DamageMap::Merging;

// Whether a rectangle of `area` pixels, `marked` of them marked, may stand
// for one that was `was` pixels: its area within the bound over the marked
// pixels, or only a few more unmarked pixels than before.
[[gnu::always_inline]] inline bool Worth(const Merging& merging, int64_t area, int64_t marked,
                                         int64_t was, int64_t added) {
    return 10 * area <= merging.Slack10 * marked || area - was - added <= merging.Free;
}

// The row's runs of marked pixels, those close enough taken as one.
int RowRuns(const DamageMap::Row& row, const Merging& merging,
            std::array<Run, CanvasWidth / 2>& runs) {
    int count = 0;
    for (int w = 0; w < DamageMap::Words; ++w) {
        uint64_t bits = row[static_cast<size_t>(w)];
        while (bits != 0) {
            const int start = std::countr_zero(bits);
            const int length = std::countr_one(bits >> start);
            const int from = w * 64 + start, to = from + length;
            Run* before = count > 0 ? &runs[static_cast<size_t>(count - 1)] : nullptr;
            if (before && from - before->To <= merging.Gap &&
                Worth(merging, to - before->From, before->Marked + length,
                      before->To - before->From, length)) {
                before->To = to;
                before->Marked += length;
            } else {
                runs[static_cast<size_t>(count++)] = {from, to, length};
            }
            bits = start + length >= 64 ? 0 : bits & (~uint64_t{0} << (start + length));
        }
    }
    return count;
}

// The rectangles as they are found, the last one growing to take in any
// beyond the room there is.
class Output {
public:
    explicit Output(std::span<CanvasRect> out) : out_(out) {}

    void Put(int x0, int x1, int y0, int y1) {  // [x0, x1) x [y0, y1)
        if (out_.empty())
            return;
        if (count_ < out_.size()) {
            out_[count_++] = {x0, y0, x1 - x0, y1 - y0};
            return;
        }
        CanvasRect& last = out_[count_ - 1];
        const int left = std::min(last.Left, x0), top = std::min(last.Top, y0);
        const int right = std::max(last.Left + last.Width, x1);
        const int bottom = std::max(last.Top + last.Height, y1);
        last = {left, top, right - left, bottom - top};
    }
    int Count() const { return static_cast<int>(count_); }

private:
    std::span<CanvasRect> out_;
    size_t count_ = 0;
};

// A rectangle still growing downward.
struct Open {
    int X0, X1, Y0, Last;  // columns [X0, X1), rows Y0 .. Last
    int64_t Marked;        // pixels of its runs
};

// Whether the rectangle can take in the run of row y; if so, the rectangle
// that does goes to `out` (which may be `o`: a rectangle is not copied
// again after it was written, which would wait for the write).
[[gnu::always_inline]] inline bool Join(const Merging& merging, const Open& o, const Run& run,
                                        int y, Open& out) {
    if (run.From > o.X1 + merging.Gap || run.To + merging.Gap < o.X0)
        return false;
    const int x0 = std::min(o.X0, run.From), x1 = std::max(o.X1, run.To);
    const int64_t area = int64_t{x1 - x0} * (y - o.Y0 + 1);
    const int64_t was = int64_t{o.X1 - o.X0} * (o.Last - o.Y0 + 1);
    if (!Worth(merging, area, o.Marked + run.Marked, was, run.To - run.From))
        return false;
    out = {x0, x1, o.Y0, y, o.Marked + run.Marked};
    return true;
}

}  // namespace

void DamageMap::MarkAll() {
    for (Row& row : bits_) row.fill(~uint64_t{0});
    for (int y = 0; y < H; ++y) Touch(y);
}

void DamageMap::Add(const DamageMap& other) {
    for (int y = 0; y < H; ++y) {
        if (!other.Damaged(y))
            continue;
        Touch(y);
        for (int w = 0; w < Words; ++w)
            bits_[static_cast<size_t>(y)][static_cast<size_t>(w)] |=
                other.bits_[static_cast<size_t>(y)][static_cast<size_t>(w)];
    }
}

void DamageMap::Clear() {
    for (int y = 0; y < H; ++y)
        if (Damaged(y))
            bits_[static_cast<size_t>(y)].fill(0);
    rows_.fill(0);
}

// Row by row, the runs from the left and the rectangles of the row above
// (in the order of their left edges, nearly) side by side: each run joins
// the last rectangle it made or took, or the next one above, or starts its own.
int DamageMap::Rectangles(std::span<CanvasRect> out, const Merging& merging) const {
    Output output(out);
    constexpr size_t Most = CanvasWidth / 2;  // runs of a row, so rectangles open at once
    std::array<Open, Most> one, other;
    Open* above = one.data();
    Open* here = other.data();
    size_t aboveCount = 0;
    std::array<Run, Most> runs;
    const auto close = [&](const Open& o) { output.Put(o.X0, o.X1, o.Y0, o.Last + 1); };
    for (int y = 0; y < H; ++y) {
        const int count = Damaged(y) ? RowRuns(Bits(y), merging, runs) : 0;
        size_t hereCount = 0, next = 0;
        for (int r = 0; r < count; ++r) {
            const Run& run = runs[static_cast<size_t>(r)];
            for (; next < aboveCount && above[next].X1 + merging.Gap < run.From; ++next)
                close(above[next]);
            if (hereCount > 0 && Join(merging, here[hereCount - 1], run, y, here[hereCount - 1]))
                continue;
            if (next < aboveCount && Join(merging, above[next], run, y, here[hereCount])) {
                ++hereCount;
                ++next;
                continue;
            }
            here[hereCount++] = {run.From, run.To, y, y, run.Marked};
        }
        for (; next < aboveCount; ++next) close(above[next]);
        std::swap(above, here);
        aboveCount = hereCount;
    }
    for (size_t i = 0; i < aboveCount; ++i) close(above[i]);
    return output.Count();
}

namespace {

// Whether the row marks any of columns [from, to).
bool AnyIn(const DamageMap::Row& row, int from, int to) {
    const int first = from >> 6, last = (to - 1) >> 6;
    for (int w = first; w <= last; ++w) {
        uint64_t bits = row[static_cast<size_t>(w)];
        if (w == first)
            bits &= ~uint64_t{0} << (from & 63);
        if (w == last)
            bits &= ~uint64_t{0} >> (63 - ((to - 1) & 63));
        if (bits != 0)
            return true;
    }
    return false;
}

}  // namespace

int DamageMap::BandRectangles(std::span<CanvasRect> out, const Banding& banding,
                              const DamageMap* also) const {
    Output output(out);
    const int rows = std::max(1, banding.Rows);
    std::array<const Row*, 2 * CanvasHeight> marked;  // the band's rows that have any, both maps
    std::array<int, 2 * CanvasHeight> at;             // and their y
    for (int top = 0; top < H; top += rows) {
        const int bottom = std::min(H, top + rows);
        Row band{};
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (const DamageMap* map : {this, also}) {
                if (!map || !map->Damaged(y))
                    continue;
                const Row& row = map->Bits(y);
                for (int w = 0; w < Words; ++w)
                    band[static_cast<size_t>(w)] |= row[static_cast<size_t>(w)];
                marked[static_cast<size_t>(count)] = &row;
                at[static_cast<size_t>(count++)] = y;
            }
        }
        if (count == 0)
            continue;
        // The band's runs of marked columns, close ones as one.
        int from = -1, to = -1;
        const auto put = [&] {
            int y0 = bottom, y1 = top;
            for (int i = 0; i < count; ++i) {
                if (AnyIn(*marked[static_cast<size_t>(i)], from, to)) {
                    y0 = std::min(y0, at[static_cast<size_t>(i)]);
                    y1 = std::max(y1, at[static_cast<size_t>(i)] + 1);
                }
            }
            output.Put(from, to, y0, y1);
        };
        for (int w = 0; w < Words; ++w) {
            uint64_t bits = band[static_cast<size_t>(w)];
            while (bits != 0) {
                const int start = std::countr_zero(bits);
                const int length = std::countr_one(bits >> start);
                const int x0 = w * 64 + start, x1 = x0 + length;
                if (from >= 0 && x0 - to < banding.Gap) {
                    to = x1;
                } else {
                    if (from >= 0)
                        put();
                    from = x0;
                    to = x1;
                }
                bits = start + length >= 64 ? 0 : bits & (~uint64_t{0} << (start + length));
            }
        }
        if (from >= 0)
            put();
    }
    return output.Count();
}
