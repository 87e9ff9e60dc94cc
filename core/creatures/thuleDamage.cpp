// The Thule priest's hit test and damage, hurt only from behind.
#include "core/creatures/thule.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/gun.h"
#include "core/creatures/creatureNames.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "core/world/setcolid.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kPulpitResponse = 5;
// A dead priest's gun is thrown 4 up and 1 ahead.
const CVector kGunThrow = {0.0f, 4.0f, 1.0f};

}  // namespace

// Sight lines and the camera pass straight through. Other queries try the skinned model or the
// general character test, depending on their shape, and the pulpit in either case; any hit makes
// the result true.
bool CThule::hitTest(CCollisionInfo& query) {
    if (query.purpose == kPurposeLineOfSight || query.purpose == kPurposeCamera) {
        return false;
    }
    bool hit = false;
    const bool modelShape =
        query.shape == kShapeSegment || query.shape == kShapeSphere || query.shape == kShapeStaticFaceList;
    if (modelShape && hasModel()) {
        // The skinned model stands on the pulpit.
        const CVector standing = position;
        // The position is raised only for this call and put back at once, since the pulpit test
        // below needs the actor's true position.
        position = position + modelOffset;
        hit = hitTestSkinnedModel(query, &motion);
        position = standing;
    }
    if (C3DModel* const pulpit = pulpitModel.modelPtr != nullptr ? pulpitModel.getModelPtr() : nullptr) {
        CCollisionInfo local;
        query.toLocalSpace(position, rotation, local);
        // The pulpit is tested in its own space and the result converted back. It runs after the
        // skinned model, so a pulpit hit overwrites the part, and takeDamage later recognises that
        // number.
        if (local.collideModel(*pulpit)) {
            query.toWorldSpace(position, rotation, local);
            query.hitModelPart = kPulpitPart;
            query.hitKind = kPulpitHitKind;
            hit = true;
        }
    }
    if (!modelShape && CCharacter::hitTest(query)) {
        hit = true;
    }
    return hit;
}

// Works through its refusals in order: already dying, struck from ahead, head2, the pulpit,
// soldiers, and a repeated serial. All of them return before the serial is stored, so a refused
// blow does not use it up.
void CThule::takeDamage(SDamageInfo& damage) {
    if (deathState() > 0) {
        return;
    }
    if (damage.source != nullptr) {
        CVector local;
        worldToLocal(local, damage.source->position);
        // Positive local z is ahead of the priest. A source exactly beside him, at 0, still
        // counts, as does damage without a source.
        if (local.z > 0.0f) {
            return;
        }
    }
    if (head2Part >= 0 && damage.hitPart == head2Part) {
        damage.dealtAmount = 0.0f;
        return;
    }
    if (damage.hitPart == kPulpitPart) {
        damage.response = kPulpitResponse;
        damage.dealtAmount = 0.0f;
        return;
    }
    // A soldier's shot names his gun as its source and him as its owner.
    if (actorIsA(damage.source, "CSoldier") || actorIsA(hitAttacker(damage), "CSoldier")) {
        return;
    }
    // One blow may be reported several times under the same serial; only the first costs hit
    // points.
    if (damage.serial == lastDamageSerialSeen) {
        damage.dealtAmount = 0.0f;
        return;
    }
    // Only a positive amount wears the priest down (not a number counts as none).
    const float amount = damage.amount > 0.0f ? damage.amount : 0.0f;

    if (damage.bloodFactor > 0.0f && gGore != nullptr) {
        CVector at;
        localToWorld(at, damage.hitPoint);
        // Capped while still a float, so a huge amount cannot overflow the conversion. With amount
        // 10 and factor 0.25 this is 2.5, which makes 3 drops, provided the cap allows it.
        const float drops = std::min(amount * damage.bloodFactor, static_cast<float>(kMaxBloodCount));
        const int32_t count = std::clamp(static_cast<int32_t>(drops) + 1, 1, kMaxBloodCount);
        CVector spray = damage.direction * -1.0f;
        const float length = spray.length();
        // A direction of zero or non-finite length gives no spray speed instead of a division by
        // zero.
        spray = length > 0.0f && std::isfinite(length) ? spray * (kBloodSpraySpeed / length) : CVector{0.0f, 0.0f, 0.0f};
        gGore->sprayBlood(at, spray, count, bloodType);
        gGore->spawnBloodMist(at, bloodType);
    }

    lastDamageSerialSeen = damage.serial;
    damage.struck = 1;
    CEnemy::takeDamage(damage);
    hitPoints -= amount;

    if (hitPoints <= 0.0f) {
        motion.setDesiredState(kStateDie);
        gSound.killSfx(extraSoundHandle);
        gSound.killSfx(voiceHandle);
        if (!gSound.isPlaying(voiceHandle)) {
            voiceHandle = playSoundFollow("priest_die?.wav");
        }
        CGun* const g = heldGun();
        // The gun is thrown only if it still exists and the hand still holds that same one.
        if (g != nullptr && carryHands[0].carried == g) {
            g->refillClip();
            // A drop only spins the weapon: the throw is given as its velocity.
            releaseHand(0, nullptr);
            CVector velocity;
            // The throw is given in the priest's own axes and turned into world axes, so it goes
            // the way he faces.
            rotation.transform(velocity, kGunThrow);
            g->simBox.setVelocities(&velocity, nullptr);
            // With the handle empty, heldGun returns null from here on.
            gun.clear();
        }
        return;
    }

    // This looks at where the blow landed, not where it came from: a source behind him can still
    // hit a point with z 0.3, which draws from 14 to 16.
    const bool fromFront = damage.hitPoint.z > 0.0f;
    motion.setDesiredState(fromFront ? randomInt(kStatePainFrontFirst, kStatePainFrontLast)
                                     : randomInt(kStatePainBehindFirst, kStatePainBehindLast));
    gSound.killSfx(extraSoundHandle);
    if (!gSound.isPlaying(voiceHandle)) {
        voiceHandle = playSoundFollow("priest_hurt?.wav @ 3");
    }
    // Pain sends a resting pulpit to its other end at 0.25 of the way per second; one already
    // travelling keeps its course.
    if (pulpitState == kAtStart) {
        startPulpitMove(1.0f, 1.0f / timeToEnd);
    } else if (pulpitState == kAtEnd) {
        startPulpitMove(0.0f, 1.0f / timeToStart);
    }
    // Renewed on every painful hit, even when the pulpit was already moving.
    crushSerial = newDamageSerial();
}

// Positive answers mean friendly and negative hostile, with 0 for null or an unlisted class. The
// first matching class decides, so the order matters if one class derives from another.
int32_t CThule::dispositionToward(CBraskActor* const other) {
    if (other == nullptr) {
        return 0;
    }
    if (actorIsA(other, "CQueen")) {
        return -50;
    }
    if (actorIsA(other, "CMaraisreq") || actorIsA(other, "CMutate")) {
        return -60;
    }
    if (actorIsA(other, "CSoldier")) {
        const CCharacter* const soldier = castActor<CCharacter>(other);
        // A soldier is an enemy only while somebody controls him and nobody controls the priest;
        // in the other cases he rates 100.
        return soldier != nullptr && soldier->whoIsControllingMe != nullptr && whoIsControllingMe == nullptr ? -80 : 100;
    }
    if (actorIsA(other, "CDaemite")) {
        // Being controlled himself turns the priest from hostile to friendly here.
        return whoIsControllingMe != nullptr ? 100 : -60;
    }
    if (actorIsA(other, "CBatCreature")) {
        return -60;
    }
    if (actorIsA(other, "CDaemWar")) {
        return -70;
    }
    if (actorIsA(other, "CMech")) {
        const CEnemy* const mech = castActor<CEnemy>(other);
        // Only a mech run by its AI is a friend; a failed cast counts as hostile.
        return mech != nullptr && mech->aiInControl != 0 ? 100 : -100;
    }
    if (actorIsA(other, "CThule") || actorIsA(other, "CMauler")) {
        return 100;
    }
    if (actorIsA(other, "CVampire")) {
        return -60;
    }
    if (actorIsA(other, "CMainCharacter")) {
        return -90;
    }
    return 0;
}
