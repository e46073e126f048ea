// The window's present, step after step, shows exactly what a whole
// composition of the canvas and the labels would: only the damage and the
// changed labels are composed, and nothing stale is left behind. SDL's dummy
// video driver gives the window a surface in memory, which is read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/GameWindow.h"
#include "shell/MainForm.h"

namespace {

// A COLORREF keeps red in its low byte, so 0x00FFC0C0 is red C0, green C0 and blue FF.
constexpr COLORREF LightBlue = 0x00FFC0C0;
constexpr COLORREF Red = 0x000000FF;

// Keeps one window, canvas and set of labels through a test, so each present meets what the one
// before left on the window.
class Presenting : public testing::Test {
protected:
    void SetUp() override {
        // The hint has to be set before the video subsystem starts, because SDL chooses its driver
        // then.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        std::string error;
        painter = Painter::Open(error);
        ASSERT_NE(painter, nullptr) << error;
        window = GameWindow::Create("present test", 1, error);
        ASSERT_NE(window, nullptr) << error;
        MainForm::Reset();
        // A copy, so the steps' changes to the labels stay out of the form's own.
        labels = MainForm::Labels;
        canvas = std::make_unique<Canvas>();
        canvas->SetBackColor(LightBlue);
        canvas->Clear();
    }
    void TearDown() override {
        // The window goes first, as it must not outlive the video subsystem it was created in.
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Presents, then finds the first pixel of the window that differs from
    // the whole composition; empty when there is none.
    std::string PresentAndCompare() {
        std::string error;
        if (!window->Present(*painter, *canvas, labels, error)) {
            return "the present failed: " + error;
        }
        // SDL numbers windows from 1 once the video subsystem starts, so this lookup needs the
        // fixture's window to be the first one created.
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
        if (!surface) {
            return "no window surface";
        }
        const ClientImage& expected = painter->Paint(*canvas, labels);
        const SDL_PixelFormat& format = *surface->format;
        for (int y = 0; y < CanvasHeight; ++y) {
            // The pitch counts bytes and may exceed the visible row, so the row's start is found
            // on a byte pointer before the cast to 32-bit pixels.
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < CanvasWidth; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(row[x], &format, &r, &g, &b);
                // Rebuilds the COLORREF whatever the surface's format: red C0, green C0, blue FF
                // gives 0x00FFC0C0.
                const COLORREF shown = r | g << 8 | b << 16;
                const COLORREF want = expected[static_cast<size_t>(y) * CanvasWidth + x];
                if (shown != want) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d, %d) shows 0x%06x, not 0x%06x", x, y,
                                  shown, want);
                    return text;
                }
            }
        }
        return "";
    }

    std::unique_ptr<Painter> painter;
    std::unique_ptr<GameWindow> window;
    std::array<Label, MainForm::LabelCount> labels;
    std::unique_ptr<Canvas> canvas;
};

TEST_F(Presenting, EachStepShowsTheWholeComposition) {
    struct Step {
        const char* What;
        void (*Change)(std::array<Label, MainForm::LabelCount>&, Canvas&);
    };
    // The changes add up: each step works on the labels and canvas as the earlier ones left them,
    // so the order matters.
    const Step steps[] = {
        {"the first present", [](auto&, Canvas&) {}},
        {"the distance grows",
         [](auto& l, Canvas&) { l[MainForm::lblPosition].Caption = "12345cm"; }},
        {"the distance shrinks",
         [](auto& l, Canvas&) { l[MainForm::lblPosition].Caption = "5cm"; }},
        {"the title hidden",
         [](auto& l, Canvas&) {
             l[MainForm::lblTitle].Visible = false;
             l[MainForm::lblTitleShade].Visible = false;
         }},
        {"a ring drawn across the score, which changes",
         [](auto& l, Canvas& c) {
             // Canvas damage and a changed label meet in one place here, so the two must be
             // composed together.
             c.Circle(580, 20, 30, Red);
             l[MainForm::lblScore].Caption = "7";
         }},
        {"the title shown again over a line",
         [](auto& l, Canvas& c) {
             c.Line(0, 100, 639, 180, Red);
             // The shade stays hidden from the earlier step, so the title returns alone.
             l[MainForm::lblTitle].Visible = true;
         }},
        {"nothing changed", [](auto&, Canvas&) {}},
        {"the canvas cleared", [](auto&, Canvas& c) { c.Clear(); }},
    };
    for (const Step& step : steps) {
        step.Change(labels, *canvas);
        EXPECT_EQ(PresentAndCompare(), "") << step.What;
    }
}

}  // namespace
