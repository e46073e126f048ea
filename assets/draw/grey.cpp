/*
 * Turns drawing callbacks into 8-bit grey pictures, checks where their content ends and stores
 * them as bitmaps. Render and Coverage share one path through Paint and differ in the surface
 * format, in what they wrap round the callback and in the byte they read back per pixel. Callers
 * may then alter the pixels before FitTo clips the result and measures it with Extent. A failed
 * drawing, fit or write prints a message and exits with status 1, so callers get no error value to
 * check.
 */
#include "grey.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Runs `draw` on a new surface and reads each pixel back through `value`.
Grey Paint(cairo_format_t format, int width, int height, const std::function<void(cairo_t*)>& draw,
           uint8_t (*value)(const unsigned char* row, int x)) {
    Surface surface(cairo_image_surface_create(format, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    draw(cr);
    // Cairo keeps the first error in the context and ignores later calls, so one check after the
    // callback covers all its steps, and a surface that could not be created.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cairo: %s\n", cairo_status_to_string(cairo_status(cr)));
        std::exit(1);
    }
    cairo_destroy(cr);
    // Drawing may still be pending until the flush; the bytes are read directly below.
    cairo_surface_flush(surface.get());

    Grey grey(width, height, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Cairo may pad rows, so the step from row to row must come from the surface, not from the
    // width.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            grey.At(x, y) = value(data + static_cast<size_t>(y) * stride, x);
        }
    }
    return grey;
}

// Sets every pixel outside `box` to `background`.
void ClipTo(Grey& picture, const Box& box, uint8_t background) {
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            if (x < box.Left || x > box.Right || y < box.Top || y > box.Bottom) {
                picture.At(x, y) = background;
            }
        }
    }
}

}  // namespace

Grey Render(int width, int height, const std::function<void(cairo_t*)>& draw) {
    auto onWhite = [&](cairo_t* cr) {
        // A new surface starts out black, so the white ground has to be painted before the
        // callback runs.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        draw(cr);
    };
    auto green = [](const unsigned char* row, int x) {
        uint32_t pixel;  // 0x00RRGGBB in native order
        std::memcpy(&pixel, row + 4 * x, sizeof pixel);
        return static_cast<uint8_t>(pixel >> 8);
    };
    return Paint(CAIRO_FORMAT_RGB24, width, height, onWhite, green);
}

Grey Coverage(int width, int height, const std::function<void(cairo_t*)>& trace) {
    auto fill = [&](cairo_t* cr) {
        trace(cr);
        // With a fully opaque source, the stored alpha is the coverage alone: a half-covered pixel
        // gives about 128.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
    };
    auto alpha = [](const unsigned char* row, int x) { return row[x]; };
    return Paint(CAIRO_FORMAT_A8, width, height, fill, alpha);
}

std::optional<Box> Extent(const Grey& picture, uint8_t background) {
    std::optional<Box> box;
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            if (picture.At(x, y) == background) {
                continue;
            }
            // The first differing pixel seeds all four sides. Later rows can still move Left
            // outward: pixels (5, 2) and (3, 4) give columns 3-5, rows 2-4.
            if (!box) {
                box = Box{x, y, x, y};
            }
            box->Left = std::min(box->Left, x);
            box->Right = std::max(box->Right, x);
            box->Top = std::min(box->Top, y);
            box->Bottom = std::max(box->Bottom, y);
        }
    }
    return box;
}

void FitTo(Grey& picture, const Box& box, uint8_t background, const char* what) {
    // Clipping comes first, so stray pixels outside the box are dropped silently and only a side
    // that falls short, or an empty picture, fails the test.
    ClipTo(picture, box, background);
    const auto extent = Extent(picture, background);
    if (!extent || extent->Left != box.Left || extent->Top != box.Top ||
        extent->Right != box.Right || extent->Bottom != box.Bottom) {
        std::fprintf(stderr, "%s does not reach columns %d-%d, rows %d-%d\n", what, box.Left,
                     box.Right, box.Top, box.Bottom);
        std::exit(1);
    }
}

void WriteBmp(const std::string& path, const Grey& picture, int bitsPerPixel) {
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, stored as
    // 16.
    const uint32_t rowSize = (picture.Width * bytesPerPixel + 3) / 4 * 4;
    const uint32_t dataSize = rowSize * picture.Height;
    const uint32_t headersSize = 14 + 40;

    std::vector<uint8_t> file;
    // Writing byte by byte, lowest first, gives the file's little-endian order on any host.
    auto put16 = [&](uint32_t v) {
        file.push_back(v & 0xFF);
        file.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    file.push_back('B');
    file.push_back('M');
    put32(headersSize + dataSize);
    put32(0);  // reserved
    put32(headersSize);
    put32(40);  // BITMAPINFOHEADER
    put32(picture.Width);
    put32(picture.Height);  // positive: rows stored bottom-up
    put16(1);               // planes
    put16(bitsPerPixel);
    put32(0);  // BI_RGB
    put32(dataSize);
    put32(3780);  // 96 DPI
    put32(3780);
    put32(0);  // colours used
    put32(0);  // important colours
    for (int y = picture.Height - 1; y >= 0; --y) {
        const size_t rowStart = file.size();
        for (int x = 0; x < picture.Width; ++x) {
            const uint8_t v = picture.At(x, y);
            file.insert(file.end(), 3, v);  // blue, green, red
            if (bytesPerPixel == 4) {
                file.push_back(0);
            }
        }
        file.resize(rowStart + rowSize, 0);
    }

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // A stream that could not be opened also ends up here, as writing to it leaves it failed.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}
