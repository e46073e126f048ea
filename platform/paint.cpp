#include "platform/paint.h"

#include <algorithm>

#include "platform/text.h"

struct Painter::CachedText {
    bool Valid = false;
    std::string Caption;
    LabelFont Font{};
    COLORREF Color = 0;
    TextBitmap Bitmap;
};

namespace {

bool SameFont(const LabelFont& a, const LabelFont& b) {
    return a.Points == b.Points && a.Bold == b.Bold && a.Italic == b.Italic;
}

// Mixes one colour channel (at `shift`) of the text over the image.
uint32_t MixChannel(uint32_t text, COLORREF under, uint32_t alpha, int shift) {
    const uint32_t t = (text >> shift) & 0xFF;
    const uint32_t u = (under >> shift) & 0xFF;
    return ((t * alpha + u * (255 - alpha) + 127) / 255) << shift;
}

COLORREF Blend(uint32_t text, COLORREF under) {
    const uint32_t alpha = text >> 24;
    if (alpha == 0) {
        return under;
    }
    if (alpha == 255) {
        return text & 0x00FFFFFF;
    }
    return MixChannel(text, under, alpha, 0) | MixChannel(text, under, alpha, 8) |
           MixChannel(text, under, alpha, 16);
}

// Lays the text into the label's box the way a Windows label does: its top at
// the box's top, left or right aligned, and nothing outside the box or canvas.
void DrawLabelText(ClientImage& image, const TextBitmap& text, const Label& label) {
    const LabelBox& box = label.Box;
    const int originX =
        label.Align == Alignment::Right ? box.Left + box.Width - text.Width : box.Left;
    const int originY = box.Top;
    const int left = std::max({box.Left, originX, 0});
    const int right = std::min({box.Left + box.Width, originX + text.Width, CanvasWidth});
    const int top = std::max(originY, 0);
    const int bottom = std::min({box.Top + box.Height, originY + text.Height, CanvasHeight});
    for (int y = top; y < bottom; ++y) {
        const uint32_t* source = &text.Pixels[static_cast<size_t>(y - originY) * text.Width];
        COLORREF* target = &image[static_cast<size_t>(y) * CanvasWidth];
        for (int x = left; x < right; ++x) {
            target[x] = Blend(source[x - originX], target[x]);
        }
    }
}

}  // namespace

Painter::Painter(std::unique_ptr<LabelText> text)
    : text_(std::move(text)), image_(std::make_unique<ClientImage>()) {}

Painter::~Painter() = default;

std::unique_ptr<Painter> Painter::Open(std::string& error) {
    std::unique_ptr<LabelText> text = LabelText::Open(error);
    if (!text) {
        return nullptr;
    }
    return std::unique_ptr<Painter>(new Painter(std::move(text)));
}

const Painter::CachedText& Painter::Rendered(size_t index, const Label& label) {
    CachedText& cached = cache_[index];
    if (!cached.Valid || cached.Caption != label.Caption || !SameFont(cached.Font, label.Font) ||
        cached.Color != label.ForeColor) {
        text_->Render(label.Caption, label.Font, label.ForeColor, cached.Bitmap);
        cached.Valid = true;
        cached.Caption = label.Caption;
        cached.Font = label.Font;
        cached.Color = label.ForeColor;
    }
    return cached;
}

const ClientImage& Painter::Paint(const Canvas& canvas, std::span<const Label> labels) {
    ClientImage& image = *image_;
    std::copy_n(canvas.Pixels(), image.size(), image.begin());
    if (cache_.size() < labels.size()) {
        cache_.resize(labels.size());
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].Visible) {
            DrawLabelText(image, Rendered(i, labels[i]).Bitmap, labels[i]);
        }
    }
    return image;
}
