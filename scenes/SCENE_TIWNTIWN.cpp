#include "scenes/SCENE_TIWNTIWN.h"

#include <cmath>
#include <string>

#include "platform/state_archive.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TITLE.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace SCENE_TIWNTIWN {

namespace {

constexpr COLORREF PureBlue = 0x00FF0000;
constexpr COLORREF Brighten = 0x00000404;  // red and green up by 4 a frame
constexpr int16_t ScrollPerTick = 8;
constexpr int16_t GrowPerTick = 8;
constexpr int16_t LastRadius = 300;
// Degrees to radians with pi taken as 3.14159, as the blast has always been drawn.
constexpr double RadiansPerDegree = 0.017453277777777776;

Variables state;

// Rounded to nearest, ties to even, into 16 bits.
int16_t Offset(double value) {
    return static_cast<int16_t>(std::nearbyint(value));
}

void DrawPair(int16_t x, int16_t y, float outer, float inner) {
    MainForm::canvas.Circle(x, y, outer, state.BlastColor);
    MainForm::canvas.Circle(x, y, inner, state.BlastColor);
}

}  // namespace

const Variables& State() {
    return state;
}

void Reset() {
    state = {};
}

void Archive(StateArchive& archive) {
    archive.Value(state.BlastRadius);
    archive.Value(state.BlastColor);
}

void Init() {
    state.BlastRadius = 0;
    state.BlastColor = PureBlue;
}

void Term() {}

// There is no goal test here: a late miss carries Distance past 20000, and the
// stage's first tick after the blast makes the goal.
void Update() {
    Common::Distance += ScrollPerTick;
    if (Common::EscKey) {
        Common::ChangeScene(Number, SCENE_TITLE::Number);
        Common::EscKey = false;
        return;
    }
    state.BlastRadius = static_cast<int16_t>(state.BlastRadius + GrowPerTick);
    state.BlastColor += Brighten;
    // The flight resumes, and this tick still writes the distance and repaints.
    if (state.BlastRadius > LastRadius) {
        state.BlastRadius = 0;
        Common::ChangeScene(Number, SCENE_STAGE::Number);
    }
    MainForm::SetCaption(MainForm::lblPosition, std::to_string(Common::Distance) + "cm");
    MainForm::Refresh();
}

// Eight pairs of rings round the rider's centre, and eight smaller pairs in
// the gaps between them that spread half as fast again.
void Draw() {
    MainForm::Cls();
    MainForm::DrawWalls();
    MainForm::DrawBubbles();
    MainForm::DrawPlane(Common::PlaneX, Common::PlaneY, 0);
    const int16_t cx = Common::PlaneX;
    const int16_t cy = Common::RiderY();
    for (int i = 0; i < 8; ++i) {
        const double theta = i * 45 * RadiansPerDegree;
        const int16_t dx = Offset(std::cos(theta) * state.BlastRadius);
        const int16_t dy = Offset(std::sin(theta) * state.BlastRadius);
        DrawPair(static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy + dy), 16, 8);
        const double phi = (i * 45 + 22.5) * RadiansPerDegree;
        const int16_t ex = Offset(std::cos(phi) * state.BlastRadius * 1.5);
        const int16_t ey = Offset(std::sin(phi) * state.BlastRadius * 1.5);
        DrawPair(static_cast<int16_t>(cx + ex), static_cast<int16_t>(cy + ey), 12, 6);
    }
}

}  // namespace SCENE_TIWNTIWN
