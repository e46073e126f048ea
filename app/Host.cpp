/*
 * Hands RunLoop a default argument and returns its result unchanged.
 */
#include "app/Host.h"

#include "app/Loop.h"

int RunGame() {
    return RunLoop({});
}
