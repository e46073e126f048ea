// SDL's video subsystem, on a display that the player can see.
#pragma once

#include <SDL_rect.h>

#include <memory>
#include <optional>
#include <string>

class Video {
public:
    // Connects to the display; on failure returns null and says in `error`
    // what is missing and how to get it.
    static std::unique_ptr<Video> Open(std::string& error);
    ~Video();

    // The scale to open the window at before the frame is known: `asked`,
    // or the desktop's own where it is 0 (GDK_SCALE, else Xft.dpi / 96
    // rounded down, else 1).
    int WantedScale(int asked) const;

    // The first display's usable area (the screen less its panels), where
    // SDL can tell.
    std::optional<SDL_Rect> UsableArea() const;

    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

private:
    Video() = default;
};
