#include "desktop/Icon.h"

namespace {

constexpr COLORREF White = 0x00FFFFFF;

}  // namespace

std::vector<unsigned char> MaskedIcon(const Picture& picture, const Picture& mask, int scale) {
    const int width = picture.Width * scale;
    const int height = picture.Height * scale;
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool opaque = mask.At(x / scale, y / scale) == White;
            const COLORREF c = opaque ? picture.At(x / scale, y / scale) : 0;
            rgba.push_back(static_cast<unsigned char>(c & 0xFF));          // red
            rgba.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));   // green
            rgba.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));  // blue
            rgba.push_back(opaque ? 255 : 0);
        }
    }
    return rgba;
}
