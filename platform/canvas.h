// The persistent drawing surface behind the window: a 640 x 480 true-colour
// bitmap with the handful of GDI-like operations the game draws with.
// Every operation clips to the canvas and accepts any argument.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr int CanvasWidth = 640;
constexpr int CanvasHeight = 480;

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
    void Clear();

    // 1-pixel outlines. Angles are radians from 3 o'clock, counter-clockwise as
    // seen on screen (y grows downward); an arc runs counter-clockwise from start
    // to end.
    void Line(float x1, float y1, float x2, float y2, COLORREF color);
    void Circle(float x, float y, float radius, COLORREF color);
    void Arc(float x, float y, float radius, COLORREF color, float start, float end);

    // The fill is what ExtFloodFill paints with; a transparent fill paints nothing.
    void SetFillStyle(FillStyle style) { fillStyle_ = style; }
    FillStyle GetFillStyle() const { return fillStyle_; }
    void SetFillColor(COLORREF color) { fillColor_ = color; }
    COLORREF FillColor() const { return fillColor_; }

    // Paints the 4-connected region around the seed that is bounded by pixels of
    // the border colour. Returns nonzero when something could be filled.
    int32_t ExtFloodFill(int32_t x, int32_t y, COLORREF border, uint32_t fillType);

    // Combines a picture, at its own size, with the canvas at a top-left corner.
    void Transfer(int x, int y, const Picture& picture, uint32_t rasterOp);

    COLORREF Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * CanvasWidth + x]; }
    const COLORREF* Pixels() const { return pixels_.data(); }

    // Grows with every clear and every drawing operation, whether or not it
    // touched a pixel: a host shows the canvas again only when this has moved.
    uint64_t Changes() const { return changes_; }

    // The rows that may have changed since the host last took them: a host
    // sends only these to the display. Every row counts at first.
    using Rows = std::bitset<CanvasHeight>;
    const Rows& Damage() const { return damage_; }
    void ClearDamage() { damage_.reset(); }

private:
    std::array<COLORREF, CanvasWidth * CanvasHeight> pixels_{};
    COLORREF backColor_ = 0;
    COLORREF fillColor_ = 0;
    FillStyle fillStyle_ = FillStyle::Transparent;
    uint64_t changes_ = 0;
    Rows damage_ = Rows().set();
    // working memory of the flood fill, kept so that a fill allocates nothing:
    // the spans still to be scanned, and (when the fill colour is not the
    // border colour) the runs painted so far, both packed into 32 bits
    std::vector<uint32_t> fillStack_;
    std::vector<uint32_t> fillRuns_;

    void Outline(float x, float y, float radius, COLORREF color, bool wholeCircle, float start,
                 float end);
};
