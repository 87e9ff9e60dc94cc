// The weapon in a character's weapon hand and its range.
#include "core/actors/actorType.h"
#include "core/creatures/soldier/soldier.h"
#include "core/props/weapon.h"

// A soldier's weapon is looked for in his rightHand alone, even if another hand holds one. Other
// characters give the first weapon found from hand 0 up. Null means no character, no hands or no
// weapon.
CWeapon* getHeldWeapon(CCharacter* const character) {
    if (character == nullptr || character->carryHands == nullptr) {
        return nullptr;
    }
    const CSoldier* const soldier = castActor<CSoldier>(character);
    if (soldier != nullptr) {
        const int32_t hand = soldier->rightHand;
        if (hand < 0 || hand >= character->numCarryHands) {
            return nullptr;
        }
        return castActor<CWeapon>(character->carryHands[hand].carried);
    }
    for (int32_t hand = 0; hand < character->numCarryHands; ++hand) {
        if (CWeapon* const weapon = castActor<CWeapon>(character->carryHands[hand].carried)) {
            return weapon;
        }
    }
    return nullptr;
}

// Without a weapon the range is 0, so callers can compare distances without a null test.
float getHeldWeaponRange(CCharacter* const character) {
    const CWeapon* const weapon = getHeldWeapon(character);
    return weapon != nullptr ? weapon->effectiveRange : 0.0f;
}
