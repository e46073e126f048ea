// The persistent drawing surface behind the window: a 640 x 480 true-colour
// bitmap with the handful of GDI-like operations the game draws with.
// Every operation clips to the canvas and accepts any argument.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/canvas_course.h"
#include "platform/canvas_damage.h"
#include "platform/canvas_outlines.h"
#include "platform/canvas_size.h"

class StateArchive;

using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr uint32_t SRCPAINT = 0x00EE0086;  // destination OR source
constexpr uint32_t SRCAND = 0x008800C6;    // destination AND source
constexpr uint32_t FLOODFILLBORDER = 0;

enum class FillStyle { Transparent, Solid };

// A picture held in memory, row by row from the top-left, in COLORREF values.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<COLORREF> Pixels;

    COLORREF At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

class Canvas {
public:
    Canvas();

    // Sets the colour used for clearing and clears the whole canvas to it.
    void SetBackColor(COLORREF color);
    COLORREF BackColor() const { return backColor_; }
    void Clear();  // takes effect when the canvas is next drawn on or read

    // 1-pixel outlines. Angles are radians from 3 o'clock, counter-clockwise as
    // seen on screen (y grows downward); an arc runs counter-clockwise from start
    // to end.
    void Line(float x1, float y1, float x2, float y2, COLORREF color);
    void Circle(float x, float y, float radius, COLORREF color);
    void Arc(float x, float y, float radius, COLORREF color, float start, float end);

    // The fill is what ExtFloodFill paints with; a transparent fill paints nothing.
    void SetFillStyle(FillStyle style) {
        fillStyle_ = style;
        if (reference_)
            reference_->SetFillStyle(style);
    }
    FillStyle GetFillStyle() const { return fillStyle_; }
    void SetFillColor(COLORREF color) {
        fillColor_ = color;
        if (reference_)
            reference_->SetFillColor(color);
    }
    COLORREF FillColor() const { return fillColor_; }

    // Paints the 4-connected region around the seed that is bounded by pixels of
    // the border colour. Returns nonzero when something could be filled.
    int32_t ExtFloodFill(int32_t x, int32_t y, COLORREF border, uint32_t fillType);

    // The course: a line between each two neighbouring points of the ceiling,
    // then of the floor, in `color`, then ExtFloodFill from (0, 0) and from
    // (0, CanvasHeight - 1) bounded by `color`. Right after a clear, with the
    // fill colour the walls' and the walls an unbroken barrier, it is one pass
    // that writes only the pixels that differ from the frame before.
    void Course(std::span<const CoursePoint> ceiling, std::span<const CoursePoint> floor,
                COLORREF color);

    // Combines a picture, at its own size, with the canvas at a top-left corner.
    void Transfer(int x, int y, const Picture& picture, uint32_t rasterOp);

    COLORREF Pixel(int x, int y) const {
        return clearPending_ ? backColor_ : pixels_[static_cast<size_t>(y) * CanvasWidth + x];
    }
    const COLORREF* Pixels() const {
        Settle();
        return pixels_.data();
    }

    // Grows with every clear and every drawing operation, whether or not it
    // touched a pixel: a host shows the canvas again only when this has moved.
    uint64_t Changes() const { return changes_; }

    // The pixels that may have changed since the host last took them: a host
    // sends only these to the display. Every pixel counts at first. Lines,
    // transfers and the course add only the pixels whose colour they
    // changed; outlines and flood fills the runs they painted, a clear with
    // nothing drawn after it each row's stretch that was not the background.
    const DamageMap& Damage() const {
        Settle();
        return damage_;
    }
    void ClearDamage() { damage_.Clear(); }

    // From now on `reference` is this canvas as it stands, and is given every
    // operation this canvas is given, drawn the straightforward way (an
    // immediate clear, every line, the general flood fill, every outline
    // worked out anew): tests compare the two pixel by pixel. Null stops it.
    void Follow(Canvas* reference);

    // Saves or restores everything that makes the next operations draw what
    // they draw (see platform/state_archive.h); a canvas followed keeps its
    // reference, which is not restored.
    void Archive(StateArchive& archive);

private:
    // Pixels and damage are mutable because a pending clear is carried out
    // when they are first read.
    alignas(64) mutable std::array<COLORREF, CanvasWidth * CanvasHeight> pixels_{};
    COLORREF backColor_ = 0;
    COLORREF fillColor_ = 0;
    FillStyle fillStyle_ = FillStyle::Transparent;
    uint64_t changes_ = 0;
    mutable DamageMap damage_;
    mutable bool clearPending_ = false;
    bool fast_ = true;  // false: the straightforward way only
    Canvas* reference_ = nullptr;

    // What the last one-pass course left, known to hold wherever nothing has
    // been drawn since: each column's open rows (see canvas_course.h), and per
    // row the 16-pixel lines drawn over since then, one bit each.
    mutable bool courseKnown_ = false;
    COLORREF courseBack_ = 0;
    COLORREF courseColor_ = 0;
    std::array<int16_t, CanvasWidth> courseOpen_{};
    std::array<int16_t, CanvasWidth> courseShut_{};
    std::array<uint64_t, CanvasHeight> drawnLines_{};
    CourseFill::Tracer courseTracer_;

    Outlines::Kept keptOutlines_;
    // working memory of the flood fill, kept so that a fill allocates nothing:
    // the spans still to be scanned, and (when the fill colour is not the
    // border colour) the runs painted so far, both packed into 32 bits
    std::vector<uint32_t> fillStack_;
    std::vector<uint32_t> fillRuns_;

    void Outline(float x, float y, float radius, COLORREF color, bool wholeCircle, float start,
                 float end);
    void Settle() const;  // carries out a pending clear
    void CourseInOnePass(const std::array<int16_t, CanvasWidth>& open,
                         const std::array<int16_t, CanvasWidth>& shut, COLORREF color);
};
