/*
 * Tests the load step, the scene switches, the key flags and the label table through the global
 * state of Common and MainForm. The tests put fields into a known state, call Load, ChangeScene,
 * Tick or the key handlers, and read back what changed. The real scene procedures run here, so
 * their traces serve as evidence: a Distance back at 0 tells of the title's Term, visible title
 * labels of its Init. Since that state is global, nearly all tests stand on the FreshRun fixture.
 */
#include <tuple>
#include <vector>

#include "Fresh.h"
#include "scenes/SCENE_TITLE.h"

namespace {

using namespace MainForm;

// Lists the visible labels in the order of their ids, so a list compared with it must be in that
// order too.
std::vector<LabelId> Shown() {
    std::vector<LabelId> shown;
    for (int i = 0; i < LabelCount; ++i) {
        if (Labels[i].Visible) {
            shown.push_back(static_cast<LabelId>(i));
        }
    }
    return shown;
}

const std::vector<LabelId> TitleLabels = {lblTitleShade, lblTitle, lblCursorKey, lblJumpKey,
                                          lblCancel};

using LoadStep = FreshRun;

TEST_F(LoadStep, SetsCaptionPlanePositionAndEntersTheTitle) {
    Common::Scene = 3;  // the load step sets it back
    Common::Distance = 999;
    Load();
    EXPECT_EQ(Caption, "HekiraPlane 1.0");
    EXPECT_EQ(Common::PlaneX, 213);
    EXPECT_EQ(Common::PlaneY, 240);
    EXPECT_EQ(Common::Scene, 0);
    EXPECT_EQ(Common::Distance, 0);
    EXPECT_EQ(Common::JumpOffset, 0);
    EXPECT_EQ(Common::Collected, 0);
    // The title's Init has run: its labels are up and the plane is drawn on black.
    EXPECT_EQ(Shown(), TitleLabels);
    EXPECT_EQ(canvas.BackColor(), 0x00000000u);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00000000u);
    // Counts the pure white pixels in a square of 64 by 64, x from 288 to 351 and y from 208 to
    // 271. More than 300 of its 4096 are asked for, so the test does not depend on the plane's
    // exact outline.
    int paper = 0;
    for (int y = 208; y < 272; ++y) {
        for (int x = 288; x < 352; ++x) {
            paper += canvas.Pixel(x, y) == 0x00FFFFFFu;
        }
    }
    EXPECT_GT(paper, 300);  // the plane's white paper in the middle
    EXPECT_FALSE(Ended);
}

TEST_F(LoadStep, MakesTheCourse) {
    Load();
    EXPECT_EQ(Common::BubbleNum, 491);
    EXPECT_EQ(Common::UpperWallNum, 251);
    EXPECT_EQ(Common::LowerWallNum, 101);
}

using SceneSwitch = FreshRun;

TEST_F(SceneSwitch, TermRunsBeforeInit) {
    Load();
    // Leaving the title hides its labels; entering it shows them again. Only
    // Term-then-Init leaves them shown.
    Common::Distance = 500;
    Common::ChangeScene(SCENE_TITLE::Number, SCENE_TITLE::Number);
    EXPECT_EQ(Shown(), TitleLabels);
    EXPECT_EQ(Common::Distance, 0);
    EXPECT_EQ(Common::Scene, 0);
}

TEST_F(SceneSwitch, FromIsTakenAsGivenNotComparedWithScene) {
    Load();
    Common::Scene = 1;
    Common::Distance = 500;
    Common::ChangeScene(0, 1);  // the title's Term runs although scene 1 is current
    // Scene 1's own Term would have left the 500 standing, as the next test shows for a switch
    // from 1 to 2.
    EXPECT_EQ(Common::Distance, 0);
    EXPECT_EQ(Labels[lblScore].Caption, "0");
}

TEST_F(SceneSwitch, AMissAndBackKeepsTheFlight) {
    Load();
    Common::ChangeScene(0, 1);
    // Set only after the title is left, because its Term would put Distance back to 0.
    Common::Distance = 4096;
    Common::Collected = 3;
    Common::ChangeScene(1, 2);
    Common::ChangeScene(2, 1);
    EXPECT_EQ(Common::Scene, 1);
    EXPECT_EQ(Common::Distance, 4096);
    EXPECT_EQ(Common::Collected, 3);
}

TEST_F(SceneSwitch, NumbersOutsideTheTableRunNothing) {
    Load();
    struct Case {
        int16_t from, to;
    };
    // The table holds scenes 0 to 3. The pairs take the numbers just outside it on either side,
    // the two ends of int16_t, and values in between.
    for (Case c : {Case{-1, 4}, Case{4, -1}, Case{-32768, 32767}, Case{7, 100}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Common::Distance = 500;
        // Hidden by hand, as Distance is set by hand above: a title Init would show the label and
        // a title Term would clear the 500, so either one running by mistake is seen.
        SetVisible(lblTitle, false);
        Common::ChangeScene(c.from, c.to);
        EXPECT_EQ(Common::Scene, c.to);          // stored whatever its value
        EXPECT_EQ(Common::Distance, 500);        // no title Term
        EXPECT_FALSE(Labels[lblTitle].Visible);  // no title Init
    }
}

TEST_F(SceneSwitch, ATickInAnUnknownSceneRunsNeitherUpdateNorDraw) {
    Load();
    Common::ChangeScene(0, 9);
    Common::SpaceKey = Common::EscKey = true;  // the title would act on these
    Canvas before = canvas;
    auto labelsBefore = Labels;
    Tick();
    EXPECT_EQ(Common::Scene, 9);
    EXPECT_FALSE(Ended);
    EXPECT_TRUE(
        std::equal(before.Pixels(), before.Pixels() + CanvasWidth * CanvasHeight, canvas.Pixels()));
    for (int i = 0; i < LabelCount; ++i) {
        EXPECT_EQ(Labels[i].Visible, labelsBefore[i].Visible);
    }
}

using KeyFlags = FreshRun;

TEST_F(KeyFlags, OnlyTheThreeKeysSetAndClearTheirFlags) {
    struct Case {
        int16_t code;
        bool* flag;
    };
    const Case keys[] = {
        {VK_UP, &Common::UpKey}, {VK_SPACE, &Common::SpaceKey}, {VK_ESCAPE, &Common::EscKey}};
    for (Case k : keys) {
        for (int16_t shift : {0, 1, 2, 4, 7}) {  // Shift, Ctrl and Alt make no difference
            KeyDown(k.code, shift);
            EXPECT_TRUE(*k.flag) << k.code << " shift " << shift;
            KeyDown(k.code, shift);  // an auto-repeat sets it again
            EXPECT_TRUE(*k.flag);
            // One release undoes both presses: the flag is a state, not a count.
            KeyUp(k.code, shift);
            EXPECT_FALSE(*k.flag);
            KeyUp(k.code, shift);
            EXPECT_FALSE(*k.flag);
        }
    }
    // Every other key leaves all three as they are, whichever way they stand.
    for (bool held : {false, true}) {
        // Both states are needed: from false only a wrong set would show, from true only a wrong
        // clear.
        Common::UpKey = Common::SpaceKey = Common::EscKey = held;
        // The last two share their low byte with Space and Esc: 32 + 256 = 288 and 27 - 256 =
        // -229. A handler that cut the code down to a byte would take them for those keys.
        for (int16_t code : {37, 39, 40, 16, 17, 18, 13, 65, 0, 255, -1, 32 + 256, 27 - 256}) {
            KeyDown(code, 0);
            KeyUp(code, 0);
        }
        EXPECT_EQ(Common::UpKey, held);
        EXPECT_EQ(Common::SpaceKey, held);
        EXPECT_EQ(Common::EscKey, held);
    }
}

TEST_F(KeyFlags, APressAndReleaseBetweenTwoTicksHasNoEffect) {
    Load();
    KeyDown(VK_SPACE, 0);
    KeyUp(VK_SPACE, 0);
    KeyDown(VK_ESCAPE, 0);
    KeyUp(VK_ESCAPE, 0);
    // The handlers change the flags at once and the tick sees only how they stand now. Had either
    // flag still been set, the title would have acted on it.
    Tick();
    EXPECT_EQ(Common::Scene, 0);
    EXPECT_FALSE(Ended);
}

}  // namespace

namespace {

TEST(LabelTable, TheWindowIsDesignedWithItsEightLabels) {
    struct Expected {
        const char* name;
        LabelBox box;
        LabelFont font;
        COLORREF color;
        Alignment align;
        std::string caption;  // written as code points, whatever the source's encoding
    };
    const std::string hekira = "\uFF8D\uFF77\uFF97";  // half-width katakana
    // Row i is held against Labels[i], so the rows must keep the order of the label ids.
    const Expected expected[] = {
        {"lblTitleShade",
         {128, 72, 467, 177},
         {72, true, true},
         0x00C0C0C0,
         Alignment::Left,
         hekira + "Plane"},
        {"lblScore", {544, 8, 89, 33}, {18, false, false}, 0x00000000, Alignment::Right, "0"},
        {"lblTitle",
         {124, 68, 457, 153},
         {72, true, true},
         0x00FFFFFF,
         Alignment::Left,
         hekira + "Plane"},
        {"lblCursorKey",
         {216, 320, 313, 33},
         {18, true, false},
         0x00FFFFFF,
         Alignment::Left,
         "\u2191\u30AD\u30FC\u3000\uFF1A\u7D19\u98DB\u884C\u6A5F\u4E0A\u6607"},
        {"lblJumpKey",
         {216, 352, 313, 33},
         {18, true, false},
         0x00FFFFFF,
         Alignment::Left,
         "\u30B9\u30DA\u30FC\u30B9\uFF1A\u30B8\u30E3\u30F3\u30D7"},
        {"lblPosition", {8, 8, 161, 33}, {18, false, false}, 0x00000000, Alignment::Right, "0"},
        {"lblHekira",
         {224, 192, 321, 89},
         {36, true, false},
         0x00000000,
         Alignment::Left,
         hekira + "\uFF3C(^o^)\uFF0F"},
        {"lblCancel",
         {216, 392, 313, 33},
         {18, true, false},
         0x00FFFFFF,
         Alignment::Left,
         "ESC\uFF1A\u3084\u3081\u308B"},
    };
    // This test has no fixture, and others change captions such as the score, so it resets the
    // state itself before reading the labels.
    Common::ResetRun();
    // Must stop the test on a mismatch: the loop below runs to LabelCount and would read past the
    // end of a shorter table.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(LabelCount));
    for (int i = 0; i < LabelCount; ++i) {
        const Expected& e = expected[i];
        const Label& l = Labels[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(l.Name, e.name);
        // Tying the fields compares a whole box at once without an operator== on its type; both
        // ties must list the fields in the same order.
        EXPECT_EQ(std::tie(l.Box.Left, l.Box.Top, l.Box.Width, l.Box.Height),
                  std::tie(e.box.Left, e.box.Top, e.box.Width, e.box.Height));
        EXPECT_EQ(std::tie(l.Font.Points, l.Font.Bold, l.Font.Italic),
                  std::tie(e.font.Points, e.font.Bold, e.font.Italic));
        EXPECT_EQ(l.ForeColor, e.color);
        EXPECT_EQ(l.Align, e.align);
        EXPECT_EQ(l.Caption, e.caption);
    }
}

}  // namespace
