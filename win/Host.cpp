#include "win/Host.h"

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "host/KeyRecord.h"
#include "host/Playback.h"
#include "host/TickClock.h"
#include "shell/GameCore.h"
#include "win/Frame.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr wchar_t WindowClass[] = L"HekiraPlaneMainForm";
// A fixed single-line frame with a caption and the close box only.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr UINT_PTR MoveTimer = 1;  // ticks while Windows moves the window in a loop of its own

std::wstring Wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1) {
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    }
    return wide;
}

// Windows' shift mask: 1 Shift, 2 Ctrl, 4 Alt.
int32_t ShiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

class Host {
public:
    explicit Host(const HostOptions& options)
        : options_(options), clock_(TickClock::Clock::now(), Period()) {}

    ~Host() {
        HekiraOnRepaint(nullptr, nullptr);
        if (timer_) {
            CloseHandle(timer_);
        }
        Frame::Close();
    }

    int Run() {
        HekiraStart(options_.Seed);
        std::string error;
        if (!Frame::Open(error)) {
            return Fail(error);
        }
        // The high-resolution timer keeps to the period within a millisecond;
        // Windows before 10 1803 lacks it, and its plain timer follows the
        // system tick instead.
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
        if (!timer_) {
            timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        if (!timer_) {
            return Fail("cannot create the tick timer (error " + std::to_string(GetLastError()) +
                        ")");
        }
        if (!CreateMainWindow(error)) {
            return Fail(error);
        }
        HekiraOnRepaint([](void* host) { static_cast<Host*>(host)->Present(); }, this);
        clock_ = TickClock(TickClock::Clock::now(), Period());
        ShowWindow(window_, SW_SHOW);
        Present();
        const int status = Loop();
        if (options_.Record) {
            options_.Record->End(ticks_);
        }
        return status;
    }

private:
    // A record played out stays on its last frame until the viewer is done.
    bool Ended() const { return !options_.Watch && HekiraEnded(); }

    std::chrono::microseconds Period() const {
        return options_.Watch ? options_.Watch->Period()
                              : std::chrono::milliseconds(HekiraTickInterval());
    }

    // Watching: the viewer's keys steer the playback and never reach the game.
    void Steer(bool down, int32_t key) {
        if (!down) {
            return;
        }
        switch (options_.Watch->Press(static_cast<int16_t>(key))) {
            case Playback::Control::Quit:
                DestroyWindow(window_);
                break;
            case Playback::Control::Speed:
                clock_ = TickClock(TickClock::Clock::now(), Period());
                break;
            case Playback::Control::Stepped:
                if (HekiraChanges() != shown_) {
                    Present();
                }
                break;
            case Playback::Control::Paused:
            case Playback::Control::None:
                break;
        }
    }

    int Fail(const std::string& message) {
        Complain("hekiraplane", message);
        return 1;
    }

    bool CreateMainWindow(std::string& error) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Host::Procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = WindowClass;
        if (!RegisterClassExW(&windowClass)) {
            error =
                "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        // The frame lies outside the 640 x 480 client area; the window is
        // centred in the work area (the screen less the task bar).
        RECT frame{0, 0, HekiraCanvasWidth, HekiraCanvasHeight};
        AdjustWindowRectEx(&frame, WindowStyle, FALSE, 0);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const int x = work.left + (work.right - work.left - width) / 2;
        const int y = work.top + (work.bottom - work.top - height) / 2;
        window_ = CreateWindowExW(0, WindowClass, Wide(HekiraCaption()).c_str(), WindowStyle, x, y,
                                  width, height, nullptr, nullptr, instance, this);
        if (!window_) {
            error = "cannot create the window (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        return true;
    }

    int Loop() {
        for (;;) {
            // Every waiting message before the tick: a tap that is over by
            // then is never seen.
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    return 0;
                }
                DispatchMessageW(&message);
                if (Ended()) {
                    return 0;
                }
            }
            if (TickIfDue()) {
                if (Ended() || limitReached_) {
                    DestroyWindow(window_);
                    return 0;
                }
                continue;
            }
            // Sleep until the deadline or a message, whichever comes first.
            const auto remaining = clock_.Remaining(TickClock::Clock::now());
            LARGE_INTEGER due;
            due.QuadPart = -std::max<LONGLONG>(
                1, std::chrono::ceil<std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>>(
                       remaining)
                       .count());
            SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
            MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }

    // Runs the tick when it is due; true when it ran.
    bool TickIfDue() {
        const auto now = TickClock::Clock::now();
        if (!clock_.Due(now) || Ended()) {
            return false;
        }
        clock_.Ticked(now);
        if (options_.OnTick) {
            options_.OnTick();
        }
        if (!options_.Watch) {
            HekiraTick();
        } else if (options_.Watch->Playing()) {
            options_.Watch->Next();
        }
        ++ticks_;
        if (Ended()) {
            return true;
        }
        // A tick that changed nothing shows nothing: the idle title costs no copy.
        if (HekiraChanges() != shown_) {
            Present();
        }
        limitReached_ = options_.TickLimit > 0 && ticks_ >= options_.TickLimit;
        return true;
    }

    void Present() {
        if (!window_) {
            return;
        }
        Compose();
        if (HDC dc = GetDC(window_)) {
            Show(dc);
            ReleaseDC(window_, dc);
        }
    }

    void Compose() {
        shown_ = HekiraChanges();
        pixels_ = Frame::Paint();
    }

    void Show(HDC dc) const {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = HekiraCanvasWidth;
        info.bmiHeader.biHeight = -HekiraCanvasHeight;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, HekiraCanvasWidth, HekiraCanvasHeight, 0, 0, 0,
                          HekiraCanvasHeight, pixels_, &info, DIB_RGB_COLORS);
    }

    void Key(bool down, WPARAM code) {
        const auto key = static_cast<int32_t>(code & 0xFF);
        if (options_.Watch) {
            Steer(down, key);
            return;
        }
        if (options_.Record) {
            options_.Record->Key(ticks_ + 1, down, static_cast<int16_t>(key));
        }
        held_[static_cast<size_t>(key)] = down;
        if (down) {
            HekiraKeyDown(key, ShiftState());  // an auto-repeat is a key-down like a first press
        } else {
            HekiraKeyUp(key, ShiftState());
        }
    }

    // A key held as the window loses the keyboard would stay held while the
    // player is elsewhere: it goes up now.
    void ReleaseHeldKeys() {
        for (size_t key = 0; key < held_.size(); ++key) {
            if (held_[key]) {
                Key(false, key);
            }
        }
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_KEYDOWN:
            case WM_KEYUP:
                Key(message == WM_KEYDOWN, wParam);
                return 0;
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
                // Keys with Alt held, and F10: the game sees them too, and
                // Windows does not take Alt or F10 into a menu of the window,
                // which would swallow the next key. Alt+F4 still closes.
                Key(message == WM_SYSKEYDOWN, wParam);
                if (message == WM_SYSKEYDOWN && wParam == VK_F4) {
                    break;
                }
                return 0;
            case WM_SYSCHAR:
                return 0;  // no beep for Alt and a letter
            case WM_KILLFOCUS:
                ReleaseHeldKeys();
                break;
            case WM_ACTIVATE:
                if (LOWORD(wParam) == WA_INACTIVE) {
                    ReleaseHeldKeys();
                }
                break;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window_, &paint);
                if (dc) {
                    if (!pixels_ || HekiraChanges() != shown_) {
                        Compose();
                    }
                    Show(dc);
                }
                EndPaint(window_, &paint);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;  // the client image covers it all
            case WM_ENTERSIZEMOVE:
                // Windows moves the window in a loop of its own: ticks go on
                // through a coarse timer meanwhile.
                SetTimer(window_, MoveTimer, USER_TIMER_MINIMUM, nullptr);
                return 0;
            case WM_EXITSIZEMOVE:
                KillTimer(window_, MoveTimer);
                return 0;
            case WM_TIMER:
                if (wParam == MoveTimer && TickIfDue() && (Ended() || limitReached_)) {
                    DestroyWindow(window_);
                }
                return 0;
            case WM_CLOSE:
                if (options_.Record) {
                    options_.Record->Close(ticks_ + 1);
                }
                DestroyWindow(window_);
                return 0;
            case WM_DESTROY:
                window_ = nullptr;
                PostQuitMessage(0);
                return 0;
            default:
                break;
        }
        return DefWindowProcW(window_, message, wParam, lParam);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            auto* host = static_cast<Host*>(create->lpCreateParams);
            host->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
        }
        auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!host || !host->window_) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return host->Handle(message, wParam, lParam);
    }

    const HostOptions& options_;
    TickClock clock_;
    HANDLE timer_ = nullptr;
    HWND window_ = nullptr;
    const uint32_t* pixels_ = nullptr;
    uint32_t shown_ = 0;
    int64_t ticks_ = 0;
    bool limitReached_ = false;
    std::array<bool, 256> held_{};
};

}  // namespace

int RunHost(const HostOptions& options) {
    Host host(options);
    return host.Run();
}

void Complain(const char* program, const std::string& message) {
    const std::string line = std::string(program) + ": " + message + "\n";
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error && error != INVALID_HANDLE_VALUE &&
        WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
        return;
    }
    MessageBoxW(nullptr, Wide(message.c_str()).c_str(), L"HekiraPlane", MB_OK | MB_ICONERROR);
}
