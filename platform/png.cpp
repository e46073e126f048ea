// PNG output through stb_image_write: COLORREF (0x00BBGGRR) to 8-bit RGB.
#include "platform/png.h"

#include <cstdint>
#include <limits>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

bool WritePng(const std::string& path, const COLORREF* pixels, int width, int height) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    if (width > std::numeric_limits<int>::max() / 3 / height)
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<unsigned char> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const COLORREF c = pixels[i];
        rgb[3 * i + 0] = static_cast<unsigned char>(c & 0xFF);          // red
        rgb[3 * i + 1] = static_cast<unsigned char>((c >> 8) & 0xFF);   // green
        rgb[3 * i + 2] = static_cast<unsigned char>((c >> 16) & 0xFF);  // blue
    }
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}
