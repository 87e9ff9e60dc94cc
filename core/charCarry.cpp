/*
 * Keeps a character's carry hands: setCarryHandCount replaces the array, setCarryHands fills it
 * from a table and findCarryHand looks a hand up by name. The count has to be set first, since
 * setCarryHands drops entries beyond the array. The two update methods do nothing.
 */
#include "core/character.h"

#include "support/fatal.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

void CCharacter::updateCarriedActors(float) {}

void CCharacter::updateCarriedActor(int32_t, float) {}

// ---- carry-hand set-up (the carry-hand module replaces these with its own) ----

void CCharacter::setCarryHandCount(const int32_t count) {
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        letGo(carryHands[i]);
    }
    delete[] carryHands;
    // Reset before the early return, so a count of 0 or less leaves a null array and no hands.
    carryHands = nullptr;
    numCarryHands = 0;
    if (count <= 0) {
        return;
    }
    carryHands = new (std::nothrow) SCarryHand[count];
    if (carryHands == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    numCarryHands = count;
}

void CCharacter::setCarryHands(const SCarryHandEntry* const entries, const int32_t count) {
    for (int32_t i = 0; i < count && i < numCarryHands; ++i) {
        SCarryHand& hand = carryHands[i];
        std::snprintf(hand.name, sizeof(hand.name), "%s", entries[i].name);
        hand.bone = entries[i].bone;
        hand.position = entries[i].position;
        hand.orientation = entries[i].orientation;
    }
}

bool CCharacter::findCarryHand(const char* const handName, int32_t* const index) const {
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        if (strcasecmp(carryHands[i].name, handName) == 0) {
            *index = i;
            return true;
        }
    }
    // Without a match *index keeps its old value.
    return false;
}
