// What the Windows program costs under Wine, beside the Linux game on the
// same X server in the same run, measured from outside as on the desktop:
//   - start to the first frame: from starting the program until the title's
//     plane is on the X server's screen, read from the window's pixels;
//   - CPU time per second at the idle title, from the kernel's accounting of
//     the game's own process, and in the stage (Space and Up held through
//     xdotool), of the game, the wineserver and the X server together;
//   - peak resident size (VmHWM) after the title and the stage;
//   - as the yardstick of both, a bare window woken by the same timer under
//     Wine (bare_timer.exe): what Wine itself costs for that rhythm, at rest
//     and with the same keys held (their repeats cost Wine as much again);
//   - the tick period of the Windows host itself (hekiraplane-tick-bench.exe
//     times its ticks): mean and 99th percentile of |interval - 60 ms|, and
//     what follows a 200 ms stall in one tick.
// Each figure is the median of several runs, with the spread of the runs;
// each run measures the game and the bare window one after the other.
// The Wine server (display, prefix, wineserver) is the tests' own kind,
// started here in a folder of its own and stopped at the end.
//
//   bench_wine_bench [WINDOWS-BUILD [LINUX-GAME]]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessStats.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Starts = 5;      // starts of each game
constexpr int Runs = 3;        // runs of the CPU and memory figures
constexpr auto Settle = 1s;    // after the first frame, before measuring
constexpr auto Measured = 4s;  // one CPU measurement
constexpr auto Limit = 30s;    // for anything to happen before the run fails

// The game's CPU against the bare window's, in the same run: at rest, its
// process alone; in the stage, with the wineserver and the X server, against
// the bare window with the same keys held.
constexpr double IdleGoal = 1.1;   // times the bare window
constexpr double StageGoal = 1.5;  // times the bare window with the same keys held
constexpr double TickGoal = 0.5;   // ms off 60 ms, the mean
constexpr double JitterGoal = 3;   // ms, the 99th percentile

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The client area within a top-level window: Wine draws its own frame
// around it (a border all round, the caption above); SDL's window is the
// client area alone.
struct Client {
    int X, Y;
};
Client ClientOf(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) {
        return {0, 0};
    }
    const int border = (a.width - 640) / 2;
    return {border, a.height - 480 - border};
}

int CountColour(Display* display, Window window, int x, int y, int w, int h, unsigned long rgb,
                int step) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) {
        return 0;
    }
    int count = 0;
    for (int j = 0; j < h; j += step) {
        for (int i = 0; i < w; i += step) {
            count += (XGetPixel(image, i, j) & 0xFFFFFF) == rgb;
        }
    }
    XDestroyImage(image);
    return count;
}

// The title's first frame has the plane's white paper in the middle.
bool ShowsFirstFrame(Display* display, Window window) {
    const Client c = ClientOf(display, window);
    return CountColour(display, window, c.X + 288, c.Y + 208, 64, 64, 0xFFFFFF, 1) >= 300;
}

// The stage's light blue sky (0x00FFC0C0) anywhere.
bool ShowsSky(Display* display, Window window) {
    const Client c = ClientOf(display, window);
    return CountColour(display, window, c.X, c.Y, 640, 480, 0xC0C0FF, 4) > 0;
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        Fail("failed: " + command);
    }
}

// A game started with its arguments; killed if still running when this goes.
class Game {
public:
    Game(Display* display, const std::vector<std::string>& command) : display_(display) {
        const Window root = DefaultRootWindow(display);
        XSelectInput(display, root, SubstructureNotifyMask);
        XSync(display, True);
        std::vector<char*> argv;
        for (const std::string& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        const auto start = Clock::now();
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            Fail("cannot start " + command[0]);
        }
        while (!window_ || !ShowsFirstFrame(display, window_)) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                XWindowAttributes a;
                if (event.type == MapNotify && !window_ &&
                    XGetWindowAttributes(display, event.xmap.window, &a) && a.width >= 640 &&
                    a.height >= 480) {
                    window_ = event.xmap.window;
                }
            }
            if (Ended()) {
                Fail(command.back() + " ended before its first frame");
            }
            if (Clock::now() - start > Limit) {
                Fail(command.back() + " showed no frame");
            }
            std::this_thread::sleep_for(100us);
        }
        firstFrame_ = Clock::now() - start;
        XSelectInput(display, root, NoEventMask);
    }

    ~Game() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    pid_t Pid() const { return pid_; }
    double FirstFrameMs() const { return Ms(firstFrame_); }

    double CpuPercent(Clock::duration span) const { return Cpu(span, {}).front(); }

    // % of a core of the game and of each of `others` over the same span.
    std::vector<double> Cpu(Clock::duration span, const std::vector<pid_t>& others) const {
        std::vector<pid_t> pids = {pid_};
        pids.insert(pids.end(), others.begin(), others.end());
        std::vector<double> before;
        for (pid_t pid : pids) {
            before.push_back(CpuNs(pid));
        }
        const auto start = Clock::now();
        std::this_thread::sleep_for(span);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        std::vector<double> used;
        for (size_t i = 0; i < pids.size(); ++i) {
            used.push_back(100 * (CpuNs(pids[i]) - before[i]) / ns);
        }
        return used;
    }

    // The keyboard, as a player gives it: the focus and a click into the
    // window (Wine makes a window active only so).
    void Activate() const {
        XWindowAttributes a;
        XGetWindowAttributes(display_, window_, &a);
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        const Client c = ClientOf(display_, window_);
        Run("xdotool windowfocus --sync " + std::to_string(window_) + " mousemove " +
            std::to_string(x + c.X + 320) + " " + std::to_string(y + c.Y + 470) + " click 1");
    }

    bool Sky() const { return ShowsSky(display_, window_); }

    // Esc held: back to the title, then (auto-repeated) the end; true when
    // the game then ends with status 0.
    bool Quit() {
        Activate();
        Run("xdotool keydown Escape");
        const auto start = Clock::now();
        while (!Ended() && Clock::now() - start < Limit) {
            std::this_thread::sleep_for(1ms);
        }
        Run("xdotool keyup Escape");
        return pid_ == 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

private:
    bool Ended() {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) {
            pid_ = 0;
        }
        return pid_ == 0;
    }

    Display* display_;
    pid_t pid_ = 0;
    int status_ = 0;
    Window window_ = 0;
    Clock::duration firstFrame_{};
};

struct Summary {
    double Median, Low, High;
};

Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The processes that show a Wine program besides its own: the wineserver
// and the X server.
std::vector<pid_t> Helpers;

// The figures of one game.
struct Figures {
    std::vector<double> Start, Idle, Stage, Peak;
    std::vector<double> StageAll;  // the game, the wineserver and X together
};

// The CPU of the game and its helpers over one span, added up.
double Together(const std::vector<double>& used) {
    double sum = 0;
    for (double u : used) {
        sum += u;
    }
    return sum;
}

// Its starts to the first frame.
void MeasureStarts(Display* display, const std::vector<std::string>& command, Figures& f) {
    Game(display, command).Quit();  // not counted: its files come into the page cache
    for (int i = 0; i < Starts; ++i) {
        Game game(display, command);
        f.Start.push_back(game.FirstFrameMs());
        if (!game.Quit()) {
            Fail(command.back() + " did not end with status 0 on Esc");
        }
    }
}

// One run of its CPU and memory figures.
void MeasureRun(Display* display, const std::vector<std::string>& command, Figures& f) {
    {
        Game game(display, command);
        std::this_thread::sleep_for(Settle);
        f.Idle.push_back(game.CpuPercent(Measured));
        game.Activate();
        Run("xdotool keydown space keydown Up");
        std::this_thread::sleep_for(Settle / 2);
        const std::vector<double> used = game.Cpu(Measured, Helpers);
        f.Stage.push_back(used.front());
        f.StageAll.push_back(Together(used));
        const bool flew = game.Sky();
        Run("xdotool keyup Up keyup space");
        if (!flew) {
            Fail(command.back() + " did not leave the title: the keys did not reach it");
        }
        f.Peak.push_back(PeakMb(game.Pid()));
        game.Quit();
    }
}

// CPU of the yardstick, a bare window on the same 60 ms timer: at rest, and
// with the stage's keys held (Wine's own cost of their repeats).
struct Bare {
    std::vector<double> Idle, Keys;
    std::vector<double> KeysAll;  // with the wineserver and X
};
void MeasureBare(Display* display, const std::vector<std::string>& command, Bare& bare) {
    {
        Game game(display, command);
        std::this_thread::sleep_for(Settle);
        bare.Idle.push_back(game.CpuPercent(Measured));
        game.Activate();
        Run("xdotool keydown space keydown Up");
        std::this_thread::sleep_for(Settle / 2);
        const std::vector<double> used = game.Cpu(Measured, Helpers);
        bare.Keys.push_back(used.front());
        bare.KeysAll.push_back(Together(used));
        Run("xdotool keyup Up keyup space");
        game.Quit();
    }
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Spread(const std::vector<double>& values, const char* format) {
    const Summary s = Summarise(values);
    return "median of " + std::to_string(values.size()) + ", " + Format(format, s.Low) + " to " +
           Format(format, s.High);
}

void Line(const std::string& figure, const std::string& value, const std::string& goal,
          const char* met) {
    std::printf("SUMMARY\t%s\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), goal.c_str(), met);
}

const char* Met(bool met) {
    return met ? "met" : "not met";
}

std::string Beside(const char* self, const char* name) {
    const std::string here(self);
    const size_t slash = here.rfind('/');
    return (slash == std::string::npos ? std::string() : here.substr(0, slash + 1)) + name;
}

// The wineserver of the Wine prefix `prefix`: the process of that name whose
// environment names it.
pid_t WineServerPid(const char* prefix) {
    if (!prefix) {
        return 0;
    }
    const std::string wanted = std::string("WINEPREFIX=") + prefix;
    return FirstProcess([&](const std::string& dir) {
        std::ifstream comm(dir + "/comm");
        std::string name;
        if (!(comm >> name) || name.rfind("wineserver", 0) != 0) {  // or wineserver64
            return false;
        }
        std::ifstream environment(dir + "/environ");
        std::string variable;
        while (std::getline(environment, variable, '\0')) {
            if (variable == wanted) {
                return true;
            }
        }
        return false;
    });
}

// The X server the Wine server started, from its pid file.
pid_t XServerOf(const std::string& dir) {
    std::ifstream file(dir + "/xvfb.pid");
    pid_t pid = 0;
    return file >> pid ? pid : 0;
}

// The server's environment (DISPLAY, WINEPREFIX...) from its env file.
void TakeServer(const std::string& dir) {
    std::ifstream env(dir + "/env");
    std::string line;
    while (std::getline(env, line)) {
        std::istringstream words(line.substr(line.find(' ') + 1));
        std::string assignment;
        while (words >> assignment) {
            const size_t equals = assignment.find('=');
            std::string value = assignment.substr(equals + 1);
            value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
            setenv(assignment.substr(0, equals).c_str(), value.c_str(), 1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string windows = argc > 1 ? argv[1] : HEKIRA_WINDOWS_BUILD;
    const std::string linuxGame = argc > 2 ? argv[2] : Beside(argv[0], "hekiraplane");
    const std::string server = windows + "/bench-wine";
    const std::string wine = "/usr/lib/wine/wine64";
    try {
        Run(std::string(HEKIRA_WINE_SERVER) + " start " + server + " >/dev/null");
        TakeServer(server);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wine bench: %s (build the Windows program with make windows)\n",
                     e.what());
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    int status = 0;
    try {
        if (!display) {
            Fail("cannot open the server's display");
        }
        XSetErrorHandler(IgnoreXError);
        const std::vector<std::string> winGame = {wine, windows + "/hekiraplane.exe"};
        const std::vector<std::string> bareTimer = {wine, windows + "/bare_timer.exe"};
        Figures win, lin;
        Bare bare;
        MeasureStarts(display, winGame, win);
        MeasureStarts(display, {linuxGame}, lin);
        Helpers = {WineServerPid(std::getenv("WINEPREFIX")), XServerOf(server)};
        if (Helpers[0] <= 0 || Helpers[1] <= 0) {
            Fail("cannot find the wineserver's or the X server's process");
        }
        // Each run the game and its yardstick one after the other.
        for (int i = 0; i < Runs; ++i) {
            MeasureRun(display, winGame, win);
            MeasureBare(display, bareTimer, bare);
            MeasureRun(display, {linuxGame}, lin);
        }

        // The tick period, three runs of the Windows host's own timing.
        std::vector<double> mean, p99, afterStall, then;
        for (int i = 0; i < Runs; ++i) {
            const std::string command = wine + " " + windows + "/hekiraplane-tick-bench.exe";
            FILE* out = popen(command.c_str(), "r");
            double m = 0, p = 0, a = 0, t = 0;
            size_t n = 0;
            if (!out || std::fscanf(out, "intervals %zu mean %lf p99 %lf after-stall %lf then %lf",
                                    &n, &m, &p, &a, &t) != 5) {
                Fail("no figures from " + command);
            }
            pclose(out);
            mean.push_back(m);
            p99.push_back(p);
            afterStall.push_back(a);
            then.push_back(t);
        }

        const auto both = [](const Figures& w, const Figures& l, std::vector<double> Figures::*what,
                             const char* unit, const char* format) {
            return Format(format, Summarise(w.*what).Median) + unit + " (" +
                   Spread(w.*what, format) + "); Linux game " +
                   Format(format, Summarise(l.*what).Median) + unit;
        };
        std::printf("wine: hekiraplane.exe under %s beside %s, on one X server\n", wine.c_str(),
                    linuxGame.c_str());
        Line("Windows under Wine: start to first frame",
             both(win, lin, &Figures::Start, " ms", "%.1f"), "-", "-");
        const double idle = Summarise(win.Idle).Median, stage = Summarise(win.Stage).Median;
        const double yardstick = Summarise(bare.Idle).Median;
        const double withKeys = Summarise(bare.Keys).Median;
        const std::string besideBare = "; a bare window on the same timer under Wine " +
                                       Format("%.3f", yardstick) + " % (" +
                                       Spread(bare.Idle, "%.3f") + ")";
        const auto times = [yardstick](double figure) {
            return "; " + Format("%.2f", figure / yardstick) + "x the bare window";
        };
        Line("Windows under Wine: CPU at the idle title, the game's process",
             both(win, lin, &Figures::Idle, " % of a core", "%.3f") + besideBare + times(idle),
             "at most " + Format("%.1f", IdleGoal) + "x the bare window",
             Met(idle <= IdleGoal * yardstick));
        std::vector<double> stageRatios;
        for (size_t i = 0; i < win.StageAll.size() && i < bare.KeysAll.size(); ++i) {
            stageRatios.push_back(win.StageAll[i] / bare.KeysAll[i]);
        }
        const double stageRatio = Summarise(stageRatios).Median;
        Line(
            "Windows under Wine: CPU in the stage, the game + wineserver + X, x the bare window "
            "with the same keys held (+ wineserver + X)",
            Format("%.2f", stageRatio) + "x (" + Spread(stageRatios, "%.2f") + "); " +
                Format("%.3f", Summarise(win.StageAll).Median) + " % of a core against " +
                Format("%.3f", Summarise(bare.KeysAll).Median) + " %",
            "at most " + Format("%.1f", StageGoal) + "x", Met(stageRatio <= StageGoal));
        Line("Windows under Wine: CPU in the stage, the game's process",
             both(win, lin, &Figures::Stage, " % of a core", "%.3f") + besideBare + times(stage) +
                 "; the bare window with the same keys held " + Format("%.3f", withKeys) + " % (" +
                 Spread(bare.Keys, "%.3f") + "), " + Format("%.2f", stage / withKeys) + "x",
             "-", "-");
        Line("Windows under Wine: peak resident size (working set)",
             both(win, lin, &Figures::Peak, " MB", "%.1f"), "-", "-");
        const double m = Summarise(mean).Median, p = Summarise(p99).Median;
        Line("Windows under Wine: tick period, mean of 320",
             Format("%.3f", m) + " ms (" + Spread(mean, "%.3f") + ")",
             "within " + Format("%.1f", TickGoal) + " ms of 60 ms",
             Met(std::abs(m - 60) <= TickGoal));
        Line("Windows under Wine: tick period, 99th percentile of |interval - 60 ms|",
             Format("%.3f", p) + " ms (" + Spread(p99, "%.3f") + ")",
             "at most " + Format("%.0f", JitterGoal) + " ms", Met(p <= JitterGoal));
        const double a = Summarise(afterStall).Median, t = Summarise(then).Median;
        Line("Windows under Wine: a 200 ms stall in one tick",
             "the next tick " + Format("%.3f", a) + " ms after the stall ends (" +
                 Spread(afterStall, "%.3f") + "), the one after it " + Format("%.3f", t) +
                 " ms later",
             "one immediate tick, then 60 ms", Met(a < 5 && std::abs(t - 60) < 5));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wine bench: %s\n", e.what());
        status = 1;
    }
    if (display) {
        XCloseDisplay(display);
    }
    if (std::system((std::string(HEKIRA_WINE_SERVER) + " stop " + server).c_str()) != 0) {
        std::fprintf(stderr, "wine bench: the Wine server in %s did not stop\n", server.c_str());
    }
    return status;
}
