#include "core/creatures/vampire.h"

// Stand-ins until leaps and attack hits are written.
bool CVampire::tryLeap() {
    return false;
}

bool CVampire::attackHit(int32_t, int32_t) {
    return false;
}
