// What only the page and its tests need beyond the plain C entry: the canvas
// as the browser's ImageData takes it, and the scene and the canvas hash, so
// that node can check a run against the replay tool's trace.
#define XXH_INLINE_ALL
#include <emscripten/emscripten.h>
#include <xxhash.h>

#include <cstdio>
#include <iterator>

#include "shell/Common.h"
#include "shell/GameCore.h"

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

// The canvas as RGBA bytes, opaque: 0x00BBGGRR is R, G, B, 0 in memory, so
// only the alpha byte is set. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const uint8_t* HekiraCanvasRgba(void) {
    static uint32_t rgba[HekiraCanvasWidth * HekiraCanvasHeight];
    const uint32_t* canvas = HekiraCanvas();
    for (size_t i = 0; i < std::size(rgba); ++i) {
        rgba[i] = canvas[i] | 0xFF000000u;
    }
    return reinterpret_cast<const uint8_t*>(rgba);
}
}
