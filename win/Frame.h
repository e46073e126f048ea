// The client image for the Win32 host, composed by the shared painter (the
// canvas, then the visible labels in GDI text). Plain types only: the host
// includes <windows.h>, which clashes with the core's headers.
#pragma once

#include <cstdint>
#include <string>

namespace Frame {

// Rows [Top, Bottom) of the client image.
struct Band {
    int Top = 0, Bottom = 0;
    bool Empty() const { return Top >= Bottom; }
};

// Opens the painter and renders the title's labels; on failure false, and
// why in `error`.
bool Open(std::string& error);

// The colour of the score and distance labels, 0x00BBGGRR: the system's
// text colour for controls.
void SetButtonText(uint32_t color);

// Composes what changed since the last call into the client image: the
// canvas's damaged rows and the boxes of the labels whose caption,
// visibility or colour changed. Returns the rows that hold them, empty when
// nothing changed; the first call composes the whole image.
Band Update();

// The client image as last composed: 640 x 480 pixels, 0x00RRGGBB row by
// row from the top-left (a 32-bit DIB's layout).
const uint32_t* Pixels();

void Close();

}  // namespace Frame
