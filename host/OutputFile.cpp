#include "host/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "host/Words.h"

namespace fs = std::filesystem;

// A temporary file being written, in the list that RemoveTemporaries walks.
struct OutputFile::Temporary {
    std::string Path;
    Temporary* Previous = nullptr;
    Temporary* Next = nullptr;
};

OutputFile::Temporary* OutputFile::temporaries_ = nullptr;

namespace {

// Paths are UTF-8 on every system; a path made from a plain string would be
// read in the Windows code page instead.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string Reason(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

// The permissions a new file gets from open(2) with 0666.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Holds signals off while the list of temporary files changes together with
// the files themselves, so that a handler never sees the two disagree.
class SignalsHeld {
public:
#ifndef _WIN32
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() {
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
#else
    SignalsHeld() {}  // Windows has no signal masks
#endif
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

#ifndef _WIN32
private:
    sigset_t before_;
#endif
};

// /dev/stdout, /dev/fd/3, /proc/self/fd/1: an open descriptor of this process
// rather than a place in a folder, whatever it leads to.
bool NamesADescriptor(const std::string& path) {
    std::error_code error;
    const std::string normal = Utf8Of(fs::absolute(PathOf(path), error).lexically_normal());
    for (const char* prefix : {"/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/self/fd/"}) {
        if (normal.starts_with(prefix)) {
            return true;
        }
    }
    const std::string proc = "/proc/" + std::to_string(::getpid()) + "/fd/";
    return normal.starts_with(proc);
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
    if (path == "-") {
        return "";
    }
    std::error_code error;
    fs::path absolute = fs::absolute(PathOf(path), error);
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return Utf8Of(error ? absolute.lexically_normal() : canonical);
}

std::optional<OutputFile> OutputFile::Open(const std::string& name, const std::string& path,
                                           std::string& error) {
    if (path == "-") {
        return OutputFile(name, "", nullptr, stdout, false);
    }
    auto fail = [&](const std::string& what, int why) {
        error = name + ": " + what + ": " + Reason(why);
        return std::nullopt;
    };
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        return fail("cannot write the file", errno);
    }
    if (exists && S_ISDIR(status.st_mode)) {
        return fail("cannot write the file", EISDIR);
    }
    if ((exists && !S_ISREG(status.st_mode)) || NamesADescriptor(path)) {
        // A device, a pipe or a descriptor has no contents to keep, and no
        // folder to write beside it in: it is written in place, and appended
        // to, so that a shell's `>>` behind /dev/stdout keeps what it holds.
        std::FILE* file = std::fopen(path.c_str(), "ab");
        if (file == nullptr) {
            return fail("cannot write the file", errno);
        }
        return OutputFile(name, path, nullptr, file, false);
    }
    const std::string target = CanonicalPath(path);
    mode_t mode = NewFileMode();
    if (exists) {
        // A new file moved over it would get round its permissions.
        if (::access(target.c_str(), W_OK) != 0) {
            return fail("cannot write the file", errno);
        }
        mode = status.st_mode & 07777;
    }
    const fs::path place = PathOf(target);
    auto* temporary =
        new Temporary{Utf8Of(place.parent_path()) + "/." + Utf8Of(place.filename()) + ".XXXXXX"};
    int fd = -1;
    {
        const SignalsHeld held;
        fd = ::mkstemp(temporary->Path.data());
        if (fd >= 0) {
            temporary->Next = std::exchange(temporaries_, temporary);
            if (temporary->Next != nullptr) {
                temporary->Next->Previous = temporary;
            }
        }
    }
    if (fd < 0) {
        const int why = errno;
        delete temporary;
        // The file is written in its folder first: say so when the folder is at fault.
        return fail("cannot create a file in the folder " + Printable(Utf8Of(place.parent_path())),
                    why);
    }
    OutputFile output(name, target, temporary, nullptr, exists);
#ifdef _WIN32
    // Windows keeps no such mode; a new file is writable, as it should be.
    (void)mode;
    output.file_ = ::fdopen(fd, "wb");
#else
    output.file_ = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
#endif
    if (output.file_ == nullptr) {
        const int why = errno;
        ::close(fd);
        return fail("cannot write the file", why);  // the output's end removes it
    }
    return output;
}

OutputFile::OutputFile(std::string name, std::string target, Temporary* temporary, std::FILE* file,
                       bool replaces)
    : name_(std::move(name)),
      target_(std::move(target)),
      temporary_(temporary),
      file_(file),
      replaces_(replaces) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, nullptr)),
      file_(std::exchange(other.file_, nullptr)),
      errno_(other.errno_),
      replaces_(other.replaces_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        Discard();
        name_ = std::move(other.name_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, nullptr);
        file_ = std::exchange(other.file_, nullptr);
        errno_ = other.errno_;
        replaces_ = other.replaces_;
    }
    return *this;
}

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Write(std::string_view bytes) {
    errno = 0;
    if (errno_ == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        errno_ = errno != 0 ? errno : EIO;
    }
    return errno_ == 0;
}

bool OutputFile::Flush() {
    errno = 0;
    if (errno_ == 0 && std::fflush(file_) != 0) {
        errno_ = errno != 0 ? errno : EIO;
    }
    return errno_ == 0;
}

std::string OutputFile::Failure() const {
    return Failed(errno_);
}

std::string OutputFile::Failed(int why) const {
    return name_ +
           (target_.empty() ? ": cannot write standard output: " : ": cannot write the file: ") +
           Reason(why);
}

bool OutputFile::Commit(std::string& error) {
    int why = errno_;
    errno = 0;
    if (why == 0 && std::fflush(file_) != 0) {
        why = errno;
    }
    if (file_ == stdout) {
        file_ = nullptr;
        if (why != 0 || std::ferror(stdout)) {
            error = Failed(why);
            return false;
        }
        return true;
    }
    errno = 0;
    const bool closed = std::fclose(std::exchange(file_, nullptr)) == 0;
    if (why == 0 && !closed) {
        why = errno;
    }
    std::string moveFailure;
    if (why == 0 && temporary_ != nullptr) {
        const SignalsHeld held;
        // std::rename does not replace an existing file on Windows; this does everywhere.
        std::error_code moved;
        fs::rename(PathOf(temporary_->Path), PathOf(target_), moved);
        if (moved) {
            moveFailure = moved.message();
        } else {
            temporary_->Path.clear();  // it is the file now
        }
    }
    if (why != 0 || !moveFailure.empty()) {
        error = why != 0 ? Failed(why) : name_ + ": cannot write the file: " + moveFailure;
    }
    Discard();
    return why == 0 && moveFailure.empty();
}

void OutputFile::Discard() {
    if (file_ != nullptr && file_ != stdout) {
        std::fclose(file_);
    }
    file_ = nullptr;
    if (temporary_ == nullptr) {
        return;
    }
    {
        const SignalsHeld held;
        if (!temporary_->Path.empty()) {
            ::unlink(temporary_->Path.c_str());
        }
        if (temporary_->Previous != nullptr) {
            temporary_->Previous->Next = temporary_->Next;
        } else {
            temporaries_ = temporary_->Next;
        }
        if (temporary_->Next != nullptr) {
            temporary_->Next->Previous = temporary_->Previous;
        }
    }
    delete std::exchange(temporary_, nullptr);
}

void OutputFile::RemoveTemporaries() noexcept {
    for (const Temporary* temporary = temporaries_; temporary != nullptr;
         temporary = temporary->Next) {
        if (!temporary->Path.empty()) {
            ::unlink(temporary->Path.c_str());
        }
    }
}
