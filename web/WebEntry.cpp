// What only the page and its tests need beyond the plain C entry: the canvas
// as the browser's ImageData takes it, whole or only where it changed, and
// the scene and the canvas hash, so that node can check a run against the
// replay tool's trace.
#define XXH_INLINE_ALL
#include <emscripten/emscripten.h>
#include <xxhash.h>

#include <cstdio>

#include "shell/Common.h"
#include "shell/GameCore.h"
#include "shell/MainForm.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int32_t HekiraScene(void) {
    return Common::Scene;
}

// XXH3-64 of the canvas with seed 0 in 16 lowercase hex digits, as the trace
// writes it; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* HekiraCanvasHash(void) {
    static char hex[17];
    const uint64_t hash =
        XXH3_64bits(HekiraCanvas(), sizeof(uint32_t) * HekiraCanvasWidth * HekiraCanvasHeight);
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

namespace {

// The canvas as RGBA bytes, opaque: 0x00BBGGRR is R, G, B, 0 in memory, so
// only the alpha byte is set.
uint32_t Rgba[HekiraCanvasWidth * HekiraCanvasHeight];
CanvasRect Damaged[DamageMap::MaxRectangles];

// A putImageData call costs the page about as much as putting a few hundred
// pixels more (as measured in Chromium): the page's rectangles are fewer and
// larger than a display's.
constexpr DamageMap::Merging PageMerging{64, 17, 300};

void ToRgba(int left, int top, int width, int height) {
    const uint32_t* canvas = HekiraCanvas();
    for (int y = top; y < top + height; ++y) {
        const size_t row = static_cast<size_t>(y) * HekiraCanvasWidth;
        for (int x = left; x < left + width; ++x) {
            Rgba[row + x] = canvas[row + x] | 0xFF000000u;
        }
    }
}

}  // namespace

// The whole canvas as RGBA bytes. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const uint8_t* HekiraCanvasRgba(void) {
    ToRgba(0, 0, HekiraCanvasWidth, HekiraCanvasHeight);
    return reinterpret_cast<const uint8_t*>(Rgba);
}

// For the page's present: the canvas's damage taken, as rectangles in
// HekiraTakenRects (four 32-bit numbers each: left, top, width, height), and
// only those converted into the RGBA bytes of HekiraRgba, which keep the
// rest from before. The count.
EMSCRIPTEN_KEEPALIVE int32_t HekiraTakeDamage(void) {
    const int count = MainForm::canvas.Damage().Rectangles(Damaged, PageMerging);
    for (int i = 0; i < count; ++i) {
        ToRgba(Damaged[i].Left, Damaged[i].Top, Damaged[i].Width, Damaged[i].Height);
    }
    MainForm::canvas.ClearDamage();
    return count;
}

EMSCRIPTEN_KEEPALIVE const int32_t* HekiraTakenRects(void) {
    return &Damaged[0].Left;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* HekiraRgba(void) {
    return reinterpret_cast<const uint8_t*>(Rgba);
}
}
