// One frame's drawing work on the canvas, each part as a multiple of one clear
// of a 640 x 480 canvas's bytes by the C library's memset (timed in the same
// process): the 352
// course segments drawn as lines (most of them far off the canvas), the two
// general flood fills beyond the walls, the course in one pass, one bubble (a
// circle and four arcs) and two masked 64 x 64 transfers.
// Then whole ticks of the game on its own course, Update and Draw, each
// including its own clear: a busy stage tick (goal: at most 1.0 clears), a
// blast tick and a goal tick (at most 1.2 each), each tick following the one
// before as in play; a stage tick drawn each time at another part of the
// course; the replay tool's hash of one canvas; and the heap allocations a
// tick makes after the load step (goal: none). Last, what a host is given to
// send of a stage tick: the canvas's damage as rectangles, their count and
// their area against the pixels that really changed from the frame before
// (goal: at most 2 x).
//
// Run: bench_canvas_bench [--benchmark_repetitions=N]   (default 5; the table
// uses the median of the repetitions, and gives their spread)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "bench/ClearYardstick.h"
#include "course/Course.h"
#include "platform/canvas.h"
#include "platform/random.h"
#include "scenes/SCENE_HEKIRA.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/Common.h"
#include "shell/MainForm.h"
#include "tests/Allocations.h"
#include "tools/Xxh3.h"

namespace {

constexpr COLORREF LightBlue = 0x00FFC0C0;
constexpr COLORREF Green = 0x0000FF00;
constexpr COLORREF Yellow = 0x0000FFFF;

// The game's own course, made as at start-up from a fixed seed.
void MakeCourse() {
    static const bool made = [] {
        Random::FixSeed(20240601);
        Common::MakeBubbles();
        Common::MakeWalls();
        return true;
    }();
    (void)made;
}

Canvas& TheCanvas() {
    static const std::unique_ptr<Canvas> canvas = [] {
        auto c = std::make_unique<Canvas>();
        c->SetBackColor(LightBlue);
        c->SetFillColor(Green);
        return c;
    }();
    return *canvas;
}

// The scroll distances drawn, in turn: a few segments of each wall on screen.
constexpr int32_t Distances[] = {10000, 4321, 15555, 777, 21001, 12345, 8888, 19000};

float CanvasX(int16_t x, int32_t distance) {
    return static_cast<float>(static_cast<int16_t>(x - distance));
}

// The walls' lines: 250 + 1 + 100 + 1 segments.
void DrawWallLines(Canvas& canvas, int32_t distance) {
    MakeCourse();
    auto draw = [&](const auto& wall, int16_t count) {
        for (int i = 0; i + 1 < count; ++i)
            canvas.Line(CanvasX(wall[i].X, distance), wall[i].Y, CanvasX(wall[i + 1].X, distance),
                        wall[i + 1].Y, Green);
        const WallPoint& last = wall[count - 1];
        canvas.Line(CanvasX(last.X, distance), last.Y, 641, last.Y, Green);
    };
    draw(Common::UpperWall, Common::UpperWallNum);
    draw(Common::LowerWall, Common::LowerWallNum);
}

void DrawBubble(Canvas& canvas, float x, float y, COLORREF color) {
    canvas.Circle(x, y, 24, color);
    canvas.Arc(x, y, 19.2f, color, 1.3089958f, 3.14159f);
    canvas.Arc(x, y, 19.2f, color, 3.6651883f, 4.1887865f);
    canvas.Arc(x, y, 18.2f, color, 1.3089958f, 3.14159f);
    canvas.Arc(x, y, 18.2f, color, 3.6651883f, 4.1887865f);
}

void BM_Clear(benchmark::State& state) {
    static ClearYardstick yardstick;
    for (auto _ : state) {
        yardstick.Clear(0xC0);
        benchmark::DoNotOptimize(yardstick.Data());
        benchmark::ClobberMemory();
    }
}

void BM_CourseSegments(benchmark::State& state) {
    Canvas& canvas = TheCanvas();
    canvas.Clear();
    size_t turn = 0;
    for (auto _ : state) {
        DrawWallLines(canvas, Distances[turn++ % std::size(Distances)]);
        benchmark::ClobberMemory();
    }
}

// Only the two fills are timed (manual time); the canvas is cleared and the
// walls drawn again before each pair, outside the timed part.
void BM_FloodFills(benchmark::State& state) {
    Canvas& canvas = TheCanvas();
    size_t turn = 0;
    for (auto _ : state) {
        canvas.Clear();
        DrawWallLines(canvas, Distances[turn++ % std::size(Distances)]);
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        canvas.SetFillStyle(FillStyle::Solid);
        benchmark::DoNotOptimize(canvas.ExtFloodFill(0, 0, Green, FLOODFILLBORDER));
        benchmark::DoNotOptimize(canvas.ExtFloodFill(0, 479, Green, FLOODFILLBORDER));
        canvas.SetFillStyle(FillStyle::Transparent);
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// The walls by the one-pass course, right after a clear, at the distances of
// a stretch of play: the course moves 8 pixels from one frame to the next.
void BM_CoursePass(benchmark::State& state) {
    MakeCourse();
    Canvas& canvas = TheCanvas();
    static CoursePoint upper[CourseSlots + 1], lower[CourseSlots + 1];
    int32_t distance = 0;
    for (auto _ : state) {
        distance = distance >= 19000 ? 0 : distance + 8;
        auto line = [&](const auto& wall, int16_t count, CoursePoint* points) {
            for (int i = 0; i < count; ++i)
                points[i] = {CanvasX(wall[i].X, distance), static_cast<float>(wall[i].Y)};
            points[count] = {641, static_cast<float>(wall[count - 1].Y)};
            return std::span<const CoursePoint>(points, count + 1);
        };
        canvas.Clear();
        canvas.SetFillStyle(FillStyle::Solid);
        canvas.Course(line(Common::UpperWall, Common::UpperWallNum, upper),
                      line(Common::LowerWall, Common::LowerWallNum, lower), Green);
        canvas.SetFillStyle(FillStyle::Transparent);
        benchmark::ClobberMemory();
    }
}

void BM_Bubble(benchmark::State& state) {
    Canvas& canvas = TheCanvas();
    canvas.Clear();
    for (auto _ : state) {
        DrawBubble(canvas, 320, 240, Yellow);
        benchmark::ClobberMemory();
    }
}

void BM_MaskedTransfers(benchmark::State& state) {
    Canvas& canvas = TheCanvas();
    canvas.Clear();
    const Picture& mask = BuiltInPictures().pctPlaneMask;
    const Picture& picture = BuiltInPictures().pctPlane;
    for (auto _ : state) {
        canvas.Transfer(213 - 32, 240 - 32, mask, SRCPAINT);
        canvas.Transfer(213 - 32, 240 - 32, picture, SRCAND);
        benchmark::ClobberMemory();
    }
}

// The game loaded from a fixed seed, in `scene`; what each tick starts from.
void LoadGame(int16_t scene) {
    Common::ResetRun();
    Random::FixSeed(20240601);
    MainForm::Load();
    Common::ChangeScene(0, SCENE_STAGE::Number);
    if (scene != SCENE_STAGE::Number) {
        Common::ChangeScene(SCENE_STAGE::Number, scene);
    }
}

// Scroll distances with several bubbles on screen, away from the goal: each
// starts a stretch of play.
constexpr int32_t StageDistances[] = {10000, 4321, 15555, 777, 12345, 8888, 19000, 6000};
constexpr int StretchTicks = 100;

// The plane held at mid-height with the rider seated: the rider never crosses
// a wall, so every tick runs the whole pass over the bubbles and draws the
// frame. The course scrolls on as in play, from the start of each stretch in turn.
void BM_StageTick(benchmark::State& state) {
    LoadGame(SCENE_STAGE::Number);
    size_t turn = 0;
    int ticks = 0;
    for (auto _ : state) {
        Common::Scene = SCENE_STAGE::Number;
        if (ticks++ % StretchTicks == 0)
            Common::Distance = StageDistances[turn++ % std::size(StageDistances)];
        Common::PlaneY = 240;
        MainForm::Tick();
        benchmark::ClobberMemory();
    }
}

// The same, but each tick at another part of the course: every frame is new.
void BM_StageTickElsewhere(benchmark::State& state) {
    LoadGame(SCENE_STAGE::Number);
    size_t turn = 0;
    for (auto _ : state) {
        Common::Scene = SCENE_STAGE::Number;
        Common::Distance = StageDistances[turn++ % std::size(StageDistances)];
        Common::PlaneY = 240;
        MainForm::Tick();
        benchmark::ClobberMemory();
    }
}

// Every frame of the blast in turn, a new blast started whenever one ends.
void BM_BlastTick(benchmark::State& state) {
    LoadGame(SCENE_TIWNTIWN::Number);
    size_t turn = 0;
    for (auto _ : state) {
        if (Common::Scene != SCENE_TIWNTIWN::Number) {
            Common::Distance = StageDistances[turn++ % std::size(StageDistances)];
            Common::ChangeScene(SCENE_STAGE::Number, SCENE_TIWNTIWN::Number);
        }
        MainForm::Tick();
        benchmark::ClobberMemory();
    }
}

// The goal's frames as the course creeps on under the message.
void BM_GoalTick(benchmark::State& state) {
    LoadGame(SCENE_HEKIRA::Number);
    Common::Distance = 20000;
    for (auto _ : state) {
        Common::Scene = SCENE_HEKIRA::Number;
        if (Common::Distance >= 20990)
            Common::Distance = 20000;
        MainForm::Tick();
        benchmark::ClobberMemory();
    }
}

// Heap allocations per tick after the load step, over the three kinds of tick
// above and the title; the figure is the count over the ticks.
void BM_Allocations(benchmark::State& state) {
    uint64_t made = 0, ticks = 0;
    for (auto _ : state) {
        for (const int16_t scene :
             {SCENE_STAGE::Number, SCENE_TIWNTIWN::Number, SCENE_HEKIRA::Number, int16_t{0}}) {
            LoadGame(scene);
            Common::Distance = scene == SCENE_HEKIRA::Number ? 20000 : 10000;
            Allocations::Begin();
            for (int i = 0; i < 200; ++i) {
                Common::PlaneY = 240;
                MainForm::Tick();
            }
            made += Allocations::End();
            ticks += 200;
        }
    }
    state.counters["per_tick"] = static_cast<double>(made) / static_cast<double>(ticks);
}

// Stage ticks in play as BM_StageTick flies them, each frame's damage taken
// as a host takes it: per tick, the pixels that changed from the frame
// before, those damaged, and the rectangles made of them.
struct DamageFigures {
    double Changed = 0, Damaged = 0, Rectangles = 0, Area = 0;
};

DamageFigures StageDamage() {
    constexpr int Ticks = 800;
    LoadGame(SCENE_STAGE::Number);
    static std::array<CanvasRect, DamageMap::MaxRectangles> rects;
    std::vector<COLORREF> last;
    DamageFigures sum;
    for (int tick = 0; tick < Ticks; ++tick) {
        Common::Scene = SCENE_STAGE::Number;
        if (tick % StretchTicks == 0)
            Common::Distance = StageDistances[tick / StretchTicks % std::size(StageDistances)];
        Common::PlaneY = static_cast<int16_t>(200 + tick % 40 * 2);
        MainForm::Tick();
        const COLORREF* now = MainForm::canvas.Pixels();
        const DamageMap& damage = MainForm::canvas.Damage();
        if (tick % StretchTicks != 0 && !last.empty()) {  // not where a stretch starts anew
            for (int y = 0; y < CanvasHeight; ++y)
                for (int x = 0; x < CanvasWidth; ++x) {
                    const size_t i = static_cast<size_t>(y) * CanvasWidth + x;
                    sum.Changed += now[i] != last[i];
                    sum.Damaged += damage.Contains(x, y);
                }
            const int count = damage.Rectangles(rects);
            sum.Rectangles += count;
            for (int i = 0; i < count; ++i)
                sum.Area += static_cast<double>(rects[static_cast<size_t>(i)].Width) *
                            rects[static_cast<size_t>(i)].Height;
        }
        last.assign(now, now + CanvasWidth * CanvasHeight);
        MainForm::canvas.ClearDamage();
    }
    const double counted = Ticks - Ticks / StretchTicks;
    return {sum.Changed / counted, sum.Damaged / counted, sum.Rectangles / counted,
            sum.Area / counted};
}

void BM_CanvasHash(benchmark::State& state) {
    Canvas& canvas = TheCanvas();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Xxh3(canvas.Pixels(), sizeof(COLORREF) * CanvasWidth * CanvasHeight));
    }
}

// Keeps every run's real time per iteration (in ns) by benchmark name.
class Capture : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> Times;
    std::map<std::string, double> Medians;
    std::map<std::string, std::vector<double>> Counters;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const double ns =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    Medians[name] = ns;
            } else {
                Times[name].push_back(ns);
                if (auto it = run.counters.find("per_tick"); it != run.counters.end())
                    Counters[name].push_back(it->second.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Median(const std::string& name) const {
        if (auto it = Medians.find(name); it != Medians.end())
            return it->second;
        auto it = Times.find(name);
        if (it == Times.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

}  // namespace

BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CourseSegments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloodFills)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_CoursePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bubble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskedTransfers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageTickElsewhere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlastTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoalTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasHash)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Allocations)->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {

struct Spread {
    double Median, Low, High;
};

Spread Of(std::vector<double> v) {
    if (v.empty())
        return {0, 0, 0};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Each repetition's time over the median clear of the run.
Spread Ratio(const Capture& reporter, const std::string& name, double clear) {
    std::vector<double> ratios;
    if (auto it = reporter.Times.find(name); it != reporter.Times.end())
        for (double t : it->second) ratios.push_back(t / clear);
    return Of(ratios);
}

void Summary(const char* figure, const std::string& value, const char* goal, const char* met) {
    std::printf("SUMMARY\t%s\t%s\t%s\t%s\n", figure, value.c_str(), goal, met);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false;
    for (int i = 1; i < argc; ++i)
        repetitions |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    std::string defaultRepetitions = "--benchmark_repetitions=5";
    if (!repetitions)
        args.push_back(defaultRepetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    Capture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double clear = reporter.Median("BM_Clear");
    if (clear <= 0)
        return 0;
    const char* parts[][2] = {{"BM_CourseSegments", "352 course segments"},
                              {"BM_FloodFills", "2 flood fills"},
                              {"BM_CoursePass", "the course in one pass"},
                              {"BM_Bubble", "1 bubble (circle + 4 arcs)"},
                              {"BM_MaskedTransfers", "2 masked 64x64 transfers"}};
    std::printf("\n%-32s %10s %10s %18s\n", "part (median)", "us", "x clear", "spread");
    std::printf("%-32s %10.2f %10.2f\n", "1 clear", clear / 1000, 1.0);
    for (auto& [name, label] : parts) {
        const Spread r = Ratio(reporter, name, clear);
        std::printf("%-32s %10.2f %10.2f %8.2f to %.2f\n", label, reporter.Median(name) / 1000,
                    r.Median, r.Low, r.High);
    }

    // figure, benchmark, goal (0: none; a tick is judged by the replay tool's)
    const struct {
        const char* Label;
        const char* Name;
        double Goal;
    } ticks[] = {{"busy stage tick", "BM_StageTick", 0},
                 {"stage tick elsewhere", "BM_StageTickElsewhere", 0},
                 {"blast tick", "BM_BlastTick", 0},
                 {"goal tick", "BM_GoalTick", 0},
                 {"canvas hash (XXH3-64)", "BM_CanvasHash", 0}};
    std::printf("\n%-32s %10s %10s %18s %6s\n", "whole work (median)", "us", "x clear", "spread",
                "goal");
    for (const auto& t : ticks) {
        const Spread r = Ratio(reporter, t.Name, clear);
        std::printf("%-32s %10.2f %10.2f %8.2f to %.2f %6s\n", t.Label,
                    reporter.Median(t.Name) / 1000, r.Median, r.Low, r.High,
                    t.Goal > 0 ? std::to_string(t.Goal).substr(0, 3).c_str() : "-");
    }
    // one line each for bench/run, which gives the median over its runs
    for (const auto& t : ticks) {
        std::printf("%s / clear = %.2f", t.Label, reporter.Median(t.Name) / clear);
        if (t.Goal > 0)
            std::printf(" (goal <= %.1f)", t.Goal);
        std::printf("\n");
    }
    const DamageFigures damage = StageDamage();
    const double areaRatio = damage.Area / std::max(1.0, damage.Changed);
    std::printf(
        "a stage tick's damage: %.0f pixels changed, %.0f damaged, %.1f rectangles of %.0f "
        "pixels (%.2f x the changed)\n",
        damage.Changed, damage.Damaged, damage.Rectangles, damage.Area, areaRatio);
    std::printf("stage tick damage rectangles / changed pixels = %.2f\n", areaRatio);
    const Spread made = Of(reporter.Counters["BM_Allocations"]);
    std::printf("heap allocations per tick after the load step: %.4f\n", made.Median);
    Summary("allocations per tick after the load step", std::to_string(made.Median).substr(0, 6),
            "0", made.High == 0 ? "met" : "not met");
    return 0;
}
