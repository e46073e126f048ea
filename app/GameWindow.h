// The game's window: a fixed 640 x 480 client area that shows the client image.
#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <memory>
#include <string>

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
    void Present(const ClientImage& image);

private:
    GameWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};
