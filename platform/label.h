// A text label over the canvas: a fixed box, a font, a colour and a caption.
// Labels are plain data; painting them is platform/paint's work.
#pragma once

#include <string>

#include "platform/canvas.h"

enum class Alignment { Left, Right };

struct LabelBox {
    int Left, Top, Width, Height;  // canvas pixels
};

struct LabelFont {
    int Points;  // at 96 DPI: 18 pt is 24 px
    bool Bold;
    bool Italic;
};

struct Label {
    const char* Name;
    LabelBox Box;
    LabelFont Font;
    COLORREF ForeColor;
    Alignment Align;
    std::string Caption;  // UTF-8
    bool Visible;
};
