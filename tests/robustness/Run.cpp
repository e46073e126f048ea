/*
 * Plays the game for one run and checks it after each tick, or plays a recorded run again and
 * compares the state hashes. Both begin with Start, so they share the same reset, seed and load
 * step. Play asks the player for events, delivers them, runs the tick and then checks allocations,
 * rules, drawing and damage in that order; a kept run stores events and hashes, which Replay feeds
 * back. A broken rule leaves as an exception with its tick, where tick 0 stands for the load step.
 */
#include "tests/robustness/Run.h"

#include "platform/random.h"
#include "shell/Common.h"
#include "shell/MainForm.h"
#include "tests/Allocations.h"
#include "tests/CanvasCheck.h"
#include "tests/robustness/Invariants.h"
#include "tests/robustness/StateHash.h"

namespace {

// The game's canvas is followed by a reference drawn the straightforward way,
// and every frame of the first play is compared with it; what changed from
// the frame before must be in the canvas's damage.
const Canvas* Start(uint32_t courseSeed) {
    Common::ResetRun();
    const Canvas* reference = &CanvasCheck::FollowGame();
    // Must come before Load, which makes the course: the same seed then gives Play and Replay the
    // same one.
    Random::FixSeed(courseSeed);
    MainForm::Load();
    return reference;
}

// False when one of the events closed the window: the program ends there.
bool Deliver(const std::vector<PlayerEvent>& events) {
    for (const PlayerEvent& e : events) {
        switch (e.What) {
            case PlayerEvent::Down:
                MainForm::KeyDown(e.KeyCode, e.Shift);
                break;
            case PlayerEvent::Up:
                MainForm::KeyUp(e.KeyCode, e.Shift);
                break;
            case PlayerEvent::Close:
                return false;
        }
    }
    return true;
}

}  // namespace

void Play(Recording& recording, Player& player, int64_t ticks, bool kept, Coverage& coverage) {
    const Canvas& reference = *Start(recording.CourseSeed);
    Invariants invariants;
    invariants.Loaded();
    if (std::string differs = CanvasCheck::FirstDifference(MainForm::canvas, reference);
        !differs.empty()) {
        throw Broken(0,
                     "the load step's frame differs from the straightforward drawing: " + differs);
    }
    static std::vector<COLORREF> last;  // the frame before, for the damage
    last.clear();
    // The result is dropped because there is no earlier frame to compare; the call leaves the load
    // step's frame in `last` for tick 1.
    CanvasCheck::UndamagedChange(MainForm::canvas, reference, last);
    recording.Events.clear();
    recording.Hashes.clear();
    if (kept) {
        recording.Hashes.push_back(StateHash());
    }
    ++coverage.Runs;
    ++coverage.Styles[static_cast<int>(player.Way())];

    std::vector<PlayerEvent> events;
    uint64_t games = 0;
    for (int64_t tick = 1; tick <= ticks; ++tick) {
        events.clear();
        player.Next(tick, events);
        for (size_t i = 0; kept && i < events.size(); ++i) {
            recording.Events.push_back({tick, events[i]});
        }
        const int16_t sceneBefore = Common::Scene;

        // Only the key events and the tick are counted; the player and the recording grow their
        // vectors outside this span.
        Allocations::Begin();
        const bool open = Deliver(events);
        const Invariants::Before before{Common::Scene, Common::EscKey};
        if (open) {
            MainForm::Tick();
        }
        if (const uint64_t made = Allocations::End()) {
            throw Broken(
                tick,
                std::to_string(made) + " heap allocations in scene " + std::to_string(sceneBefore) +
                    (open ? " during the key events and the tick" : " during the key events"));
        }
        // No hash is stored for this tick: a Close before tick 5 leaves hashes 0 to 4, so Replay
        // stops after tick 4 and never delivers the Close.
        if (!open) {
            ++coverage.Closed;
            return;
        }

        if (std::string broken = invariants.Check(before); !broken.empty()) {
            throw Broken(tick, broken);
        }
        if (std::string differs = CanvasCheck::FirstDifference(MainForm::canvas, reference);
            !differs.empty()) {
            throw Broken(tick, "the frame differs from the straightforward drawing: " + differs);
        }
        if (std::string missed = CanvasCheck::UndamagedChange(MainForm::canvas, reference, last);
            !missed.empty()) {
            throw Broken(tick, "the damage misses a change from the frame before: " + missed);
        }
        if (kept) {
            recording.Hashes.push_back(StateHash());
        }
        ++coverage.Ticks;
        const int16_t scene = Common::Scene;
        // Check has already refused scenes outside 0 to 3, so the index fits the four counters.
        ++coverage.SceneTicks[scene];
        if (scene != sceneBefore) {
            coverage.Games += scene == 1 && sceneBefore == 0;
            coverage.Misses += scene == 2;
            coverage.Goals += scene == 3;
            // `games` rises only on a step from scene 0 to 1 and equals 2 just once, so a third
            // game adds nothing here.
            if (scene == 1 && sceneBefore == 0 && ++games == 2) {
                ++coverage.RunsWithSecondGame;
            }
        }
        if (MainForm::Ended) {
            ++coverage.EndedByEsc;
            return;
        }
    }
    ++coverage.OutOfTicks;
}

void Replay(const Recording& recording) {
    Start(recording.CourseSeed);
    // Needs a recording made with `kept`, which has at least this first hash.
    if (StateHash() != recording.Hashes[0]) {
        throw Broken(0, "the replay's load step differs from the first play's");
    }
    std::vector<PlayerEvent> events;
    size_t next = 0;
    const auto ticks = static_cast<int64_t>(recording.Hashes.size()) - 1;
    for (int64_t tick = 1; tick <= ticks; ++tick) {
        events.clear();
        // Relies on the events standing in rising tick order, as Play appends them; `next` never
        // goes back.
        for (; next < recording.Events.size() && recording.Events[next].Tick == tick; ++next) {
            events.push_back(recording.Events[next].Event);
        }
        if (!Deliver(events)) {
            throw Broken(tick, "the replay closed the window where the first play ran the tick");
        }
        MainForm::Tick();
        if (StateHash() != recording.Hashes[tick]) {
            throw Broken(tick, "the replay's state differs from the first play's");
        }
        // Ending on the last tick is accepted, as the first play may have stopped there for the
        // same reason.
        if (MainForm::Ended && tick < ticks) {
            throw Broken(tick, "the replay ended the program where the first play went on");
        }
    }
}
