#include "core/creatures/soldier.h"

int32_t CSoldier::chooseGoal(const float) {
    return goal;
}
