// The yardstick of the canvas and replay benchmarks: one clear of a 640 x 480
// canvas as a plain fill with 16-byte stores, the work of a clear of the
// canvas before the course pass took its place. Timed in the same process as
// what it measures, so that both see the same machine.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstdlib>

#include "platform/canvas.h"

class ClearYardstick {
public:
    ClearYardstick() {
        pixels_ = static_cast<COLORREF*>(std::aligned_alloc(64, Bytes));
        if (!pixels_)
            std::abort();
    }
    ~ClearYardstick() { std::free(pixels_); }
    ClearYardstick(const ClearYardstick&) = delete;
    ClearYardstick& operator=(const ClearYardstick&) = delete;

    void Clear(COLORREF color) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(color));
        auto* p = reinterpret_cast<__m128i*>(pixels_);
        for (size_t i = 0; i < Bytes / sizeof(__m128i); ++i) _mm_store_si128(p + i, v);
    }
    const COLORREF* Pixels() const { return pixels_; }

private:
    static constexpr size_t Bytes = sizeof(COLORREF) * CanvasWidth * CanvasHeight;
    COLORREF* pixels_;
};
