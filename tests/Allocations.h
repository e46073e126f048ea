// Counts the heap allocations made through every form of operator new while
// a watch is on: the game allocates nothing once it has loaded.
#pragma once

#include <cstdint>

namespace Allocations {

// Allocations are counted only between Begin and End.
void Begin();
// The number counted since Begin.
uint64_t End();

}  // namespace Allocations
