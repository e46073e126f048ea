/*
 * Decodes an image file with stb_image, compiled privately into this unit, and repacks its bytes
 * as COLORREF pixels.
 */
#include "ReadPng.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

std::optional<Picture> ReadPng(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    // The 3 asks for three channels whatever the file holds.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!data) {
        return std::nullopt;
    }
    Picture picture{width, height, {}};
    picture.Pixels.reserve(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = data + 3 * i;
        // Red goes into the low byte: 0x12, 0x34, 0x56 become 0x563412.
        picture.Pixels.push_back(p[0] | p[1] << 8 | p[2] << 16);
    }
    stbi_image_free(data);
    return picture;
}
