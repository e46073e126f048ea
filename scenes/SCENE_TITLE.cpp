#include "scenes/SCENE_TITLE.h"

#include "scenes/SCENE_STAGE.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace SCENE_TITLE {

namespace {

constexpr COLORREF Black = 0x00000000;

constexpr MainForm::LabelId TitleLabels[] = {MainForm::lblTitle, MainForm::lblTitleShade,
                                             MainForm::lblCursorKey, MainForm::lblJumpKey,
                                             MainForm::lblCancel};
constexpr MainForm::LabelId GameLabels[] = {MainForm::lblScore, MainForm::lblPosition,
                                            MainForm::lblHekira};

void SetTitleLabelsVisible(bool visible) {
    for (auto label : TitleLabels) {
        MainForm::SetVisible(label, visible);
    }
}

}  // namespace

void Init() {
    MainForm::SetBackColor(Black);
    SetTitleLabelsVisible(true);
    for (auto label : GameLabels) {
        MainForm::SetVisible(label, false);
    }
    MainForm::Cls();
    MainForm::DrawPlane(320, 240, 0);
}

void Term() {
    SetTitleLabelsVisible(false);
    Common::Distance = 0;
    Common::Collected = 0;
    MainForm::SetCaption(MainForm::lblScore, "0");
}

// Neither flag is cleared: Space still held when the title comes back starts
// the next game at once.
void Update() {
    if (Common::SpaceKey) {
        Common::ChangeScene(Number, SCENE_STAGE::Number);
    }
    // Esc ends the program even in the tick in which Space has just started a game.
    if (Common::EscKey) {
        MainForm::EndProgram();
    }
}

// The picture that Init drew stays on the canvas.
void Draw() {}

}  // namespace SCENE_TITLE
