// The canvas's fast ways (the course in one pass, the kept outlines, the
// clear carried out late, the damaged rows) against the straightforward
// drawing: every frame of every scenario, and each way back to the general
// drawing forced.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr COLORREF Sky = 0x00FFC0C0;
constexpr COLORREF Wall = 0x0000FF00;

// A canvas and the reference that follows it, both on the heap.
struct Pair {
    std::unique_ptr<Canvas> Drawn = std::make_unique<Canvas>();
    std::unique_ptr<Canvas> Reference = std::make_unique<Canvas>();
    Pair() {
        Drawn->SetFillColor(Wall);
        Drawn->SetBackColor(Sky);
        Drawn->Follow(Reference.get());
    }
    std::string Differs() const { return FirstDifference(*Drawn, *Reference); }
};

std::vector<std::filesystem::path> Scenarios() {
    std::vector<std::filesystem::path> keys;
    for (const auto& entry : std::filesystem::directory_iterator(HEKIRA_SCENARIOS))
        if (entry.path().extension() == ".keys")
            keys.push_back(entry.path());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The --ticks of a script's first line "# replay: --seed N --ticks T".
int64_t TicksOf(const std::string& text) {
    const std::string firstLine = text.substr(0, text.find('\n'));
    const size_t at = firstLine.find("--ticks ");
    return at == std::string::npos ? 0 : std::stoll(firstLine.substr(at + 8));
}

class FastPaths : public FreshRun {};

TEST_F(FastPaths, EveryScenarioFrameIsTheStraightforwardDrawing) {
    const auto scenarios = Scenarios();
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
        const Canvas& reference = CanvasCheck::FollowGame();
        Random::FixSeed(script.Seed.value_or(1));
        MainForm::Load();
        std::string differs = FirstDifference(MainForm::canvas, reference);
        ASSERT_EQ(differs, "") << path.filename() << ", the load step";
        size_t next = 0;
        for (int64_t tick = 1; tick <= ticks && !MainForm::Ended; ++tick) {
            bool closed = false;
            for (; next < script.Events.size() && script.Events[next].Tick == tick; ++next) {
                const KeyEvent& e = script.Events[next];
                if (e.What == KeyEvent::Close)
                    closed = true;
                else if (e.What == KeyEvent::Down)
                    MainForm::KeyDown(e.KeyCode, 0);
                else
                    MainForm::KeyUp(e.KeyCode, 0);
            }
            if (closed)
                break;
            MainForm::Tick();
            differs = FirstDifference(MainForm::canvas, reference);
            ASSERT_EQ(differs, "") << path.filename() << ", tick " << tick;
        }
    }
}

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
        for (const float shift : {0.0f, 8.0f, 16.0f, 300.0f}) {
            auto ceiling = c.Ceiling, floor = c.Floor;
            for (auto& p : ceiling) p.X -= shift;
            for (auto& p : floor) p.X -= shift;
            canvas.Clear();
            canvas.Course(ceiling, floor, Wall);
            EXPECT_EQ(pair.Differs(), "") << c.What << ", moved on by " << shift;
            canvas.Circle(320, 240, 24, 0x000000FF);  // drawn over: taken back next frame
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
        canvas.Course(Zigzag(-200, 900, 90, 120, 50, 0), floor, Wall);  // the frame before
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
    const float centres[][2] = {{320, 240}, {0, 0},        {639.4f, 479.6f}, {-20, 240},
                                {320, 500}, {12.5f, 7.5f}, {NAN, 100},       {1e9f, 5}};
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

// Every row where a pixel changed is among the damaged rows, and an
// operation's damage stays within its clipped bounds; the course and the
// clear add only the rows that really changed.
TEST(Damage, TheRowsThatChangedAndNoneBeyondTheOperation) {
    struct Case {
        const char* What;
        void (*Draw)(Canvas&);
        int Top, Bottom;  // the operation's rows on the canvas, or -1: only the changed rows
    };
    const auto ceiling = Zigzag(-200, 900, 120, 80, 60, 0);
    const auto floor = Zigzag(-300, 900, 300, 420, 40, 0);
    static std::vector<CoursePoint> up, down;
    up = ceiling;
    down = floor;
    const Case cases[] = {
        {"a line", [](Canvas& c) { c.Line(10, 100, 600, 140, 0x00FF0000); }, 100, 140},
        {"a ring", [](Canvas& c) { c.Circle(100, 10, 24, 0x00FF0000); }, 0, 35},
        {"an arc", [](Canvas& c) { c.Arc(100, 200, 18.2f, 0x00FF0000, 1.3f, 3.1f); }, 180, 202},
        {"a transfer",
         [](Canvas& c) {
             c.Transfer(600, 470, Picture{64, 64, std::vector<COLORREF>(4096, 0)}, SRCAND);
         },
         470, 479},
        {"a flood fill", [](Canvas& c) { c.ExtFloodFill(320, 240, Wall, FLOODFILLBORDER); }, 0,
         479},
        {"the course moved on",
         [](Canvas& c) {
             for (auto& p : up) p.X -= 8;
             for (auto& p : down) p.X -= 8;
             c.Clear();
             c.Course(up, down, Wall);
         },
         -1, -1},
        {"a clear", [](Canvas& c) { c.Clear(); }, -1, -1},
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
        canvas.ClearDamage();
        c.Draw(canvas);
        const Canvas::Rows damage = canvas.Damage();
        for (int y = 0; y < CanvasHeight; ++y) {
            const bool changed = !std::equal(canvas.Pixels() + y * CanvasWidth,
                                             canvas.Pixels() + (y + 1) * CanvasWidth,
                                             before.begin() + y * CanvasWidth);
            if (changed) {
                EXPECT_TRUE(damage[y]) << c.What << ": row " << y << " changed, not damaged";
            }
            if (c.Top < 0) {
                EXPECT_EQ(damage[y], changed) << c.What << ": row " << y << " damaged unchanged";
            } else if (y < c.Top || y > c.Bottom) {
                EXPECT_FALSE(damage[y]) << c.What << ": row " << y << " is beyond it";
            }
        }
        EXPECT_EQ(pair.Differs(), "") << c.What;
    }
}

}  // namespace
