// A game on a course made to order: tests lay out the walls and bubbles they
// need, and count the repaints that the scenes ask for.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Fresh.h"
#include "course/Course.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"

constexpr COLORREF LightBlue = 0x00FFC0C0;  // the stage's background
constexpr COLORREF Green = 0x0000FF00;      // the walls

class Flight : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        Load();
        MainForm::RepaintHandler = [this] { ++repaints; };
        SetCeiling({{0, -1000}, {30000, -1000}});  // far out of the rider's reach
        SetFloor({{0, 2000}, {30000, 2000}});
        ClearBubbles();
    }
    void TearDown() override {
        MainForm::RepaintHandler = nullptr;
        FreshRun::TearDown();
    }

    static void SetWall(std::array<WallPoint, CourseSlots>& wall, int16_t& count,
                        std::initializer_list<WallPoint> points) {
        wall = {};
        std::copy(points.begin(), points.end(), wall.begin());
        count = static_cast<int16_t>(points.size());
    }
    static void SetCeiling(std::initializer_list<WallPoint> points) {
        SetWall(Common::UpperWall, Common::UpperWallNum, points);
    }
    static void SetFloor(std::initializer_list<WallPoint> points) {
        SetWall(Common::LowerWall, Common::LowerWallNum, points);
    }
    static void ClearBubbles() {
        Common::Bubbles = {};
        Common::BubbleNum = 0;
    }
    // Appends a bubble at world x `x`; callers keep the slots in order of X.
    static Bubble& AddBubble(int16_t x, int16_t y, COLORREF color = BubbleYellow) {
        Bubble& b = Common::Bubbles[Common::BubbleNum++];
        b = {x, y, color, true};
        return b;
    }

    // Space on the title starts a game; held on, the rider jumps at once.
    void StartGame(bool holdSpace = false) {
        MainForm::KeyDown(MainForm::VK_SPACE, 0);
        MainForm::Tick();
        if (!holdSpace) {
            MainForm::KeyUp(MainForm::VK_SPACE, 0);
        }
        ASSERT_EQ(Common::Scene, 1);
    }

    // One tick; `repaints` then holds that tick's repaint requests.
    void Tick() {
        repaints = 0;
        MainForm::Tick();
    }

    // One stage tick with the plane's centre ending at height `planeY` (without
    // the up arrow the tick's speed is one more than the last, at most 12).
    void TickWithPlaneAt(int16_t planeY) {
        const int16_t speed = std::min<int16_t>(SCENE_STAGE::State().PlaneSpeed + 1, 12);
        Common::PlaneY = static_cast<int16_t>(planeY - speed);
        Tick();
    }

    static void Press(int16_t key) { MainForm::KeyDown(key, 0); }
    static void Release(int16_t key) { MainForm::KeyUp(key, 0); }

    int repaints = 0;
};
