/*
 * Compares two canvases by their raw pixels and returns the first offence as text, with an empty
 * string for none. The damage check lives from one frame to the next: it compares the reference
 * with the caller's copy of the last frame, then renews that copy and clears the drawn canvas's
 * damage. Its scratch buffers are static, so two calls must not run at once.
 */
#include "tests/CanvasCheck.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "shell/MainForm.h"

namespace CanvasCheck {

std::string FirstDifference(const Canvas& drawn, const Canvas& reference) {
    const COLORREF* a = drawn.Pixels();
    const COLORREF* b = reference.Pixels();
    constexpr size_t Count = static_cast<size_t>(CanvasWidth) * CanvasHeight;
    if (std::memcmp(a, b, Count * sizeof(COLORREF)) == 0)
        return {};
    // The memcmp above has found a difference, so this scan needs no bound.
    size_t i = 0;
    while (a[i] == b[i]) ++i;
    char text[160];
    std::snprintf(text, sizeof text,
                  "pixel (%zu, %zu) is 0x%06x, the straightforward drawing makes it 0x%06x",
                  i % CanvasWidth, i / CanvasWidth, a[i], b[i]);
    return text;
}

std::string UndamagedChange(Canvas& drawn, const Canvas& reference, std::vector<COLORREF>& last) {
    constexpr size_t Count = static_cast<size_t>(CanvasWidth) * CanvasHeight;
    const COLORREF* now = reference.Pixels();
    std::string found;
    if (!last.empty()) {
        const DamageMap& damage = drawn.Damage();
        // kept: the check allocates nothing in the ticks it follows
        static std::array<CanvasRect, DamageMap::MaxRectangles> rects;
        static DamageMap covered;
        // The static map still holds the marks of the last call.
        covered.Clear();
        const int count = damage.Rectangles(rects);
        for (int i = 0; i < count; ++i) {
            const CanvasRect& r = rects[static_cast<size_t>(i)];
            // Mark takes both ends inclusive: Left 64 and Width 64 mark 64 to 127.
            for (int y = r.Top; y < r.Top + r.Height; ++y)
                covered.Mark(y, r.Left, r.Left + r.Width - 1);
        }
        for (int y = 0; y < CanvasHeight && found.empty(); ++y) {
            for (int w = 0; w < DamageMap::Words && found.empty(); ++w) {
                // Bit k of word w is the pixel at x = w * 64 + k.
                const size_t at = static_cast<size_t>(y) * CanvasWidth + w * 64;
                uint64_t changed = 0;
                if (std::memcmp(now + at, &last[at], 64 * sizeof(COLORREF)) != 0)
                    for (int k = 0; k < 64; ++k)
                        changed |= uint64_t{now[at + k] != last[at + k]} << k;
                const uint64_t damaged = damage.Bits(y)[static_cast<size_t>(w)];
                const char* missed = "changed, but is not damaged";
                uint64_t wrong = changed & ~damaged;
                if (wrong == 0) {
                    missed = "is damaged, but in no rectangle";
                    wrong = damaged & ~covered.Bits(y)[static_cast<size_t>(w)];
                }
                if (wrong != 0) {
                    // The lowest set bit is the leftmost wrong pixel in the word.
                    const size_t i = at + static_cast<size_t>(std::countr_zero(wrong));
                    char text[160];
                    std::snprintf(text, sizeof text, "pixel (%zu, %d) %s (0x%06x, was 0x%06x)",
                                  i % CanvasWidth, y, missed, now[i], last[i]);
                    found = text;
                }
            }
        }
    }
    // Done after a failure too, so the next call compares against this frame.
    last.assign(now, now + Count);
    drawn.ClearDamage();
    return found;
}

Canvas& FollowGame() {
    // Static, since the game's canvas is handed a raw pointer to it.
    static const std::unique_ptr<Canvas> reference = std::make_unique<Canvas>();
    MainForm::canvas.Follow(reference.get());
    return *reference;
}

}  // namespace CanvasCheck
