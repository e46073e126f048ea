// PNG output through stb_image_write: COLORREF (0x00BBGGRR) to 8-bit RGB.
#include "platform/png.h"

#include <cstdint>
#include <cstdio>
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

std::vector<unsigned char> EncodePng(const COLORREF* pixels, int width, int height) {
    std::vector<unsigned char> png;
    if (pixels == nullptr || width <= 0 || height <= 0)
        return png;
    if (width > std::numeric_limits<int>::max() / 3 / height)
        return png;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<unsigned char> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const COLORREF c = pixels[i];
        rgb[3 * i + 0] = static_cast<unsigned char>(c & 0xFF);          // red
        rgb[3 * i + 1] = static_cast<unsigned char>((c >> 8) & 0xFF);   // green
        rgb[3 * i + 2] = static_cast<unsigned char>((c >> 16) & 0xFF);  // blue
    }
    // stb hands the encoded file over in pieces; it cannot tell a failed write
    // from a good one, so the bytes are collected here and written by the caller.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3) == 0)
        png.clear();
    return png;
}

bool WritePng(const std::string& path, const COLORREF* pixels, int width, int height) {
    const std::vector<unsigned char> png = EncodePng(pixels, width, height);
    if (png.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}
