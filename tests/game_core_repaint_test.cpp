// The plain C entry's repaint hook: a host that cannot include the core's
// headers learns of each "repaint now" as it happens, in the middle of the tick.
#include <gtest/gtest.h>

#include "Fresh.h"
#include "shell/GameCore.h"

namespace {

struct Seen {
    uint32_t Calls = 0;
    uint32_t CountedBefore = 0;  // HekiraRepaints() at the last call
};

class GameCoreRepaint : public FreshRun {
protected:
    void TearDown() override {
        HekiraOnRepaint(nullptr, nullptr);
        FreshRun::TearDown();
    }
};

TEST_F(GameCoreRepaint, EachRepaintNowCallsTheHookOnceAndNullStopsIt) {
    Seen seen;
    HekiraOnRepaint(
        [](void* context) {
            auto* s = static_cast<Seen*>(context);
            ++s->Calls;
            s->CountedBefore = HekiraRepaints();
        },
        &seen);
    HekiraStart(3);
    EXPECT_EQ(seen.Calls, 0u);  // the title never repaints at once
    HekiraKeyDown(32, 0);       // Space: the stage, which repaints at the end of each Update
    for (int tick = 0; tick < 5; ++tick) {
        HekiraTick();
    }
    EXPECT_GT(seen.Calls, 0u);
    EXPECT_EQ(seen.Calls, HekiraRepaints());
    EXPECT_EQ(seen.CountedBefore, seen.Calls);  // counted before the hook runs

    HekiraOnRepaint(nullptr, nullptr);
    const uint32_t calls = seen.Calls;
    HekiraTick();
    EXPECT_EQ(seen.Calls, calls);
    EXPECT_EQ(HekiraRepaints(), calls + 1);
}

}  // namespace
