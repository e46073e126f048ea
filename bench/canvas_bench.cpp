// One frame's drawing work on the canvas, each part as a multiple of one clear:
// the 352 course segments (most of them far off the canvas), the two flood
// fills beyond the walls, one bubble (a circle and four arcs) and two masked
// 64 x 64 transfers. Goal: the whole frame costs at most 2.5 clears.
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
#include <random>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace {

constexpr COLORREF LightBlue = 0x00FFC0C0;
constexpr COLORREF Green = 0x0000FF00;
constexpr COLORREF Yellow = 0x0000FFFF;

struct WallPoint {
    int16_t X, Y;
};

// A course as Part 2.1 makes it: a ceiling of 251 points every 120 px with y in
// 10..190, a floor of 101 points every 300 px with y in 340..470.
struct Course {
    std::vector<WallPoint> Upper, Lower;
    explicit Course(uint32_t seed) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> ceiling(10, 190), floor(340, 470);
        for (int i = 0; i < 251; ++i)
            Upper.push_back({static_cast<int16_t>(i * 120), static_cast<int16_t>(ceiling(rng))});
        for (int i = 0; i < 101; ++i)
            Lower.push_back({static_cast<int16_t>(i * 300), static_cast<int16_t>(floor(rng))});
    }
};

const Course& TheCourse() {
    static const Course course(20240601);
    return course;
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

// DrawWalls steps 1 to 3: 250 + 1 + 100 + 1 segments.
void DrawWallLines(Canvas& canvas, int32_t distance) {
    for (const auto* wall : {&TheCourse().Upper, &TheCourse().Lower}) {
        const auto& w = *wall;
        for (size_t i = 0; i + 1 < w.size(); ++i)
            canvas.Line(CanvasX(w[i].X, distance), w[i].Y, CanvasX(w[i + 1].X, distance),
                        w[i + 1].Y, Green);
        canvas.Line(CanvasX(w.back().X, distance), w.back().Y, 641, w.back().Y, Green);
    }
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

Picture MakePicture(uint32_t seed, bool mask) {
    std::mt19937 rng(seed);
    Picture p;
    p.Width = 64;
    p.Height = 64;
    for (int i = 0; i < 64 * 64; ++i)
        p.Pixels.push_back(mask ? (rng() % 2 ? 0x00FFFFFF : 0) : rng() & 0x00FFFFFF);
    return p;
}

void BM_MaskedTransfers(benchmark::State& state) {
    Canvas& canvas = TheCanvas();
    canvas.Clear();
    const Picture mask = MakePicture(1, true), picture = MakePicture(2, false);
    for (auto _ : state) {
        canvas.Transfer(213 - 32, 240 - 32, mask, SRCPAINT);
        canvas.Transfer(213 - 32, 240 - 32, picture, SRCAND);
        benchmark::ClobberMemory();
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
    return 0;
}
