#include "platform/canvas_damage.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int H = CanvasHeight;

// Two runs of a row this close are sent as one: a rectangle costs a display
// request, which costs as much as a few pixels.
constexpr int Gap = 8;

// A rectangle takes in the run below it while its area stays within half as
// much again as the pixels of its runs.
constexpr int64_t Slack2 = 3;  // twice the area's bound over the runs' pixels

struct Run {
    int From, To;  // [From, To)
};

// The row's runs of marked pixels, those `Gap` or fewer apart taken as one.
int RowRuns(const DamageMap::Row& row, std::array<Run, CanvasWidth / 2>& runs) {
    int count = 0;
    for (int w = 0; w < DamageMap::Words; ++w) {
        uint64_t bits = row[static_cast<size_t>(w)];
        while (bits != 0) {
            const int start = std::countr_zero(bits);
            const int length = std::countr_one(bits >> start);
            const int from = w * 64 + start, to = from + length;
            if (count > 0 && from - runs[static_cast<size_t>(count - 1)].To <= Gap) {
                runs[static_cast<size_t>(count - 1)].To = to;
            } else {
                runs[static_cast<size_t>(count++)] = {from, to};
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

}  // namespace

void DamageMap::MarkAll() {
    for (Row& row : bits_) row.fill(~uint64_t{0});
    rows_.set();
}

void DamageMap::Add(const DamageMap& other) {
    for (int y = 0; y < H; ++y) {
        if (!other.rows_[static_cast<size_t>(y)])
            continue;
        rows_.set(static_cast<size_t>(y));
        for (int w = 0; w < Words; ++w)
            bits_[static_cast<size_t>(y)][static_cast<size_t>(w)] |=
                other.bits_[static_cast<size_t>(y)][static_cast<size_t>(w)];
    }
}

void DamageMap::Clear() {
    if (rows_.none())
        return;
    for (int y = 0; y < H; ++y)
        if (rows_[static_cast<size_t>(y)])
            bits_[static_cast<size_t>(y)].fill(0);
    rows_.reset();
}

bool DamageMap::Band(int& top, int& bottom) const {
    if (rows_.none())
        return false;
    top = 0;
    while (!rows_[static_cast<size_t>(top)]) ++top;
    bottom = H - 1;
    while (!rows_[static_cast<size_t>(bottom)]) --bottom;
    return true;
}

int DamageMap::Rectangles(std::span<CanvasRect> out) const {
    Output output(out);
    std::array<Open, 64> open;
    int opened = 0;
    std::array<Run, CanvasWidth / 2> runs;
    const auto close = [&](int i) {
        const Open& o = open[static_cast<size_t>(i)];
        output.Put(o.X0, o.X1, o.Y0, o.Last + 1);
        open[static_cast<size_t>(i)] = open[static_cast<size_t>(--opened)];
    };
    for (int y = 0; y < H; ++y) {
        const int count = rows_[static_cast<size_t>(y)] ? RowRuns(Bits(y), runs) : 0;
        for (int r = 0; r < count; ++r) {
            const Run run = runs[static_cast<size_t>(r)];
            const int width = run.To - run.From;
            bool joined = false;
            for (int i = 0; i < opened && !joined; ++i) {
                Open& o = open[static_cast<size_t>(i)];
                if (run.From > o.X1 + Gap || run.To + Gap < o.X0)
                    continue;
                const int x0 = std::min(o.X0, run.From), x1 = std::max(o.X1, run.To);
                const int64_t area = int64_t{x1 - x0} * (y - o.Y0 + 1);
                if (2 * area <= Slack2 * (o.Marked + width)) {
                    o = {x0, x1, o.Y0, y, o.Marked + width};
                    joined = true;
                }
            }
            if (joined)
                continue;
            if (opened == static_cast<int>(open.size()))
                close(0);
            open[static_cast<size_t>(opened++)] = {run.From, run.To, y, y, width};
        }
        // those the row did not reach are done
        for (int i = opened - 1; i >= 0; --i)
            if (open[static_cast<size_t>(i)].Last < y)
                close(i);
    }
    while (opened > 0) close(opened - 1);
    return output.Count();
}
