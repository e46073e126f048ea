#include "app/Host.h"

#include <cstdio>

int RunGame() {
    std::fputs("hekiraplane: the window is not there yet\n", stderr);
    return 1;
}
