/*
 * Runs FitWindow over a table of wanted scales, work areas and frame extents, and compares the
 * scale and client rectangle it returns. The scale is the largest up to the wanted one whose 640 x
 * 480 client, multiplied and with its frame added, fits the work area, and never less than 1. The
 * framed window is then centred, and the client lies inside it by the left and top extents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WindowFit.h"

namespace {

// The scale and the client area's place for a work area and a frame given.
TEST(WindowFit, FitsTheFramedWindowInTheWorkArea) {
    struct Case {
        std::string What;
        int Wanted;
        SDL_Rect Usable;
        FrameExtents Frame;
        int Scale;
        SDL_Rect Client;
    };
    // With the caption, scale 2 needs 1280 + 1 + 1 = 1282 columns and 960 + 20 + 1 = 981 rows. In
    // 1300 x 990 that leaves 18 and 9 over, halved and rounded down to 9 and 4, so the client
    // starts at 10, 24.
    const FrameExtents none{}, caption{1, 1, 20, 1};  // openbox's
    const std::vector<Case> cases = {
        {"no frame, centred", 1, {0, 0, 1024, 768}, none, 1, {192, 144, 640, 480}},
        {"no frame, two fit", 2, {0, 0, 1300, 990}, none, 2, {10, 15, 1280, 960}},
        {"the frame centred with the client in it",
         2,
         {0, 0, 1300, 990},
         caption,
         2,
         {9 + 1, 4 + 20, 1280, 960}},
        {"the client fits, its frame does not",
         2,
         {0, 30, 1300, 960},
         caption,
         1,
         {329 + 1, 30 + 229 + 20, 640, 480}},
        {"a row short for the frame",
         2,
         {0, 0, 1282, 980},
         caption,
         1,
         {320 + 1, 239 + 20, 640, 480}},
        {"exactly room for the frame", 2, {0, 0, 1282, 981}, caption, 2, {1, 20, 1280, 960}},
        {"a column short for the frame",
         2,
         {0, 0, 1281, 981},
         caption,
         1,
         {319 + 1, 240 + 20, 640, 480}},
        {"the width the limit", 3, {0, 0, 1920, 1200}, caption, 2, {319 + 1, 109 + 20, 1280, 960}},
        {"a work area right of another screen",
         1,
         {1920, 0, 1280, 1024},
         caption,
         1,
         {1920 + 319 + 1, 261 + 20, 640, 480}},
        // One is the least: the frame at the work area's corner, its caption on the screen.
        {"smaller than one", 4, {0, 24, 600, 400}, caption, 1, {0 + 1, 24 + 20, 640, 480}},
        {"a scale below one asked", 0, {0, 0, 1024, 768}, none, 1, {192, 144, 640, 480}},
    };
    for (const Case& c : cases) {
        const WindowFit fit = FitWindow(c.Wanted, c.Usable, c.Frame);
        EXPECT_EQ(fit.Scale, c.Scale) << c.What;
        EXPECT_EQ(fit.Client.x, c.Client.x) << c.What;
        EXPECT_EQ(fit.Client.y, c.Client.y) << c.What;
        EXPECT_EQ(fit.Client.w, c.Client.w) << c.What;
        EXPECT_EQ(fit.Client.h, c.Client.h) << c.What;
    }
}

}  // namespace
