// The heroine's carried guns: their order, the weapon list the heads-up display shows, picking guns
// up as she walks over them, the holster a gun goes to, dropping them all and hiding the holsters.
#include "core/actors/actorType.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/overlay.h"
#include "core/world/set.h"
#include "support/fatal.h"
#include "support/newmsg.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

namespace {

// The low four bits of a carry type; a gun with none of them set has no holster to go to and is
// passed over.
constexpr int32_t kCarryTypeBits = 0xF;
constexpr int32_t kCarryTypeBackTop = 4;
constexpr float kPickUpBlend = 0.2f;
constexpr float kPickUpFlash = 2.0f;
// Short on purpose of the calls that follow: the prompt stays up only while pickUpGuns keeps
// asking for it.
constexpr float kPromptSeconds = 0.1f;
constexpr int32_t kPickedUp = 0;
constexpr int32_t kNoRoom = 4;
const CVector kNoSpeed = {0.0f, 0.0f, 0.0f};

// The carry kinds of the weapon list's groups.
constexpr int32_t kKindThrown = 2;
constexpr int32_t kKindHeavy = 3;

// The holsters in the order their hiding is applied; the hands are always drawn.
constexpr const char* kHolsterNames[] = {"BACK_RIGHT",  "BACK_LEFT", "BACK_TOP",      "LEFT_THIGH",  "RIGHT_HIP",
                                         "LEFT_HIP",    "RIGHT_THIGH", "RIGHT_GRENADE", "LEFT_GRENADE"};
constexpr const char* kHandNames[] = {"RIGHT_HAND", "LEFT_HAND"};

// Filter for the sphere search in pickUpGuns.
bool isGunClass(const CBraskActor* const actor) {
    return isActorOfType(actor, CGun::actorType.hash);
}

// One entry into a group: the group's last entry is overwritten once the group is full.
void addHudEntry(SWeaponHudEntry* const entries, int32_t& count, const int32_t capacity, CBraskActor* const gun,
                 const int32_t place) {
    // With a capacity of 2 already full, a third gun lands in entry 1 and the count stays 2, so
    // writes stay inside the array and the latest gun found is the one kept.
    const int32_t at = count < capacity ? count : capacity - 1;
    entries[at].gun = gun;
    entries[at].place = place;
    if (count < capacity) {
        ++count;
    }
}

// Room for the guns around her, so that a frame allocates nothing.
CBraskActor* gGunCandidates[kTargetListSize];

}  // namespace

// A negative result ranks a below b. The order decides what the weapon modes offer, which gun a
// holster gives up and whether a found gun is worth a trade. Something that is no gun, null
// included, sorts after a gun.
int32_t CMainCharacter::compareGuns(CBraskActor* const a, CBraskActor* const b) {
    CGun* const second = castActor<CGun>(b);
    if (second == nullptr) {
        return -1;
    }
    CGun* const first = castActor<CGun>(a);
    if (first == nullptr) {
        return 1;
    }
    // One-handed first.
    if (first->carryKind == 1 && second->carryKind == 0) {
        return -1;
    }
    if (first->carryKind == 0 && second->carryKind == 1) {
        return 1;
    }
    // Within a kind the smaller share in mode 0 ranks lower, then the smaller damage, then the
    // smaller ammo count.
    const int32_t shareA = first->getWeaponModeShare(0);
    const int32_t shareB = second->getWeaponModeShare(0);
    if (shareA != shareB) {
        return shareA < shareB ? -1 : 1;
    }
    if (first->maxDamage < second->maxDamage) {
        return -1;
    }
    if (second->maxDamage < first->maxDamage) {
        return 1;
    }
    if (first->ammoCount != second->ammoCount) {
        return first->ammoCount < second->ammoCount ? -1 : 1;
    }
    if (a == b) {
        return 0;
    }
    // The address breaks the last tie, so two different guns do not compare as equal and the list
    // keeps its order from call to call. std::less gives unrelated pointers a defined order, which
    // a plain < does not promise.
    return std::less<const CBraskActor*>()(a, b) ? -1 : 1;
}

void CMainCharacter::getWeaponHudInfo(SWeaponHudInfo* const info) {
    if (info == nullptr) {
        FATAL_ERROR("getWeaponHudInfo() : info must be a vaild pointer");
    }
    // The counts are reset but old entries are not wiped, so readers must stop at the count.
    info->gunCount = 0;
    info->thrownCount = 0;
    info->heavyCount = 0;
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        CGun* const gun = castActor<CGun>(carryHands[i].carried);
        if (gun == nullptr) {
            continue;
        }
        int32_t place = 0;
        // Place 2 is the left hand, 1 the right and 0 neither. A gun queued for drawing already
        // counts as in its hand, and the one still held there then does not.
        if (i == leftWeaponHand.wieldedHand || (leftWeaponHand.wieldedHand == -1 && i == leftWeaponHand.carryHand)) {
            place = 2;
        } else if (i == rightWeaponHand.wieldedHand ||
                   (rightWeaponHand.wieldedHand == -1 && i == rightWeaponHand.carryHand)) {
            place = 1;
        }
        if (gun->carryKind == 0 || gun->carryKind == 1) {
            addHudEntry(info->guns, info->gunCount, static_cast<int32_t>(std::size(info->guns)), gun, place);
        } else if (gun->carryKind == kKindThrown) {
            addHudEntry(info->thrown, info->thrownCount, static_cast<int32_t>(std::size(info->thrown)), gun, place);
        } else if (gun->carryKind == kKindHeavy) {
            addHudEntry(info->heavy, info->heavyCount, static_cast<int32_t>(std::size(info->heavy)), gun, place);
        }
    }
    // An insertion sort: it stays in bounds even if a damage that is not a number leaves the
    // order without a strict ranking.
    for (int32_t i = 1; i < info->gunCount; ++i) {
        const SWeaponHudEntry entry = info->guns[i];
        int32_t j = i;
        while (j > 0 && compareGuns(entry.gun, info->guns[j - 1].gun) < 0) {
            info->guns[j] = info->guns[j - 1];
            --j;
        }
        info->guns[j] = entry;
    }
}

// Finds the point whose gun would be given up first: the lowest-ranked gun among the matching
// points, and the first empty point if there is no gun on them. With guns on 3 and 5 and point 2
// empty, the weaker of 3 and 5 wins. The hands and their reserved holsters are left out; -1 means
// no match.
int32_t CMainCharacter::bestHolster(const int32_t typeMask) {
    const int32_t handIndices[4] = {leftWeaponHand.carryHand, leftWeaponHand.reservedHand, rightWeaponHand.carryHand,
                                    rightWeaponHand.reservedHand};
    int32_t lowest = -1;
    int32_t firstEmpty = -1;
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        if ((carryHands[i].carryMask & typeMask) == 0 ||
            std::find(std::begin(handIndices), std::end(handIndices), i) != std::end(handIndices)) {
            continue;
        }
        CBraskActor* const held = carryHands[i].carried;
        if (isActorOfType(held, CGun::actorType.hash)) {
            if (lowest < 0 || compareGuns(held, carryHands[lowest].carried) < 0) {
                lowest = i;
            }
        } else if (held == nullptr && firstEmpty < 0) {
            firstEmpty = i;
        }
    }
    return lowest >= 0 ? lowest : firstEmpty;
}

// Finds the first empty matching point, leaving out the hands and the holsters reserved for guns
// now held. On false, index is left unchanged.
bool CMainCharacter::freeHolster(const int32_t typeMask, int32_t& index) {
    const int32_t handIndices[4] = {leftWeaponHand.carryHand, leftWeaponHand.reservedHand, rightWeaponHand.carryHand,
                                    rightWeaponHand.reservedHand};
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        if (carryHands[i].carried == nullptr && (carryHands[i].carryMask & typeMask) != 0 &&
            std::find(std::begin(handIndices), std::end(handIndices), i) == std::end(handIndices)) {
            index = i;
            return true;
        }
    }
    return false;
}

void CMainCharacter::pickUpGuns() {
    if (deathState() != 0 || gSet == nullptr || carryHands == nullptr) {
        return;
    }
    const CVector from = bodyBonePoint(kBodyPelvis);
    const int32_t count = gSet->findActorsInSphere(from, kPickUpRadius, gGunCandidates, kTargetListSize, isGunClass);
    for (int32_t n = 0; n < count; ++n) {
        CGun* const gun = castActor<CGun>(gGunCandidates[n]);
        // Guns that someone carries turn up in the search too, her own among them.
        if (gun == nullptr || gun->getCarrier() != nullptr) {
            continue;
        }
        const float dx = gun->position.x - from.x;
        const float dz = gun->position.z - from.z;
        const int32_t carryType = gun->getCarryType();
        // Reach is measured on the ground plane; height is limited by the search sphere alone. The
        // ammo test also leaves alone the guns that dropAllGuns has emptied.
        if (dx * dx + dz * dz > kPickUpReachSq || (carryType & kCarryTypeBits) == 0 || gun->ammoCount <= 0) {
            continue;
        }
        // An exact match, not a mask test. She must give up a gun of this type to take another, so
        // the swap waits for a button press instead of happening as she walks by.
        if (carryType == kCarryTypeBackTop) {
            for (int32_t i = 0; i < numCarryHands; ++i) {
                CGun* const old = castActor<CGun>(carryHands[i].carried);
                if (old == nullptr || old->getCarryType() != kCarryTypeBackTop) {
                    continue;
                }
                SButtonState& button = controls.buttons[kButtonModeForward];
                const bool pressed = button.state == 1;
                // The press is used up here, so cycleWeaponMode cannot read the same one and step
                // the mode as well.
                buttonStateClear(button);
                if (!pressed) {
                    if (!cinematicRuns() && gGame != nullptr) {
                        char text[256];
                        std::snprintf(text, sizeof text,
                                      translateFormat("Press @@weaponModeForwardButtonName@@ to pick up the %s"),
                                      gun->getDisplayName());
                        gGame->showMessage(text, kPromptSeconds, kPromptColour, 0);
                    }
                    // Waiting for the press ends the whole call, so other guns within reach are
                    // not looked at.
                    return;
                }
                // The hand that wields the old gun lets it go: it no longer draws from or returns
                // to that point, and its shot stops.
                for (SWeaponHand* const hand : {&leftWeaponHand, &rightWeaponHand}) {
                    if (hand->wieldedHand == i) {
                        hand->wieldedHand = -1;
                    }
                    if (hand->carryHand == i) {
                        // Besides ending the return trip, this lets freeHolster below offer the
                        // holster that was being kept for the old gun.
                        hand->reservedHand = -1;
                        gunFired[hand->side == 1 ? 0 : 1] = 0;
                    }
                }
                // Placed before it is let go: letting go starts its tumble from where it is.
                old->setPositionAndOrientation(gun->position, gun->angles);
                releaseHand(i, &kNoSpeed);
            }
        } else {
            const int32_t holster = bestHolster(carryType);
            // If bestHolster gave an empty point, compareGuns sees null and returns -1, so the
            // trade is skipped and freeHolster handles it. An equal or weaker gun likewise goes on
            // to look for a free point.
            if (holster >= 0 && compareGuns(gun, carryHands[holster].carried) > 0) {
                // The old gun must leave the point before the new one is carried there. The return
                // limits a call to one pick-up.
                releaseHand(holster, &kNoSpeed);
                carryGun(holster, gun, kPickUpBlend);
                return;
            }
        }
        int32_t free = -1;
        if (freeHolster(carryType, free)) {
            gun->setPickupFlashTimer(kPickUpFlash);
            if (gOverlay != nullptr) {
                gOverlay->weaponPickedUp(this, kPickedUp, gun);
            }
            carryGun(free, gun, kPickUpBlend);
            return;
        }
        // Does not return: the next gun around her may be of a type that still has room.
        if (gOverlay != nullptr) {
            gOverlay->weaponPickedUp(this, kNoRoom, nullptr);
        }
    }
}

// The grip is given as the pick-up's placement: without one the gun would keep, relative to the
// bone, the place it was taken from (the floor, another holster) and never reach the hand.
void CMainCharacter::carryGun(const int32_t hand, CBraskActor* const gun, const float blendTime) {
    // An index out of range goes on without a grip, since gunGrip is asked about existing points.
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        pickupObjectNow(hand, gun, blendTime, nullptr);
        return;
    }
    const SXform grip = gunGrip(hand, gun);
    pickupObjectNow(hand, gun, blendTime, &grip);
}

void CMainCharacter::dropAllGuns() {
    grenadeWindUp = 0.0f;
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        CGun* const gun = castActor<CGun>(carryHands[i].carried);
        if (gun != nullptr) {
            // Emptied before being let go, so pickUpGuns does not collect the guns again from
            // around her feet.
            gun->ammoCount = 0;
            releaseHand(i, &kNoSpeed);
        }
    }
    // No gun is left to go back, so the holsters are freed for new ones.
    leftWeaponHand.reservedHand = -1;
    rightWeaponHand.reservedHand = -1;
}

void CMainCharacter::dumpWeapons() {
    dropAllGuns();
}

void CMainCharacter::setHolsterHidden(const bool hidden) {
    holsterHidden = hidden ? 1 : 0;
    int32_t hand = -1;
    for (const char* const name : kHolsterNames) {
        // A point this character lacks is skipped, so one list of names serves differing sets of
        // points.
        if (findCarryHand(name, &hand)) {
            carryHands[hand].hideCarried = holsterHidden;
        }
    }
    for (const char* const name : kHandNames) {
        if (findCarryHand(name, &hand)) {
            carryHands[hand].hideCarried = 0;
        }
    }
}
