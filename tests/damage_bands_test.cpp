// The window's rectangles by bands of rows: every marked pixel of both maps in
// one of them, each within its band, none overlapping another, and each as
// small as the band's runs allow (its edges on marked pixels).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "platform/canvas_damage.h"

namespace {

// Whether the map or `also` marks a pixel of row y within columns [x0, x1).
bool AnyMarked(const DamageMap& map, const DamageMap& also, int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
        if (map.Contains(x, y) || also.Contains(x, y))
            return true;
    return false;
}

// The column twin of AnyMarked, over rows [y0, y1). Together they prove a rectangle tight: if each
// outermost row and column holds a marked pixel, no side can move inwards without losing one.
bool AnyMarkedInColumn(const DamageMap& map, const DamageMap& also, int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
        if (map.Contains(x, y) || also.Contains(x, y))
            return true;
    return false;
}

TEST(DamageBands, CoverBothMapsWithFewTightRectanglesABand) {
    // The lambdas in the table capture nothing, so they convert to the plain function pointer
    // Mark.
    struct Case {
        const char* What;
        void (*Mark)(DamageMap& map, DamageMap& also);
        int Rectangles;  // how many; -1: only the rules below
    };
    const Case cases[] = {
        {"nothing", [](DamageMap&, DamageMap&) {}, 0},
        {"one pixel in a corner", [](DamageMap& d, DamageMap&) { d.Mark(639, 479); }, 1},
        {"everything: a rectangle a band", [](DamageMap& d, DamageMap&) { d.MarkAll(); }, 30},
        {"a box across three bands",
         [](DamageMap& d, DamageMap&) {
             // Mark with three arguments takes the row first, then the first and last column, both
             // included; with two it takes x, then y. A band is 16 rows, so rows 10 to 39 touch
             // bands 0 (10-15), 1 (16-31) and 2 (32-39).
             for (int y = 10; y < 40; ++y) d.Mark(y, 200, 263);
         },
         3},
        {"two runs 63 pixels apart are one",
         [](DamageMap& d, DamageMap&) {
             // Columns 111 to 173 lie between the runs: 63 unmarked. The runs are on different
             // rows of band 1, so joining goes by the columns of the whole band, not row by row.
             d.Mark(20, 100, 110);
             d.Mark(25, 174, 180);
         },
         1},
        {"two runs 64 pixels apart are two",
         [](DamageMap& d, DamageMap&) {
             // One column further: 111 to 174 makes 64 unmarked, the smallest gap that splits.
             d.Mark(20, 100, 110);
             d.Mark(20, 175, 180);
         },
         2},
        {"a run under another of the band is its own rows' height only",
         [](DamageMap& d, DamageMap&) {
             // Rows 16 and 31 are the first and last of band 1. A rectangle as high as the band
             // would fail the top or bottom check below.
             d.Mark(16, 0, 10);
             d.Mark(31, 300, 310);
         },
         2},
        {"the other map's pixels alone", [](DamageMap&, DamageMap& a) { a.Mark(5, 2, 600); }, 1},
        {"both maps in one band",
         [](DamageMap& d, DamageMap& a) {
             // Rows 3 and 12 share band 0 and only columns 21 to 39 part them, so runs from
             // different maps join. Row 200 is in band 12 and gives the second rectangle.
             d.Mark(3, 10, 20);
             a.Mark(12, 40, 50);
             a.Mark(200, 630, 639);
         },
         2},
        {"a run across words at a band's last row",
         [](DamageMap& d, DamageMap&) { d.Mark(47, 60, 200); }, 1},
        {"a ring",
         [](DamageMap& d, DamageMap&) {
             // Steps of about a tenth of a degree, 3600 for the full turn, move about 0.04 pixels
             // each at radius 24, so the outline has no holes.
             for (int a = 0; a < 3600; ++a)
                 d.Mark(static_cast<int>(320 + 24 * std::cos(a * 0.001745)),
                        static_cast<int>(240 + 24 * std::sin(a * 0.001745)));
         },
         -1},
        {"dots all over",
         [](DamageMap& d, DamageMap& a) {
             // Odd rows go to one map and even rows to the other, so neighbouring marked rows
             // never come from the same map.
             for (int y = 0; y < 480; y += 3)
                 for (int x = y % 7; x < 640; x += 23) (y % 2 ? d : a).Mark(x, y);
         },
         -1},
    };
    // Shared by all cases: entries from count on may still hold an earlier case's rectangles, so
    // only the first count are read.
    static std::array<CanvasRect, DamageMap::MaxRectangles> rects;
    constexpr int Rows = DamageMap::Bands.Rows;
    for (const Case& c : cases) {
        auto damage = std::make_unique<DamageMap>(), also = std::make_unique<DamageMap>();
        c.Mark(*damage, *also);
        const int count = damage->BandRectangles(rects, DamageMap::Bands, also.get());
        // Collects the pixels of the rectangles seen so far, first to catch overlaps, then to
        // check that no marked pixel was left out.
        auto covered = std::make_unique<DamageMap>();
        for (int i = 0; i < count; ++i) {
            const CanvasRect& r = rects[static_cast<size_t>(i)];
            std::ostringstream at;
            at << c.What << ": rectangle " << i << " (" << r.Left << ", " << r.Top << ", "
               << r.Width << " x " << r.Height << ")";
            // Stops here on failure, because the loops below use these bounds as pixel
            // coordinates.
            ASSERT_TRUE(r.Width > 0 && r.Height > 0 && r.Left >= 0 && r.Top >= 0 &&
                        r.Left + r.Width <= CanvasWidth && r.Top + r.Height <= CanvasHeight)
                << at.str() << " is off the canvas or empty";
            // First and last row must divide to the same band: Top 16 with Height 16 gives 1 and
            // 1, but Height 17 ends on row 32, band 2.
            EXPECT_EQ(r.Top / Rows, (r.Top + r.Height - 1) / Rows)
                << at.str() << " leaves its band";
            const int right = r.Left + r.Width, bottom = r.Top + r.Height;
            EXPECT_TRUE(AnyMarked(*damage, *also, r.Top, r.Left, right)) << at.str() << ": top";
            EXPECT_TRUE(AnyMarked(*damage, *also, bottom - 1, r.Left, right))
                << at.str() << ": bottom";
            EXPECT_TRUE(AnyMarkedInColumn(*damage, *also, r.Left, r.Top, bottom))
                << at.str() << ": left";
            EXPECT_TRUE(AnyMarkedInColumn(*damage, *also, right - 1, r.Top, bottom))
                << at.str() << ": right";
            for (int y = r.Top; y < bottom; ++y)
                for (int x = r.Left; x < right; ++x) {
                    // Asked before marking, so a hit can only come from an earlier rectangle.
                    ASSERT_FALSE(covered->Contains(x, y))
                        << at.str() << " overlaps another at (" << x << ", " << y << ")";
                    covered->Mark(x, y);
                }
        }
        // Checked one way only: a covered pixel may be unmarked, since joined runs take in the gap
        // between them.
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x)
                ASSERT_TRUE(!(damage->Contains(x, y) || also->Contains(x, y)) ||
                            covered->Contains(x, y))
                    << c.What << ": (" << x << ", " << y << ") is in no rectangle";
        if (c.Rectangles >= 0) {
            EXPECT_EQ(count, c.Rectangles) << c.What;
        }
    }
}

// With less room than the bands need, the last rectangle takes in the rest:
// still nothing is left out.
TEST(DamageBands, TooLittleRoomOnlyMakesTheLastRectangleLarger) {
    auto damage = std::make_unique<DamageMap>();
    // Marks 24 rows, 20 apart. That is more than a band's 16, so each falls in a band of its own
    // and 24 rectangles would be needed where there is room for three.
    for (int y = 0; y < CanvasHeight; y += 20) damage->Mark(y, y % 300, y % 300 + 5);
    std::array<CanvasRect, 3> rects;
    // All three entries are read below, so a smaller count must stop the test.
    ASSERT_EQ(damage->BandRectangles(rects), 3);
    for (int y = 0; y < CanvasHeight; ++y)
        for (int x = 0; x < CanvasWidth; ++x) {
            if (!damage->Contains(x, y))
                continue;
            // Only coverage is asked here; a rectangle that takes in several bands cannot keep to
            // the band rule.
            bool in = false;
            for (const CanvasRect& r : rects)
                in = in ||
                     (x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height);
            ASSERT_TRUE(in) << "(" << x << ", " << y << ") is in no rectangle";
        }
}

}  // namespace
