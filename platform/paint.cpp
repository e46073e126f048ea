/*
 * Paints a picture in layers: canvas pixels are copied into a target buffer, then cached label
 * bitmaps are blended over them by coverage. A paint first refreshes stale bitmaps and records in
 * inked_ where their text falls; Compose then handles one rectangle at a time, copying the canvas
 * and drawing the labels that meet it. PaintInto composes a single clipped area, while PaintDamage
 * goes row by row over marked 16-pixel groups and takes a shorter path on rows without text. The
 * target pointer stands for canvas pixel (0, 0) throughout, even when a small area is painted.
 * cache_ and inked_ are shared between calls, and inked_ refers to labels by index, so both belong
 * to the label list passed in.
 */
#include "platform/paint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text_renderer.h"

// Holds the inputs of the last rendering beside its result, so that a comparison tells whether the
// bitmap still fits. Box, alignment and visibility are left out because they do not change the
// bitmap.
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
    // For example 0x00112233 has red 0x33, green 0x22 and blue 0x11; with shifts 16, 8, 0 it
    // becomes 0x00332211. The source's top byte is dropped.
    return (color & 0xFF) << layout.RedShift | ((color >> 8) & 0xFF) << layout.GreenShift |
           ((color >> 16) & 0xFF) << layout.BlueShift;
}

// A rectangle by its edges, right and bottom exclusive.
struct Edges {
    int Left, Top, Right, Bottom;
};

// Where the two do not overlap, the result has Left >= Right or Top >= Bottom; callers must test
// for that or use loops that then run zero times.
Edges Within(const LabelBox& box, const Edges& limit) {
    return {std::max(box.Left, limit.Left), std::max(box.Top, limit.Top),
            std::min(box.Left + box.Width, limit.Right),
            std::min(box.Top + box.Height, limit.Bottom)};
}

// Compares by value, so a caller's own layout with the same shifts also gets the fast copy loops.
bool operator==(PixelLayout a, PixelLayout b) {
    return a.RedShift == b.RedShift && a.GreenShift == b.GreenShift && a.BlueShift == b.BlueShift;
}

// Red and blue swapped: 0x00BBGGRR to 0x00RRGGBB and back.
void SwapRedBlue(const COLORREF* __restrict source, uint32_t* __restrict target, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i low = _mm_set1_epi32(0x000000FF);
    // Four pixels at a time; a count of 10 leaves two for the scalar loop below. Loads and stores
    // are unaligned because an area may start at any column.
    for (; x + 4 <= count; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i swapped = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(v, green), _mm_and_si128(_mm_srli_epi32(v, 16), low)),
            _mm_slli_epi32(_mm_and_si128(v, low), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), swapped);
    }
#endif
    for (; x < count; ++x) {
        const uint32_t v = source[x];
        // Green stays in place and the top byte comes out zero, as in the vector loop, so both
        // give the same pixels.
        target[x] = (v & 0x0000FF00) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
    }
}

#if defined(__SSE2__)
// SwapRedBlue or a copy of one 16-pixel group, a whole 64-byte line, onto a
// line. Ordinary stores: the X server reads the line from this core's cache
// sooner than from memory (streamed past the caches, play cost more).
[[gnu::always_inline]] inline void CopyGroup(const COLORREF* __restrict source,
                                             uint32_t* __restrict target, bool swap) {
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i low = _mm_set1_epi32(0x000000FF);
    for (int x = 0; x < 16; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        if (swap) {
            v = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(v, green), _mm_and_si128(_mm_srli_epi32(v, 16), low)),
                _mm_slli_epi32(_mm_and_si128(v, low), 16));
        }
        // This aligned store faults unless the target is on a 16-byte boundary; PaintDamage checks
        // the buffer and pitch before it comes here.
        _mm_store_si128(reinterpret_cast<__m128i*>(target + x), v);
    }
}
#endif

// The canvas in the area, row by row, into the target, by the cheapest loop
// the layout allows: a copy, a fixed swap, or any layout pixel by pixel.
void CopyCanvas(const Canvas& canvas, Edges area, PixelLayout layout, std::byte* target,
                int pitch) {
    const int left = area.Left, count = area.Right - area.Left;
    // A negative count would turn into a huge size in the memcpy below.
    if (count <= 0)
        return;
    const COLORREF* pixels = canvas.Pixels();
    for (int y = area.Top; y < area.Bottom; ++y) {
        const COLORREF* __restrict source = pixels + static_cast<size_t>(y) * CanvasWidth + left;
        auto* __restrict row =
            reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * pitch) + left;
        if (layout == ColorrefLayout) {
            std::memcpy(row, source, static_cast<size_t>(count) * sizeof(uint32_t));
        } else if (layout == XrgbLayout) {
            SwapRedBlue(source, row, count);
        } else {
            for (int x = 0; x < count; ++x) row[x] = Recode(source[x], layout);
        }
    }
}

// Mixes one colour channel (at `shift`) of the text over the image.
uint32_t MixChannel(uint32_t text, uint32_t under, uint32_t alpha, int shift) {
    const uint32_t t = (text >> shift) & 0xFF;
    const uint32_t u = (under >> shift) & 0xFF;
    // The weights add up to 255, so the result cannot leave the channel's 8 bits; adding 127
    // rounds to the nearest value. Text 200 over 100 at alpha 128 gives (25600 + 12700 + 127) /
    // 255 = 150.
    return ((t * alpha + u * (255 - alpha) + 127) / 255) << shift;
}

// A text pixel (coverage in the top byte over a COLORREF) over a target pixel.
uint32_t Blend(uint32_t text, uint32_t under, PixelLayout layout) {
    const uint32_t alpha = text >> 24;
    if (alpha == 0) {
        return under;
    }
    // The text is brought into the target's layout first, so that one shift per channel serves
    // both pixels in the mix.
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
    // Right-aligned text wider than its box starts left of it and loses its beginning: box left
    // 10, width 50 and text width 70 give origin -10, so column 10 shows text column 20. InkOf
    // repeats this placement and must stay in step, or text would be skipped.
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
    : text_(std::move(text)), image_(std::make_unique<ClientImage>()) {
    // FindInk clears this list but keeps its storage, so up to 16 labels with text cause no
    // allocation during a paint.
    inked_.reserve(16);
}

// Defined here because the header only declares TextRenderer and CachedText, and destroying them
// needs their full types.
Painter::~Painter() = default;

std::unique_ptr<Painter> Painter::Open(std::string& error) {
    std::unique_ptr<TextRenderer> text = OpenTextRenderer(error);
    if (!text) {
        return nullptr;
    }
    return std::unique_ptr<Painter>(new Painter(std::move(text)));
}

// Needs a cache_ slot for the index, which Prepare provides. The entry becomes valid even if the
// rendering came out empty, so a caption that yields nothing is not tried again at each paint.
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
    // The cache only grows, and hidden labels keep their entries: one shown again with the same
    // text, font and colour needs no new rendering.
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
    // The image belongs to the painter and the next Paint overwrites it, so a caller that wants to
    // keep it must copy it.
    PaintInto(canvas, labels, WholeCanvas, ColorrefLayout, image_->data(),
              CanvasWidth * sizeof(COLORREF));
    return *image_;
}

void Painter::PaintInto(const Canvas& canvas, std::span<const Label> labels, const LabelBox& area,
                        PixelLayout layout, void* pixels, int pitch) {
    FindInk(labels);
    // An area may reach past the canvas: left -10 with width 50 is cut to left 0, width 40.
    const Edges clip = Within(area, {0, 0, CanvasWidth, CanvasHeight});
    if (clip.Left < clip.Right && clip.Top < clip.Bottom) {
        Compose(canvas, labels,
                {clip.Left, clip.Top, clip.Right - clip.Left, clip.Bottom - clip.Top}, layout,
                static_cast<std::byte*>(pixels), pitch);
    }
}

void Painter::PaintDamage(const Canvas& canvas, std::span<const Label> labels,
                          const DamageMap& damage, PixelLayout layout, void* pixels, int pitch) {
    constexpr int Group = 16;
    auto* target = static_cast<std::byte*>(pixels);
    FindInk(labels);
#if defined(__SSE2__)
    // Rows that no label's text crosses are only the canvas: each marked
    // group goes straight over as one whole line, with no loop of its own.
    const bool lined = (layout == ColorrefLayout || layout == XrgbLayout) &&
                       reinterpret_cast<uintptr_t>(pixels) % 64 == 0 && pitch % 64 == 0;
    const bool swap = layout == XrgbLayout;
#endif
    for (int y = 0; y < CanvasHeight; ++y) {
        if (!damage.Damaged(y)) {
            continue;
        }
        const DamageMap::Row& row = damage.Bits(y);
#if defined(__SSE2__)
        bool inked = false;
        for (const Inked& ink : inked_) {
            inked = inked || (ink.Top <= y && y < ink.Bottom);
        }
        if (lined && !inked) {
            const COLORREF* source = canvas.Pixels() + static_cast<size_t>(y) * CanvasWidth;
            auto* line = reinterpret_cast<uint32_t*>(target + static_cast<ptrdiff_t>(y) * pitch);
            for (int w = 0; w < DamageMap::Words; ++w) {
                const uint64_t word = row[static_cast<size_t>(w)];
                // Stops once no marked group remains higher in the word. For word 0xFFFF0000 at w
                // = 1, g = 0 is skipped, g = 1 copies from x = 80, and g = 2 ends the loop.
                for (int g = 0; g < 64 / Group && word >> (g * Group) != 0; ++g) {
                    if ((word >> (g * Group) & 0xFFFF) != 0) {
                        const int x = w * 64 + g * Group;
                        CopyGroup(source + x, line + x, swap);
                    }
                }
            }
            continue;
        }
#endif
        // Neighbouring marked groups are joined into one Compose call: with the groups at 32 and
        // 48 marked and the one at 64 not, the call covers x = 32, width 32.
        int from = -1;  // where the run of marked groups began
        for (int x = 0; x < CanvasWidth; x += Group) {
            const uint64_t word = row[static_cast<size_t>(x / 64)];
            // Skips only while no run is open, since an open run must first be closed by the
            // branch below. From x = 128 the step goes to 176, and the loop's increment then makes
            // it 192.
            if (from < 0 && word == 0) {
                x |= 64 - Group;  // on to the next word
                continue;
            }
            if ((word >> (x % 64) & 0xFFFF) != 0) {
                from = from < 0 ? x : from;
            } else if (from >= 0) {
                Compose(canvas, labels, {from, y, x - from, 1}, layout, target, pitch);
                from = -1;
            }
        }
        // A run that reaches the right edge meets no unmarked group to close it.
        if (from >= 0) {
            Compose(canvas, labels, {from, y, CanvasWidth - from, 1}, layout, target, pitch);
        }
    }
}

// Measures the cached bitmap, not the label's present caption, so the answer is current only after
// Prepare has seen the same labels.
LabelBox Painter::InkOf(size_t index, const Label& label) const {
    if (!label.Visible || index >= cache_.size() || !cache_[index].Valid) {
        return {0, 0, 0, 0};
    }
    const TextBitmap& text = cache_[index].Bitmap;
    const LabelBox& box = label.Box;
    const int left = label.Align == Alignment::Right ? box.Left + box.Width - text.Width : box.Left;
    const Edges ink = Within(
        box, Within({left, box.Top, text.Width, text.Height}, {0, 0, CanvasWidth, CanvasHeight}));
    if (ink.Left >= ink.Right || ink.Top >= ink.Bottom) {
        return {0, 0, 0, 0};
    }
    return {ink.Left, ink.Top, ink.Right - ink.Left, ink.Bottom - ink.Top};
}

// Prepare must come first, as InkOf reads the bitmaps it renders. Index order is kept, so later
// labels are drawn over earlier ones.
void Painter::FindInk(std::span<const Label> labels) {
    Prepare(labels);
    // Worked out once a paint: most areas meet no label at all.
    inked_.clear();
    for (size_t i = 0; i < labels.size(); ++i) {
        const LabelBox ink = InkOf(i, labels[i]);
        // Testing the width is enough, because InkOf returns all zeros when either dimension is
        // empty.
        if (ink.Width > 0) {
            inked_.push_back({i, ink.Left, ink.Top, ink.Left + ink.Width, ink.Top + ink.Height});
        }
    }
}

void Painter::Compose(const Canvas& canvas, std::span<const Label> labels, const CanvasRect& area,
                      PixelLayout layout, std::byte* target, int pitch) {
    const Edges clip{area.Left, area.Top, area.Left + area.Width, area.Top + area.Height};
    // The canvas must be laid down afresh before the text: Blend mixes with what the target holds,
    // and text blended over its own earlier pixels would grow heavier at the edges.
    CopyCanvas(canvas, clip, layout, target, pitch);
    for (const Inked& ink : inked_) {
        if (ink.Left < clip.Right && clip.Left < ink.Right && ink.Top < clip.Bottom &&
            clip.Top < ink.Bottom) {
            DrawLabelText(cache_[ink.Index].Bitmap, labels[ink.Index], clip, layout, target, pitch);
        }
    }
}
