// Any sequence of canvas operations with any arguments: NaN, infinite and huge
// floats, any ints, pictures whose pixels do not match their size. The canvas
// lives on the heap, so AddressSanitizer sees a write outside it; every call
// must return, and the colours and fill style set last must survive every call.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/canvas.h"

namespace {

// Mostly raw bits (every float there is), else a value around the canvas.
float AnyFloat(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) {
        return std::bit_cast<float>(in.ConsumeIntegral<uint32_t>());
    }
    return static_cast<float>(in.ConsumeIntegralInRange<int>(-2800, 2800)) / 4.0f;
}

int AnyInt(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(-80, 720);
}

Picture AnyPicture(FuzzedDataProvider& in) {
    Picture picture;
    picture.Width = in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(0, 80);
    picture.Height =
        in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(0, 80);
    picture.Pixels.resize(in.ConsumeIntegralInRange<size_t>(0, 80 * 80));
    for (COLORREF& pixel : picture.Pixels) {
        pixel = in.ConsumeIntegral<COLORREF>();
    }
    return picture;
}

void Expect(bool holds, const char* what, unsigned long long was, unsigned long long set) {
    if (!holds) {
        std::fprintf(stderr, "canvas fuzzer: %s is %#llx, was set to %#llx\n", what, was, set);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // One canvas for every input, set back to a fresh one's state: a new 1.2 MB
    // canvas per input would cost more than the drawing.
    static const auto canvas = std::make_unique<Canvas>();
    // The straightforward drawing follows every operation; the two must agree.
    static const auto reference = std::make_unique<Canvas>();
    canvas->Follow(reference.get());
    COLORREF back = 0, fill = 0;
    FillStyle style = FillStyle::Transparent;
    canvas->SetBackColor(back);
    canvas->SetFillColor(fill);
    canvas->SetFillStyle(style);
    // A few dozen operations are enough to reach any state; more only slow a run.
    for (int call = 0; call < 48 && in.remaining_bytes() > 0; ++call) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0: {
                const float x1 = AnyFloat(in), y1 = AnyFloat(in), x2 = AnyFloat(in),
                            y2 = AnyFloat(in);
                canvas->Line(x1, y1, x2, y2, in.ConsumeIntegral<COLORREF>());
                break;
            }
            case 1: {
                const float x = AnyFloat(in), y = AnyFloat(in), r = AnyFloat(in);
                canvas->Circle(x, y, r, in.ConsumeIntegral<COLORREF>());
                break;
            }
            case 2: {
                const float x = AnyFloat(in), y = AnyFloat(in), r = AnyFloat(in);
                const COLORREF color = in.ConsumeIntegral<COLORREF>();
                const float start = AnyFloat(in), end = AnyFloat(in);
                canvas->Arc(x, y, r, color, start, end);
                break;
            }
            case 3: {
                const int x = AnyInt(in), y = AnyInt(in);
                const COLORREF border = in.ConsumeIntegral<COLORREF>();
                const uint32_t type =
                    in.ConsumeBool() ? FLOODFILLBORDER : in.ConsumeIntegral<uint32_t>();
                canvas->ExtFloodFill(x, y, border, type);
                break;
            }
            case 4: {
                const Picture picture = AnyPicture(in);
                const int x = AnyInt(in), y = AnyInt(in);
                const uint32_t op = in.PickValueInArray({SRCPAINT, SRCAND, 0u});
                canvas->Transfer(x, y, picture, op != 0 ? op : in.ConsumeIntegral<uint32_t>());
                break;
            }
            case 5:
                back = in.ConsumeIntegral<COLORREF>();
                canvas->SetBackColor(back);
                break;
            case 6:
                canvas->Clear();
                break;
            case 7:
                fill = in.ConsumeIntegral<COLORREF>();
                canvas->SetFillColor(fill);
                break;
            case 8: {
                // Walls like the game's (x rising, y mostly within the canvas), or any points.
                std::vector<CoursePoint> walls[2];
                const bool gameLike = in.ConsumeBool();
                for (auto& wall : walls) {
                    float x = gameLike ? -in.ConsumeIntegralInRange(0, 300) : 0;
                    for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) {
                        if (gameLike) {
                            wall.push_back(
                                {x, static_cast<float>(in.ConsumeIntegralInRange(-5, 485))});
                            x += in.ConsumeIntegralInRange(1, 300);
                        } else {
                            const float px = AnyFloat(in);
                            wall.push_back({px, AnyFloat(in)});
                        }
                    }
                }
                canvas->Course(walls[0], walls[1], in.ConsumeIntegral<COLORREF>());
                break;
            }
            default:
                style = in.ConsumeBool() ? FillStyle::Solid : FillStyle::Transparent;
                canvas->SetFillStyle(style);
                break;
        }
        Expect(canvas->BackColor() == back, "the back colour", canvas->BackColor(), back);
        Expect(canvas->FillColor() == fill, "the fill colour", canvas->FillColor(), fill);
        Expect(canvas->GetFillStyle() == style, "the fill style",
               static_cast<unsigned>(canvas->GetFillStyle()), static_cast<unsigned>(style));
    }
    const COLORREF* a = canvas->Pixels();
    const COLORREF* b = reference->Pixels();
    if (std::memcmp(a, b, sizeof(COLORREF) * CanvasWidth * CanvasHeight) == 0)
        return 0;
    for (int i = 0; i < CanvasWidth * CanvasHeight; ++i) {
        if (a[i] != b[i]) {
            std::fprintf(stderr,
                         "canvas fuzzer: pixel (%d, %d) is %#x, the straightforward drawing makes "
                         "it %#x\n",
                         i % CanvasWidth, i / CanvasWidth, a[i], b[i]);
            std::abort();
        }
    }
    return 0;
}
