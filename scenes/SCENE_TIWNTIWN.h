// Scene 2, the miss: a blast where the rider was while the course scrolls on.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

class StateArchive;

namespace SCENE_TIWNTIWN {

constexpr int16_t Number = 2;

// The blast's own variables; only this module changes them.
struct Variables {
    int16_t BlastRadius;  // distance of the main ring from the blast centre
    COLORREF BlastColor;  // colour of every circle of the blast
};
const Variables& State();
void Reset();
void Archive(StateArchive& archive);  // into or from a snapshot

void Init();
void Term();
void Update();
void Draw();

}  // namespace SCENE_TIWNTIWN
