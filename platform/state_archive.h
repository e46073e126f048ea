// The game's state as bytes, for snapshots: every module walks its own
// variables through one StateArchive, which counts, saves, checks or loads
// them. One walk serves all four, so that saving and restoring cannot drift
// apart. A snapshot is read back by the same build that made it: values are
// kept as they lie in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class StateArchive {
public:
    enum class Mode {
        Count,  // only adds up the size
        Save,   // writes the variables into the buffer
        Check,  // reads the buffer and finds out whether it is whole; changes nothing
        Load,   // reads a checked buffer into the variables
    };

    // Count has no buffer; Save writes into one of the size Count gave.
    explicit StateArchive(Mode mode, uint8_t* out = nullptr) : mode_(mode), out_(out) {}
    StateArchive(Mode mode, const uint8_t* in, size_t size) : mode_(mode), in_(in), size_(size) {}

    bool Loads() const { return mode_ == Mode::Load; }
    bool Good() const { return good_; }
    size_t Size() const { return at_; }
    // Check and Load: the whole buffer has been read.
    bool AtEnd() const { return at_ == size_; }

    // A number or an array of numbers, as it lies in memory.
    template <typename T>
    void Value(T& value) {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        Field(&value, sizeof value);
    }
    // A number of the walk's own copy, read by Check as well.
    template <typename T>
    void Own(T& value) {
        static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
        Local(&value, sizeof value);
    }
    template <typename Array>
    void Values(Array& values) {
        static_assert(std::is_arithmetic_v<typename Array::value_type>);
        Field(values.data(), sizeof(typename Array::value_type) * values.size());
    }

    // A flag as one byte, 0 or 1: any other byte is not a snapshot's.
    void Flag(bool& flag) {
        uint8_t byte = flag ? 1 : 0;
        Local(&byte, 1);
        if (byte > 1) {
            good_ = false;
        } else if (Loads()) {
            flag = byte == 1;
        }
    }

    // A small enumeration, kept as its number; `count` is how many it has.
    template <typename E>
    void Choice(E& value, uint8_t count) {
        auto number = static_cast<uint8_t>(value);
        Local(&number, 1);
        if (number >= count) {
            good_ = false;
        } else if (Loads()) {
            value = static_cast<E>(number);
        }
    }

    void Text(std::string& text) {
        auto length = static_cast<uint32_t>(text.size());
        Local(&length, sizeof length);
        if (Loads() && Fits(length)) {
            text.assign(reinterpret_cast<const char*>(in_ + at_), length);
            at_ += length;
        } else {
            Field(text.data(), length);
        }
    }

    // A list of numbers into the walk's own copy, read by Check as well, so
    // that its module can look at it before anything is loaded.
    template <typename T>
    void List(std::vector<T>& items) {
        static_assert(std::is_arithmetic_v<T>);
        auto count = static_cast<uint32_t>(items.size());
        Local(&count, sizeof count);
        const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
        if (mode_ != Mode::Count && mode_ != Mode::Save) {
            items.resize(Fits(bytes) ? count : 0);
        }
        Local(items.data(), items.size() * sizeof(T));
    }

    // The module found a value that no game can have.
    void Refuse() { good_ = false; }

    // Pixels as runs of one colour: a run's length (a varint), then its colour.
    // A frame of the game is a few thousand runs, not 1.2 MB.
    void Pixels(uint32_t* pixels, size_t count) {
        if (mode_ == Mode::Count || mode_ == Mode::Save) {
            for (size_t i = 0; i < count;) {
                size_t end = i + 1;
                while (end < count && pixels[end] == pixels[i]) {
                    ++end;
                }
                uint64_t run = end - i;
                Varint(run);
                Local(&pixels[i], sizeof pixels[i]);
                i = end;
            }
            return;
        }
        for (size_t i = 0; i < count && good_;) {
            uint64_t run = 0;
            Varint(run);
            uint32_t color = 0;
            Local(&color, sizeof color);
            if (run == 0 || run > count - i) {
                good_ = false;
            } else if (good_ && Loads()) {
                std::fill(pixels + i, pixels + i + run, color);
            }
            i += static_cast<size_t>(run);
        }
    }

private:
    // A variable of the game: written by Save, skipped by Check, read by Load.
    void Field(void* field, size_t n) {
        if (!Fits(n) || n == 0) {  // an empty list or text may have no storage at all
            return;
        }
        if (mode_ == Mode::Save) {
            std::memcpy(out_ + at_, field, n);
        } else if (mode_ == Mode::Load) {
            std::memcpy(field, in_ + at_, n);
        }
        at_ += n;
    }
    void Field(const void* field, size_t n) { Field(const_cast<void*>(field), n); }

    // A value of the walk's own (a length, a flag's byte, a run): written by
    // Save, read by Check and Load alike; zero past the buffer's end.
    void Local(void* value, size_t n) {
        if (n == 0) {  // an empty list may have no storage at all
            return;
        }
        if (!Fits(n)) {
            std::memset(value, 0, n);
            return;
        }
        if (mode_ == Mode::Save) {
            std::memcpy(out_ + at_, value, n);
        } else if (mode_ != Mode::Count) {
            std::memcpy(value, in_ + at_, n);
        }
        at_ += n;
    }

    bool Fits(uint64_t n) {
        if (mode_ == Mode::Count || mode_ == Mode::Save) {
            return true;
        }
        if (!good_ || n > size_ - at_) {
            good_ = false;
        }
        return good_;
    }

    // Seven bits a byte, low first; the high bit says that more follow.
    void Varint(uint64_t& value) {
        if (mode_ == Mode::Count || mode_ == Mode::Save) {
            uint64_t rest = value;
            do {
                uint8_t byte = rest & 0x7F;
                rest >>= 7;
                byte = static_cast<uint8_t>(byte | (rest != 0 ? 0x80 : 0));
                Local(&byte, 1);
            } while (rest != 0);
            return;
        }
        value = 0;
        for (int shift = 0; shift < 64 && good_; shift += 7) {
            uint8_t byte = 0;
            Local(&byte, 1);
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return;
            }
        }
        good_ = false;
    }

    Mode mode_;
    uint8_t* out_ = nullptr;
    const uint8_t* in_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
    bool good_ = true;
};
