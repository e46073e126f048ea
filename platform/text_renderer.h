// Label text as the painter needs it: one caption in one font and colour,
// rendered into an anti-aliased bitmap. Each platform has its own renderer:
// SDL2_ttf with fontconfig (platform/text.cpp), GDI on Windows
// (platform/text_gdi.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/label.h"

// A caption as rendered: row by row from the top-left, each pixel the text
// colour in the COLORREF bits with its coverage (0 to 255) in the top byte.
struct TextBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;

    // Renders `caption` into `out`, reusing its memory. An empty caption, or one
    // that cannot be rendered, gives an empty bitmap: a label shows no errors.
    virtual void Render(const std::string& caption, const LabelFont& font, COLORREF color,
                        TextBitmap& out) = 0;
};

// The platform's renderer with its Japanese Gothic face, found and checked;
// on failure returns null and says why in `error`.
std::unique_ptr<TextRenderer> OpenTextRenderer(std::string& error);
