/*
 * Checks a painter that draws a form's labels over a canvas, by examining the pixels it produces
 * instead of comparing them with stored pictures. A test picks the visible labels with Showing,
 * makes a canvas with Plain or Patterned, and then measures the result with InkOf or compares it
 * pixel by pixel with another paint. Where text kept from earlier paints could mislead, the other
 * paint comes from a newly opened painter. The form's labels are shared state, so Showing resets
 * them and hands out a copy to change. The tests at the end cover opening without a display or a
 * usable font, and which font file gets chosen.
 */
#include "platform/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "shell/MainForm.h"

namespace {

using MainForm::LabelId;
using Labels = std::array<Label, MainForm::LabelCount>;

// A COLORREF holds red in its low byte, then green, then blue, so 0x00FFC0C0 is blue 0xFF with
// green and red at 0xC0.
constexpr COLORREF Black = 0x00000000;
constexpr COLORREF LightBlue = 0x00FFC0C0;  // the stage's background

// The design-time labels with only `shown` visible.
Labels Showing(std::initializer_list<LabelId> shown) {
    // The form's labels are shared by all tests, so they are reset before the copy is taken.
    // Callers may then change captions, boxes and colours in their copy without affecting a later
    // test.
    MainForm::Reset();
    Labels labels = MainForm::Labels;
    for (Label& label : labels) {
        label.Visible = false;
    }
    for (LabelId id : shown) {
        labels[id].Visible = true;
    }
    return labels;
}

std::unique_ptr<Canvas> Plain(COLORREF color) {
    auto canvas = std::make_unique<Canvas>();
    canvas->SetBackColor(color);
    return canvas;
}

// A canvas where neighbouring pixels differ, so that a copy that is off by
// a pixel, or a fill with the background colour, shows.
std::unique_ptr<Canvas> Patterned() {
    Picture picture{CanvasWidth, CanvasHeight, {}};
    for (int y = 0; y < CanvasHeight; ++y) {
        // Pixels go in row by row, x running fastest. A step right adds 37 * 0x010305 = 0x256FB9
        // and a step down adds 101 * 0x010305 = 0x6630F9, modulo 24 bits. Neither is zero, so a
        // pixel differs from the one beside it and the one below. The mask keeps the top byte
        // clear and makes unsigned wrap-around harmless.
        for (int x = 0; x < CanvasWidth; ++x) {
            picture.Pixels.push_back((static_cast<COLORREF>(x * 37 + y * 101) * 0x010305u) &
                                     0x00FFFFFF);
        }
    }
    auto canvas = Plain(Black);
    // SRCPAINT combines source and destination with OR. On black, which is zero, that leaves the
    // pattern exactly as built; any other background would mix its bits in.
    canvas->Transfer(0, 0, picture, SRCPAINT);
    return canvas;
}

// Where the image differs from the canvas; Right and Bottom are the last
// inked column and row.
struct Ink {
    // The box starts inside out, so that the first inked pixel replaces all four values through
    // min and max.
    int Left = CanvasWidth, Top = CanvasHeight, Right = -1, Bottom = -1;
    // Right alone is enough to tell: it starts at -1, and any inked pixel raises it to a column of
    // 0 or more.
    bool Empty() const { return Right < 0; }
};

// Compares against the canvas and not against a text colour, so text drawn in the very colour
// beneath it doesn't count as ink. Tests must pick a background that their text stands out from.
bool Inked(const ClientImage& image, const Canvas& canvas, int x, int y) {
    return image[static_cast<size_t>(y) * CanvasWidth + x] != canvas.Pixel(x, y);
}

Ink InkOf(const ClientImage& image, const Canvas& canvas) {
    Ink ink;
    for (int y = 0; y < CanvasHeight; ++y) {
        for (int x = 0; x < CanvasWidth; ++x) {
            if (Inked(image, canvas, x, y)) {
                // Widens the box to take in this pixel. With ink at (7,2) and (3,5), the first
                // gives {7, 2, 7, 2} and the second makes it {3, 2, 7, 5}.
                ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x),
                       std::max(ink.Bottom, y)};
            }
        }
    }
    return ink;
}

// std::equal takes its length from the image alone, so the canvas must hold at least as many
// pixels, in the same row order.
bool SameAsCanvas(const ClientImage& image, const Canvas& canvas) {
    return std::equal(image.begin(), image.end(), canvas.Pixels());
}

// Sets an environment variable (or removes it, for null) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, as the pointer from getenv may not survive
        // setenv. If the variable wasn't set, old_ stays empty, and the destructor removes the
        // variable instead of leaving it set to an empty string.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Reports a failed open along with the painter's own error text. It uses EXPECT because gtest's
// ASSERT macros can't be used in a function that returns a value, so the caller gets null and has
// to check for it.
std::unique_ptr<Painter> OpenPainter() {
    std::string error;
    std::unique_ptr<Painter> painter = Painter::Open(error);
    EXPECT_NE(painter, nullptr) << error;
    return painter;
}

class Painting : public ::testing::Test {
protected:
    void SetUp() override {
        painter = OpenPainter();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use painter
        // without checking it.
        ASSERT_NE(painter, nullptr);
    }

    // A copy, since the painter keeps one image for all paints.
    std::unique_ptr<ClientImage> PaintCopy(const Canvas& canvas, const Labels& labels) {
        return std::make_unique<ClientImage>(painter->Paint(canvas, labels));
    }

    // gtest builds a new fixture for each test, so text rendered in one test isn't carried over
    // into the next.
    std::unique_ptr<Painter> painter;
};

TEST_F(Painting, NumbersEndAtTheRightEdgeOfTheirBox) {
    struct Case {
        LabelId Id;
        const char* Caption;
        // The box's Left plus its Width: the score's box starts at 544 and is 89 wide, which gives
        // 633.
        int Edge;  // exclusive
    };
    const Case cases[] = {
        {MainForm::lblScore, "0", 633},
        {MainForm::lblScore, "12300", 633},
        {MainForm::lblPosition, "8cm", 169},
        {MainForm::lblPosition, "20000cm", 169},
    };
    auto canvas = Plain(LightBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        Labels labels = Showing({c.Id});
        labels[c.Id].Caption = c.Caption;
        const Ink ink = InkOf(painter->Paint(*canvas, labels), *canvas);
        ASSERT_FALSE(ink.Empty());
        // The last inked column must be one of the four before the edge, 629 to 632 for the score.
        // The slack allows for the blank space at the side of the last glyph. Short and long
        // captions share an edge, so text aligned left or centred would fail.
        EXPECT_LT(ink.Right, c.Edge);
        EXPECT_GE(ink.Right, c.Edge - 4);
        EXPECT_GE(ink.Left, labels[c.Id].Box.Left);
    }
}

TEST_F(Painting, LeftAlignedTextStartsAtTheTopLeftOfItsBox) {
    struct Case {
        LabelId Id;
        // Has to differ from the label's own text colour, or InkOf would find nothing.
        COLORREF Background;
        int Left, Top;
    };
    const Case cases[] = {
        {MainForm::lblCursorKey, Black, 216, 320},
        {MainForm::lblJumpKey, Black, 216, 352},
        {MainForm::lblCancel, Black, 216, 392},
        {MainForm::lblHekira, LightBlue, 224, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MainForm::Labels[c.Id].Name);
        auto canvas = Plain(c.Background);
        const Ink ink = InkOf(painter->Paint(*canvas, Showing({c.Id})), *canvas);
        ASSERT_FALSE(ink.Empty());
        // Glyphs have side bearings and the line its leading, but the text is
        // neither centred nor pushed down in its box.
        EXPECT_GE(ink.Left, c.Left);
        EXPECT_LE(ink.Left, c.Left + 8);
        EXPECT_GE(ink.Top, c.Top);
        EXPECT_LE(ink.Top, c.Top + 4);
    }
}

// The two labels are painted separately, so neither covers the other, and are then compared pixel
// by pixel: the title has ink at (x, y) exactly where the shade has it at (x + 4, y + 4). Only the
// shape counts, since the colours differ.
TEST_F(Painting, TitleShadeLiesFourPixelsRightAndDownOfTheTitle) {
    auto canvas = Plain(Black);
    auto shade = PaintCopy(*canvas, Showing({MainForm::lblTitleShade}));
    auto title = PaintCopy(*canvas, Showing({MainForm::lblTitle}));
    const LabelBox box = MainForm::Labels[MainForm::lblTitle].Box;
    // The title's box, moved by the shadow offset, lies inside the shade's box,
    // so within it neither of the two is clipped.
    int inked = 0;
    for (int y = box.Top; y < box.Top + box.Height; ++y) {
        for (int x = box.Left; x < box.Left + box.Width; ++x) {
            const bool titleInk = Inked(*title, *canvas, x, y);
            ASSERT_EQ(titleInk, Inked(*shade, *canvas, x + 4, y + 4)) << x << "," << y;
            inked += titleInk;
        }
    }
    // Two blank images would match everywhere, so this makes sure that there was text to compare.
    EXPECT_GT(inked, 1000);
}

TEST_F(Painting, TextIsInItsColourWithAntiAliasedEdges) {
    struct Case {
        LabelId Id;
        COLORREF Fore, Background;
    };
    const Case cases[] = {
        {MainForm::lblTitle, 0x00FFFFFF, Black},
        {MainForm::lblTitleShade, 0x00C0C0C0, Black},
        {MainForm::lblScore, Black, LightBlue},
        {MainForm::lblHekira, Black, LightBlue},
        // one channel each, so that swapped red and blue show
        {MainForm::lblCursorKey, 0x000000FF, 0x00FF0000},
        {MainForm::lblCursorKey, 0x00FF0000, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << MainForm::Labels[c.Id].Name << " " << std::hex << c.Fore);
        Labels labels = Showing({c.Id});
        labels[c.Id].ForeColor = c.Fore;
        auto canvas = Plain(c.Background);
        // A reference will do here, since the loop is done with the image before the next paint
        // overwrites it.
        const ClientImage& image = painter->Paint(*canvas, labels);
        int solid = 0, edge = 0;
        for (COLORREF pixel : image) {
            if (pixel == c.Fore) {
                ++solid;
            } else if (pixel != c.Background) {
                ++edge;
                // an edge pixel mixes the two colours, channel by channel
                for (int shift = 0; shift < 24; shift += 8) {
                    const auto channel = [&](COLORREF v) { return (v >> shift) & 0xFF; };
                    // Where both colours have the same value in a channel, the pixel must have it
                    // too. For red 0x000000FF on blue 0x00FF0000, an edge pixel of 0x007F0080
                    // passes, while one with any green in it fails.
                    ASSERT_GE(channel(pixel), std::min(channel(c.Fore), channel(c.Background)));
                    ASSERT_LE(channel(pixel), std::max(channel(c.Fore), channel(c.Background)));
                }
            }
        }
        // Both kinds must occur: without solid pixels the text never reaches its full colour, and
        // without edge pixels it isn't anti-aliased.
        EXPECT_GT(solid, 20);
        EXPECT_GT(edge, 20);
    }
}

TEST_F(Painting, LabelsLeaveTheCanvasAlone) {
    auto canvas = Patterned();
    // Taken before the paint, so that a painter drawing straight into the canvas is caught.
    // Comparing the image with the canvas alone wouldn't show that, as both would have changed.
    const std::vector<COLORREF> before(canvas->Pixels(),
                                       canvas->Pixels() + CanvasWidth * CanvasHeight);
    MainForm::Reset();  // all eight labels shown
    const Labels labels = MainForm::Labels;
    const ClientImage& image = painter->Paint(*canvas, labels);

    EXPECT_TRUE(std::equal(before.begin(), before.end(), canvas->Pixels()));
    EXPECT_FALSE(SameAsCanvas(image, *canvas));
    for (int y = 0; y < CanvasHeight; ++y) {
        for (int x = 0; x < CanvasWidth; ++x) {
            bool inBox = false;
            for (const Label& label : labels) {
                const LabelBox& b = label.Box;
                // Left and Top belong to the box, while Left + Width and Top + Height lie just
                // outside it. Boxes may overlap; a pixel in any one of them is exempt.
                inBox |= x >= b.Left && x < b.Left + b.Width && y >= b.Top && y < b.Top + b.Height;
            }
            if (!inBox) {
                ASSERT_FALSE(Inked(image, *canvas, x, y)) << x << "," << y;
            }
        }
    }
}

// The first paint leaves the painter with rendered text for all the labels. Hiding them must still
// give back the bare canvas, so kept text may not be drawn without looking at Visible.
TEST_F(Painting, HiddenLabelsPaintNothing) {
    auto canvas = Patterned();
    MainForm::Reset();
    Labels labels = MainForm::Labels;
    painter->Paint(*canvas, labels);  // renders every text once
    for (Label& label : labels) {
        label.Visible = false;
    }
    EXPECT_TRUE(SameAsCanvas(painter->Paint(*canvas, labels), *canvas));
}

TEST_F(Painting, TextIsClippedToItsBoxAndTheCanvas) {
    enum class Cut { Left, Right, Top, Bottom };
    struct Case {
        const char* Name;
        LabelId Id;
        std::string Caption;
        LabelBox Box;
        Cut Side;  // where the text runs out of the box
    };
    const std::string help = MainForm::Labels[MainForm::lblCursorKey].Caption;
    const Case cases[] = {
        {"right-aligned, too long",
         MainForm::lblScore,
         "1234567890123456789",
         {544, 8, 89, 33},
         Cut::Left},
        {"left-aligned, too long",
         MainForm::lblCursorKey,
         help + help,
         {216, 320, 313, 33},
         Cut::Right},
        {"box lower than the text", MainForm::lblScore, "12300", {544, 8, 89, 12}, Cut::Bottom},
        {"box past the right edge", MainForm::lblCursorKey, help, {400, 320, 313, 33}, Cut::Right},
        {"box past the top-left corner", MainForm::lblScore, "12300", {-30, -10, 89, 33}, Cut::Top},
    };
    auto canvas = Plain(Black);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Labels labels = Showing({c.Id});
        labels[c.Id].Caption = c.Caption;
        labels[c.Id].Box = c.Box;
        // White on the black canvas, so that the ink shows whatever colour the label had.
        labels[c.Id].ForeColor = 0x00FFFFFF;
        const Ink ink = InkOf(painter->Paint(*canvas, labels), *canvas);
        ASSERT_FALSE(ink.Empty());
        // The text may show only where its box and the canvas overlap. The box {-30, -10, 89, 33}
        // leaves columns 0 to 58 and rows 0 to 22, so right is 59 and bottom 23, both exclusive.
        const int left = std::max(c.Box.Left, 0);
        const int top = std::max(c.Box.Top, 0);
        const int right = std::min(c.Box.Left + c.Box.Width, CanvasWidth);
        const int bottom = std::min(c.Box.Top + c.Box.Height, CanvasHeight);
        EXPECT_GE(ink.Left, left);
        EXPECT_GE(ink.Top, top);
        EXPECT_LT(ink.Right, right);
        EXPECT_LT(ink.Bottom, bottom);
        // Cut, not shrunk or moved: the ink reaches the edge it was cut at.
        switch (c.Side) {
            // A vertical cut can fall into the gap between two glyphs, hence a few columns of
            // slack at the sides. At the top and bottom the row at the cut must itself have ink: a
            // box from row 8 that is 12 high has to show ink in row 19.
            case Cut::Left:
                EXPECT_LE(ink.Left, left + 3);
                break;
            case Cut::Right:
                EXPECT_GE(ink.Right, right - 4);
                break;
            case Cut::Top:
                EXPECT_EQ(ink.Top, top);
                break;
            case Cut::Bottom:
                EXPECT_EQ(ink.Bottom, bottom - 1);
                break;
        }
    }
}

// Each case changes one property of the score, so a painter that overlooks that property when it
// decides to reuse rendered text fails in that case. One painter runs through all the cases and so
// also holds text from the earlier ones.
TEST_F(Painting, ChangedLabelIsRenderedAgainAndUnchangedOneLooksTheSame) {
    const Labels before = Showing({MainForm::lblScore});  // "0", 18 pt, black
    const Label& score = before[MainForm::lblScore];
    struct Case {
        const char* Name;
        std::string Caption;
        COLORREF Color;
        LabelFont Font;
    };
    const Case cases[] = {
        {"caption", "12300", score.ForeColor, score.Font},
        {"colour", score.Caption, 0x000000FF, score.Font},
        {"size", score.Caption, score.ForeColor, {36, false, false}},
        // same size: the style must not be lost to the font opened for another
        {"bold", score.Caption, score.ForeColor, {18, true, false}},
        {"italic", score.Caption, score.ForeColor, {18, false, true}},
    };
    auto canvas = Plain(LightBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Labels after = before;
        after[MainForm::lblScore].Caption = c.Caption;
        after[MainForm::lblScore].ForeColor = c.Color;
        after[MainForm::lblScore].Font = c.Font;

        auto first = PaintCopy(*canvas, before);
        // With nothing changed, a second paint must give the same pixels, whether the text is
        // reused or rendered anew.
        EXPECT_EQ(*PaintCopy(*canvas, before), *first);
        auto changed = PaintCopy(*canvas, after);
        EXPECT_NE(*changed, *first);
        // The fresh painter has rendered nothing before, so its image shows what the changed label
        // should look like without any influence from earlier text or fonts.
        std::unique_ptr<Painter> fresh = OpenPainter();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(*changed, fresh->Paint(*canvas, after)) << "stale text";
        // Going back to the first labels must bring the first image back, so the changed text may
        // not linger either.
        EXPECT_EQ(*PaintCopy(*canvas, before), *first);
    }
}

// The game opens the painter and renders the title's text on a thread of its
// own while it connects to the display, then paints on its main thread.
TEST_F(Painting, TextPreparedOnAnotherThreadPaintsAsTextRenderedWhenPainted) {
    const Labels prepared = Showing({MainForm::lblScore, MainForm::lblPosition});
    Labels changed = prepared;
    changed[MainForm::lblScore].Caption = "12300";
    auto canvas = Plain(LightBlue);
    // The join comes before any paint, so the two threads never use the painter at the same time,
    // and what Prepare wrote is visible to this thread.
    std::thread([&] { painter->Prepare(prepared); }).join();
    // First the prepared text, then a caption that wasn't prepared, then the prepared one again
    // after another has been in its place.
    const Labels* const paints[] = {&prepared, &changed, &prepared};
    for (const Labels* labels : paints) {
        std::unique_ptr<Painter> fresh = OpenPainter();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(*PaintCopy(*canvas, *labels), fresh->Paint(*canvas, *labels))
            << "score \"" << (*labels)[MainForm::lblScore].Caption << "\"";
    }
}

TEST_F(Painting, EveryPaintStartsFromTheCanvasAsItIsNow) {
    const Labels labels = Showing({MainForm::lblScore, MainForm::lblPosition});
    // The plain canvas is a temporary and is gone after this statement. The next paint gets
    // another canvas, and light blue left around the text from this one would show against the
    // fresh painter's image.
    painter->Paint(*Plain(LightBlue), labels);
    auto canvas = Patterned();
    std::unique_ptr<Painter> fresh = OpenPainter();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*PaintCopy(*canvas, labels), fresh->Paint(*canvas, labels));
}

// A COLORREF as a pixel of another layout holds it.
uint32_t InLayout(COLORREF color, PixelLayout layout) {
    // Takes each channel out of the COLORREF and shifts it to its new place. With red at 16, green
    // at 8 and blue at 0, 0x00336699 becomes 0x00996633. The byte that no channel uses stays zero,
    // and the comparison below demands that of the painter as well.
    return (color & 0xFF) << layout.RedShift | ((color >> 8) & 0xFF) << layout.GreenShift |
           ((color >> 16) & 0xFF) << layout.BlueShift;
}

TEST_F(Painting, OtherLayoutsHoldTheSameImage) {
    const PixelLayout layouts[] = {{16, 8, 0}, {24, 16, 8}, {8, 16, 24}};
    const Labels labels = Showing({MainForm::lblTitleShade, MainForm::lblTitle, MainForm::lblScore,
                                   MainForm::lblPosition, MainForm::lblHekira});
    auto canvas = Patterned();
    const auto expected = PaintCopy(*canvas, labels);
    // Rows with room to spare, as a window surface may have them.
    constexpr int Pitch = (CanvasWidth + 16) * 4;
    for (const PixelLayout& layout : layouts) {
        SCOPED_TRACE(testing::Message() << "red at " << layout.RedShift << ", green at "
                                        << layout.GreenShift << ", blue at " << layout.BlueShift);
        std::vector<uint32_t> target(Pitch / 4 * CanvasHeight);
        // The pitch is passed in bytes, whereas target is indexed in pixels, hence the Pitch / 4
        // here and below. A painter that took rows to be CanvasWidth pixels apart would drift by
        // 16 pixels with each row.
        painter->PaintInto(*canvas, labels, WholeCanvas, layout, target.data(), Pitch);
        int differing = 0;
        for (int y = 0; y < CanvasHeight; ++y) {
            for (int x = 0; x < CanvasWidth; ++x) {
                const uint32_t want = InLayout((*expected)[y * CanvasWidth + x], layout);
                const uint32_t got = target[y * (Pitch / 4) + x];
                // Counts each wrong pixel but describes only the first three, so a broken paint
                // doesn't flood the log. The count goes up only when the values differ, because &&
                // stops at the first false operand.
                if (got != want && differing++ < 3) {
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got
                                  << ", expected " << want;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "pixels that differ";
    }
}

TEST_F(Painting, AnAreaIsPaintedAsTheWholeImageThereAndNothingElsewhere) {
    struct Case {
        const char* What;
        LabelBox Area;
    };
    const Case cases[] = {
        {"the score's box", {544, 8, 89, 33}},
        {"across the title and its shade", {100, 100, 300, 60}},
        {"past the bottom right corner", {600, 450, 100, 100}},
        {"past the top left corner", {-20, -20, 200, 40}},
        {"nothing", {300, 300, 0, 10}},
    };
    const Labels labels = Showing(
        {MainForm::lblTitleShade, MainForm::lblTitle, MainForm::lblScore, MainForm::lblPosition});
    auto canvas = Patterned();
    const auto expected = PaintCopy(*canvas, labels);
    // Its top byte isn't zero, while the pattern's colours keep theirs clear, so no canvas pixel
    // can pass for an untouched one.
    constexpr uint32_t Untouched = 0x12345678;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ClientImage target;
        target.fill(Untouched);
        painter->PaintInto(*canvas, labels, c.Area, ColorrefLayout, target.data(),
                           CanvasWidth * sizeof(COLORREF));
        int wrong = 0;
        for (int y = 0; y < CanvasHeight; ++y) {
            for (int x = 0; x < CanvasWidth; ++x) {
                // An area may reach beyond the canvas, and as x and y stay within it, only the
                // overlap is expected. {-20, -20, 200, 40} covers columns 0 to 179 and rows 0 to
                // 19. A width of 0 matches no column, so that case expects an untouched target.
                const bool inside = x >= c.Area.Left && x < c.Area.Left + c.Area.Width &&
                                    y >= c.Area.Top && y < c.Area.Top + c.Area.Height;
                const uint32_t want = inside ? (*expected)[y * CanvasWidth + x] : Untouched;
                const uint32_t got = target[y * CanvasWidth + x];
                if (got != want && wrong++ < 3) {
                    ADD_FAILURE() << "at " << x << "," << y << (inside ? " (inside)" : " (outside)")
                                  << ": " << std::hex << got << ", expected " << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels that differ";
    }
}

// Damage is painted in whole groups of 16 pixels: a group with any marked
// pixel holds the whole image there, every other group is left alone.
TEST_F(Painting, DamageIsPaintedInWholeGroupsAndNothingElsewhere) {
    struct Case {
        const char* What;
        void (*Mark)(DamageMap&);
    };
    const Case cases[] = {
        {"nothing", [](DamageMap&) {}},
        {"the last pixel of a word and the first of the next",
         [](DamageMap& d) {
             // 63 lies in the group from 48 to 63 and 64 in the one from 64 to 79, so the two rows
             // expect neighbouring groups on either side of the word boundary.
             d.Mark(63, 100);
             d.Mark(64, 101);
         }},
        {"groups in words with an empty word between",
         [](DamageMap& d) {
             // With 64 pixels to a word these fall into words 0, 2 and 9, and the groups expected
             // start at 48, 128 and 624.
             d.Mark(60, 200);
             d.Mark(130, 200);
             d.Mark(639, 200);
         }},
        {"a run across three words", [](DamageMap& d) { d.Mark(300, 50, 250); }},
        {"under the score and the distance",
         [](DamageMap& d) {
             // The second argument grows by 39 from one marked row to the next, 0, 39, 78 and so
             // on up to 585, so the runs begin at varying places within a group.
             for (int y = 0; y < 48; y += 3) d.Mark(y, y * 13, 639);
         }},
        {"everything", [](DamageMap& d) { d.MarkAll(); }},
    };
    // Into a window's rows on whole cache lines (the fast way) and off them,
    // in the canvas's layout and in the X server's.
    const struct Target {
        const char* What;
        PixelLayout Layout;
        int Offset;  // pixels past a 64-byte boundary
    } targets[] = {{"lines, canvas layout", ColorrefLayout, 0},
                   {"lines, X layout", XrgbLayout, 0},
                   {"off the lines, X layout", XrgbLayout, 1}};
    const Labels labels = Showing({MainForm::lblScore, MainForm::lblPosition, MainForm::lblTitle});
    auto canvas = Patterned();
    const auto expected = PaintCopy(*canvas, labels);
    constexpr uint32_t Untouched = 0x12345678;
    // The 32 spare pixels make room for moving the start: rounding up to 64 bytes skips at most 15
    // pixels, and Offset adds at most one more.
    std::vector<uint32_t> storage(static_cast<size_t>(CanvasWidth) * CanvasHeight + 32);
    for (const Target& t : targets) {
        SCOPED_TRACE(t.What);
        // Rounds the address up to a multiple of 64, then moves on by Offset. An address ending in
        // 0x10 goes to 0x40, which skips 12 pixels.
        uint32_t* target =
            reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(storage.data()) + 63) &
                                        ~uintptr_t{63}) +
            t.Offset;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.What);
            auto damage = std::make_unique<DamageMap>();
            c.Mark(*damage);
            // The storage is shared by all cases, so pixels painted in the previous one have to be
            // wiped, or they would look like paint outside the marked groups.
            std::fill(target, target + CanvasWidth * CanvasHeight, Untouched);
            painter->PaintDamage(*canvas, labels, *damage, t.Layout, target,
                                 CanvasWidth * sizeof(COLORREF));
            int wrong = 0;
            for (int y = 0; y < CanvasHeight; ++y) {
                for (int x = 0; x < CanvasWidth; ++x) {
                    bool inGroup = false;
                    // x & ~15 is the first pixel of the group x is in. For x = 70 the loop asks
                    // about 64 to 79, so a mark at 64 alone means that pixel 70 must be painted.
                    // The map is read after the paint, which therefore has to leave the marks in
                    // place.
                    for (int g = x & ~15; g < (x & ~15) + 16; ++g)
                        inGroup |= damage->Contains(g, y);
                    const uint32_t image = (*expected)[y * CanvasWidth + x];
                    // With red at shift 0 the layout is the canvas's own. Otherwise red and blue
                    // swap places and green stays: 0x00112233 becomes 0x00332211.
                    const uint32_t laid =
                        t.Layout.RedShift == 0
                            ? image
                            : (image & 0xFF00) | (image >> 16 & 0xFF) | (image & 0xFF) << 16;
                    const uint32_t want = inGroup ? laid : Untouched;
                    const uint32_t got = target[y * CanvasWidth + x];
                    if (got != want && wrong++ < 3) {
                        ADD_FAILURE()
                            << "at " << x << "," << y << (inGroup ? " (marked)" : " (not)") << ": "
                            << std::hex << got << ", expected " << want;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels that differ";
        }
    }
}

TEST(PainterOpen, WorksWithoutADisplay) {
    // Both variables are removed before the painter is opened, so that no X or Wayland server can
    // be found through them. They come back when the test ends.
    ScopedEnv x11("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    std::unique_ptr<Painter> painter = OpenPainter();
    ASSERT_NE(painter, nullptr);
    auto canvas = Plain(Black);
    EXPECT_FALSE(InkOf(painter->Paint(*canvas, Showing({MainForm::lblTitle})), *canvas).Empty());
}

TEST(PainterOpen, SaysWhatIsMissingWhenThereIsNoJapaneseFont) {
    // A fontconfig setup that knows no font directory at all.
    const std::string conf = ::testing::TempDir() + "paint_test_no_fonts.conf";
    FILE* file = std::fopen(conf.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
    // Closing the file writes out what is still buffered; fontconfig must find the whole text when
    // the painter is opened.
    std::fclose(file);
    ScopedEnv env("FONTCONFIG_FILE", conf.c_str());

    std::string error;
    EXPECT_EQ(Painter::Open(error), nullptr);
    EXPECT_EQ(error, "no Japanese Gothic font found (install fonts-ipafont-gothic)");
    std::remove(conf.c_str());
}

// The file of a family that the system's fontconfig knows.
std::string SystemFontFile(const char* family) {
    // Loads a configuration of its own, separate from fontconfig's current one, and so has to
    // destroy it at the end. The result is empty when no installed font has the family name.
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    std::string path;
    FcChar8* file = nullptr;
    if (fonts && fonts->nfont > 0 &&
        FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to the pattern inside fonts, so it is copied into path before
        // FcFontSetDestroy frees it.
        path = reinterpret_cast<const char*>(file);
    }
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

// IPA Gothic's file under the family name "MS PGothic", as fontconfig reads
// it: the game's own face, where a player has it.
constexpr char FixedAsMsPGothic[] = R"(<?xml version="1.0"?>
<fontconfig><match target="scan"><test name="family"><string>IPAGothic</string></test>
<edit name="family" mode="assign"><string>MS PGothic</string></edit></match></fontconfig>)";

// Each case builds a font configuration out of a few files and checks which one is picked. The
// expected file comes last in its list, so taking the first font, or the first Japanese one, fails
// where a better one follows.
TEST(FindJapaneseGothic, PrefersMsPGothicThenIpaPGothicThenAnyJapaneseFaceButNeverALatinOne) {
    const std::string proportional = SystemFontFile("IPAPGothic");
    const std::string fixed = SystemFontFile("IPAGothic");
    const std::string latin = SystemFontFile("DejaVu Sans");
    // All three families must be installed. Without these checks a missing one would put an empty
    // path in the table, which there stands for no font found.
    ASSERT_FALSE(proportional.empty());
    ASSERT_FALSE(fixed.empty());
    ASSERT_FALSE(latin.empty());
    struct Case {
        const char* Name;
        std::vector<std::string> Files;
        std::string Expected;  // empty: none found
        bool Renamed = false;  // IPA Gothic is named MS PGothic
    };
    const Case cases[] = {
        {"MS PGothic before IPA P Gothic", {latin, proportional, fixed}, fixed, true},
        {"IPA P Gothic among others", {latin, fixed, proportional}, proportional},
        {"another Japanese Gothic", {latin, fixed}, fixed},
        {"Latin only", {latin}, ""},
        {"no fonts", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts from a blank configuration, so only the files added below can be found and the
        // fonts installed on the machine don't affect the outcome. The deleter frees it after each
        // case, even when an ASSERT leaves the test early.
        std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcConfigCreate(),
                                                                     FcConfigDestroy);
        if (c.Renamed) {
            // The rule applies while a font file is scanned, so it has to be loaded before the
            // files are added; afterwards it would no longer rename them.
            ASSERT_TRUE(FcConfigParseAndLoadFromMemory(
                config.get(), reinterpret_cast<const FcChar8*>(FixedAsMsPGothic), FcTrue));
        }
        for (const std::string& f : c.Files) {
            ASSERT_TRUE(
                FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(f.c_str())));
        }
        const std::optional<FontFace> face = FindJapaneseGothic(config.get());
        EXPECT_EQ(face ? face->File : "", c.Expected);
    }
}

}  // namespace
