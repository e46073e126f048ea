// One frame's drawing work on the canvas, each part as a multiple of one clear:
// the 352 course segments (most of them far off the canvas), the two flood
// fills beyond the walls, one bubble (a circle and four arcs) and two masked
// 64 x 64 transfers. Goal: the whole frame costs at most 2.5 clears.
// Then whole ticks of the game on its own course, Update and Draw, each
// including its own clear: a busy stage tick, a blast tick and a goal tick
// (goal: at most 2.0 clears each), and the replay tool's hash of one canvas
// (goal: at most 0.5 clears).
//
// Run: bench_canvas_bench [--benchmark_repetitions=N]   (default 5; the table
// uses the median of the repetitions)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "course/Course.h"
#include "platform/canvas.h"
#include "platform/random.h"
#include "scenes/SCENE_HEKIRA.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/Common.h"
#include "shell/MainForm.h"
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
    Canvas& canvas = TheCanvas();
    for (auto _ : state) {
        canvas.Clear();
        benchmark::DoNotOptimize(canvas.Pixels());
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

// Scroll distances with several bubbles on screen, away from the goal.
constexpr int32_t StageDistances[] = {10000, 4321, 15555, 777, 12345, 8888, 19000, 6000};

// The plane held at mid-height with the rider seated: the rider never crosses
// a wall, so every tick runs the whole pass over the bubbles and draws the frame.
void BM_StageTick(benchmark::State& state) {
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

void BM_GoalTick(benchmark::State& state) {
    LoadGame(SCENE_HEKIRA::Number);
    for (auto _ : state) {
        Common::Scene = SCENE_HEKIRA::Number;
        Common::Distance = 20000;
        MainForm::Tick();
        benchmark::ClobberMemory();
    }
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
BENCHMARK(BM_Bubble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskedTransfers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlastTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoalTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasHash)->Unit(benchmark::kMicrosecond);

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
                              {"BM_Bubble", "1 bubble (circle + 4 arcs)"},
                              {"BM_MaskedTransfers", "2 masked 64x64 transfers"}};
    std::printf("\n%-30s %10s %10s\n", "part (median)", "us", "x clear");
    std::printf("%-30s %10.2f %10.2f\n", "1 clear", clear / 1000, 1.0);
    double sum = 0;
    for (auto& [name, label] : parts) {
        const double t = reporter.Median(name);
        sum += t;
        std::printf("%-30s %10.2f %10.2f\n", label, t / 1000, t / clear);
    }
    std::printf("%-30s %10.2f %10.2f\n", "frame drawing (sum)", sum / 1000, sum / clear);
    std::printf("frame / clear = %.2f (goal <= 2.5)\n", sum / clear);

    const char* ticks[][3] = {{"BM_StageTick", "busy stage tick", "2.0"},
                              {"BM_BlastTick", "blast tick", "2.0"},
                              {"BM_GoalTick", "goal tick", "2.0"},
                              {"BM_CanvasHash", "canvas hash (XXH3-64)", "0.5"}};
    std::printf("\n%-30s %10s %10s %10s\n", "whole work (median)", "us", "x clear", "goal");
    for (auto& [name, label, goal] : ticks) {
        const double t = reporter.Median(name);
        std::printf("%-30s %10.2f %10.2f %10s\n", label, t / 1000, t / clear, goal);
    }
    for (auto& [name, label, goal] : ticks) {
        std::printf("%s / clear = %.2f (goal <= %s)\n", label, reporter.Median(name) / clear, goal);
    }
    return 0;
}
