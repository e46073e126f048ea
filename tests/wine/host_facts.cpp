// host_facts.exe: what the game's own window says of itself from inside its
// process, for the Wine tests: the host runs a few ticks and prints "name
// value" lines. (Another process cannot see a window's input context.)
#include <windows.h>
// after windows.h
#include <imm.h>

#include <cstdio>

#include "win/Host.h"

int main() {
    bool seen = false;
    HostOptions options;
    options.Seed = 1;
    options.TickLimit = 3;
    options.OnTick = [&] {
        HWND window = FindWindowW(L"HekiraPlaneMainForm", nullptr);
        if (seen || !window) {
            return;
        }
        seen = true;
        HIMC context = ImmGetContext(window);
        std::printf("input-context %s\n", context ? "attached" : "none");
        if (context) {
            ImmReleaseContext(window, context);
        }
    };
    const int status = RunHost(options);
    return seen ? status : 1;
}
