/*
 * Checks the title scene on a freshly loaded form: Space starts a game with the counters cleared,
 * Esc ends the program, and the title screen is painted on entry and then left alone. Load must
 * come first in each run, after ResetRun when a test runs more than once.
 */
#include "Fresh.h"

namespace {

using namespace MainForm;

using TitleScene = FreshRun;

TEST_F(TitleScene, SpaceStartsAFreshGame) {
    Load();
    // What an earlier game left behind.
    Common::Distance = 12345;
    Common::Collected = 7;
    SetCaption(lblScore, "700");
    KeyDown(VK_SPACE, 0);
    Tick();
    EXPECT_EQ(Common::Scene, 1);
    EXPECT_EQ(Common::Distance, 0);
    EXPECT_EQ(Common::Collected, 0);
    EXPECT_EQ(Labels[lblScore].Caption, "0");
    for (LabelId id : {lblTitle, lblTitleShade, lblCursorKey, lblJumpKey, lblCancel}) {
        EXPECT_FALSE(Labels[id].Visible) << Labels[id].Name;
    }
    EXPECT_TRUE(Common::SpaceKey);  // the title does not take the press
    EXPECT_FALSE(Ended);
}

TEST_F(TitleScene, EscEndsTheProgramWhateverSpaceDid) {
    for (bool space : {false, true}) {
        SCOPED_TRACE(space ? "with space" : "alone");
        Common::ResetRun();
        Load();
        if (space) {
            KeyDown(VK_SPACE, 0);
        }
        // With both keys set, the same tick starts the game and still ends the program, so Scene
        // is already 1 when Ended is set.
        KeyDown(VK_ESCAPE, 0);
        Tick();
        EXPECT_TRUE(Ended);
        EXPECT_EQ(Common::Scene, space ? 1 : 0);
        EXPECT_TRUE(Common::EscKey);  // nothing clears it on the way out
    }
}

TEST_F(TitleScene, TheTitleScreenIsDrawnOnceAndStays) {
    Load();
    Canvas first = canvas;
    for (int i = 0; i < 5; ++i) {
        Tick();
    }
    EXPECT_TRUE(
        std::equal(first.Pixels(), first.Pixels() + CanvasWidth * CanvasHeight, canvas.Pixels()));
    // Coming back to the title draws it afresh over whatever was on the canvas.
    canvas.SetBackColor(0x00FFC0C0);
    for (LabelId id : {lblScore, lblPosition, lblHekira}) {
        SetVisible(id, true);
    }
    Common::ChangeScene(1, 0);
    for (LabelId id : {lblScore, lblPosition, lblHekira}) {
        EXPECT_FALSE(Labels[id].Visible) << Labels[id].Name;
    }
    EXPECT_TRUE(
        std::equal(first.Pixels(), first.Pixels() + CanvasWidth * CanvasHeight, canvas.Pixels()));
    // The background colour has to go back to black as well, since equal pixels alone would not
    // show a leftover light blue setting.
    EXPECT_EQ(canvas.BackColor(), 0x00000000u);
}

}  // namespace
