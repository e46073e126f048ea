#include "app/GameWindow.h"

#include "app/FrameHints.h"

std::unique_ptr<GameWindow> GameWindow::Create(const std::string& caption, std::string& error) {
    std::unique_ptr<GameWindow> game(new GameWindow);
    // Not resizable: SDL then gives the window manager a fixed size.
    game->window_ =
        SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         CanvasWidth, CanvasHeight, SDL_WINDOW_HIDDEN);
    if (!game->window_) {
        error = std::string("cannot create the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Any renderer will do for one copy a tick. No vsync: 60 ms is no
    // multiple of a screen's frame.
    game->renderer_ = SDL_CreateRenderer(game->window_, -1, 0);
    if (!game->renderer_) {
        error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    // The client image is laid out as this format: it uploads as it is.
    game->texture_ = SDL_CreateTexture(game->renderer_, SDL_PIXELFORMAT_XBGR8888,
                                       SDL_TEXTUREACCESS_STREAMING, CanvasWidth, CanvasHeight);
    if (!game->texture_) {
        error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    // After the renderer, which may have made the X window anew.
    KeepMoveAndCloseOnly(game->window_);
    return game;
}

GameWindow::~GameWindow() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
}

void GameWindow::Show() {
    SDL_ShowWindow(window_);
}

void GameWindow::Present(const ClientImage& image) {
    SDL_UpdateTexture(texture_, nullptr, image.data(), CanvasWidth * sizeof(COLORREF));
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
