// PNG output through stb_image_write: COLORREF (0x00BBGGRR) as 8-bit RGB, or
// 8-bit RGBA as it is.
#include "platform/png.h"

#include <cstdint>
#include <limits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// stb hands the encoded file over in pieces; it cannot tell a failed write
// from a good one, so the bytes are collected here and written by the caller.
std::vector<unsigned char> Encode(const unsigned char* samples, int width, int height,
                                  int channels) {
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, width, height, channels, samples, width * channels) ==
        0)
        png.clear();
    return png;
}

bool Encodable(const void* samples, int width, int height, int channels) {
    return samples != nullptr && width > 0 && height > 0 &&
           width <= std::numeric_limits<int>::max() / channels / height;
}

}  // namespace

std::vector<unsigned char> EncodePng(const COLORREF* pixels, int width, int height) {
    if (!Encodable(pixels, width, height, 3))
        return {};
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<unsigned char> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const COLORREF c = pixels[i];
        rgb[3 * i + 0] = static_cast<unsigned char>(c & 0xFF);          // red
        rgb[3 * i + 1] = static_cast<unsigned char>((c >> 8) & 0xFF);   // green
        rgb[3 * i + 2] = static_cast<unsigned char>((c >> 16) & 0xFF);  // blue
    }
    return Encode(rgb.data(), width, height, 3);
}

std::vector<unsigned char> EncodePngRgba(const unsigned char* rgba, int width, int height) {
    if (!Encodable(rgba, width, height, 4))
        return {};
    return Encode(rgba, width, height, 4);
}
