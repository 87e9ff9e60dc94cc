/*
 * Passes damage and harpoon hits unchanged to CEnemy; the hit reaction is 0, no part is severable,
 * and both gore calls do nothing.
 */
#include "core/actors/damage.h"
#include "core/creatures/vampire.h"

// Stand-ins until damage and the harpoon are written.
void CVampire::takeDamage(SDamageInfo& hit) {
    CEnemy::takeDamage(hit);
}

void CVampire::harpoonMe(SFeedInfo& feed) {
    CEnemy::harpoonMe(feed);
}

int32_t CVampire::chooseHitReaction(SDamageInfo&) {
    return 0;
}

bool CVampire::isSeverablePart(int32_t) const {
    return false;
}

void CVampire::tearOffForearm(bool) {}

void CVampire::sprayBoneDebris() {}
