#include "scenes/SCENE_TIWNTIWN.h"

namespace SCENE_TIWNTIWN {

namespace {
Variables state;
}

const Variables& State() {
    return state;
}
void Reset() {
    state = {};
}

// The blast comes with its own change.
void Init() {}
void Term() {}
void Update() {}
void Draw() {}

}  // namespace SCENE_TIWNTIWN
