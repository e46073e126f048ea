// One number for the whole state of the game after a tick: two runs that agree
// on it tick by tick have played the same game.
#pragma once

#include <cstdint>

uint64_t StateHash();
