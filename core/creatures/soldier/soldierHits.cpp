// A hit on a soldier: its direction and quadrant, his reaction, knock-back, what he drops.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/creatureNames.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/bodyPart.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>
#include <initializer_list>

namespace {

// Kit that flies off neither bleeds nor hides with the gore setting.
constexpr int32_t kNoBlood = 0;

constexpr int32_t kReactionHat = 192;
constexpr int32_t kReactionCrouchedFront = 207;
constexpr int32_t kReactionCrouchedBack = 208;
constexpr int32_t kFlinchFirst = 187;
constexpr int32_t kFlinchLast = 191;

constexpr float kStalkerKnockDownChance = 0.25f;
constexpr float kKnockBackDropChance = 0.3f;

constexpr float kLiveGrenadeDamage = 100.0f;
constexpr float kLiveGrenadeBlood = 0.4f;
constexpr float kLiveGrenadeFuse = 3.0f;

constexpr int32_t kSpineSprayCount = 20;

// The reactions of one quadrant: controlled, flying, head, left arm, right arm, right leg, left
// leg, other part, knocked down. The arm of the hit side has a front and a back value.
struct SQuadrantReactions {
    int32_t controlled;
    int32_t flying;
    int32_t head;
    int32_t leftArm;
    int32_t leftArmBack;
    int32_t rightArm;
    int32_t rightArmBack;
    int32_t rightLeg;
    int32_t leftLeg;
    int32_t other;
    int32_t knockedDown;
};

// By EHitQuadrant.
constexpr SQuadrantReactions kReactions[] = {
    {209, 124, 197, 193, 193, 194, 194, 202, 201, 203, 213},
    {211, 126, 199, 193, 195, 205, 205, 205, 201, 205, 221},
    {212, 127, 200, 206, 206, 194, 196, 202, 206, 206, 225},
    {210, 125, 198, 195, 195, 196, 196, 202, 201, 204, 217},
};

// The heading change that brings the quadrant's middle onto the source.
constexpr float kQuadrantMiddle[] = {kPi, -kHalfPi, kHalfPi, 0.0f};

float finiteOrZero(const float value) {
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Where a blow came from

CVector CSoldier::hitDirection(const SDamageInfo& hit) const {
    // With a source, the result is its position in the soldier's own space, so positive z is in
    // front of him. Without one, the hit point is used unconverted.
    CVector local = hit.hitPoint;
    if (hit.source != nullptr) {
        worldToLocal(local, hit.source->position);
    }
    return local;
}

// A heading that is not a number becomes 0, which hitQuadrant reads as a hit from the front.
float CSoldier::hitAngle(const CVector& direction) {
    CVector turned;
    directionToAngles(turned, direction);
    return std::isfinite(turned.y) ? turned.y : 0.0f;
}

// Expects a heading between minus pi and pi. The back lies at both ends of that range, hence the
// two-sided test; a value exactly on kBackAngle still counts as a side, and one exactly on
// kSideAngle does too.
int32_t CSoldier::hitQuadrant(const float angle) {
    if (angle < -kBackAngle || angle > kBackAngle) {
        return kQuadrantBack;
    }
    if (angle <= -kSideAngle) {
        return kQuadrantLeft;
    }
    if (angle >= kSideAngle) {
        return kQuadrantRight;
    }
    return kQuadrantFront;
}

// ---------------------------------------------------------------------------------------------
// Reactions

int32_t CSoldier::chooseHitReaction(SDamageInfo& hit, const int32_t state, const bool hatOn) {
    const CVector direction = hitDirection(hit);
    const float angle = hitAngle(direction);
    const int32_t type = hit.damageType;
    const int32_t kind = hit.damageCode;

    bool knockedDown = type == kDamageKnockDown || type == kDamageCrush || type == kDamageSlam ||
                       kind == kDamageCodeKnockBack || kind == kDamageCodeBurst || type == kDamageBlast;
    // An uncontrolled stalker in stance 2 goes down from one ordinary hit in four.
    if (!knockedDown && soldierType == kTypeStalker && whoIsControllingMe == nullptr && stance == 2) {
        knockedDown = randomChance(kStalkerKnockDownChance);
    }
    if (knockedDown) {
        // The swing under way counts as ended.
        attackSerial = newDamageSerial();
        // Slams, bursts and plain knock-downs throw him over without this push.
        if (type == kDamageCrush || kind == kDamageCodeKnockBack || type == kDamageBlast) {
            knockBack(angle, hit);
        }
    }

    const int32_t part = hit.hitPart;
    // The test for a negative part matters because an empty slot can hold -1 and would match a hit
    // that names no part.
    const bool hatHit = part >= 0 && part == soldierParts[kPartHat] && hatOn;
    // A running hurtTimer holds back ordinary reactions, but knock-downs, blades and kicks get
    // through.
    const bool allowed = !(hurtTimer > 0.0f) || knockedDown || type == kDamageBlade || type == kDamageKick;
    // Here a full reaction is ruled out, so he only flinches or reacts with his hat, and without
    // both shins he does nothing.
    if (!allowed || inClassMotionRange() || !isOnFeet(state)) {
        if (!hasPart(kPartLShin) || !hasPart(kPartRShin)) {
            return -1;
        }
        return hatHit ? kReactionHat : randomInt(kFlinchFirst, kFlinchLast);
    }

    if (hatHit) {
        return kReactionHat;
    }
    const bool fromFront = direction.z > 0.0f;
    // Comes before the table, so a crouched soldier gets one of two reactions even when he is
    // controlled or knocked down.
    if (stance == 1) {
        return fromFront ? kReactionCrouchedFront : kReactionCrouchedBack;
    }
    // The order of the tests below sets the priority: control, then flight, then knock-down, then
    // the part. A controlled soldier hit in the head from behind gets 209, not the head's 197.
    const SQuadrantReactions& row = kReactions[hitQuadrant(angle)];
    if (whoIsControllingMe != nullptr) {
        return row.controlled;
    }
    if (stance == 3) {
        return row.flying;
    }
    if (knockedDown) {
        return row.knockedDown;
    }
    // A hit that names no part matches no slot and ends at row.other.
    const auto is = [&](const std::initializer_list<int32_t> slots) {
        for (const int32_t slot : slots) {
            if (part >= 0 && part == soldierParts[slot]) {
                return true;
            }
        }
        return false;
    };
    // The hat gets this far only when hatOn is false, since a hit on a worn hat has already
    // returned.
    if (is({kPartHat, kPartHead2, kPartHead3})) {
        return row.head;
    }
    if (is({kPartLArm, kPartLForeArm, kPartLHand})) {
        // On the left side this parts the front half, 193, from the rear half, 195.
        return fromFront ? row.leftArm : row.leftArmBack;
    }
    if (is({kPartRArm, kPartRForeArm, kPartRHand})) {
        return fromFront ? row.rightArm : row.rightArmBack;
    }
    if (is({kPartRThigh, kPartRShin})) {
        return row.rightLeg;
    }
    if (is({kPartLThigh, kPartLShin})) {
        return row.leftLeg;
    }
    return row.other;
}

// Pushes the soldier away from the blow, may knock the weapon from his right hand and turns him
// toward the source. Only the knock-back code and blasts are limited to kKnockBackLimit; a crush
// keeps its full force.
void CSoldier::knockBack(const float angle, SDamageInfo& hit) {
    CVector& force = hit.direction;
    if (hit.damageCode == kDamageCodeKnockBack || hit.damageType == kDamageBlast) {
        force.x = std::fmin(std::fmax(force.x, -kKnockBackLimit), kKnockBackLimit);
        force.z = std::fmin(std::fmax(force.z, -kKnockBackLimit), kKnockBackLimit);
    }
    // A force that is not a number pushes nowhere.
    const float sideways = std::fabs(finiteOrZero(force.x));
    const float forward = std::fabs(finiteOrZero(force.z));
    const int32_t quadrant = hitQuadrant(angle);
    // The quadrant gives the sign and the force only the size: a crush with a z force of -3 pushes
    // by -3 from the front and by 3 from behind. The other axis keeps its old push.
    switch (quadrant) {
        case kQuadrantBack:
            pushVelocity.z = forward;
            break;
        case kQuadrantFront:
            pushVelocity.z = -forward;
            break;
        case kQuadrantLeft:
            pushVelocity.x = sideways;
            break;
        default:
            pushVelocity.x = -sideways;
            break;
    }
    dropWeaponChance(rightHand, kKnockBackDropChance);
    if (hit.source != nullptr && std::isfinite(angle)) {
        // A back hit at 3.0 turns him by about -0.14. One at -3.0 gives -6.14 before wrapping and
        // 0.14 after, so he takes the short way round.
        yawDelta = wrapAngle(angle - kQuadrantMiddle[quadrant]);
    }
}

// ---------------------------------------------------------------------------------------------
// What falls from the hands and the mouth

void CSoldier::dropWeaponChance(const int32_t hand, const float chance) {
    if (hand < 0 || hand >= numCarryHands || carryHands == nullptr) {
        return;
    }
    CGun* const gun = castActor<CGun>(carryHands[hand].carried);
    if (gun == nullptr) {
        return;
    }
    // A living stalker keeps his weapon whatever the chance.
    if (soldierType == kTypeStalker && hitPoints > 0.0f) {
        return;
    }
    // A controlled soldier holds on to an explosive gun until he dies.
    if (whoIsControllingMe != nullptr && deathState() == 0 && CGun::isExplosiveType(gun->gunType)) {
        return;
    }
    if (!randomChance(chance)) {
        return;
    }
    gun->stopFiring();
    // An empty gun is refilled first because the count left by refillClip is the upper bound of
    // the random ammunition it falls with.
    if (gun->ammoCount < 1) {
        gun->refillClip();
        gun->ammoCount = randomInt(1, gun->ammoCount);
    }
    releaseHand(hand, nullptr);
    sinceWeaponDropped = 0.0f;
}

// Acts only while the kPartGrenade3 part is on, and switches it off, so a second call, as when a
// struck soldier is then released, drops nothing more.
void CSoldier::dropLiveGrenade() {
    if (!hasPart(kPartGrenade3)) {
        return;
    }
    SDamageInfo grenade;
    grenade.damageType = kDamageBullet;
    grenade.amount = kLiveGrenadeDamage;
    grenade.source = this;
    grenade.bloodFactor = kLiveGrenadeBlood;
    grenade.severChance = 1.0f;
    CVector start;
    localToWorld(start, grenadeReleasePoint);
    // No speed is given, so the grenade starts at the release point without a throw.
    const CVector still = {0.0f, 0.0f, 0.0f};
    if (gFire != nullptr) {
        gFire->createGrenade(start, still, &grenade, kLiveGrenadeFuse, 0);
    }
    // The stock and the part change even when there is no gFire to create the grenade.
    grenadeCount -= 1;
    motion.setPartStatus(soldierParts[kPartGrenade3], 0);

    rememberedPoint = position;
    // Only x receives the marker; y and z keep their old values.
    destination.x = kNonePointX;
    // The allies take cover from where the grenade lies.
    dangerPoint = position;
    if (soldierType != kTypeDiseased && whoIsControllingMe == nullptr) {
        checkAllies(kAllyPurposeTakeCover, "CSoldier");
    }
    goal = kGoalTakeCover;
    coverTimer = randomFloat(4.0f, 6.0f);
}

void CSoldier::spitOutCigarette() {
    if (!hasPart(kPartCigarette)) {
        return;
    }
    const float x = randomFloat(-2.0f, 2.0f);
    const float y = randomFloat(-1.0f, 4.0f);
    const CVector velocity = {x, y, randomFloat(3.0f, 7.0f)};
    CBodyPart* const piece = spawnBodyPart(position, angles, &velocity, this, kNoBlood);
    severPartTree(piece, soldierParts[kPartCigarette]);
    if (piece != nullptr) {
        CBodyPart::launch(piece);
    }
}

// Sprays blood from the spine, along positive z when forward is set and along negative z
// otherwise.
void CSoldier::bleedFromSpine(const bool forward) {
    playHitSound("limb?.wav @ .2");
    const int32_t spine = soldierBones[kBoneSpine2];
    CVector point = position;
    // An index outside the skeleton falls back to the soldier's own position instead of reading a
    // bone that is not there.
    if (spine >= 0 && spine < motion.boneCount) {
        point = getBoneWorldPos(spine);
    }
    const float x = randomFloat(-1.0f, 1.0f);
    const float y = randomFloat(-1.0f, 1.0f);
    const float z = forward ? randomFloat(3.0f, 5.0f) : randomFloat(-5.0f, -3.0f);
    const CVector direction = {x, y, z};
    if (gGore != nullptr) {
        gGore->sprayBlood(point, direction, kSpineSprayCount, bloodType);
        gGore->spawnBloodMist(point, bloodType);
    }
}
