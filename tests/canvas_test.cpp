// The software canvas: lines, outlines, the flood fill, transfers, PNG output.
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ReadPng.h"
#include "platform/png.h"

namespace {

constexpr COLORREF Back = 0x00FFC0C0;  // the stage's light blue
constexpr COLORREF Green = 0x0000FF00;
// A COLORREF keeps red in its low byte, then green, then blue, so yellow is 0x0000FFFF.
constexpr COLORREF Red = 0x000000FF;
constexpr COLORREF Yellow = 0x0000FFFF;

using Point = std::pair<int, int>;  // x, y
using PointSet = std::set<Point>;

// SetBackColor also paints the whole canvas, so nothing more is needed for a uniform start. The
// canvas holds its pixels itself, over a megabyte of them, and so goes on the heap.
std::unique_ptr<Canvas> Blank(COLORREF back = Back) {
    auto canvas = std::make_unique<Canvas>();
    canvas->SetBackColor(back);
    return canvas;
}

// Finds what was drawn by its colour alone, so the drawing colour must differ from the background;
// otherwise untouched pixels would be in the set as well.
PointSet PixelsOf(const Canvas& canvas, COLORREF color) {
    PointSet set;
    for (int y = 0; y < CanvasHeight; ++y)
        for (int x = 0; x < CanvasWidth; ++x)
            if (canvas.Pixel(x, y) == color)
                set.insert({x, y});
    return set;
}

bool OnCanvas(Point p) {
    return p.first >= 0 && p.first < CanvasWidth && p.second >= 0 && p.second < CanvasHeight;
}

// Does not clip: the result may hold points outside the canvas, which OnCanvasOnly removes where a
// test compares with real pixels.
PointSet Shifted(const PointSet& set, int dx, int dy) {
    PointSet out;
    for (auto [x, y] : set) out.insert({x + dx, y + dy});
    return out;
}

PointSet OnCanvasOnly(const PointSet& set) {
    PointSet out;
    for (Point p : set)
        if (OnCanvas(p))
            out.insert(p);
    return out;
}

// ---------------------------------------------------------------------------
// Lines

struct LineCase {
    // The count is the longer side between the rounded ends, plus one. For 10.4 to 30.5 the ends
    // round to 10 and 31, so 21 steps make 22 pixels.
    float x1, y1, x2, y2;
    Point first, last;  // the end pixels
    int count;          // pixels on the line
};

const LineCase LineCases[] = {
    {10, 10, 20, 15, {10, 10}, {20, 15}, 11},               // shallow
    {20, 15, 10, 10, {20, 15}, {10, 10}, 11},               // the same, reversed
    {100, 50, 103, 90, {100, 50}, {103, 90}, 41},           // steep
    {300, 200, 250, 210, {300, 200}, {250, 210}, 51},       // shallow, leftwards
    {5, 400, 5, 300, {5, 400}, {5, 300}, 101},              // vertical, upwards
    {0, 0, 639, 0, {0, 0}, {639, 0}, 640},                  // the top row
    {0, 0, 479, 479, {0, 0}, {479, 479}, 480},              // diagonal
    {50, 50, 50, 50, {50, 50}, {50, 50}, 1},                // a point
    {10.4f, 10.6f, 30.5f, 20.49f, {10, 11}, {31, 20}, 22},  // rounded to nearest
    {639, 479, 0, 0, {639, 479}, {0, 0}, 640},              // corner to corner
};

class LineEnds : public ::testing::TestWithParam<LineCase> {};

// The size and the neighbour test together describe the line without repeating the canvas's own
// arithmetic: right ends, one pixel per step and no gaps.
TEST_P(LineEnds, SetsBothEndPixelsAndOnePixelPerMajorStep) {
    const LineCase& c = GetParam();
    auto canvas = Blank();
    canvas->Line(c.x1, c.y1, c.x2, c.y2, Green);
    const PointSet pixels = PixelsOf(*canvas, Green);
    EXPECT_TRUE(pixels.count(c.first));
    EXPECT_TRUE(pixels.count(c.last));
    EXPECT_EQ(static_cast<int>(pixels.size()), c.count);
    // 8-connected: every pixel but the ends has a neighbour on each side
    for (Point p : pixels) {
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && pixels.count({p.first + dx, p.second + dy}))
                    ++neighbours;
        // An end has a neighbour on one side only, and a single point has none, so both are left
        // out.
        if (p != c.first && p != c.last) {
            EXPECT_GE(neighbours, 2) << p.first << "," << p.second;
        }
    }
    // the same pixels in either direction
    auto reversed = Blank();
    reversed->Line(c.x2, c.y2, c.x1, c.y1, Green);
    // Fails if rounding of halves depends on the direction. From (10, 10) to (20, 15) the minor
    // coordinate falls on a half at every other step.
    EXPECT_EQ(PixelsOf(*reversed, Green), pixels);
}

INSTANTIATE_TEST_SUITE_P(Canvas, LineEnds, ::testing::ValuesIn(LineCases));

// A line that crosses an edge, and a shift that brings it wholly onto the
// canvas: the clipped line must be the shifted-back pixels that lie inside.
struct ClipCase {
    const char* name;
    float x1, y1, x2, y2;
    int dx, dy;
};

// The shifts are whole numbers, so the rounded ends move with them: -57.3 rounds to -57, and 42.7,
// which is 100 further, to 43.
const ClipCase ClipCases[] = {
    {"left", -57.3f, 100, 200, 163, 100, 0},
    {"leftSteep", -20, 30, 10, 300, 30, 0},
    {"right", 500, 40, 701.6f, 90, -100, 0},
    {"rightSteep", 630, 100, 660, 400, -40, 0},
    {"top", 120, -80, 170, 200, 0, 100},
    {"topShallow", 100, -3, 400, 20, 0, 10},
    {"bottom", 300, 300, 350, 555, 0, -100},
    {"bottomShallow", 20, 470, 500, 490, 0, -20},
    {"topLeftCorner", -40, 60, 60, -35, 50, 50},
    {"bottomRightCorner", 600, 500, 660, 440, -30, -30},
    {"acrossTheWidth", -5, 10, 644, 77, 0, 0},  // checked against the formula below
};

// The pixels of the whole line by the canvas's rule: x-major (or y-major)
// steps, the minor coordinate rounded to nearest with halves up.
PointSet WholeLine(float fx1, float fy1, float fx2, float fy2, bool onCanvasOnly = false) {
    // Added in double because a float sum can itself round up: 0.49999997f + 0.5f gives 1 and
    // would move the point by a pixel.
    auto round = [](float v) { return static_cast<long long>(std::floor(double(v) + 0.5)); };
    long long x1 = round(fx1), y1 = round(fy1), x2 = round(fx2), y2 = round(fy2);
    PointSet set;
    const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
    // From here x1 and x2 hold the major axis, whichever it is; the point is swapped back when it
    // is built. An exact diagonal counts as x-major.
    if (!xMajor) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    // Walking from the lower end makes both directions give the same pixels.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long long da = x2 - x1, db = y2 - y1;
    for (long long t = 0; t <= da; ++t) {
        long long b = y1;
        if (da != 0) {
            // This is floor(db * t / da + 1/2) over a common denominator. With da 10 and db 5,
            // step 1 gives 20 / 20 = 1, so a rise of 0.5 goes up to 1.
            const long long num = 2 * db * t + da, den = 2 * da;
            // Integer division cuts toward zero, so negative numerators need their own floor. With
            // db -5, step 2 gives num -10 and den 20, and -((10 + 19) / 20) is -1, where plain
            // division would give 0.
            b += num >= 0 ? num / den : -((-num + den - 1) / den);
        }
        const long long a = x1 + t;
        const Point p = xMajor ? Point(int(a), int(b)) : Point(int(b), int(a));
        // Filtering here instead of afterwards keeps the set small for lines of tens of thousands
        // of pixels.
        if (!onCanvasOnly || OnCanvas(p))
            set.insert(p);
    }
    return set;
}

class LineClipping : public ::testing::TestWithParam<ClipCase> {};

// Checks the clipped line twice: against the integer formula of WholeLine, and against the
// canvas's own unclipped drawing of the shifted line. Clipping that moved an end to the edge and
// started again from there would change the slope and fail both.
TEST_P(LineClipping, SetsExactlyThePartOfTheWholeLineOnTheCanvas) {
    const ClipCase& c = GetParam();
    auto clipped = Blank();
    clipped->Line(c.x1, c.y1, c.x2, c.y2, Green);
    const PointSet got = PixelsOf(*clipped, Green);
    EXPECT_FALSE(got.empty());
    EXPECT_EQ(got, OnCanvasOnly(WholeLine(c.x1, c.y1, c.x2, c.y2)));
    // A shift of 0, 0 marks a line too long to fit on the canvas, for which only the formula is
    // used.
    if (c.dx != 0 || c.dy != 0) {
        auto inside = Blank();
        inside->Line(c.x1 + c.dx, c.y1 + c.dy, c.x2 + c.dx, c.y2 + c.dy, Green);
        const PointSet whole = PixelsOf(*inside, Green);
        // the shifted line lies wholly on the canvas
        EXPECT_EQ(whole, WholeLine(c.x1 + c.dx, c.y1 + c.dy, c.x2 + c.dx, c.y2 + c.dy));
        EXPECT_EQ(got, OnCanvasOnly(Shifted(whole, -c.dx, -c.dy)));
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, LineClipping, ::testing::ValuesIn(ClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Four kinds of line take turns, 100 of each, to cover long, steep, short and far-off segments.
// The fixed seed draws the same lines on each run.
TEST(CanvasLine, LongCourseSegmentsMatchTheWholeLineOnTheCanvas) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> far(-30000, 30000), height(-100, 600), near(-200, 840),
        span(-150, 150), beforeIt(-30000, -1), afterIt(641, 30000);
    auto canvas = Blank();
    for (int i = 0; i < 400; ++i) {
        float x1, y1, x2, y2;
        switch (i % 4) {
            case 0:  // across the width, from far left to far right
                // Commas fix the order of the draws. As arguments of one call they could be
                // evaluated in any order, and a seed would no longer name one set of lines.
                x1 = beforeIt(rng), y1 = height(rng), x2 = afterIt(rng), y2 = height(rng);
                break;
            case 1:  // across the height
                x1 = near(rng), y1 = beforeIt(rng), x2 = near(rng), y2 = afterIt(rng);
                break;
            case 2:  // short, around the canvas
                x1 = near(rng), y1 = height(rng), x2 = x1 + span(rng), y2 = y1 + span(rng);
                break;
            default:
                x1 = far(rng), y1 = height(rng), x2 = far(rng), y2 = height(rng);
        }
        // One canvas serves all 400 lines, so the last one has to be wiped first.
        canvas->Clear();
        canvas->Line(x1, y1, x2, y2, Green);
        // The true leaves out points off the canvas, which PixelsOf cannot see either.
        ASSERT_EQ(PixelsOf(*canvas, Green), WholeLine(x1, y1, x2, y2, true))
            << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

// The line is 60001 pixels long, of which the canvas shows 640: no column may be lost at either
// clipped end.
TEST(CanvasLine, AcrossTheWholeCourseSetsTheWholeRow) {
    auto canvas = Blank();
    canvas->Line(-30000, 5, 30000, 5, Green);
    PointSet row;
    for (int x = 0; x < CanvasWidth; ++x) row.insert({x, 5});
    EXPECT_EQ(PixelsOf(*canvas, Green), row);
}

struct OffCase {
    float x1, y1, x2, y2;
};

// By rounding, -0.6 becomes -1 and 479.5 becomes 480, each just outside. On the line past the
// corner x + y is -50 throughout, so it crosses both edges' extensions but no pixel.
const OffCase OffCases[] = {
    {-30000, 5, -20000, 300},       // left of the canvas
    {700, 5, 30000, 470},           // right of it
    {0, -1, 639, -1},               // the row above
    {-0.6f, 0, -0.6f, 479},         // the column left of it, by rounding
    {0, 479.5f, 639, 479.5f},       // the row below, by rounding
    {-100, 50, 50, -100},           // past the top-left corner
    {1e30f, 1e30f, -1e30f, 1e30f},  // huge
    {NAN, 5, 100, 5},
    {0, 5, INFINITY, 5},
    {-INFINITY, 5, INFINITY, 5},
};

class LineOff : public ::testing::TestWithParam<OffCase> {};

// A NaN or infinite end drops the whole line, even where the other end lies on the canvas, as in
// the case from (0, 5) to infinity.
TEST_P(LineOff, ChangesNoPixel) {
    const OffCase& c = GetParam();
    auto canvas = Blank();
    canvas->Line(c.x1, c.y1, c.x2, c.y2, Green);
    EXPECT_TRUE(PixelsOf(*canvas, Green).empty());
}

INSTANTIATE_TEST_SUITE_P(Canvas, LineOff, ::testing::ValuesIn(OffCases));

// Huge but finite ends must still draw, unlike infinite ones. The column is 6e38 long, more than
// the largest float of about 3.4e38, so a length taken in float would become infinite.
TEST(CanvasLine, HugeEndPointsStillDrawTheirPartOnTheCanvas) {
    auto canvas = Blank();
    canvas->Line(-1e30f, 100, 1e30f, 100, Green);
    EXPECT_EQ(PixelsOf(*canvas, Green).size(), size_t(CanvasWidth));
    auto column = Blank();
    column->Line(320, -3e38f, 320, 3e38f, Green);
    EXPECT_EQ(PixelsOf(*column, Green).size(), size_t(CanvasHeight));
}

// ---------------------------------------------------------------------------
// Circles and arcs

PointSet Offsets(const PointSet& pixels, int cx, int cy) {
    return Shifted(pixels, -cx, -cy);
}

// Works on offsets from the centre, so that symmetry becomes a matter of signs and swapped
// coordinates. A full turn must look the same in all eight octants.
TEST(CanvasCircle, Radius24IsSymmetricInItsEightOctants) {
    auto canvas = Blank();
    canvas->Circle(320, 240, 24, Yellow);
    const PointSet ring = Offsets(PixelsOf(*canvas, Yellow), 320, 240);
    ASSERT_FALSE(ring.empty());
    for (auto [x, y] : ring) {
        for (Point image : {Point(-x, y), Point(x, -y), Point(-x, -y), Point(y, x), Point(-y, x),
                            Point(y, -x), Point(-y, -x)})
            EXPECT_TRUE(ring.count(image)) << x << "," << y;
        // Each pixel may stray from the radius by at most half a pixel: (17, 17) lies 24.04 from
        // the centre and fits, (18, 17) at 24.76 does not.
        const double d = std::hypot(x, y);
        EXPECT_GE(d, 23.5);
        EXPECT_LT(d, 24.5);
    }
    for (Point p : {Point(24, 0), Point(0, -24), Point(-24, 0), Point(0, 24)})
        EXPECT_TRUE(ring.count(p));
    // a closed curve without gaps: every pixel has at least two 8-neighbours
    for (auto [x, y] : ring) {
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && ring.count({x + dx, y + dy}))
                    ++neighbours;
        EXPECT_GE(neighbours, 2);
    }
    // an outline only: the centre and the inside stay clear
    EXPECT_EQ(canvas->Pixel(320, 240), Back);
    // Its offset (10, 10) is about 14 from the centre, well within the radius of 24.
    EXPECT_EQ(canvas->Pixel(330, 250), Back);
}

// The fill settings belong to the flood fill. A circle that obeyed them would cover the course
// behind it, so the solid style must leave no green pixel.
TEST(CanvasCircle, TheFillStyleDoesNotFillCircles) {
    auto canvas = Blank();
    canvas->SetFillStyle(FillStyle::Solid);
    canvas->SetFillColor(Green);
    canvas->Circle(100, 100, 24, Yellow);
    EXPECT_EQ(canvas->Pixel(100, 100), Back);
    EXPECT_TRUE(PixelsOf(*canvas, Green).empty());
}

TEST(CanvasCircle, FractionalRadiiLieOnePixelApart) {
    for (float r : {19.2f, 18.2f, 6.0f, 12.0f}) {
        auto a = Blank(), b = Blank();
        a->Circle(200, 200, r, Red);
        b->Circle(200, 200, r - 1, Red);
        const PointSet outer = PixelsOf(*a, Red), inner = PixelsOf(*b, Red);
        for (Point p : inner) EXPECT_FALSE(outer.count(p)) << r;
    }
}

TEST(CanvasCircle, ClipsAtTheEdgesAndIgnoresNonsense) {
    auto whole = Blank();
    whole->Circle(300, 200, 24, Red);
    // Drawn where the whole ring fits, then moved to each centre below and cut at the edges to
    // give the expected pixels.
    const PointSet ring = Offsets(PixelsOf(*whole, Red), 300, 200);
    for (Point centre :
         {Point(0, 0), Point(639, 100), Point(300, 479), Point(-20, -20), Point(650, 490)}) {
        auto canvas = Blank();
        canvas->Circle(float(centre.first), float(centre.second), 24, Red);
        // For the centre (-20, -20) the expected set is empty: the nearest pixel, (0, 0), is 28.3
        // away and the radius is 24.
        EXPECT_EQ(PixelsOf(*canvas, Red), OnCanvasOnly(Shifted(ring, centre.first, centre.second)));
    }
    // Negative and non-finite radii draw nothing, and neither do circles that pass wholly outside:
    // the corners are only 400 from the centre, far less than 5000.
    for (float r : {-1.0f, NAN, INFINITY, 1e30f, 5000.0f}) {
        auto canvas = Blank();
        canvas->Circle(320, 240, r, Red);
        EXPECT_TRUE(PixelsOf(*canvas, Red).empty()) << r;
    }
    // Radius 0 is valid and gives the centre pixel alone.
    auto tiny = Blank();
    tiny->Circle(10, 10, 0, Red);
    EXPECT_EQ(PixelsOf(*tiny, Red), PointSet({{10, 10}}));
}

// Angle of an offset as seen on screen: counter-clockwise from 3 o'clock.
double ScreenAngle(Point p) {
    // Rows grow downward, so y is negated: the offset (0, -19), straight up, gives a quarter turn.
    double a = std::atan2(-double(p.second), double(p.first));
    // atan2 returns negative angles for the lower half; adding a turn brings them into the same
    // range as the arcs' angles, so (0, 19) gives three quarters of a turn.
    return a < 0 ? a + 2 * M_PI : a;
}

struct ArcCase {
    const char* name;
    float radius, start, end;
    int minX, maxX, minY, maxY;  // bounds of the offsets from the centre
};

// The bounds are offsets with y downward, so the upper arcs have negative y and the low ones
// positive.
const ArcCase ArcCases[] = {
    // 75 to 180 degrees: just right of 12 o'clock over the top-left to 9 o'clock
    {"upperLeft192", 19.2f, 1.3089958f, 3.14159f, -20, 6, -20, 0},
    {"upperLeft182", 18.2f, 1.3089958f, 3.14159f, -19, 5, -19, 0},
    // 210 to 240 degrees: between 8 and 7 o'clock, low on the left
    {"lowLeft192", 19.2f, 3.6651883f, 4.1887865f, -17, -9, 9, 17},
    {"lowLeft182", 18.2f, 3.6651883f, 4.1887865f, -16, -9, 9, 16},
};

class ArcPlace : public ::testing::TestWithParam<ArcCase> {};

// Walks the whole ring and demands each pixel in the arc exactly when its angle lies within the
// ends, so both missing and surplus pixels fail. The bounds then check the place independently of
// ScreenAngle, where a mirrored angle could hide.
TEST_P(ArcPlace, IsTheCirclesPixelsWithinTheAngles) {
    const ArcCase& c = GetParam();
    auto arc = Blank(), circle = Blank();
    arc->Arc(320, 240, c.radius, Yellow, c.start, c.end);
    circle->Circle(320, 240, c.radius, Yellow);
    const PointSet pixels = Offsets(PixelsOf(*arc, Yellow), 320, 240);
    const PointSet ring = Offsets(PixelsOf(*circle, Yellow), 320, 240);
    // An empty arc would pass the bounds below without a single check.
    ASSERT_GT(pixels.size(), 5u);
    for (Point p : ring) {
        const double a = ScreenAngle(p);
        EXPECT_EQ(pixels.count(p) == 1, a >= c.start && a <= c.end)
            << p.first << "," << p.second << " at " << a;
    }
    for (auto [x, y] : pixels) {
        EXPECT_GE(x, c.minX);
        EXPECT_LE(x, c.maxX);
        EXPECT_GE(y, c.minY);
        EXPECT_LE(y, c.maxY);
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, ArcPlace, ::testing::ValuesIn(ArcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasArc, TheUpperLeftArcReachesTwelveOClock) {
    auto canvas = Blank();
    canvas->Arc(320, 240, 19.2f, Yellow, 1.3089958f, 3.14159f);
    EXPECT_EQ(canvas->Pixel(320, 240 - 19), Yellow);  // straight above the centre
    // The end, 3.14159, falls just short of pi, so the pixel level with the centre is beyond it.
    // One row higher the angle is about 177 degrees, inside the arc.
    EXPECT_EQ(canvas->Pixel(320 - 19, 240 - 1), Yellow);
    EXPECT_EQ(canvas->Pixel(320, 240 + 19), Back);  // nothing below
    EXPECT_EQ(canvas->Pixel(320 + 19, 240), Back);  // nothing at 3 o'clock
}

struct BandCase {
    const char* name;
    float start, end;
};

// Equal start and end angles mean a full circle, which the last case uses.
const BandCase BandCases[] = {
    {"upperLeft", 1.3089958f, 3.14159f},
    {"lowLeft", 3.6651883f, 4.1887865f},
    {"whole", 0, 0},
};

class ArcBand : public ::testing::TestWithParam<BandCase> {};

// Two arcs whose radii differ by one must lie side by side, with neither shared pixels nor gaps,
// so that together they look like one thick stroke.
TEST_P(ArcBand, Radii192And182FormATwoPixelBandWithoutHoles) {
    const BandCase& c = GetParam();
    auto a = Blank(), b = Blank();
    a->Arc(320, 240, 19.2f, Yellow, c.start, c.end);
    b->Arc(320, 240, 18.2f, Yellow, c.start, c.end);
    const PointSet outer = Offsets(PixelsOf(*a, Yellow), 320, 240);
    const PointSet inner = Offsets(PixelsOf(*b, Yellow), 320, 240);
    ASSERT_FALSE(outer.empty());
    ASSERT_FALSE(inner.empty());
    for (Point p : inner) EXPECT_FALSE(outer.count(p)) << "shared " << p.first << "," << p.second;
    // Tells whether a pixel's angle belongs to the arc; a whole circle takes every angle.
    auto inRange = [&](Point p) {
        if (c.start == c.end)
            return true;
        const double angle = ScreenAngle(p);
        return angle >= c.start && angle <= c.end;
    };
    // One step toward the centre (along the larger component of the radius)
    // from an outer pixel lands on the band, and one step outward from an
    // inner pixel too, wherever that step stays within the angles.
    auto step = [](Point p, int sign) {
        // With sign 1 the step goes inward: (0, -19) becomes (0, -18). With -1 it goes outward, to
        // (0, -20).
        auto [x, y] = p;
        if (std::abs(y) >= std::abs(x))
            return Point(x, y - sign * (y > 0 ? 1 : -1));
        return Point(x - sign * (x > 0 ? 1 : -1), y);
    };
    for (Point p : outer) {
        const Point q = step(p, 1);
        // A step changes the angle a little, so near an end of the arc it may leave the range, and
        // no pixel is expected there.
        if (inRange(q)) {
            // Either ring will do, because a slanting step shortens the radius by less than one:
            // from (18, 8) at 19.70 to (17, 8) at 18.79, still within the outer ring's range.
            EXPECT_TRUE(inner.count(q) || outer.count(q)) << p.first << "," << p.second;
        }
    }
    for (Point p : inner) {
        const Point q = step(p, -1);
        if (inRange(q)) {
            EXPECT_TRUE(inner.count(q) || outer.count(q)) << p.first << "," << p.second;
        }
    }
    // and the two lie one pixel apart: each one pixel deep along the radius
    for (Point p : outer) {
        // Half a pixel either side of 19.2; the inner ring's range below ends at 18.7, where this
        // one begins.
        EXPECT_GE(std::hypot(p.first, p.second), 18.7);
        EXPECT_LT(std::hypot(p.first, p.second), 19.7);
    }
    for (Point p : inner) {
        EXPECT_GE(std::hypot(p.first, p.second), 17.7);
        EXPECT_LT(std::hypot(p.first, p.second), 18.7);
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, ArcBand, ::testing::ValuesIn(BandCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpanCase {
    const char* name;
    float start, end;
    float sameAsStart, sameAsEnd;  // an equivalent arc
};

// An equivalent arc is the same one moved by a full turn, about 6.2831853: -1 to 0.5 becomes
// 5.2831853 to 6.7831853. Equal values in the last two columns ask for the circle instead.
const SpanCase SpanCases[] = {
    {"endBeforeStartWrapsOnce", 4.0f, 1.0f, 4.0f, 1.0f + 6.2831853f},
    {"negativeAngles", -1.0f, 0.5f, 5.2831853f, 6.7831853f},
    {"fullTurnIsTheCircle", 1.0f, 1.0f + 6.2831853f, 0, 0},
    {"moreThanAFullTurn", 0.0f, 20.0f, 0, 0},
};

class ArcSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ArcSpans, MatchTheirEquivalent) {
    const SpanCase& c = GetParam();
    auto a = Blank(), b = Blank();
    a->Arc(300, 200, 24, Red, c.start, c.end);
    // Compares with Circle here, so that a full turn is not merely measured against another arc.
    if (c.sameAsStart == c.sameAsEnd)
        b->Circle(300, 200, 24, Red);
    else
        b->Arc(300, 200, 24, Red, c.sameAsStart, c.sameAsEnd);
    const PointSet got = PixelsOf(*a, Red), want = PixelsOf(*b, Red);
    // equal up to the odd pixel right at an end, where float angles differ
    size_t differ = 0;
    // Counts the pixels found in only one of the two sets, from both sides.
    for (Point p : got) differ += want.count(p) == 0;
    for (Point p : want) differ += got.count(p) == 0;
    EXPECT_LE(differ, 2u);
    // Two empty drawings would agree perfectly, so the arc must also have some size.
    EXPECT_GT(got.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Canvas, ArcSpans, ::testing::ValuesIn(SpanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An arc whose end comes before its start runs on through 3 o'clock. From 1 to 4 and from 4 to 1
// therefore make up the whole circle between them, without a gap where they meet.
TEST(CanvasArc, WrappedArcIsTheComplementOfTheDirectOne) {
    auto direct = Blank(), wrapped = Blank(), circle = Blank();
    direct->Arc(320, 240, 24, Red, 1.0f, 4.0f);
    wrapped->Arc(320, 240, 24, Red, 4.0f, 1.0f);
    circle->Circle(320, 240, 24, Red);
    const PointSet d = PixelsOf(*direct, Red), w = PixelsOf(*wrapped, Red);
    PointSet both = d;
    both.insert(w.begin(), w.end());
    EXPECT_EQ(both, PixelsOf(*circle, Red));
    size_t shared = 0;
    for (Point p : d) shared += w.count(p);
    EXPECT_LE(shared, 4u);  // at most the end pixels
}

// ---------------------------------------------------------------------------
// Flood fill

// The 4-connected region of non-border pixels around the seed, painted by
// a plain breadth-first search.
void ReferenceFill(std::vector<COLORREF>& px, int x, int y, COLORREF border, COLORREF fill) {
    // A seed on the border paints nothing, which the canvas reports by returning 0.
    if (px[y * CanvasWidth + x] == border)
        return;
    // Visited pixels are noted apart from the colours, so a fill colour equal to the border's or
    // the background's cannot confuse the search.
    std::vector<char> seen(px.size(), 0);
    std::vector<int> queue{y * CanvasWidth + x};
    seen[queue[0]] = 1;
    // Runs by index because the queue grows inside the loop and may move in memory.
    for (size_t i = 0; i < queue.size(); ++i) {
        const int at = queue[i], ax = at % CanvasWidth, ay = at / CanvasWidth;
        // Only the four sides count. With diagonal steps the fill would slip through a slanting
        // line one pixel wide.
        const int next[4][2] = {{ax - 1, ay}, {ax + 1, ay}, {ax, ay - 1}, {ax, ay + 1}};
        for (auto [nx, ny] : next) {
            if (nx < 0 || nx >= CanvasWidth || ny < 0 || ny >= CanvasHeight)
                continue;
            const int n = ny * CanvasWidth + nx;
            if (seen[n] || px[n] == border)
                continue;
            seen[n] = 1;
            queue.push_back(n);
        }
    }
    // Painted only after the search: a green fill painted earlier would turn visited pixels into
    // borders.
    for (int at : queue) px[at] = fill;
}

std::vector<COLORREF> Copy(const Canvas& canvas) {
    return {canvas.Pixels(), canvas.Pixels() + CanvasWidth * CanvasHeight};
}

struct FillLineCase {
    const char* name;
    float x1, y1, x2, y2;
    Point seed, beyond;  // a pixel on the seed's side is filled, one beyond is not
};

// Both ends of each line lie on the canvas edge, so it cuts the canvas in two and a fill can cross
// only by leaking through the line. The slopes differ because pixels that touch only at corners
// are the likeliest leak.
const FillLineCase FillLineCases[] = {
    {"diagonal", 0, 200, 200, 0, {0, 0}, {150, 150}},
    {"shallow", 0, 100, 639, 20, {0, 0}, {320, 300}},
    {"steep", 100, 0, 20, 479, {0, 0}, {400, 200}},
    {"antiDiagonal", 300, 0, 639, 339, {639, 0}, {300, 300}},
};

class FillStops : public ::testing::TestWithParam<FillLineCase> {};

TEST_P(FillStops, AtAOnePixelLineAndAtTheCanvasEdge) {
    const FillLineCase& c = GetParam();
    for (COLORREF fill : {Green, Red}) {  // the same colour as the border, and another
        auto canvas = Blank();
        canvas->Line(c.x1, c.y1, c.x2, c.y2, Green);
        std::vector<COLORREF> want = Copy(*canvas);
        // The expected picture starts from the same drawn line, so the comparison also shows
        // whether the fill damaged it.
        ReferenceFill(want, c.seed.first, c.seed.second, Green, fill);
        canvas->SetFillStyle(FillStyle::Solid);
        canvas->SetFillColor(fill);
        EXPECT_NE(canvas->ExtFloodFill(c.seed.first, c.seed.second, Green, FLOODFILLBORDER), 0);
        EXPECT_EQ(Copy(*canvas), want);
        EXPECT_EQ(canvas->Pixel(c.seed.first, c.seed.second), fill);
        EXPECT_EQ(canvas->Pixel(c.beyond.first, c.beyond.second), Back);
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, FillStops, ::testing::ValuesIn(FillLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no green pixel on the canvas only its edges stop the fill, so all 307200 pixels must be
// painted, with either colour.
TEST(CanvasFill, WithoutABorderFillsTheWholeCanvas) {
    for (COLORREF fill : {Green, Red}) {
        auto canvas = Blank();
        canvas->SetFillStyle(FillStyle::Solid);
        canvas->SetFillColor(fill);
        EXPECT_NE(canvas->ExtFloodFill(320, 240, Green, FLOODFILLBORDER), 0);
        EXPECT_EQ(PixelsOf(*canvas, fill).size(), size_t(CanvasWidth * CanvasHeight));
    }
}

struct NoFillCase {
    const char* name;
    int x, y;
    FillStyle style;
};

// The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
// minus sign is applied.
const NoFillCase NoFillCases[] = {
    {"seedOnTheBorder", 100, 100, FillStyle::Solid},  // (100, 100) lies on the line
    {"seedLeftOfTheCanvas", -1, 10, FillStyle::Solid},
    {"seedRightOfTheCanvas", 640, 10, FillStyle::Solid},
    {"seedAboveTheCanvas", 10, -1, FillStyle::Solid},
    {"seedBelowTheCanvas", 10, 480, FillStyle::Solid},
    {"hugeSeed", 2147483647, -2147483647 - 1, FillStyle::Solid},
    {"transparentFill", 0, 0, FillStyle::Transparent},
};

class FillNothing : public ::testing::TestWithParam<NoFillCase> {};

// A refused fill must return 0 and leave the canvas as it was. The fill colour is set to red,
// which is nowhere on the canvas, so even one painted pixel shows.
TEST_P(FillNothing, PaintsNoPixel) {
    const NoFillCase& c = GetParam();
    auto canvas = Blank();
    canvas->Line(0, 0, 300, 300, Green);
    const std::vector<COLORREF> before = Copy(*canvas);
    canvas->SetFillStyle(c.style);
    canvas->SetFillColor(Red);
    EXPECT_EQ(canvas->ExtFloodFill(c.x, c.y, Green, FLOODFILLBORDER), 0);
    EXPECT_EQ(Copy(*canvas), before);
}

INSTANTIATE_TEST_SUITE_P(Canvas, FillNothing, ::testing::ValuesIn(NoFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two broken lines run past both sides of the canvas, like the walls of a course, and a fill from
// each left corner paints the rock above and below. The fill colour equals the border's here.
TEST(CanvasFill, TheCourseFillsLeaveTheCorridor) {
    std::mt19937 rng(3);
    auto canvas = Blank();
    // a ceiling every 120 px and a floor every 300 px, as the course has them
    float px = -20, py = 100;
    // Goes on until the line has passed the last column, for a gap at the right edge would let the
    // fill into the corridor.
    while (px < 641) {
        // Ceiling corners lie at heights 10 to 190 and floor corners at 340 to 470, so the lines
        // cannot meet, and rows 5, 240 and 475 are surely above, between and below them.
        const float nx = px + 120, ny = 10 + float(rng() % 181);
        canvas->Line(px, py, nx, ny, Green);
        px = nx, py = ny;
    }
    px = -50, py = 400;
    while (px < 641) {
        const float nx = px + 300, ny = 340 + float(rng() % 131);
        canvas->Line(px, py, nx, ny, Green);
        px = nx, py = ny;
    }
    std::vector<COLORREF> want = Copy(*canvas);
    ReferenceFill(want, 0, 0, Green, Green);
    // The second fill starts from the result of the first, in the same order as the canvas's
    // calls.
    ReferenceFill(want, 0, 479, Green, Green);
    canvas->SetFillStyle(FillStyle::Solid);
    canvas->SetFillColor(Green);
    canvas->ExtFloodFill(0, 0, Green, FLOODFILLBORDER);
    canvas->ExtFloodFill(0, 479, Green, FLOODFILLBORDER);
    EXPECT_EQ(Copy(*canvas), want);
    EXPECT_EQ(canvas->Pixel(320, 240), Back);  // the corridor
    EXPECT_EQ(canvas->Pixel(320, 5), Green);
    EXPECT_EQ(canvas->Pixel(320, 475), Green);
}

// Random scenes of lines and circles against the breadth-first reference.
TEST(CanvasFill, MatchesTheReferenceOnRandomScenes) {
    std::mt19937 rng(11);
    for (int scene = 0; scene < 60; ++scene) {
        // A red background in every third scene shows that the fill goes by the border colour and
        // not by the background.
        auto canvas = Blank(scene % 3 == 0 ? Red : Back);
        std::uniform_real_distribution<float> sx(-50, 690), sy(-50, 530), r(1, 120);
        const int shapes = 1 + int(rng() % 25);
        for (int i = 0; i < shapes; ++i) {
            if (rng() % 3 == 0)
                canvas->Circle(sx(rng), sy(rng), r(rng), Green);
            else
                canvas->Line(sx(rng), sy(rng), sx(rng), sy(rng), Green);
        }
        const int x = int(rng() % CanvasWidth), y = int(rng() % CanvasHeight);
        // Odd scenes fill in the border's own colour.
        const COLORREF fill = scene % 2 ? Green : Yellow;
        std::vector<COLORREF> want = Copy(*canvas);
        ReferenceFill(want, x, y, Green, fill);
        canvas->SetFillStyle(FillStyle::Solid);
        canvas->SetFillColor(fill);
        // Read before the fill, which may turn the seed green. The result must be 0 exactly when
        // the seed lies on the border.
        const bool onBorder = canvas->Pixel(x, y) == Green;
        EXPECT_EQ(canvas->ExtFloodFill(x, y, Green, FLOODFILLBORDER) != 0, !onBorder);
        ASSERT_EQ(Copy(*canvas), want) << "scene " << scene;
    }
}

// The second fill finds its region already red. It must still end and report success, although no
// pixel changes: red is not the border, so the region counts as open.
TEST(CanvasFill, FillingAgainWithTheSameColoursTerminates) {
    auto canvas = Blank();
    canvas->Circle(320, 240, 100, Green);
    canvas->SetFillStyle(FillStyle::Solid);
    canvas->SetFillColor(Red);
    EXPECT_NE(canvas->ExtFloodFill(320, 240, Green, FLOODFILLBORDER), 0);
    std::vector<COLORREF> once = Copy(*canvas);
    EXPECT_NE(canvas->ExtFloodFill(320, 240, Green, FLOODFILLBORDER), 0);
    EXPECT_EQ(Copy(*canvas), once);
    EXPECT_EQ(canvas->Pixel(320, 240), Red);
    EXPECT_EQ(canvas->Pixel(0, 0), Back);
}

// ---------------------------------------------------------------------------
// Transfers

Picture MakePicture(int w, int h, uint32_t salt) {
    // The multiplier is odd, so the low 24 bits differ for each index below 2^24. Every pixel has
    // its own colour, and a shifted or swapped row shows. The mask keeps the top byte zero.
    Picture p;
    p.Width = w;
    p.Height = h;
    for (int i = 0; i < w * h; ++i)
        p.Pixels.push_back((uint32_t(i) * 2654435761u ^ salt) & 0x00FFFFFF);
    return p;
}

// The two transfers are how a picture with a transparent shape is drawn, and the order matters:
// the mask whitens the shape's place with OR, then AND puts the colours there. White in the
// picture leaves the rest alone.
TEST(CanvasTransfer, MaskThenPictureGivesOldOrMaskAndPicture) {
    auto canvas = Blank();
    // a background that is not uniform
    for (int y = 0; y < 8; ++y) canvas->Line(10, 20 + y, 17, 20 + y, 0x00102030u * (y + 1));
    const std::vector<COLORREF> before = Copy(*canvas);
    const Picture mask = {
        3, 2, {0x00000000, 0x00FFFFFF, 0x00F0F0F0, 0x000000FF, 0x00000000, 0x00FFFFFF}};
    const Picture picture = {
        3, 2, {0x00FFFFFF, 0x00404040, 0x00FFFFFF, 0x00808080, 0x00000000, 0x00FF00FF}};
    canvas->Transfer(11, 22, mask, SRCPAINT);
    canvas->Transfer(11, 22, picture, SRCAND);
    for (int y = 0; y < CanvasHeight; ++y) {
        for (int x = 0; x < CanvasWidth; ++x) {
            COLORREF want = before[y * CanvasWidth + x];
            // The 3 by 2 picture covers columns 11 to 13 and rows 22 and 23; any other pixel must
            // keep its old value.
            if (x >= 11 && x < 14 && y >= 22 && y < 24)
                want = (want | mask.At(x - 11, y - 22)) & picture.At(x - 11, y - 22);
            ASSERT_EQ(canvas->Pixel(x, y), want) << x << "," << y;
        }
    }
    // white mask: the picture's colour; black mask and white picture: unchanged
    EXPECT_EQ(canvas->Pixel(12, 22), 0x00404040u);
    // The pixel before it shows the other case: old | 0xFFFFFF is white, and white & 0x404040 is
    // 0x404040. Here old | 0 stays old, and & 0xFFFFFF keeps it.
    EXPECT_EQ(canvas->Pixel(11, 22), before[22 * CanvasWidth + 11]);
}

struct PlaceCase {
    const char* name;
    int x, y;
};

// For a picture 64 by 48, x -64 ends just before column 0 and y 480 begins just below the last
// row. The far cases overflow an int as soon as the size is added to the position.
const PlaceCase PlaceCases[] = {
    {"inside", 100, 100},
    {"beyondLeft", -30, 100},
    {"beyondRight", 610, 100},
    {"beyondTop", 200, -40},
    {"beyondBottom", 200, 450},
    {"topLeftCorner", -10, -20},
    {"bottomRightCorner", 620, 460},
    {"rightEdgeOnly", 639, 5},
    {"whollyLeft", -64, 100},
    {"whollyBelow", 10, 480},
    {"farAway", 2147483647, -2147483647 - 1},
    {"farNegative", -2147483647 - 1, 2147483600},
};

class TransferPlace : public ::testing::TestWithParam<PlaceCase> {};

// Rows follow each other in memory, so columns that run past the right edge would turn up at the
// left of the next row. At x 610 the last 34 columns must vanish.
TEST_P(TransferPlace, DrawsAsFarAsThePictureLiesOnTheCanvasAndNothingWraps) {
    const PlaceCase& c = GetParam();
    const Picture picture = MakePicture(64, 48, 0x00ABCDEF);
    for (uint32_t op : {SRCPAINT, SRCAND}) {
        auto canvas = Blank(0x00936A5C);
        canvas->Transfer(c.x, c.y, picture, op);
        for (int y = 0; y < CanvasHeight; ++y) {
            for (int x = 0; x < CanvasWidth; ++x) {
                COLORREF want = 0x00936A5C;
                // Widened because x - c.x does not fit an int for the far cases.
                const long long px = (long long)x - c.x, py = (long long)y - c.y;
                if (px >= 0 && px < 64 && py >= 0 && py < 48) {
                    const COLORREF s = picture.At(int(px), int(py));
                    want = op == SRCPAINT ? want | s : want & s;
                }
                ASSERT_EQ(canvas->Pixel(x, y), want) << c.name << " " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, TransferPlace, ::testing::ValuesIn(PlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture with fewer pixels than its size must be refused whole, not drawn as far as it goes,
// since reading on would leave its buffer. An operation other than the two supported ones is
// ignored.
TEST(CanvasTransfer, EmptyOrShortPicturesAndOtherOperationsDrawNothing) {
    auto canvas = Blank();
    const std::vector<COLORREF> before = Copy(*canvas);
    canvas->Transfer(0, 0, Picture{}, SRCPAINT);
    canvas->Transfer(0, 0, Picture{4, 4, {1, 2, 3}}, SRCPAINT);  // fewer pixels than its size
    canvas->Transfer(0, 0, Picture{-4, 4, {}}, SRCAND);
    canvas->Transfer(0, 0, MakePicture(8, 8, 1), 0x00CC0020);  // SRCCOPY is not offered
    EXPECT_EQ(Copy(*canvas), before);
}

// ---------------------------------------------------------------------------
// Clearing and PNG output

TEST(CanvasClear, SetBackColorClearsAndClearRestoresIt) {
    Canvas* canvas = new Canvas();
    EXPECT_EQ(canvas->Pixel(0, 0), 0u);
    canvas->SetBackColor(Red);
    EXPECT_EQ(PixelsOf(*canvas, Red).size(), size_t(CanvasWidth * CanvasHeight));
    // Leaves something on the canvas for Clear to remove.
    canvas->Line(0, 0, 639, 479, Green);
    canvas->Clear();
    EXPECT_EQ(canvas->BackColor(), Red);
    EXPECT_EQ(PixelsOf(*canvas, Red).size(), size_t(CanvasWidth * CanvasHeight));
    delete canvas;
}

TEST(CanvasPng, WritesRgbInTheRightOrder) {
    // Pure red, green and blue show swapped channels, and 0x123456 has three different bytes. With
    // 3 by 2 pixels, swapped sides would show too.
    const std::vector<COLORREF> pixels = {0x000000FF, 0x0000FF00, 0x00FF0000,
                                          0x00123456, 0x00FFFFFF, 0x00000000};
    const std::string path = ::testing::TempDir() + "canvas_test.png";
    const std::vector<unsigned char> png = EncodePng(pixels.data(), 3, 2);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite(png.data(), 1, png.size(), file), png.size());
    ASSERT_EQ(std::fclose(file), 0);
    // Goes through a real file and a separate decoder, so a mistake in the encoder cannot cancel
    // itself out.
    const auto read = ReadPng(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Width, 3);
    EXPECT_EQ(read->Height, 2);
    EXPECT_EQ(read->Pixels, pixels);
    std::remove(path.c_str());
}

// A zero side or a null pointer gives an empty result, which stands for no image. The last line
// encodes the same pixel with a valid size, to show that the pixel was not the reason.
TEST(CanvasPng, NoImageNoFile) {
    const COLORREF pixel = 0;
    EXPECT_TRUE(EncodePng(&pixel, 0, 1).empty());
    EXPECT_TRUE(EncodePng(nullptr, 1, 1).empty());
    EXPECT_TRUE(EncodePngRgba(nullptr, 1, 1).empty());
    EXPECT_FALSE(EncodePng(&pixel, 1, 1).empty());
}

}  // namespace
