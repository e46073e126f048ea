// Label text through GDI, as the file that includes <windows.h> offers it:
// plain types only, since the core's headers define COLORREF and the like too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GdiTextStyle {
    int PixelHeight;  // the em height: 18 pt at 96 DPI is 24
    bool Bold;
    bool Italic;
};

class GdiText {
public:
    // Finds the Japanese Gothic face ("MS PGothic", else another Japanese
    // Gothic face with the kana and kanji the game writes); on failure returns
    // null and says why in `error`.
    static std::unique_ptr<GdiText> Open(std::string& error);
    ~GdiText();
    GdiText(const GdiText&) = delete;
    GdiText& operator=(const GdiText&) = delete;

    // The face found, in UTF-8.
    const std::string& Face() const;

    // Renders UTF-8 `text`, anti-aliased, into `pixels`, row by row from the
    // top-left: `color` (0x00BBGGRR) in the low bits and the coverage in the
    // top byte. Empty on an empty text or one that GDI cannot render.
    void Render(const std::string& text, const GdiTextStyle& style, uint32_t color, int& width,
                int& height, std::vector<uint32_t>& pixels);

private:
    struct Fonts;
    explicit GdiText(std::unique_ptr<Fonts> fonts);
    std::unique_ptr<Fonts> fonts_;
};
