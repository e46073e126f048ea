#include "win/Screen.h"

#include <algorithm>

namespace {

constexpr int CanvasWidth = 640;
constexpr int CanvasHeight = 480;

// Functions of Windows 10 1607 and later, taken where they exist: the
// program also starts on older systems, with one DPI for every monitor.
template <typename Function>
Function User32(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
// shcore.dll's, with 0 for MDT_EFFECTIVE_DPI.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

MONITORINFO InfoOf(HMONITOR monitor) {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is set first.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) {
        info.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        info.rcWork = info.rcMonitor;
    }
    return info;
}

}  // namespace

namespace Screen {

int SystemDpi() {
    int dpi = 96;
    if (HDC screen = GetDC(nullptr)) {
        dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

int DpiOf(HWND window) {
    static const auto getDpiForWindow = User32<GetDpiForWindowFunction>("GetDpiForWindow");
    // 0 stands for both a missing function and a failed call.
    const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

int DpiOfMonitor(HMONITOR monitor) {
    // From the system folder only; the library stays loaded for the
    // program's life, as user32's functions do.
    static const auto getDpiForMonitor = [] {
        const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(reinterpret_cast<void (*)()>(
                            GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0, y = 0;
    if (getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, 0, &x, &y)) && x > 0) {
        return static_cast<int>(x);
    }
    return SystemDpi();
}

int ScaleAt(int dpi) {
    // Whole division: 144 gives 1, 192 gives 2.
    return std::max(1, dpi / 96);
}

SIZE FrameFor(int scale, DWORD style, int dpi) {
    static const auto adjustForDpi =
        User32<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, CanvasWidth * scale, CanvasHeight * scale};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi))) {
        AdjustWindowRectEx(&frame, style, FALSE, 0);
    }
    // The adjusted left and top are usually negative, so the size is the difference of the edges.
    return {frame.right - frame.left, frame.bottom - frame.top};
}

RECT WorkArea(HMONITOR monitor) {
    return InfoOf(monitor).rcWork;
}

RECT Whole(HMONITOR monitor) {
    return InfoOf(monitor).rcMonitor;
}

int Fit(int wanted, const RECT& work, DWORD style, int dpi) {
    int scale = std::max(1, wanted);
    // Scale 1 is returned untested, even if its frame exceeds the work area. In a 1920 x 1040
    // area, 3 fails on its 1440 client height, then 2 needs 960 plus the frame.
    while (scale > 1) {
        const SIZE frame = FrameFor(scale, style, dpi);
        if (frame.cx <= work.right - work.left && frame.cy <= work.bottom - work.top) {
            break;
        }
        --scale;
    }
    return scale;
}

POINT Within(SIZE frame, const RECT& work, POINT wanted) {
    // The far edge first, then the near one: a window larger than the work
    // area ends at its near edge (std::clamp cannot take a low bound above
    // its high one).
    const auto keep = [](LONG at, LONG size, LONG from, LONG to) {
        return std::max(from, std::min(at, to - size));
    };
    return {keep(wanted.x, frame.cx, work.left, work.right),
            keep(wanted.y, frame.cy, work.top, work.bottom)};
}

POINT Centred(SIZE frame, const RECT& work) {
    return Within(frame, work,
                  {work.left + (work.right - work.left - frame.cx) / 2,
                   work.top + (work.bottom - work.top - frame.cy) / 2});
}

}  // namespace Screen
