// Sharing and watching runs:
//   - the length of the run link of each scenario, and of 3-minute runs
//     played as a desktop player plays (held keys auto-repeating about 30
//     times a second, tests/PlayedRun.h);
//   - a record played back in the window (hekiraplane --watch) at 8 times
//     the speed: the ticks per second it holds, from the moments the window
//     shows two known ticks' frames (the replay tool's pictures of them),
//     and the CPU share of the game meanwhile.
// Run under an X server: bench_watch_bench

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessStats.h"
#include "host/RunLink.h"
#include "tests/PlayedRun.h"
#include "tests/ReadPng.h"

// Prints link sizes first, which needs no display, then has the replay tool paint chosen ticks of
// one recorded run and starts the game on that record three times. Each playback is timed from
// outside by comparing the game's window with those pictures, so tick numbers come from matched
// frames and not from the game itself. Failures travel as exceptions up to main, and the unwinding
// stops a game that is still running. A goal that is not met changes only the printed summary, not
// the exit status.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr size_t LinkGoal = 2000;                    // characters
// A tick lasts 60 ms, so 1000 / 60 is 16.67 ticks a second; times 8 is 133.33, and 99 % of that is
// 132.
constexpr double RateGoal = 1000.0 / 60 * 8 * 0.99;  // ticks a second at 8x, within 1 %
constexpr int Runs = 3;
// At 8x a tick lasts only 7.5 ms, so one frame could come and go between two looks at the window;
// any of these six will do as the start.
constexpr int Known = 6;           // consecutive ticks whose frames mark the start
constexpr int64_t Watched = 1500;  // ticks between the first of them and the end
constexpr auto Limit = 30s;

// Throws rather than exits, so that destructors run on the way out, above all Child's, which kills
// the game.
[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

void SummaryLine(const std::string& figure, const std::string& value, const std::string& goal,
                 const char* met) {
    std::printf("SUMMARY\t%s\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), goal.c_str(), met);
}

// Takes a copy, so the caller's values keep their order. The list must not be empty; with an even
// count this is the upper of the two middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The format must take exactly three doubles, in the order median, lowest, highest, and a literal
// percent sign must be doubled. Text beyond 95 characters is cut off.
std::string Spread(const std::vector<double>& values, const char* format) {
    char text[96];
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::snprintf(text, sizeof text, format, Median(values), *low, *high);
    return text;
}

void LinkLengths() {
    size_t longest = 0;
    std::string name;
    for (const auto& entry : fs::directory_iterator(HEKIRA_SCENARIOS)) {
        if (entry.path().extension() != ".keys") {
            continue;
        }
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        KeyScript script;
        std::string error, link;
        // A true result from MakeRunLink counts as failure here, the opposite sense to
        // ParseKeyScript. The order matters too: the link is made only from a script that has
        // parsed.
        if (!ParseKeyScript(text.str(), script, error) || MakeRunLink(script, DefaultSite, link)) {
            Fail(entry.path().string() + ": no link: " + error);
        }
        std::printf("%s: %zu characters\n", entry.path().filename().c_str(), link.size());
        if (link.size() > longest) {
            longest = link.size(), name = entry.path().stem().string();
        }
    }
    SummaryLine("run link of a scenario, the longest",
                std::to_string(longest) + " characters (" + name + ")", "at most 2000 characters",
                longest <= LinkGoal ? "met" : "not met");
    std::vector<double> played, events;
    for (uint32_t seed = 1; seed <= 9; ++seed) {
        const KeyScript run = PlayedRun(seed, 180);
        std::string link;
        MakeRunLink(run, DefaultSite, link);
        played.push_back(static_cast<double>(link.size()));
        events.push_back(static_cast<double>(run.Events.size()));
        std::printf("played run %u: %zu events, %zu bytes as a key script, link %zu characters\n",
                    seed, run.Events.size(), KeyScriptText(run).size(), link.size());
    }
    // The longest of the nine links decides the goal, although the summary leads with their
    // median: one link of 2001 characters is enough for "not met".
    const double worst = *std::max_element(played.begin(), played.end());
    SummaryLine("run link of a 3-minute played run (auto-repeats at 33 a second)",
                Spread(played, "%.0f characters (median of 9, %.0f to %.0f)") + ", " +
                    Spread(events, "%.0f events (%.0f to %.0f)"),
                "at most 2000 characters", worst <= LinkGoal ? "met" : "not met");
}

// A started process, killed if it is still running when this goes.
struct Child {
    pid_t Pid = 0;
    ~Child() {
        // Zero means there is no child. The test is essential, because kill with pid 0 would
        // signal this program's own process group.
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
};

// The window's pixels equal the picture's.
bool Shows(Display* display, Window window, const Picture& picture) {
    XImage* image = XGetImage(display, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    // The rows are read as 32-bit words below, so any other pixel size counts as no match.
    bool same = image->bits_per_pixel == 32;
    for (int y = 0; y < 480 && same; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < 640 && same; ++x) {
            const COLORREF c = picture.At(x, y);
            // COLORREF keeps red in the low byte, the window's pixel in the high one of three, so
            // red and blue change places: 0x00FFC0C0 becomes 0xC0C0FF. The window's top byte is no
            // colour and is masked off.
            same = (row[x] & 0xFFFFFF) == ((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
        }
    }
    XDestroyImage(image);
    return same;
}

struct Playback8x {
    double TicksPerSecond;
    double CpuPercent;
};

// Runs one playback and returns its rate and CPU share between the first known frame seen and the
// last frame. The game must show its window, a known frame and the last frame all within one
// Limit, counted from the start; at 8x the 2001 ticks take about 15 s of it.
Playback8x WatchAt8x(Display* display, const std::string& record, const std::vector<Picture>& known,
                     int64_t firstKnown, const Picture& last, int64_t end) {
    const Window root = DefaultRootWindow(display);
    // Asked for before the game starts, so that its MapNotify cannot be missed; the XSync then
    // throws away events left from before, such as those of the previous run.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    Child game;
    const std::string path = HEKIRA_GAME;
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--watch"),
                    const_cast<char*>(record.c_str()), nullptr};
    if (posix_spawn(&game.Pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Fail("cannot start " + path);
    }
    Window window = 0;
    const auto start = Clock::now();
    while (!window) {
        XEvent event;
        // XNextEvent would block on an empty queue, and the time limit would then never be
        // checked.
        if (XPending(display)) {
            XNextEvent(display, &event);
            XWindowAttributes attributes;
            if (event.type == MapNotify &&
                XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                attributes.width == 640 && attributes.height == 480) {
                window = event.xmap.window;
            }
        } else if (Clock::now() - start > Limit) {
            Fail("the game showed no window");
        } else {
            std::this_thread::sleep_for(1ms);
        }
    }
    XSelectInput(display, root, NoEventMask);
    // The keys go to whichever window has the focus, hence the wait for it first. About 500 ticks
    // pass before the first known frame, so the new speed has time to settle before the timing
    // begins.
    const std::string keys =
        "xdotool windowfocus --sync " + std::to_string(window) + " key plus plus plus";
    if (std::system(keys.c_str()) != 0) {
        Fail("xdotool could not press + on the game's window");
    }
    // The first of the known frames that the window shows, then the last one.
    Clock::time_point from{};
    double cpuFrom = 0;
    int64_t tickFrom = 0;
    // Zero stands for "not seen yet", which works because firstKnown is well above zero. There is
    // no sleep here, as a known frame is up for only a few milliseconds.
    while (tickFrom == 0) {
        for (size_t i = 0; i < known.size() && tickFrom == 0; ++i) {
            if (Shows(display, window, known[i])) {
                from = Clock::now(), cpuFrom = CpuNs(game.Pid);
                // The tick matched sets the distance: if the third picture matches, the start is
                // tick 503 of 2001 and the rate is taken over 1498 ticks.
                tickFrom = firstKnown + static_cast<int64_t>(i);
            }
        }
        if (Clock::now() - start > Limit) {
            Fail("the window never showed ticks " + std::to_string(firstKnown) + " to " +
                 std::to_string(firstKnown + Known - 1));
        }
    }
    while (!Shows(display, window, last)) {
        if (Clock::now() - start > Limit) {
            Fail("the window never showed the record's last frame");
        }
        std::this_thread::sleep_for(500us);
    }
    const auto to = Clock::now();
    // Read before Esc is pressed, while the process and its accounting still exist.
    const double cpuTo = CpuNs(game.Pid);
    const double seconds = std::chrono::duration<double>(to - from).count();
    if (std::system("xdotool key Escape") != 0) {
        Fail("xdotool could not press Esc");
    }
    int status = 0;
    waitpid(game.Pid, &status, 0);
    // The game has been reaped, so its number may pass to another process; zero keeps Child from
    // killing that one.
    game.Pid = 0;
    // Nanoseconds over 1e9 are seconds and times 100 a percentage, hence 1e7: 1.125e9 ns used in
    // 11.25 s is 10 % of a core.
    return {static_cast<double>(end - tickFrom) / seconds, (cpuTo - cpuFrom) / 1e7 / seconds};
}

void Playback() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        Fail("no X display");
    }
    const fs::path dir =
        fs::temp_directory_path() / ("hekira-watch-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Two minutes of play: 2001 ticks.
    const KeyScript run = PlayedRun(3, 120);
    const int64_t end = *run.End;
    const std::string record = (dir / "run.keys").string();
    // The temporary stream closes at the end of this statement, so the record is complete on disk
    // before the replay tool reads it.
    std::ofstream(record) << KeyScriptText(run);
    // With an end of 2001 this is tick 501, and the known frames are 501 to 506.
    const int64_t firstKnown = end - Watched;
    std::string shots = " --shot " + std::to_string(end) + ":" + (dir / "last.png").string();
    for (int i = 0; i < Known; ++i) {
        shots += " --shot " + std::to_string(firstKnown + i) + ":" +
                 (dir / ("known" + std::to_string(i) + ".png")).string();
    }
    if (std::system((std::string(HEKIRA_REPLAY) + " --keys " + record + shots).c_str()) != 0) {
        Fail("the replay tool could not paint the record");
    }
    // The pictures are loaded once and serve all the runs, so each playback is held against the
    // same frames.
    std::vector<Picture> known;
    for (int i = 0; i < Known; ++i) {
        known.push_back(*ReadPng((dir / ("known" + std::to_string(i) + ".png")).string()));
    }
    const Picture last = *ReadPng((dir / "last.png").string());
    std::vector<double> rates, cpu;
    for (int i = 0; i < Runs; ++i) {
        const Playback8x p = WatchAt8x(display, record, known, firstKnown, last, end);
        std::printf("run %d: %.2f ticks a second, %.2f %% of a core\n", i + 1, p.TicksPerSecond,
                    p.CpuPercent);
        rates.push_back(p.TicksPerSecond);
        cpu.push_back(p.CpuPercent);
    }
    fs::remove_all(dir);
    XCloseDisplay(display);
    SummaryLine("window playback at 8x: ticks a second held (over the last 1500 ticks)",
                Spread(rates, "%.2f (median of 3, %.2f to %.2f; 8x is 133.33)"),
                "at least 132 (8x within 1 %)", Median(rates) >= RateGoal ? "met" : "not met");
    SummaryLine("window playback at 8x: CPU share of the game",
                Spread(cpu, "%.2f %% of a core (median of 3, %.2f to %.2f)"), "-", "-");
}

}  // namespace

int main() {
    // Catching here also guarantees the unwinding that Child relies on; an uncaught exception may
    // end the program without running destructors.
    try {
        LinkLengths();
        Playback();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "watch_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
