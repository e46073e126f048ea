#include "app/GameWindow.h"

#include <SDL_hints.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/FrameHints.h"

Placement PlaceIn(int width, int height) {
    const int scale = std::max(1, std::min(width / CanvasWidth, height / CanvasHeight));
    // Too small a window keeps the top-left corner, where the distance is.
    return {scale, std::max(0, (width - CanvasWidth * scale) / 2),
            std::max(0, (height - CanvasHeight * scale) / 2)};
}

namespace {

// The rectangles handed to SDL, each an X request of its own, which the X
// server pays for more than for its pixels: a few large ones a band of rows.
constexpr DamageMap::Banding Sending = DamageMap::Bands;

std::string SdlSays() {
    return std::string("; SDL says: ") + SDL_GetError();
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::Create(const std::string& caption, int scale,
                                               std::string& error) {
    std::unique_ptr<GameWindow> game(new GameWindow);
    // Not resizable: SDL then pins the window manager's size hints to this size.
    game->window_ =
        SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         CanvasWidth * scale, CanvasHeight * scale, SDL_WINDOW_HIDDEN);
    if (!game->window_) {
        error = "cannot create the game's window" + SdlSays();
        return nullptr;
    }
    game->caption_ = caption;
    if (!game->UseSurface() && !game->UseRenderer(error)) {
        return nullptr;
    }
    // After the renderer, which may have made the X window anew.
    KeepMoveAndCloseOnly(game->window_);
    SetGameIcon(game->window_);
    return game;
}

// One copy of 640 x 480 a tick needs no GPU: the driver's own framebuffer
// (shared memory on X11) costs a fraction of the memory, start-up and CPU
// time of a GL context.
bool GameWindow::UseSurface() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_GetWindowSurface(window_) != nullptr;  // or the driver has none of its own
}

bool GameWindow::UseRenderer(std::string& error) {
    // Any renderer will do. No vsync: 60 ms is no multiple of a screen's frame.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // The client image is laid out as this format: it uploads as it is.
    texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XBGR8888,
                                             SDL_TEXTUREACCESS_STREAMING, CanvasWidth, CanvasHeight)
                         : nullptr;
    if (!texture_) {
        error = "cannot draw in the game's window" + SdlSays();
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

GameWindow::~GameWindow() {
    if (shadow_) {
        SDL_FreeSurface(shadow_);
    }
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

void GameWindow::SetCaption(const std::string& caption) {
    if (caption != caption_) {
        caption_ = caption;
        SDL_SetWindowTitle(window_, caption_.c_str());
    }
}

FrameExtents GameWindow::Frame() const {
    return FrameOf(window_);
}

void GameWindow::Placed(int& x, int& y, int& width, int& height) const {
    const SDL_Point origin = ClientOrigin(window_);
    x = origin.x;
    y = origin.y;
    SDL_GetWindowSize(window_, &width, &height);
}

void GameWindow::MoveTo(const SDL_Rect& client, const FrameExtents& frame) {
    // Not resizable: SDL pins the size hints to the new size as well.
    SDL_SetWindowSize(window_, client.w, client.h);
    MoveClientTo(window_, client.x, client.y, frame);
}

bool GameWindow::Notice(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        // A new size also means a new surface, fetched at the next present.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            whole_ = true;
            return true;
        }
        return false;
    }
    if (event.type != SDL_KEYDOWN || event.key.repeat) {
        return false;
    }
    const SDL_Keysym& key = event.key.keysym;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    if (key.sym != SDLK_F11 && !(enter && (key.mod & KMOD_ALT))) {
        return false;
    }
    if (SwitchFullScreen()) {
        fullScreen_ = !fullScreen_;
    }
    whole_ = true;
    return true;
}

bool GameWindow::SwitchFullScreen() {
    if (fullScreen_ && byItself_) {
        byItself_ = false;
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        return true;
    }
    if (fullScreen_ || FullScreenManaged(window_)) {
        // Full screen on the desktop's own mode: the picture is scaled as in
        // any window, and the screen keeps its resolution.
        return SDL_SetWindowFullscreen(window_, fullScreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               0;
    }
    // A bare X server does what it is asked: the window takes the screen.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) {
        return false;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
    byItself_ = true;
    return true;
}

bool GameWindow::Present(Painter& painter, Canvas& canvas, std::span<const Label> labels,
                         std::string& error) {
    const bool shown = renderer_ ? PresentRenderer(painter, canvas, labels)
                                 : PresentSurface(painter, canvas, labels);
    if (!shown) {
        error = "cannot show the game's picture in its window" + SdlSays();
    }
    canvas.ClearDamage();
    return shown;
}

namespace {

// The smallest box holding both; an empty box holds nothing.
LabelBox Union(const LabelBox& a, const LabelBox& b) {
    if (a.Width <= 0 || a.Height <= 0) {
        return b;
    }
    if (b.Width <= 0 || b.Height <= 0) {
        return a;
    }
    const int left = std::min(a.Left, b.Left), top = std::min(a.Top, b.Top);
    const int right = std::max(a.Left + a.Width, b.Left + b.Width);
    const int bottom = std::max(a.Top + a.Height, b.Top + b.Height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

void GameWindow::FindChangedLabels(Painter& painter, std::span<const Label> labels) {
    painter.Prepare(labels);
    changed_.clear();
    shown_.resize(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const Label& label = labels[i];
        ShownLabel& shown = shown_[i];
        const LabelBox ink = painter.InkOf(i, label);
        if (label.Visible != shown.Visible || (label.Visible && label.Caption != shown.Caption)) {
            changed_.push_back({i, Union(shown.Ink, ink)});
        }
        shown.Visible = label.Visible;
        if (label.Visible) {
            shown.Caption = label.Caption;
        }
        shown.Ink = ink;
    }
}

void GameWindow::PaintLabels(Painter& painter, const Canvas& canvas, std::span<const Label> labels,
                             void* picture, int pitch) {
    for (const ChangedLabel& label : changed_) {
        // Only where the text was or is can the picture differ: composed
        // there in place, it touches no more memory than a comparison would.
        const LabelBox& area = label.Area;
        const int left = std::max(area.Left, 0);
        const int right = std::min(area.Left + area.Width, CanvasWidth);
        const int top = std::max(area.Top, 0);
        const int bottom = std::min(area.Top + area.Height, CanvasHeight);
        if (left >= right || top >= bottom) {
            continue;
        }
        painter.PaintInto(canvas, labels, {left, top, right - left, bottom - top}, layout_, picture,
                          pitch);
        for (int y = top; y < bottom; ++y) {
            send_.Mark(y, left, right - 1);
        }
    }
}

void GameWindow::Put(const SDL_Rect& area, void* pixels, int pitch, int width, int height) const {
    auto* base = static_cast<std::byte*>(pixels);
    const auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * pitch);
    };
    const int scale = place_.Scale;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const uint32_t* source = frame_.data() + static_cast<size_t>(y) * CanvasWidth + area.x;
        if (scale == 1) {
            // The one scale at which the window may be smaller than the picture.
            const int top = place_.Top + y;
            const int count = std::min(area.w, width - place_.Left - area.x);
            if (top >= height) {
                break;
            }
            if (count > 0) {
                std::memcpy(row(top) + place_.Left + area.x, source,
                            static_cast<size_t>(count) * sizeof(uint32_t));
            }
            continue;
        }
        // Scaled, the picture always fits: each pixel `scale` times across,
        // then the row `scale` times down.
        const int top = place_.Top + y * scale;
        uint32_t* __restrict first = row(top) + place_.Left + area.x * scale;
        for (int x = 0; x < area.w; ++x) {
            for (int k = 0; k < scale; ++k) {
                *first++ = source[x];
            }
        }
        for (int k = 1; k < scale; ++k) {
            std::memcpy(row(top + k) + place_.Left + area.x * scale,
                        row(top) + place_.Left + area.x * scale,
                        static_cast<size_t>(area.w) * scale * sizeof(uint32_t));
        }
    }
}

void GameWindow::Keep(const SDL_Rect& area, SDL_Surface* target, bool inPlace) {
    if (!inPlace) {
        Put(area, target->pixels, target->pitch, surfaceWidth_, surfaceHeight_);
    }
    const int scale = place_.Scale;
    const SDL_Rect scaled{place_.Left + area.x * scale, place_.Top + area.y * scale, area.w * scale,
                          area.h * scale};
    const SDL_Rect window{0, 0, surfaceWidth_, surfaceHeight_};
    SDL_Rect rect;
    if (SDL_IntersectRect(&scaled, &window, &rect)) {
        rects_.push_back(rect);
    }
}

bool GameWindow::PresentSurface(Painter& painter, Canvas& canvas, std::span<const Label> labels) {
    // SDL makes the surface anew after a resize; asking for it costs nothing
    // otherwise, and a present never uses one that has gone.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        return false;
    }
    if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        place_ = PlaceIn(surfaceWidth_, surfaceHeight_);
        whole_ = true;
        // 32-bit pixels of three 8-bit channels are painted straight into; any
        // other format gets the picture converted.
        const SDL_PixelFormat& format = *surface->format;
        straight_ = format.BytesPerPixel == 4 && format.Amask == 0 && format.Rloss == 0 &&
                    format.Gloss == 0 && format.Bloss == 0;
        if (shadow_) {
            SDL_FreeSurface(shadow_);
            shadow_ = nullptr;
        }
        if (straight_) {
            layout_ = {format.Rshift, format.Gshift, format.Bshift};
        } else {
            layout_ = ColorrefLayout;
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surfaceWidth_, surfaceHeight_, 32,
                                                     SDL_PIXELFORMAT_XBGR8888);
            if (!shadow_) {
                surface_ = nullptr;
                return false;
            }
            SDL_SetSurfaceBlendMode(shadow_, SDL_BLENDMODE_NONE);
        }
    }
    SDL_Surface* target = straight_ ? surface_ : shadow_;
    const int scale = place_.Scale;
    const bool covers = place_.Left == 0 && place_.Top == 0 &&
                        CanvasWidth * scale >= surfaceWidth_ &&
                        CanvasHeight * scale >= surfaceHeight_;
    // The client image composed in place: straight, unscaled, whole.
    const bool inPlace = straight_ && scale == 1 && place_.Left + CanvasWidth <= surfaceWidth_ &&
                         place_.Top + CanvasHeight <= surfaceHeight_;
    if (!inPlace && frame_.empty()) {
        frame_.resize(static_cast<size_t>(CanvasWidth) * CanvasHeight);
    }
    if (whole_ && !covers && SDL_FillRect(target, nullptr, 0) != 0) {
        return false;
    }
    FindChangedLabels(painter, labels);
    rects_.clear();
    constexpr int picturePitch = CanvasWidth * sizeof(uint32_t);
    const auto kept = [&](int x, int y) {
        if (!inPlace) {
            return frame_.data() + static_cast<size_t>(y) * CanvasWidth + x;
        }
        return reinterpret_cast<uint32_t*>(static_cast<std::byte*>(target->pixels) +
                                           static_cast<ptrdiff_t>(place_.Top + y) * target->pitch) +
               place_.Left + x;
    };
    void* picture = inPlace ? static_cast<void*>(kept(0, 0)) : frame_.data();
    const int pitch = inPlace ? target->pitch : picturePitch;
    if (whole_) {
        painter.PaintInto(canvas, labels, WholeCanvas, layout_, picture, pitch);
        Keep({0, 0, CanvasWidth, CanvasHeight}, target, inPlace);
    } else {
        // The labels first: where the canvas changed under a label, its pixels
        // differ too, and are composed once more below, as they are.
        send_.Clear();
        PaintLabels(painter, canvas, labels, picture, pitch);
        // Composed run by run, row by row, where memory is touched least.
        painter.PaintDamage(canvas, labels, canvas.Damage(), layout_, picture, pitch);
        const int sent = send_.BandRectangles(areas_, Sending, &canvas.Damage());
        for (int i = 0; i < sent; ++i) {
            const CanvasRect& r = areas_[static_cast<size_t>(i)];
            Keep({r.Left, r.Top, r.Width, r.Height}, target, inPlace);
        }
    }
    if (!straight_) {
        for (const SDL_Rect& rect : rects_) {
            SDL_Rect to = rect;  // SDL writes the clipped rectangle here
            if (SDL_BlitSurface(shadow_, &rect, surface_, &to) != 0) {
                return false;
            }
        }
    }
    const bool whole = whole_;
    whole_ = false;
    if (whole) {
        return SDL_UpdateWindowSurface(window_) == 0;
    }
    return rects_.empty() || SDL_UpdateWindowSurfaceRects(window_, rects_.data(),
                                                          static_cast<int>(rects_.size())) == 0;
}

bool GameWindow::PresentRenderer(Painter& painter, const Canvas& canvas,
                                 std::span<const Label> labels) {
    const ClientImage& image = painter.Paint(canvas, labels);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        return false;
    }
    place_ = PlaceIn(width, height);
    const SDL_Rect picture{place_.Left, place_.Top, CanvasWidth * place_.Scale,
                           CanvasHeight * place_.Scale};
    const bool shown =
        SDL_UpdateTexture(texture_, nullptr, image.data(), CanvasWidth * sizeof(COLORREF)) == 0 &&
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) == 0 && SDL_RenderClear(renderer_) == 0 &&
        SDL_RenderCopy(renderer_, texture_, nullptr, &picture) == 0;
    SDL_RenderPresent(renderer_);
    whole_ = false;
    return shown;
}
