// The game's icon: the level plane, its white surroundings transparent.
#pragma once

#include <vector>

#include "platform/canvas.h"

// The picture at `scale` times its size (nearest neighbour) as 8-bit RGBA,
// row by row from the top-left: opaque in the picture's colour where its
// mask is white, fully transparent elsewhere.
std::vector<unsigned char> MaskedIcon(const Picture& picture, const Picture& mask, int scale);

// The picture as above, centred on a `size` x `size` square of the opaque
// colour `background`: an icon that a launcher may cut to any shape.
std::vector<unsigned char> MaskedIconOn(const Picture& picture, const Picture& mask, int scale,
                                        int size, COLORREF background);

// The same at `width` x `height`, each pixel the nearest of the picture's.
std::vector<unsigned char> SizedIcon(const Picture& picture, const Picture& mask, int width,
                                     int height);

// An .ico file of PNG images (Windows Vista and later read them), each
// square, at most 256 pixels a side, with its side and its PNG bytes.
struct IcoImage {
    int Size;
    std::vector<unsigned char> Png;
};
std::vector<unsigned char> IcoFile(const std::vector<IcoImage>& images);
