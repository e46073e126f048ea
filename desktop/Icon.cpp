/*
 * Turns a picture and its mask into RGBA bytes, and packs PNG images that are already encoded into
 * one icon file. SizedIcon does the sampling; MaskedIcon calls it with a whole-number scale, and
 * MaskedIconOn lays that result over an opaque square. IcoFile is independent of these three and
 * copies its PNG bytes unchanged. Nothing is kept between calls.
 */
#include "desktop/Icon.h"

namespace {

constexpr COLORREF White = 0x00FFFFFF;

}  // namespace

std::vector<unsigned char> MaskedIcon(const Picture& picture, const Picture& mask, int scale) {
    return SizedIcon(picture, mask, picture.Width * scale, picture.Height * scale);
}

std::vector<unsigned char> SizedIcon(const Picture& picture, const Picture& mask, int width,
                                     int height) {
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Integer division rounds down, so the source index stays below the picture's side: at
        // height 48 a 64-pixel picture gives row 62 for y 47. A zero height never gets here to
        // divide.
        const int sourceY = y * picture.Height / height;
        for (int x = 0; x < width; ++x) {
            const int sourceX = x * picture.Width / width;
            // Only exact white in the mask counts as opaque; any other value gives four zero
            // bytes.
            const bool opaque = mask.At(sourceX, sourceY) == White;
            const COLORREF c = opaque ? picture.At(sourceX, sourceY) : 0;
            rgba.push_back(static_cast<unsigned char>(c & 0xFF));          // red
            rgba.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));   // green
            rgba.push_back(static_cast<unsigned char>((c >> 16) & 0xFF));  // blue
            rgba.push_back(opaque ? 255 : 0);
        }
    }
    return rgba;
}

std::vector<unsigned char> IcoFile(const std::vector<IcoImage>& images) {
    std::vector<unsigned char> file;
    const auto put16 = [&](unsigned value) {
        file.push_back(static_cast<unsigned char>(value & 0xFF));
        file.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    };
    // Low half first, so both helpers write little-endian whatever the host's byte order.
    const auto put32 = [&](size_t value) {
        put16(static_cast<unsigned>(value & 0xFFFF));
        put16(static_cast<unsigned>((value >> 16) & 0xFFFF));
    };
    // The directory: reserved, type 1 (icon), the count; then 16 bytes an image.
    put16(0);
    put16(1);
    put16(static_cast<unsigned>(images.size()));
    // Image data starts right after the directory, at 6 + 16 * 7 = 118 for seven images; each
    // entry then moves the offset on by its PNG's length.
    size_t offset = 6 + 16 * images.size();
    for (const IcoImage& image : images) {
        const unsigned char side = static_cast<unsigned char>(image.Size % 256);  // 0 is 256
        file.insert(file.end(), {side, side, 0, 0});  // no palette, reserved
        put16(1);                                     // planes
        put16(32);                                    // bits a pixel
        put32(image.Png.size());
        put32(offset);
        offset += image.Png.size();
    }
    // Must keep the directory's order, since the offsets above were summed in it.
    for (const IcoImage& image : images) {
        file.insert(file.end(), image.Png.begin(), image.Png.end());
    }
    return file;
}

std::vector<unsigned char> MaskedIconOn(const Picture& picture, const Picture& mask, int scale,
                                        int size, COLORREF background) {
    const std::vector<unsigned char> icon = MaskedIcon(picture, mask, scale);
    const int width = picture.Width * scale;
    const int height = picture.Height * scale;
    // A 256-pixel icon on a 512 square gets a margin of 128 and covers columns 128 to 383. An icon
    // larger than the square gives a negative margin and is cropped.
    const int left = (size - width) / 2;
    const int top = (size - height) / 2;
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            // The 0 outside the icon is only a placeholder: the test below checks inside first and
            // never reads the icon there.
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
