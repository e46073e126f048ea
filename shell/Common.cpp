/*
 * Changes scenes and takes the shared state as a whole, either back to zero or through an archive.
 * ResetRun and Archive both go through the variables held here, then the stage, the blast, the
 * window and the random source, so new state has to be added to both.
 */
#include "shell/Common.h"

#include "platform/random.h"
#include "platform/state_archive.h"
#include "scenes/SCENE_STAGE.h"
#include "scenes/SCENE_TIWNTIWN.h"
#include "shell/MainForm.h"
#include "shell/Scenes.h"

namespace Common {

// `from` is taken as given, never checked against Scene, and the calling Update
// goes on afterwards: two switches in one Update both run in full.
void ChangeScene(int16_t from, int16_t to) {
    // Term runs while Scene still holds the old number, Init once it holds the new one. The
    // title's Term, for one, zeroes Distance and Collected before the stage's Init runs.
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

namespace {

void ArchiveCourse(StateArchive& archive) {
    archive.Value(BubbleNum);
    for (Bubble& bubble : Bubbles) {
        archive.Value(bubble.X);
        archive.Value(bubble.Y);
        archive.Value(bubble.Color);
        archive.Flag(bubble.Alive);
    }
    for (auto* wall : {&UpperWall, &LowerWall}) {
        for (WallPoint& point : *wall) {
            archive.Value(point.X);
            archive.Value(point.Y);
        }
    }
    archive.Value(UpperWallNum);
    archive.Value(LowerWallNum);
}

}  // namespace

void Archive(StateArchive& archive) {
    // Save and load make this same walk, so the order of the calls is the layout of the snapshot.
    archive.Value(Scene);
    archive.Flag(UpKey);
    archive.Flag(SpaceKey);
    archive.Flag(EscKey);
    archive.Value(Distance);
    archive.Value(Collected);
    archive.Value(PlaneX);
    archive.Value(PlaneY);
    archive.Value(JumpOffset);
    ArchiveCourse(archive);
    SCENE_STAGE::Archive(archive);
    SCENE_TIWNTIWN::Archive(archive);
    MainForm::Archive(archive);
    Random::Archive(archive);
}

}  // namespace Common
