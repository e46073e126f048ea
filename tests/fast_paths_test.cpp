// The canvas's fast ways (the course in one pass, the kept outlines, the
// clear carried out late, the damaged rows) against the straightforward
// drawing: every frame of every scenario, and each way back to the general
// drawing forced.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Fresh.h"
#include "host/KeyScript.h"
#include "tests/CanvasCheck.h"

namespace {

using CanvasCheck::FirstDifference;

// A COLORREF is 0x00BBGGRR, so this is a light blue and Wall a pure green. The two must differ,
// because the one pass over the course needs a background that is not in the walls' colour.
constexpr COLORREF Sky = 0x00FFC0C0;
constexpr COLORREF Wall = 0x0000FF00;

// A canvas and the reference that follows it, both on the heap.
struct Pair {
    std::unique_ptr<Canvas> Drawn = std::make_unique<Canvas>();
    std::unique_ptr<Canvas> Reference = std::make_unique<Canvas>();
    Pair() {
        Drawn->SetFillColor(Wall);
        Drawn->SetBackColor(Sky);
        // The tests draw on Drawn alone and never touch Reference themselves; Differs then
        // compares the two and returns an empty string when they agree.
        Drawn->Follow(Reference.get());
    }
    std::string Differs() const { return FirstDifference(*Drawn, *Reference); }
};

std::vector<std::filesystem::path> Scenarios() {
    std::vector<std::filesystem::path> keys;
    for (const auto& entry : std::filesystem::directory_iterator(HEKIRA_SCENARIOS))
        if (entry.path().extension() == ".keys")
            keys.push_back(entry.path());
    // A directory is listed in no fixed order; sorting makes the scenarios run, and the first
    // failure turn up, in the same order everywhere.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The --ticks of a script's first line "# replay: --seed N --ticks T".
int64_t TicksOf(const std::string& text) {
    const std::string firstLine = text.substr(0, text.find('\n'));
    // The 8 is the length of "--ticks ", so "# replay: --seed 3 --ticks 900" gives 900. A first
    // line without the option gives 0, which the caller refuses; std::stoll throws when no number
    // follows.
    const size_t at = firstLine.find("--ticks ");
    return at == std::string::npos ? 0 : std::stoll(firstLine.substr(at + 8));
}

class FastPaths : public FreshRun {};

// And every pixel that changed from one frame to the next is in the damage.
TEST_F(FastPaths, EveryScenarioFrameIsTheStraightforwardDrawing) {
    const auto scenarios = Scenarios();
    // Without this, a wrong or empty folder would let the test pass with no frame compared.
    ASSERT_FALSE(scenarios.empty()) << "no key scripts in " << HEKIRA_SCENARIOS;
    for (const auto& path : scenarios) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        KeyScript script;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(text.str(), script, error)) << path << ": " << error;
        const int64_t ticks = TicksOf(text.str());
        ASSERT_GT(ticks, 0) << path << ": no --ticks in its first line";

        Common::ResetRun();
        // The reference must follow the game's canvas before Load, because the frame of the load
        // step is compared too. The seed is likewise fixed before Load, and is 1 when the script
        // names none.
        const Canvas& reference = CanvasCheck::FollowGame();
        Random::FixSeed(script.Seed.value_or(1));
        MainForm::Load();
        std::string differs = FirstDifference(MainForm::canvas, reference);
        ASSERT_EQ(differs, "") << path.filename() << ", the load step";
        std::vector<COLORREF> last;
        // The first call is there to give last a frame to start from; its result is dropped, as
        // there is no earlier frame to have changed from.
        CanvasCheck::UndamagedChange(MainForm::canvas, reference, last);
        size_t next = 0;
        for (int64_t tick = 1; tick <= ticks && !MainForm::Ended; ++tick) {
            bool closed = false;
            // The index next runs on across the ticks, so the events must stand in order of tick:
            // one with a tick already past would never match and would hold up those behind it.
            // Several events on one tick are applied in script order, before the tick is run.
            for (; next < script.Events.size() && script.Events[next].Tick == tick; ++next) {
                const KeyEvent& e = script.Events[next];
                if (e.What == KeyEvent::Close)
                    closed = true;
                else if (e.What == KeyEvent::Down)
                    MainForm::KeyDown(e.KeyCode, 0);
                else
                    MainForm::KeyUp(e.KeyCode, 0);
            }
            // The tick of a close is not run: with a close at tick 50, frames 1 to 49 are
            // compared.
            if (closed)
                break;
            MainForm::Tick();
            differs = FirstDifference(MainForm::canvas, reference);
            // The assertion leaves the whole test at the first differing frame, so the tick it
            // names is where the drawing first went apart.
            ASSERT_EQ(differs, "") << path.filename() << ", tick " << tick;
            differs = CanvasCheck::UndamagedChange(MainForm::canvas, reference, last);
            ASSERT_EQ(differs, "") << path.filename() << ", tick " << tick;
        }
    }
}

// Points from `from` to `to`, both ends allowed, whose heights go round y0, y0 + swing and y0 -
// swing / 2. Zigzag(-200, 900, 120, 80, 60, 0) gives ten points, at X -200, -80, 40 and on to 880,
// with heights 80, 140, 50, 80 and so on. The step must be above zero or the loop does not end.
std::vector<CoursePoint> Zigzag(float from, float to, float step, float y0, float swing,
                                float shift) {
    std::vector<CoursePoint> points;
    int i = 0;
    for (float x = from; x <= to; x += step, ++i)
        points.push_back({x - shift, y0 + (i % 3 == 1 ? swing : i % 3 == 2 ? -swing / 2 : 0)});
    return points;
}

// Each course drawn after a clear, then again a few pixels on (the one pass
// from what the last one left), then after something drawn over it, and the
// pixels compared each time. Those the walls do not prove bounded take the
// general drawing; a wrong guess would leak or miss a fill.
TEST(CoursePass, EveryCourseIsTheStraightforwardDrawing) {
    struct Case {
        const char* What;
        std::vector<CoursePoint> Ceiling, Floor;
    };
    // After two plain caves, the cases break what a single pass down each column would like to
    // count on. Some leave columns without a line: the floor from -300 to 400 in steps of 300 has
    // its last point at 300. The crossing floor rises to 60 at X 320, where the ceiling hangs down
    // to 110, and the touching walls on rows 200 and 201 leave no row between them. NAN and 1e30
    // do not fit an integer coordinate.
    const Case cases[] = {
        {"a cave like the game's", Zigzag(-200, 900, 120, 80, 60, 0),
         Zigzag(-300, 900, 300, 420, 40, 0)},
        {"steep walls", Zigzag(-40, 700, 13, 100, 90, 0), Zigzag(-40, 700, 7, 400, 70, 0)},
        {"a ceiling that starts inside the canvas", Zigzag(200, 900, 120, 80, 60, 0),
         Zigzag(-300, 900, 300, 420, 40, 0)},
        {"a floor that ends inside the canvas", Zigzag(-200, 900, 120, 80, 60, 0),
         Zigzag(-300, 400, 300, 420, 40, 0)},
        {"walls that cross",
         Zigzag(-200, 900, 120, 80, 60, 0),
         {{-10, 420}, {300, 420}, {320, 60}, {340, 420}, {700, 420}}},
        {"walls that touch", {{-10, 200}, {700, 200}}, {{-10, 201}, {700, 201}}},
        {"a ceiling on the top row",
         {{-10, 100}, {300, 0}, {700, 100}},
         Zigzag(-300, 900, 300, 420, 40, 0)},
        {"a floor on the bottom row",
         Zigzag(-200, 900, 120, 80, 60, 0),
         {{-10, 420}, {300, 479}, {700, 420}}},
        {"a ceiling that folds back",
         {{-10, 100}, {400, 150}, {200, 50}, {700, 100}},
         Zigzag(-300, 900, 300, 420, 40, 0)},
        {"a ceiling with a jump the line does not close",
         {{-10, 100}, {300, 100}},
         Zigzag(-300, 900, 300, 420, 40, 0)},
        {"no walls", {}, {}},
        {"huge and odd coordinates",
         {{-1e30f, 50}, {300, 120}, {1e30f, 60}},
         {{-10, 400}, {NAN, 300}, {700, 400}}},
    };
    for (const Case& c : cases) {
        Pair pair;
        Canvas& canvas = *pair.Drawn;
        canvas.SetFillStyle(FillStyle::Solid);
        // Each shift is taken from the case's own points, so the course moves on by 8, 8 and then
        // 284 pixels. The pair is kept across the shifts, as the pass works from what the frame
        // before left.
        for (const float shift : {0.0f, 8.0f, 16.0f, 300.0f}) {
            auto ceiling = c.Ceiling, floor = c.Floor;
            for (auto& p : ceiling) p.X -= shift;
            for (auto& p : floor) p.X -= shift;
            canvas.Clear();
            canvas.Course(ceiling, floor, Wall);
            EXPECT_EQ(pair.Differs(), "") << c.What << ", moved on by " << shift;
            canvas.Circle(320, 240, 24, 0x000000FF);  // drawn over: taken back next frame
            // The mask is all zero, so ANDing it blackens what it covers. It hangs over the left
            // and bottom edges: of its 20 by 100 pixels, 10 columns and 80 rows are on the canvas.
            // What is drawn here is checked by the comparison of the next round, which must find
            // it gone.
            canvas.Transfer(-10, 400, Picture{20, 100, std::vector<COLORREF>(2000, 0)}, SRCAND);
        }
    }
}

// The one pass needs a clear just before, a solid fill in the walls' colour
// and a background of another colour; anything else is drawn the general way.
TEST(CoursePass, WithoutItsConditionsTheCourseIsDrawnTheGeneralWay) {
    const auto ceiling = Zigzag(-200, 900, 120, 80, 60, 0);
    const auto floor = Zigzag(-300, 900, 300, 420, 40, 0);
    struct Case {
        const char* What;
        bool Clear;
        FillStyle Style;
        COLORREF Fill, Back;
    };
    const Case cases[] = {
        {"over the last frame, not cleared", false, FillStyle::Solid, Wall, Sky},
        {"a hollow fill", true, FillStyle::Transparent, Wall, Sky},
        {"a fill of another colour", true, FillStyle::Solid, 0x00123456, Sky},
        {"the background in the walls' colour", true, FillStyle::Solid, Wall, Wall},
    };
    for (const Case& c : cases) {
        Pair pair;
        Canvas& canvas = *pair.Drawn;
        canvas.SetFillStyle(FillStyle::Solid);
        // This ceiling has other points than the one drawn below, so anything wrongly kept from it
        // would show as a difference.
        canvas.Course(Zigzag(-200, 900, 90, 120, 50, 0), floor, Wall);  // the frame before
        // The style and colours change only after the first course, so that the second one meets
        // them with a frame already behind it.
        canvas.SetFillStyle(c.Style);
        canvas.SetFillColor(c.Fill);
        canvas.SetBackColor(c.Back);
        if (!c.Clear)
            canvas.Line(0, 300, 639, 310, 0x00FF0000);
        canvas.Course(ceiling, floor, Wall);
        EXPECT_EQ(pair.Differs(), "") << c.What;
    }
}

// Kept and unkept radii, whole circles and arcs, wholly and partly on the canvas.
TEST(KeptOutlines, EveryOutlineIsTheStraightforwardDrawing) {
    struct Case {
        const char* What;
        float Radius;
        bool Whole;
        float Start, End;
    };
    // The arc from 5.0 to 1.0 runs through the zero angle and spans about 2.28 radians; the one
    // from 0.5 to 5.5 spans 5, more than the 3.14 of half a turn. An arc with equal angles is the
    // border case between nothing and a full turn.
    const Case cases[] = {
        {"a bubble's ring", 24, true, 0, 0},
        {"a bubble's long shine", 19.2f, false, 1.3089958f, 3.14159f},
        {"a bubble's short shine", 18.2f, false, 3.6651883f, 4.1887865f},
        {"a blast ring", 16, true, 0, 0},
        {"a small blast ring", 6, true, 0, 0},
        {"a kept radius, other angles", 12, false, 5.0f, 1.0f},
        {"a kept radius, an arc wider than half a turn", 8, false, 0.5f, 5.5f},
        {"a radius not kept", 10.5f, true, 0, 0},
        {"an arc of a radius not kept", 30, false, 1.0f, 2.0f},
        {"a kept radius, equal angles", 24, false, 2.0f, 2.0f},
    };
    // The centres put outlines whole on the canvas, over its corners and just outside an edge:
    // about (-20, 240) a radius of 24 reaches in to X 4, while 19.2 stays off. NAN and 1e9 have no
    // usable pixel position and must still match the reference.
    const float centres[][2] = {{320, 240}, {0, 0},        {639.4f, 479.6f}, {-20, 240},
                                {320, 500}, {12.5f, 7.5f}, {NAN, 100},       {1e9f, 5}};
    // One pair serves all centres and both rounds of a case, so that an outline kept at one centre
    // can be put to use at another.
    for (const Case& c : cases) {
        Pair pair;
        for (int round = 0; round < 2; ++round) {  // kept the first time, then copied
            for (const auto& centre : centres) {
                if (c.Whole)
                    pair.Drawn->Circle(centre[0], centre[1], c.Radius, 0x000000FF);
                else
                    pair.Drawn->Arc(centre[0], centre[1], c.Radius, 0x000000FF, c.Start, c.End);
                EXPECT_EQ(pair.Differs(), "")
                    << c.What << " about (" << centre[0] << ", " << centre[1] << ")";
            }
        }
    }
}

// Every pixel that changed is damaged. Most operations damage only the pixels
// they changed here; an outline damages each of its runs, and a flood fill
// what it painted, even where a pixel had its colour already; a clear each
// row's stretch of changed pixels.
TEST(Damage, ThePixelsThatChangedAndNoneBeyond) {
    // What a damaged pixel may be beyond a changed one.
    static constexpr COLORREF Drawn = 0x000000FF;
    // With None, a pixel must be damaged exactly when its colour changed. InStretch is looser: if
    // a row changed at X 40 and 90 only, damage on 41 to 89 is accepted, but not on 39 or 91.
    enum Beyond { None, Painted, InStretch };
    struct Case {
        const char* What;
        void (*Draw)(Canvas&);
        Beyond Also;  // Painted: in the colour drawn; InStretch: within its row's changed pixels
        COLORREF Color = Drawn;
    };
    const auto ceiling = Zigzag(-200, 900, 120, 80, 60, 0);
    const auto floor = Zigzag(-300, 900, 300, 420, 40, 0);
    // Draw is a plain function pointer, so its lambdas can capture nothing; the one that moves the
    // course reaches these points because they are static.
    static std::vector<CoursePoint> up, down;
    // Statics outlive the test and the lambda shifts them, so they are set anew here for the test
    // to start from the same course when it is repeated.
    up = ceiling;
    down = floor;
    // The line in the colour of the sky runs along row 300, between the walls, so it changes only
    // the pixels where the ring about (300, 300) crosses that row, and no others may be damaged.
    const Case cases[] = {
        {"a line", [](Canvas& c) { c.Line(10, 100, 600, 140, Drawn); }, None},
        {"a line partly over one of its colour", [](Canvas& c) { c.Line(0, 300, 639, 300, Sky); },
         None},
        {"a ring", [](Canvas& c) { c.Circle(100, 10, 24, Drawn); }, Painted},
        {"a ring over the ring", [](Canvas& c) { c.Circle(302, 300, 24, Drawn); }, Painted},
        {"an arc", [](Canvas& c) { c.Arc(100, 200, 18.2f, Drawn, 1.3f, 3.1f); }, Painted},
        {"a ring of another radius", [](Canvas& c) { c.Circle(400, 200, 7.3f, Drawn); }, Painted},
        {"a transfer ANDing a mask",
         [](Canvas& c) {
             std::vector<COLORREF> mask(4096, 0x00FFFFFF);
             // 65 is one row of 64 plus one column, so the zeros lie on the diagonal. From (590,
             // 430) only the first 50 of them are on the canvas, the last at (639, 479); the white
             // rest of the mask changes nothing and must not be damaged.
             for (int i = 0; i < 64; ++i) mask[static_cast<size_t>(i * 65)] = 0;
             c.Transfer(590, 430, Picture{64, 64, mask}, SRCAND);
         },
         None},
        {"a transfer ORing a picture",
         [](Canvas& c) {
             std::vector<COLORREF> picture(63 * 5, 0);
             // In a picture 63 wide, 7 and 70 are column 7 of the first two rows, which land on
             // (4, 298) and (4, 299). ORing the zeros elsewhere leaves the canvas as it is.
             picture[7] = picture[70] = 0x00FF00FF;
             c.Transfer(-3, 298, Picture{63, 5, picture}, SRCPAINT);
         },
         None},
        {"a flood fill", [](Canvas& c) { c.ExtFloodFill(320, 240, Wall, FLOODFILLBORDER); },
         Painted, Wall},
        {"the course moved on",
         [](Canvas& c) {
             for (auto& p : up) p.X -= 8;
             for (auto& p : down) p.X -= 8;
             // The clear and the course count together: a pixel that ends in the colour it had in
             // the last frame must not be damaged, though the clear reached it.
             c.Clear();
             c.Course(up, down, Wall);
         },
         None},
        {"a clear", [](Canvas& c) { c.Clear(); }, InStretch},
    };
    for (const Case& c : cases) {
        Pair pair;
        Canvas& canvas = *pair.Drawn;
        canvas.SetFillStyle(FillStyle::Solid);
        canvas.Clear();
        canvas.Course(ceiling, floor, Wall);
        canvas.Circle(300, 300, 24, 0x000000FF);
        const std::vector<COLORREF> before(canvas.Pixels(),
                                           canvas.Pixels() + CanvasWidth * CanvasHeight);
        // The scene above has done damage of its own; it is dropped here, so that only what Draw
        // does is judged against the pixels saved before.
        canvas.ClearDamage();
        c.Draw(canvas);
        const DamageMap& damage = canvas.Damage();
        int wrong = 0;
        // Both loops stop at three failures, or one bad case could report every pixel of the
        // canvas.
        for (int y = 0; y < CanvasHeight && wrong < 3; ++y) {
            const COLORREF* row = canvas.Pixels() + y * CanvasWidth;
            const auto changed = [&](int x) { return row[x] != before[y * CanvasWidth + x]; };
            // These close in on the changed stretch of the row. In a row without a change they end
            // at CanvasWidth and -1, an empty stretch, so any damage there fails a clear.
            int first = 0, last = CanvasWidth - 1;
            while (first < CanvasWidth && !changed(first)) ++first;
            while (last >= 0 && !changed(last)) --last;
            for (int x = 0; x < CanvasWidth && wrong < 3; ++x) {
                const bool damaged = damage.Contains(x, y);
                if (changed(x) && !damaged) {
                    ADD_FAILURE() << c.What << ": (" << x << ", " << y << ") changed, not damaged";
                    ++wrong;
                } else if (damaged && !changed(x) && !(c.Also == Painted && row[x] == c.Color) &&
                           !(c.Also == InStretch && x >= first && x <= last)) {
                    ADD_FAILURE() << c.What << ": (" << x << ", " << y
                                  << ") damaged, and unchanged";
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(pair.Differs(), "") << c.What;
    }
}

// The rectangles a host sends cover every damaged pixel, with little more:
// a handful of shapes, each within its bound of rectangles and of area.
TEST(Damage, TheRectanglesCoverTheDamageTightly) {
    struct Case {
        const char* What;
        void (*Mark)(DamageMap&);
        int MostRectangles;
        double MostAreaPerPixel;
    };
    const Case cases[] = {
        {"nothing", [](DamageMap&) {}, 0, 1},
        {"one pixel in a corner", [](DamageMap& d) { d.Mark(639, 479); }, 1, 1},
        {"everything", [](DamageMap& d) { d.MarkAll(); }, 1, 1},
        {"a box",
         [](DamageMap& d) {
             // This form of Mark takes the row first and then the first and last column, both
             // included: 64 rows of 64 pixels, which must come back as one rectangle.
             for (int y = 100; y < 164; ++y) d.Mark(y, 200, 263);
         },
         1, 1},
        {"a diagonal line",
         [](DamageMap& d) {
             for (int i = 0; i < 480; ++i) d.Mark(i * 4 / 3, i);
         },
         480, 1.5},
        {"a ring",
         [](DamageMap& d) {
             // 3600 steps of 0.001745 radians make about one full turn, each some 0.04 pixels long
             // at radius 24, so the ring has no gaps. Pixels are marked many times over but
             // counted once below.
             for (int a = 0; a < 3600; ++a)
                 d.Mark(static_cast<int>(320 + 24 * std::cos(a * 0.001745)),
                        static_cast<int>(240 + 24 * std::sin(a * 0.001745)));
         },
         120, 2.5},
        {"a wall's edge moved on: a band along a slope",
         [](DamageMap& d) {
             // Whole-number division makes the band one or two pixels high: row 100 alone at X 0,
             // rows 100 and 101 at X 2. That is 1024 pixels in all, so the rectangles may cover
             // 1740 at most.
             for (int x = 0; x < 640; ++x)
                 for (int y = 100 + x / 5; y < 100 + (x + 8) / 5; ++y) d.Mark(x, y);
         },
         140, 1.7},
        {"dots all over",
         [](DamageMap& d) {
             // Thousands of scattered dots press on the limit of rectangles. The area bound, a
             // whole canvas for each dot, is all but no bound; what counts is that the number
             // stays within MaxRectangles and no dot is left out.
             for (int y = 0; y < 480; y += 3)
                 for (int x = y % 7; x < 640; x += 23) d.Mark(x, y);
         },
         DamageMap::MaxRectangles, 640 * 480},
    };
    static std::array<CanvasRect, DamageMap::MaxRectangles> rects;
    for (const Case& c : cases) {
        auto damage = std::make_unique<DamageMap>();
        c.Mark(*damage);
        // The array is shared by the cases, so only the first count entries belong to this one;
        // those after them may be left from a case before.
        const int count = damage->Rectangles(rects);
        auto covered = std::make_unique<DamageMap>();
        int64_t area = 0, marked = 0;
        for (int i = 0; i < count; ++i) {
            const CanvasRect& r = rects[static_cast<size_t>(i)];
            // Checked before the rectangle is marked into covered, as its rows and columns are
            // used there as they stand.
            ASSERT_TRUE(r.Width > 0 && r.Height > 0 && r.Left >= 0 && r.Top >= 0 &&
                        r.Left + r.Width <= CanvasWidth && r.Top + r.Height <= CanvasHeight)
                << c.What << ": rectangle " << i << " is off the canvas or empty";
            // Overlapping rectangles add their shared pixels each time, so overlap counts against
            // the area bound as well.
            area += int64_t{r.Width} * r.Height;
            for (int y = r.Top; y < r.Top + r.Height; ++y)
                covered->Mark(y, r.Left, r.Left + r.Width - 1);
        }
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x) {
                marked += damage->Contains(x, y);
                ASSERT_TRUE(!damage->Contains(x, y) || covered->Contains(x, y))
                    << c.What << ": (" << x << ", " << y << ") is in no rectangle";
            }
        EXPECT_LE(count, c.MostRectangles) << c.What;
        // When nothing is marked the bound is 0, so a single rectangle would fail it.
        EXPECT_LE(static_cast<double>(area), c.MostAreaPerPixel * static_cast<double>(marked))
            << c.What << ": " << count << " rectangles of " << area << " pixels for " << marked;
    }
}

}  // namespace
