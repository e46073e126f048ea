// The yardstick for the desktop benchmark: the least an SDL2 program can do to
// show a 640 x 480 window. It presents one white frame through the window
// surface, presents it again when the window system asks, and ends when the
// window is closed.

#include <SDL.h>

#include <cstdio>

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

}  // namespace

int main() {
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
    SDL_Event event;
    while (presented && SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            presented = Present(window);
        }
    }
    SDL_Quit();
    return presented ? 0 : 1;
}
