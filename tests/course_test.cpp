/*
 * Checks that the course generator puts bubbles and wall points at fixed distances, draws their
 * heights and colours from fixed sets, and makes the same course again from the same seed. Each
 * course test sets the random source by seed or by script, calls MakeBubbles and then MakeWalls,
 * and reads the result from the shared globals of Common. That order matters, as both take their
 * draws from one stream, the bubbles first. The last test checks the random source by itself.
 */
#include <set>

#include "Fresh.h"

namespace {

using namespace Common;

using Course = FreshRun;

TEST_F(Course, LayoutHoldsForManySeeds) {
    std::set<int> bubbleYs, ceilingYs, floorYs;
    int reds = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        ResetRun();
        Random::FixSeed(seed * 2654435761u);
        MakeBubbles();
        MakeWalls();
        ASSERT_EQ(BubbleNum, 491);
        ASSERT_EQ(UpperWallNum, 251);
        ASSERT_EQ(LowerWallNum, 101);
        for (int i = 0; i < CourseSlots; ++i) {
            const Bubble& b = Bubbles[i];
            if (i < BubbleNum) {
                ASSERT_EQ(b.X, i * 60 + 600);
                ASSERT_TRUE(b.Y >= 100 && b.Y <= 390 && b.Y % 10 == 0) << b.Y;
                ASSERT_TRUE(b.Color == BubbleYellow || b.Color == BubbleRed) << b.Color;
                ASSERT_TRUE(b.Alive);
                bubbleYs.insert(b.Y);
                reds += b.Color == BubbleRed;
            } else {
                ASSERT_TRUE(b.X == 0 && b.Y == 0 && b.Color == 0 && !b.Alive) << "slot " << i;
            }
            const WallPoint& u = UpperWall[i];
            if (i < UpperWallNum) {
                ASSERT_EQ(u.X, i * 120);
                ASSERT_TRUE(u.Y >= 10 && u.Y <= 190 && u.Y % 10 == 0) << u.Y;
                ceilingYs.insert(u.Y);
            } else {
                ASSERT_TRUE(u.X == 0 && u.Y == 0) << "ceiling slot " << i;
            }
            const WallPoint& l = LowerWall[i];
            if (i < LowerWallNum) {
                ASSERT_EQ(l.X, i * 300);
                ASSERT_TRUE(l.Y >= 340 && l.Y <= 470 && l.Y % 10 == 0) << l.Y;
                floorYs.insert(l.Y);
            } else {
                ASSERT_TRUE(l.X == 0 && l.Y == 0) << "floor slot " << i;
            }
        }
        ASSERT_EQ(Bubbles[490].X, 30000);
        ASSERT_EQ(UpperWall[250].X, 30000);
        ASSERT_EQ(LowerWall[100].X, 30000);
    }
    // Over many courses every height of each set turns up, and the colours are even odds.
    EXPECT_EQ(bubbleYs.size(), 30u);
    EXPECT_EQ(ceilingYs.size(), 19u);
    EXPECT_EQ(floorYs.size(), 14u);
    // 98200 colours have a standard deviation of about 0.0016 around one half, so 0.01 leaves
    // ample room.
    EXPECT_NEAR(reds / (200.0 * 491), 0.5, 0.01);
}

TEST_F(Course, ExtremeDrawsGiveTheExtremeValues) {
    struct Case {
        float r;
        int16_t bubbleY;
        COLORREF color;
        int16_t ceilingY, floorY;
    };
    // The heights fit 100 + int(r * 30) * 10 for a bubble, 10 + int(r * 19) * 10 for the ceiling
    // and 470 - int(r * 14) * 10 for the floor. With r = 0.5 these are 15, 9 and 7 steps: 250, 100
    // and 400.
    const Case cases[] = {
        {0.0f, 100, BubbleYellow, 10, 470},
        {0.99999994f, 390, BubbleRed, 190, 340},  // the largest float below 1
        {0.5f, 250, BubbleRed, 100, 400},         // exactly one half is red
        {0.49999997f, 240, BubbleYellow, 100, 410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        ResetRun();
        Random::Script({c.r});
        MakeBubbles();
        MakeWalls();
        EXPECT_EQ(Bubbles[0].Y, c.bubbleY);
        EXPECT_EQ(Bubbles[490].Color, c.color);
        EXPECT_EQ(UpperWall[250].Y, c.ceilingY);
        EXPECT_EQ(LowerWall[100].Y, c.floorY);
    }
}

TEST_F(Course, DrawsComeInTheirOrder) {
    // Bubble heights and colours alternate, then the ceiling, then the floor.
    std::vector<float> draws;
    for (int i = 0; i < 491; ++i) {
        draws.push_back(0.0f);   // Y 100
        draws.push_back(0.75f);  // red
    }
    // The values differ so that a draw taken out of turn shows: with the walls swapped, 0.2 would
    // put the ceiling at 40 instead of 20, and 0.1 the floor at 460 instead of 450.
    for (int i = 0; i < 251; ++i) draws.push_back(0.1f);  // ceiling 10 + 1 * 10
    for (int i = 0; i < 101; ++i) draws.push_back(0.2f);  // floor 470 - 2 * 10
    Random::Script(draws);
    MakeBubbles();
    MakeWalls();
    for (int i = 0; i < BubbleNum; ++i) {
        ASSERT_EQ(Bubbles[i].Y, 100);
        ASSERT_EQ(Bubbles[i].Color, BubbleRed);
    }
    for (int i = 0; i < UpperWallNum; ++i) ASSERT_EQ(UpperWall[i].Y, 20);
    for (int i = 0; i < LowerWallNum; ++i) ASSERT_EQ(LowerWall[i].Y, 450);
}

TEST_F(Course, TheSameSeedGivesTheSameCourse) {
    auto make = [](uint32_t seed) {
        ResetRun();
        Random::FixSeed(seed);
        MakeBubbles();
        MakeWalls();
        // The tuple has to hold the courses by value, since the second call makes its course in
        // the same globals.
        return std::tuple(Bubbles, UpperWall, LowerWall);
    };
    auto same = [](const auto& a, const auto& b) {
        auto& [ba, ua, la] = a;
        auto& [bb, ub, lb] = b;
        for (int i = 0; i < CourseSlots; ++i) {
            // The X of the wall points is left out, as it is i * 120 or i * 300 for every seed.
            if (ba[i].X != bb[i].X || ba[i].Y != bb[i].Y || ba[i].Color != bb[i].Color ||
                ua[i].Y != ub[i].Y || la[i].Y != lb[i].Y) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(same(make(42), make(42)));
    EXPECT_FALSE(same(make(42), make(43)));
}

TEST(RandomSource, ValuesLieInTheHalfOpenUnitInterval) {
    // Without the fixture, the test itself drops a script or fixed seed left from before, so that
    // the values come from the clock's seed.
    Random::Script({});
    Random::FixSeed(std::nullopt);
    Random::Randomize(Random::SecondsSinceMidnight());
    double sum = 0;
    for (int i = 0; i < 1000000; ++i) {
        float r = Random::Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        sum += r;
    }
    EXPECT_NEAR(sum / 1000000, 0.5, 0.002);
    float now = Random::SecondsSinceMidnight();
    EXPECT_GE(now, 0.0f);
    // A float near 86400 has steps of 1/128, so a time just before midnight can round up to 86400
    // itself.
    EXPECT_LT(now, 86401.0f);
}

}  // namespace
