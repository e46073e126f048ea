// Writing an image of COLORREF pixels (row by row from the top-left) as a PNG.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"

// The PNG file's bytes; empty when the image has no pixels or is too large.
std::vector<unsigned char> EncodePng(const COLORREF* pixels, int width, int height);

// Returns false when the file cannot be written whole.
bool WritePng(const std::string& path, const COLORREF* pixels, int width, int height);
