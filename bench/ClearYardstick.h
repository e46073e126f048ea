// The yardstick of the canvas and replay benchmarks: the C library's memset
// of a buffer the size of the 640 x 480 canvas, the machine's fastest way to
// fill it. Timed in the same process as what it measures, so that both see
// the same machine.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/canvas.h"

class ClearYardstick {
public:
    ClearYardstick() {
        bytes_ = static_cast<unsigned char*>(std::aligned_alloc(64, Bytes));
        if (!bytes_)
            std::abort();
    }
    ~ClearYardstick() { std::free(bytes_); }
    ClearYardstick(const ClearYardstick&) = delete;
    ClearYardstick& operator=(const ClearYardstick&) = delete;

    void Clear(unsigned char value) {
        std::memset(bytes_, value, Bytes);
        // the buffer counts as read: no clear is left out as unused
        asm volatile("" : : "r"(bytes_) : "memory");
    }
    const unsigned char* Data() const { return bytes_; }
    static constexpr size_t Bytes = sizeof(COLORREF) * CanvasWidth * CanvasHeight;

private:
    unsigned char* bytes_;
};
