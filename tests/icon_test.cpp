/*
 * Rebuilds each expected icon pixel from the built-in plane picture and its mask, and compares it
 * with the RGBA bytes the icon functions return. MaskedIcon is checked for a transparent surround
 * at two scales, MaskedIconOn for an opaque background with the plane centred on it. Each scan
 * stops after five wrong pixels, so a broken icon does not flood the log.
 */
#include "desktop/Icon.h"

#include <gtest/gtest.h>

#include "assets/Pictures.h"

namespace {

TEST(Icon, IsTheLevelPlaneOpaqueWhereItsMaskIsWhiteAtEachScale) {
    const Pictures& pictures = BuiltInPictures();
    const Picture& plane = pictures.pctPlane;
    const Picture& mask = pictures.pctPlaneMask;
    for (int scale : {1, 2}) {
        const std::vector<unsigned char> icon = MaskedIcon(plane, mask, scale);
        // The picture is 64 pixels square, so scale 2 gives a 128 by 128 icon of 65536 bytes.
        const int size = 64 * scale;
        ASSERT_EQ(icon.size(), static_cast<size_t>(size) * size * 4) << "scale " << scale;
        int opaque = 0;
        int wrong = 0;
        for (int y = 0; y < size && wrong < 5; ++y) {
            for (int x = 0; x < size && wrong < 5; ++x) {
                const unsigned char* p = &icon[(static_cast<size_t>(y) * size + x) * 4];
                // Each icon pixel is the picture's pixel it covers (nearest neighbour).
                const bool shows = mask.At(x / scale, y / scale) == 0x00FFFFFF;
                // A hidden pixel must be zero in its colour as well as its alpha.
                const COLORREF want = shows ? plane.At(x / scale, y / scale) : 0;
                // The bytes run red, green, blue, alpha; the first three are packed with red
                // lowest to match a COLORREF.
                const COLORREF got = p[0] | p[1] << 8 | p[2] << 16;
                if (got != want || p[3] != (shows ? 255 : 0)) {
                    ++wrong;
                    ADD_FAILURE() << "scale " << scale << " at " << x << "," << y << ": colour 0x"
                                  << std::hex << got << " alpha " << std::dec << int{p[3]}
                                  << ", expected 0x" << std::hex << want << " alpha " << std::dec
                                  << (shows ? 255 : 0);
                }
                opaque += p[3] == 255;
            }
        }
        // The plane fills part of the square, not all of it, not none of it.
        EXPECT_GT(opaque, size * size / 10) << "scale " << scale;
        // At scale 1 the opaque count must lie between 409 and 3686 of 4096 pixels, which catches
        // a mask that is ignored or inverted.
        EXPECT_LT(opaque, size * size * 9 / 10) << "scale " << scale;
        EXPECT_EQ(icon[3], 0) << "top-left corner opaque at scale " << scale;
    }
}

// The web page's maskable icon: opaque everywhere, the plane centred on the
// background, every pixel of the plane inside the middle circle (40 % of the
// size) that a launcher's mask keeps.
TEST(Icon, OnABackgroundIsOpaqueWithThePlaneInsideTheSafeCircle) {
    const Pictures& pictures = BuiltInPictures();
    const Picture& plane = pictures.pctPlane;
    const Picture& mask = pictures.pctPlaneMask;
    constexpr int size = 512;
    constexpr int scale = 4;
    constexpr COLORREF sky = 0x00FFC0C0;
    const std::vector<unsigned char> icon = MaskedIconOn(plane, mask, scale, size, sky);
    ASSERT_EQ(icon.size(), static_cast<size_t>(size) * size * 4);
    // The plane covers 256 of the 512 pixels, which leaves 128 on each side.
    const int offset = (size - 64 * scale) / 2;
    int wrong = 0;
    for (int y = 0; y < size && wrong < 5; ++y) {
        for (int x = 0; x < size && wrong < 5; ++x) {
            const unsigned char* p = &icon[(static_cast<size_t>(y) * size + x) * 4];
            const int px = (x - offset) / scale;
            const int py = (y - offset) / scale;
            // The division rounds toward zero, so x = 125 also gives px 0; comparing x and y with
            // the offset is what keeps such pixels outside.
            const bool inside = x >= offset && y >= offset && px < 64 && py < 64;
            const bool shows = inside && mask.At(px, py) == 0x00FFFFFF;
            const COLORREF want = shows ? plane.At(px, py) : sky;
            const COLORREF got = p[0] | p[1] << 8 | p[2] << 16;
            // Measured from the pixel's centre to the icon's centre.
            const double dx = x + 0.5 - size / 2.0;
            const double dy = y + 0.5 - size / 2.0;
            // The radius is 204.8, and the plane's square reaches about 181 at its corners.
            const bool safe = dx * dx + dy * dy <= 0.4 * size * 0.4 * size;
            if (got != want || p[3] != 255 || (shows && !safe)) {
                ++wrong;
                ADD_FAILURE() << "at " << x << "," << y << ": colour 0x" << std::hex << got
                              << " alpha " << std::dec << int{p[3]} << ", expected 0x" << std::hex
                              << want << " opaque" << (safe ? "" : ", outside the circle");
            }
        }
    }
}

}  // namespace
