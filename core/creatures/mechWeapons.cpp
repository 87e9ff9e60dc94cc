// The mech's four weapons: aiming each bone within its limits, firing, reloading, the chaingun's
// spin and the arm sounds, and the control block turned into motion and fire.
#include "core/creatures/mech.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/anim/dmodel.h"
#include "core/characters/enemyNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/effects/fire.h"
#include "core/effects/grenade.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/scratchQuery.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>

namespace {

using M = CMech;

// Distances here are compared squared, so 15 is tested as 225 and no square root is needed.
constexpr float kNoGrenadeWithin = 15.0f;
constexpr float kGrenadeScatter = 1.5f;
constexpr float kGrenadeMinSpeed = 15.0f;
constexpr float kGrenadeMaxSpeed = 60.0f;
constexpr float kGrenadeMinTime = 1.0f;
constexpr float kGrenadeMaxTime = 4.0f;
// In radians, about 80 degrees: the steepest lob the solver may choose.
constexpr float kGrenadeMaxPitch = 1.3963f;
constexpr float kArcNearAim = 2.0f;
constexpr float kArcFarFromMech = 10.0f;
constexpr float kRocketNearest = 15.0f;
constexpr float kAllyNear = 15.0f;
constexpr float kBoxRaise = 0.3f;
constexpr int32_t kRumbleChaingun = 15;
constexpr int32_t kRumbleGrenade = 16;
constexpr int32_t kRumbleRocket = 18;
constexpr float kSettled = 0.01f;
// Spin is in revolutions per minute, so these are gains and losses per second. Half a second of
// trigger adds 150, which takes 2.5 seconds to run down again.
constexpr float kSpinUp = 300.0f;
constexpr float kSpinDown = 60.0f;
// Radians per second, about 67.5 degrees. The pitch limits below are about 50 degrees one way and
// 60 the other.
constexpr float kDrivenTurnRate = 1.1781f;
constexpr float kGunPitchRate = 2.5f;
constexpr float kGunPitchLowest = -0.8727f;
constexpr float kGunPitchHighest = 1.0472f;
constexpr float kTossAhead = 50.0f;
constexpr float kTossShortening = 1.5f;
constexpr float kTossLeastDistance = 0.1f;
// Up to 22.5 degrees either way, rolled separately for pitch and yaw.
constexpr float kShellSpread = kPi / 8.0f;

struct SMuzzleRow {
    int32_t bone;
    int32_t count;
    CVector points[10];
};
// Indexed by weapon kind, so the rows must stay in that order. The counts 6, 10 and 3 must also
// match the wrap-around of the barrel, tube and muzzle counters in fireWeapon. Points past a row's
// count are zero filler.
const SMuzzleRow kMuzzles[M::kWeaponCount] = {
    {M::kBoneLHand,
     6,
     {{0.2556f, 0.3202f, 5.8089f},
      {0.0656f, 0.1530f, 5.8089f},
      {-0.4331f, -0.0634f, 5.8089f},
      {-0.2090f, -0.4444f, 5.8089f},
      {0.2555f, -0.4444f, 5.8089f},
      {0.4703f, -0.0633f, 5.8089f}}},
    {M::kBoneRForearm,
     10,
     {{1.6093f, 0.7338f, 2.1776f},
      {0.6135f, 0.7338f, 2.2728f},
      {0.6135f, -0.1472f, 2.1775f},
      {1.6093f, -0.1472f, 2.1775f},
      {1.1120f, 0.3014f, 2.1776f},
      {0.6781f, 0.7338f, 2.1776f},
      {-1.6740f, 0.7338f, 2.1776f},
      {-1.6740f, -0.1472f, 2.1775f},
      {-0.6781f, -0.1472f, 2.1775f},
      {-1.1755f, 0.3014f, 2.1776f}}},
    {M::kBoneGrenade, 3, {{0.2186f, 0.4689f, 1.7986f}, {0.1193f, -0.0774f, 1.8064f}, {0.0602f, -0.6208f, 1.7779f}}},
    {M::kBoneLight, 1, {{0.7517f, 1.1834f, 0.7133f}}},
};

// The shared damage record of the grenades.
SDamageInfo grenadeRecord(CBraskActor* const mech) {
    // Source and owner are both the mech, which lets takeDamage recognise its own grenade and
    // ignore it.
    SDamageInfo hit;
    hit.damageType = kDamageBullet;
    hit.amount = 100.0f;
    hit.bloodFactor = 0.4f;
    hit.severChance = 1.0f;
    hit.source = mech;
    hit.owner = mech;
    return hit;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Points on the model

SSkinVertex CMech::muzzlePoint(const int32_t kind) const {
    // Returns a point bound to one bone at full weight, for worldPointOf to place. An unknown kind
    // gives a default point with its first bone set to the left hand.
    SMechWeapon blank;
    SSkinVertex point = blank.soundPoint;
    if (kind < 0 || kind >= kWeaponCount) {
        point.influences[0].bone = classBone[kBoneLHand];
        return point;
    }
    const SMuzzleRow& row = kMuzzles[kind];
    int32_t index = 0;
    if (kind == kChaingun) {
        index = chaingunBarrel;
    } else if (kind == kRocketPod) {
        index = rocketTube;
    } else if (kind == kGrenadeLauncher) {
        index = grenadeMuzzle;
    }
    // Keeps a counter that is out of range from reading past the filled points of the row.
    index = std::clamp(index, 0, row.count - 1);
    point.count = 1;
    point.influences[0].bone = classBone[row.bone];
    point.influences[0].weight = 1.0f;
    point.influences[0].position = row.points[index];
    return point;
}

CVector CMech::worldPointOf(const SSkinVertex& point) {
    CVector model{0.0f, 0.0f, 0.0f};
    const int32_t count = std::clamp(point.count, 0, static_cast<int32_t>(kMaxInfluences));
    for (int32_t i = 0; i < count; ++i) {
        const SVertBone& influence = point.influences[i];
        // A bone the model lacks adds nothing, and the other weights are not scaled up to make
        // good. If no influence is usable, the result is the mech's own origin.
        if (influence.bone < 0 || influence.bone >= motion.boneCount) {
            continue;
        }
        CVector at;
        transformPoint(at, influence.position, *motion.getBoneMatrix(influence.bone));
        model = model + at * influence.weight;
    }
    CVector world;
    return localToWorld(world, model);
}

// ---------------------------------------------------------------------------------------------
// Aiming

CBoundingBox3D CMech::weaponLimits(const int32_t w) const {
    // The box starts as the single point 0, so the rest pose is always within limits: pitch limits
    // of 0.2 and 0.5 give 0 to 0.5. Adding corners also means either limit of a pair may be the
    // larger. x holds pitch and y yaw, as aimBoneAt expects.
    CBoundingBox3D box{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const SMechWeapon& weapon = weapons[w];
    box.addPoint(CVector{weapon.pitchLimitB, weapon.yawLimitA, 0.0f});
    box.addPoint(CVector{weapon.pitchLimitA, weapon.yawLimitB, 0.0f});
    return box;
}

// Takes the point from world to mech space, then to the parent bone's space, and measures pitch
// and yaw against the +z axis there. out is written only on success, so a refused aim leaves the
// caller's rotation as it was.
bool CMech::aimBoneAt(SQuat& out, const int32_t bone, const int32_t, const CVector& worldPoint,
                      const CBoundingBox3D& limits) {
    if (bone < 0 || bone >= motion.boneCount || !isFinite(worldPoint)) {
        return false;
    }
    CVector local;
    worldToLocal(local, worldPoint);
    const int32_t parent = motion.getBoneParent(bone);
    if (parent >= 0) {
        const SXform toParent = inverse(*motion.getBoneMatrix(parent));
        CVector inParent;
        transformPoint(inParent, local, toParent);
        local = inParent;
    }
    CVector target;
    directionToAngles(target, local);
    CVector rest;
    directionToAngles(rest, CVector{0.0f, 0.0f, 1.0f});
    // The difference is wrapped because angles jump at half a turn: 3.0 less -3.0 is 6.0, which is
    // really about -0.28.
    const float pitch = wrapAngle(target.x - rest.x);
    const float yaw = wrapAngle(target.y - rest.y);
    // Phrased as a negated range test so that a NaN angle is refused.
    if (!(pitch >= limits.min.x && pitch <= limits.max.x && yaw >= limits.min.y && yaw <= limits.max.y)) {
        return false;
    }
    out = quatMultiply(quatFromAngles(CVector{pitch, yaw, 0.0f}), quatInvert(quatFromAngles(rest)));
    return true;
}

bool CMech::alliesNearPoint(const CVector& point) const {
    for (CEnemy* const ally : allies) {
        // The first null ends the list; entries after a gap are not looked at.
        if (ally == nullptr) {
            break;
        }
        if (isLiveActor(ally) && ally->deathState() == 0 &&
            distanceSquared(ally->position, point) <= kAllyNear * kAllyNear) {
            return true;
        }
    }
    return false;
}

// aimPoint must already hold this target's aim, as the path is tested along it. aimWeapon sets it
// before calling.
bool CMech::rocketClearShot(const float targetDistanceSquared, const CVector& targetPosition) {
    if (!(targetDistanceSquared > kRocketNearest * kRocketNearest) || alliesNearPoint(targetPosition)) {
        return false;
    }
    if (gSet == nullptr) {
        return true;
    }
    const CVector tube = worldPointOf(muzzlePoint(kRocketPod));
    CScratchQuery query;
    query->purpose = kPurposeProjectile;
    query->setSegment(tube, aimPoint);
    query->ignoreActor(this);
    // The target is not ignored here, so striking it counts as a hit like any other. An obstacle
    // does not rule the shot out by itself: the rocket may burst on it if that is at least 15 from
    // the mech and not near an ally.
    if (!gSet->collide(*query)) {
        return true;
    }
    const CVector hit = query->hitPoint;
    return distanceSquared(hit, position) >= kRocketNearest * kRocketNearest && !alliesNearPoint(hit);
}

// Works through shared fields, not just its result: launchPoint and launchVelocity for grenades,
// aimPoint and targetRotation for the rest. These can change even when it returns false, and each
// call overwrites what the previous target left.
bool CMech::aimWeapon(const int32_t w, CBraskActor* const target) {
    if (target == nullptr || !isLiveActor(target) || w < 0 || w >= kWeaponCount) {
        return false;
    }
    SMechWeapon& weapon = weapons[w];
    // Grenades need no arm movement and are not held back by the reload here; fireWeapon makes
    // that check.
    if (weapon.kind == kGrenadeLauncher) {
        if (!(distanceSquared(target->position, position) > kNoGrenadeWithin * kNoGrenadeWithin)) {
            return false;
        }
        launchPoint = worldPointOf(muzzlePoint(kGrenadeLauncher));
        CVector aim = goal == kGoalAttackExplosive ? victimInfo.lastKnownPosition : target->position;
        // The scatter is rolled anew on each call and is part of the aim from here on, so the
        // landing test below compares against the scattered point.
        aim.x += randomFloat(-kGrenadeScatter, kGrenadeScatter);
        aim.z += randomFloat(-kGrenadeScatter, kGrenadeScatter);
        const float gravity = gGame != nullptr ? gGame->gravity : 0.0f;
        CVector velocity;
        float flight = 0.0f;
        if (!solveBallisticAim(aim - launchPoint, kGrenadeMinSpeed, kGrenadeMaxSpeed, kGrenadeMinTime, kGrenadeMaxTime,
                               0.0f, kGrenadeMaxPitch, -gravity, &velocity, &flight) ||
            !isFinite(velocity) || !std::isfinite(flight)) {
            return false;
        }
        // Stored before the arc is tested, so a blocked lob still replaces the old velocity. Only
        // the return value tells whether the path is clear.
        launchVelocity = velocity;
        if (gSet == nullptr) {
            return true;
        }
        CScratchQuery query;
        query->purpose = kPurposeProjectile;
        query->ignoreAllActors();
        // Actors are ignored, so this tests the lob against the surroundings alone, and the flight
        // is cut a little short of its end.
        query->setArc(launchPoint, launchVelocity, CVector{0.0f, -gravity, 0.0f}, flight - kArcShortening);
        if (!gSet->collide(*query)) {
            return true;
        }
        const CVector hit = query->hitPoint;
        // Hitting something within 2 of the aim counts as landing there. It must also be at least
        // 10 from the mech, so that a lob caught by something close by is refused.
        return distanceSquared(hit, aim) <= kArcNearAim * kArcNearAim &&
               distanceSquared(hit, position) >= kArcFarFromMech * kArcFarFromMech;
    }

    if (weapon.reloadTimer > 0.0f) {
        return false;
    }
    CVector points[kMaxCreatureTargetPoints];
    int32_t count = std::clamp(target->getTargetPoints(points), 0, kMaxCreatureTargetPoints);
    if (count == 0) {
        const CBoundingBox3D& box = target->box;
        // With no target points, aim at the middle of the box raised by 0.3 of its height: for a
        // box from 0 to 10 that is 5 + 3 = 8.
        points[0] = CVector{(box.min.x + box.max.x) * 0.5f,
                            (box.min.y + box.max.y) * 0.5f + (box.max.y - box.min.y) * kBoxRaise,
                            (box.min.z + box.max.z) * 0.5f};
        count = 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        target->localToWorld(aimPoint, points[i]);
    }
    SQuat rotation;
    if (!aimBoneAt(rotation, weapon.soundPoint.influences[0].bone, w, aimPoint, weaponLimits(w))) {
        return false;
    }
    // Set before the line of fire is tested, so the arm keeps following a target behind cover
    // while the shot is withheld. weaponUpkeep does the actual turning.
    weapon.targetRotation = rotation;
    if (weapon.kind == kChaingun && gSet != nullptr) {
        const CVector barrel = worldPointOf(muzzlePoint(kChaingun));
        CScratchQuery query;
        query->purpose = kPurposeProjectile;
        query->setSegment(barrel, aimPoint);
        query->ignoreActor(this);
        // Unlike the rocket test, the target is ignored too, so any hit means something stands in
        // between.
        query->ignoreActor(target);
        if (gSet->collide(*query)) {
            return false;
        }
    }
    if (weapon.kind == kRocketPod && !rocketClearShot(distanceSquared(target->position, position), target->position)) {
        return false;
    }
    return true;
}

// Each weapon is lost with the part that carries it, and the chaingun also needs full spin.
// Reloading is not looked at here, so true does not yet mean a shot will leave.
bool CMech::canFireWeapon(const int32_t w) const {
    if (w < 0 || w >= kWeaponCount) {
        return false;
    }
    const SMechWeapon& weapon = weapons[w];
    bool carried = false;
    switch (weapon.kind) {
        case kChaingun:
            carried = chaingunSpin >= kFullSpin && hasPart(kPartLForearm);
            break;
        case kRocketPod:
            carried = hasPart(kPartRForearm);
            break;
        case kGrenadeLauncher:
            carried = hasPart(kPartGranade);
            break;
        case kCattleProd:
            carried = hasPart(kPartLight);
            break;
        default:
            break;
    }
    return carried && weapon.refireTimer <= 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Firing

void CMech::mechMuzzleFlash(const CVector& muzzle, const CVector& direction) {
    if (gFire == nullptr) {
        return;
    }
    CVector facing;
    directionToAngles(facing, direction);
    CMatrix orientation;
    orientation.setAngles(facing);
    gFire->createMuzzleFlash(muzzle, orientation, nullptr);
    const int32_t hand = classBone[kBoneLHand];
    // The flash is already made by now; without a left hand bone just the shell is left out.
    if (hand < 0) {
        return;
    }
    CVector shell;
    transformPoint(shell, CVector{-0.6453f, 0.2690f, -0.0509f}, *motion.getBoneMatrix(hand));
    CMatrix spread;
    spread.setAngles(CVector{randomFloat(-kShellSpread, kShellSpread), randomFloat(-kShellSpread, kShellSpread), 0.0f});
    CVector turned;
    spread.transform(turned, shell);
    CVector velocity;
    rotation.transform(velocity, turned);
    gFire->createShell(position, angles, velocity, getKeyFramedModel("bullet.smf"));
}

bool CMech::grenadeTossPlayer() {
    launchPoint = worldPointOf(muzzlePoint(kGrenadeLauncher));
    CVector aim;
    CCharacter* const victim = victimInfo.victim;
    CVector victimLocal{1.0f, 0.0f, 0.0f};
    if (victim != nullptr && isLiveActor(victim)) {
        worldToLocal(victimLocal, victim->position);
    }
    if (victim != nullptr && isLiveActor(victim) && std::atan2(victimLocal.x, victimLocal.z) == 0.0f) {
        aim = victim->position;
    } else {
        // Aims 50 ahead along the torso, at the height of the mech's origin: a yaw of 0 gives (0,
        // 0, 50) in mech space.
        const float s = std::sin(torsoYaw);
        const float c = std::cos(torsoYaw);
        localToWorld(aim, CVector{kTossAhead * s, 0.0f, kTossAhead * c});
    }
    const float gravity = gGame != nullptr ? gGame->gravity : 0.0f;
    const float dx = aim.x - launchPoint.x;
    const float dz = aim.z - launchPoint.z;
    const float dy = aim.y - launchPoint.y;
    const float d = std::sqrt(dx * dx + dz * dz) - kTossShortening;
    CVector velocity{0.0f, 0.0f, 0.0f};
    bool solved = false;
    // d must exceed dy to keep the root real, and exceed 0.1 to keep the division below sound.
    if (gravity > 0.0f && std::isfinite(d) && d > std::max(dy, kTossLeastDistance)) {
        // With equal rise and run, covering d takes d / v seconds, and solving for height dy gives
        // this v. Take gravity 10, dy 0 and a true distance of 21.5: d is 20, v is 10 and the
        // horizontal speed 10.75, so after 2 seconds the grenade is 21.5 away at height 0.
        // Shortening d thus flattens the throw slightly without moving where it lands.
        const float v = d * std::sqrt(gravity / (2.0f * (d - dy)));
        velocity = CVector{dx * v / d, v, dz * v / d};
        solved = isFinite(velocity);
    }
    if (!solved && gravity > 0.0f) {
        // A toss the 45 degree rule cannot make: the general solver, or none at all.
        solved = solveBallisticAim(aim - launchPoint, kGrenadeMinSpeed, kGrenadeMaxSpeed, kGrenadeMinTime,
                                   kGrenadeMaxTime, 0.0f, kGrenadeMaxPitch, -gravity, &velocity, nullptr) &&
                 isFinite(velocity);
    }
    if (!solved) {
        return false;
    }
    launchVelocity = velocity;
    return true;
}

// The checks come first and the round is spent after them, so a refused shot costs nothing.
// Grenades use the launchPoint and launchVelocity left by the last aim or toss; the other weapons
// fire along the pose of their bone.
void CMech::fireWeapon(const int32_t w) {
    if (w < 0 || w >= kWeaponCount) {
        return;
    }
    SMechWeapon& weapon = weapons[w];
    if (weapon.reloadTimer > 0.0f || !canFireWeapon(w)) {
        return;
    }
    // A driven toss is worked out first: one without a finite solution spends nothing.
    if (weapon.kind == kGrenadeLauncher) {
        if (isDriven()) {
            if (!grenadeTossPlayer()) {
                return;
            }
        } else if (!isFinite(launchVelocity)) {
            return;
        }
    }
    // Reaching 0 is what makes weaponUpkeep start the reload.
    weapon.rounds -= 1;
    // fireRate is shots per second: 10 gives a wait of 0.1 seconds, and 0 or less gives none.
    weapon.refireTimer = weapon.fireRate > 0.0f ? 1.0f / weapon.fireRate : 0.0f;

    switch (weapon.kind) {
        case kChaingun:
            // Advanced before muzzlePoint is read below, so the shot leaves from the new barrel: 0
            // goes to 1, 5 back to 0. A grenade differs, as its launchPoint was worked out before
            // its counter moved.
            chaingunBarrel = (chaingunBarrel + 1) % 6;
            break;
        case kRocketPod:
            rocketTube = (rocketTube + 1) % 10;
            break;
        case kGrenadeLauncher:
            grenadeMuzzle = (grenadeMuzzle + 1) % 3;
            break;
        default:
            break;
    }
    if (isPlayersMech()) {
        // Indexed by weapon kind, so the order is chaingun, rocket, grenade; the range test keeps
        // the prod from reading past the end.
        static constexpr int32_t kRumbles[] = {kRumbleChaingun, kRumbleRocket, kRumbleGrenade};
        if (weapon.kind >= kChaingun && weapon.kind <= kGrenadeLauncher) {
            gHeroineRumble(kRumbles[weapon.kind], 0, 0.0f, 0.0f);
        }
    }

    // The chaingun's entry is null because chaingunSpinUpkeep supplies its noise as a loop; the
    // test below keeps that null from being played.
    static constexpr const char* kFireSounds[] = {nullptr, "rocket2-single.wav", "mech-grenade-launcher.wav",
                                                  "cattle-prod.wav"};
    if (weapon.kind > kChaingun && weapon.kind < kWeaponCount) {
        gSound.playAt(this, kFireSounds[weapon.kind], worldPointOf(weapon.soundPoint));
    }

    if (weapon.kind == kGrenadeLauncher) {
        if (gFire != nullptr) {
            const SDamageInfo hit = grenadeRecord(this);
            gFire->createGrenade(launchPoint, launchVelocity, &hit, kGrenadeFuse, 0);
        }
        return;
    }

    const SSkinVertex muzzleRecord = muzzlePoint(weapon.kind);
    const CVector muzzle = worldPointOf(muzzleRecord);
    CVector direction{0.0f, 0.0f, 0.0f};
    const int32_t bone = muzzleRecord.influences[0].bone;
    if (bone >= 0 && bone < motion.boneCount) {
        CVector inModel;
        // The bullet goes where the bone points now, not at aimPoint, so firing while the arm is
        // still turning shoots wide.
        rotateVector(*motion.getBoneMatrix(bone), inModel, CVector{0.0f, 0.0f, 1.0f});
        rotation.transform(direction, inModel);
        const float length = direction.length();
        direction = length > 0.0f ? direction * (1.0f / length) : CVector{0.0f, 0.0f, 0.0f};
    }
    SDamageInfo hit;
    hit.amount = randomFloat(weapon.minDamage, weapon.maxDamage);
    hit.damageCode = weapon.damageCode;
    hit.damageType = weapon.damageType;
    hit.severChance = weapon.dismemberChance;
    hit.bloodFactor = 0.4f;
    // The length matters as well as the direction: when such a hit tears a part off a mech,
    // takeDamage passes this on as the part's velocity, here a speed of 10.
    hit.direction = direction * 10.0f;
    hit.source = this;
    hit.owner = this;
    if (gFire != nullptr) {
        gFire->createBullet(muzzle, direction, hit);
    }
    if (weapon.kind == kChaingun) {
        mechMuzzleFlash(muzzle, direction);
    }
}

// ---------------------------------------------------------------------------------------------
// Upkeep

void CMech::weaponUpkeep(const float dt) {
    const bool alive = deathState() == 0;
    // Stops before the cattle prod, which therefore neither reloads nor turns here.
    for (int32_t w = 0; w < kCattleProd; ++w) {
        SMechWeapon& weapon = weapons[w];
        if (weapon.reloadTimer > 0.0f) {
            weapon.targetRotation = weapon.restRotation;
        } else if (weapon.rounds < 1) {
            // The reload plays no sound.
            weapon.reloadTimer = weapon.reloadTime;
            weapon.rounds = weapon.magazine;
        }
        // A dead mech still has its reloads kept up, but its arms stop turning and their sounds
        // are left alone.
        if (!alive) {
            continue;
        }
        // Tested again because a reload may have begun a few lines above, after the first test had
        // already passed.
        if (weapon.reloadTimer > 0.0f || weapon.rounds == 0) {
            weapon.targetRotation = weapon.restRotation;
        }
        // A turn either way counts: the arm lowers as well as rises.
        const float change = std::fabs(weapon.targetRotation.w) - std::fabs(weapon.currentRotation.w);
        const bool settled = std::fabs(change) <= kSettled;
        if (w == kChaingun) {
            if (settled) {
                stopSound(kSoundGunRotate);
                // The flag remembers that a turn was under way, so the lock sound plays once when
                // the arm stops and not on every settled pass.
                if (gunTurning != 0) {
                    gunTurning = 0;
                    playOnce(kSoundGunLock, "mech-gun-rotate-lock.wav");
                }
            } else {
                stopSound(kSoundGunLock);
                keepPlaying(kSoundGunRotate, "mech-gun-rotate.wav");
                gunTurning = 1;
            }
        } else if (w == kRocketPod) {
            if (settled) {
                stopSound(kSoundArmUp);
                stopSound(kSoundArmDown);
                if (armRising != 0) {
                    armRising = 0;
                    playOnce(kSoundArmUpLock, "rocketarm-up-lock.wav");
                } else if (armLowering != 0) {
                    armLowering = 0;
                    playOnce(kSoundArmDownLock, "rocketarm-down-lock.wav");
                }
            } else {
                stopSound(kSoundArmUpLock);
                stopSound(kSoundArmDownLock);
                // A larger w means a smaller angle, so moving back toward no rotation is what
                // counts as rising.
                if (std::fabs(weapon.targetRotation.w) > std::fabs(weapon.currentRotation.w)) {
                    stopSound(kSoundArmDown);
                    keepPlaying(kSoundArmUp, "rocketarm-up.wav");
                    armRising = 1;
                    armLowering = 0;
                } else {
                    stopSound(kSoundArmUp);
                    keepPlaying(kSoundArmDown, "rocketarm-down.wav");
                    armRising = 0;
                    armLowering = 1;
                }
            }
        }
        // Comes after the sounds, which are chosen from the pose before this step. It runs when
        // settled too, closing the last small gap.
        quatTurnToward(weapon.currentRotation, weapon.targetRotation, weapon.turnRate * dt);
    }
}

void CMech::chaingunSpinUpkeep(const float dt) {
    const bool held = controls.buttons[kButtonChaingun].state == 1;
    const float before = chaingunSpin;
    // Reloading slows the barrels even with the trigger held, so they must reach full spin again
    // before canFireWeapon allows a shot.
    if (!held || weapons[kChaingun].reloadTimer > 0.0f) {
        chaingunSpin = std::max(chaingunSpin - kSpinDown * dt, 0.0f);
    } else {
        chaingunSpin = std::min(chaingunSpin + kSpinUp * dt, kFullSpin);
    }
    if (!std::isfinite(chaingunSpin)) {
        chaingunSpin = 0.0f;
    }
    const bool rose = chaingunSpin > before;
    // Full spin must be tested first: held at the limit the spin no longer rises, and the next
    // branch would take it for slowing down. At rest no branch is taken, so the end sound is left
    // to finish.
    if (chaingunSpin >= kFullSpin) {
        stopSound(kSoundChaingunStart);
        stopSound(kSoundChaingunEnd);
        keepPlaying(kSoundChaingunLoop, "chaingun-loop.wav");
    } else if (!rose && chaingunSpin > 0.0f) {
        stopSound(kSoundChaingunStart);
        stopSound(kSoundChaingunLoop);
        playOnce(kSoundChaingunEnd, "chaingun-end.wav");
    } else if (rose) {
        stopSound(kSoundChaingunEnd);
        stopSound(kSoundChaingunLoop);
        playOnce(kSoundChaingunStart, "chaingun-start.wav");
    }
    // Turns revolutions per minute into radians: 60 for one second is 60 * pi / 30, one full
    // circle.
    const float turned = chaingunAngle + chaingunSpin * dt * kPi / 30.0f;
    chaingunAngle = std::isfinite(turned) ? wrapAngle(turned) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Controls

void CMech::applyControls(const float dt) {
    int32_t code = stickDirection(1);
    if (isDriven()) {
        // This is the most the mech may turn in this step, in radians, not a rate per second; both
        // torso and legs are held to it.
        turnRate = dt * kDrivenTurnRate;
        viewPitch = std::clamp(viewPitch + dt * kGunPitchRate * controls.look, kGunPitchLowest, kGunPitchHighest);
        // Tested after the clamp, which lets NaN through.
        if (!std::isfinite(viewPitch) || controls.buttons[kButtonGunReset].state == 1) {
            viewPitch = 0.0f;
        }
        torsoTargetYaw += controls.turn * turnRate;
        if (!std::isfinite(torsoTargetYaw)) {
            torsoTargetYaw = 0.0f;
        }
        decayWhileSteering();
        // With the stick at rest the legs stay put, and steering moves the torso alone.
        if (controls.forward == 0.0f && controls.strafe == 0.0f) {
            code = 0;
        } else {
            // The legs turn toward the stick's heading as seen from the torso, and the torso gives
            // back the same angle, so the guns keep pointing the same way. Driving straight ahead
            // with the torso at 0.3 and a turnRate of 0.02, the legs take 0.02 and the torso drops
            // to 0.28.
            const float legs = clampAngle(std::atan2(controls.strafe, controls.forward) + torsoTargetYaw, turnRate);
            yawDelta = legs;
            torsoTargetYaw -= legs;
            // A driven mech walks in every stick direction; the back gait below is reached only by
            // an undriven one.
            code = 3;
        }
        lookForVictim(dt);
        CBraskActor* const victim = victimInfo.victim;
        CBraskActor* const second = secondary();
        // The rocket gets first choice of the victim. If it can take the victim, the chaingun is
        // aimed at the second target alone, so two enemies can be engaged at once; otherwise the
        // chaingun tries the victim first as well. Either target may be null, which aimWeapon
        // refuses.
        const bool rocketOnVictim = victim != nullptr && aimWeapon(kRocketPod, victim);
        if (!rocketOnVictim) {
            aimWeapon(kRocketPod, second);
        }
        if (rocketOnVictim) {
            aimWeapon(kChaingun, second);
        } else if (!aimWeapon(kChaingun, victim)) {
            aimWeapon(kChaingun, second);
        }
        if (!aimWeapon(kGrenadeLauncher, victim)) {
            aimWeapon(kGrenadeLauncher, second);
        }
    }

    // A stick code not listed below leaves the desired state as it was.
    int32_t wanted = desiredState;
    if (code == 0) {
        wanted = kStateStand;
    } else if (code == 1 || code == 2 || code == 3) {
        wanted = kStateWalk;
    } else if (code == 7) {
        wanted = kStateBackGait;
    }
    desiredState = wanted;

    // This button is not cleared, so holding it keeps firing at the weapon's own rate once the
    // spin is full.
    if (controls.buttons[kButtonChaingun].state == 1) {
        fireWeapon(kChaingun);
    }
    const bool rocket = controls.buttons[kButtonRocket].state == 1;
    // Cleared whether or not the shot is possible, so one press gives at most one rocket, and a
    // press during a reload is not saved up. The grenade button works the same way.
    controls.buttons[kButtonRocket].state = 0;
    if (rocket) {
        fireWeapon(kRocketPod);
    }
    const bool grenade = controls.buttons[kButtonGrenade].state == 1;
    controls.buttons[kButtonGrenade].state = 0;
    if (grenade) {
        fireWeapon(kGrenadeLauncher);
    }
    requestDesiredState();
}
