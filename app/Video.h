// SDL's video subsystem, on a display that the player can see.
#pragma once

#include <memory>
#include <optional>
#include <string>

class Video {
public:
    // Connects to the display; on failure returns null and says in `error`
    // what is missing and how to get it.
    static std::unique_ptr<Video> Open(std::string& error);
    ~Video();

    // The scale to open the window at: `asked`, or the desktop's own where it
    // is 0 (GDK_SCALE, else Xft.dpi / 96 rounded down, else 1), lowered to
    // the largest whose window fits the first display's usable area. An
    // asked scale that is lowered is said once on stderr.
    int WindowScale(int asked) const;

    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

private:
    Video() = default;
};
