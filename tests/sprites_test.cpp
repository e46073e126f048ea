/*
 * Draws the plane and the rider onto the shared canvas and compares the result, pixel by pixel,
 * with what their mask and picture pairs should leave. Most tests fill the canvas with
 * SetBackColor, copy it, call MainForm::DrawPlane or DrawHekira, and let Differences work out the
 * expected pixels from the copy. The copy has to be taken between the fill and the drawing. Light
 * blue serves beside black because an AND with black stays black and would hide darkened pixels.
 */
#include <gtest/gtest.h>

#include "assets/Pictures.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace {

using MainForm::canvas;

// COLORREF keeps red in the low byte and blue in the third, so 0x00FFC0C0 is full blue with red
// and green at C0.
constexpr COLORREF Black = 0x00000000;
constexpr COLORREF LightBlue = 0x00FFC0C0;
constexpr COLORREF White = 0x00FFFFFF;

// Counts the canvas pixels that differ from what a masked sprite must leave:
// (old OR mask) AND picture where the picture lies, the old pixel elsewhere.
int Differences(const Canvas& before, int left, int top, const Picture& mask,
                const Picture& picture) {
    int n = 0;
    // Walking the canvas instead of the picture also catches stray pixels outside the sprite, and
    // it passes over the parts of the picture that lie off the canvas.
    for (int y = 0; y < CanvasHeight; ++y) {
        for (int x = 0; x < CanvasWidth; ++x) {
            int px = x - left, py = y - top;
            COLORREF expected = before.Pixel(x, y);
            if (px >= 0 && px < picture.Width && py >= 0 && py < picture.Height) {
                // A white mask pixel turns the old colour white, so the AND leaves the picture's
                // own colour. A black one keeps the old colour, which then survives under a white
                // picture pixel and is darkened under others.
                expected = (expected | mask.At(px, py)) & picture.At(px, py);
            }
            n += canvas.Pixel(x, y) != expected;
        }
    }
    return n;
}

class Sprites : public ::testing::Test {
protected:
    void SetUp() override { Common::ResetRun(); }
    const Pictures& p = BuiltInPictures();
};

TEST_F(Sprites, SpeedPicksTheAttitude) {
    struct Case {
        int16_t v;
        const Picture Pictures::*mask;
        const Picture Pictures::*picture;
    };
    // Speeds from -1 to 1 use the level picture; -2 and 2 are the first values that tilt the
    // plane.
    const Case cases[] = {
        {-12, &Pictures::pctPlaneUMask, &Pictures::pctPlaneU},
        {-2, &Pictures::pctPlaneUMask, &Pictures::pctPlaneU},
        {-1, &Pictures::pctPlaneMask, &Pictures::pctPlane},
        {0, &Pictures::pctPlaneMask, &Pictures::pctPlane},
        {1, &Pictures::pctPlaneMask, &Pictures::pctPlane},
        {2, &Pictures::pctPlaneDMask, &Pictures::pctPlaneD},
        {12, &Pictures::pctPlaneDMask, &Pictures::pctPlaneD},
    };
    for (COLORREF background : {Black, LightBlue}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "v " << c.v << " on " << std::hex << background);
            canvas.SetBackColor(background);
            Canvas before = canvas;
            MainForm::DrawPlane(100, 200, c.v);
            // The box starts 32 pixels left of and above the centre: 100 - 32 = 68 and 200 - 32 =
            // 168.
            EXPECT_EQ(Differences(before, 68, 168, p.*(c.mask), p.*(c.picture)), 0);
        }
    }
}

TEST_F(Sprites, PaperIsOpaqueAndTheSurroundingsShowThrough) {
    for (COLORREF background : {Black, LightBlue}) {
        SCOPED_TRACE(testing::Message() << std::hex << background);
        canvas.SetBackColor(background);
        MainForm::DrawPlane(320, 240, 0);
        int paper = 0, darkened = 0, kept = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                COLORREF now = canvas.Pixel(288 + x, 208 + y);
                COLORREF mask = p.pctPlaneMask.At(x, y), picture = p.pctPlane.At(x, y);
                if (mask == White) {
                    EXPECT_EQ(now, picture);  // the plane shows as drawn
                    paper += now == White;
                } else if (mask == Black && picture == White) {
                    EXPECT_EQ(now, background);  // around the plane
                    ++kept;
                } else if (mask == Black) {
                    EXPECT_EQ(now, background & picture);  // outline outside the mask
                    ++darkened;
                }
            }
        }
        // These bounds keep the loop from passing without having met its cases. Of the 4096
        // pixels, fewer than 200 may be outline outside the mask.
        EXPECT_GT(paper, 300);
        EXPECT_GT(kept, 1000);
        EXPECT_GT(darkened, 0);
        EXPECT_LT(darkened, 200);
    }
}

TEST_F(Sprites, CentreAnchorsThePictures) {
    canvas.SetBackColor(LightBlue);
    MainForm::DrawPlane(320, 240, 0);
    // Top-left corner at (288, 208): the canvas around the 64 x 64 box is untouched.
    for (int x = 280; x < 360; ++x) {
        // The box covers rows 208 to 271 and columns 288 to 351, so these are the rows and columns
        // directly outside it.
        EXPECT_EQ(canvas.Pixel(x, 207), LightBlue);
        EXPECT_EQ(canvas.Pixel(x, 272), LightBlue);
    }
    for (int y = 200; y < 280; ++y) {
        EXPECT_EQ(canvas.Pixel(287, y), LightBlue);
        EXPECT_EQ(canvas.Pixel(352, y), LightBlue);
    }
    // The nose tip on column 351, row 240.
    COLORREF tip = canvas.Pixel(351, 240);
    // The low byte is red. Untouched background would give C0 here, so a value below 80 shows that
    // something dark was drawn.
    EXPECT_LT(tip & 0xFF, 0x80u) << std::hex << tip;
    EXPECT_EQ(canvas.Pixel(351, 230), LightBlue);

    canvas.SetBackColor(LightBlue);
    Canvas before = canvas;
    MainForm::DrawHekira(213, 220);
    // The rider's picture is 48 rows high, so its corner is 24 above the centre: 220 - 24 = 196,
    // and 213 - 32 = 181.
    EXPECT_EQ(Differences(before, 181, 196, p.pctHekiraMask, p.pctHekira), 0);
}

TEST_F(Sprites, PicturesPartlyOffTheCanvasAreClipped) {
    struct Case {
        int16_t x, y;
    };
    // Each edge and corner; int16 wrap of the corner puts far-off sprites nowhere.
    const Case cases[] = {{10, 240},  {630, 240}, {320, 5},   {320, 475},   {0, 0},
                          {639, 479}, {-31, 100}, {671, 100}, {32767, 100}, {-32768, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        canvas.SetBackColor(Black);
        Canvas before = canvas;
        MainForm::DrawPlane(c.x, c.y, 0);
        // The subtraction is done in int, so the cast is what brings the 16-bit wrap into the
        // expected position.
        int16_t left = static_cast<int16_t>(c.x - 32), top = static_cast<int16_t>(c.y - 32);
        EXPECT_EQ(Differences(before, left, top, p.pctPlaneMask, p.pctPlane), 0);

        canvas.SetBackColor(Black);
        before = canvas;
        MainForm::DrawHekira(c.x, c.y);
        left = static_cast<int16_t>(c.x - 32), top = static_cast<int16_t>(c.y - 24);
        EXPECT_EQ(Differences(before, left, top, p.pctHekiraMask, p.pctHekira), 0);
    }
}

TEST_F(Sprites, TheRiderLiesOverThePlane) {
    canvas.SetBackColor(LightBlue);
    MainForm::DrawPlane(213, 240, 0);
    Canvas withPlane = canvas;
    MainForm::DrawHekira(213, 220);  // seated: 20 pixels above the plane's centre
    // Where the rider's mask is white the rider shows, whatever the plane had there.
    int covered = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (p.pctHekiraMask.At(x, y) == White) {
                ASSERT_EQ(canvas.Pixel(181 + x, 196 + y), p.pctHekira.At(x, y));
                // Counts rider pixels that replaced plane pixels. Without such an overlap the
                // order of the two drawings would not be tested.
                covered += withPlane.Pixel(181 + x, 196 + y) != LightBlue;
            }
        }
    }
    EXPECT_GT(covered, 0);  // the legs reach down over the plane's upper part
}

}  // namespace
