// A picture of neutral greys, 0 black to 255 white, row by row from the top.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shapes.h"

struct Grey {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Values;

    Grey(int width, int height, uint8_t fill)
        : Width(width), Height(height), Values(static_cast<size_t>(width) * height, fill) {}

    uint8_t& At(int x, int y) { return Values[static_cast<size_t>(y) * Width + x]; }
    uint8_t At(int x, int y) const { return Values[static_cast<size_t>(y) * Width + x]; }
};

// Draws with Cairo on a white picture; neutral sources keep r = g = b, so
// one channel is the grey.
Grey Render(int width, int height, const std::function<void(cairo_t*)>& draw);

// How much of each pixel the path that `trace` builds covers, 0 to 255.
Grey Coverage(int width, int height, const std::function<void(cairo_t*)>& trace);

// The bounding box of the pixels that differ from `background`.
std::optional<Box> Extent(const Grey& picture, uint8_t background);

// Clips to `box` and stops the program unless the result fills it exactly, so
// that a change to the shapes cannot quietly move an edge the game relies on.
void FitTo(Grey& picture, const Box& box, uint8_t background, const char* what);

// An uncompressed BI_RGB bitmap of 24 or 32 bits per pixel (the fourth byte 0).
void WriteBmp(const std::string& path, const Grey& picture, int bitsPerPixel);
