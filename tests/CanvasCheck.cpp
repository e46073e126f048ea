#include "tests/CanvasCheck.h"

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
    size_t i = 0;
    while (a[i] == b[i]) ++i;
    char text[160];
    std::snprintf(text, sizeof text,
                  "pixel (%zu, %zu) is 0x%06x, the straightforward drawing makes it 0x%06x",
                  i % CanvasWidth, i / CanvasWidth, a[i], b[i]);
    return text;
}

Canvas& FollowGame() {
    static const std::unique_ptr<Canvas> reference = std::make_unique<Canvas>();
    MainForm::canvas.Follow(reference.get());
    return *reference;
}

}  // namespace CanvasCheck
