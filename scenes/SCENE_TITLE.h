// Scene 0, the title: a still screen; Space starts a game, Esc ends the program.
#pragma once

#include <cstdint>

namespace SCENE_TITLE {

constexpr int16_t Number = 0;

void Init();
void Term();
void Update();
void Draw();

}  // namespace SCENE_TITLE
