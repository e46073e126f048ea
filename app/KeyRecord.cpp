#include "app/KeyRecord.h"

#include <cerrno>
#include <cstring>

namespace {

std::string KeyName(int16_t code) {
    switch (code) {
        case 38:
            return "up";
        case 32:
            return "space";
        case 27:
            return "esc";
        default:
            return std::to_string(code);
    }
}

}  // namespace

std::unique_ptr<KeyRecord> KeyRecord::Open(const std::string& path, uint32_t seed,
                                           std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "--record " + path + ": cannot write the file (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::unique_ptr<KeyRecord> record(new KeyRecord(file, path, seed));
    // The first line also finds out, before the game starts, whether the
    // file takes what is written to it (a full disk does not).
    record->Line("# replay: --seed " + std::to_string(seed));
    if (record->error_) {
        error = record->Failure(record->error_);
        return nullptr;
    }
    return record;
}

KeyRecord::~KeyRecord() {
    if (file_) {
        std::fclose(file_);
    }
}

void KeyRecord::Key(int64_t tick, bool down, int16_t code) {
    Line(std::to_string(tick) + (down ? " down " : " up ") + KeyName(code));
}

void KeyRecord::Close(int64_t tick) {
    Line(std::to_string(tick) + " close");
}

// Each line goes out as it happens, so that a run that is killed leaves the
// keys it had so far.
void KeyRecord::Line(const std::string& line) {
    if (error_) {
        return;
    }
    if (std::fprintf(file_, "%s\n", line.c_str()) < 0 || std::fflush(file_) != 0) {
        error_ = errno;
    }
}

bool KeyRecord::Finish(std::string& error) {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0 && !error_) {
        error_ = errno;
    }
    if (error_) {
        error = Failure(error_);
        return false;
    }
    return true;
}

std::string KeyRecord::Failure(int error) const {
    return "--record " + path_ + ": cannot write the file (" + std::strerror(error) + ")";
}
