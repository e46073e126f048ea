#include "win/Controllers.h"

#include <windows.h>
// after windows.h
#include <xinput.h>

#ifndef LOAD_LIBRARY_SEARCH_APPLICATION_DIR
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#endif
#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

// XInput's buttons in the standard layout.
constexpr struct {
    WORD XInput;
    uint32_t Bit;
} Buttons[] = {
    {XINPUT_GAMEPAD_A, Pad::South},
    {XINPUT_GAMEPAD_B, Pad::East},
    {XINPUT_GAMEPAD_X, Pad::West},
    {XINPUT_GAMEPAD_Y, Pad::North},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, Pad::LeftShoulder},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, Pad::RightShoulder},
    {XINPUT_GAMEPAD_BACK, Pad::Back},
    {XINPUT_GAMEPAD_START, Pad::Start},
    {XINPUT_GAMEPAD_LEFT_THUMB, Pad::LeftStick},
    {XINPUT_GAMEPAD_RIGHT_THUMB, Pad::RightStick},
    {XINPUT_GAMEPAD_DPAD_UP, Pad::DpadUp},
    {XINPUT_GAMEPAD_DPAD_DOWN, Pad::DpadDown},
    {XINPUT_GAMEPAD_DPAD_LEFT, Pad::DpadLeft},
    {XINPUT_GAMEPAD_DPAD_RIGHT, Pad::DpadRight},
};

// From the program's own folder or the system's, never the current folder
// or PATH; a Windows 7 without the search flags takes the name as it is.
HMODULE LoadSystemLibrary(const wchar_t* name) {
    HMODULE library = LoadLibraryExW(
        name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library && GetLastError() == ERROR_INVALID_PARAMETER) {
        library = LoadLibraryW(name);
    }
    return library;
}

}  // namespace

Controllers::Controllers() {
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
        HMODULE library = LoadSystemLibrary(name);
        if (!library) {
            continue;
        }
        FARPROC found = GetProcAddress(library, "XInputGetState");
        if (found) {
            // Kept loaded for the program's life: Wine's XInput runs a
            // thread of its own, which unloading it at exit would leave
            // running into code no longer there.
            getState_ = reinterpret_cast<GetState>(reinterpret_cast<void*>(found));
            return;
        }
        FreeLibrary(library);
    }
}

Gamepads::Events Controllers::Read(int slot, Pad::Use use) {
    if (!getState_ || slot < 0 || slot >= Slots) {
        return {};
    }
    XINPUT_STATE state{};
    const bool connected = getState_(static_cast<DWORD>(slot), &state) == ERROR_SUCCESS;
    const bool was = connected_[slot];
    connected_[slot] = connected;
    if (!connected) {
        return was ? merged_.Gone(slot) : Gamepads::Events{};
    }
    Pad::State pad;
    for (const auto& button : Buttons) {
        if (state.Gamepad.wButtons & button.XInput) {
            pad.Buttons |= button.Bit;
        }
    }
    // XInput's stick is positive up.
    pad.StickY = -static_cast<int32_t>(state.Gamepad.sThumbLY);
    return merged_.Read(slot, pad, use);
}

Gamepads::Events Controllers::LetGo() {
    for (bool& connected : connected_) {
        connected = false;
    }
    return merged_.AllGone();
}
