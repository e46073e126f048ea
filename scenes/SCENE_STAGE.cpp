#include "scenes/SCENE_STAGE.h"

namespace SCENE_STAGE {

namespace {
Variables state;
}

const Variables& State() {
    return state;
}
void Reset() {
    state = {};
}

// The flight comes with its own change; until then the stage keeps the canvas as it is.
void Init() {}
void Term() {}
void Update() {}
void Draw() {}

}  // namespace SCENE_STAGE
