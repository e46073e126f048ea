#include "platform/paint.h"

class LabelText {};

Painter::Painter(std::unique_ptr<LabelText> text) : text_(std::move(text)) {}
Painter::~Painter() = default;

std::unique_ptr<Painter> Painter::Open(std::string& error) {
    error = "label text is not there yet";
    return nullptr;
}

const ClientImage& Painter::Paint(const Canvas&, std::span<const Label>) { return *image_; }
