// What the window needs to know of the screens: their DPI, their work areas
// and the frame that Windows puts around a client area of some scale.
#pragma once

#include <windows.h>

namespace Screen {

// The DPI of the screen the program started on (96 where nothing says more).
int SystemDpi();

// The DPI of the monitor that the window is on, where Windows can tell
// (Windows 10 1607 and later); else SystemDpi().
int DpiOf(HWND window);

// The DPI of `monitor` itself, where Windows can tell (8.1 and later); else
// SystemDpi(). Under per-monitor awareness a window is made at the DPI of
// the monitor it opens on, which need not be the one the player signed in at.
int DpiOfMonitor(HMONITOR monitor);

// The desktop's own scale at `dpi`: dpi / 96, rounded down, at least 1.
int ScaleAt(int dpi);

// The size of a window whose client area is 640 x 480 times `scale`, with
// the frame of `style` at `dpi`.
SIZE FrameFor(int scale, DWORD style, int dpi);

// The work area (the monitor less the task bar) of `monitor`, and the
// monitor's whole area.
RECT WorkArea(HMONITOR monitor);
RECT Whole(HMONITOR monitor);

// The largest scale, at most `wanted` and at least 1, whose window fits `work`.
int Fit(int wanted, const RECT& work, DWORD style, int dpi);

// Where a window of size `frame` goes in `work`, nearest `wanted`: moved in
// where it would stick out; one wider or taller than the work area sits at
// its left or top edge, so that the caption stays on the screen.
POINT Within(SIZE frame, const RECT& work, POINT wanted);

// A window of size `frame` centred in `work`, kept within it as above.
POINT Centred(SIZE frame, const RECT& work);

}  // namespace Screen
