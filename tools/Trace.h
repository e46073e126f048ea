// The replay tool's records: one JSON line of game state per tick, and the
// course as made.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "course/Course.h"

// What a trace line reports of the bubbles: the slots changed during the tick.
using BubbleSnapshot = std::array<Bubble, CourseSlots>;
BubbleSnapshot TakeBubbles();

struct TickRecord {
    int64_t Tick;
    int Repaints;
    bool Ended;
    const BubbleSnapshot* Before;  // the bubbles before the tick; null on the load step
};

// The tick's JSON line, newline included, formatted into one buffer that is
// reused from call to call (the view holds until the next): once the buffer
// has grown to the longest line, a line allocates nothing.
std::string_view TraceLine(const TickRecord& record);
std::string CourseJson();

// XXH3-64 (seed 0) of the canvas pixels as little-endian 32-bit values.
std::string CanvasHash();
