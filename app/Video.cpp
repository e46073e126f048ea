#include "app/Video.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/X11Errors.h"
#include "platform/canvas_size.h"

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

// A whole scale from 1 to 16 in `text`, or nothing.
std::optional<int> ScaleIn(const char* text) {
    if (!text) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long scale = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || scale < 1 || scale > 16) {
        return std::nullopt;
    }
    return static_cast<int>(scale);
}

// Xft.dpi among the X server's resources, as desktops set it for their scale.
std::optional<double> XftDpi() {
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        return std::nullopt;
    }
    std::optional<double> dpi;
    if (const char* resources = XResourceManagerString(x)) {
        const std::string_view all = resources;
        constexpr std::string_view Name = "Xft.dpi:";
        for (size_t at = 0; at < all.size();) {
            const size_t end = std::min(all.find('\n', at), all.size());
            const std::string_view line = all.substr(at, end - at);
            if (line.starts_with(Name)) {
                const std::string value(line.substr(Name.size()));
                char* stop = nullptr;
                const double read = std::strtod(value.c_str(), &stop);
                if (stop != value.c_str() && read > 0) {
                    dpi = read;
                }
            }
            at = end + 1;
        }
    }
    XCloseDisplay(x);
    return dpi;
}

int DesktopScale() {
    if (const auto scale = ScaleIn(std::getenv("GDK_SCALE"))) {
        return *scale;
    }
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
        if (const auto dpi = XftDpi()) {
            return std::clamp(static_cast<int>(*dpi / 96), 1, 16);
        }
    }
    return 1;
}

}  // namespace

int Video::WantedScale(int asked) const {
    return asked > 0 ? asked : DesktopScale();
}

std::optional<SDL_Rect> Video::UsableArea() const {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return std::nullopt;
    }
    return usable;
}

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
