/*
 * Maps a scene number to its four procedures and calls one of them. The Run functions all go
 * through Find, so a number without a scene does nothing instead of reading outside the table.
 */
#include "shell/Scenes.h"

#include "scenes/SCENE_HEKIRA.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TITLE.h"
#include "scenes/SCENE_TIWNTIWN.h"

// A row's position must equal the scene's Number: title 0, stage 1, blast 2.
std::array<SceneProcedures, 4> SceneTable = {{
    {SCENE_TITLE::Init, SCENE_TITLE::Term, SCENE_TITLE::Update, SCENE_TITLE::Draw},
    {SCENE_STAGE::Init, SCENE_STAGE::Term, SCENE_STAGE::Update, SCENE_STAGE::Draw},
    {SCENE_TIWNTIWN::Init, SCENE_TIWNTIWN::Term, SCENE_TIWNTIWN::Update, SCENE_TIWNTIWN::Draw},
    {SCENE_HEKIRA::Init, SCENE_HEKIRA::Term, SCENE_HEKIRA::Update, SCENE_HEKIRA::Draw},
}};

namespace {

// The number widened to 32 bits and compared unsigned: every negative number
// and every number above 3 selects nothing.
const SceneProcedures* Find(int16_t scene) {
    // -1 becomes 4294967295, so the single test against 4 covers both ends.
    auto index = static_cast<uint32_t>(static_cast<int32_t>(scene));
    return index < SceneTable.size() ? &SceneTable[index] : nullptr;
}

}  // namespace

void RunInit(int16_t scene) {
    if (auto* s = Find(scene))
        s->Init();
}

void RunTerm(int16_t scene) {
    if (auto* s = Find(scene))
        s->Term();
}

void RunUpdate(int16_t scene) {
    if (auto* s = Find(scene))
        s->Update();
}

void RunDraw(int16_t scene) {
    if (auto* s = Find(scene))
        s->Draw();
}
