/*
 * Drives the flying scene one tick at a time through the helpers of the Flight fixture and checks
 * the shared state in Common, the scene's own State, the label captions and the repaint count. A
 * run goes from StartGame, which passes through the title, to ticks that scroll the world 8 units
 * each. Bubbles and walls are placed in world coordinates before the start, while Distance and
 * Collected have to be set after it, because the title zeroes them. Scene numbers tell the
 * outcome: 0 is the title, 1 the flight, 2 a miss and 3 the goal.
 */
#include <vector>

#include "Flight.h"

namespace {

using namespace MainForm;

using StageFlight = Flight;

TEST_F(StageFlight, JumpTableTickByTick) {
    StartGame(/*holdSpace=*/true);  // held on from the title: the first stage tick jumps
    struct Row {
        int16_t jumpSpeed, jumpOffset;
        bool jumping;
    };
    // The speed grows by 4 a tick and is added to the offset in the same tick: -20, then -20 - 16
    // = -36. The speeds from -20 to 20 sum to zero, so the eleventh tick brings the rider back to
    // the seat while Jumping is still true.
    const Row rows[] = {
        {-20, -20, true}, {-16, -36, true}, {-12, -48, true}, {-8, -56, true},
        {-4, -60, true},  {0, -60, true},   {4, -56, true},   {8, -48, true},
        {12, -36, true},  {16, -20, true},  {20, 0, true},    {0, 0, false},  // seated for one tick
        {-20, -20, true},  // Space still held: the next jump
    };
    int tick = 0;
    for (const Row& row : rows) {
        Tick();
        ++tick;
        SCOPED_TRACE(testing::Message() << "jump tick " << tick);
        EXPECT_EQ(SCENE_STAGE::State().JumpSpeed, row.jumpSpeed);
        EXPECT_EQ(Common::JumpOffset, row.jumpOffset);
        EXPECT_EQ(SCENE_STAGE::State().Jumping, row.jumping);
        // One tick of flight adds 8 to the distance.
        if (tick == 1) {
            EXPECT_EQ(Labels[lblPosition].Caption, "8cm");
        }
    }
}

TEST_F(StageFlight, PlaneSpeedProfiles) {
    struct Profile {
        const char* name;
        std::vector<bool> up;  // the up arrow held in each tick
        std::vector<int16_t> speeds;
    };
    // Holding the key takes 2 off the speed per tick down to -12; letting go adds 1 per tick up to
    // 12. Both lists of a profile need the same length, since the loop runs over one and indexes
    // the other. The climb rises 54 pixels with the key held and 66 more while slowing down, so it
    // turns at 240 - 120 = 120.
    const Profile profiles[] = {
        {"sinking from rest",
         std::vector<bool>(14, false),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12}},
        {"climbing, then let go",
         {true,  true,  true,  true,  true,  true,  true,  false, false, false, false,
          false, false, false, false, false, false, false, false, false, false, false,
          false, false, false, false, false, false, false, false, false, false, false},
         {-2, -4, -6, -8, -10, -12, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2,
          -1, 0,  1,  2,  3,   4,   5,   6,   7,   8,  9,  10, 11, 12, 12, 12}},
    };
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        Common::ChangeScene(1, 1);  // plane back at 240, at rest
        int16_t y = 240;
        for (size_t t = 0; t < p.up.size(); ++t) {
            Common::UpKey = p.up[t];
            Tick();
            // The plane moves by the speed already updated in this tick, so the first sinking tick
            // ends at 241, not 240.
            y = static_cast<int16_t>(y + p.speeds[t]);
            ASSERT_EQ(SCENE_STAGE::State().PlaneSpeed, p.speeds[t]) << "tick " << t + 1;
            ASSERT_EQ(Common::PlaneY, y) << "tick " << t + 1;
            if (t == 11 && !p.up[0]) {
                EXPECT_EQ(Common::PlaneY, 240 + 78);  // 78 pixels in the first 12 ticks
            }
        }
    }
}

// The rider's centre is tested against the walls at world x 213 + 8 on the first tick.
TEST_F(StageFlight, WallTests) {
    struct Case {
        const char* name;
        std::initializer_list<WallPoint> ceiling, floor;
        int16_t riderY;
        bool miss;
    };
    // Walls far outside the canvas, so that a case can miss on one side only. Copying an
    // initializer_list does not copy its elements, so these two must live as long as the cases
    // that use them.
    const std::initializer_list<WallPoint> noCeiling = {{0, -1000}, {30000, -1000}};
    const std::initializer_list<WallPoint> noFloor = {{0, 2000}, {30000, 2000}};
    // Standing exactly on a line is no miss. Past its last point a wall goes on level at that
    // point's height: the ceiling ending at (100, 150) still stands at 150 for x = 221. Before its
    // first point a wall does not count, which is why a rider at 100 passes a ceiling of 400 that
    // starts at x = 1000.
    const Case cases[] = {
        {"on the ceiling line", {{0, 100}, {30000, 100}}, noFloor, 100, false},
        {"a pixel above the ceiling", {{0, 100}, {30000, 100}}, noFloor, 99, true},
        {"on the floor line", noCeiling, {{0, 400}, {30000, 400}}, 400, false},
        {"a pixel below the floor", noCeiling, {{0, 400}, {30000, 400}}, 401, true},
        // 201 x 221 / 442 + 0 = 100.5: a real division, not an integer one
        {"below a sloping ceiling at 100.5", {{0, 0}, {442, 201}}, noFloor, 101, false},
        {"above a sloping ceiling at 100.5", {{0, 0}, {442, 201}}, noFloor, 100, true},
        // -201 x 221 / 442 + 601 = 500.5
        {"above a sloping floor at 500.5", noCeiling, {{0, 601}, {442, 400}}, 500, false},
        {"below a sloping floor at 500.5", noCeiling, {{0, 601}, {442, 400}}, 501, true},
        {"past the ceiling's last point, level", {{0, 0}, {100, 150}}, noFloor, 150, false},
        {"past the ceiling's last point, above", {{0, 0}, {100, 150}}, noFloor, 149, true},
        {"past the floor's last point, level", noCeiling, {{0, 2000}, {100, 300}}, 300, false},
        {"past the floor's last point, below", noCeiling, {{0, 2000}, {100, 300}}, 301, true},
        {"left of the ceiling's first point", {{1000, 400}, {2000, 400}}, noFloor, 100, false},
        {"left of the floor's first point", noCeiling, {{1000, 50}, {2000, 50}}, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture sets itself up once per test, so a loop over cases has to reset and set up
        // again by hand. The walls then go in before StartGame, ahead of the first tick that tests
        // them.
        Common::ResetRun();
        SetUp();
        SetCeiling(c.ceiling);
        SetFloor(c.floor);
        StartGame();
        // A seated rider is 20 above the plane's centre, so the plane goes 20 below the height
        // wanted. The next check makes sure that the tick really left the rider there.
        TickWithPlaneAt(static_cast<int16_t>(c.riderY + 20));
        ASSERT_EQ(Common::RiderY(), c.riderY);
        EXPECT_EQ(Common::Scene, c.miss ? 2 : 1);
    }
}

TEST_F(StageFlight, AWallMissEndsTheTickAtOnce) {
    struct Case {
        const char* name;
        std::initializer_list<WallPoint> ceiling, floor;
        int scene, repaints;
        bool bubbleAlive;
        const char* position;
    };
    // The rider flies at about 220 in this tick, so a ceiling at 300 or a floor at 100 is a miss.
    // A miss leaves before the bubble pass, the distance label and the repaint: the bubble stays
    // alive and the caption stays at "0".
    const Case cases[] = {
        {"no miss", {{0, 0}, {30000, 0}}, {{0, 470}, {30000, 470}}, 1, 1, false, "8cm"},
        {"ceiling", {{0, 300}, {30000, 300}}, {{0, 470}, {30000, 470}}, 2, 0, true, "0"},
        {"floor", {{0, 0}, {30000, 0}}, {{0, 100}, {30000, 100}}, 2, 0, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Common::ResetRun();
        SetUp();
        SetCeiling(c.ceiling);
        SetFloor(c.floor);
        AddBubble(0, 200);  // left of the canvas: the pass would retire it
        StartGame();
        Tick();
        EXPECT_EQ(Common::Scene, c.scene);
        EXPECT_EQ(repaints, c.repaints);
        EXPECT_EQ(Common::Bubbles[0].Alive, c.bubbleAlive);
        EXPECT_EQ(Labels[lblPosition].Caption, c.position);
    }
}

TEST_F(StageFlight, HitPlaneAndHitHekira) {
    // The hit tests read the plane's position from Common and take just the bubble's centre, so no
    // game or tick is needed here.
    Common::PlaneY = 300;  // PlaneX stays 213; the rider seated at 280
    struct Case {
        int16_t dx, dy;  // the bubble's centre from the plane's centre
        bool plane, rider;
    };
    // The plane is hit below a squared distance of 1728 and the rider below 48² = 2304, measured
    // from a centre 20 higher. The two tests answer independently: at (0, -24) both are true, and
    // the callers' order decides what happens.
    const Case cases[] = {
        {0, -25, false, true},  // more than 24 above the plane's centre: never the plane
        {0, -24, true, true},   {0, 41, true, false},   // 41 x 41 = 1681 < 1728
        {0, 42, false, false},  {29, 29, true, false},  // 1682
        {30, 29, false, false},                         // 1741
        {0, -67, false, true},                          // 47 from the rider
        {0, -68, false, false},                         // 48 from the rider
        {33, -54, false, true},                         // 33² + 34² = 2245 < 2304
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        const auto x = static_cast<int16_t>(213 + c.dx);
        const auto y = static_cast<int16_t>(300 + c.dy);
        EXPECT_EQ(SCENE_STAGE::HitPlane(x, y), c.plane);
        EXPECT_EQ(SCENE_STAGE::HitHekira(x, y), c.rider);
    }
}

TEST_F(StageFlight, APlaneTouchRemovesTheBubbleWithoutPointsOrMiss) {
    for (COLORREF color : {BubbleYellow, BubbleRed}) {
        for (bool jumping : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << color << (jumping ? " jumping" : ""));
            Common::ResetRun();
            SetUp();
            // The first tick scrolls 8, which is why 213 + 8 lands on the plane's x of 213. The
            // rider is 20 away when seated and 40 away in the first jump tick, both under 48, so
            // the plane must be tested first for the bubble to go without points or a miss.
            AddBubble(213 + 8, 300, color);  // on the plane's centre, within the rider's reach too
            StartGame(jumping);
            TickWithPlaneAt(300);
            EXPECT_FALSE(Common::Bubbles[0].Alive);
            EXPECT_EQ(Common::Bubbles[0].Color, color);
            EXPECT_EQ(Common::Collected, 0);
            EXPECT_EQ(Common::Scene, 1);
        }
    }
}

TEST_F(StageFlight, ABubbleAboveThePlaneCountsOnlyForAJumpingRider) {
    struct Case {
        COLORREF color;
        bool jumping;
        int scene;
        COLORREF after;
        int16_t collected;
    };
    const Case cases[] = {
        {BubbleYellow, false, 1, BubbleYellow, 0},
        {BubbleRed, false, 1, BubbleRed, 0},
        {BubbleYellow, true, 1, BubbleBlue, 1},
        {BubbleRed, true, 2, BubbleRed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color << (c.jumping ? " jumping" : ""));
        Common::ResetRun();
        SetUp();
        // One pixel too high for the plane to take it, yet within 48 of the rider in both cases: 5
        // from the seat at 280 and 15 from the jumping rider at 260. Jumping alone makes the
        // difference. A collected yellow bubble turns blue and stays alive.
        AddBubble(213 + 8, 300 - 25, c.color);  // 25 straight above the plane's centre
        StartGame(c.jumping);
        TickWithPlaneAt(300);
        EXPECT_TRUE(Common::Bubbles[0].Alive);
        EXPECT_EQ(Common::Bubbles[0].Color, c.after);
        EXPECT_EQ(Common::Collected, c.collected);
        EXPECT_EQ(Labels[lblScore].Caption, c.collected ? "100" : "0");
        EXPECT_EQ(Common::Scene, c.scene);
    }
}

// With the plane held at 300 the seat is at 280; a bubble at 270 scrolls into
// the rider's reach (40 to its right) at the end of a jump.
TEST_F(StageFlight, TheEleventhJumpTickCountsAndTheTwelfthDoesNot) {
    struct Case {
        int16_t x;  // world x: at canvas x 253 in tick (x - 253) / 8
        int ticks;
        bool collected;
    };
    // The first bubble starts at 341 and is at 253 in tick 11, 40 right of and 10 above the rider:
    // 1600 + 100 = 1700 < 2304. A tick earlier it is 48 to the right, just out of reach. The
    // second gets as close one tick later, when the rider is seated again.
    for (const Case& c : {Case{253 + 88, 11, true}, Case{253 + 96, 12, false}}) {
        SCOPED_TRACE(testing::Message() << "jump tick " << c.ticks);
        Common::ResetRun();
        SetUp();
        AddBubble(c.x, 270);
        StartGame(/*holdSpace=*/true);
        for (int t = 1; t <= c.ticks; ++t) {
            TickWithPlaneAt(300);
            // Rules out an earlier hit, which would let the final colour check pass for the wrong
            // tick.
            if (t < c.ticks) {
                ASSERT_EQ(Common::Bubbles[0].Color, BubbleYellow) << "tick " << t;
            }
        }
        EXPECT_EQ(SCENE_STAGE::State().Jumping, c.ticks == 11);
        EXPECT_EQ(Common::Bubbles[0].Color, c.collected ? BubbleBlue : BubbleYellow);
        EXPECT_TRUE(Common::Bubbles[0].Alive);
    }
}

TEST_F(StageFlight, OneBubbleIsRetiredPerTickAndBlueOnesNever) {
    AddBubble(1, 200, BubbleBlue);  // collected in an earlier game
    AddBubble(2, 200);
    AddBubble(3, 200, BubbleRed);
    StartGame();
    // The bubbles end at -7, -6 and -5. The pass skips the blue one and retires the first other
    // one it meets, so the red one has to wait for the next tick.
    Tick();  // all three are left of the canvas now
    EXPECT_TRUE(Common::Bubbles[0].Alive);
    EXPECT_FALSE(Common::Bubbles[1].Alive);
    EXPECT_TRUE(Common::Bubbles[2].Alive);
    Tick();
    EXPECT_FALSE(Common::Bubbles[2].Alive);
    for (int t = 0; t < 100; ++t) {
        Tick();
    }
    EXPECT_TRUE(Common::Bubbles[0].Alive);
    EXPECT_EQ(Common::Bubbles[0].Color, BubbleBlue);
}

TEST_F(StageFlight, ARedTouchDoesNotEndThePass) {
    Common::Collected = 2;
    // In the first jump tick the rider is at 300 - 20 - 20 = 260, and 40 above the plane's centre
    // is too high for the plane to take a bubble. The red one sits in the earlier slot, so the
    // yellow one is collected after the miss was entered.
    AddBubble(213 + 8, 260, BubbleRed);  // both at the jumping rider's centre
    AddBubble(213 + 9, 260);
    StartGame(/*holdSpace=*/true);
    TickWithPlaneAt(300);
    EXPECT_EQ(Common::Scene, 2);
    EXPECT_EQ(Common::Bubbles[1].Color, BubbleBlue);
    EXPECT_EQ(Common::Collected, 1);  // the title's Term started this game at 0
    EXPECT_EQ(Labels[lblScore].Caption, "100");
    // ...and the tick goes on: the distance label and the repaint.
    EXPECT_EQ(Labels[lblPosition].Caption, "8cm");
    EXPECT_EQ(repaints, 1);
}

TEST_F(StageFlight, TheScoreIsCollectedTimesAHundred) {
    AddBubble(213 + 8, 260);
    StartGame(/*holdSpace=*/true);
    // Set after StartGame, since the title would put it back to 0. The bubble then makes it 3.
    Common::Collected = 2;
    TickWithPlaneAt(300);
    EXPECT_EQ(Labels[lblScore].Caption, "300");
    Common::Collected = 400;  // past what 16 bits hold as a product
    // This bubble reaches x = 213 in the second tick, when the rider has risen to 300 - 20 - 36 =
    // 244, 16 from it. 401 x 100 = 40100 is above 32767, the largest int16_t.
    AddBubble(213 + 16, 260);
    TickWithPlaneAt(300);
    EXPECT_EQ(Labels[lblScore].Caption, "40100");
}

TEST_F(StageFlight, TheGoalAt20000) {
    StartGame();
    // Two ticks short of the goal: 19984 + 8 = 19992 still flies on, and 20000 itself already
    // counts as reached.
    Common::Distance = 19984;
    Tick();
    EXPECT_EQ(Labels[lblPosition].Caption, "19992cm");
    EXPECT_EQ(Common::Scene, 1);
    Tick();
    EXPECT_EQ(Labels[lblPosition].Caption, "20000cm");
    EXPECT_EQ(Common::Scene, 3);
    EXPECT_TRUE(Labels[lblHekira].Visible);
    EXPECT_EQ(repaints, 1);
}

TEST_F(StageFlight, TheGoalWinsOverARedTouchInTheSameTick) {
    // The bubble's world x is 20213, which still fits in an int16_t. With the distance at 20000 it
    // is at canvas x 213, so the touch and the goal fall in one tick.
    AddBubble(static_cast<int16_t>(213 + 20000), 260, BubbleRed);
    StartGame(/*holdSpace=*/true);
    Common::Distance = 19992;
    TickWithPlaneAt(300);
    EXPECT_EQ(Common::Scene, 3);
    EXPECT_EQ(SCENE_TIWNTIWN::State().BlastColor, 0x00FF0000u);  // the miss was entered first
    EXPECT_EQ(Labels[lblPosition].Caption, "20000cm");
}

TEST_F(StageFlight, EscReturnsToTheTitle) {
    for (bool space : {false, true}) {
        SCOPED_TRACE(space ? "with space" : "alone");
        Common::ResetRun();
        SetUp();
        StartGame();
        Tick();
        if (space) {
            Press(VK_SPACE);
        }
        Press(VK_ESCAPE);
        Tick();
        EXPECT_EQ(Common::Scene, 0);
        // Esc has to be cleared on leaving the flight, because a title tick that finds it set ends
        // the program.
        EXPECT_FALSE(Common::EscKey);
        // The count covers the last tick alone: the full tick before this one did repaint.
        EXPECT_EQ(repaints, 0);
        EXPECT_EQ(Labels[lblPosition].Caption, "8cm");   // not written in this tick
        EXPECT_EQ(SCENE_STAGE::State().Jumping, space);  // the jump was set up all the same
        EXPECT_FALSE(Ended);
    }
}

}  // namespace
