/*
 * Asks the X server and the window manager for what SDL's own calls leave out: the buttons and
 * frame of the window, its true place, and whether full screen can work. Each function that needs
 * X gets the display and window id from SDL anew and, on another video system, returns early with
 * SDL's answer or a default. The functions keep no state between calls; the frame FrameOf reads is
 * in the form MoveClientTo subtracts.
 */
#include "app/FrameHints.h"

#include <SDL_surface.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <vector>

#include "assets/Pictures.h"
#include "desktop/Icon.h"

namespace {

// The Motif window manager hints, as window managers still read them.
constexpr unsigned long MwmHintsFunctions = 1L << 0;
constexpr unsigned long MwmHintsDecorations = 1L << 1;
constexpr unsigned long MwmFuncMove = 1L << 2;
constexpr unsigned long MwmFuncClose = 1L << 5;
constexpr unsigned long MwmDecorBorder = 1L << 1;
constexpr unsigned long MwmDecorTitle = 1L << 3;
constexpr unsigned long MwmDecorMenu = 1L << 4;

// Sent to the X server as it lies in memory, so the order of the fields is the property's format
// and each must stay as wide as a long: the element count is the struct's size divided by that,
// here 5.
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
    // SDL reads the version from the struct and refuses the query if it is not filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Flags 1 | 2 = 3 marks the next two fields as set: functions 4 | 32 = 36, decorations 2 | 8 |
    // 16 = 26. The last two fields are not flagged, so their zeros say nothing.
    const MotifWmHints hints{MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove | MwmFuncClose,
                             MwmDecorBorder | MwmDecorTitle | MwmDecorMenu, 0, 0};
    // Format 32 properties are arrays of longs in Xlib.
    XChangeProperty(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hints), sizeof(hints) / sizeof(long));
}

void SetGameIcon(SDL_Window* window) {
    const Pictures& pictures = BuiltInPictures();
    // The surface below points into this vector, which must therefore outlive it.
    std::vector<unsigned char> rgba = MaskedIcon(pictures.pctPlane, pictures.pctPlaneMask, 1);
    const int width = pictures.pctPlane.Width;
    const int height = pictures.pctPlane.Height;
    // SDL copies the pixels: the surface only lends them for the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    // Without a surface the window merely goes without this icon; the caller is not told.
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

bool FullScreenManaged(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return true;  // elsewhere the system itself makes windows full screen
    }
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with type None and count 0, so the type and count
    // decide.
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && count == 1;
    // Xlib may hand back a buffer even when the test above failed, so it is freed either way.
    if (data) {
        XFree(data);
    }
    return found;
}

FrameExtents FrameOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    FrameExtents frame;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        int top = 0, left = 0, bottom = 0, right = 0;
        // SDL gives top, left, bottom, right; the frame is filled as left, right, top, bottom.
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
            frame = {left, right, top, bottom};
        }
        return frame;
    }
    Display* display = info.info.x11.display;
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Left, right, top, bottom, as longs; a frame wider than a screen is no frame.
    if (XGetWindowProperty(display, info.info.x11.window, extents, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        const auto* sides = reinterpret_cast<const long*>(data);
        // Each side is judged alone: 4, 4, 28, 5000 gives 4, 4, 28, 0.
        const auto side = [&](int i) {
            return sides[i] >= 0 && sides[i] < 4096 ? int(sides[i]) : 0;
        };
        frame = {side(0), side(1), side(2), side(3)};
    }
    if (data) {
        XFree(data);
    }
    return frame;
}

void MoveClientTo(SDL_Window* window, int x, int y, const FrameExtents& frame) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_SetWindowPosition(window, x, y);
        return;
    }
    Display* display = info.info.x11.display;
    // For a client area at 100, 80 inside a frame 4 wide at the left and 28 high at the top, this
    // asks for 96, 52.
    XMoveWindow(display, info.info.x11.window, x - frame.Left, y - frame.Top);
    // Xlib buffers requests; the flush sends the move now but does not wait until it is done.
    XFlush(display);
}

SDL_Point ClientOrigin(SDL_Window* window) {
    SDL_Point origin{0, 0};
    SDL_GetWindowPosition(window, &origin.x, &origin.y);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return origin;
    }
    Display* display = info.info.x11.display;
    ::Window child = 0;
    int x = 0, y = 0;
    // Translates the client area's own corner, 0, 0, to root window coordinates; if that fails,
    // SDL's position from above stands.
    if (XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &x,
                              &y, &child)) {
        origin = {x, y};
    }
    return origin;
}
