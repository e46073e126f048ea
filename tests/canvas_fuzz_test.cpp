// Arbitrary arguments at every canvas operation: huge, negative, NaN and
// infinite floats, any ints. Nothing may be written outside the canvas (the
// canvas lives on the heap, so AddressSanitizer sees an overrun before it; the
// members after the pixels are checked after every call), every call must
// return, and a few invariants hold on sampled calls.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/canvas.h"

namespace {

constexpr size_t PixelCount = size_t(CanvasWidth) * CanvasHeight;

// Draws its values from one seeded generator, so a failing run can be repeated. Each kind of value
// mixes edge cases, wide ranges and ordinary on-canvas numbers, because evenly random bits would
// seldom land on the canvas.
class Fuzz {
public:
    explicit Fuzz(uint32_t seed) : rng_(seed) {}

    uint32_t Bits() { return rng_(); }
    // Needs n above 0, since it takes the remainder by n; the result lies in 0 to n - 1.
    int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    // Picks one of six sources with equal chance: a listed extreme, three ranges of growing width,
    // raw bits, or a whole number from -30 to 669. Listed values such as 639.5 and -0.49999997 sit
    // right where rounding decides between two pixels.
    float Float() {
        static const float special[] = {
            NAN,          -NAN,        INFINITY,     -INFINITY,   FLT_MAX,       -FLT_MAX,
            FLT_MIN,      -FLT_MIN,    1e-45f,       0.0f,        -0.0f,         1e30f,
            -1e30f,       16777216.0f, -16777216.0f, 16777218.0f, 2147483648.0f, -2147483648.0f,
            9.3e18f,      -9.3e18f,    -0.5f,        0.5f,        639.5f,        479.5f,
            -0.49999997f, 640.0f,      480.0f,       30000.0f,    -30000.0f,     6.2831855f,
            3.14159f};
        switch (Below(6)) {
            case 0:
                return special[Below(std::size(special))];
            case 1:
                return std::uniform_real_distribution<float>(-60, 700)(rng_);
            case 2:
                return std::uniform_real_distribution<float>(-40000, 40000)(rng_);
            case 3:
                return std::uniform_real_distribution<float>(-2e7f, 2e7f)(rng_);
            case 4: {
                // Any 32 bits taken as a float also give NaNs with odd payloads and denormals,
                // which an even range hardly ever yields.
                const uint32_t bits = rng_();
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return f;
            }
            default:
                return static_cast<float>(Below(700) - 30);
        }
    }

    // One radius in four comes from Float and may be negative, NaN or huge; the others lie between
    // -5 and 900.
    float Radius() {
        switch (Below(4)) {
            case 0:
                return Float();
            case 1:
                return std::uniform_real_distribution<float>(0, 40)(rng_);
            case 2:
                return std::uniform_real_distribution<float>(-5, 900)(rng_);
            default:
                // A whole part of 0 to 29 plus fifths, so 19 + 0.2 * 1 gives 19.2.
                return static_cast<float>(Below(30)) + 0.2f * Below(5);
        }
    }

    // Two of the four cases end in the default, so half the values lie in -80 to 719, on or near
    // the canvas.
    int Int() {
        switch (Below(4)) {
            case 0:
                return static_cast<int>(rng_());
            case 1: {
                // Values near the limits of int catch sums done in int: the maximum less 30, plus
                // a width of 40, would overflow.
                static const int special[] = {std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max(),
                                              std::numeric_limits<int>::max() - 30,
                                              -1,
                                              0,
                                              639,
                                              640,
                                              479,
                                              480,
                                              -64,
                                              32767,
                                              -32768};
                return special[Below(std::size(special))];
            }
            default:
                return Below(800) - 80;
        }
    }

    COLORREF Color() {
        static const COLORREF palette[] = {0x0000FF00, 0x00FFC0C0, 0x000000FF, 0x0000FFFF,
                                           0x00FF0000, 0x00000000, 0x00FFFFFF};
        // Three draws in four use the small palette, so that lines, borders and fills often meet
        // in the same colour. The others may set the top byte as well.
        return Below(4) == 0 ? rng_() : palette[Below(std::size(palette))];
    }

private:
    std::mt19937 rng_;
};

// Rounded like the canvas does: below -0.5 is left of pixel 0.
bool WhollyOff(float x1, float y1, float x2, float y2) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;  // not asserted either way
    // Both ends must lie past the same edge; a line that only passes a corner is not claimed to be
    // off. 639.5 rounds to 640 and is off, hence >=, while -0.5 rounds to 0 and is on, hence <.
    return (x1 < -0.5f && x2 < -0.5f) || (x1 >= CanvasWidth - 0.5f && x2 >= CanvasWidth - 0.5f) ||
           (y1 < -0.5f && y2 < -0.5f) || (y1 >= CanvasHeight - 0.5f && y2 >= CanvasHeight - 0.5f);
}

struct Changes {
    size_t count = 0;
    bool onlyTo = true;  // every changed pixel has the given colour
};

// A pixel painted in the colour it already had does not show, so the count can be lower than the
// number of pixels written. The whole canvas is scanned, which finds strays far from the shape.
Changes Compare(const std::vector<COLORREF>& before, const Canvas& canvas, COLORREF color) {
    Changes c;
    const COLORREF* now = canvas.Pixels();
    for (size_t i = 0; i < PixelCount; ++i) {
        if (now[i] != before[i]) {
            ++c.count;
            c.onlyTo &= now[i] == color;
        }
    }
    return c;
}

// All operations run on one canvas, each on top of what the earlier ones left. The locals back,
// fill and style mirror the canvas's settings, and the comparison after each call would show a
// write that ran into those members.
TEST(CanvasFuzz, AnyArgumentsStayOnTheCanvasAndEveryCallReturns) {
    Fuzz fuzz(20240601);
    auto canvas = std::make_unique<Canvas>();
    auto scratch = std::make_unique<Canvas>();
    auto circle = std::make_unique<Canvas>();
    COLORREF back = 0x00FFC0C0, fill = 0x0000FF00;
    FillStyle style = FillStyle::Solid;
    canvas->SetBackColor(back);
    canvas->SetFillColor(fill);
    canvas->SetFillStyle(style);
    std::vector<COLORREF> before(PixelCount);
    constexpr int Calls = 30000;
    for (int call = 0; call < Calls; ++call) {
        // Copying and comparing 640 * 480 = 307200 pixels each time would be slow, so one call in
        // 40 is checked in full, 750 of the 30000.
        const bool check = call % 40 == 0;
        if (check)
            before.assign(canvas->Pixels(), canvas->Pixels() + PixelCount);
        // Out of 100: 40 lines, 15 circles, 15 arcs, 3 fills, 19 transfers, and 2 each for the
        // back colour, clearing, the fill colour and the fill style.
        const int op = fuzz.Below(100);
        if (op < 40) {
            const float x1 = fuzz.Float(), y1 = fuzz.Float(), x2 = fuzz.Float(), y2 = fuzz.Float();
            const COLORREF color = fuzz.Color();
            canvas->Line(x1, y1, x2, y2, color);
            if (check) {
                const Changes c = Compare(before, *canvas, color);
                ASSERT_TRUE(c.onlyTo) << "line " << x1 << "," << y1 << " " << x2 << "," << y2;
                if (WhollyOff(x1, y1, x2, y2)) {
                    ASSERT_EQ(c.count, 0u) << x1 << "," << y1 << " " << x2 << "," << y2;
                }
            }
        } else if (op < 55) {
            const float x = fuzz.Float(), y = fuzz.Float(), r = fuzz.Radius();
            const COLORREF color = fuzz.Color();
            canvas->Circle(x, y, r, color);
            if (check) {
                ASSERT_TRUE(Compare(before, *canvas, color).onlyTo) << x << "," << y << " r " << r;
            }
        } else if (op < 70) {
            // Half the centres lie on the canvas or at most 30 pixels outside it, so that many
            // arcs are really drawn.
            const bool near = fuzz.Below(2) == 0;
            const float x = near ? float(fuzz.Below(700) - 30) : fuzz.Float();
            const float y = near ? float(fuzz.Below(540) - 30) : fuzz.Float();
            const float r = fuzz.Radius(), start = fuzz.Float(), end = fuzz.Float();
            const COLORREF color = fuzz.Color();
            canvas->Arc(x, y, r, color, start, end);
            if (check) {
                ASSERT_TRUE(Compare(before, *canvas, color).onlyTo);
                // the arc's pixels are the circle's
                scratch->SetBackColor(0);
                circle->SetBackColor(0);
                // Drawn with 1 on a background of 0, both canvases hold only 0 and 1, so "arc <=
                // circle" at each pixel means that no arc pixel is missing from the circle.
                scratch->Arc(x, y, r, 1, start, end);
                circle->Circle(x, y, r, 1);
                bool subset = true;
                for (size_t i = 0; i < PixelCount; ++i)
                    subset &= scratch->Pixels()[i] <= circle->Pixels()[i];
                ASSERT_TRUE(subset) << x << "," << y << " r " << r << " " << start << ".." << end;
            }
        } else if (op < 73) {
            const bool near = fuzz.Below(4) != 0;
            const int x = near ? fuzz.Below(660) - 10 : fuzz.Int();
            const int y = near ? fuzz.Below(500) - 10 : fuzz.Int();
            const COLORREF border = fuzz.Below(2) ? 0x0000FF00 : fuzz.Color();
            // One type in eight is arbitrary. No result is required for it beyond the rules below,
            // which hold for any type.
            const uint32_t type = fuzz.Below(8) == 0 ? fuzz.Bits() : FLOODFILLBORDER;
            const bool onCanvas = x >= 0 && x < CanvasWidth && y >= 0 && y < CanvasHeight;
            // Read before the fill, which may repaint the canvas.
            const bool seedOnBorder = onCanvas && canvas->Pixel(x, y) == border;
            const int32_t result = canvas->ExtFloodFill(x, y, border, type);
            // Checked in one direction only: a call with an arbitrary type may also return 0 for a
            // good seed.
            if (!onCanvas || seedOnBorder || style == FillStyle::Transparent) {
                ASSERT_EQ(result, 0);
            }
            if (check) {
                const Changes c = Compare(before, *canvas, fill);
                ASSERT_TRUE(c.onlyTo);
                // A result of 0 promises an untouched canvas.
                if (result == 0) {
                    ASSERT_EQ(c.count, 0u);
                }
                // A border pixel must keep its colour even where the fill colour equals the
                // border's.
                bool bordersStay = true;
                for (size_t i = 0; i < PixelCount; ++i)
                    bordersStay &= before[i] != border || canvas->Pixels()[i] == border;
                ASSERT_TRUE(bordersStay);
            }
        } else if (op < 92) {
            Picture picture;
            picture.Width = fuzz.Below(8) == 0 ? fuzz.Int() : fuzz.Below(80);
            picture.Height = fuzz.Below(8) == 0 ? fuzz.Int() : fuzz.Below(80);
            size_t size = 0;
            // Pixels are made only for sizes up to 80 by 80. A picture with a larger or negative
            // size keeps its stated size but holds none, which Transfer must cope with.
            if (picture.Width > 0 && picture.Height > 0 && picture.Width <= 80 &&
                picture.Height <= 80) {
                size = size_t(picture.Width) * size_t(picture.Height);
                if (fuzz.Below(8) == 0)
                    size = fuzz.Below(int(size) + 1);  // fewer pixels than its size
            }
            for (size_t i = 0; i < size; ++i) picture.Pixels.push_back(fuzz.Color());
            const bool near = fuzz.Below(3) != 0;
            const int x = near ? fuzz.Below(800) - 90 : fuzz.Int();
            const int y = near ? fuzz.Below(640) - 90 : fuzz.Int();
            const uint32_t ops[] = {SRCPAINT, SRCAND, fuzz.Bits()};
            const uint32_t rop = ops[fuzz.Below(3)];
            canvas->Transfer(x, y, picture, rop);
            if (check) {
                // nothing changes outside the picture's rectangle
                const COLORREF* now = canvas->Pixels();
                bool outsideStays = true;
                for (int py = 0; py < CanvasHeight; ++py) {
                    for (int px = 0; px < CanvasWidth; ++px) {
                        // Widened first, because px - x overflows an int when x is the smallest
                        // one.
                        const long long ix = (long long)px - x, iy = (long long)py - y;
                        const bool under =
                            ix >= 0 && iy >= 0 && ix < picture.Width && iy < picture.Height;
                        outsideStays &=
                            under || now[py * CanvasWidth + px] == before[py * CanvasWidth + px];
                    }
                }
                ASSERT_TRUE(outsideStays)
                    << x << "," << y << " " << picture.Width << "x" << picture.Height;
            }
        } else if (op < 94) {
            // Setting the back colour also wipes the canvas, so the scene starts afresh now and
            // then.
            back = fuzz.Color();
            canvas->SetBackColor(back);
        } else if (op < 96) {
            canvas->Clear();
        } else if (op < 98) {
            fill = fuzz.Color();
            canvas->SetFillColor(fill);
        } else {
            style = fuzz.Below(2) ? FillStyle::Solid : FillStyle::Transparent;
            canvas->SetFillStyle(style);
        }
        // the members after the pixels are untouched
        ASSERT_EQ(canvas->BackColor(), back);
        ASSERT_EQ(canvas->FillColor(), fill);
        ASSERT_EQ(canvas->GetFillStyle(), style);
    }
}

// Degenerate shapes whose naive rasterisation would run for ages.
TEST(CanvasFuzz, HugeShapesReturn) {
    auto canvas = std::make_unique<Canvas>();
    canvas->SetBackColor(0);
    // The loop asserts nothing: that it ends is the check. Work that grew with the radius would
    // hardly finish at 1e30.
    const float huge[] = {1e30f, FLT_MAX, 16777216.0f, 16777215.0f, 1e7f, 65536.0f};
    for (float r : huge) {
        canvas->Circle(320, 240, r, 0x00FFFFFF);
        canvas->Arc(320, 240, r, 0x00FFFFFF, 0.5f, 6.0f);
        canvas->Circle(-r, 240, r, 0x00FFFFFF);          // passes through the canvas
        canvas->Arc(320, r + 240, r, 0x00FFFFFF, 0, 3);  // likewise
        canvas->Line(-r, -r, r, r, 0x00FFFFFF);
        canvas->Line(r, -r, -r, r, 0x00FFFFFF);
    }
    // Adjacent vertical lines turn the whole canvas into border, so the seed at (0, 0) lies on it.
    for (int i = 0; i < CanvasWidth; ++i) canvas->Line(float(i), 0, float(i), 479, 0x0000FF00);
    canvas->SetFillStyle(FillStyle::Solid);
    canvas->SetFillColor(0x000000FF);
    canvas->ExtFloodFill(0, 0, 0x0000FF00, FLOODFILLBORDER);  // nothing but border
    canvas->SetBackColor(0);
    // Walls on the even columns leave lanes one pixel wide. The fill must run down lane 1 to row
    // 479 and leave lane 3 alone.
    for (int i = 0; i < CanvasWidth; i += 2) canvas->Line(float(i), 0, float(i), 479, 0x0000FF00);
    EXPECT_NE(canvas->ExtFloodFill(1, 0, 0x0000FF00, FLOODFILLBORDER), 0);  // one column only
    EXPECT_EQ(canvas->Pixel(1, 479), 0x000000FFu);
    EXPECT_EQ(canvas->Pixel(3, 0), 0u);
}

// A checkerboard of border pixels: the fill's 4-connected region is one pixel,
// and a comb of 1-pixel teeth stresses the stack of spans.
TEST(CanvasFuzz, PathologicalFillsTerminate) {
    auto canvas = std::make_unique<Canvas>();
    canvas->SetBackColor(0);
    canvas->SetFillStyle(FillStyle::Solid);
    // Starting at y & 1 makes each pixel with an even x + y a border. The seed (1, 0) is then
    // walled in on its sides, and (0, 1) touches it only at a corner, so it must stay 0.
    for (int y = 0; y < CanvasHeight; ++y)
        for (int x = (y & 1); x < CanvasWidth; x += 2) canvas->Line(x, y, x, y, 0x0000FF00);
    canvas->SetFillColor(0x000000FF);
    EXPECT_NE(canvas->ExtFloodFill(1, 0, 0x0000FF00, FLOODFILLBORDER), 0);
    EXPECT_EQ(canvas->Pixel(1, 0), 0x000000FFu);
    EXPECT_EQ(canvas->Pixel(0, 1), 0u);

    // The first colour equals the border's, so pixels already filled look like walls; the second
    // tells them apart.
    for (COLORREF color : {0x0000FF00u, 0x000000FFu}) {
        canvas->SetBackColor(0);
        // a serpentine: walls on the even columns, open at the top and the bottom in turn
        for (int x = 0; x < CanvasWidth; x += 4) canvas->Line(x, 1, x, 479, 0x0000FF00);
        // Columns 0, 4, 8 are open at row 0 and columns 2, 6, 10 at row 479. From (3, 0) the fill
        // goes over wall 4, down lane 5, under wall 6 and so on, until it passes under wall 638
        // into lane 639.
        for (int x = 2; x < CanvasWidth; x += 4) canvas->Line(x, 0, x, 478, 0x0000FF00);
        canvas->SetFillColor(color);
        EXPECT_NE(canvas->ExtFloodFill(3, 0, 0x0000FF00, FLOODFILLBORDER), 0);
        EXPECT_EQ(canvas->Pixel(3, 479), color);
        EXPECT_EQ(canvas->Pixel(639, 479), color);
    }
}

}  // namespace
