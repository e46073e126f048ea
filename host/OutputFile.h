// An output of the game or of the replay tool, written whole or not at all: a
// regular file is written beside its place and moved there only once
// complete, so a failed run leaves what was there before. Standard output
// ("-"), devices, pipes and the names of open descriptors (/dev/stdout) are
// written in place.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

class OutputFile {
public:
    // `name` is how messages speak of the output, e.g. "--trace out.jsonl".
    // On failure returns nothing and says why in `error`.
    static std::optional<OutputFile> Open(const std::string& name, const std::string& path,
                                          std::string& error);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();  // discards what was written unless committed

    // Return false once any write has failed; the reason is kept for Failure
    // and Commit.
    bool Write(std::string_view bytes);
    bool Flush();

    // What the first failed write met, naming the output.
    std::string Failure() const;
    // Whether the output replaces a file that was there before (and is kept
    // until Commit).
    bool Replaces() const { return replaces_; }
    // Whether it is written straight to its place (standard output, a device, a pipe).
    bool InPlace() const { return temporary_ == nullptr; }

    // Finishes the output and puts it in place. On failure says why, naming
    // the output, in `error`, and leaves the place as it was.
    bool Commit(std::string& error);

    // Removes every output's temporary file that is still being written. For
    // a signal handler, so async-signal-safe: it only unlinks paths made
    // before. Outputs are opened and finished on one thread, which the
    // handler runs on.
    static void RemoveTemporaries() noexcept;

private:
    struct Temporary;
    static Temporary* temporaries_;  // the list that RemoveTemporaries walks
    OutputFile(std::string name, std::string target, Temporary* temporary, std::FILE* file,
               bool replaces);
    void Discard();
    std::string Failed(int why) const;

    std::string name_;
    std::string target_;              // the file's place; empty for standard output
    Temporary* temporary_ = nullptr;  // where it is written; null when written in place
    std::FILE* file_ = nullptr;
    int errno_ = 0;  // of the first failed write
    bool replaces_ = false;
};

// The path an output or input names, with links and ".." resolved where they exist,
// so that two names of one file compare equal. Empty for standard input or output.
std::string CanonicalPath(const std::string& path);
