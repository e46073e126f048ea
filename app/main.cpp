#include "app/Host.h"

int main() {
    return RunGame();
}
