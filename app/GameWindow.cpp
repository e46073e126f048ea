#include "app/GameWindow.h"

#include <SDL_hints.h>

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
    if (!game->UseSurface() && !game->UseRenderer(error)) {
        return nullptr;
    }
    // After the renderer, which may have made the X window anew.
    KeepMoveAndCloseOnly(game->window_);
    return game;
}

// One copy of 640 x 480 a tick needs no GPU: the driver's own framebuffer
// (shared memory on X11) costs a fraction of the memory, start-up and CPU
// time of a GL context.
bool GameWindow::UseSurface() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) {
        return false;  // the driver has no framebuffer of its own
    }
    // 32-bit pixels of three 8-bit channels are painted straight into; any
    // other format gets the client image converted.
    const SDL_PixelFormat& format = *surface_->format;
    straight_ = format.BytesPerPixel == 4 && format.Amask == 0 && format.Rloss == 0 &&
                format.Gloss == 0 && format.Bloss == 0;
    layout_ = {format.Rshift, format.Gshift, format.Bshift};
    return true;
}

bool GameWindow::UseRenderer(std::string& error) {
    // Any renderer will do. No vsync: 60 ms is no multiple of a screen's frame.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // The client image is laid out as this format: it uploads as it is.
    texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XBGR8888,
                                             SDL_TEXTUREACCESS_STREAMING, CanvasWidth, CanvasHeight)
                         : nullptr;
    if (!texture_) {
        error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
        return false;
    }
    return true;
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

bool GameWindow::Present(Painter& painter, const Canvas& canvas, std::span<const Label> labels,
                         std::string& error) {
    bool shown;
    if (surface_ && straight_) {
        // Only the boxes composed again go to the display: a caption that
        // changes every tick sends a few thousand pixels, not the window.
        const int boxes = Compose(painter, canvas, labels);
        shown = (boxes < 0 ? SDL_UpdateWindowSurface(window_)
                           : SDL_UpdateWindowSurfaceRects(window_, rects_.data(), boxes)) == 0;
    } else if (surface_) {
        const ClientImage& image = painter.Paint(canvas, labels);
        shown = SDL_ConvertPixels(CanvasWidth, CanvasHeight, SDL_PIXELFORMAT_XBGR8888, image.data(),
                                  CanvasWidth * sizeof(COLORREF), surface_->format->format,
                                  surface_->pixels, surface_->pitch) == 0 &&
                SDL_UpdateWindowSurface(window_) == 0;
    } else {
        const ClientImage& image = painter.Paint(canvas, labels);
        shown = SDL_UpdateTexture(texture_, nullptr, image.data(),
                                  CanvasWidth * sizeof(COLORREF)) == 0 &&
                SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) == 0;
        SDL_RenderPresent(renderer_);
    }
    if (!shown) {
        error = std::string("cannot show the window (") + SDL_GetError() + ")";
    }
    return shown;
}

// The surface keeps what was composed into it. While the canvas has not
// changed since, only the labels can have: the boxes of those shown now or
// then are composed again, and a caption that changes every tick costs a few
// thousand pixels instead of the whole client area.
int GameWindow::Compose(Painter& painter, const Canvas& canvas, std::span<const Label> labels) {
    shownLabels_.resize(labels.size());
    rects_.resize(labels.size());
    int boxes = -1;
    if (composed_ && *composed_ == canvas.Changes()) {
        boxes = 0;
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i].Visible || shownLabels_[i]) {
                const LabelBox& box = labels[i].Box;
                painter.PaintInto(canvas, labels, box, layout_, surface_->pixels, surface_->pitch);
                SDL_Rect rect{box.Left, box.Top, box.Width, box.Height};
                const SDL_Rect client{0, 0, CanvasWidth, CanvasHeight};
                if (SDL_IntersectRect(&rect, &client, &rects_[boxes])) {
                    ++boxes;
                }
            }
        }
    } else {
        painter.PaintInto(canvas, labels, WholeCanvas, layout_, surface_->pixels, surface_->pitch);
    }
    composed_ = canvas.Changes();
    for (size_t i = 0; i < labels.size(); ++i) {
        shownLabels_[i] = labels[i].Visible;
    }
    return boxes;
}
