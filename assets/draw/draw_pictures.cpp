// Draws the plane and the rider anew and writes the eight .bmp files that the
// game embeds. Usage: hekira-draw-pictures DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pictures.h"

void FitTo(Grey& picture, const Box& box, uint8_t background, const char* what) {
    ClipTo(picture, box, background);
    const auto extent = Extent(picture, background);
    if (!extent || extent->Left != box.Left || extent->Top != box.Top ||
        extent->Right != box.Right || extent->Bottom != box.Bottom) {
        std::fprintf(stderr, "%s does not reach columns %d-%d, rows %d-%d\n", what, box.Left,
                     box.Right, box.Top, box.Bottom);
        std::exit(1);
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    for (const plane::Attitude& attitude : plane::Attitudes) {
        const Sprite sprite = PaintPlane(attitude);
        WriteBmp(dir + attitude.Name + ".bmp", sprite.Picture, 32);
        WriteBmp(dir + attitude.Name + "Mask.bmp", sprite.Mask, 24);
    }
    const Sprite rider = PaintRider();
    WriteBmp(dir + "pctHekira.bmp", rider.Picture, 24);
    WriteBmp(dir + "pctHekiraMask.bmp", rider.Mask, 24);
    return 0;
}
