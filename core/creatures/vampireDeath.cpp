/*
 * Answers the death and regrowth calls with fixed results: dying and bursting do nothing, the body
 * counts as whole, regrowPart and shrinkBurstBones report true, regrowLimbChain and splitBoss
 * false.
 */
#include "core/actors/damage.h"
#include "core/creatures/vampire.h"

// Stand-ins until death, debris and regrowth are written.
void CVampire::die(SDamageInfo&) {}

bool CVampire::isBodyWhole() const {
    return true;
}

bool CVampire::regrowPart(int32_t, int32_t, float, float) {
    return true;
}

bool CVampire::regrowLimbChain(float&, float, const int32_t*, const int32_t*) {
    return false;
}

bool CVampire::splitBoss(int32_t, const CVector&) {
    return false;
}

void CVampire::burstPart(int32_t, int32_t) {}

void CVampire::burstIntoDebris() {}

bool CVampire::shrinkBurstBones(float) {
    return true;
}
