#include "win/Host.h"

#include <windows.h>
// after windows.h
#include <imm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/KeyRecord.h"
#include "host/Playback.h"
#include "host/TickClock.h"
#include "shell/GameCore.h"
#include "win/Console.h"
#include "win/Controllers.h"
#include "win/Frame.h"
#include "win/Screen.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

constexpr wchar_t WindowClass[] = L"HekiraPlaneMainForm";
// A fixed single-line frame with a caption and the close box only.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
// Full screen: no frame at all, over the whole monitor.
constexpr DWORD FullScreenStyle = WS_POPUP;
// Ticks while Windows runs a loop of its own: moving the window, its menu.
constexpr UINT_PTR LoopTimer = 1;

std::wstring Wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1) {
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
    }
    return wide;
}

// A key-down that Windows repeats while the key is held.
bool Repeated(LPARAM lParam) {
    return (lParam & (1 << 30)) != 0;
}

// Says `message` on stderr, or the starter's console, where there is one; a
// note, not worth a message box.
void Note(const std::string& message) {
    WriteStandard(STD_ERROR_HANDLE, "hekiraplane: " + message + "\n");
}

// Where the picture lies in the client area.
struct Placement {
    int Scale = 1, Left = 0, Top = 0;
};

class Host {
public:
    explicit Host(const HostOptions& options)
        : options_(options), clock_(TickClock::Clock::now(), Period()) {}

    ~Host() {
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
        DetachInputMethod();
        FollowSystemColours();
        // "Repaint now" in a scene's Update is left to the present after the
        // tick, which shows all that it would have: one present a tick.
        HekiraOnRepaint(nullptr, nullptr);
        clock_ = TickClock(TickClock::Clock::now(), Period());
        ShowState();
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
    void Steer(bool down, int32_t key, bool repeat) {
        if (!down) {
            return;
        }
        switch (options_.Watch->Press(static_cast<int16_t>(key), repeat)) {
            case Playback::Control::Quit:
                DestroyWindow(window_);
                return;
            case Playback::Control::Speed:
            case Playback::Control::Seeking:
                clock_ = TickClock(TickClock::Clock::now(), Period());
                timerSet_ = false;  // a deadline of the new period
                [[fallthrough]];
            case Playback::Control::Stepped:
                if (HekiraChanges() != shown_) {
                    Present();
                }
                break;
            case Playback::Control::Paused:
            case Playback::Control::None:
                break;
        }
        ShowState();
    }

    // Watching, the title bar says where the playback is; the picture
    // stays the game's.
    void ShowState() {
        if (!options_.Watch || !window_) {
            return;
        }
        const std::string caption = std::string(HekiraCaption()) + " - " + options_.Watch->Status();
        if (caption != caption_) {
            caption_ = caption;
            SetWindowTextW(window_, Wide(caption.c_str()).c_str());
        }
    }

    // A slice of a seek between two looks at the messages, so that a key
    // can stop it; true while there is one.
    bool SeekSlice() {
        if (!options_.Watch || !options_.Watch->Seeking()) {
            return false;
        }
        if (options_.Watch->Continue(Playback::Slice)) {
            clock_ = TickClock(TickClock::Clock::now(), Period());
            timerSet_ = false;
        }
        if (HekiraChanges() != shown_) {
            Present();
        }
        ShowState();
        return true;
    }

    int Fail(const std::string& message) {
        Complain("hekiraplane", message);
        return 1;
    }

    bool CreateMainWindow(std::string& error) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // One device context for the window's whole life: no GetDC a present.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = &Host::Procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(instance, L"HEKIRAPLANE");
        windowClass.lpszClassName = WindowClass;
        if (!RegisterClassExW(&windowClass)) {
            error =
                "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        // Centred in the work area (the screen less the task bar) of the main
        // monitor, at a scale whose window fits it.
        // The window is made at that monitor's DPI, and no WM_DPICHANGED
        // follows: it is sized at that DPI from the start.
        const HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
        const RECT work = Screen::WorkArea(monitor);
        const int dpi = Screen::DpiOfMonitor(monitor);
        scale_ = ChooseScale(work, dpi);
        const SIZE frame = Screen::FrameFor(scale_, WindowStyle, dpi);
        const POINT at = Screen::Centred(frame, work);
        window_ = CreateWindowExW(0, WindowClass, Wide(HekiraCaption()).c_str(), WindowStyle, at.x,
                                  at.y, frame.cx, frame.cy, nullptr, nullptr, instance, this);
        if (!window_) {
            error = "cannot create the window (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        dc_ = GetDC(window_);
        Place();
        return true;
    }

    // The scale asked for, or the monitor's, lowered to what fits `work`; an
    // asked scale that is lowered is said once.
    int ChooseScale(const RECT& work, int dpi) {
        const int wanted = options_.Scale > 0 ? options_.Scale : Screen::ScaleAt(dpi);
        const int scale = Screen::Fit(wanted, work, WindowStyle, dpi);
        if (options_.Scale > 0 && scale < options_.Scale && !saidLowered_) {
            saidLowered_ = true;
            const SIZE frame = Screen::FrameFor(options_.Scale, WindowStyle, dpi);
            Note("--scale " + std::to_string(options_.Scale) + ": a " + std::to_string(frame.cx) +
                 " x " + std::to_string(frame.cy) + " window does not fit the " +
                 std::to_string(work.right - work.left) + " x " +
                 std::to_string(work.bottom - work.top) + " work area; opened at --scale " +
                 std::to_string(scale));
        }
        return scale;
    }

    // Keys arrive as keys, not as an input method's text: with a Japanese
    // IME on, Space would come as VK_PROCESSKEY and never start a game.
    void DetachInputMethod() { ImmAssociateContextEx(window_, nullptr, 0); }

    // The score and distance are in the system's text colour for controls.
    void FollowSystemColours() { Frame::SetButtonText(GetSysColor(COLOR_BTNTEXT)); }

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
            if (SeekSlice()) {
                continue;
            }
            if (TickIfDue()) {
                if (Ended() || limitReached_) {
                    DestroyWindow(window_);
                    return 0;
                }
                continue;
            }
            // Sleep until the deadline or a message, whichever comes first.
            // The timer stays set for the deadline while messages come and
            // go (a held key repeats 25 times a second).
            if (!timerSet_) {
                SetTimerForDeadline();
            }
            if (MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT,
                                            MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
                timerSet_ = false;
            }
        }
    }

    void SetTimerForDeadline() {
        const auto remaining = clock_.Remaining(TickClock::Clock::now());
        LARGE_INTEGER due;
        due.QuadPart = -std::max<LONGLONG>(
            1,
            std::chrono::ceil<std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>>(remaining)
                .count());
        timerSet_ = SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != 0;
    }

    // Runs the tick when it is due; true when it ran.
    bool TickIfDue() {
        const auto now = TickClock::Clock::now();
        if (!clock_.Due(now) || Ended()) {
            return false;
        }
        clock_.Ticked(now);
        timerSet_ = false;  // the next deadline is another
        ReadControllers();
        if (Ended() || !window_) {
            return true;
        }
        if (options_.OnTick) {
            options_.OnTick();
        }
        if (!options_.Watch) {
            HekiraTick();
        } else if (options_.Watch->Playing()) {
            options_.Watch->Next();
            ShowState();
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

    // Shows what changed since the last present.
    void Present() {
        shown_ = HekiraChanges();
        for (const Frame::Area& area : Frame::Update()) {
            Show(area);
        }
    }

    // Sends `area` of the client image, scaled, to the window.
    void Show(const Frame::Area& area) {
        if (!dc_ || area.Width <= 0 || area.Height <= 0) {
            return;
        }
        const int scale = place_.Scale;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const int x = place_.Left + area.Left * scale, y = place_.Top + area.Top * scale;
        if (scale == 1) {
            // The area's rows, out of the whole image's width: a top-down
            // DIB of just those rows, read from the area's left edge.
            info.bmiHeader.biWidth = HekiraCanvasWidth;
            info.bmiHeader.biHeight = -area.Height;
            SetDIBitsToDevice(dc_, x, y, area.Width, area.Height, area.Left, 0, 0, area.Height,
                              Frame::Pixels() + area.Top * HekiraCanvasWidth, &info,
                              DIB_RGB_COLORS);
            return;
        }
        ScaleArea(area, scale);
        info.bmiHeader.biWidth = area.Width * scale;
        info.bmiHeader.biHeight = -area.Height * scale;
        SetDIBitsToDevice(dc_, x, y, area.Width * scale, area.Height * scale, 0, 0, 0,
                          area.Height * scale, scaled_.data(), &info, DIB_RGB_COLORS);
    }

    // The area into scaled_, each pixel `scale` times across, each row
    // `scale` times down: nearest neighbour, as the picture's pixels are
    // meant to be seen.
    void ScaleArea(const Frame::Area& area, int scale) {
        const size_t width = static_cast<size_t>(area.Width) * scale;
        const uint32_t* source = Frame::Pixels() + area.Top * HekiraCanvasWidth + area.Left;
        uint32_t* target = scaled_.data();
        for (int y = 0; y < area.Height; ++y, source += HekiraCanvasWidth) {
            uint32_t* first = target;
            for (int x = 0; x < area.Width; ++x) {
                std::fill_n(target, scale, source[x]);
                target += scale;
            }
            for (int k = 1; k < scale; ++k, target += width) {
                std::copy_n(first, width, target);
            }
        }
    }

    // The whole client area: the picture, and black around it in full screen.
    void PaintWhole(HDC dc) {
        RECT client{};
        GetClientRect(window_, &client);
        const RECT picture{place_.Left, place_.Top, place_.Left + HekiraCanvasWidth * place_.Scale,
                           place_.Top + HekiraCanvasHeight * place_.Scale};
        const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        const RECT margins[] = {{client.left, client.top, client.right, picture.top},
                                {client.left, picture.bottom, client.right, client.bottom},
                                {client.left, picture.top, picture.left, picture.bottom},
                                {picture.right, picture.top, client.right, picture.bottom}};
        for (const RECT& margin : margins) {
            if (margin.left < margin.right && margin.top < margin.bottom) {
                FillRect(dc, &margin, black);
            }
        }
        shown_ = HekiraChanges();
        Frame::Update();
        Show({0, 0, HekiraCanvasWidth, HekiraCanvasHeight});
    }

    // Where the picture lies in the client area as it is now: at the
    // window's scale, or in full screen at the largest that fits, centred.
    void Place() {
        RECT client{};
        GetClientRect(window_, &client);
        const int width = client.right - client.left;
        const int height = client.bottom - client.top;
        int scale = scale_;
        if (fullScreen_) {
            scale = std::max(1, std::min(width / HekiraCanvasWidth, height / HekiraCanvasHeight));
        }
        place_ = {scale, std::max(0, (width - HekiraCanvasWidth * scale) / 2),
                  std::max(0, (height - HekiraCanvasHeight * scale) / 2)};
        if (scale > 1) {
            scaled_.resize(static_cast<size_t>(HekiraCanvasWidth) * HekiraCanvasHeight * scale *
                           scale);
        }
        InvalidateRect(window_, nullptr, FALSE);
    }

    // F11 and Alt+Enter: the whole monitor without a frame, and back.
    void SwitchFullScreen() {
        fullScreen_ = !fullScreen_;
        if (fullScreen_) {
            GetWindowRect(window_, &windowed_);
            const RECT whole = Screen::Whole(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST));
            SetWindowLongPtrW(window_, GWL_STYLE, FullScreenStyle | WS_VISIBLE);
            SetWindowPos(window_, HWND_TOP, whole.left, whole.top, whole.right - whole.left,
                         whole.bottom - whole.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        } else {
            SetWindowLongPtrW(window_, GWL_STYLE, WindowStyle | WS_VISIBLE);
            SetWindowPos(window_, nullptr, windowed_.left, windowed_.top,
                         windowed_.right - windowed_.left, windowed_.bottom - windowed_.top,
                         SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOOWNERZORDER);
        }
        Place();
    }

    // The window went to a monitor of another DPI, or the DPI changed: the
    // scale follows it unless one was asked for, and the window keeps to
    // that monitor's work area.
    void DpiChanged(int dpi, const RECT& suggested) {
        const HMONITOR monitor = MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
        const RECT work = Screen::WorkArea(monitor);
        scale_ = ChooseScale(work, dpi);
        if (fullScreen_) {
            Place();
            return;
        }
        const SIZE frame = Screen::FrameFor(scale_, WindowStyle, dpi);
        const POINT at = Screen::Within(frame, work, {suggested.left, suggested.top});
        SetWindowPos(window_, nullptr, at.x, at.y, frame.cx, frame.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        Place();
    }

    void Key(bool down, WPARAM code, bool repeat = false) {
        const auto key = static_cast<int32_t>(code & 0xFF);
        if (options_.Watch) {
            Steer(down, key, repeat);
            return;
        }
        held_[static_cast<size_t>(key)] = down;
        if (!controllers_.Keyboard(static_cast<int16_t>(key), down)) {
            return;  // a controller holds it still
        }
        if (options_.Record) {
            options_.Record->Key(ticks_ + 1, down, static_cast<int16_t>(key));
        }
        if (down) {
            HekiraKeyDown(key, ShiftState());  // an auto-repeat is a key-down like a first press
        } else {
            HekiraKeyUp(key, ShiftState());
        }
    }

    // Windows' shift mask, 1 Shift, 2 Ctrl, 4 Alt, as the window's own key
    // events left it: asking Windows (GetKeyState) costs a call to Wine's
    // server for every key repeat.
    int32_t ShiftState() const {
        return (held_[VK_SHIFT] ? 1 : 0) | (held_[VK_CONTROL] ? 2 : 0) | (held_[VK_MENU] ? 4 : 0);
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

    // Away from the window the controllers are not read, as the keyboard is
    // not: what they hold goes up, and is pressed again when the window has
    // the keyboard back.
    void LoseFocus() {
        focused_ = false;
        ReleaseHeldKeys();
        Deliver(controllers_.LetGo());
    }

    // The controllers as a tick begins: their keys come before it, as the
    // keyboard's do. Away from the window they are not read, as the
    // keyboard is not.
    void ReadControllers() {
        if (!focused_) {
            return;
        }
        const Pad::Use use = options_.Watch ? Pad::Use::Watch : Pad::Use::Play;
        for (int slot = 0; slot < Controllers::Slots; ++slot) {
            Deliver(controllers_.Read(slot, use));
        }
    }

    // A controller's keys, merged with the keyboard's already.
    void Deliver(const Gamepads::Events& events) {
        for (const Gamepads::Event& event : events) {
            if (Ended() || !window_) {
                return;
            }
            if (options_.Watch) {
                Steer(event.Down, event.Code, false);  // a controller sends edges alone
                continue;
            }
            if (options_.Record) {
                options_.Record->Key(ticks_ + 1, event.Down, event.Code);
            }
            if (event.Down) {
                HekiraKeyDown(event.Code, ShiftState());
            } else {
                HekiraKeyUp(event.Code, ShiftState());
            }
        }
    }

    // Windows runs a loop of its own while the window is moved or its menu
    // is open: ticks go on through a coarse timer meanwhile.
    void OwnLoopBegins() { SetTimer(window_, LoopTimer, USER_TIMER_MINIMUM, nullptr); }
    void OwnLoopEnds() { KillTimer(window_, LoopTimer); }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_KEYDOWN:
            case WM_KEYUP:
                Key(message == WM_KEYDOWN, wParam, Repeated(lParam));
                if (message == WM_KEYDOWN && wParam == VK_F11 && !Repeated(lParam)) {
                    SwitchFullScreen();
                }
                return 0;
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
                // Keys with Alt held, and F10: the game sees them too, and
                // Windows does not take Alt or F10 into a menu of the window,
                // which would swallow the next key. Alt+F4 still closes, and
                // Alt+Space opens the window's menu.
                Key(message == WM_SYSKEYDOWN, wParam, Repeated(lParam));
                if (message == WM_SYSKEYDOWN && !Repeated(lParam)) {
                    if (wParam == VK_RETURN) {
                        SwitchFullScreen();
                    } else if (wParam == VK_SPACE) {
                        SendMessageW(window_, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
                    }
                }
                if (message == WM_SYSKEYDOWN && wParam == VK_F4) {
                    break;
                }
                return 0;
            case WM_SYSCHAR:
                return 0;  // no beep for Alt and a letter
            case WM_SETFOCUS:
                focused_ = true;
                break;
            case WM_KILLFOCUS:
                LoseFocus();
                break;
            case WM_ACTIVATE:
                if (LOWORD(wParam) == WA_INACTIVE) {
                    LoseFocus();
                }
                break;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                if (HDC dc = BeginPaint(window_, &paint)) {
                    PaintWhole(dc);
                }
                EndPaint(window_, &paint);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;  // the client image and its margins cover it all
            case WM_SIZE:
                Place();
                return 0;
            case WM_DPICHANGED:
                DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
                return 0;
            case WM_SYSCOLORCHANGE:
                FollowSystemColours();
                Present();
                return 0;
            case WM_ENTERMENULOOP:
                // The menu's loop takes the key-ups: a key held now would stay held.
                ReleaseHeldKeys();
                OwnLoopBegins();
                return 0;
            case WM_ENTERSIZEMOVE:
                OwnLoopBegins();
                return 0;
            case WM_EXITMENULOOP:
            case WM_EXITSIZEMOVE:
                OwnLoopEnds();
                return 0;
            case WM_TIMER:
                if (wParam == LoopTimer && TickIfDue() && (Ended() || limitReached_)) {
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
                dc_ = nullptr;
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
    HDC dc_ = nullptr;  // the window's own (CS_OWNDC)
    uint32_t shown_ = 0;
    std::string caption_;  // what the title bar says while watching
    int64_t ticks_ = 0;
    bool limitReached_ = false;
    bool timerSet_ = false;  // the timer is set for the clock's deadline
    std::array<bool, 256> held_{};
    Controllers controllers_;
    bool focused_ = false;  // the window has the keyboard

    int scale_ = 1;  // of the window when not in full screen
    bool saidLowered_ = false;
    bool fullScreen_ = false;
    RECT windowed_{};  // the window's place before full screen
    Placement place_;
    std::vector<uint32_t> scaled_;  // an area of a present, scaled
};

}  // namespace

int RunHost(const HostOptions& options) {
    Host host(options);
    return host.Run();
}

void Complain(const char* program, const std::string& message) {
    if (WriteStandard(STD_ERROR_HANDLE, std::string(program) + ": " + message + "\n")) {
        return;
    }
    MessageBoxW(nullptr, Wide(message.c_str()).c_str(), L"HekiraPlane", MB_OK | MB_ICONERROR);
}
