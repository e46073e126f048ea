/*
 * Draws captions made up of a dozen characters by copying ready glyph bitmaps side by side. Render
 * looks up the set for a font and colour, has Prepare fill and test it on first use, then lets
 * Compose join the bitmaps. A set that fails the test stays in the shared list, marked unusable,
 * so later calls are refused without rendering again. Forget must run before a font is closed,
 * since sets are matched by the font's pointer.
 */
#include "platform/caption_glyphs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace CaptionGlyphs {

namespace {

constexpr std::string_view Kept = "0123456789cm";
// Every kept glyph beside every other, rendered both ways to see that they agree.
constexpr const char* Samples[] = {"0123456789cm", "m9c8m7c6m5c4m3c2m1c0m", "1100cm", "mm", "cc"};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

struct Glyphs {
    TTF_Font* Font;
    COLORREF Color;
    bool Usable = false;
    std::array<TextBitmap, Kept.size()> Bitmaps;
};

std::vector<std::unique_ptr<Glyphs>> kept;  // by font and colour; labels are painted on one thread

// The glyphs side by side, each at the sum of the widths before it.
bool Compose(const Glyphs& glyphs, std::string_view caption, TextBitmap& out) {
    // The width is summed before anything is written, so a character that is not kept leaves the
    // output as it was. With '1' 10 pixels wide and 'c' 9, "11c" comes to 29 and its glyphs start
    // at 0, 10 and 20.
    int width = 0;
    for (const char c : caption) {
        const size_t at = Kept.find(c);
        if (at == std::string_view::npos)
            return false;
        width += glyphs.Bitmaps[at].Width;
    }
    const int height = glyphs.Bitmaps[0].Height;
    out.Width = width;
    out.Height = height;
    // Old pixels are not cleared: the glyphs' widths add up to the full width and Prepare has
    // checked that they are equally high, so each pixel is overwritten.
    out.Pixels.resize(static_cast<size_t>(width) * height);
    int x = 0;
    for (const char c : caption) {
        const TextBitmap& glyph = glyphs.Bitmaps[Kept.find(c)];
        for (int y = 0; y < height; ++y)
            std::memcpy(&out.Pixels[static_cast<size_t>(y) * width + x],
                        &glyph.Pixels[static_cast<size_t>(y) * glyph.Width],
                        static_cast<size_t>(glyph.Width) * sizeof(uint32_t));
        x += glyph.Width;
    }
    return true;
}

bool Same(const TextBitmap& a, const TextBitmap& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

// Renders the glyphs and checks that the font qualifies (see the header).
void Prepare(Glyphs& glyphs) {
    TTF_Font* font = glyphs.Font;
    for (size_t i = 0; i < Kept.size(); ++i) {
        const auto c = static_cast<Uint32>(Kept[i]);
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance) != 0)
            return;
        // A failed rendering leaves the bitmap empty, which the height test below turns into a
        // refusal.
        RenderWhole(font, std::string(1, Kept[i]), glyphs.Color, glyphs.Bitmaps[i]);
        const TextBitmap& bitmap = glyphs.Bitmaps[i];
        if (bitmap.Width != advance || minX < 0 || maxX > advance || bitmap.Height == 0 ||
            bitmap.Height != glyphs.Bitmaps[0].Height)
            return;
        // Kerning belongs to an ordered pair, so both orders, and a glyph beside itself, are asked
        // for.
        for (const char other : Kept)
            if (TTF_GetFontKerningSizeGlyphs32(font, c, static_cast<Uint32>(other)) != 0)
                return;
    }
    TextBitmap whole, composed;
    for (const char* sample : Samples) {
        RenderWhole(font, sample, glyphs.Color, whole);
        if (!Compose(glyphs, sample, composed) || !Same(whole, composed))
            return;
    }
    glyphs.Usable = true;
}

}  // namespace

void RenderWhole(TTF_Font* font, const std::string& caption, COLORREF color, TextBitmap& out) {
    // Emptied first, so that both early returns leave an empty bitmap.
    out.Width = 0;
    out.Height = 0;
    out.Pixels.clear();
    const SDL_Color fore{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>((color >> 8) & 0xFF),
                         static_cast<Uint8>((color >> 16) & 0xFF), 0xFF};
    std::unique_ptr<SDL_Surface, SurfaceDeleter> rendered(
        TTF_RenderUTF8_Blended(font, caption.c_str(), fore));
    if (!rendered)
        return;
    // ABGR8888 is COLORREF with the coverage in the top byte.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> pixels(
        SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    if (!pixels)
        return;
    out.Width = pixels->w;
    out.Height = pixels->h;
    out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height);
    const auto* source = static_cast<const unsigned char*>(pixels->pixels);
    // Row by row, since the surface's pitch may be wider than its pixels.
    for (int y = 0; y < out.Height; ++y)
        std::memcpy(&out.Pixels[static_cast<size_t>(y) * out.Width], source + y * pixels->pitch,
                    static_cast<size_t>(out.Width) * sizeof(uint32_t));
}

bool Render(TTF_Font* font, const std::string& caption, COLORREF color, TextBitmap& out) {
    if (caption.empty() || caption.find_first_not_of(Kept) != std::string::npos)
        return false;
    auto found = std::find_if(kept.begin(), kept.end(),
                              [&](const auto& g) { return g->Font == font && g->Color == color; });
    if (found == kept.end()) {
        kept.push_back(std::make_unique<Glyphs>());
        kept.back()->Font = font;
        kept.back()->Color = color;
        Prepare(*kept.back());
        // push_back may have moved the vector's storage, so the iterator is taken anew.
        found = kept.end() - 1;
    }
    return (*found)->Usable && Compose(**found, caption, out);
}

void Forget(TTF_Font* font) {
    // The font's sets in all colours go at once. One left behind could be matched by a later font
    // opened at the same address.
    std::erase_if(kept, [&](const auto& g) { return g->Font == font; });
}

}  // namespace CaptionGlyphs
