#include "app/Loop.h"

int main() {
    return RunLoop({});
}
