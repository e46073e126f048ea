// An output of the replay tool, written whole or not at all: a regular file is
// written beside its place and moved there only once complete, so a failed run
// leaves what was there before. Standard output ("-") and devices are written
// in place.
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

    // Returns false once any write has failed; the reason is kept for Commit.
    bool Write(std::string_view bytes);

    // Finishes the output and puts it in place. On failure says why, naming
    // the output, in `error`, and leaves the place as it was.
    bool Commit(std::string& error);

private:
    OutputFile(std::string name, std::string target, std::string temporary, std::FILE* file);
    void Discard();

    std::string name_;
    std::string target_;     // the file's place; empty for standard output
    std::string temporary_;  // where it is written; empty when written in place
    std::FILE* file_ = nullptr;
    int errno_ = 0;  // of the first failed write
};

// The path an output or input names, with links and ".." resolved where they exist,
// so that two names of one file compare equal. Empty for standard input or output.
std::string CanonicalPath(const std::string& path);
