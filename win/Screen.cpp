/*
 * Turns DPI and monitor facts into window sizes, with a fallback wherever Windows cannot answer.
 * Fit works down from the wanted scale, asking FrameFor for the outer size at each step. Nothing
 * is kept between calls but the looked-up function pointers.
 */
#include "win/Screen.h"

#include <algorithm>

namespace {

constexpr int CanvasWidth = 640;
constexpr int CanvasHeight = 480;

// Functions of Windows 10 1607 and later, taken where they exist: the
// program also starts on older systems, with one DPI for every monitor.
template <typename Function>
Function User32(const char* name) {
    // A missing export stays null through both casts, so callers must test the result before
    // calling it.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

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

}  // namespace Screen
