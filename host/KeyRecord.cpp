#include "host/KeyRecord.h"

#include <cstdio>

#include "host/KeyScript.h"
#include "host/Words.h"

std::unique_ptr<KeyRecord> KeyRecord::Open(const std::string& path, uint32_t seed,
                                           std::string& error) {
    const std::string name = "--record " + Printable(path);
    std::optional<OutputFile> file = OutputFile::Open(name, path, error);
    if (!file) {
        return nullptr;
    }
    // The first line also finds out, before the game starts, whether the
    // file takes what is written to it (/dev/full does not).
    if (!file->Write("# replay: --seed " + std::to_string(seed) + "\n") || !file->Flush()) {
        error = file->Failure();
        return nullptr;
    }
    return std::unique_ptr<KeyRecord>(new KeyRecord(std::move(*file), name, seed));
}

void KeyRecord::Key(int64_t tick, bool down, int16_t code) {
    Line(std::to_string(tick) + (down ? " down " : " up ") + KeyName(code));
}

void KeyRecord::Close(int64_t tick) {
    Line(std::to_string(tick) + " close");
}

void KeyRecord::Interrupted(int64_t ticks, const char* signal) {
    Line(std::string("# interrupted by ") + signal + " after tick " + std::to_string(ticks));
}

void KeyRecord::End(int64_t ticks) {
    Line(std::to_string(ticks) + " end");
}

// Each line goes out as it happens: one that cannot be written is told while
// the player can still do something about it.
void KeyRecord::Line(const std::string& line) {
    if (told_ || (file_->Write(line + "\n") && file_->Flush())) {
        return;
    }
    told_ = true;
    std::fprintf(stderr, "hekiraplane: %s; the game goes on without its record\n",
                 file_->Failure().c_str());
}

bool KeyRecord::Finish(std::string& error) {
    const std::string left = Left();
    if (file_->Commit(error)) {
        return true;
    }
    error += left;
    return false;
}

std::string KeyRecord::Discard() {
    const std::string message = file_->InPlace()
                                    ? ""
                                    : name_ + ": not written, as the game did not start" +
                                          (file_->Replaces() ? Left() : "");
    file_.reset();
    return message;
}

std::string KeyRecord::Left() const {
    if (file_->InPlace()) {
        return "";
    }
    const std::string path = name_.substr(name_.find(' ') + 1);
    return file_->Replaces() ? "; " + path + " is left as it was" : "; no file was made";
}
