// What may have changed on the canvas since a host last showed it: one bit a
// pixel, set by the operations that wrote the pixel (most only where its
// colour really changed), and a bit a row that has any. A host turns it into
// a few rectangles and sends only those to its display.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/canvas_size.h"

// A rectangle of canvas pixels.
struct CanvasRect {
    int Left, Top, Width, Height;
};

class DamageMap {
public:
    static constexpr int Words = CanvasWidth / 64;  // of a row
    static_assert(CanvasWidth % 64 == 0);
    using Row = std::array<uint64_t, Words>;

    // Pixels x0..x1 of row y, on the canvas.
    void Mark(int y, int x0, int x1) {
        Touch(y);
        uint64_t* row = bits_[static_cast<size_t>(y)].data();
        const int first = x0 >> 6, last = x1 >> 6;
        const uint64_t head = ~uint64_t{0} << (x0 & 63);
        const uint64_t tail = ~uint64_t{0} >> (63 - (x1 & 63));
        if (first == last) {
            row[first] |= head & tail;
            return;
        }
        row[first] |= head;
        for (int w = first + 1; w < last; ++w) row[w] = ~uint64_t{0};
        row[last] |= tail;
    }
    void Mark(int x, int y) {
        Touch(y);
        bits_[static_cast<size_t>(y)][static_cast<size_t>(x >> 6)] |= uint64_t{1} << (x & 63);
    }
    // The set bits of `bits` stand for pixels x, x + 1, ... of row y (up to
    // 32 of them, all on the canvas).
    void MarkBits(int y, int x, uint32_t bits) {
        if (bits == 0)
            return;
        Touch(y);
        uint64_t* row = bits_[static_cast<size_t>(y)].data();
        const int w = x >> 6, shift = x & 63;
        row[w] |= uint64_t{bits} << shift;
        if (shift > 32)
            row[w + 1] |= uint64_t{bits} >> (64 - shift);
    }
    void MarkAll();
    // Everything this map holds, added to this one.
    void Add(const DamageMap& other);
    void Clear();

    bool Damaged(int y) const { return (rows_[static_cast<size_t>(y >> 6)] >> (y & 63) & 1) != 0; }
    const Row& Bits(int y) const { return bits_[static_cast<size_t>(y)]; }
    bool Contains(int x, int y) const {
        return (bits_[static_cast<size_t>(y)][static_cast<size_t>(x >> 6)] >> (x & 63) & 1) != 0;
    }

    // How rectangles are made: two runs of a row at most Gap apart are taken
    // as one, and a rectangle takes in the run below it, while the area stays
    // within Slack10 / 10 times the marked pixels, or grows by at most Free
    // unmarked ones. A rectangle costs its host a call, which costs as much
    // as a number of pixels.
    struct Merging {
        int Gap;
        int64_t Slack10;
        int64_t Free;
    };
    // The tightest: few more pixels than the marked ones, in many rectangles
    // (more than a present takes, in a tick of many rings).
    static constexpr Merging Tight{8, 17, 0};

    // Rectangles that together cover every marked pixel: the runs of a row
    // taken as one where they are close, and a run joined to a rectangle
    // above it. At most out.size() of them (less room only makes them
    // larger); the count.
    int Rectangles(std::span<CanvasRect> out, const Merging& merging = Tight) const;

    // Most rectangles a present of this canvas takes.
    static constexpr int MaxRectangles = 2048;

    // Fewer, larger rectangles, for a display that pays per request and per
    // cache line it touches rather than per pixel: the canvas cut into bands
    // of Rows rows, the marked columns of each band (of this map or `also`)
    // as runs, two runs less than Gap apart taken as one, each run's
    // rectangle only as tall as the rows that mark a pixel in it.
    struct Banding {
        int Rows;
        int Gap;
    };
    static constexpr Banding Bands{16, 64};
    // Rectangles that together cover every marked pixel of this map and of
    // `also`, at most out.size() of them (less room only makes them larger);
    // the count.
    int BandRectangles(std::span<CanvasRect> out, const Banding& banding = Bands,
                       const DamageMap* also = nullptr) const;

private:
    std::array<Row, CanvasHeight> bits_{};
    std::array<uint64_t, (CanvasHeight + 63) / 64> rows_{};  // a bit a row that has any

    void Touch(int y) { rows_[static_cast<size_t>(y >> 6)] |= uint64_t{1} << (y & 63); }
};
