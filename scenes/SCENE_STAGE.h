// Scene 1, the stage: the flight itself.
#pragma once

#include <cstdint>

class StateArchive;

namespace SCENE_STAGE {

constexpr int16_t Number = 1;

// The flight's own variables; only this module changes them.
struct Variables {
    bool Jumping;        // the rider is in a jump
    int16_t JumpSpeed;   // the rider's speed relative to the plane, negative upward
    int16_t PlaneSpeed;  // the plane's vertical speed, negative upward
};
const Variables& State();
void Reset();
void Archive(StateArchive& archive);  // into or from a snapshot

// Whether the bubble centred at canvas point (x, y) touches the plane, or the rider.
bool HitPlane(int16_t x, int16_t y);
bool HitHekira(int16_t x, int16_t y);

void Init();
void Term();
void Update();
void Draw();

}  // namespace SCENE_STAGE
