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

}  // namespace Screen
