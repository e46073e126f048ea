// The built-in pictures: how they are stored, and the rules their pixels keep
// so that the masked transfers show the plane and the rider as the game means.
#include "assets/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A COLORREF keeps red in its lowest byte, then green, then blue, with the top byte zero. Black
// and white read the same in either channel order.
constexpr COLORREF White = 0x00FFFFFF;
constexpr COLORREF Black = 0x00000000;

// Both ends are inclusive, so a single pixel at (5, 14) is the box {5, 14, 5, 14}.
struct Box {
    int Left, Top, Right, Bottom;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "columns " << box.Left << "-" << box.Right << ", rows " << box.Top << "-"
               << box.Bottom;
}

int Red(COLORREF c) {
    return c & 0xFF;
}
int Green(COLORREF c) {
    return (c >> 8) & 0xFF;
}
int Blue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

// The bounding box of the pixels that are not `background`.
std::optional<Box> ExtentOf(const Picture& picture, COLORREF background) {
    // Stays empty when the whole picture is background, so callers must test the result before
    // dereferencing it.
    std::optional<Box> box;
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            if (picture.At(x, y) == background) {
                continue;
            }
            // The first figure pixel seeds all four sides; without it the min and max below would
            // have no valid box to widen.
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

// The white surroundings: white pixels 4-connected to the picture's border.
// Everything else is the figure with what its outline encloses.
std::vector<bool> Surroundings(const Picture& picture) {
    // One flag per pixel in row order, indexed the same way as Pixels.
    std::vector<bool> outside(picture.Pixels.size(), false);
    std::vector<std::pair<int, int>> stack;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) {
            return;
        }
        const size_t i = static_cast<size_t>(y) * picture.Width + x;
        // A pixel is flagged when it is pushed, not when it is popped, so it enters the stack at
        // most once and the loop below must end.
        if (!outside[i] && picture.Pixels[i] == White) {
            outside[i] = true;
            stack.emplace_back(x, y);
        }
    };
    // Seeds the fill from all four edges, because the figure may touch the border and split the
    // surroundings into separate areas. Corners are visited twice, which the flag makes harmless.
    for (int x = 0; x < picture.Width; ++x) {
        visit(x, 0);
        visit(x, picture.Height - 1);
    }
    for (int y = 0; y < picture.Height; ++y) {
        visit(0, y);
        visit(picture.Width - 1, y);
    }
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        // Diagonal neighbours are left out on purpose: an outline whose pixels touch only at their
        // corners still holds the fill back.
        visit(x - 1, y);
        visit(x + 1, y);
        visit(x, y - 1);
        visit(x, y + 1);
    }
    return outside;
}

// Compares the text of the names and gives nullptr when none matches.
const EmbeddedBitmap* Embedded(const std::string& name) {
    for (const EmbeddedBitmap& bitmap : EmbeddedBitmaps()) {
        if (bitmap.Name == name) {
            return &bitmap;
        }
    }
    return nullptr;
}

// Works from the last byte down to the first, so the byte at `at` ends up lowest: 36 30 00 00
// (hex) gives 0x3036, or 12342. Up to four bytes fit the result, and the caller must make sure
// they lie within the data.
uint32_t LittleEndian(const unsigned char* data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | data[at + i];
    }
    return value;
}

// Decides which colour counts as background and which greys a picture may hold.
enum class Kind { Plane, PlaneMask, Rider, RiderMask };

struct PictureCase {
    const char* Name;
    // A pointer to member, so the table can name a picture without having a Pictures object; the
    // fixture applies it to BuiltInPictures().
    Picture Pictures::*Member;
    int Width, Height, BitsPerPixel;
    Kind Sort;
    Box Extent;  // of the non-white pixels of a picture, the non-black ones of a mask
};

// A mask's extent never reaches beyond that of its drawing: pctPlane spans rows 17-53 and its mask
// rows 18-52. A change to a picture's outline means updating its row here.
const PictureCase PictureCases[] = {
    {"pctPlane", &Pictures::pctPlane, 64, 64, 32, Kind::Plane, {0, 17, 63, 53}},
    {"pctPlaneMask", &Pictures::pctPlaneMask, 64, 64, 24, Kind::PlaneMask, {0, 18, 63, 52}},
    {"pctPlaneU", &Pictures::pctPlaneU, 64, 64, 32, Kind::Plane, {1, 20, 63, 53}},
    {"pctPlaneUMask", &Pictures::pctPlaneUMask, 64, 64, 24, Kind::PlaneMask, {1, 20, 63, 53}},
    {"pctPlaneD", &Pictures::pctPlaneD, 64, 64, 32, Kind::Plane, {0, 18, 63, 55}},
    {"pctPlaneDMask", &Pictures::pctPlaneDMask, 64, 64, 24, Kind::PlaneMask, {0, 18, 63, 54}},
    {"pctHekira", &Pictures::pctHekira, 64, 48, 24, Kind::Rider, {5, 14, 59, 47}},
    {"pctHekiraMask", &Pictures::pctHekiraMask, 64, 48, 24, Kind::RiderMask, {5, 14, 59, 47}},
};

// GoogleTest finds this overload by argument lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.Name;
}

class PictureTest : public testing::TestWithParam<PictureCase> {
protected:
    const Picture& picture() const { return BuiltInPictures().*GetParam().Member; }
    bool isMask() const {
        return GetParam().Sort == Kind::PlaneMask || GetParam().Sort == Kind::RiderMask;
    }
};

TEST_P(PictureTest, IsStoredAsAnUncompressedBitmapOfItsDepth) {
    const PictureCase& c = GetParam();
    const EmbeddedBitmap* bitmap = Embedded(c.Name);
    ASSERT_NE(bitmap, nullptr);
    // 54 bytes are the 14-byte file header plus the 40-byte info header. This has to be an ASSERT:
    // it stops the test before the fixed-offset reads below, which go up to byte 33.
    ASSERT_GE(bitmap->Size, 54u);
    const unsigned char* d = bitmap->Data;
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(LittleEndian(d, 2, 4), bitmap->Size) << "file size field";
    EXPECT_GE(LittleEndian(d, 14, 4), 40u) << "info header size";
    EXPECT_EQ(static_cast<int32_t>(LittleEndian(d, 18, 4)), c.Width);
    // A bitmap's height is negative when its rows run from top to bottom, so the field is read as
    // signed and either row order is accepted.
    EXPECT_EQ(std::abs(static_cast<int32_t>(LittleEndian(d, 22, 4))), c.Height);
    EXPECT_EQ(LittleEndian(d, 26, 2), 1u) << "planes";
    EXPECT_EQ(LittleEndian(d, 28, 2), static_cast<uint32_t>(c.BitsPerPixel));
    EXPECT_EQ(LittleEndian(d, 30, 4), 0u) << "compression: BI_RGB";
    // Bitmap rows are padded to a multiple of four bytes. 64 pixels at 24 bits take 192 bytes and
    // at 32 bits 256, so neither depth needs padding at this width.
    const uint32_t rowSize = (c.Width * c.BitsPerPixel / 8 + 3) / 4 * 4;
    // With pixel data starting at 54, a 64 x 64 picture at 24 bits needs 54 + 192 * 64 = 12342
    // bytes. Extra bytes at the end are allowed.
    EXPECT_LE(LittleEndian(d, 10, 4) + rowSize * c.Height, bitmap->Size)
        << "pixel data fits the file";
}

TEST_P(PictureTest, DecodesToItsSize) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(picture().Width, c.Width);
    EXPECT_EQ(picture().Height, c.Height);
    EXPECT_EQ(picture().Pixels.size(), static_cast<size_t>(c.Width) * c.Height);
}

TEST_P(PictureTest, FigureSpansItsExtent) {
    const auto extent = ExtentOf(picture(), isMask() ? Black : White);
    ASSERT_TRUE(extent.has_value());
    EXPECT_EQ(*extent, GetParam().Extent);
}

// Equal channels are what let the other tests judge a pixel's brightness by Red alone.
TEST_P(PictureTest, UsesOnlyNeutralGreys) {
    for (COLORREF c : picture().Pixels) {
        ASSERT_EQ(c >> 24, 0u) << std::hex << c << ": the top byte of a COLORREF is unused";
        ASSERT_TRUE(Red(c) == Green(c) && Green(c) == Blue(c)) << std::hex << c;
    }
}

TEST_P(PictureTest, KeepsTheColoursOfItsKind) {
    int black = 0, white = 0, darkGrey = 0, lightGrey = 0, other = 0;
    for (COLORREF c : picture().Pixels) {
        const int v = Red(c);
        if (v == 0) {
            ++black;
        } else if (v == 255) {
            ++white;
        } else if (v < 128) {
            ++darkGrey;
        } else if (v >= 233 && v <= 247) {
            ++lightGrey;
        } else {
            // Collects 128-232 and 248-254: a value of 200 lands here, while 240 counts as light
            // grey.
            ++other;
        }
    }
    ASSERT_GT(white, 0);
    switch (GetParam().Sort) {
        case Kind::Plane:  // black and dark-grey lines, smoothed with greys
            EXPECT_GT(black, 0);
            EXPECT_GT(darkGrey, 0);
            break;
        case Kind::PlaneMask:  // a handful of light greys on the edge
            EXPECT_GT(black, 0);
            // With both counts at zero, whatever is neither black nor white in a plane mask lies
            // within 233-247.
            EXPECT_EQ(darkGrey + other, 0);
            EXPECT_GE(lightGrey, 1);
            EXPECT_LE(lightGrey, 16);
            break;
        case Kind::Rider:
        case Kind::RiderMask:  // black and white, nothing between
            EXPECT_GT(black, 0);
            EXPECT_EQ(darkGrey + lightGrey + other, 0);
            break;
    }
}

// The name becomes the test's suffix, so names in the table must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BuiltIn, PictureTest, testing::ValuesIn(PictureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BuiltInPicturesTest, EmbedsEachPictureOnceAndDecodesOnce) {
    std::vector<std::string> names;
    for (const EmbeddedBitmap& bitmap : EmbeddedBitmaps()) {
        names.emplace_back(bitmap.Name);
    }
    std::vector<std::string> expected;
    for (const PictureCase& c : PictureCases) {
        expected.emplace_back(c.Name);
    }
    // Sorting makes the comparison independent of storage order, while a duplicate or missing
    // picture still shows as a difference.
    std::ranges::sort(names);
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected);
    // Equal addresses show that both calls return the same object rather than a fresh decode.
    EXPECT_EQ(&BuiltInPictures(), &BuiltInPictures());
}

// A picture with its mask.
struct PairCase {
    const char* Name;
    Picture Pictures::*Drawing;
    Picture Pictures::*Mask;
    std::optional<int> NoseRow;  // planes only
};

// The planes must stay in the first three places, since the PlaneTest suite takes its cases by
// position.
const PairCase PairCases[] = {
    {"Level", &Pictures::pctPlane, &Pictures::pctPlaneMask, 32},
    {"NoseUp", &Pictures::pctPlaneU, &Pictures::pctPlaneUMask, 29},
    {"NoseDown", &Pictures::pctPlaneD, &Pictures::pctPlaneDMask, 35},
    {"Rider", &Pictures::pctHekira, &Pictures::pctHekiraMask, std::nullopt},
};

void PrintTo(const PairCase& c, std::ostream* out) {
    *out << c.Name;
}

class PairTest : public testing::TestWithParam<PairCase> {
protected:
    const Picture& drawing() const { return BuiltInPictures().*GetParam().Drawing; }
    const Picture& mask() const { return BuiltInPictures().*GetParam().Mask; }
    bool isPlane() const { return GetParam().NoseRow.has_value(); }
};

TEST_P(PairTest, MaskLiesWithinTheOutline) {
    const std::vector<bool> outside = Surroundings(drawing());
    for (int y = 0; y < mask().Height; ++y) {
        for (int x = 0; x < mask().Width; ++x) {
            if (mask().At(x, y) != Black) {
                // Indexing the drawing's flags with the mask's width relies on both having the
                // same size, as PictureCases requires of each pair.
                ASSERT_FALSE(outside[static_cast<size_t>(y) * mask().Width + x])
                    << "mask over the surroundings at column " << x << ", row " << y;
            }
        }
    }
}

TEST_P(PairTest, WhiteInsideStaysOpaque) {
    // Away from the outline the mask is white, so the plane's paper and the
    // rider's face hide what lies behind them.
    const std::vector<bool> outside = Surroundings(drawing());
    // A plane pixel is checked when the 5 x 5 block around it is inside, which leaves room for the
    // mask's edge to run within the outline. With 0, every inside pixel of the rider is checked.
    const int margin = isPlane() ? 2 : 0;
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < drawing().Width && y < drawing().Height &&
               !outside[static_cast<size_t>(y) * drawing().Width + x];
    };
    int enclosedWhite = 0, insideTotal = 0;
    for (int y = 0; y < drawing().Height; ++y) {
        for (int x = 0; x < drawing().Width; ++x) {
            if (!inside(x, y)) {
                continue;
            }
            ++insideTotal;
            enclosedWhite += drawing().At(x, y) == White;
            bool deep = true;
            for (int dy = -margin; dy <= margin; ++dy) {
                for (int dx = -margin; dx <= margin; ++dx) {
                    deep = deep && inside(x + dx, y + dy);
                }
            }
            if (deep) {
                ASSERT_NE(mask().At(x, y), Black) << "column " << x << ", row " << y;
            }
        }
    }
    if (isPlane()) {
        // Doubling the count asks for more than half without integer division: 1001 of 2000
        // passes, 1000 does not.
        EXPECT_GT(2 * enclosedWhite, insideTotal) << "the paper is white";
    } else {
        EXPECT_GT(enclosedWhite, 0) << "the face is white";
    }
}

TEST_P(PairTest, OnlyPlaneOutlinesShowOutsideTheMask) {
    int darkOutsideMask = 0;
    for (size_t i = 0; i < drawing().Pixels.size(); ++i) {
        const bool dark = Red(drawing().Pixels[i]) < 128;
        if (dark && mask().Pixels[i] == Black) {
            ++darkOutsideMask;
        }
    }
    if (isPlane()) {
        // about a pixel inside the drawing: the outer edge of the line is left out
        EXPECT_GT(darkOutsideMask, 0);
    } else {
        EXPECT_EQ(darkOutsideMask, 0) << "the rider's mask covers every black pixel";
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, PairTest, testing::ValuesIn(PairCases),
                         [](const auto& info) { return std::string(info.param.Name); });

using PlaneTest = PairTest;

TEST_P(PlaneTest, NoseTipIsTheRightmostPointOfPictureAndMask) {
    const int right = drawing().Width - 1;
    // Dereferencing is valid because this suite is instantiated with planes alone, and each of
    // them has a nose row.
    const int tip = *GetParam().NoseRow;
    EXPECT_LT(Red(drawing().At(right, tip)), 128) << "a dark pixel at the tip";
    for (int y = 0; y < drawing().Height; ++y) {
        // For a tip at row 32, rows 31 to 33 may hold smoothing greys no darker than the tip, and
        // every other row of the last column must be white.
        if (std::abs(y - tip) > 1) {
            EXPECT_EQ(drawing().At(right, y), White) << "column " << right << ", row " << y;
        } else {
            EXPECT_GE(Red(drawing().At(right, y)), Red(drawing().At(right, tip))) << "row " << y;
        }
    }
    EXPECT_EQ(mask().At(right, tip), White);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, PlaneTest, testing::ValuesIn(PairCases, PairCases + 3),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RiderTest, DrawsInLinesTwoPixelsWide) {
    // every black pixel belongs to a 2 x 2 block of black pixels
    const Picture& rider = BuiltInPictures().pctHekira;
    // Positions off the picture count as not black, so a block hanging over the edge cannot
    // qualify and At is never called out of range.
    auto black = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < rider.Width && y < rider.Height && rider.At(x, y) == Black;
    };
    for (int y = 0; y < rider.Height; ++y) {
        for (int x = 0; x < rider.Width; ++x) {
            if (!black(x, y)) {
                continue;
            }
            bool inBlock = false;
            // Tries the four 2 x 2 blocks that contain the pixel, by their top-left corners: for
            // (10, 20) these are (9, 19), (10, 19), (9, 20) and (10, 20).
            for (int dy = -1; dy <= 0; ++dy) {
                for (int dx = -1; dx <= 0; ++dx) {
                    inBlock =
                        inBlock || (black(x + dx, y + dy) && black(x + dx + 1, y + dy) &&
                                    black(x + dx, y + dy + 1) && black(x + dx + 1, y + dy + 1));
                }
            }
            EXPECT_TRUE(inBlock) << "a thin spot at column " << x << ", row " << y;
        }
    }
}

}  // namespace
