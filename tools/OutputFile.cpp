/*
 * Opens, writes and puts in place one output. Open chooses between standard output, a device
 * written directly and a temporary file next to the target; Write remembers the first failure;
 * Commit flushes, closes and renames the temporary file onto the target. Discard, which the
 * destructor and move assignment call, closes and removes what was not committed. A null file_ and
 * an empty temporary_ mean there is nothing left to close or remove, and each path that finishes
 * with them must leave them so.
 */
#include "tools/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
    // An errno of 0 would read as success in a message, so it is told as an input/output error.
    return std::strerror(error != 0 ? error : EIO);
}

// The permissions a new file gets from open(2) with 0666.
mode_t NewFileMode() {
    // The mask can only be read by setting it, so it is set to 0 for a moment and put back at
    // once. A mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
    if (path == "-") {
        return "";
    }
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    fs::path canonical = fs::weakly_canonical(absolute, error);
    // If the links cannot be resolved, the path is tidied as text alone.
    return (error ? absolute.lexically_normal() : canonical).string();
}

std::optional<OutputFile> OutputFile::Open(const std::string& name, const std::string& path,
                                           std::string& error) {
    if (path == "-") {
        return OutputFile(name, "", "", stdout);
    }
    auto fail = [&](int why) {
        error = name + ": cannot write the file: " + Reason(why);
        return std::nullopt;
    };
    // With links resolved, the final rename replaces the file a link points to and not the link
    // itself.
    const std::string target = CanonicalPath(path);
    mode_t mode = NewFileMode();
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return fail(EISDIR);
        }
        if (!S_ISREG(status.st_mode)) {
            // A device or a pipe has no contents to keep: write it in place.
            std::FILE* file = std::fopen(target.c_str(), "wb");
            if (file == nullptr) {
                return fail(errno);
            }
            return OutputFile(name, target, "", file);
        }
        if (::access(target.c_str(), W_OK) != 0) {
            return fail(errno);  // moving a new file over it would get round its permissions
        }
        // The new file takes over the permission bits of the one it replaces; the mask drops the
        // file type.
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        // A missing file is fine, as it is about to be made; any other failure of stat ends here.
        return fail(errno);
    }
    const fs::path place(target);
    // In the target's own directory, so that the rename stays within one file system. For
    // out.jsonl the name is ".out.jsonl." and six characters that mkstemp fills in.
    std::string temporary =
        (place.parent_path() / ("." + place.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return fail(errno);
    }
#ifdef _WIN32
    // Windows keeps no such mode; a new file is writable, as it should be.
    (void)mode;
    std::FILE* file = ::fdopen(fd, "wb");
#else
    // mkstemp makes the file readable and writable by its owner only, so the wanted mode has to be
    // set.
    std::FILE* file = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
#endif
    if (file == nullptr) {
        // Kept now, because close and unlink may change errno.
        const int why = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(why);
    }
    return OutputFile(name, target, temporary, file);
}

OutputFile::OutputFile(std::string name, std::string target, std::string temporary, std::FILE* file)
    : name_(std::move(name)),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      file_(file) {}

// The source is left with no file and no temporary name, so its destructor does nothing to the
// output that moved here.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::exchange(other.file_, nullptr)),
      errno_(other.errno_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // An uncommitted output held here is dropped before the other takes its place.
        Discard();
        name_ = std::move(other.name_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        file_ = std::exchange(other.file_, nullptr);
        errno_ = other.errno_;
    }
    return *this;
}

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Write(std::string_view bytes) {
    errno = 0;
    // After a failure nothing more is written, so errno_ keeps the first reason.
    if (errno_ == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        errno_ = errno != 0 ? errno : EIO;
    }
    return errno_ == 0;
}

bool OutputFile::Commit(std::string& error) {
    int why = errno_;
    errno = 0;
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (why == 0 && std::fflush(file_) != 0) {
        why = errno;
    }
    if (file_ == stdout) {
        file_ = nullptr;
        if (why != 0 || std::ferror(stdout)) {
            error = name_ + ": cannot write standard output: " + Reason(why);
            return false;
        }
        return true;
    }
    errno = 0;
    // file_ is cleared whether or not fclose succeeds, since the stream must not be closed a
    // second time by Discard.
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    if (why == 0 && !closed) {
        why = errno;
    }
    // std::rename does not replace an existing file on Windows; this does everywhere.
    std::error_code moved;
    if (why == 0 && !temporary_.empty()) {
        fs::rename(temporary_, target_, moved);
    }
    if (why != 0 || moved) {
        error = name_ + ": cannot write the file: " + (moved ? moved.message() : Reason(why));
        Discard();
        return false;
    }
    // The name is gone after the rename; clearing it leaves the destructor nothing to unlink.
    temporary_.clear();
    return true;
}

void OutputFile::Discard() {
    if (file_ != nullptr && file_ != stdout) {
        std::fclose(file_);
    }
    file_ = nullptr;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
