// screen_checks.exe: the window's sizing and placement (win/Screen) over
// work areas and DPIs given, whatever screen Wine has: each case that
// differs prints a line naming it; exit status 1 when any did.
#include <windows.h>

#include <cstdio>
#include <string>

#include "win/Screen.h"

namespace {

// The game window's frame: a caption and the close box.
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

int failures = 0;

void Check(const std::string& what, long got, long wanted) {
    if (got != wanted) {
        std::printf("FAIL: %s: %ld, not %ld\n", what.c_str(), got, wanted);
        ++failures;
    }
}

RECT Area(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

std::string Name(const RECT& work) {
    return std::to_string(work.right - work.left) + " x " + std::to_string(work.bottom - work.top) +
           " at " + std::to_string(work.left) + "," + std::to_string(work.top);
}

}  // namespace

int main() {
    // The frame at each DPI: a client area of 640 x 480 times the scale, and
    // borders that grow with the DPI, not with the scale.
    const SIZE at96 = Screen::FrameFor(1, Style, 96);
    for (int dpi : {96, 120, 144, 192}) {
        const SIZE one = Screen::FrameFor(1, Style, dpi);
        const SIZE three = Screen::FrameFor(3, Style, dpi);
        const std::string what = "the frame at " + std::to_string(dpi) + " DPI";
        Check(what + ", scale 3 less scale 1, across", three.cx - one.cx, 2 * 640);
        Check(what + ", scale 3 less scale 1, down", three.cy - one.cy, 2 * 480);
        if (dpi > 96 && one.cy - 480 <= at96.cy - 480) {
            std::printf(
                "FAIL: the frame's caption and borders at %d DPI (%ld rows) are no taller "
                "than at 96 DPI (%ld rows)\n",
                dpi, one.cy - 480, at96.cy - 480);
            ++failures;
        }
    }
    const long across = at96.cx - 640, down = at96.cy - 480;  // the frame's own, at 96 DPI

    // The scale that fits: the width or the height may be the limit.
    struct FitCase {
        const char* What;
        RECT Work;
        int Wanted, Dpi, Scale;
    };
    const FitCase fits[] = {
        {"a 16:9 screen, the height the limit", Area(0, 0, 2560, 1440), 3, 96, 2},
        {"a tall task bar, the height the limit", Area(0, 0, 2560, 1400), 3, 96, 2},
        {"the width the limit", Area(0, 0, 1920, 1200), 3, 96, 2},
        {"room for three", Area(0, 0, 3840, 2160), 3, 96, 3},
        {"exactly room for two with its frame", Area(0, 0, 1280 + across, 960 + down), 2, 96, 2},
        {"a row short of two", Area(0, 0, 1280 + across, 960 + down - 1), 2, 96, 1},
        {"a column short of two", Area(0, 0, 1280 + across - 1, 960 + down), 2, 96, 1},
        {"smaller than one: one all the same", Area(0, 0, 600, 400), 4, 96, 1},
        {"an offset work area", Area(-1920, 200, 1920, 1000), 2, 96, 2},
        // Two fits at 96 DPI here, but not with the larger frame at 192 DPI.
        {"the frame at the DPI given", Area(0, 0, 1280 + across, 960 + down), 2, 192, 1},
        {"room for three at 144 DPI", Area(0, 0, 3840, 2160), 3, 144, 3},
    };
    for (const FitCase& c : fits) {
        Check(std::string("the scale for --scale ") + std::to_string(c.Wanted) + " in " +
                  Name(c.Work) + " at " + std::to_string(c.Dpi) + " DPI (" + c.What + ")",
              Screen::Fit(c.Wanted, c.Work, Style, c.Dpi), c.Scale);
    }

    // The desktop's own scale at the monitor's DPI.
    const int scales[][2] = {{96, 1}, {120, 1}, {144, 1}, {192, 2}, {288, 3}, {0, 1}};
    for (const auto& [dpi, scale] : scales) {
        Check("the desktop's scale at " + std::to_string(dpi) + " DPI", Screen::ScaleAt(dpi),
              scale);
    }

    // The window's place: where it was asked, moved in where it sticks out,
    // and at the near edge of a work area smaller than itself.
    struct PlaceCase {
        const char* What;
        SIZE Frame;
        RECT Work;
        POINT Wanted, At;
    };
    const PlaceCase places[] = {
        {"inside", {1000, 800}, Area(0, 0, 1920, 1200), {100, 50}, {100, 50}},
        {"past the right and bottom", {1000, 800}, Area(0, 0, 1920, 1200), {1500, 900}, {920, 400}},
        {"before the left and top", {1000, 800}, Area(100, 40, 1820, 1160), {-50, 0}, {100, 40}},
        {"wider than the work area", {1940, 800}, Area(0, 0, 1920, 1200), {10, 50}, {0, 50}},
        {"wider, asked left of it", {1940, 800}, Area(0, 0, 1920, 1200), {-300, 50}, {0, 50}},
        {"taller than the work area", {1000, 1230}, Area(0, 30, 1920, 1170), {10, 100}, {10, 30}},
        {"larger, on a monitor left of the main one",
         {1940, 1230},
         Area(-1920, 0, 1920, 1200),
         {-1800, 20},
         {-1920, 0}},
    };
    for (const PlaceCase& c : places) {
        const POINT at = Screen::Within(c.Frame, c.Work, c.Wanted);
        const std::string what = std::string("the place of a ") + std::to_string(c.Frame.cx) +
                                 " x " + std::to_string(c.Frame.cy) + " window in " + Name(c.Work) +
                                 " (" + c.What + ")";
        Check(what + ", left", at.x, c.At.x);
        Check(what + ", top", at.y, c.At.y);
    }
    struct CentreCase {
        SIZE Frame;
        RECT Work;
        POINT At;
    };
    const CentreCase centres[] = {
        {{1300, 1000}, Area(0, 0, 1920, 1200), {310, 100}},
        {{1300, 1000}, Area(1920, 40, 1920, 1160), {2230, 120}},
        {{1300, 1000}, Area(0, 0, 1280, 1200), {0, 100}},  // wider: at the left edge
        {{1300, 1000}, Area(0, 0, 1920, 900), {310, 0}},   // taller: at the top
    };
    for (const CentreCase& c : centres) {
        const POINT at = Screen::Centred(c.Frame, c.Work);
        const std::string what = "a " + std::to_string(c.Frame.cx) + " x " +
                                 std::to_string(c.Frame.cy) + " window centred in " + Name(c.Work);
        Check(what + ", left", at.x, c.At.x);
        Check(what + ", top", at.y, c.At.y);
    }

    // The primary monitor's DPI as the window would be made at it: what
    // this session gives for the whole screen too (one DPI in Wine).
    const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    Check("the primary monitor's DPI beside the system's", Screen::DpiOfMonitor(primary),
          Screen::SystemDpi());

    if (failures == 0) {
        std::printf("the window's sizing and placement hold in every case\n");
    }
    return failures == 0 ? 0 : 1;
}
