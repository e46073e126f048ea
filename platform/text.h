// Label text: the Japanese Gothic face, opened once per size and style, and
// the rendering of one caption into an anti-aliased bitmap.
#pragma once

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/label.h"
#include "platform/text_renderer.h"

// A font file and the face inside it (collections hold several).
struct FontFace {
    std::string File;
    int Index = 0;
};

// MS PGothic if `config` knows it, else IPA P Gothic, else the best Japanese sans face it has;
// nothing unless it is an outline face with the kana and kanji the game writes.
std::optional<FontFace> FindJapaneseGothic(FcConfig* config);

class LabelText final : public TextRenderer {
public:
    // Finds and checks the face; on failure returns null and says why in `error`.
    static std::unique_ptr<LabelText> Open(std::string& error);
    ~LabelText() override;
    LabelText(const LabelText&) = delete;
    LabelText& operator=(const LabelText&) = delete;

    // Renders `caption` into `out`, reusing its memory. An empty caption, or one
    // that cannot be rendered, gives an empty bitmap: a label shows no errors.
    void Render(const std::string& caption, const LabelFont& font, COLORREF color,
                TextBitmap& out) override;

private:
    explicit LabelText(FontFace face);
    TTF_Font* FontFor(const LabelFont& font);

    struct OpenFont {
        LabelFont Key;
        TTF_Font* Font;
    };
    FontFace face_;
    std::vector<OpenFont> fonts_;
};
