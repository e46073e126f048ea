// A record of one run as a key script for hekiraplane-replay: the seed, then
// every key event and the closing of the window, with the tick before which
// each arrived, and last "T end": the run played T ticks. A file is written beside
// its place and moved there when the game ends, so that a game that fails leaves the file as it
// was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/OutputFile.h"

class KeyRecord {
public:
    // Makes the file ("-": standard output) and writes the seed line; on
    // failure returns null and says why in `error`.
    static std::unique_ptr<KeyRecord> Open(const std::string& path, uint32_t seed,
                                           std::string& error);

    uint32_t Seed() const { return seed_; }

    // Events handled after tick `tick` - 1 and before tick `tick`. A write
    // that fails is told on stderr as it happens, once, and the game goes on.
    void Key(int64_t tick, bool down, int16_t code);
    void Close(int64_t tick);
    // A comment saying that a signal ("SIGTERM") ended the game after `ticks` ticks.
    void Interrupted(int64_t ticks, const char* signal);
    // The last line, "T end", once the run is over after `ticks` ticks.
    void End(int64_t ticks);

    // Puts the record in place; false, with the reason in `error`, when any
    // of it could not be written (the place is then left as it was).
    bool Finish(std::string& error);
    // Drops the record of a game that never started; returns what the player
    // should be told, if anything.
    std::string Discard();

private:
    KeyRecord(OutputFile file, std::string name, uint32_t seed)
        : file_(std::move(file)), name_(std::move(name)), seed_(seed) {}
    void Line(const std::string& line);
    // What became of the place, for a message about a record not kept.
    std::string Left() const;

    std::optional<OutputFile> file_;
    std::string name_;  // "--record FILE", printable
    uint32_t seed_;
    bool told_ = false;  // a failed write has been told
};
