#include "platform/paint.h"

#include <algorithm>
#include <cstddef>

#include "platform/text_renderer.h"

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

// A COLORREF in the target's layout.
uint32_t Recode(COLORREF color, PixelLayout layout) {
    return (color & 0xFF) << layout.RedShift | ((color >> 8) & 0xFF) << layout.GreenShift |
           ((color >> 16) & 0xFF) << layout.BlueShift;
}

// A rectangle by its edges, right and bottom exclusive.
struct Edges {
    int Left, Top, Right, Bottom;
};

Edges Within(const LabelBox& box, const Edges& limit) {
    return {std::max(box.Left, limit.Left), std::max(box.Top, limit.Top),
            std::min(box.Left + box.Width, limit.Right),
            std::min(box.Top + box.Height, limit.Bottom)};
}

// The canvas in the area, row by row, into the target. The pixel loop is the
// hot path of every present.
void CopyCanvas(const Canvas& canvas, Edges area, PixelLayout layout, std::byte* target,
                int pitch) {
    // The bounds in locals: the stores below may not change them, so the loop
    // can take many pixels at once.
    const int left = area.Left, right = area.Right;
    for (int y = area.Top; y < area.Bottom; ++y) {
        const COLORREF* __restrict source = canvas.Pixels() + static_cast<size_t>(y) * CanvasWidth;
        auto* __restrict row =
            reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = left; x < right; ++x) {
            row[x] = Recode(source[x], layout);
        }
    }
}

// Mixes one colour channel (at `shift`) of the text over the image.
uint32_t MixChannel(uint32_t text, uint32_t under, uint32_t alpha, int shift) {
    const uint32_t t = (text >> shift) & 0xFF;
    const uint32_t u = (under >> shift) & 0xFF;
    return ((t * alpha + u * (255 - alpha) + 127) / 255) << shift;
}

// A text pixel (coverage in the top byte over a COLORREF) over a target pixel.
uint32_t Blend(uint32_t text, uint32_t under, PixelLayout layout) {
    const uint32_t alpha = text >> 24;
    if (alpha == 0) {
        return under;
    }
    const uint32_t color = Recode(text & 0x00FFFFFF, layout);
    if (alpha == 255) {
        return color;
    }
    return MixChannel(color, under, alpha, layout.RedShift) |
           MixChannel(color, under, alpha, layout.GreenShift) |
           MixChannel(color, under, alpha, layout.BlueShift);
}

// Lays the text into the label's box the way a Windows label does: its top at
// the box's top, left or right aligned, and nothing outside the box or the area.
void DrawLabelText(const TextBitmap& text, const Label& label, const Edges& area,
                   PixelLayout layout, std::byte* target, int pitch) {
    const LabelBox& box = label.Box;
    const int originX =
        label.Align == Alignment::Right ? box.Left + box.Width - text.Width : box.Left;
    const int originY = box.Top;
    const Edges clip = Within(box, Within({originX, originY, text.Width, text.Height}, area));
    for (int y = clip.Top; y < clip.Bottom; ++y) {
        const uint32_t* source = &text.Pixels[static_cast<size_t>(y - originY) * text.Width];
        auto* row = reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = clip.Left; x < clip.Right; ++x) {
            row[x] = Blend(source[x - originX], row[x], layout);
        }
    }
}

}  // namespace

Painter::Painter(std::unique_ptr<TextRenderer> text)
    : text_(std::move(text)), image_(std::make_unique<ClientImage>()) {}

Painter::~Painter() = default;

std::unique_ptr<Painter> Painter::Open(std::string& error) {
    std::unique_ptr<TextRenderer> text = OpenTextRenderer(error);
    if (!text) {
        return nullptr;
    }
    return std::unique_ptr<Painter>(new Painter(std::move(text)));
}

void Painter::Refresh(size_t index, const Label& label) {
    CachedText& cached = cache_[index];
    if (!cached.Valid || cached.Caption != label.Caption || !SameFont(cached.Font, label.Font) ||
        cached.Color != label.ForeColor) {
        text_->Render(label.Caption, label.Font, label.ForeColor, cached.Bitmap);
        cached.Valid = true;
        cached.Caption = label.Caption;
        cached.Font = label.Font;
        cached.Color = label.ForeColor;
    }
}

void Painter::Prepare(std::span<const Label> labels) {
    if (cache_.size() < labels.size()) {
        cache_.resize(labels.size());
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].Visible) {
            Refresh(i, labels[i]);
        }
    }
}

const ClientImage& Painter::Paint(const Canvas& canvas, std::span<const Label> labels) {
    PaintInto(canvas, labels, WholeCanvas, ColorrefLayout, image_->data(),
              CanvasWidth * sizeof(COLORREF));
    return *image_;
}

void Painter::PaintInto(const Canvas& canvas, std::span<const Label> labels, const LabelBox& area,
                        PixelLayout layout, void* pixels, int pitch) {
    auto* target = static_cast<std::byte*>(pixels);
    const Edges clip = Within(area, {0, 0, CanvasWidth, CanvasHeight});
    CopyCanvas(canvas, clip, layout, target, pitch);
    Prepare(labels);
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].Visible) {
            DrawLabelText(cache_[i].Bitmap, labels[i], clip, layout, target, pitch);
        }
    }
}
