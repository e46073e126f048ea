// window_facts.exe: what Windows itself says of the game's window, for the
// Wine tests: its caption, client area, frame style and close box, one
// "name value" line each; exit status 1 when there is no such window.
#include <windows.h>

#include <cstdio>

int main() {
    HWND window = FindWindowW(L"HekiraPlaneMainForm", nullptr);
    if (!window) {
        std::fputs("no window of class HekiraPlaneMainForm\n", stderr);
        return 1;
    }
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, utf8, sizeof utf8, nullptr, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    TITLEBARINFO bar{};
    bar.cbSize = sizeof bar;
    GetTitleBarInfo(window, &bar);
    // The close box is the caption bar's last button, at its right end.
    const RECT& title = bar.rcTitleBar;
    const LONG button = GetSystemMetrics(SM_CXSIZE);
    RECT frame{};
    GetWindowRect(window, &frame);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("caption %s\n", utf8);
    std::printf("client %ldx%ld\n", client.right - client.left, client.bottom - client.top);
    std::printf("origin %ld %ld\n", origin.x, origin.y);
    std::printf("sizable %d\n", (style & WS_THICKFRAME) != 0);
    std::printf("maximizebox %d\n", (style & WS_MAXIMIZEBOX) != 0);
    std::printf("minimizebox %d\n", (style & WS_MINIMIZEBOX) != 0);
    std::printf("sysmenu %d\n", (style & WS_SYSMENU) != 0);
    // The window's centre against the work area's, doubled to stay whole.
    std::printf("offcentre %ld %ld\n", (frame.left + frame.right) - (work.left + work.right),
                (frame.top + frame.bottom) - (work.top + work.bottom));
    std::printf("closebox %ld %ld\n", title.right - button / 2, (title.top + title.bottom) / 2);
    // The caption bar's size: 0 0 without one (full screen).
    const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    std::printf("caption_bar %ld %ld\n", captioned ? title.right - title.left : 0L,
                captioned ? title.bottom - title.top : 0L);
    // The text colour of controls this session gives, as #RRGGBB.
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    std::printf("btntext #%02X%02X%02X\n", GetRValue(text), GetGValue(text), GetBValue(text));
    // ...and of windows, which the labels must not take.
    const COLORREF window_text = GetSysColor(COLOR_WINDOWTEXT);
    std::printf("windowtext #%02X%02X%02X\n", GetRValue(window_text), GetGValue(window_text),
                GetBValue(window_text));
    return 0;
}
