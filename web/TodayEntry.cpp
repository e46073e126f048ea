// Today's course in the page: the seed of a UTC date by the one function every
// host uses, so that the page finds the day's course with no network.
#include <emscripten/emscripten.h>

#include "host/Today.h"

extern "C" {

// 1 when year-month-day is a real date, else 0.
EMSCRIPTEN_KEEPALIVE int32_t HekiraValidDate(int32_t year, int32_t month, int32_t day) {
    return ValidDate(year, month, day) ? 1 : 0;
}

// The seed of that date's course; 0 for a date that is not a real one (the
// page asks HekiraValidDate first).
EMSCRIPTEN_KEEPALIVE uint32_t HekiraTodaySeed(int32_t year, int32_t month, int32_t day) {
    return ValidDate(year, month, day) ? TodaySeed(year, month, day) : 0;
}
}
