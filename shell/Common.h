// The state that the modules share, and the one way from scene to scene.
#pragma once

#include <cstdint>

#include "course/Course.h"

class StateArchive;

namespace Common {

constexpr int16_t SCENE_NONE = -1;  // only at start-up: there is no scene to leave

inline int16_t Scene;       // the current scene, see shell/Scenes.h
inline bool UpKey;          // the up arrow is held
inline bool SpaceKey;       // the space bar is held
inline bool EscKey;         // Esc is held and its press not yet taken by a scene
inline int32_t Distance;    // world x of the canvas's left edge
inline int16_t Collected;   // yellow bubbles collected in this game
inline int16_t PlaneX;      // canvas x of the plane's centre
inline int16_t PlaneY;      // canvas y of the plane's centre
inline int16_t JumpOffset;  // the rider's offset from its seat, 0 when seated

constexpr int16_t SeatHeight = 20;  // the rider's seat above the plane's centre

// Canvas y of the rider's centre: its seat, moved by the jump.
inline int16_t RiderY() {
    return static_cast<int16_t>(PlaneY - SeatHeight + JumpOffset);
}

// Leaves `from` (its Term), makes `to` current and enters it (its Init).
// Numbers outside 0 to 3 run nothing; `from` is taken as given.
void ChangeScene(int16_t from, int16_t to);

// Back to the state of a fresh program start: every module's state to zero.
void ResetRun();

// The whole game's state into or from a snapshot: every module's variables,
// the course, the labels, the canvas and the random source.
void Archive(StateArchive& archive);

}  // namespace Common
