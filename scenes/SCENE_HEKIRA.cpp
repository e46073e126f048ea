#include "scenes/SCENE_HEKIRA.h"

namespace SCENE_HEKIRA {

// The goal comes with its own change.
void Init() {}
void Term() {}
void Update() {}
void Draw() {}

}  // namespace SCENE_HEKIRA
