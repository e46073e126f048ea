// A record of one run as a key script for hekiraplane-replay: the seed, then
// every key event and the closing of the window, with the tick before which
// each arrived.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

class KeyRecord {
public:
    // Creates the file and writes the seed line; on failure returns null and
    // says why in `error`.
    static std::unique_ptr<KeyRecord> Open(const std::string& path, uint32_t seed,
                                           std::string& error);
    ~KeyRecord();

    KeyRecord(const KeyRecord&) = delete;
    KeyRecord& operator=(const KeyRecord&) = delete;

    uint32_t Seed() const { return seed_; }

    // Events handled after tick `tick` - 1 and before tick `tick`.
    void Key(int64_t tick, bool down, int16_t code);
    void Close(int64_t tick);

    // Closes the file; false, with the reason in `error`, when any of it
    // could not be written.
    bool Finish(std::string& error);

private:
    KeyRecord(std::FILE* file, std::string path, uint32_t seed)
        : file_(file), path_(std::move(path)), seed_(seed) {}
    void Line(const std::string& line);
    std::string Failure(int error) const;

    std::FILE* file_;
    std::string path_;
    uint32_t seed_;
    int error_ = 0;  // errno of the first failed write
};
