#include "assets/Pictures.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

// The embedded files are part of the build: one that cannot be read is a
// broken build, not something to carry on without.
[[noreturn]] void Broken(std::string_view name, const char* why) {
    std::fprintf(stderr, "built-in picture %.*s: %s\n", static_cast<int>(name.size()), name.data(),
                 why);
    std::abort();
}

Picture Decode(std::string_view name) {
    for (const EmbeddedBitmap& bitmap : EmbeddedBitmaps()) {
        if (bitmap.Name != name) {
            continue;
        }
        int width = 0, height = 0, channels = 0;
        // Three channels: the fourth byte of a 32-bit file carries nothing.
        stbi_uc* rgb = stbi_load_from_memory(bitmap.Data, static_cast<int>(bitmap.Size), &width,
                                             &height, &channels, 3);
        if (rgb == nullptr) {
            Broken(name, stbi_failure_reason());
        }
        Picture picture{width, height, std::vector<COLORREF>(static_cast<size_t>(width) * height)};
        for (size_t i = 0; i < picture.Pixels.size(); ++i) {
            const stbi_uc* p = rgb + 3 * i;
            picture.Pixels[i] = p[0] | p[1] << 8 | p[2] << 16;  // 0x00BBGGRR
        }
        stbi_image_free(rgb);
        return picture;
    }
    Broken(name, "not embedded");
}

Pictures DecodeAll() {
    return {Decode("pctPlane"),      Decode("pctPlaneMask"), Decode("pctPlaneU"),
            Decode("pctPlaneUMask"), Decode("pctPlaneD"),    Decode("pctPlaneDMask"),
            Decode("pctHekira"),     Decode("pctHekiraMask")};
}

}  // namespace

const Pictures& BuiltInPictures() {
    static const Pictures pictures = DecodeAll();
    return pictures;
}
