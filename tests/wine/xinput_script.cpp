// A stand-in for XInput, for the Wine tests only: put beside the game as
// xinput1_4.dll (or xinput9_1_0.dll), it answers XInputGetState from the
// script that HEKIRA_XINPUT_SCRIPT names. The game reads the four slots once
// a tick, slot 0 first: each read of slot 0 begins read R = 1, 2, ...
//   R SLOT off                  no controller in SLOT from read R on
//   R SLOT on BUTTONS THUMB_LY  a controller: wButtons (hex) and the left
//                               stick's vertical axis (positive up)
#include <windows.h>
// after windows.h
#include <xinput.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Line {
    long Read;
    DWORD Slot;
    bool On;
    unsigned Buttons;
    int ThumbY;
};

std::vector<Line> Script;
bool Loaded = false;
long Reads = 0;

void Load() {
    Loaded = true;
    const char* path = std::getenv("HEKIRA_XINPUT_SCRIPT");
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file) {
        return;
    }
    char text[200];
    while (std::fgets(text, sizeof text, file)) {
        Line line{};
        char state[8] = {};
        if (std::sscanf(text, "%ld %lu %7s %x %d", &line.Read, &line.Slot, state, &line.Buttons,
                        &line.ThumbY) >= 3) {
            line.On = state[0] == 'o' && state[1] == 'n';
            Script.push_back(line);
        }
    }
    std::fclose(file);
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD slot, XINPUT_STATE* state) {
    if (!Loaded) {
        Load();
    }
    if (slot == 0) {
        ++Reads;
    }
    const Line* now = nullptr;
    for (const Line& line : Script) {
        if (line.Slot == slot && line.Read <= Reads) {
            now = &line;
        }
    }
    if (!now || !now->On) {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    ZeroMemory(state, sizeof *state);
    state->dwPacketNumber = static_cast<DWORD>(Reads);
    state->Gamepad.wButtons = static_cast<WORD>(now->Buttons);
    state->Gamepad.sThumbLY = static_cast<SHORT>(now->ThumbY);
    return ERROR_SUCCESS;
}
