// The counters' captions (a distance such as "1234cm", a score such as
// "200") put together from glyphs rendered once, instead of the font library
// shaping and rendering the whole caption each time it changes. Used only for
// a font where that gives the very pixels of the whole caption rendered at
// once: every glyph exactly as wide as its advance and within it, no
// kerning between any two, and a sample caption rendered both ways the same.
#pragma once

#include <SDL_ttf.h>

#include <string>

#include "platform/canvas.h"
#include "platform/text.h"

namespace CaptionGlyphs {

// Renders `caption` from kept glyphs into `out`, reusing its memory; false
// (and `out` untouched) when the caption has a character without a kept glyph
// or the font does not qualify, and the caption is to be rendered whole.
bool Render(TTF_Font* font, const std::string& caption, COLORREF color, TextBitmap& out);

// Drops what is kept for a font about to be closed.
void Forget(TTF_Font* font);

// The caption rendered whole by the font library, as a label shows it
// (empty when it cannot be rendered).
void RenderWhole(TTF_Font* font, const std::string& caption, COLORREF color, TextBitmap& out);

}  // namespace CaptionGlyphs
