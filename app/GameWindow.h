// The game's window: a fixed 640 x 480 client area that shows the client image.
#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/paint.h"

class GameWindow {
public:
    // Makes the window, centred and hidden; on failure returns null and says
    // why in `error`.
    static std::unique_ptr<GameWindow> Create(const std::string& caption, std::string& error);
    ~GameWindow();

    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    void Show();
    void Exposed() { composed_.reset(); }

    // Paints the canvas and the visible labels into the window and shows
    // them; on failure returns false and says why in `error`.
    // After an expose the whole window is shown again, not only what changed.
    bool Present(Painter& painter, const Canvas& canvas, std::span<const Label> labels,
                 std::string& error);

private:
    GameWindow() = default;
    bool UseSurface();
    bool UseRenderer(std::string& error);
    // Returns how many of rects_ were composed again, or -1 for the whole window.
    int Compose(Painter& painter, const Canvas& canvas, std::span<const Label> labels);

    SDL_Window* window_ = nullptr;
    // Either the window's own surface, painted straight in its layout or
    // converted to its format...
    SDL_Surface* surface_ = nullptr;
    bool straight_ = false;
    PixelLayout layout_{};
    // what the surface holds: the canvas as of this many changes, and which
    // labels over it
    std::optional<uint64_t> composed_;
    std::vector<bool> shownLabels_;
    std::vector<SDL_Rect> rects_;  // the label boxes composed again, to show
    // ...or, where the video driver has none, a renderer and its texture.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};
