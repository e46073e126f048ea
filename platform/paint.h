// The client image: the canvas, then each visible label in table order, text
// only, anti-aliased, in its colour, aligned in its fixed box and clipped to it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/label.h"

class TextRenderer;  // platform/text_renderer.h

using ClientImage = std::array<COLORREF, CanvasWidth * CanvasHeight>;

// Where a 32-bit pixel holds its three 8-bit channels; the other bits are zero.
struct PixelLayout {
    int RedShift, GreenShift, BlueShift;
};
inline constexpr PixelLayout ColorrefLayout{0, 8, 16};  // 0x00BBGGRR
inline constexpr PixelLayout XrgbLayout{16, 8, 0};      // 0x00RRGGBB, most X servers'

inline constexpr LabelBox WholeCanvas{0, 0, CanvasWidth, CanvasHeight};

class Painter {
public:
    // Finds the Japanese Gothic face; on failure returns null and says why in `error`.
    static std::unique_ptr<Painter> Open(std::string& error);
    ~Painter();

    // Renders the text of the visible labels now, so that the first paint
    // need not wait for it.
    void Prepare(std::span<const Label> labels);

    // Composes the client image. A label's text is rendered again only when its
    // caption has changed since the last paint.
    const ClientImage& Paint(const Canvas& canvas, std::span<const Label> labels);

    // Composes the same image, within `area` only, straight into rows of
    // 32-bit pixels in another layout, `pitch` bytes apart, as a window's
    // surface holds them.
    void PaintInto(const Canvas& canvas, std::span<const Label> labels, const LabelBox& area,
                   PixelLayout layout, void* pixels, int pitch);
    // The same wherever `damage` marks a pixel, in runs of whole 16-pixel
    // groups, row by row: a run costs a loop, a pixel next to nothing.
    void PaintDamage(const Canvas& canvas, std::span<const Label> labels, const DamageMap& damage,
                     PixelLayout layout, void* pixels, int pitch);

    // Where the text of label `index` falls in its box, as last prepared; an
    // empty box for a hidden label.
    LabelBox InkOf(size_t index, const Label& label) const;

private:
    explicit Painter(std::unique_ptr<TextRenderer> text);
    struct CachedText;  // one label's text as last rendered
    // Renders the label's text again if it has changed since.
    void Refresh(size_t index, const Label& label);
    // Prepares the labels and finds where their text falls, into inked_.
    void FindInk(std::span<const Label> labels);
    // The canvas within `clip` (on the canvas), the labels' text over it.
    void Compose(const Canvas& canvas, std::span<const Label> labels, const CanvasRect& clip,
                 PixelLayout layout, std::byte* target, int pitch);

    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<ClientImage> image_;
    std::vector<CachedText> cache_;  // by label index
    // The visible labels' boxes where their text can fall, in canvas pixels,
    // right and bottom exclusive (kept: a paint allocates nothing).
    struct Inked {
        size_t Index;
        int Left, Top, Right, Bottom;
    };
    std::vector<Inked> inked_;
};
