#include "scenes/SCENE_STAGE.h"

#include <algorithm>
#include <string>

#include "course/Course.h"
#include "platform/state_archive.h"
#include "scenes/SCENE_HEKIRA.h"
#include "scenes/SCENE_TITLE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace SCENE_STAGE {

namespace {

constexpr COLORREF LightBlue = 0x00FFC0C0;
constexpr int16_t ScrollPerTick = 8;
constexpr int16_t ClimbPerTick = 2;
constexpr int16_t SinkPerTick = 1;
constexpr int16_t MaxSpeed = 12;
constexpr int16_t JumpStartSpeed = -24;
constexpr int16_t JumpGravity = 4;
constexpr int16_t JumpEndSpeed = 24;
constexpr int16_t EntryPlaneY = 240;
constexpr int32_t GoalDistance = 20000;

Variables state;

// The rider's centre: world x (32 bits) and canvas y.
struct Probe {
    int32_t X;
    int16_t Y;
};

std::string Centimetres(int32_t distance) {
    return std::to_string(distance) + "cm";
}

// Whether the probe lies beyond the wall, `missed` telling on which side. The
// wall's height comes from a 32-bit product and a real division; left of its
// first point a wall causes no miss.
template <typename Miss>
bool WallMissed(const std::array<WallPoint, CourseSlots>& wall, int16_t count, Probe probe,
                Miss missed) {
    for (int i = 0; i <= count - 2; ++i) {
        const WallPoint& a = wall[i];
        const WallPoint& b = wall[i + 1];
        if (a.X <= probe.X && probe.X < b.X) {
            const auto product = static_cast<int32_t>(int64_t{b.Y - a.Y} * (probe.X - a.X));
            const double wallY = static_cast<double>(product) / (b.X - a.X) + a.Y;
            if (missed(wallY, probe.Y)) {
                return true;
            }
        }
    }
    // Past its last point the wall goes on level at that point's height.
    if (count >= 1) {
        const WallPoint& last = wall[count - 1];
        if (last.X <= probe.X && missed(static_cast<double>(last.Y), probe.Y)) {
            return true;
        }
    }
    return false;
}

// On the line itself is no miss; one pixel beyond is.
bool CeilingMissed(Probe probe) {
    return WallMissed(Common::UpperWall, Common::UpperWallNum, probe,
                      [](double wallY, int16_t y) { return wallY > y; });
}

bool FloorMissed(Probe probe) {
    return WallMissed(Common::LowerWall, Common::LowerWallNum, probe,
                      [](double wallY, int16_t y) { return wallY < y; });
}

// Scores are formed in 32 bits, so that a long game never shows a wrapped number.
void ShowScore() {
    MainForm::SetCaption(MainForm::lblScore, std::to_string(int32_t{Common::Collected} * 100));
}

void PassBubbles() {
    for (int k = 0; k < Common::BubbleNum; ++k) {
        Bubble& bubble = Common::Bubbles[k];
        if (!bubble.Alive || bubble.Color == BubbleBlue) {
            continue;
        }
        const auto x = static_cast<int16_t>(bubble.X - Common::Distance);
        const int16_t y = bubble.Y;
        // At most one bubble is retired per tick: the pass ends with it.
        if (x < 0 || HitPlane(x, y)) {
            bubble.Alive = false;
            return;
        }
        if (state.Jumping && HitHekira(x, y)) {
            if (bubble.Color == BubbleRed) {
                // A red touch does not end the pass: later bubbles still count.
                Common::ChangeScene(Number, SCENE_TIWNTIWN::Number);
            } else {
                bubble.Color = BubbleBlue;
                Common::Collected = static_cast<int16_t>(Common::Collected + 1);
                ShowScore();
            }
        }
    }
}

}  // namespace

const Variables& State() {
    return state;
}

void Reset() {
    state = {};
}

void Archive(StateArchive& archive) {
    archive.Flag(state.Jumping);
    archive.Value(state.JumpSpeed);
    archive.Value(state.PlaneSpeed);
}

bool HitPlane(int16_t x, int16_t y) {
    const int16_t px = Common::PlaneX;
    const int16_t py = Common::PlaneY;
    if (!(x + 24 >= px - 32 && px + 32 >= x - 24)) {
        return false;
    }
    // The plane's band runs from its centre down, not 32 pixels above it.
    if (!(py + 32 >= y - 24 && y + 24 >= py)) {
        return false;
    }
    const int32_t dx = px - x;
    const int32_t dy = py - y;
    return dy * dy + dx * dx < 1728;
}

bool HitHekira(int16_t x, int16_t y) {
    const int32_t dx = Common::PlaneX - x;
    const int32_t dy = Common::RiderY() - y;
    return dy * dy + dx * dx < 2304;
}

void Init() {
    state = {};
    Common::PlaneY = EntryPlaneY;
    Common::JumpOffset = 0;
    MainForm::SetBackColor(LightBlue);
    MainForm::SetVisible(MainForm::lblScore, true);
    MainForm::SetVisible(MainForm::lblPosition, true);
}

void Term() {}

void Update() {
    Common::Distance += ScrollPerTick;

    if (Common::UpKey) {
        state.PlaneSpeed = std::max<int16_t>(state.PlaneSpeed - ClimbPerTick, -MaxSpeed);
    } else {
        state.PlaneSpeed = std::min<int16_t>(state.PlaneSpeed + SinkPerTick, MaxSpeed);
    }

    if (Common::SpaceKey && !state.Jumping) {
        state.Jumping = true;
        state.JumpSpeed = JumpStartSpeed;
    }

    // Steps above have run even when Esc ends the tick here; the title shows none of them.
    if (Common::EscKey) {
        Common::ChangeScene(Number, SCENE_TITLE::Number);
        Common::EscKey = false;
        return;
    }

    Common::PlaneY = static_cast<int16_t>(Common::PlaneY + state.PlaneSpeed);

    if (state.Jumping) {
        state.JumpSpeed = static_cast<int16_t>(state.JumpSpeed + JumpGravity);
        if (state.JumpSpeed >= JumpEndSpeed) {
            state.Jumping = false;
            state.JumpSpeed = 0;
        }
    }
    Common::JumpOffset = static_cast<int16_t>(Common::JumpOffset + state.JumpSpeed);

    // The walls are tested against the rider's centre alone, never against the plane.
    const Probe probe{Common::PlaneX + Common::Distance, Common::RiderY()};
    if (CeilingMissed(probe) || FloorMissed(probe)) {
        Common::ChangeScene(Number, SCENE_TIWNTIWN::Number);
        return;
    }

    PassBubbles();

    MainForm::SetCaption(MainForm::lblPosition, Centimetres(Common::Distance));

    // The goal wins over a red touch in the same tick: its switch comes last.
    if (Common::Distance >= GoalDistance) {
        MainForm::SetCaption(MainForm::lblPosition, Centimetres(GoalDistance));
        Common::ChangeScene(Number, SCENE_HEKIRA::Number);
    }

    MainForm::Refresh();
}

void Draw() {
    MainForm::Cls();
    MainForm::DrawWalls();
    MainForm::DrawBubbles();
    MainForm::DrawPlane(Common::PlaneX, Common::PlaneY, state.PlaneSpeed);
    MainForm::DrawHekira(Common::PlaneX, Common::RiderY());
}

}  // namespace SCENE_STAGE
