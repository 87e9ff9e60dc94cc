// How the mech takes hits and comes apart: damage scaling by blow, armour shot off, the wreck
// rule, sparking stumps, the three blow-outs and the death explosion.
#include "core/creatures/mech.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/bodyPart.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

using M = CMech;

constexpr int32_t kRocketCode = 10;
constexpr int32_t kRumbleHit = 17;
// Applies when a bullet hits a driven mech in mode 1: a blow of 40 takes 30 hit points.
constexpr float kHardenedDrivenBullet = 0.75f;
constexpr float kBloodOnSeverRoll = 10.0f;
constexpr float kSparkInterval = 0.03f;
constexpr float kSparkLightRadius = 22.0f;
constexpr float kMechBlastStrength = 500.0f;
constexpr float kBlastSpread = 4.0f;
constexpr float kLegPartChance = 0.05f;
constexpr int32_t kWrecked = 3;

// Losing any one of these drops the mech in wreckCheck, whatever hit points remain. kPartTorso1
// and kPartTorso3 are among them, so blowing out either side also brings the mech down at the next
// check.
constexpr int32_t kLoadBearing[] = {M::kPartTorso1, M::kPartTorso2, M::kPartTorso3, M::kPartWaist,
                                    M::kPartRThigh, M::kPartLThigh, M::kPartRShin1, M::kPartRShin2,
                                    M::kPartLShin1, M::kPartLShin2, M::kPartRAnkle, M::kPartLAnkle,
                                    M::kPartRFoot,  M::kPartLFoot};

struct SStump {
    int32_t part;
    int32_t bone;
    float xLow;
    float xHigh;
    float zLow;
    float zHigh;
};
// None of these parts is load-bearing, so the mech fights on without them and sparks at the break.
// The four ranges bound the sideways spark direction. The ankle guards have zLow at 0, so their
// sparks lean to one side.
constexpr SStump kStumps[] = {
    {M::kPartLight, M::kBoneLight, -0.25f, 0.25f, -0.25f, 0.25f},
    {M::kPartGranade, M::kBoneGrenade, -0.25f, 0.0f, -0.25f, 0.25f},
    {M::kPartRForearm, M::kBoneRForearm, -0.25f, 0.25f, -0.25f, 0.25f},
    {M::kPartLForearm, M::kBoneLForearm, -0.25f, 0.25f, -0.25f, 0.25f},
    {M::kPartLArm, M::kBoneLUpperArm, -0.25f, 0.25f, -0.25f, 0.25f},
    {M::kPartRArm, M::kBoneRUpperArm, -0.25f, 0.25f, -0.25f, 0.25f},
    {M::kPartRShoulder, M::kBoneRClavicle, -0.25f, 0.25f, -0.25f, 0.25f},
    {M::kPartLShoulder, M::kBoneLClavicle, -0.25f, 0.25f, -0.25f, 0.25f},
    {M::kPartRAnkleGuard, M::kBoneRHorseLink, -0.25f, 0.25f, 0.0f, 0.25f},
    {M::kPartLAnkleGuard, M::kBoneLHorseLink, -0.25f, 0.25f, 0.0f, 0.25f},
};

// These three parts can come off in any mode, by blast or by rocket; takeDamage leaves every other
// part to rockets outside mode 1.
bool isArmourShotOff(const int32_t part) {
    return part == M::kPartLight || part == M::kPartRAnkleGuard || part == M::kPartLAnkleGuard;
}

void explode(const CVector& at, const float size) {
    if (gFire != nullptr) {
        gFire->createExplosion(at, size, kMechBlastStrength, kBlastSpread, 0, CVector{0.0f, 0.0f, 0.0f});
    }
}

// A random direction of v's speed.
void turn(CVector& v) {
    CVector turned;
    randomDirectionInCone(turned, v, kPi);
    v = turned;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Taking a blow

void CMech::takeDamage(SDamageInfo& d) {
    // The mech's own shots carry it as source, so its grenades and bullets cost it nothing. This
    // leaves before the serial is stored, so such a blow does not count as the last one seen.
    if (d.source == this) {
        return;
    }
    // NaN or a negative blow deals nothing; an endless one no more than the largest float.
    if (!(d.amount >= 0.0f)) {
        d.amount = 0.0f;
    }
    d.amount = std::min(d.amount, 3.0e38f);
    if (!(d.severChance >= 0.0f)) {
        d.severChance = 0.0f;
    }
    if (isPlayersMech() && gGame != nullptr) {
        d.amount *= gGame->playerDamageFactor();
    }
    d.cutFlag = 1;
    // One blow can arrive more than once under the same serial; a repeat straight after the first
    // deals 0. Just the latest serial is remembered.
    if (d.serial == lastDamageSerialSeen) {
        d.dealtAmount = 0.0f;
        return;
    }
    lastDamageSerialSeen = d.serial;
    gSound.stop(voiceHandle);

    // A part the model does not have counts as none.
    const int32_t modelParts = hasModel() && motion.getModelPtr() != nullptr ? partCount() : 0;
    if (d.hitPart >= modelParts || d.hitPart < -1) {
        d.hitPart = -1;
    }
    // A blow that can sever but names no part gets a random one. This runs before blasts and
    // rockets have their chance raised to 1, so one that arrives with chance 0 and no part stays
    // without a part.
    if (d.severChance > 0.0f && d.hitPart < 0 && modelParts > 0) {
        d.hitPart = randomInt(0, modelParts - 1);
    }
    const int32_t part = classPartOf(d.hitPart);

    bool maySever = false;
    // The type is tested before the code, so a rocket-coded blow of blast type follows the
    // narrower blast rule. Any other blow leaves maySever false, whatever its severChance.
    if (d.damageType == kDamageBlast) {
        d.severChance = 1.0f;
        maySever = isArmourShotOff(part);
    } else if (d.damageCode == kRocketCode) {
        d.severChance = 1.0f;
        maySever = mechMode != 1 || isArmourShotOff(part);
    }

    // This scaling and the second switch below multiply together: 200 with code 12 becomes 20,
    // then 5. Code 11 ends at a quarter, codes 5 and 14 at half, and code 13 at a flat 1 before
    // the bullet factor.
    switch (d.damageCode) {
        case 13:
            d.amount *= 0.01f;
            break;
        case 12:
            d.amount *= 0.1f;
            break;
        case 11:
        case 5:
        case 14:
            d.amount *= 0.5f;
            break;
        default:
            break;
    }

    if (part >= 0 && hasPart(part) && maySever) {
        float chance = d.severChance;
        // The order of these three tests is their rank: gratuitousDismemberment overrides
        // invulnerability, and a bloodFlag of 0 overrides both.
        if (invulnerableFlag != 0) {
            chance = 0.0f;
        }
        if (gGame->gratuitousDismemberment != 0) {
            chance = 1.0f;
        }
        if (gGame->bloodFlag == 0) {
            chance = 0.0f;
        }
        if (randomChance(chance)) {
            // A rocket is the one blow that gets here with these parts, since a blast may take
            // just the three armour pieces. The right side must go before the hull: blowOutHull
            // throws kPartTorso1, and without it blowOutRightSide does nothing.
            if ((part == kPartWaist || part == kPartTorso2) && mechMode != 1) {
                blowOutRightSide();
                blowOutLeftSide();
                blowOutHull();
            } else {
                partFlies(part, d.direction);
            }
            d.severed = 1;
        }
        // The blood grows tenfold once the roll is made, even if the part stays on.
        d.bloodFactor *= kBloodOnSeverRoll;
    }

    switch (d.damageCode) {
        case 13:
            d.amount = 1.0f;
            break;
        case 12:
            d.amount *= 0.25f;
            break;
        case 11:
            d.amount *= 0.5f;
            break;
        default:
            break;
    }
    if (d.damageType == kDamageBullet && mechMode == 1 && isDriven()) {
        d.amount *= kHardenedDrivenBullet;
    }
    hitPoints -= d.amount;
    // Set before notifySource, so the source reads the amount after all scaling.
    d.dealtAmount = d.amount;
    d.notifySource(this);
    if ((d.damageType == kDamageBlast || d.damageCode == kRocketCode) && deathState() == 0) {
        motion.setDesiredState(kStateHit);
    }
    CEnemy::takeDamage(d);
    if (isPlayersMech()) {
        gHeroineRumble(kRumbleHit, 0, d.amount, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Wreck and stumps

void CMech::wreckCheck(const float dt) {
    // Safe to repeat on later calls: hit points are held at 0, but the fall is requested only
    // while deathState is still 0.
    const auto fall = [&] {
        hitPoints = 0.0f;
        if (deathState() == 0) {
            desiredState = kStateDyingFall;
            motion.setDesiredState(kStateDyingFall);
        }
    };
    // Written as a negation so that NaN hit points also count as dead.
    if (!(hitPoints > 0.0f) && deathState() == 0) {
        fall();
    }
    // The early return means a mech with a load-bearing part gone gives off no stump sparks. One
    // that died from lost hit points alone still reaches the spark loop.
    for (const int32_t part : kLoadBearing) {
        if (!hasPart(part)) {
            fall();
            woundLevel() = kWrecked;
            return;
        }
    }
    for (const SStump& stump : kStumps) {
        if (!hasPart(stump.part)) {
            stumpSparks(stump.part, dt);
        }
    }
    // kWrecked sticks for good; any other wound level is put back to 0 on each call.
    woundLevel() = woundLevel() == kWrecked ? kWrecked : 0;
}

// Both pointers must be valid, as both are written on every path. A part outside kStumps yields
// the mech's position and straight up; a listed part whose bone is missing still gets its random
// direction. The part need not be gone, which is why blowOutHull can use this to place its ankle
// blasts.
void CMech::stumpPoint(const int32_t part, CVector* const point, CVector* const direction) {
    for (const SStump& stump : kStumps) {
        if (stump.part != part) {
            continue;
        }
        const int32_t bone = classBone[stump.bone];
        *point = bone >= 0 ? getBoneWorldPos(bone) : position;
        *direction = CVector{randomFloat(stump.xLow, stump.xHigh), randomFloat(0.0f, 1.0f),
                             randomFloat(stump.zLow, stump.zHigh)};
        return;
    }
    *point = position;
    *direction = CVector{0.0f, 1.0f, 0.0f};
}

void CMech::stumpSparks(const int32_t part, const float dt) {
    if (part < 0 || part >= kPartCount || partIndex[part] < 0) {
        return;
    }
    // If the parent is gone too, the break lies higher up the tree, and this part has no stump
    // left to spark from.
    const int32_t parent = partParent[partIndex[part]];
    if (parent >= 0 && !motion.getPartStatus(parent)) {
        return;
    }
    // All stumps share this timer, so each one takes dt off it. With three stumps and a dt of 0.01
    // it falls by 0.03 in one pass, and the burst comes from whichever stump takes it below 0.
    sparkTimer -= dt;
    CVector point;
    CVector direction;
    stumpPoint(part, &point, &direction);
    if (sparkTimer < 0.0f) {
        if (gFire != nullptr) {
            gFire->createDebris(&point, &direction, 0, 3.0f, 0, 3.0f, 0xFFFFFFFFu, 1.0f, 0);
        }
        sparkTimer = kSparkInterval;
    }
    if (gSet != nullptr) {
        // A fresh dim colour on every call, apart from the timer, makes the light flicker between
        // bursts. Each channel stays within 0 to 50 of 255, with full alpha.
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(randomInt(0, 50)) << 16 |
                                static_cast<uint32_t>(randomInt(0, 50)) << 8 | static_cast<uint32_t>(randomInt(0, 50));
        gSet->addDynamicLight(point, kSparkLightRadius, colour, 0, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Blow-outs

void CMech::partFlies(const int32_t part, const CVector& v) {
    // A missing part is passed over quietly; the blow-outs rely on this and name parts that may
    // already be lost.
    if (!hasPart(part)) {
        return;
    }
    // The part is severed even when no body part could be spawned. The launch comes last, after
    // severPartTree has been given the piece.
    CBodyPart* const piece = spawnBodyPart(position, angles, &v, this, bloodType);
    severPartTree(piece, partIndex[part]);
    playHitSound("limb?.wav");
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
}

// The torso piece is both the entry test and the last to fly, so a second call returns false. The
// first part goes up and to negative x; each later one keeps that speed in a new random direction.
bool CMech::blowOutLeftSide() {
    if (!hasPart(kPartTorso3)) {
        return false;
    }
    explode(getBoneWorldPos(classBone[kBoneLUpperArm]), 10.0f);
    CVector v{randomFloat(-30.0f, -10.0f), randomFloat(10.0f, 30.0f), randomFloat(-10.0f, 10.0f)};
    partFlies(randomInt(0, 1) == 0 ? kPartLArm : kPartLForearm, v);
    turn(v);
    partFlies(kPartLShoulder, v);
    turn(v);
    partFlies(kPartGranade, v);
    turn(v);
    partFlies(kPartTorso3, v);
    return true;
}

// Mirrors the left side with positive x, and throws kPartLight where the other throws
// kPartGranade.
bool CMech::blowOutRightSide() {
    if (!hasPart(kPartTorso1)) {
        return false;
    }
    explode(getBoneWorldPos(classBone[kBoneRUpperArm]), 10.0f);
    CVector v{randomFloat(10.0f, 30.0f), randomFloat(10.0f, 30.0f), randomFloat(-10.0f, 10.0f)};
    partFlies(randomInt(0, 1) == 0 ? kPartRArm : kPartRForearm, v);
    turn(v);
    partFlies(kPartRShoulder, v);
    turn(v);
    partFlies(kPartLight, v);
    turn(v);
    partFlies(kPartTorso1, v);
    return true;
}

CVector CMech::blastPoint() {
    CVector local{0.0f, 0.0f, 0.0f};
    if (classBone[kBoneSpine1] >= 0) {
        motion.getBoneOrigin(local, classBone[kBoneSpine1]);
    }
    // The offset is in the mech's own space, so the blast point turns with the mech. Without the
    // spine bone it is measured from the model's origin.
    local = local + CVector{0.0f, -1.1f, -0.85f};
    CVector world;
    return localToWorld(world, local);
}

bool CMech::blowOutHull() {
    if (!hasPart(kPartTorso2)) {
        return false;
    }
    explode(blastPoint(), 10.0f);
    const bool falling = currentState() == kStateDyingFall;
    // These ranges set the hatch's course, thrown toward positive z when the mech is already
    // falling. The parts after it inherit just the speed, since turn picks a new direction before
    // each.
    CVector v{randomFloat(-10.0f, 10.0f), randomFloat(20.0f, 35.0f),
              falling ? randomFloat(10.0f, 20.0f) : randomFloat(-20.0f, 10.0f)};
    partFlies(kPartHatch, v);
    const auto next = [&](const int32_t part) {
        turn(v);
        partFlies(part, v);
    };
    // v is turned even when the roll fails. At 0.05 about one lower leg part in twenty flies by
    // itself, while both thighs are always thrown.
    const auto maybe = [&](const int32_t part) {
        turn(v);
        if (randomChance(kLegPartChance)) {
            partFlies(part, v);
        }
    };
    const auto ankleBlast = [&](const int32_t guard, const float size) {
        CVector point;
        CVector direction;
        stumpPoint(guard, &point, &direction);
        explode(point, size);
    };
    next(kPartHead);
    next(kPartTankCanister2);
    next(kPartTankCanister1);
    maybe(kPartRFoot);
    maybe(kPartRAnkleGuard);
    ankleBlast(kPartRAnkleGuard, 15.0f);
    maybe(kPartRAnkle);
    maybe(randomInt(0, 1) == 0 ? kPartRShin2 : kPartRShin1);
    maybe(kPartRKnee);
    ankleBlast(kPartRAnkleGuard, 5.0f);
    next(kPartRThigh);
    maybe(kPartLFoot);
    maybe(kPartLAnkleGuard);
    ankleBlast(kPartLAnkleGuard, 5.0f);
    maybe(kPartLAnkle);
    maybe(randomInt(0, 1) == 0 ? kPartLShin2 : kPartLShin1);
    maybe(kPartLKnee);
    next(kPartLThigh);
    next(kPartTorso1);
    return true;
}

void CMech::deathExplosion() {
    // Set even when there is no fire system to show the blast, so the flag means the explosion was
    // asked for, not seen.
    deathBlastDone = 1;
    explode(blastPoint(), 20.0f);
}
