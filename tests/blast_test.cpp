#include <functional>
#include <string_view>
#include <vector>

#include "Flight.h"

namespace {

using namespace MainForm;

constexpr COLORREF PureBlue = 0x00FF0000;

size_t CanvasHash() {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(canvas.Pixels()),
                         sizeof(COLORREF) * CanvasWidth * CanvasHeight));
}

// The floor at 200 is above the seated rider (221 on the first tick): every
// stage tick ends in a miss.
class Blast : public Flight {
protected:
    void SetUp() override {
        Flight::SetUp();
        SetFloor({{0, 200}, {30000, 200}});
        StartGame();
        Tick();  // tick 0 of the blast: the stage's, which found the miss
        ASSERT_EQ(Common::Scene, 2);
    }

    // The course and the level plane as every blast frame has them underneath.
    static void DrawUnderneath() {
        Cls();
        DrawWalls();
        DrawBubbles();
        DrawPlane(Common::PlaneX, Common::PlaneY, 0);
    }
    struct Ring {
        int16_t dx, dy;
    };
    // Canvas with the course, the plane and circles of radius `outer` and
    // `inner` around each ring centre.
    static void DrawRings(const std::vector<Ring>& rings, float outer, float inner,
                          COLORREF color) {
        for (const Ring& r : rings) {
            const auto x = static_cast<int16_t>(Common::PlaneX + r.dx);
            const auto y = static_cast<int16_t>(Common::RiderY() + r.dy);
            canvas.Circle(x, y, outer, color);
            canvas.Circle(x, y, inner, color);
        }
    }
    static bool CanvasIs(const Canvas& expected) {
        return std::equal(expected.Pixels(), expected.Pixels() + CanvasWidth * CanvasHeight,
                          canvas.Pixels());
    }
};

TEST_F(Blast, FrameZeroIsFourConcentricBlueCircles) {
    const Canvas actual = canvas;
    DrawUnderneath();
    for (float radius : {6.0f, 8.0f, 12.0f, 16.0f}) {
        canvas.Circle(Common::PlaneX, Common::RiderY(), radius, PureBlue);
    }
    const Canvas expected = canvas;
    canvas = actual;
    EXPECT_TRUE(CanvasIs(expected));
}

TEST_F(Blast, FrameOneRings) {
    Tick();
    const Canvas actual = canvas;
    DrawUnderneath();
    // Offsets rounded to nearest: at radius 8 the main ring, at 12 the one between.
    DrawRings({{8, 0}, {6, 6}, {0, 8}, {-6, 6}, {-8, 0}, {-6, -6}, {0, -8}, {6, -6}}, 16, 8,
              0x00FF0404);
    DrawRings({{11, 5}, {5, 11}, {-5, 11}, {-11, 5}, {-11, -5}, {-5, -11}, {5, -11}, {11, -5}}, 12,
              6, 0x00FF0404);
    const Canvas expected = canvas;
    canvas = actual;
    EXPECT_TRUE(CanvasIs(expected));
}

TEST_F(Blast, RadiusColourAndDistanceFrameByFrame) {
    struct Frame {
        int tick;
        int16_t radius;
        COLORREF color;
    };
    const Frame frames[] = {{1, 8, 0x00FF0404}, {2, 16, 0x00FF0808}, {37, 296, 0x00FF9494}};
    int tick = 0;
    for (const Frame& f : frames) {
        while (tick < f.tick) {
            Tick();
            ++tick;
        }
        SCOPED_TRACE(testing::Message() << "blast tick " << f.tick);
        EXPECT_EQ(Common::Scene, 2);
        EXPECT_EQ(SCENE_TIWNTIWN::State().BlastRadius, f.radius);
        EXPECT_EQ(SCENE_TIWNTIWN::State().BlastColor, f.color);
        EXPECT_EQ(Common::Distance, 8 + 8 * f.tick);
        EXPECT_EQ(Labels[lblPosition].Caption, std::to_string(8 + 8 * f.tick) + "cm");
        EXPECT_EQ(Labels[lblScore].Caption, "0");
        EXPECT_EQ(repaints, 1);
    }
}

TEST_F(Blast, TheStageComesBackOnTheThirtyEighthTick) {
    const int16_t missedAt = Common::PlaneY;
    for (int t = 1; t <= 37; ++t) {
        Tick();
        ASSERT_EQ(Common::PlaneY, missedAt) << "the blast centre stays put";
    }
    Tick();
    EXPECT_EQ(Common::Scene, 1);
    EXPECT_EQ(Common::Distance, 8 + 304);
    EXPECT_EQ(Labels[lblPosition].Caption, "312cm");
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(SCENE_TIWNTIWN::State().BlastRadius, 0);
    EXPECT_EQ(SCENE_TIWNTIWN::State().BlastColor, 0x00FF9898u);
    EXPECT_EQ(Common::PlaneY, 240);
    EXPECT_EQ(Common::JumpOffset, 0);
    EXPECT_EQ(SCENE_STAGE::State().PlaneSpeed, 0);
    EXPECT_FALSE(SCENE_STAGE::State().Jumping);
    const Canvas drawn = canvas;
    SCENE_STAGE::Draw();  // the stage drew this frame: drawing it again changes nothing
    EXPECT_TRUE(CanvasIs(drawn));
    // The floor is still too high: the next miss starts afresh.
    Tick();
    EXPECT_EQ(Common::Scene, 2);
    EXPECT_EQ(SCENE_TIWNTIWN::State().BlastRadius, 0);
    EXPECT_EQ(SCENE_TIWNTIWN::State().BlastColor, PureBlue);
}

TEST_F(Blast, EscOnAnyTickGoesToTheTitle) {
    for (int escAt : {1, 20, 38}) {  // 38: the tick on which the radius would pass 300
        SCOPED_TRACE(testing::Message() << "Esc on blast tick " << escAt);
        Common::ResetRun();
        SetUp();
        for (int t = 1; t < escAt; ++t) {
            Tick();
        }
        const std::string position = Labels[lblPosition].Caption;
        Press(VK_ESCAPE);
        Tick();
        EXPECT_EQ(Common::Scene, 0);
        EXPECT_FALSE(Common::EscKey);
        EXPECT_EQ(Labels[lblPosition].Caption, position);
        EXPECT_EQ(repaints, 0);
        Tick();  // Esc still held, but its press is taken
        EXPECT_FALSE(Ended);
        EXPECT_EQ(Common::Scene, 0);
    }
}

TEST_F(Blast, UpAndSpaceDoNothing) {
    std::vector<size_t> quiet;
    for (int t = 0; t < 37; ++t) {
        Tick();
        quiet.push_back(CanvasHash());
    }
    Common::ResetRun();
    Flight::SetUp();
    SetFloor({{0, 200}, {30000, 200}});
    StartGame();
    Tick();
    Press(VK_UP);
    Press(VK_SPACE);
    for (int t = 0; t < 37; ++t) {
        Tick();
        ASSERT_EQ(CanvasHash(), quiet[t]) << "blast tick " << t + 1;
        ASSERT_EQ(Common::JumpOffset, 0);
        ASSERT_FALSE(SCENE_STAGE::State().Jumping);
    }
}

}  // namespace
