#include "shell/Common.h"

#include "platform/random.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/MainForm.h"
#include "shell/Scenes.h"

namespace Common {

// `from` is taken as given, never checked against Scene, and the calling Update
// goes on afterwards: two switches in one Update both run in full.
void ChangeScene(int16_t from, int16_t to) {
    RunTerm(from);
    Scene = to;
    RunInit(to);
}

void ResetRun() {
    Scene = 0;
    UpKey = SpaceKey = EscKey = false;
    Distance = 0;
    Collected = 0;
    PlaneX = PlaneY = JumpOffset = 0;
    BubbleNum = UpperWallNum = LowerWallNum = 0;
    Bubbles = {};
    UpperWall = {};
    LowerWall = {};
    SCENE_STAGE::Reset();
    SCENE_TIWNTIWN::Reset();
    MainForm::Reset();
    Random::FixSeed(std::nullopt);
    Random::Script({});
}

}  // namespace Common
