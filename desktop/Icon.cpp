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

std::vector<unsigned char> MaskedIconOn(const Picture& picture, const Picture& mask, int scale,
                                        int size, COLORREF background) {
    const std::vector<unsigned char> icon = MaskedIcon(picture, mask, scale);
    const int width = picture.Width * scale;
    const int height = picture.Height * scale;
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            const size_t at = inside ? (static_cast<size_t>(y - top) * width + (x - left)) * 4 : 0;
            if (inside && icon[at + 3] != 0) {
                rgba.insert(rgba.end(), icon.begin() + at, icon.begin() + at + 4);
            } else {
                rgba.push_back(static_cast<unsigned char>(background & 0xFF));
                rgba.push_back(static_cast<unsigned char>((background >> 8) & 0xFF));
                rgba.push_back(static_cast<unsigned char>((background >> 16) & 0xFF));
                rgba.push_back(255);
            }
        }
    }
    return rgba;
}
