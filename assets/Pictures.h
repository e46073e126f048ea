// The eight pictures of the plane and the rider, built into the program.
#pragma once

#include <cstddef>
#include <span>

#include "platform/canvas.h"

struct Pictures {
    Picture pctPlane, pctPlaneMask;    // level
    Picture pctPlaneU, pctPlaneUMask;  // nose up
    Picture pctPlaneD, pctPlaneDMask;  // nose down
    Picture pctHekira, pctHekiraMask;  // the rider
};

// Decoded once, on first use, from the embedded .bmp files.
const Pictures& BuiltInPictures();

// The embedded files as they are, for checking them.
struct EmbeddedBitmap {
    const char* Name;  // "pctPlane", ...
    const unsigned char* Data;
    size_t Size;
};
std::span<const EmbeddedBitmap> EmbeddedBitmaps();
