// The table of scenes, indexed by scene number; the tick and ChangeScene both
// dispatch through it.
#pragma once

#include <array>
#include <cstdint>

struct SceneProcedures {
    void (*Init)();
    void (*Term)();
    void (*Update)();
    void (*Draw)();
};

extern std::array<SceneProcedures, 4> SceneTable;

// Run the procedure of scene `scene`; numbers outside 0 to 3 select nothing.
void RunInit(int16_t scene);
void RunTerm(int16_t scene);
void RunUpdate(int16_t scene);
void RunDraw(int16_t scene);
