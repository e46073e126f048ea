#include "app/FrameHints.h"

#include <SDL_syswm.h>

namespace {

// The Motif window manager hints, as window managers still read them.
constexpr unsigned long MwmHintsFunctions = 1L << 0;
constexpr unsigned long MwmHintsDecorations = 1L << 1;
constexpr unsigned long MwmFuncMove = 1L << 2;
constexpr unsigned long MwmFuncClose = 1L << 5;
constexpr unsigned long MwmDecorBorder = 1L << 1;
constexpr unsigned long MwmDecorTitle = 1L << 3;
constexpr unsigned long MwmDecorMenu = 1L << 4;

struct MotifWmHints {
    unsigned long Flags;
    unsigned long Functions;
    unsigned long Decorations;
    long InputMode;
    unsigned long StatusBits;  // "status"; Xlib takes the name Status for a macro
};

}  // namespace

void KeepMoveAndCloseOnly(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    const MotifWmHints hints{MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove | MwmFuncClose,
                             MwmDecorBorder | MwmDecorTitle | MwmDecorMenu, 0, 0};
    // Format 32 properties are arrays of longs in Xlib.
    XChangeProperty(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hints), sizeof(hints) / sizeof(long));
}
