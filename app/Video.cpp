#include "app/Video.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

#include "app/X11Errors.h"

namespace {

// SDL's drivers that show nothing on any screen. SDL falls back to them when
// there is no display, and the game would then run unseen.
bool ShowsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The drivers worth trying, in SDL's order, as a value for SDL_VIDEODRIVER.
std::string VisibleDrivers() {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view driver = SDL_GetVideoDriver(i);
        if (ShowsNothing(driver)) {
            continue;
        }
        // Without a compositor that has announced itself, libwayland can only
        // fail, and it says so on stderr.
        if (driver == "wayland" && !std::getenv("WAYLAND_DISPLAY")) {
            continue;
        }
        if (!drivers.empty()) {
            drivers += ',';
        }
        drivers += driver;
    }
    return drivers;
}

// SDL_Quit clears every hint, so each attempt sets its own.
bool InitVideo(const char* drivers, bool xrandr, std::string& why) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the game's own, app/Signals.h
    if (drivers) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    }
    if (!xrandr) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        return true;
    }
    why = SDL_GetError();
    SDL_Quit();
    return false;
}

std::string NoDisplay(const std::string& why) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        return "cannot open a display: DISPLAY is not set. Start the game from a desktop "
               "session, or under a virtual X server (xvfb-run hekiraplane, from the package "
               "xvfb)";
    }
    // SDL's own words name only the drivers it tried: ask the X server itself.
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        return std::string("cannot open the display ") + display +
               ": no X server answers there, or it refused the connection. Check DISPLAY, or "
               "start the game under a virtual X server (xvfb-run hekiraplane). SDL says: " +
               why;
    }
    XCloseDisplay(x);
    return std::string("cannot open the display ") + display +
           ": its X server answers, but SDL cannot use it. Try another X server, or Xvfb "
           "(xvfb-run hekiraplane). SDL says: " +
           why;
}

}  // namespace

std::unique_ptr<Video> Video::Open(std::string& error) {
    IgnoreLateWakeups();
    ExplainLostDisplay();
    // A driver the player chose is taken as it is, even one that shows nothing.
    if (const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        std::string why;
        if (!InitVideo(nullptr, true, why)) {
            error = std::string("cannot open a display with SDL_VIDEODRIVER=") + chosen +
                    ": unset it, or name a driver that SDL has. SDL says: " + why;
            return nullptr;
        }
    } else {
        const std::string drivers = VisibleDrivers();
        std::string why = "SDL has no driver for it";
        // Some headless X servers have no XRandR outputs, and SDL then finds
        // no display on them; without XRandR it takes the core screen.
        if (drivers.empty() ||
            (!InitVideo(drivers.c_str(), true, why) && !InitVideo(drivers.c_str(), false, why))) {
            error = NoDisplay(why);
            return nullptr;
        }
    }
    // Keys only: no text input, no input method.
    SDL_StopTextInput();
    // A window like any other: it does not hold off the screensaver.
    SDL_EnableScreenSaver();
    return std::unique_ptr<Video>(new Video);
}

Video::~Video() {
    SDL_Quit();
}
