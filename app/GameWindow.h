// The game's window: it shows the 640 x 480 client image at the largest
// whole-number scale that fits the window (at least 1), centred on black,
// with nearest-neighbour pixels; a window smaller than the picture shows its
// top-left part. Whatever size the window manager gives it, the game goes on.
#pragma once

#include <SDL_events.h>
#include <SDL_render.h>
#include <SDL_video.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/WindowFit.h"
#include "platform/paint.h"

// Where the picture lies in a window of some size.
struct Placement {
    int Scale, Left, Top;
};
Placement PlaceIn(int width, int height);

class GameWindow {
public:
    // Makes the window at `scale` times the client size, centred and hidden;
    // on failure returns null and says why in `error`.
    static std::unique_ptr<GameWindow> Create(const std::string& caption, int scale,
                                              std::string& error);
    ~GameWindow();

    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    void Show();

    // The window's title bar, set only when it says something new.
    void SetCaption(const std::string& caption);

    // The window manager's frame around the shown window (none: all 0).
    FrameExtents Frame() const;

    // The client area's place and size on the screen.
    void Placed(int& x, int& y, int& width, int& height) const;

    // Gives the client area this place and size on the screen, with `frame`
    // around it.
    void MoveTo(const SDL_Rect& client, const FrameExtents& frame);

    // Takes what concerns the window itself: an expose, a new size, F11 or
    // Alt+Enter (which switch full screen on and off; the game gets those
    // keys as well). Returns true when the window must be shown again now.
    bool Notice(const SDL_Event& event);

    // Paints the canvas and the visible labels into the window and shows
    // them: only the canvas's damage since the last present and the pixels
    // of the labels whose caption or visibility changed, or all of it after
    // an expose, a new size or a switch of full screen. Takes the canvas's
    // damage. On failure returns false and says why in `error`.
    bool Present(Painter& painter, Canvas& canvas, std::span<const Label> labels,
                 std::string& error);

private:
    GameWindow() = default;
    bool UseSurface();
    bool UseRenderer(std::string& error);
    bool PresentSurface(Painter& painter, Canvas& canvas, std::span<const Label> labels);
    bool PresentRenderer(Painter& painter, const Canvas& canvas, std::span<const Label> labels);
    // The labels whose caption or visibility changed since they were
    // shown, into changed_.
    void FindChangedLabels(Painter& painter, std::span<const Label> labels);
    // Copies an area of frame_ into the target, scaled and placed.
    void Put(const SDL_Rect& area, void* pixels, int pitch, int width, int height) const;
    // The area, composed where the picture is kept (the surface, or frame_),
    // goes to the target and among the rectangles to send.
    void Keep(const SDL_Rect& area, SDL_Surface* target, bool inPlace);
    // Composes where the changed labels' text was and is into the picture
    // (rows `pitch` bytes apart) and marks it in send_.
    void PaintLabels(Painter& painter, const Canvas& canvas, std::span<const Label> labels,
                     void* picture, int pitch);

    // Switches full screen on or off; true when it did.
    bool SwitchFullScreen();

    SDL_Window* window_ = nullptr;
    std::string caption_;
    bool fullScreen_ = false;
    // Without a window manager the window covers the screen by itself, and
    // goes back here after.
    bool byItself_ = false;
    SDL_Rect windowed_{};
    // Everything must be shown again: a new surface, an expose, a switch.
    bool whole_ = true;

    // Either the window's own surface...
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    // ...painted straight in its layout, or through `shadow_`, a surface of
    // the same size in the client image's layout, converted when shown.
    bool straight_ = false;
    SDL_Surface* shadow_ = nullptr;
    PixelLayout layout_{};
    // The client image, where it cannot be composed in place: scaled, clipped
    // or converted on its way to the window (made the first time it is).
    std::vector<uint32_t> frame_;
    Placement place_{1, 0, 0};

    // What the window shows of each label.
    struct ShownLabel {
        bool Visible = false;
        std::string Caption;
        LabelBox Ink{};  // where its text fell
    };
    std::vector<ShownLabel> shown_;
    // A changed label, and where its text was or is now.
    struct ChangedLabel {
        size_t Index;
        LabelBox Area;
    };
    std::vector<ChangedLabel> changed_;
    // The pixels to send beside the canvas's damage: of a changed label's box
    // only where its text was and is (the box is larger than the text, and
    // only the text changes).
    DamageMap send_;
    std::array<CanvasRect, DamageMap::MaxRectangles> areas_;
    std::vector<SDL_Rect> rects_;  // window pixels

    // ...or, where the video driver has none, a renderer and its texture.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};
