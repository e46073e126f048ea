// SDL's video subsystem, on a display that the player can see.
#pragma once

#include <memory>
#include <string>

class Video {
public:
    // Connects to the display; on failure returns null and says in `error`
    // what is missing and how to get it.
    static std::unique_ptr<Video> Open(std::string& error);
    ~Video();

    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

private:
    Video() = default;
};
