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

// Clips to `box` and stops the program unless the result fills it exactly, so
// that a change to the shapes cannot quietly move an edge the game relies on.
void FitTo(Grey& picture, const Box& box, uint8_t background, const char* what);
