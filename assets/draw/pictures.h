// The two kinds of figure, each as a picture and its mask.
#pragma once

#include "grey.h"
#include "shapes.h"

struct Sprite {
    Grey Picture;
    Grey Mask;
};

Sprite PaintPlane(const plane::Attitude& attitude);
Sprite PaintRider();
