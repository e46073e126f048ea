// The client image for the Win32 host, composed by the shared painter (the
// canvas, then the visible labels in GDI text). Plain types only: the host
// includes <windows.h>, which clashes with the core's headers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Frame {

// A rectangle of the client image, in its pixels.
struct Area {
    int Left, Top, Width, Height;
};

// Opens the painter and renders the title's labels; on failure false, and
// why in `error`.
bool Open(std::string& error);

// The colour of the score and distance labels, 0x00BBGGRR: the system's
// text colour for controls.
void SetButtonText(uint32_t color);

// Composes what changed since the last call into the client image: the
// rectangles that cover the canvas's damaged pixels and the boxes of the
// labels whose caption, visibility or colour changed. Returns those areas,
// none when nothing changed, valid until the next call; the first call
// composes the whole image.
std::span<const Area> Update();

// The client image as last composed: 640 x 480 pixels, 0x00RRGGBB row by
// row from the top-left (a 32-bit DIB's layout).
const uint32_t* Pixels();

void Close();

}  // namespace Frame
