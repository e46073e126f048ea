// The counters' captions from kept glyphs are the very pixels the font
// library renders for the whole caption: every caption a game can show.
#include "platform/caption_glyphs.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF BtnText = 0x00000000;  // the counters' colour

TEST(CaptionGlyphs, EveryCounterCaptionIsTheWholeCaptionRendered) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    const auto face = FindJapaneseGothic(config);
    FcConfigDestroy(config);
    ASSERT_TRUE(face) << "no Japanese Gothic face (scripts/install-deps installs one)";
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    // The counters' face: 18 points at 96 DPI, plain.
    TTF_Font* font = TTF_OpenFontIndexDPI(face->File.c_str(), 18, face->Index, 96, 96);
    ASSERT_NE(font, nullptr) << TTF_GetError();

    std::vector<std::string> captions;
    for (int distance = 0; distance <= 21000; ++distance)
        captions.push_back(std::to_string(distance) + "cm");
    for (int score = 0; score <= 100000; score += 100) captions.push_back(std::to_string(score));

    TextBitmap whole, composed;
    int mismatches = 0;
    for (const std::string& caption : captions) {
        ASSERT_TRUE(CaptionGlyphs::Render(font, caption, BtnText, composed))
            << face->File << " does not qualify for kept glyphs: \"" << caption
            << "\" would be rendered whole every time it changes";
        CaptionGlyphs::RenderWhole(font, caption, BtnText, whole);
        const bool same = whole.Width == composed.Width && whole.Height == composed.Height &&
                          whole.Pixels == composed.Pixels;
        EXPECT_TRUE(same) << "\"" << caption << "\": " << composed.Width << " x " << composed.Height
                          << " from kept glyphs, " << whole.Width << " x " << whole.Height
                          << " rendered whole";
        if (!same && ++mismatches == 5)
            break;
    }
    // Other characters are left to the whole rendering.
    EXPECT_FALSE(CaptionGlyphs::Render(font, "ﾍｷﾗPlane", BtnText, composed));
    EXPECT_FALSE(CaptionGlyphs::Render(font, "-8cm", BtnText, composed));
    CaptionGlyphs::Forget(font);
    TTF_CloseFont(font);
    TTF_Quit();
}

}  // namespace
