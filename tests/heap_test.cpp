// Nothing is allocated once the window has loaded: every tick of every scene
// runs on what the load step set up.
#include <array>

#include "Fresh.h"
#include "tests/Allocations.h"

namespace {

using namespace MainForm;

using Heap = FreshRun;

TEST_F(Heap, NoTickOfAnySceneAllocates) {
    Load(7);
    int repaints = 0;
    RepaintHandler = [&] { ++repaints; };
    std::array<bool, 4> visited{};  // filled without allocating
    Allocations::Begin();
    // Space held throughout: jumps, bubbles collected and missed, and a new game
    // whenever the title comes back; the up arrow now and then keeps the flight going.
    KeyDown(VK_SPACE, 0);
    for (int t = 0; t < 4000; ++t) {
        if (t % 7 == 0) {
            KeyDown(VK_UP, 0);
        } else if (t % 7 == 3) {
            KeyUp(VK_UP, 0);
        }
        Tick();
        visited.at(Common::Scene) = true;
    }
    const uint64_t allocations = Allocations::End();
    RepaintHandler = nullptr;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(visited, (std::array<bool, 4>{true, true, true, true}))
        << "the run went through every scene";
    EXPECT_GT(repaints, 0);
}

}  // namespace
