// What characters carry: their hands, picking up, carried actors, letting go and aiming a bone.
#include "core/characters/character.h"

#include "core/actors/actorType.h"
#include "core/characters/gun.h"
#include "support/angles.h"
#include "support/fatal.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <strings.h>

// ---------------------------------------------------------------------------------------------
// The hands

void CCharacter::setCarryHandCount(const int32_t count) {
    // The hands are emptied before their array is deleted, so a held actor on this character's
    // carried list no longer names it as carrier. Only letGo runs here: unlike dropFromHand, it
    // neither stops a gun firing nor calls onDropped.
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        letGo(carryHands[i]);
    }
    delete[] carryHands;
    carryHands = nullptr;
    // Pointer and count are both cleared before the early return, so a count of zero or less
    // leaves a character without hands, which the loops and index checks below handle.
    numCarryHands = 0;
    if (count <= 0) {
        return;
    }
    carryHands = new (std::nothrow) SCarryHand[static_cast<size_t>(count)];
    if (carryHands == nullptr) {
        FATAL_ERROR("Out of memory");
    }
    numCarryHands = count;
}

// Fills hands that already exist, so setCarryHandCount has to run first; with no hands nothing is
// written. Entries beyond the smaller of the two counts are ignored, and what a hand holds is not
// touched.
void CCharacter::setCarryHands(const SCarryHandEntry* const entries, const int32_t count) {
    for (int32_t i = 0; i < count && i < numCarryHands; ++i) {
        SCarryHand& hand = carryHands[i];
        const SCarryHandEntry& entry = entries[i];
        // A name longer than 31 characters is cut to leave room for the terminator, and
        // findCarryHand then matches only the cut form.
        std::snprintf(hand.name, sizeof(hand.name), "%s", entry.name != nullptr ? entry.name : "");
        hand.bone = entry.bone;
        hand.position.set(entry.position[0], entry.position[1], entry.position[2]);
        hand.orientation.set(entry.orientation[0], entry.orientation[1], entry.orientation[2]);
    }
}

// Compares without regard to case and takes the first match. The index is written only on success,
// so a caller has to preset it, as findHand does with -1.
bool CCharacter::findCarryHand(const char* const handName, int32_t* const index) {
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr && handName != nullptr; ++i) {
        if (strcasecmp(carryHands[i].name, handName) == 0) {
            *index = i;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Transforms

const SXform* CCharacter::carryBoneMatrix(const int32_t bone) {
    // Null stands for a bone that cannot be used: negative, past the model's count, or no model at
    // all. The transform getters then use the hand's own transform, updateCarriedActor leaves the
    // actor where it is, and the pickup methods stop with a fatal error.
    if (bone < 0 || motion.modelPtr == nullptr || bone >= motion.boneCount) {
        return nullptr;
    }
    return motion.getBoneMatrix(bone);
}

// The last link of the chain from hand to bone to character to world; bone matrices are relative
// to this transform.
SXform CCharacter::characterTransform() const {
    SXform xf;
    return transformFromMatrix(xf, position, rotation);
}

// A hand whose bone the model lacks sits on the model's origin.
SXform CCharacter::getCarryHandTransform(const int32_t hand) {
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        FATAL_ERROR("CCharacter::getCarryHandTransform - invalid hand index %d on %s", hand, name);
    }
    const SCarryHand& slot = carryHands[hand];
    SXform attach;
    transformFromAngles(attach, slot.position, slot.orientation);
    const SXform* const bone = carryBoneMatrix(slot.bone);
    // The left operand applies first: the attach point is placed in the bone, then the bone in the
    // model. The result is in the character's frame, because characterTransform is not applied.
    return bone != nullptr ? concatTransforms(attach, *bone) : attach;
}

SXform* CCharacter::getHandMatrix(SXform* const out, const int32_t hand) {
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        FATAL_ERROR("CCharacter::getHandMatrix - invalid hand index %d on %s", hand, name);
    }
    // Built from the grip measured at pickup, not from the hand's attach point; the blend and any
    // offset play no part in it.
    const SCarryHand& slot = carryHands[hand];
    const SXform* const bone = carryBoneMatrix(slot.bone);
    *out = bone != nullptr ? concatTransforms(slot.pickupRelative, *bone) : slot.pickupRelative;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Picking up

void CCharacter::pickupObjectNow(const int32_t hand, CBraskActor* const actor, const float blendTime,
                                 const SXform* const offset) {
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        FATAL_ERROR("CCharacter::pickupObjectNow - invalid hand index");
    }
    if (actor == nullptr) {
        return;
    }
    // The hand is emptied before the required part is checked, so a pickup refused because that
    // part is gone still drops what the hand held.
    releaseHand(hand, nullptr);
    SCarryHand& slot = carryHands[hand];
    if (slot.requiredPart >= 0 && !motion.getPartStatus(slot.requiredPart)) {
        return;
    }
    // A bone the model does not have would be read past its matrices.
    if (carryBoneMatrix(slot.bone) == nullptr) {
        FATAL_ERROR("CCharacter::pickupObjectNow - invalid bone!");
    }
    actor->onPickedUp(this);
    // Must be set before computePickup, which measures the grip from the carried actor's present
    // position and rotation.
    slot.carried = actor;
    slot.carriedMarker = 0;
    computePickup(hand, blendTime, offset);
}

void CCharacter::computePickup(const int32_t hand, const float blendTime, const SXform* const offset) {
    // The index is checked inside the expression, so a bad hand and a missing bone both end in the
    // one fatal error below.
    const SXform* const bone =
        hand >= 0 && hand < numCarryHands && carryHands != nullptr ? carryBoneMatrix(carryHands[hand].bone) : nullptr;
    if (bone == nullptr) {
        FATAL_ERROR("CCharacter::computePickup - invalid hand!  Character is %s, hand is %d", name, hand);
    }
    SCarryHand& slot = carryHands[hand];
    if (slot.carried != nullptr) {
        SXform held;
        transformFromMatrix(held, slot.carried->position, slot.carried->rotation);
        // Expresses the actor's world transform relative to the bone's. updateCarriedActor
        // multiplies bone and character back in, so the actor starts from exactly where it was.
        // With translations only, a bone at world x 10 and an actor at x 12 give a grip of x 2.
        slot.pickupRelative = concatTransforms(held, inverse(concatTransforms(*bone, characterTransform())));
    }
    // The rate is per second: a blendTime of 0.5 gives 2.0, so blend runs from 0 to 1 in half a
    // second. Zero or a negative time starts at 1, which puts the actor at its final placement on
    // the next update.
    if (blendTime > 0.0f) {
        slot.blend = 0.0f;
        slot.blendRate = 1.0f / blendTime;
    } else {
        slot.blend = 1.0f;
        slot.blendRate = 0.0f;
    }
    if (offset != nullptr) {
        slot.useOffset = 1;
        slot.offset = *offset;
    } else {
        // The old offset stays stored but is ignored; the actor then keeps the grip it was picked
        // up with.
        slot.useOffset = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Carrying

void CCharacter::updateCarriedActors(const float dt) {
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        updateCarriedActor(i, dt);
    }
}

// The grip eases from where the actor was picked up toward the placement in the hand.
void CCharacter::updateCarriedActor(const int32_t hand, const float dt) {
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        return;
    }
    SCarryHand& slot = carryHands[hand];
    CBraskActor* const held = slot.carried;
    const SXform* const bone = held != nullptr ? carryBoneMatrix(slot.bone) : nullptr;
    if (bone == nullptr) {
        return;
    }
    // Without an offset both ends of the blend are the same transform, so easing changes nothing
    // visible.
    const SXform& grip = slot.useOffset != 0 ? slot.offset : slot.pickupRelative;
    SXform placement = grip;
    if (slot.blend < 1.0f) {
        // Blend advances before it is used: at a rate of 2 and a dt of 0.1 the first update
        // already shows 0.2. A step beyond 1 is clamped, and placement keeps the final grip set
        // above.
        slot.blend += slot.blendRate * dt;
        if (slot.blend <= 1.0f) {
            placement = interpolateTransforms(slot.pickupRelative, grip, slot.blend);
        } else {
            slot.blend = 1.0f;
        }
    }
    // Read from left to right: placement within the bone, bone within the character, character
    // within the world. Another order would swing the actor around the wrong origin.
    const SXform world = concatTransforms(concatTransforms(placement, *bone), characterTransform());
    getTranslation(world, held->position);
    transformToAngles(world, held->angles);
    held->applyOrientation();
    // A hand that swung out of every room for a moment (through the floor as she falls) left what
    // it holds unlinked, and an unlinked actor is never processed again: a gun's refire time would
    // stop for good. While its carrier is in the world, it is linked back.
    if (held->worldNode < 0 && worldNode >= 0) {
        held->linkIntoWorld();
    }
    // Set after any relinking, so the carrier's room is the value that remains.
    held->room = room;
}

// ---------------------------------------------------------------------------------------------
// Letting go

// Empties the hand; what it held no longer names this character as its carrier. The hand's
// pointer is only followed when the actor is on this character's carried list: a hand loaded
// from a mission may name an actor that the mission has already destroyed.
void CCharacter::letGo(SCarryHand& hand) {
    CBraskActor* const held = hand.carried;
    // Cleared before the search, so the hand ends up empty even when the actor is not on the list
    // and is never dereferenced.
    hand.carried = nullptr;
    for (CBraskActor* link = firstCarried; link != nullptr && held != nullptr; link = link->nextCarried) {
        if (link == held) {
            // Returning at once means the loop does not read nextCarried after the carrier has
            // changed.
            held->setCarrier(nullptr);
            return;
        }
    }
}

// The common path for every drop with side effects. The velocity is expected in world axes and may
// be null for a plain drop.
void CCharacter::dropFromHand(SCarryHand& hand, const CVector* const velocity) {
    CBraskActor* const held = hand.carried;
    if (held == nullptr) {
        return;
    }
    CGun* const gun = castActor<CGun>(held);
    if (gun != nullptr) {
        gun->stopFiring();
    }
    // Runs while the hand still points at the actor; letGo breaks the link only afterwards.
    held->onDropped(velocity);
    letGo(hand);
}

// Takes the throw velocity in the character's own axes, or null to let go without one. An empty
// hand is accepted, but a bad index is fatal.
void CCharacter::releaseHand(const int32_t hand, const CVector* const throwVelocity) {
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        FATAL_ERROR("CCharacter::releaseHand - bad hand index %d", hand);
    }
    if (throwVelocity == nullptr) {
        dropFromHand(carryHands[hand], nullptr);
        return;
    }
    CVector world;
    // Only the rotation is applied, since a velocity has a direction but no place.
    rotation.transform(world, *throwVelocity);
    dropFromHand(carryHands[hand], &world);
}

void CCharacter::releaseAllHands() {
    for (int32_t i = 0; i < numCarryHands; ++i) {
        releaseHand(i, nullptr);
    }
}

void CCharacter::dropCarriedObject(CBraskActor* const actor, const CVector* const velocity) {
    // Testing actor for null in the loop condition keeps empty hands from matching a null
    // argument. The velocity goes on unrotated, so unlike in releaseHand it must already be in
    // world axes.
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr && actor != nullptr; ++i) {
        if (carryHands[i].carried == actor) {
            dropFromHand(carryHands[i], velocity);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Weapons

bool CCharacter::hasWeapon() const {
    // Any hand counts, whether or not its carried actor is hidden.
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        if (isActorOfType(carryHands[i].carried, CWeapon::actorType.hash)) {
            return true;
        }
    }
    return false;
}

bool CCharacter::isWeaponHeld(CWeapon* const weapon) {
    if (weapon != nullptr && weapon->getCarrier() != this) {
        return false;
    }
    for (int32_t i = 0; i < numCarryHands && carryHands != nullptr; ++i) {
        if (castActor<CWeapon>(carryHands[i].carried) == weapon) {
            return carryHands[i].hideCarried != 0;
        }
    }
    return false;
}

// In the character's frame: X is the point of the weapon's line as far from the bone as the target
// is; the answer turns the bone's direction to X onto its direction to the target.
SQuat CCharacter::aimBoneAtPoint(const int32_t bone, CWeapon* const weapon, const CVector& target) {
    SQuat turn;
    if (weapon == nullptr) {
        return setIdentityQuat(turn);
    }
    SXform toLocal;
    // Muzzle, weapon direction and target are all brought into the character's frame, because the
    // bone matrix is already in it.
    inverseTransformFromMatrix(toLocal, position, rotation);
    CVector muzzleOffset;
    weapon->getMuzzleOffset(muzzleOffset);
    CVector muzzle;
    weapon->localToWorld(muzzle, muzzleOffset);
    transformPointInPlace(muzzle, toLocal);
    CVector forward;
    weapon->getForwardVector(forward);
    CVector along;
    rotateVector(toLocal, along, forward);
    const float alongLength = along.length();
    // A zero direction stays zero instead of dividing by zero; the point on the line is then the
    // muzzle itself.
    along = alongLength > 0.0f ? along * (1.0f / alongLength) : CVector{0.0f, 0.0f, 0.0f};
    CVector aimAt;
    transformPoint(aimAt, target, toLocal);

    CVector b;
    const SXform* const boneMatrix = carryBoneMatrix(bone);
    if (boneMatrix != nullptr) {
        getTranslation(*boneMatrix, b);
    } else {
        // Without a usable bone the turn is worked out about the character's origin.
        b.zero();
    }
    const CVector toTarget = aimAt - b;
    // The foot of the perpendicular from the bone to the weapon's line, from which the distance
    // along the line is measured.
    const CVector nearest = muzzle + along * dot(b - muzzle, along);
    const CVector offLine = nearest - b;
    // Pythagoras: with the target 5 units from the bone and the line passing 3 units from it, the
    // point lies 4 units along the line. A target nearer than the line would give a negative
    // square, so that case is held at 0 and uses the nearest point.
    const float reach = std::sqrt(std::fmax(dot(toTarget, toTarget) - dot(offLine, offLine), 0.0f));
    const CVector onLine = nearest + along * reach;

    CVector lineAngles;
    directionToAngles(lineAngles, onLine - b);
    CVector targetAngles;
    directionToAngles(targetAngles, toTarget);
    // Undoes the turn toward the point on the line and applies the one toward the target; when
    // both directions agree the product is the identity.
    return quatMultiply(quatInvert(quatFromAngles(lineAngles)), quatFromAngles(targetAngles));
}

// ---------------------------------------------------------------------------------------------
// The event commands' and the script's forms

int32_t CCharacter::findHand(const char* const handName) {
    int32_t index = -1;
    return findCarryHand(handName, &index) ? index : -1;
}

int32_t CCharacter::handCount() {
    return numCarryHands;
}

CBraskActor* CCharacter::handItem(const int32_t hand) {
    // A bad index gives null here, where releaseHand would stop with a fatal error.
    return hand >= 0 && hand < numCarryHands && carryHands != nullptr ? carryHands[hand].carried : nullptr;
}

void CCharacter::pickupObjectNow(CBraskActor* const item, const int32_t hand, const SXform& offset) {
    // The zero blend time puts the item at the offset without easing. Mind the argument order,
    // which differs between the two overloads.
    pickupObjectNow(hand, item, 0.0f, &offset);
}
