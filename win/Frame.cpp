#include "win/Frame.h"

#include <algorithm>
#include <array>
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
COLORREF buttonText = 0;  // the system's text colour for controls

// Each SetDIBitsToDevice costs Wine about as much as a few thousand pixels:
// fewer, larger rectangles than a display handed pixels would take, a few a
// band of rows.
constexpr DamageMap::Banding WindowBands{32, 64};

// The canvas's rectangles, then one box a label; the same handed to the host.
std::array<CanvasRect, DamageMap::MaxRectangles + MainForm::LabelCount> rectangles;
std::array<Frame::Area, DamageMap::MaxRectangles + MainForm::LabelCount> areas;

// After the canvas's `count` rectangles, the boxes of the labels that
// changed since they were last composed; the new count.
int AddChangedLabels(int count) {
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
        const int left = std::max(label.Box.Left, 0), top = std::max(label.Box.Top, 0);
        const int right = std::min(label.Box.Left + label.Box.Width, CanvasWidth);
        const int bottom = std::min(label.Box.Top + label.Box.Height, CanvasHeight);
        if (left < right && top < bottom) {
            rectangles[static_cast<size_t>(count++)] = {left, top, right - left, bottom - top};
        }
    }
    return count;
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
    buttonText = color;
}

std::span<const Area> Update() {
    // Again each time: a new run or a restored snapshot brings the labels'
    // design colours back.
    MainForm::Labels[MainForm::lblScore].ForeColor = buttonText;
    MainForm::Labels[MainForm::lblPosition].ForeColor = buttonText;
    constexpr int Pitch = CanvasWidth * static_cast<int>(sizeof(uint32_t));
    const DamageMap& damage = MainForm::canvas.Damage();
    // The canvas composed where it changed, run by run; it is sent in larger
    // rectangles, whose other pixels the image holds already.
    painter->PaintDamage(MainForm::canvas, MainForm::Labels, damage, DibLayout, pixels.data(),
                         Pitch);
    const int changed =
        damage.BandRectangles(std::span(rectangles.data(), DamageMap::MaxRectangles), WindowBands);
    const int count = AddChangedLabels(changed);
    for (int i = 0; i < count; ++i) {
        const CanvasRect& r = rectangles[static_cast<size_t>(i)];
        if (i >= changed) {
            painter->PaintInto(MainForm::canvas, MainForm::Labels,
                               {r.Left, r.Top, r.Width, r.Height}, DibLayout, pixels.data(), Pitch);
        }
        areas[static_cast<size_t>(i)] = {r.Left, r.Top, r.Width, r.Height};
    }
    MainForm::canvas.ClearDamage();
    return {areas.data(), static_cast<size_t>(count)};
}

const uint32_t* Pixels() {
    return pixels.data();
}

void Close() {
    painter.reset();
}

}  // namespace Frame
