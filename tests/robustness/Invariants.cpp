/*
 * Judges the game's state after a tick against fixed ranges, rules between values, and a copy of
 * the course. Loaded takes that copy and must run before the first Check. Check tests the plain
 * values first and the walls and bubbles last, and returns at the first broken rule, so a message
 * names one rule only. The bubble copy moves on with the game, so Check belongs once after every
 * tick.
 */
#include "tests/robustness/Invariants.h"

#include "scenes/SCENE_STAGE.h"
#include "shell/Common.h"
#include "shell/MainForm.h"

namespace {

constexpr int16_t MadeBubbleNum = 491;
constexpr int16_t MadeUpperWallNum = 251;
constexpr int16_t MadeLowerWallNum = 101;
constexpr int16_t MadePlaneX = 213;
constexpr int32_t LastDistance = 21001;

// Both ends are included, and an empty string means the rule holds: for 0 to 3, a value of 3
// passes and 4 gives a message.
std::string Within(const char* name, int64_t value, int64_t low, int64_t high) {
    if (low <= value && value <= high) {
        return {};
    }
    return std::string(name) + " is " + std::to_string(value) + ", outside " + std::to_string(low) +
           " to " + std::to_string(high);
}

std::string Describe(const Bubble& b) {
    return "(X " + std::to_string(b.X) + ", Y " + std::to_string(b.Y) + ", Color " +
           std::to_string(b.Color) + ", Alive " + (b.Alive ? "true" : "false") + ")";
}

bool Same(const Bubble& a, const Bubble& b) {
    return a.X == b.X && a.Y == b.Y && a.Color == b.Color && a.Alive == b.Alive;
}

template <typename Wall>
bool SameWall(const Wall& a, const Wall& b) {
    // Every slot is compared, also those past the wall's count, so a stray write there shows up
    // too.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].X != b[i].X || a[i].Y != b[i].Y) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Invariants::Loaded() {
    bubbles_ = Common::Bubbles;
    upperWall_ = Common::UpperWall;
    lowerWall_ = Common::LowerWall;
    yellowMade_ = 0;
    for (const Bubble& b : bubbles_) {
        yellowMade_ += b.Alive && b.Color == BubbleYellow;
    }
}

std::string Invariants::Check(const Before& before) {
    const auto& stage = SCENE_STAGE::State();
    // All six strings are built before the loop starts; their order decides which message wins
    // when several ranges break.
    for (std::string broken : {
             Within("Scene", Common::Scene, 0, 3),
             Within("PlaneSpeed", stage.PlaneSpeed, -12, 12),
             Within("JumpOffset", Common::JumpOffset, -60, 0),
             Within("Distance", Common::Distance, 0, LastDistance),
             Within("Collected", Common::Collected, 0, yellowMade_),
             Within("PlaneX", Common::PlaneX, MadePlaneX, MadePlaneX),
         }) {
        if (!broken.empty()) {
            return broken;
        }
    }
    if (!stage.Jumping && Common::JumpOffset != 0) {
        return "JumpOffset is " + std::to_string(Common::JumpOffset) + " with the rider seated";
    }
    const std::string score = std::to_string(int32_t{Common::Collected} * 100);
    if (MainForm::Labels[MainForm::lblScore].Caption != score) {
        return "the score shows \"" + MainForm::Labels[MainForm::lblScore].Caption +
               "\" with Collected " + std::to_string(Common::Collected);
    }
    // The one permitted end is Esc in scene 0, judged by the state from before the tick, because
    // the tick itself may change it.
    if (MainForm::Ended && !(before.Scene == 0 && before.EscKey)) {
        return "the program ended in scene " + std::to_string(before.Scene) +
               (before.EscKey ? " with Esc" : " without Esc");
    }
    return CheckBubbles();
}

// A bubble keeps its place; only a yellow one may turn blue, and a bubble that
// is gone or blue never changes again. The walls and the counts never change.
std::string Invariants::CheckBubbles() {
    if (Common::BubbleNum != MadeBubbleNum || Common::UpperWallNum != MadeUpperWallNum ||
        Common::LowerWallNum != MadeLowerWallNum) {
        return "the course's counts changed to " + std::to_string(Common::BubbleNum) + ", " +
               std::to_string(Common::UpperWallNum) + ", " + std::to_string(Common::LowerWallNum);
    }
    if (!SameWall(Common::UpperWall, upperWall_) || !SameWall(Common::LowerWall, lowerWall_)) {
        return "a wall changed";
    }
    for (int k = 0; k < CourseSlots; ++k) {
        const Bubble& was = bubbles_[k];
        const Bubble& now = Common::Bubbles[k];
        if (Same(was, now)) {
            continue;
        }
        // Same was false, so with place and colour equal the change must be Alive going from true
        // to false. A live yellow bubble may turn blue if it stays alive; turning blue and
        // vanishing in one tick is refused.
        const bool allowed =
            was.X == now.X && was.Y == now.Y && was.Alive && was.Color != BubbleBlue &&
            (now.Color == was.Color
                 ? !now.Alive
                 : was.Color == BubbleYellow && now.Color == BubbleBlue && now.Alive);
        if (!allowed) {
            return "bubble " + std::to_string(k) + " went from " + Describe(was) + " to " +
                   Describe(now);
        }
        // Later ticks compare with this state, not the loaded one; otherwise a blue bubble turning
        // yellow again would look unchanged.
        bubbles_[k] = now;
    }
    return {};
}
