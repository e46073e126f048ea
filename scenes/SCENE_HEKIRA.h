// Scene 3, the goal: the goal message over the slowly scrolling course.
#pragma once

#include <cstdint>

namespace SCENE_HEKIRA {

constexpr int16_t Number = 3;

void Init();
void Term();
void Update();
void Draw();

}  // namespace SCENE_HEKIRA
