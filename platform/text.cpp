#include "platform/text.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <utility>

#include "platform/caption_glyphs.h"

namespace {

// Labels are laid out for Windows at 96 DPI: 18 pt is 24 px.
constexpr unsigned int Dpi = 96;
constexpr int ProbePoints = 18;  // any size will do to see that the file opens

// Kana, half-width kana, kanji and the full-width signs of the captions: a face
// without them would draw boxes, so it does not count as Japanese.
constexpr std::array<FcChar32, 7> JapaneseSample = {
    0x30AD,  // キ
    0x30B8,  // ジ
    0x3084,  // や
    0xFF8D,  // ﾍ
    0x7D19,  // 紙
    0xFF1A,  // ：
    0x3000,  // ideographic space
};

// Bitmap faces come in a few fixed sizes and cannot be anti-aliased.
bool IsScalable(FcPattern* font) {
    FcBool scalable = FcFalse;
    return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

bool CoversJapanese(FcPattern* font) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) {
        return false;
    }
    for (FcChar32 c : JapaneseSample) {
        if (!FcCharSetHasChar(chars, c)) {
            return false;
        }
    }
    return true;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct SortedSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetSortDestroy(s); }
};
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

TTF_Font* OpenFace(const FontFace& face, int points) {
    return TTF_OpenFontIndexDPI(face.File.c_str(), points, face.Index, Dpi, Dpi);
}

}  // namespace

std::optional<FontFace> FindJapaneseGothic(FcConfig* config) {
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    // The family list ranks the game's own face first, where a player has it,
    // then IPA P Gothic; "sans-serif" with the language brings the configured
    // Japanese Gothic faces next.
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("MS PGothic"));
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAPGothic"));
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result;
    std::unique_ptr<FcFontSet, SortedSetDeleter> sorted(
        FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
    if (!sorted) {
        return std::nullopt;
    }
    // The sort always offers something; skip the Latin faces it falls back on.
    for (int i = 0; i < sorted->nfont; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !IsScalable(font) ||
            !CoversJapanese(font)) {
            continue;
        }
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        return FontFace{reinterpret_cast<const char*>(file), index};
    }
    return std::nullopt;
}

LabelText::LabelText(FontFace face) : face_(std::move(face)) {}

LabelText::~LabelText() {
    for (const OpenFont& open : fonts_) {
        CaptionGlyphs::Forget(open.Font);
        TTF_CloseFont(open.Font);
    }
    TTF_Quit();
}

std::unique_ptr<LabelText> LabelText::Open(std::string& error) {
    std::optional<FontFace> face;
    {
        std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
        if (config) {
            face = FindJapaneseGothic(config.get());
        }
    }
    if (!face) {
        error = "no Japanese Gothic font found (install fonts-ipafont-gothic)";
        return nullptr;
    }
    if (TTF_Init() < 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    // Fonts open lazily, per size; try the file now so that a damaged one fails
    // here and not as a silently empty label.
    TTF_Font* probe = OpenFace(*face, ProbePoints);
    if (!probe) {
        error = "cannot open font " + face->File + ": " + TTF_GetError();
        TTF_Quit();
        return nullptr;
    }
    TTF_CloseFont(probe);
    return std::unique_ptr<LabelText>(new LabelText(std::move(*face)));
}

TTF_Font* LabelText::FontFor(const LabelFont& font) {
    for (const OpenFont& open : fonts_) {
        if (open.Key.Points == font.Points && open.Key.Bold == font.Bold &&
            open.Key.Italic == font.Italic) {
            return open.Font;
        }
    }
    TTF_Font* opened = OpenFace(face_, font.Points);
    if (!opened) {
        return nullptr;
    }
    // The face has no bold or italic of its own; SDL_ttf makes them.
    TTF_SetFontStyle(opened,
                     (font.Bold ? TTF_STYLE_BOLD : 0) | (font.Italic ? TTF_STYLE_ITALIC : 0));
    fonts_.push_back({font, opened});
    return opened;
}

void LabelText::Render(const std::string& caption, const LabelFont& font, COLORREF color,
                       TextBitmap& out) {
    out.Width = 0;
    out.Height = 0;
    out.Pixels.clear();
    TTF_Font* ttf = caption.empty() ? nullptr : FontFor(font);
    if (!ttf) {
        return;
    }
    // The counters' captions change every tick: from kept glyphs where the font allows.
    if (CaptionGlyphs::Render(ttf, caption, color, out)) {
        return;
    }
    const SDL_Color fore{static_cast<Uint8>(color & 0xFF), static_cast<Uint8>((color >> 8) & 0xFF),
                         static_cast<Uint8>((color >> 16) & 0xFF), 0xFF};
    std::unique_ptr<SDL_Surface, SurfaceDeleter> rendered(
        TTF_RenderUTF8_Blended(ttf, caption.c_str(), fore));
    if (!rendered) {
        return;
    }
    // ABGR8888 is COLORREF with the coverage in the top byte.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> pixels(
        SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    if (!pixels) {
        return;
    }
    out.Width = pixels->w;
    out.Height = pixels->h;
    out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height);
    const auto* source = static_cast<const unsigned char*>(pixels->pixels);
    for (int y = 0; y < out.Height; ++y) {
        std::memcpy(&out.Pixels[static_cast<size_t>(y) * out.Width], source + y * pixels->pitch,
                    static_cast<size_t>(out.Width) * sizeof(uint32_t));
    }
}

std::unique_ptr<TextRenderer> OpenTextRenderer(std::string& error) {
    return LabelText::Open(error);
}
