// The yardstick for the desktop benchmark: the least an SDL2 program can do to
// show a 640 x 480 window and keep a 60 ms tick. It presents one white frame
// through the window surface, presents it again when the window system asks,
// wakes on the game's 60 ms grid (taking the keys that came, as the game does,
// and doing nothing with them), and ends when the window is closed.
//
//   bare_window [--square]   with --square, each tick also changes a 16 x 16
//                            square in the corner and shows just that: the
//                            least a game whose picture moves pays a tick.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/TickClock.h"

namespace {

bool Present(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255)) ||
        SDL_UpdateWindowSurface(window)) {
        std::fprintf(stderr, "bare_window: cannot present (%s)\n", SDL_GetError());
        return false;
    }
    return true;
}

// False when the program ends with it.
bool Handle(SDL_Window* window, const SDL_Event& event, bool& presented) {
    if (event.type == SDL_QUIT) {
        return false;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        presented = Present(window);
    }
    return presented;
}

// The corner square, in the other of two greys each time, shown alone.
bool ShowSquare(SDL_Window* window, int tick) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const Uint8 grey = tick % 2 ? 96 : 160;
    const SDL_Rect square{0, 0, 16, 16};
    if (!surface || SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, grey, grey, grey)) ||
        SDL_UpdateWindowSurfaceRects(window, &square, 1)) {
        std::fprintf(stderr, "bare_window: cannot present (%s)\n", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool square = argc == 2 && std::strcmp(argv[1], "--square") == 0;
    if (argc > 1 && !square) {
        std::fprintf(stderr, "usage: bare_window [--square]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An X display or nothing: SDL would otherwise fall back to a driver that
    // shows nothing, and wait there for ever.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: cannot open the display (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    if (!window) {
        std::fprintf(stderr, "bare_window: cannot create the window (%s)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    bool presented = Present(window);
    TickClock clock(TickClock::Clock::now(), std::chrono::milliseconds(60));
    int ticks = 0;
    SDL_Event event;
    // The game's loop without the game: the events, then the tick when due.
    while (presented) {
        bool open = true;
        while (open && SDL_PollEvent(&event)) {
            open = Handle(window, event, presented);
        }
        if (!open) {
            break;
        }
        const auto now = TickClock::Clock::now();
        if (clock.Due(now)) {
            clock.Ticked(now);
            if (square) {
                presented = ShowSquare(window, ++ticks);
            }
            continue;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(clock.Remaining(now));
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) &&
            !Handle(window, event, presented)) {
            break;
        }
    }
    SDL_Quit();
    return presented ? 0 : 1;
}
