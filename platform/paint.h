// The client image: the canvas, then each visible label in table order, text
// only, anti-aliased, in its colour, aligned in its fixed box and clipped to it.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/label.h"

class LabelText;  // platform/text.h

using ClientImage = std::array<COLORREF, CanvasWidth * CanvasHeight>;

class Painter {
public:
    // Finds the Japanese Gothic face; on failure returns null and says why in `error`.
    static std::unique_ptr<Painter> Open(std::string& error);
    ~Painter();

    // Composes the client image. A label's text is rendered again only when its
    // caption has changed since the last paint.
    const ClientImage& Paint(const Canvas& canvas, std::span<const Label> labels);

private:
    explicit Painter(std::unique_ptr<LabelText> text);
    struct CachedText;  // one label's text as last rendered
    const CachedText& Rendered(size_t index, const Label& label);

    std::unique_ptr<LabelText> text_;
    std::unique_ptr<ClientImage> image_;
    std::vector<CachedText> cache_;  // by label index
};
