/*
 * Drives the goal scene tick by tick on the Flight fixture and checks how it is entered, how long
 * it lasts and how it is left. The tests write Common's shared state directly to start close to
 * the goal; a stage tick then adds 8 to Distance, while a goal tick adds 1.
 */
#include "Flight.h"

namespace {

using namespace MainForm;

class Goal : public Flight {
protected:
    // The stage's tick that takes Distance from `before` to the goal.
    void ReachGoalFrom(int32_t before, bool holdSpace = false) {
        StartGame(holdSpace);
        Common::Distance = before;
        Tick();
        ASSERT_EQ(Common::Scene, 3);
    }
};

TEST_F(Goal, LastsUntilDistancePasses21000) {
    struct Case {
        int32_t entry;
        int frames;  // goal frames drawn, the entry tick's included
    };
    // Entered at 20000, frame n leaves Distance at 20000 + n - 1, so frame 1001 is the last, at
    // 21000; entered at 20312 there are 689.
    for (const Case& c : {Case{20000, 1001}, Case{20312, 21000 - 20312 + 1}}) {
        SCOPED_TRACE(testing::Message() << "entered at " << c.entry);
        Common::ResetRun();
        SetUp();
        ReachGoalFrom(c.entry - 8);
        EXPECT_EQ(Labels[lblPosition].Caption, "20000cm");
        for (int frame = 2; frame <= c.frames; ++frame) {
            Tick();
            ASSERT_EQ(Common::Scene, 3) << "frame " << frame;
            ASSERT_EQ(repaints, 1);
        }
        EXPECT_EQ(Common::Distance, 21000);
        EXPECT_EQ(Labels[lblPosition].Caption, "20000cm");
        // Distance becomes 21001, the first value past the limit, and the title takes over.
        Tick();
        EXPECT_EQ(Common::Scene, 0);
        EXPECT_FALSE(Labels[lblHekira].Visible);
        EXPECT_EQ(Common::Distance, 21001);
    }
}

TEST_F(Goal, EscOnAnyTickAlsoTheLastGoesToTheTitle) {
    for (int32_t distance : {20000, 20500, 21000}) {  // 21000: the limit is passed too
        SCOPED_TRACE(testing::Message() << "Esc at " << distance);
        Common::ResetRun();
        SetUp();
        ReachGoalFrom(19992);
        Common::Distance = distance;
        Press(VK_ESCAPE);
        Tick();
        EXPECT_EQ(Common::Scene, 0);
        EXPECT_FALSE(Labels[lblHekira].Visible);
        // The goal has to use up the press: the title would take a flag still set as the order to
        // end the program.
        EXPECT_FALSE(Common::EscKey);
        EXPECT_TRUE(Labels[lblTitle].Visible);
        Tick();
        EXPECT_FALSE(Ended);  // the title stays while Esc is held
    }
}

TEST_F(Goal, TheRiderStaysWhereTheGoalFoundItAndKeysDoNothing) {
    StartGame(/*holdSpace=*/true);
    // Two ticks of 8 from the goal: 19984, 19992, 20000.
    Common::Distance = 19984;
    Tick();
    Tick();  // the second jump tick reaches the goal
    ASSERT_EQ(Common::Scene, 3);
    const int16_t planeY = Common::PlaneY;
    Press(VK_UP);
    for (int t = 0; t < 50; ++t) {
        Tick();
    }
    EXPECT_EQ(Common::JumpOffset, -36);
    EXPECT_EQ(Common::PlaneY, planeY);
}

TEST_F(Goal, SpaceHeldAtTheEndStartsANewGameOnTheNextTick) {
    ReachGoalFrom(19992);
    Common::Distance = 21000;
    // Held through the change of scene, the key is first acted on by the title, one tick later.
    Press(VK_SPACE);
    Tick();
    EXPECT_EQ(Common::Scene, 0);
    Tick();
    EXPECT_EQ(Common::Scene, 1);
    EXPECT_EQ(Common::Distance, 0);
    EXPECT_EQ(Labels[lblScore].Caption, "0");
}

}  // namespace
