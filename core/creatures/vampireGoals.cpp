#include "core/creatures/vampire.h"

// Stand-ins until the goal choice and steering are written.
int32_t CVampire::chooseGoal(float) {
    return 0;
}

CVector CVampire::chooseDestination() {
    return position;
}

void CVampire::steer(float, int32_t) {}

bool CVampire::chooseAttack() {
    return false;
}
