// The client image for the Win32 host, composed by the shared painter (the
// canvas, then the visible labels in GDI text). Plain types only: the host
// includes <windows.h>, which clashes with the core's headers.
#pragma once

#include <cstdint>
#include <string>

namespace Frame {

// Opens the painter and renders the title's labels; on failure false, and
// why in `error`.
bool Open(std::string& error);

// Composes the canvas and the visible labels as they stand into 640 x 480
// pixels, 0x00RRGGBB row by row from the top-left (a 32-bit DIB's layout), and
// returns them. Valid until the next call.
const uint32_t* Paint();

void Close();

}  // namespace Frame
