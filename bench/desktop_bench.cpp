// What the game costs on a desktop, measured from outside as a player's
// machine sees it, beside a bare SDL2 program (bare_window) that only shows a
// window and wakes on the game's 60 ms grid:
//   - start to the first frame: from starting the program until its picture is
//     on the X server's screen, found by reading the window's pixels;
//   - CPU time per second at the idle title, beside the bare program's, from
//     the kernel's accounting of the process;
//   - CPU time per second in play (Space tapped now and then, Up in bursts,
//     through xdotool) of the game and the X server together, beside the
//     floor of play: the bare program showing a 16 x 16 square each tick,
//     with the same keys, and the X server with it;
//   - peak resident size (VmHWM) after the title and the stage;
//   - what is sent to the display per stage tick: every drawing the X server
//     reports on the game's window (XDamage, raw rectangles), their count and
//     their area at 4 bytes a pixel, beside the bytes of the pixels that
//     changed on the screen from one tick to the next (a picture of the
//     window taken once each tick's drawing is over).
// Each figure is the median of several runs, with the spread of the runs.
//
// Run under an X server of this user's (its CPU time is read from /proc):
//   bench_desktop_bench [GAME [BARE [OTHER-GAME]]]
// (default: the binaries built beside this one); OTHER-GAME, another build of
// the game, is played in the same runs and compared with.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProcessStats.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int Starts = 7;      // start-up pairs, game and bare program
constexpr int Runs = 3;        // runs of the CPU and memory figures
constexpr auto Settle = 1s;    // after the first frame, before measuring
constexpr auto Measured = 4s;  // one CPU measurement
constexpr auto Counted = 3s;   // one count of the bytes sent
constexpr double TickMs = 60;  // the game's tick
constexpr auto Limit = 20s;    // for anything to happen before the run fails

constexpr double StartGoal = 1.5;  // x the bare program
constexpr double IdleGoal = 1.1;   // x the bare program
constexpr double PlayGoal = 1.5;   // x the floor, each with the X server
constexpr double MemoryGoal = 25;  // MB

[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Failed requests on a window that has just gone are answered by the checks
// below, not by ending the benchmark.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The first frame of both programs has white in the middle: the plane's
// paper on the title, everything in the bare program.
bool ShowsFirstFrame(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 288, 208, 64, 64, AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    int white = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            white += (XGetPixel(image, x, y) & 0xFFFFFF) == 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return white >= 300;
}

// Whether the window shows the stage's light blue sky (0x00FFC0C0) anywhere.
bool ShowsSky(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    bool sky = false;
    for (int y = 0; y < 480 && !sky; y += 4) {
        for (int x = 0; x < 640 && !sky; x += 4) {
            sky = (XGetPixel(image, x, y) & 0xFFFFFF) == 0xC0C0FF;
        }
    }
    XDestroyImage(image);
    return sky;
}

// A started process, killed if it is still running when this goes.
struct Child {
    pid_t Pid = 0;
    ~Child() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
};

class Program {
public:
    // Starts the program and waits until its first frame is on the screen.
    Program(Display* display, const std::string& path, const char* option = nullptr)
        : display_(display) {
        const Window root = DefaultRootWindow(display);
        XSelectInput(display, root, SubstructureNotifyMask);
        XSync(display, True);
        const auto start = Clock::now();
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(option), nullptr};
        if (posix_spawn(&child_.Pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
            Fail("cannot start " + path);
        }
        while (!window_ || !ShowsFirstFrame(display, window_)) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                XWindowAttributes attributes;
                if (event.type == MapNotify && !window_ &&
                    XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                    attributes.width == 640 && attributes.height == 480) {
                    window_ = event.xmap.window;
                }
            }
            if (Ended()) {
                Fail(path + " ended before its first frame");
            }
            if (Clock::now() - start > Limit) {
                Fail(path + " showed no frame");
            }
            std::this_thread::sleep_for(100us);
        }
        firstFrame_ = Clock::now() - start;
        XSelectInput(display, root, NoEventMask);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return child_.Pid; }
    Window Id() const { return window_; }
    double FirstFrameMs() const { return Ms(firstFrame_); }

    // % of a core over the next `span`.
    double CpuPercent(Clock::duration span) const { return Cpu(span, 0).Own; }

    // % of a core of the program and of the X server (pid `server`, or none)
    // over the same `span`.
    struct Use {
        double Own, Server;
    };
    Use Cpu(Clock::duration span, pid_t server) const {
        const double before = CpuNs(child_.Pid);
        const double serverBefore = server > 0 ? CpuNs(server) : 0;
        const auto start = Clock::now();
        std::this_thread::sleep_for(span);
        const double used = CpuNs(child_.Pid) - before;
        const double serverUsed = server > 0 ? CpuNs(server) - serverBefore : 0;
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        return {100 * used / ns, 100 * serverUsed / ns};
    }

    // What the close box does; true when the program then ends with status 0.
    // (The bare program may not: SDL 2.26 can fail on a window closed at once.)
    bool Close() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        XSendEvent(display_, window_, False, NoEventMask, &event);
        XFlush(display_);
        const auto start = Clock::now();
        while (!Ended()) {
            if (Clock::now() - start > Limit) {
                Fail("a program did not end when its window was closed");
            }
            std::this_thread::sleep_for(1ms);
        }
        return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

private:
    bool Ended() {
        if (child_.Pid > 0 && waitpid(child_.Pid, &status_, WNOHANG) == child_.Pid) {
            child_.Pid = 0;
        }
        return child_.Pid == 0;
    }

    Display* display_;
    Child child_;
    int status_ = 0;
    Window window_ = 0;
    Clock::duration firstFrame_{};
};

// The window's pixels, row by row, as the X server sends them.
std::vector<char> Snapshot(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (!image) {
        Fail("cannot read the game's window");
    }
    std::vector<char> rows(image->data,
                           image->data + static_cast<size_t>(image->bytes_per_line) * 480);
    XDestroyImage(image);
    return rows;
}

struct Sent {
    double Bytes;       // drawn on the window, per tick
    double Changed;     // of the pixels that changed on the screen, per tick
    double Rectangles;  // drawings on the window, per tick
    double Left;        // the share of the time left out: two ticks in one picture
};

// What reaches the window per tick over the next `span`. A picture of the
// window is taken once each tick's drawing is over (the window quiet for a
// while); where this program was held up and one picture holds two ticks, a
// row changed twice would count once, and that stretch is left out of both
// sums.
Sent BytesPerTick(Display* display, Window window, Clock::duration span) {
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
        Fail("the X server has no DAMAGE extension");
    }
    // The server reports the whole window at first, and whatever was drawn
    // before the first picture is in it: neither counts.
    const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    const auto forget = [&] {
        for (int n = XEventsQueued(display, QueuedAlready); n > 0; --n) {
            XEvent event;
            XNextEvent(display, &event);
        }
    };
    forget();
    std::vector<char> last = Snapshot(display, window);
    forget();
    const size_t row = last.size() / 480;
    const size_t bytesPerPixel = row / 640;
    constexpr auto Quiet = 10ms;
    const auto tick = std::chrono::duration<double, std::milli>(TickMs);
    double pixels = 0, changedPixels = 0, counted = 0, left = 0;  // counted, left: in ms
    double drawnPixels = 0, drawings = 0;                         // since the last picture
    double rectangles = 0;
    bool drawn = false;
    auto lastDrawn = Clock::now();
    auto lastPicture = Clock::now();
    const auto start = Clock::now();
    // It ends between two ticks, so that every drawing counted is also in a
    // picture.
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
                drawnPixels += static_cast<double>(notify.area.width) * notify.area.height;
                ++drawings;
                drawn = true;
                lastDrawn = Clock::now();
            }
        }
        const auto now = Clock::now();
        if (drawn && now - lastDrawn >= Quiet) {
            std::vector<char> picture = Snapshot(display, window);
            int changedHere = 0;
            for (size_t y = 0; y < 480; ++y) {
                const char* now = &picture[y * row];
                const char* was = &last[y * row];
                if (std::memcmp(now, was, row) == 0) {
                    continue;
                }
                for (size_t x = 0; x < 640; ++x) {
                    changedHere += std::memcmp(now + x * bytesPerPixel, was + x * bytesPerPixel,
                                               bytesPerPixel) != 0;
                }
            }
            last.swap(picture);
            const double since =
                std::chrono::duration<double, std::milli>(now - lastPicture).count();
            if (since < 1.5 * tick.count()) {
                pixels += drawnPixels;
                rectangles += drawings;
                changedPixels += changedHere;
                counted += since;
            } else {
                left += since;
            }
            lastPicture = now;
            drawnPixels = 0;
            drawings = 0;
            drawn = false;
        } else if (!drawn && now - start >= span) {
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    XDamageDestroy(display, damage);
    XSync(display, False);
    const double ticks = std::max(1.0, counted / TickMs);
    return {pixels * 4 / ticks, changedPixels * 4 / ticks, rectangles / ticks,
            left / (left + counted)};
}

// Play as a player plays it, for a while, into the window: Space tapped now
// and then (the first tap leaves the title), Up in bursts; one xdotool
// process for it all, which is killed when this goes, and the keys let go.
class Keys {
public:
    Keys(Window window, Clock::duration span) {
        // The pointer off the window: Xvfb draws it in software, and its
        // drawing over the window would count as the game's.
        std::vector<std::string> args = {"xdotool", "mousemove",           "0", "0", "windowfocus",
                                         "--sync",  std::to_string(window)};
        const int rounds = static_cast<int>(std::chrono::duration<double>(span).count() / 1.2) + 1;
        for (int i = 0; i < rounds; ++i) {
            for (const char* word :
                 {"keydown", "space", "sleep", "0.1", "keyup", "space", "keydown", "Up",
                  "sleep",   "0.35",  "keyup", "Up",  "sleep", "0.25",  "keydown", "Up",
                  "sleep",   "0.3",   "keyup", "Up",  "sleep", "0.2"}) {
                args.emplace_back(word);
            }
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&player_.Pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) {
            Fail("cannot start xdotool");
        }
    }
    ~Keys() {
        if (player_.Pid > 0) {
            kill(player_.Pid, SIGKILL);
            waitpid(player_.Pid, nullptr, 0);
            player_.Pid = 0;
            std::system("xdotool keyup Up keyup space");
        }
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

private:
    Child player_;
};

void CloseGame(Program& game) {
    if (!game.Close()) {
        Fail("the game did not end with status 0 when its window was closed");
    }
}

struct Summary {
    double Median, Low, High;
};

Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

std::string Spread(const Summary& s, int count, const char* format) {
    char text[128];
    const std::string f = std::string("(median of %d; ") + format + "-" + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), count, s.Low, s.High);
    return text;
}

const char* Verdict(bool met) {
    return met ? "met" : "not met";
}

// One line of the benchmark summary that make bench shows.
void SummaryLine(const std::string& figure, const std::string& value, const std::string& goal,
                 bool met) {
    std::printf("SUMMARY\t%s\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), goal.c_str(),
                Verdict(met));
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Beside(const char* self, const char* name) {
    const std::string here(self);
    const size_t slash = here.rfind('/');
    return (slash == std::string::npos ? std::string() : here.substr(0, slash + 1)) + name;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string game = argc > 1 ? argv[1] : Beside(argv[0], "hekiraplane");
    const std::string bare = argc > 2 ? argv[2] : Beside(argv[0], "bare_window");
    // Another build of the game, played in the same runs, to compare with.
    const std::string otherGame = argc > 3 ? argv[3] : "";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "desktop bench: needs an X display (run it under Xvfb)\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    try {
        // One start of each, not counted, so that every counted start finds
        // its files in the page cache.
        Program warmGame(display, game);
        CloseGame(warmGame);
        Program(display, bare).Close();

        std::vector<double> gameStart, bareStart, ratios;
        for (int i = 0; i < Starts; ++i) {
            Program g(display, game);
            CloseGame(g);
            Program b(display, bare);
            b.Close();
            gameStart.push_back(g.FirstFrameMs());
            bareStart.push_back(b.FirstFrameMs());
            ratios.push_back(g.FirstFrameMs() / b.FirstFrameMs());
        }

        // The game's picture costs the X server as much as the game itself:
        // play is measured as the two together.
        const pid_t server = XServerPid(std::getenv("DISPLAY"));
        if (server <= 0) {
            Fail(
                "cannot find the X server's process (it must be this user's, on a local "
                "display)");
        }
        std::vector<double> idle, peak, bareIdle, barePlay, barePeak, sent, changed, merged;
        std::vector<double> rectangles, idleRatio, playRatio, aloneRatio, gameOwn, gameServer;
        std::vector<double> floorOwn, floorServer, floorOverBare, other, otherRatio;
        // Play: the keys, the first to leave the title, then the CPU of the
        // program and the X server over the same span.
        const auto play = [&](Program& p, Clock::duration after) {
            Keys keys(p.Id(), Settle + Measured + after + 1s);
            std::this_thread::sleep_for(Settle);
            return p.Cpu(Measured, server);
        };
        for (int i = 0; i < Runs; ++i) {
            Program b(display, bare);
            std::this_thread::sleep_for(Settle);
            bareIdle.push_back(b.CpuPercent(Measured));
            barePlay.push_back(play(b, 0s).Own);
            barePeak.push_back(PeakMb(b.Pid()));
            b.Close();

            // The floor of play: the bare window showing a small square each tick.
            Program s(display, bare, "--square");
            const Program::Use floor = play(s, 0s);
            floorOwn.push_back(floor.Own);
            floorServer.push_back(floor.Server);
            floorOverBare.push_back(floor.Own / barePlay.back());
            s.Close();

            Program g(display, game);
            std::this_thread::sleep_for(Settle);
            idle.push_back(g.CpuPercent(Measured));
            {
                Keys keys(g.Id(), Settle + Measured + Counted + 2s);
                std::this_thread::sleep_for(Settle);
                const Program::Use used = g.Cpu(Measured, server);
                gameOwn.push_back(used.Own);
                gameServer.push_back(used.Server);
                if (!ShowsSky(display, g.Id())) {
                    Fail("the game did not leave the title: the keys did not reach it");
                }
                // Counted apart from the CPU time: reading the window costs the
                // X server some time of its own.
                const Sent bytes = BytesPerTick(display, g.Id(), Counted);
                sent.push_back(bytes.Bytes);
                changed.push_back(bytes.Changed);
                rectangles.push_back(bytes.Rectangles);
                merged.push_back(bytes.Left);
            }
            idleRatio.push_back(idle.back() / bareIdle.back());
            playRatio.push_back((gameOwn.back() + gameServer.back()) / (floor.Own + floor.Server));
            aloneRatio.push_back(gameOwn.back() / barePlay.back());
            peak.push_back(PeakMb(g.Pid()));
            CloseGame(g);

            if (!otherGame.empty()) {
                Program o(display, otherGame);
                const Program::Use used = play(o, 0s);
                other.push_back(used.Own + used.Server);
                otherRatio.push_back((gameOwn.back() + gameServer.back()) / other.back());
                CloseGame(o);
            }
        }

        const Summary ratio = Summarise(ratios);
        const Summary idleCpu = Summarise(idle);
        const Summary idleTimes = Summarise(idleRatio);
        const Summary playTimes = Summarise(playRatio);
        const Summary own = Summarise(gameOwn), xOwn = Summarise(gameServer);
        const Summary floorCpu = Summarise(floorOwn), xFloor = Summarise(floorServer);
        const Summary alone = Summarise(aloneRatio), overBare = Summarise(floorOverBare);
        const Summary peakMb = Summarise(peak);
        std::printf("desktop: the game (%s) beside a bare SDL2 window\n", game.c_str());
        std::printf(
            "  start to first frame  %.2f x the bare program %s  (game %.1f ms, bare %.1f ms)\n"
            "                        goal: at most %.1f x  %s\n",
            ratio.Median, Spread(ratio, Starts, "%.2f").c_str(), Summarise(gameStart).Median,
            Summarise(bareStart).Median, StartGoal, Verdict(ratio.Median <= StartGoal));
        std::printf(
            "  CPU at the idle title %.3f %% of a core %s, %.2f x the bare program %s\n"
            "                        (bare program %.3f %%)  goal: at most %.1f x  %s\n",
            idleCpu.Median, Spread(idleCpu, Runs, "%.3f").c_str(), idleTimes.Median,
            Spread(idleTimes, Runs, "%.2f").c_str(), Summarise(bareIdle).Median, IdleGoal,
            Verdict(idleTimes.Median <= IdleGoal));
        std::printf(
            "  CPU in play, with the X server  %.2f x the floor %s  goal: at most %.1f x  %s\n"
            "                        game %.3f %% of a core %s and X server %.3f %% %s;\n"
            "                        the floor (the bare window showing a 16 x 16 square each "
            "tick,\n"
            "                        same keys) %.3f %% %s and X server %.3f %% %s\n",
            playTimes.Median, Spread(playTimes, Runs, "%.2f").c_str(), PlayGoal,
            Verdict(playTimes.Median <= PlayGoal), own.Median, Spread(own, Runs, "%.3f").c_str(),
            xOwn.Median, Spread(xOwn, Runs, "%.3f").c_str(), floorCpu.Median,
            Spread(floorCpu, Runs, "%.3f").c_str(), xFloor.Median,
            Spread(xFloor, Runs, "%.3f").c_str());
        std::printf(
            "  the game alone        %.2f x the bare program with the same keys %s (%.3f %%);\n"
            "                        the floor alone %.2f x it %s\n",
            alone.Median, Spread(alone, Runs, "%.2f").c_str(), Summarise(barePlay).Median,
            overBare.Median, Spread(overBare, Runs, "%.2f").c_str());
        std::printf(
            "  peak resident size    %.1f MB %s  (bare program %.1f MB)\n"
            "                        goal: under %.0f MB  %s\n",
            peakMb.Median, Spread(peakMb, Runs, "%.1f").c_str(), Summarise(barePeak).Median,
            MemoryGoal, Verdict(peakMb.Median < MemoryGoal));
        const Summary sentBytes = Summarise(sent);
        const Summary changedBytes = Summarise(changed);
        const Summary drawings = Summarise(rectangles);
        std::printf(
            "  sent to the display   %.1f rectangles a stage tick %s, %.0f bytes %s;\n"
            "                        the bytes of the pixels that changed, %.0f a tick %s\n"
            "                        (%.1f %% of the time left out, where a picture held two "
            "ticks)\n",
            drawings.Median, Spread(drawings, Runs, "%.1f").c_str(), sentBytes.Median,
            Spread(sentBytes, Runs, "%.0f").c_str(), changedBytes.Median,
            Spread(changedBytes, Runs, "%.0f").c_str(), 100 * Summarise(merged).Median);
        if (!other.empty()) {
            const Summary o = Summarise(other), times = Summarise(otherRatio);
            std::printf(
                "  beside another build  %.2f x %s in play, with the X server, in the same "
                "runs\n"
                "                        (%.3f %% of a core %s)\n",
                times.Median, otherGame.c_str(), o.Median, Spread(o, Runs, "%.3f").c_str());
        }

        SummaryLine("window: start to the first frame",
                    Format("%.2f x the bare SDL2 program", ratio.Median),
                    Format("at most %.1f x", StartGoal), ratio.Median <= StartGoal);
        SummaryLine("window: CPU at the idle title, x the bare SDL2 window waking every 60 ms",
                    Format("%.2f x", idleTimes.Median) +
                        Format(" (%.3f %% of a core", idleCpu.Median) +
                        Format(", bare %.3f %%)", Summarise(bareIdle).Median),
                    Format("at most %.1f x", IdleGoal), idleTimes.Median <= IdleGoal);
        SummaryLine(
            "window: CPU in play, game + X server, x the floor (a bare window showing a 16 x 16 "
            "square a tick + X server)",
            Format("%.2f x", playTimes.Median) + Format(" (%.3f %%", own.Median + xOwn.Median) +
                Format(" against %.3f %% of a core)", floorCpu.Median + xFloor.Median),
            Format("at most %.1f x", PlayGoal), playTimes.Median <= PlayGoal);
        std::printf("SUMMARY\t%s\t%.2f x (%.3f %% of a core)\t-\t-\n",
                    "window: the game alone in play, x the bare window with the same keys",
                    alone.Median, own.Median);
        SummaryLine("window: peak resident size", Format("%.1f MB", peakMb.Median),
                    Format("under %.0f MB", MemoryGoal), peakMb.Median < MemoryGoal);
        std::printf(
            "SUMMARY\t%s\t%.1f rectangles, %.0f bytes (%.2f x the changed pixels' "
            "bytes)\t-\t-\n",
            "window: sent to the display per stage tick", drawings.Median, sentBytes.Median,
            sentBytes.Median / std::max(1.0, changedBytes.Median));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktop bench: %s\n", e.what());
        XCloseDisplay(display);
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
