// The order in which the scene procedures run, seen through a table of
// recording procedures put in place of the real scenes.
#include <functional>
#include <string>
#include <vector>

#include "Fresh.h"
#include "shell/Scenes.h"

namespace {

std::vector<std::string> calls;                  // "Init 1 in 1": procedure, scene, Scene meanwhile
std::function<void(int)> onUpdate = [](int) {};  // what a recorded Update does besides

// Reads Common::Scene at the moment of the call, so each entry also shows whether ChangeScene had
// stored the new number yet.
void Log(const char* what, int scene) {
    calls.push_back(std::string(what) + " " + std::to_string(scene) + " in " +
                    std::to_string(Common::Scene));
}

// The procedures take no argument that says which scene they serve, so each N gets its own set
// with the number built in.
template <int N>
constexpr SceneProcedures Recorder = {
    [] { Log("Init", N); },
    [] { Log("Term", N); },
    [] {
        Log("Update", N);
        // After the Log, so that whatever a test's update causes is listed behind its "Update"
        // entry.
        onUpdate(N);
    },
    [] { Log("Draw", N); },
};

class SceneOrder : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        // The table is global: without the copy put back in TearDown, later tests in the same
        // program would run the recorders instead of the real scenes.
        saved_ = SceneTable;
        SceneTable = {Recorder<0>, Recorder<1>, Recorder<2>, Recorder<3>};
        calls.clear();
        onUpdate = [](int) {};
    }
    void TearDown() override {
        SceneTable = saved_;
        FreshRun::TearDown();
    }
    using Calls = std::vector<std::string>;

private:
    std::array<SceneProcedures, 4> saved_;
};

TEST_F(SceneOrder, TheLoadStepEntersTheTitleOnce) {
    Load();
    EXPECT_EQ(calls, Calls{"Init 0 in 0"});
}

TEST_F(SceneOrder, TermSeesTheOldSceneAndInitTheNew) {
    Common::Scene = 1;
    Common::ChangeScene(1, 2);
    EXPECT_EQ(calls, (Calls{"Term 1 in 1", "Init 2 in 2"}));
}

TEST_F(SceneOrder, ATickDrawsTheSceneThatUpdateLeftCurrent) {
    struct Case {
        const char* name;
        std::function<void(int)> update;
        Calls expected;
    };
    const Case cases[] = {
        {"no switch", [](int) {}, {"Update 1 in 1", "Draw 1 in 1"}},
        {"one switch, and Update goes on after it",
         [](int) {
             Common::ChangeScene(1, 2);
             Log("after", 1);
         },
         {"Update 1 in 1", "Term 1 in 1", "Init 2 in 2", "after 1 in 2", "Draw 2 in 2"}},
        {"two switches both run in full; the second decides",
         [](int) {
             // Both calls name 1 as the scene to leave, so Term 1 runs again while Scene is
             // already 2. Scene 2 gets its Init but neither a Term nor a Draw.
             Common::ChangeScene(1, 2);
             Common::ChangeScene(1, 3);
         },
         {"Update 1 in 1", "Term 1 in 1", "Init 2 in 2", "Term 1 in 2", "Init 3 in 3",
          "Draw 3 in 3"}},
        {"the same switch twice runs Term and Init twice",
         [](int) {
             Common::ChangeScene(1, 0);
             Common::ChangeScene(1, 0);
         },
         {"Update 1 in 1", "Term 1 in 1", "Init 0 in 0", "Term 1 in 0", "Init 0 in 0",
          "Draw 0 in 0"}},
        {"to no scene: nothing draws",
         [](int) { Common::ChangeScene(1, 4); },
         {"Update 1 in 1", "Term 1 in 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the scene and the list left by the last case must be
        // reset by hand.
        Common::Scene = 1;
        calls.clear();
        onUpdate = c.update;
        MainForm::Tick();
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(SceneOrder, EndingTheProgramLeavesOutTheDraw) {
    Common::Scene = 0;
    // The switch comes first, so that a current scene with a Draw exists: without EndProgram the
    // list would go on with "Draw 1 in 1".
    onUpdate = [](int) {
        Common::ChangeScene(0, 1);
        MainForm::EndProgram();
    };
    MainForm::Tick();
    EXPECT_EQ(calls, (Calls{"Update 0 in 0", "Term 0 in 0", "Init 1 in 1"}));
}

}  // namespace
