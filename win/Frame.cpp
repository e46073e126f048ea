#include "win/Frame.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/paint.h"
#include "shell/MainForm.h"

namespace {

// A 32-bit DIB holds blue in the low byte: 0x00RRGGBB.
constexpr PixelLayout DibLayout{16, 8, 0};

std::unique_ptr<Painter> painter;
std::vector<uint32_t> pixels;

// What the image shows of each label.
struct ShownLabel {
    bool Visible = false;
    std::string Caption;
    COLORREF Color = 0;
};
std::vector<ShownLabel> shown;

void Widen(Frame::Band& band, int top, int bottom) {
    if (band.Empty()) {
        band = {top, bottom};
    } else {
        band = {std::min(band.Top, top), std::max(band.Bottom, bottom)};
    }
}

// The rows of the labels that changed since they were last composed.
void AddChangedLabels(Frame::Band& band) {
    for (size_t i = 0; i < MainForm::Labels.size(); ++i) {
        const Label& label = MainForm::Labels[i];
        ShownLabel& was = shown[i];
        const bool changed =
            label.Visible != was.Visible ||
            (label.Visible && (label.Caption != was.Caption || label.ForeColor != was.Color));
        if (!changed) {
            continue;
        }
        // Assigned in place: the kept caption's memory serves the next one.
        was.Visible = label.Visible;
        was.Caption = label.Caption;
        was.Color = label.ForeColor;
        Widen(band, std::max(label.Box.Top, 0),
              std::min(label.Box.Top + label.Box.Height, CanvasHeight));
    }
}

}  // namespace

namespace Frame {

bool Open(std::string& error) {
    painter = Painter::Open(error);
    if (!painter) {
        return false;
    }
    painter->Prepare(MainForm::Labels);
    pixels.assign(static_cast<size_t>(CanvasWidth) * CanvasHeight, 0);
    shown.assign(MainForm::Labels.size(), {});
    return true;
}

void SetButtonText(uint32_t color) {
    MainForm::Labels[MainForm::lblScore].ForeColor = color;
    MainForm::Labels[MainForm::lblPosition].ForeColor = color;
}

Band Update() {
    Band band;
    const Canvas::Rows& damage = MainForm::canvas.Damage();
    for (int y = 0; y < CanvasHeight; ++y) {
        if (damage[y]) {
            Widen(band, y, y + 1);
        }
    }
    AddChangedLabels(band);
    if (!band.Empty()) {
        painter->PaintInto(MainForm::canvas, MainForm::Labels,
                           {0, band.Top, CanvasWidth, band.Bottom - band.Top}, DibLayout,
                           pixels.data(), CanvasWidth * static_cast<int>(sizeof(uint32_t)));
    }
    MainForm::canvas.ClearDamage();
    return band;
}

const uint32_t* Pixels() {
    return pixels.data();
}

void Close() {
    painter.reset();
}

}  // namespace Frame
