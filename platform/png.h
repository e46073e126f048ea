// Encoding images as PNG files, row by row from the top-left.
#pragma once

#include <vector>

#include "platform/canvas.h"

// The PNG file's bytes; empty when the image has no pixels or is too large.
std::vector<unsigned char> EncodePng(const COLORREF* pixels, int width, int height);
// The same from 8-bit RGBA samples, kept with their alpha.
std::vector<unsigned char> EncodePngRgba(const unsigned char* rgba, int width, int height);
