// Draws the plane and the rider anew and writes the eight .bmp files that the
// game embeds. Usage: hekira-draw-pictures DIRECTORY
#include <cstdio>
#include <string>

#include "pictures.h"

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
