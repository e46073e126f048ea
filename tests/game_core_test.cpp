// The plain C entry that the Windows and web hosts drive: the same game as
// the core's own calls, seen through plain types.
#include <cstring>
#include <vector>

#include "Fresh.h"
#include "course/Course.h"
#include "shell/GameCore.h"

namespace {

using GameCore = FreshRun;

TEST_F(GameCore, StartsTheRunOfItsSeedThroughTheLoadStep) {
    Load(7);
    const std::vector<COLORREF> title(MainForm::canvas.Pixels(),
                                      MainForm::canvas.Pixels() + CanvasWidth * CanvasHeight);
    const auto bubbles = Common::Bubbles;

    HekiraStart(7);
    EXPECT_STREQ(HekiraCaption(), "HekiraPlane 1.0");
    EXPECT_EQ(Common::Scene, 0);
    EXPECT_EQ(HekiraRepaints(), 0u);
    EXPECT_FALSE(HekiraEnded());
    EXPECT_EQ(std::memcmp(HekiraCanvas(), title.data(), title.size() * sizeof(COLORREF)), 0);
    EXPECT_EQ(std::memcmp(&Common::Bubbles, &bubbles, sizeof bubbles), 0);
    EXPECT_EQ(HekiraTickInterval(), 60);
}

TEST_F(GameCore, KeysTicksAndTheEnd) {
    HekiraStart(3);
    const uint32_t before = HekiraChanges();
    HekiraKeyDown(32, 0);  // Space starts a game
    HekiraTick();
    EXPECT_EQ(Common::Scene, 1);
    EXPECT_NE(HekiraChanges(), before);
    HekiraKeyUp(32, 0);
    HekiraKeyDown(27, 0);  // Esc: back to the title
    HekiraTick();
    HekiraKeyUp(27, 0);
    EXPECT_EQ(Common::Scene, 0);
    HekiraKeyDown(27, 0);  // Esc on the title ends the program
    HekiraTick();
    EXPECT_TRUE(HekiraEnded());
}

TEST_F(GameCore, LabelsAsTheCoreHoldsThem) {
    HekiraStart(1);
    ASSERT_EQ(HekiraLabelCount(), MainForm::LabelCount);
    HekiraLabel label{};
    ASSERT_TRUE(HekiraGetLabel(MainForm::lblScore, &label));
    EXPECT_STREQ(label.Name, "lblScore");
    EXPECT_EQ(label.Left, 544);
    EXPECT_EQ(label.Width, 89);
    EXPECT_EQ(label.Points, 18);
    EXPECT_TRUE(label.AlignRight);
    EXPECT_FALSE(label.Visible);  // the title hides it
    ASSERT_TRUE(HekiraGetLabel(MainForm::lblTitle, &label));
    EXPECT_STREQ(label.Caption, "ﾍｷﾗPlane");
    EXPECT_TRUE(label.Bold && label.Italic && label.Visible);
    EXPECT_EQ(label.Color, 0x00FFFFFFu);
    EXPECT_FALSE(HekiraGetLabel(-1, &label));
    EXPECT_FALSE(HekiraGetLabel(MainForm::LabelCount, &label));
}

}  // namespace
