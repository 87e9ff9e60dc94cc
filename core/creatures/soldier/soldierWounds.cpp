// The soldier's wounds, its falls and knock-downs on a scripted walk, and its speech.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/damage.h"
#include "core/anim/motionController.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/creature.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/game/sound.h"
#include "support/valueChecks.h"

#include <cmath>
#include <initializer_list>

namespace {

using S = CSoldier;

// Below this rate a wound bleeds a flat amount a frame.
constexpr float kFlatBleed = 10.0f;

constexpr const char* kBodyFallSound = "bodyfall-conc.wav @ 1";

// The fed-on and drained states where death waits.
bool deathDeferred(const int32_t state) {
    return state == 230 || inRange(state, 313, 328);
}

// A wound's loss this frame: r x dt from a rate of 10, else a flat 10.
void bleed(float& hitPoints, const float rate, const float dt) {
    // The floor makes sure a wound kills, where a share of what is left would shrink for ever. At
    // 100 hit points and half a rate, 50 x 0.04 takes 2 a frame; at 18 the rate is 9, so a flat 10
    // goes.
    hitPoints -= rate >= kFlatBleed ? rate * dt : kFlatBleed;
}

// Pairs a part slot with the bone its blood comes from; the slots index soldierParts and the bones
// soldierBones.
struct SStump {
    int32_t slot;
    int32_t bone;
};

constexpr SStump kTrunkSprays[] = {
    {S::kPartWaist, S::kBonePelvis},
    {S::kPartTorso1, S::kBoneSpine},
    {S::kPartTorso3, S::kBoneSpine2},
    {S::kPartTorso2, S::kBoneSpine1},
};

constexpr SStump kLimbDrips[] = {
    {S::kPartLForeArm, S::kBoneLForeArm}, {S::kPartLArm, S::kBoneLUpperArm}, {S::kPartRForeArm, S::kBoneRForeArm},
    {S::kPartRArm, S::kBoneRUpperArm},    {S::kPartRHand, S::kBoneRHand},    {S::kPartLHand, S::kBoneLHand},
    {S::kPartRThigh, S::kBoneRThigh},     {S::kPartLThigh, S::kBoneLThigh},  {S::kPartRShin, S::kBoneRCalf},
    {S::kPartLShin, S::kBoneLCalf},
};

struct SDrift {
    int32_t slot;
    float push;
};

// A flying jetpack soldier drifts toward the side that lost a leg or an arm part.
constexpr SDrift kJetDrift[] = {
    {S::kPartRThigh, 1.25f},  {S::kPartRShin, 0.75f},  {S::kPartRArm, 0.75f},  {S::kPartRForeArm, 0.25f},
    {S::kPartLThigh, -1.25f}, {S::kPartLShin, -0.75f}, {S::kPartLArm, -0.75f}, {S::kPartLForeArm, -0.25f},
};

}  // namespace

void CSoldier::dieOfWounds() {
    SDamageInfo hit;
    hit.position = position;
    die(hit);
}

// Sets the field and the motion together so the two do not disagree.
void CSoldier::requestState(const int32_t state) {
    desiredState = state;
    motion.setDesiredState(state);
}

// Bleeds by last frame's body state, then works out the new one from the missing parts, so a fresh
// loss of a limb starts to cost hit points on the next call.
int32_t CSoldier::updateWounds(const float dt) {
    const int32_t b = bodyState;
    const bool controlled = whoIsControllingMe != nullptr;
    // A frame time that is not a number bleeds nothing.
    const float step = std::isfinite(dt) ? dt : 0.0f;
    const auto gone = [this](const int32_t slot) { return !hasPart(slot); };

    // Losing a piece of the trunk kills a controlled soldier outright; he does not go through the
    // bleeding below unless he is diseased.
    if (controlled && (gone(kPartWaist) || gone(kPartTorso1) || gone(kPartTorso2) || gone(kPartTorso3))) {
        dieOfWounds();
    }
    if (!controlled && soldierType != kTypeDiseased) {
        if (gone(kPartHead1) || gone(kPartHead2) || gone(kPartHead3)) {
            // Just the hit points are emptied here; the common death test further down does the
            // dying, unless the present state defers it.
            hitPoints = 0.0f;
        } else if (b == 5) {
            bleed(hitPoints, 0.99f * hitPoints, step);
        } else if (b != 0) {
            bleed(hitPoints, 0.5f * hitPoints, step);
        }
    }
    // This type bleeds whether controlled or not, and more slowly from an arm. The flat floor
    // still applies: 90 hit points give a rate of 9, so 10 are lost that frame.
    if (soldierType == kTypeDiseased) {
        float rate = 0.0f;
        if (gone(kPartHead1)) {
            rate = 0.5f * hitPoints;
        } else if (b == 5) {
            rate = 0.95f * hitPoints;
        } else if (b == 1) {
            rate = 0.1f * hitPoints;
        } else if (b == 2) {
            rate = 0.5f * hitPoints;
        }
        if (gone(kPartHead1) || b == 5 || b == 1 || b == 2) {
            bleed(hitPoints, rate, step);
            // Dies here directly, without asking deathDeferred.
            if (hitPoints <= 0.0f) {
                dieOfWounds();
            }
        }
    }

    // The deferred states hold death back while hit points are already at zero; it follows on the
    // first frame in another state.
    if (!deathDeferred(currentState()) && hitPoints <= 0.0f && deathState() == 0) {
        dieOfWounds();
    }

    if (deathState() != 2) {
        for (const SStump& stump : kTrunkSprays) {
            sprayFromStump(soldierParts[stump.slot], soldierBones[stump.bone], 1.0f);
        }
        if (!controlled) {
            sprayFromStump(soldierParts[kPartHead1], soldierBones[kBoneHead], 1.0f);
        }
        // A controlled soldier's limbs drip while controlledSeverTimer runs. An uncontrolled one's
        // do so until death state 2, except for the diseased type.
        if (controlledSeverTimer > 0.0f || (!controlled && soldierType != kTypeDiseased)) {
            for (const SStump& stump : kLimbDrips) {
                bleedFromStump(soldierParts[stump.slot], soldierBones[stump.bone], 1.0f);
            }
        }
    }

    if (soldierType == kTypeJetpack && stance == kStanceFlying && b != 0) {
        bool crippled = false;
        for (const SDrift& drift : kJetDrift) {
            if (gone(drift.slot)) {
                // Pushes add up: thigh and shin gone on the right give 2.0. Both thighs cancel out
                // to 0, but he still counts as crippled.
                pushVelocity.x += drift.push;
                crippled = true;
            }
        }
        // A trial move of 5 along z shows whether he touches anything. Position, velocity and push
        // are put back afterwards, so all that remains of it is the contact, which kills him.
        if (crippled) {
            const CVector savedPosition = position;
            const CVector savedVelocity = velocity;
            const CVector savedPush = pushVelocity;
            const CVector probe = {0.0f, 0.0f, 5.0f};
            moveWithCollision(&probe);
            const bool touched = contactCount > 0;
            setPositionAndOrientation(savedPosition, angles);
            velocity = savedVelocity;
            pushVelocity = savedPush;
            if (touched) {
                hitPoints = 0.0f;
                dieOfWounds();
            }
        }
    }

    if (b != 0 && !controlled) {
        if (!gSound.isPlaying(voiceHandle) && !inClassMotionRange()) {
            playSpeech(kSpeechLostBodyPart);
        }
        // A wounded soldier gives up his post; process would otherwise keep cancelling his
        // sideways movement.
        holdPosFlag = 0;
    }

    // The first match wins, so the order ranks the wounds: waist 5, leg 2, head 4, arm 1. A
    // soldier missing both a shin and a hand returns 2.
    if (gone(kPartWaist)) {
        return 5;
    }
    if (gone(kPartRThigh) || gone(kPartLThigh) || gone(kPartRShin) || gone(kPartLShin)) {
        return 2;
    }
    // The diseased type is not judged by its third head part.
    const bool headless = soldierType == kTypeDiseased
                              ? gone(kPartHead1) || gone(kPartHead2)
                              : gone(kPartHead1) || gone(kPartHead2) || gone(kPartHead3);
    if (headless) {
        return 4;
    }
    for (const int32_t slot : {kPartLArm, kPartLForeArm, kPartRArm, kPartRForeArm, kPartLHand, kPartRHand}) {
        if (gone(slot)) {
            return 1;
        }
    }
    return 0;
}

// True means the fall or knock-down owns the motion, and process then leaves the scripted walk
// alone for this frame.
bool CSoldier::checkFall(const int32_t s) {
    rootMotionSuppressed = 0;
    // Uses the ground height from the last measurement; the two falling states measure afresh,
    // because the ground below changes as he drops.
    const float aboveGround = position.y - groundHeight;

    // The fall states are handled at any height: a fall that began must also end.
    if (s == kStateFalling) {
        groundHeight = testWorldCollision();
        // The drop counts from where the fall began, not from the present ground. An invulnerable
        // soldier stays in the plain fall and lands normally.
        if (fallStartHeight - position.y > kDeadlyDrop && invulnerableFlag == 0) {
            requestState(kStateDeadlyFall);
        } else if (position.y - groundHeight < kLandingHeight) {
            requestState(kStateLanding);
        }
        return true;
    }
    if (s == kStateLanding) {
        motion.motionDelta.zero();
        return true;
    }
    if (s == kStateDeadlyFall) {
        groundHeight = testWorldCollision();
        playSpeech(kSpeechLostBodyPart);
        if (position.y - groundHeight < kLandingHeight) {
            requestState(kStateDeadlyLanding);
            extraSoundHandle = playSound(kBodyFallSound);
        }
        return true;
    }
    if (s == kStateDeadlyLanding) {
        // Dead on impact: the death motion plays out where it landed, whatever the walk wanted.
        motion.motionDelta.zero();
        hitPoints = 0.0f;
        return true;
    }
    if (aboveGround > kFallHeight && soldierType != kTypeJetpack) {
        // The starting height is stored before the state changes, since the deadly-drop test
        // measures from it. Jetpack soldiers do not start a fall.
        fallStartHeight = position.y;
        requestState(kStateFalling);
        return true;
    }

    if (isOneOf(s, {213, 217, 221, 225})) {
        stance = kStanceStanding;
        const float n = motion.getNormalizedFrame();
        // The strike is tried on each frame from 1 to 3, and the thud comes after 2, held back
        // while the last one still plays.
        if (n >= 1.0f && n <= 3.0f) {
            meleeStrike(s, 0);
        }
        if (n > 2.0f && !gSound.isPlaying(extraSoundHandle)) {
            extraSoundHandle = playSound(kBodyFallSound);
        }
        CGun* const gun = heldGun();
        if (gun != nullptr) {
            gun->stopFiring();
        }
        return true;
    }
    if (isOneOf(s, {214, 218, 222, 226})) {
        // Four knock-downs lie 4 states apart, so 214, 218, 222 and 226 give groups 0 to 3. With
        // both shins, 218 goes on to 219, or to 220 for the quick types; without them the group
        // picks a legless state.
        const int32_t group = (s - 214) / 4;
        if (hasPart(kPartLShin) && hasPart(kPartRShin)) {
            const bool quick = isOneOf(soldierType, {kTypeElite, kTypeSs, kTypeOfficer, kTypeSsOfficer, kTypeStalker});
            requestState(s + (quick ? 2 : 1));
        } else {
            requestState(kLeglessStates[group]);
        }
        return true;
    }
    if (isOneOf(s, {215, 216, 219, 220, 223, 224, 227, 228})) {
        cowering = 0;
        stance = kStanceStanding;
        return true;
    }
    // Body state 2 is tested on its own, as updateWounds ranks a lost leg above a lost arm.
    if (bodyState == 2) {
        requestState(kStateCrawl);
        return true;
    }
    if (bodyState == 1) {
        requestState(kStateArmlessCrawl);
        return true;
    }
    return false;
}

void CSoldier::playSpeech(const int32_t category) {
    if (soldierType == kTypeStalker) {
        return;
    }
    // While he is controlled the rider speaks in his place, and a controller that is not a
    // CDaemite leaves him silent.
    if (whoIsControllingMe != nullptr) {
        CDaemite* const rider = castActor<CDaemite>(whoIsControllingMe);
        if (rider == nullptr) {
            return;
        }
        // Being hurt cuts off the rider's ordinary voice but gives way to urgent speech still
        // playing; dying cuts off both.
        if (category == kSpeechHurt) {
            gSound.killSfx(rider->voiceHandle);
            if (gSound.isPlaying(rider->urgentSpeechHandle)) {
                return;
            }
        } else if (category == kSpeechDie) {
            gSound.killSfx(rider->voiceHandle);
            gSound.killSfx(rider->urgentSpeechHandle);
        }
        rider->playSpeech(category, "daemite", "CDaemite", 0);
        return;
    }
    if (soldierType == kTypeDiseased) {
        if (category != kSpeechLostBodyPart && hasPart(kPartHead1)) {
            playSpeech(category, "mutant", "CMutate", 0);
        }
        return;
    }
    // Death borrows the lost-body-part lines. Officers therefore get variant 0 for it, since
    // variant 2 leaves that category out.
    const int32_t c = category == kSpeechDie ? kSpeechLostBodyPart : category;
    if (!hasPart(kPartHead1)) {
        return;
    }
    int32_t variant = 0;
    if (isOneOf(soldierType, {kTypeHazmat, kTypeElite, kTypeJetpack})) {
        variant = 1;
    } else if (isOneOf(soldierType, {kTypeOfficer, kTypeSsOfficer}) && c != kSpeechLostBodyPart) {
        variant = 2;
    }
    playSpeech(c, "soldier", "CSoldier", variant);
}
