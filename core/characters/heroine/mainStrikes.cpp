// The heroine's melee strikes: blade sweeps, knee strikes and kicks against actors, the blade's
// sweep against the world, and the sounds and debris that go with a hit.
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/motion.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/collision.h"
#include "core/world/groundType.h"
#include "core/world/set.h"
#include "support/fatal.h"
#include "support/random.h"
#include "wincore/rumble.h"

#include <cmath>
#include <cstdio>

// Turns the movement of blades, knees and feet into damage, and each hit into sound, debris,
// rumble and bloodlust. A world sweep refreshes the blade positions, tests the blade against the
// set for sparks and marks, and then asks for the strikes of the current motion state. The strike
// methods gather nearby actors, narrow them with an exact hit test and send each victim a damage
// record, whose results are read back afterwards. Damage, sever chance and bloodlust depend on the
// attack kind, the current motion state and whether blood rage is on, so the motion must be
// current when a strike runs. Rumble goes through this replaceable pointer, which the motion-state
// rules share.
void (*gHeroineRumble)(int32_t, int32_t, float, float) = startRumble;

namespace {

// Bounds the stack arrays of both strike methods and is passed to the search as its limit.
constexpr int32_t kMaxStrikeActors = 512;
constexpr float kBladeReach = 4.0f;
constexpr float kKneeRadius = 2.0f;
constexpr float kHeroineKickRadius = 1.5f;
constexpr float kStrikeLandedTime = 2.0f;
constexpr int32_t kBladeHitStyle = 3;
constexpr int32_t kKillMove = 69;
constexpr int32_t kRumbleLimbHit = 14;
constexpr int32_t kRumbleBladeContact = 1;
constexpr int32_t kDeathStateDead = 2;
constexpr uint32_t kFaceNoMarks = 0x800;

// The multi-hit power moves spread their damage over their hits.
struct SHitDivisor {
    int32_t state;
    float divisor;
};
// Looked up by motion state, not by attack kind. An attack of kind 5 in state 21 deals 125 / 14,
// about 8.9, with each hit.
constexpr SHitDivisor kHitDivisors[] = {{14, 5.0f}, {15, 10.0f}, {18, 8.0f}, {20, 11.0f},
                                        {21, 14.0f}, {23, 12.0f}, {26, 15.0f}};

// Power moves and kill moves fill no bloodlust.
constexpr int32_t kNoBloodlustStates[] = {14, 15, 18, 20, 21, 23, 26, 84, 106, 107, 108};

bool isHardSurface(const int32_t material) {
    return material == GROUND_CONCRETE || material == GROUND_METAL || material == GROUND_WOOD ||
           material == GROUND_MARBLE || material == GROUND_BRICK;
}

// The debris a blade throws off a surface; 0 for none.
int32_t contactDebrisKind(const int32_t material) {
    switch (material) {
    case GROUND_CONCRETE:
    case GROUND_MARBLE:
    case GROUND_GRAVEL:
    case GROUND_BRICK:
    case GROUND_METAL:
        return 13;
    case GROUND_DIRT:
    case GROUND_GRASS:
    case GROUND_WOOD:
    case GROUND_MUD:
    case GROUND_LEAVES:
        return 1;
    case GROUND_WATER:
        return 17;
    case GROUND_GLASS:
        return 5;
    default:
        return 0;
    }
}

// The world point in the victim's own frame.
CVector victimLocal(const CBraskActor& victim, const CVector& world) {
    const CVector offset = {world.x - victim.position.x, world.y - victim.position.y, world.z - victim.position.z};
    CVector local;
    victim.rotation.transformTransposed(local, offset);
    return local;
}

// Asked after takeDamage, so a victim who already counts as dead by then adds no bloodlust; actors
// that are not characters never do.
bool isLivingCharacter(CBraskActor* const actor) {
    CCharacter* const character = castActor<CCharacter>(actor);
    return character != nullptr && character->deathState() != kDeathStateDead;
}

// Bloodlust comes faster on the easy difficulty and slower on the hard one.
float byDifficulty(const float gain) {
    if (gGame != nullptr && gGame->difficulty == 0) {
        return gain * 1.5f;
    }
    if (gGame != nullptr && gGame->difficulty == 2) {
        return gain * 0.5f;
    }
    return gain;
}

CVector scaled(const CVector& v, const float f) {
    return {v.x * f, v.y * f, v.z * f};
}

}  // namespace

// Gives -1 when there is no motion list or current motion. No row of the tables above has that
// number, so damage is then undivided and bloodlust is not excluded.
int32_t CMainCharacter::currentMotionState() {
    if (motion.getMotionList() == nullptr) {
        return -1;
    }
    const SMotion* const current = motion.getCurrentMotion();
    return current != nullptr ? current->state : -1;
}

bool CMainCharacter::isBloodRageOn() {
    if (heroType == kHeroMentor && gEventList != nullptr && gEventList->testCondition("mentorRage")) {
        return true;
    }
    // Blood rage is read from the view mode. Without a camera of her own, the mode requested in
    // her controls decides.
    const int32_t viewMode = camera != nullptr ? camera->viewMode : controls.viewModeRequest;
    return viewMode == kViewModeDoridOred;
}

float CMainCharacter::attackDamage(const int32_t attackKind) {
    float damage;
    switch (attackKind) {
    case 0:
    case kKillMove:
        damage = 600.0f;
        break;
    case 2:
        damage = 65.0f;
        break;
    case 3:
        damage = 85.0f;
        break;
    case 4:
        damage = 105.0f;
        break;
    case 5:
        damage = 125.0f;
        break;
    default:
        damage = 45.0f;
        break;
    }
    // Rage is applied before the hit divisor, so it raises each partial hit by the same share:
    // kind 3 in state 15 deals 85 * 1.3 / 10, or 11.05.
    if (isBloodRageOn()) {
        damage *= 1.3f;
    }
    const int32_t state = currentMotionState();
    for (const SHitDivisor& row : kHitDivisors) {
        if (row.state == state) {
            return damage / row.divisor;
        }
    }
    return damage;
}

float CMainCharacter::severChance(const int32_t attackKind) {
    if (isBloodRageOn()) {
        return randomFloat(0.7f, 1.0f);
    }
    if (attackKind == 3 || attackKind == 5) {
        return 0.6f;
    }
    return attackKind == kKillMove ? 1.0f : 0.1f;
}

float CMainCharacter::bloodFactor(const int32_t attackKind) {
    if (isBloodRageOn()) {
        return 2.0f;
    }
    return attackKind == kKillMove ? 3.0f : 1.5f;
}

void CMainCharacter::addBloodlust(const float amount) {
    const int32_t state = currentMotionState();
    for (const int32_t excluded : kNoBloodlustStates) {
        if (state == excluded) {
            return;
        }
    }
    // The meter does not fill during rage, and outside it the total is capped at kMaxBloodlust.
    if (isBloodRageOn()) {
        return;
    }
    bloodlustMeter += amount;
    if (bloodlustMeter > kMaxBloodlust) {
        bloodlustMeter = kMaxBloodlust;
    }
}

void CMainCharacter::requestStrikes() {
    strikeByState(currentMotionState());
}

// Damages every actor the blade's sweep touches, and returns whether one of them reported the blow
// as struck. It reads bladeSweeps as they stand, so updateBladeSweeps must have run for this
// frame. Blade 0 owns edge points 0 and 1, blade 1 owns 2 and 3.
bool CMainCharacter::bladeStrike(const uint8_t blade, const int32_t attackKind, const int32_t serial) {
    if (blade > 1 || gSet == nullptr) {
        return false;
    }
    // A blade without its edge points has no sweep.
    if (!trailEdgePoints[blade * 2].enabled || !trailEdgePoints[blade * 2 + 1].enabled) {
        return false;
    }
    const SBladeSweep& sweep = bladeSweeps[blade];
    // The triangle runs from her own axis at hilt height to the tip and to a point behind the
    // previous tip. That point lies back by twice the tip's last move: a tip going from x 1 to x 2
    // gives -1, so the fan spans three moves. The offsets of one unit up and one down keep it from
    // collapsing to a line when the tip hardly moves.
    const CVector a = {position.x, sweep.hilt.y, position.z};
    const CVector b = {sweep.tip.x, sweep.tip.y + 1.0f, sweep.tip.z};
    const CVector c = {sweep.tipPrev.x - 2.0f * (sweep.tip.x - sweep.tipPrev.x),
                       sweep.tipPrev.y - 2.0f * (sweep.tip.y - sweep.tipPrev.y) - 1.0f,
                       sweep.tipPrev.z - 2.0f * (sweep.tip.z - sweep.tipPrev.z)};
    CCollisionInfo query;
    query.purpose = kPurposeDamage;
    query.setTriangle(a, b, c);
    query.ignoreActor(this);

    CBraskActor* actors[kMaxStrikeActors];
    // Only a rough selection around her axis; hitTest against the triangle decides who is really
    // hit.
    const int32_t count = gSet->findActorsInSphere(a, kBladeReach, actors, kMaxStrikeActors);
    const bool rage = isBloodRageOn();
    bool stopped = false;
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const victim = actors[i];
        // One query serves all actors, so its hit part and ground type belong to the latest test
        // and must be copied before the next one.
        if (query.hasIgnoredActor(victim) || !victim->hitTest(query)) {
            continue;
        }
        SDamageInfo damage;
        damage.damageType = kDamageBlade;
        damage.serial = static_cast<uint32_t>(serial);
        damage.amount = attackDamage(attackKind);
        damage.hitStyle = kBladeHitStyle;
        damage.source = this;
        damage.hitPart = query.hitModelPart;
        damage.hitMaterial = query.hitGroundType;
        damage.bloodFactor = bloodFactor(attackKind);
        damage.severChance = severChance(attackKind);
        damage.direction = scaled(bladeTipVelocity[blade], rage ? 0.15f * 4.0f : 0.15f);
        damage.hitPoint = victimLocal(*victim, b);
        if (isActorOfType(victim, CMainCharacter::actorType.hash)) {
            damage.amount *= 0.5f;
        }
        victim->takeDamage(damage);

        // Moves the hit to the blade's tip for the debris; the ground type and normal are still
        // those of this victim's test.
        query.hitPoint = b;
        spawnContactDebris(query, blade == 0);
        playSliceSound(damage.hitMaterial, damage.severed != 0, blade);
        strikeLanded = 1;
        strikeLandedTimer = kStrikeLandedTime;
        if (damage.dealtAmount > 0.0f && isLivingCharacter(victim)) {
            // Kind 5 gives (5 + 3) * 0.25 = 2 on the normal difficulty, 3 on the easy one and 1 on
            // the hard one.
            addBloodlust(byDifficulty(static_cast<float>(attackKind + 3) * 0.25f));
        }
        if (damage.struck != 0) {
            // Only noted, not acted on: the remaining actors are still tested and damaged.
            stopped = true;
        }
    }
    return stopped;
}

void CMainCharacter::kneeStrike(const int32_t bone, const int32_t attackKind, const int32_t serial) {
    limbStrike(bone, attackKind, serial, false);
}

void CMainCharacter::kickStrike(const int32_t bone, const int32_t attackKind, const int32_t serial) {
    limbStrike(bone, attackKind, serial, true);
}

// The shared body of knee strikes and kicks. It tests a sphere at the bone, a smaller one for a
// kick than for a knee, and sends the leg's velocity along as the force.
void CMainCharacter::limbStrike(const int32_t bone, const int32_t attackKind, const int32_t serial, const bool kick) {
    // A model without the bone has no strike point.
    if (bone < 0 || bone >= motion.boneCount || gSet == nullptr) {
        return;
    }
    CVector modelPoint;
    if (kick) {
        // A kick strikes half a unit along the foot bone's own Y axis, so the offset goes through
        // the bone's matrix; a knee strikes at the bone's position itself.
        const CVector footOffset = {0.0f, 0.5f, 0.0f};
        transformPoint(modelPoint, footOffset, *motion.getBoneMatrix(bone));
    } else {
        motion.getBoneAbsolutePosition(modelPoint, bone);
    }
    CVector strikePoint;
    localToWorld(strikePoint, modelPoint);
    const float radius = kick ? kHeroineKickRadius : kKneeRadius;
    // Any bone other than the matching right one counts as the left leg and takes velocity 0.
    const bool rightLeg = bone == bodyBones[kick ? kBodyRightFoot : kBodyRightCalf];
    const CVector force = scaled(legVelocity[rightLeg ? 1 : 0], kick ? 0.1f : 0.25f);
    const bool rage = isBloodRageOn();

    CBraskActor* actors[kMaxStrikeActors];
    const int32_t count = gSet->findActorsInSphere(strikePoint, radius, actors, kMaxStrikeActors);
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const victim = actors[i];
        if (victim == this) {
            continue;
        }
        // A fresh query for each actor, so no hit data from an earlier victim can reach this
        // record.
        CCollisionInfo query;
        query.purpose = kPurposeDamage;
        query.setSphere(strikePoint, radius);
        if (!victim->hitTest(query)) {
            continue;
        }
        SDamageInfo damage;
        damage.damageType = kick ? kDamageKick : kDamageBlade;
        damage.serial = static_cast<uint32_t>(serial);
        damage.amount = attackDamage(attackKind);
        damage.source = this;
        damage.hitPart = query.hitModelPart;
        damage.hitMaterial = query.hitGroundType;
        damage.direction = force;
        damage.hitPoint = victimLocal(*victim, kick ? query.hitPoint : strikePoint);
        damage.bloodFactor = rage ? 1.5f : 1.0f;
        damage.severChance = severChance(attackKind);
        // Only a kill move still reaches a corpse.
        CCharacter* const character = castActor<CCharacter>(victim);
        if (character != nullptr && character->deathState() == kDeathStateDead && damage.severChance < 1.0f) {
            continue;
        }
        if (isActorOfType(victim, CMainCharacter::actorType.hash)) {
            damage.amount *= 0.5f;
        }
        victim->takeDamage(damage);
        strikeLanded = 1;
        strikeLandedTimer = kStrikeLandedTime;
        if (damage.dealtAmount > 0.0f && isLivingCharacter(victim)) {
            // A kick earns by its kind, 1.25 for kind 2, while a knee gives a flat 1 before the
            // difficulty is applied.
            addBloodlust(byDifficulty(kick ? static_cast<float>(attackKind + 3) * 0.25f : 1.0f));
        }

        const char* sound = nullptr;
        if (isHardSurface(damage.hitMaterial)) {
            sound = "blade-hit?.wav";
        } else if (damage.hitMaterial == GROUND_CARPET) {
            sound = "hit-cloth??.wav";
        } else if (damage.hitMaterial == GROUND_FLESH) {
            sound = "bodyhit-boot?.wav";
        }
        // Both legs and all victims share one handle, so a strike that hits a group plays one
        // sound and not a stack of them.
        if (sound != nullptr && !gSound.isPlaying(limbHitSoundHandle)) {
            char text[CSound::kPatternSize];
            std::snprintf(text, sizeof text, "%s @ 3.5", sound);
            limbHitSoundHandle = playSound(text);
        }
        if (gGame != nullptr && gGame->playerControl.character == this) {
            gHeroineRumble(kRumbleLimbHit, 0, 0.0f, 0.0f);
        }
    }
}

// Picks a sound by surface and keeps cuts and severings apart with two handles. Surfaces without a
// sound of their own leave name null and play nothing.
void CMainCharacter::playSliceSound(const int32_t material, const bool severed, int32_t) {
    const char* name = nullptr;
    float volume = 1.0f;
    if (isHardSurface(material)) {
        name = "blade-hit?.wav";
    } else if (material == GROUND_CARPET) {
        name = "hit-cloth??.wav";
        volume = 4.0f;
    } else if (material == GROUND_FLESH) {
        if (severed) {
            name = "blade-dismember??.wav";
            volume = 1.3f;
        } else {
            name = "blade-cut??.wav";
        }
    }
    int32_t* handle;
    // A severing cuts off the ordinary cut sound, even when the surface has no sound to replace
    // it. The other way round, a cut stays silent while a severing is still heard.
    if (severed) {
        gSound.stop(cutSoundHandle);
        handle = &dismemberSoundHandle;
    } else {
        if (gSound.isPlaying(dismemberSoundHandle)) {
            return;
        }
        handle = &cutSoundHandle;
    }
    if (name == nullptr || gSound.isPlaying(*handle)) {
        return;
    }
    char text[CSound::kPatternSize];
    std::snprintf(text, sizeof text, "%s @ %f", name, static_cast<double>(volume));
    debugPrintf("Slice: %s\n", text);
    *handle = gSound.play(this, text);
}

void CMainCharacter::spawnContactDebris(const CCollisionInfo& query, const bool firstBlade) {
    const int32_t material = query.hitGroundType;
    // Only the character the player controls shakes the pad, and not for carpet or for no surface
    // at all.
    if (gGame != nullptr && gGame->playerControl.character == this && material != GROUND_NONE &&
        material != GROUND_CARPET) {
        gHeroineRumble(kRumbleBladeContact, firstBlade ? 1 : 2, 0.0f, 0.0f);
    }
    const int32_t kind = contactDebrisKind(material);
    if (kind == 0 || gFire == nullptr) {
        return;
    }
    // Starts the debris 0.2 off the surface along its normal, so the pieces do not begin inside
    // it.
    const CVector origin = {query.hitPoint.x + 0.2f * query.hitNormal.x, query.hitPoint.y + 0.2f * query.hitNormal.y,
                            query.hitPoint.z + 0.2f * query.hitNormal.z};
    const int32_t count = randomInt(6, 12);
    for (int32_t i = 0; i < count; ++i) {
        const float size = randomFloat(0.02f, 0.1f);
        const float sideways = randomFloat(8.0f, 16.0f);
        // Chosen in her own frame and then rotated into the world, so the spray follows her
        // facing: the first blade throws toward her positive X, the other toward negative X, both
        // upward.
        const CVector local = {firstBlade ? sideways : -sideways, randomFloat(8.0f, 16.0f), randomFloat(-2.0f, -1.0f)};
        CVector velocity;
        rotation.transform(velocity, local);
        gFire->createDebris(&origin, &velocity, kind, size, 0, 0.5f, 0xFFFFFFFFu, 1.0f, 0);
    }
}

void CMainCharacter::bladeWorldSweep(const int32_t boneA, const int32_t boneB, const int32_t leftBlade) {
    // A missing bone ends the whole call, strikes included.
    if (boneA < 0 || boneB < 0) {
        return;
    }
    // Comes first because the strikes requested at the end read these sweeps.
    updateBladeSweeps();
    const int32_t firstEdge = leftBlade ? 0 : 2;
    CVector ends[2];
    if (edgePointWorld(firstEdge, ends[0]) && edgePointWorld(firstEdge + 1, ends[1]) && gSet != nullptr) {
        CVector d = {ends[1].x - ends[0].x, ends[1].y - ends[0].y, ends[1].z - ends[0].z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Edge points that coincide have no direction; the zero vector then leaves the segment a
        // single point and avoids a division by zero.
        d = length > 0.0f ? scaled(d, 1.0f / length) : CVector{0.0f, 0.0f, 0.0f};
        // The segment starts 3 units behind the first edge point and ends 1 beyond the second, so
        // points 4 apart give a test 8 long. A surface the blade has already passed into is still
        // met from outside.
        const CVector start = {ends[0].x - 3.0f * d.x, ends[0].y - 3.0f * d.y, ends[0].z - 3.0f * d.z};
        const CVector end = {ends[1].x + d.x, ends[1].y + d.y, ends[1].z + d.z};
        CCollisionInfo query;
        query.purpose = kPurposeDamage;
        query.setSegment(start, end);
        query.ignoreActor(this);
        // Triggers are left out so that the blade does not answer to volumes that have no surface.
        query.ignoreClass("CTrigger");
        if (gSet->collide(query)) {
            spawnContactDebris(query, leftBlade != 0);
            playSliceSound(query.hitGroundType, false, leftBlade ? 0 : 1);
            // Marks go only on the set itself, not on actors, and not on faces flagged to take
            // none. The mark is lifted off the surface by the same 0.2 as the debris.
            if (query.hitActor == nullptr && (static_cast<uint32_t>(query.hitPartFlags) & kFaceNoMarks) == 0 &&
                gGore != nullptr) {
                const CVector mark = {query.hitPoint.x + 0.2f * query.hitNormal.x,
                                      query.hitPoint.y + 0.2f * query.hitNormal.y,
                                      query.hitPoint.z + 0.2f * query.hitNormal.z};
                gGore->addSplat(mark, query.hitNormal, leftBlade ? 5 : 4);
            }
        }
    }
    // Reached whether or not the blade met the world, so a swing through open air still strikes
    // actors.
    requestStrikes();
}
