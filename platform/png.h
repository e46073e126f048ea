// Writing an image of COLORREF pixels (row by row from the top-left) as a PNG.
#pragma once

#include <string>

#include "platform/canvas.h"

// Returns false when the file cannot be written.
bool WritePng(const std::string& path, const COLORREF* pixels, int width, int height);
