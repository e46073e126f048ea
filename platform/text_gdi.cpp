// Label text on Windows: GDI fonts and text out, behind the painter's interface.
#include "platform/gdi_text.h"
#include "platform/text_renderer.h"

namespace {

// Labels are laid out for Windows at 96 DPI: 18 pt is 24 px.
constexpr int Dpi = 96;

class GdiLabelText final : public TextRenderer {
public:
    explicit GdiLabelText(std::unique_ptr<GdiText> gdi) : gdi_(std::move(gdi)) {}

    void Render(const std::string& caption, const LabelFont& font, COLORREF color,
                TextBitmap& out) override {
        const GdiTextStyle style{(font.Points * Dpi + 36) / 72, font.Bold, font.Italic};
        gdi_->Render(caption, style, color, out.Width, out.Height, out.Pixels);
    }

private:
    std::unique_ptr<GdiText> gdi_;
};

}  // namespace

std::unique_ptr<TextRenderer> OpenTextRenderer(std::string& error) {
    std::unique_ptr<GdiText> gdi = GdiText::Open(error);
    if (!gdi) {
        return nullptr;
    }
    return std::make_unique<GdiLabelText>(std::move(gdi));
}
