#include "scenes/SCENE_HEKIRA.h"

#include "scenes/SCENE_TITLE.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace SCENE_HEKIRA {

namespace {

constexpr int32_t LastDistance = 21000;

}  // namespace

void Init() {
    MainForm::SetVisible(MainForm::lblHekira, true);
}

void Term() {
    MainForm::SetVisible(MainForm::lblHekira, false);
}

void Update() {
    Common::Distance += 1;  // the course creeps on under the message
    if (Common::Distance > LastDistance) {
        Common::ChangeScene(Number, SCENE_TITLE::Number);
    }
    // Checked even after the switch above: both lead to the same title.
    if (Common::EscKey) {
        Common::ChangeScene(Number, SCENE_TITLE::Number);
        Common::EscKey = false;
    }
    MainForm::Refresh();
}

// The plane level, the rider where the goal found it, in the air or seated.
void Draw() {
    MainForm::Cls();
    MainForm::DrawWalls();
    MainForm::DrawBubbles();
    MainForm::DrawPlane(Common::PlaneX, Common::PlaneY, 0);
    MainForm::DrawHekira(Common::PlaneX, Common::RiderY());
}

}  // namespace SCENE_HEKIRA
