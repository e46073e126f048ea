#include "win/Frame.h"

#include <memory>
#include <vector>

#include "platform/paint.h"
#include "shell/MainForm.h"

namespace {

// A 32-bit DIB holds blue in the low byte: 0x00RRGGBB.
constexpr PixelLayout DibLayout{16, 8, 0};

std::unique_ptr<Painter> painter;
std::vector<uint32_t> pixels;

}  // namespace

namespace Frame {

bool Open(std::string& error) {
    painter = Painter::Open(error);
    if (!painter) {
        return false;
    }
    painter->Prepare(MainForm::Labels);
    pixels.assign(static_cast<size_t>(CanvasWidth) * CanvasHeight, 0);
    return true;
}

const uint32_t* Paint() {
    painter->PaintInto(MainForm::canvas, MainForm::Labels, WholeCanvas, DibLayout, pixels.data(),
                       CanvasWidth * static_cast<int>(sizeof(uint32_t)));
    return pixels.data();
}

void Close() {
    painter.reset();
}

}  // namespace Frame
