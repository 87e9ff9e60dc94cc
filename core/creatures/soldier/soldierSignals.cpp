// The soldier's disposition, awareness, timers, motion signals, grenade throws and weapon search.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/effects/fire.h"
#include "core/game/sound.h"
#include "core/props/weapon.h"
#include "core/world/set.h"
#include "support/random.h"

#include <cmath>

namespace {

constexpr float kWeaponSearchRadius = 25.0f;
constexpr int32_t kMaxListedActors = 512;
constexpr int32_t kMaxWeaponCandidates = 10;
constexpr float kWeaponHeightReach = 3.0f;
constexpr int32_t kPurposeSameWeaponTarget = 9;
constexpr int32_t kCarryTypeTwoHanded = 8;

// The disposition table, tested in order; the rows with a rule of their own have score 0 here.
enum ERule { kFixed, kSoldier, kRiddenFriend, kMech, kHeroine };
struct SDisposition {
    const char* className;
    // What a kFixed row returns, and what the other rules return for their friendly outcome; the
    // next field holds their hostile one.
    int32_t score;
    int32_t otherwise;
    ERule rule;
};
// Order counts, since the first class that matches decides the rule. An actor that matches no row
// scores 0.
constexpr SDisposition kDispositions[] = {
    {"CQueen", -50, 0, kFixed},          {"CMaraisreq", -60, 0, kFixed},      {"CMutate", -60, 0, kFixed},
    {"CNest", 100, 0, kFixed},           {"CSoldier", 100, -80, kSoldier},    {"CDaemite", 100, -60, kRiddenFriend},
    {"CBatCreature", -60, 0, kFixed},    {"CDaemWar", 100, -70, kRiddenFriend}, {"CMech", 100, -100, kMech},
    {"CThule", 100, 0, kFixed},          {"CMauler", 100, 0, kFixed},         {"CGemini", 100, 0, kFixed},
    {"CVampire", -60, 0, kFixed},        {"CMainCharacter", 100, -90, kHeroine},
};

bool isGunTypeOneOf(const CGun* const gun, std::initializer_list<int32_t> types) {
    for (const int32_t t : types) {
        if (gun->gunType == t) {
            return true;
        }
    }
    return false;
}

bool matchesWeaponFilter(const CBraskActor* actor);
// The search callback is handed just the actor, so the wanted class reaches it through this
// variable, which seekWeapon() sets before each search.
const char* gWeaponFilter = "CWeapon";
bool matchesWeaponFilter(const CBraskActor* const actor) {
    return actorIsA(actor, gWeaponFilter);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Whom the soldier likes

int32_t CSoldier::dispositionToward(CBraskActor* const actor) {
    for (const SDisposition& row : kDispositions) {
        if (!actorIsA(actor, row.className)) {
            continue;
        }
        switch (row.rule) {
            case kFixed:
                return row.score;
            case kSoldier: {
                const CCharacter* const other = castActor<CCharacter>(actor);
                const bool otherControlled = other != nullptr && other->whoIsControllingMe != nullptr;
                // A free soldier scores a controlled one -80. Free towards free, and controlled
                // towards any soldier, gives 100. A failed cast counts as not controlled.
                return otherControlled && whoIsControllingMe == nullptr ? row.otherwise : row.score;
            }
            case kRiddenFriend:
                // The soldier's own control decides here, not the actor's: towards a CDaemite a
                // controlled soldier gives 100, a free one -60.
                return whoIsControllingMe != nullptr ? row.score : row.otherwise;
            case kMech: {
                const CEnemy* const mech = castActor<CEnemy>(actor);
                return mech != nullptr && mech->aiInControl != 0 ? row.score : row.otherwise;
            }
            case kHeroine: {
                const CMainCharacter* const heroine = castActor<CMainCharacter>(actor);
                if (heroine == nullptr || heroine->heroType == kHeroHeroine || heroine->heroType == kHeroHeroineAlt) {
                    return row.otherwise;
                }
                return row.score;
            }
        }
    }
    return 0;
}

bool CSoldier::isUnawareOf(CBraskActor* const actor) {
    const int32_t state = currentState();
    // Stalkers, and soldiers in the states from latched (332) to burst (336), are never unaware of
    // anyone; the others are left to CEnemy.
    if (soldierType == kTypeStalker || (state >= 332 && state <= 336)) {
        return false;
    }
    return CEnemy::isUnawareOf(actor);
}

void CSoldier::reactToHeroGrab(const int32_t mode) {
    guard(mode, 0);
}

SXform* CSoldier::getHandMatrix(SXform* const out, const int32_t hand) {
    *out = getCarryHandTransform(hand);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Timers and the motion's signals

void CSoldier::updateTimers(const float dt) {
    // These count down and stop at 0: 0.3 less a dt of 0.5 gives 0, not -0.2. fmax also turns a
    // NaN into 0, so such a value can't stick.
    for (float* const timer : {&controlledSeverTimer, &stalkerDropTimer, &stalkerFlinchTimer, &grenadeCooldown,
                               &hurtTimer, &allyCountTimer, &searchTimer, &ambushTimer, &feedTimer,
                               &resistTimer}) {
        *timer = std::fmax(*timer - dt, 0.0f);
    }
    // The hand-to-hand, jet and explosive timers.
    countMotionTimers(dt);
    sinceLastSever += dt;
    sinceWeaponDropped += dt;
    updateAiTimers(dt);
}

void CSoldier::advanceMotion(const float dt) {
    if (motion.getMotionList() == nullptr || !std::isfinite(dt)) {
        return;
    }
    // Taken before playing, so signals raised in this step are handled with the state he had at
    // its start, even if an earlier one changed it. releaseGrenade() compares it with the throw
    // state.
    const int32_t state = currentState();
    motion.playFor(dt, [this, state](const int32_t signal) { handleMotionSignal(signal, state); });
}

void CSoldier::handleMotionSignal(const int32_t signal, const int32_t state) {
    switch (signal) {
        case 2: {
            CBraskActor* const target = targetObject;
            if (target == nullptr) {
                return;
            }
            // The object has a carrier already. Just the destination is dropped here; seekWeapon()
            // clears targetObject when it next sees the carrier.
            if (target->getCarrier() != nullptr) {
                destination = nonePoint();
                return;
            }
            // Cleared before the checks below, so a gun refused as two-handed, or for want of a
            // usable hand, also stops being his target.
            targetObject = nullptr;
            destination = nonePoint();
            const CGun* const gun = castActor<CGun>(target);
            if (gun != nullptr && target->getCarryType() == kCarryTypeTwoHanded) {
                return;
            }
            // A hand whose bone the model lacks cannot take it.
            if (rightHand >= 0 && rightHand < numCarryHands && carryHands != nullptr &&
                carryHands[rightHand].bone >= 0 && carryHands[rightHand].bone < motion.boneCount) {
                pickupObjectNow(rightHand, target, 0.2f, nullptr);
            }
            return;
        }
        case 3:
            recentlyHit = 0;
            stalkerDropTimer = randomFloat(10.0f, 20.0f);
            return;
        case 12:
            releaseGrenade(state);
            return;
        case 2010:
            // Readies a grenade: the kPartGrenade2 part is hidden in preference to kPartGrenade1,
            // and kPartGrenade3 is shown even when he has neither. releaseGrenade() hides it
            // again.
            if (!hasPart(kPartGrenade3)) {
                if (hasPart(kPartGrenade2)) {
                    motion.setPartStatus(soldierParts[kPartGrenade2], 0);
                } else if (hasPart(kPartGrenade1)) {
                    motion.setPartStatus(soldierParts[kPartGrenade1], 0);
                }
                if (soldierParts[kPartGrenade3] >= 0) {
                    motion.setPartStatus(soldierParts[kPartGrenade3], 1);
                }
            }
            return;
        // 2011 draws the knife and 2012 sheathes it. Each switches one part off and the other on,
        // so the two aren't shown together, and sets the goal that follows.
        case 2011:
            motion.setPartStatus(soldierParts[kPartKnifeSheathed], 0);
            motion.setPartStatus(soldierParts[kPartKnifeDrawn], 1);
            goal = kGoalRelaxed;
            return;
        case 2012:
            motion.setPartStatus(soldierParts[kPartKnifeSheathed], 1);
            motion.setPartStatus(soldierParts[kPartKnifeDrawn], 0);
            goal = kGoalPickupWeapon;
            return;
        case 2013:
            // The y part adds to the speed he already has, while the z part is stored as a size: a
            // leapVelocity.z of -4 gives 4.
            velocity.y += leapVelocity.y;
            leapVector.z = std::fabs(leapVelocity.z);
            return;
        case 2014:
            gSound.killSfx(extraSoundHandle);
            extraSoundHandle = playSound("swing?.wav");
            return;
        case 2015:
            for (const int32_t slot :
                 {kPartHead2, kPartHead3, kPartEyewear, kPartMoustache, kPartGoatee, kPartHead1, kPartHeadBone}) {
                motion.setPartStatus(soldierParts[slot], 0);
            }
            return;
        // Replaces his velocity with a random one, up to 10 upwards and up to 6 either way on x
        // and z, then goes on as the default case does.
        case 3000:
            velocity.y = randomFloat(0.0f, 10.0f);
            velocity.x = randomFloat(-6.0f, 6.0f);
            velocity.z = randomFloat(-6.0f, 6.0f);
            handleFootstepEvent(signal);
            return;
        default:
            handleFootstepEvent(signal);
            return;
    }
}

// Runs on signal 12 with two outcomes. A controlled soldier with no armed grenade flings away what
// his right hand holds; otherwise a grenade is thrown, but just in the throw state. Without a
// victim neither happens.
void CSoldier::releaseGrenade(const int32_t state) {
    if (victimInfo.victim == nullptr) {
        return;
    }
    const bool handValid = rightHand >= 0 && rightHand < numCarryHands && carryHands != nullptr;
    // tossGrenade() sets grenadeArmed, which takes a controlled soldier past this branch to a real
    // throw.
    if (whoIsControllingMe != nullptr && grenadeArmed == 0) {
        if (handValid && carryHands[rightHand].carried != nullptr) {
            if (CGun* const gun = castActor<CGun>(carryHands[rightHand].carried)) {
                gun->ammoCount = 0;
            }
            const CVector away = {0.0f, 10.0f, 45.0f};
            releaseHand(rightHand, &away);
        }
        return;
    }
    if (state != kStateThrow) {
        return;
    }
    SDamageInfo hit;
    hit.damageType = kDamageBullet;
    hit.amount = 100.0f;
    hit.bloodFactor = 0.4f;
    hit.severChance = 1.0f;
    hit.source = this;
    CVector start;
    localToWorld(start, grenadeReleasePoint);
    const bool diseased = soldierType == kTypeDiseased;
    // The chance is drawn for the diseased alone: about one of their throws in ten gets a fuse of
    // 0.1. The rest, and those of other soldiers, get 3.0.
    const float fuse = diseased && randomChance(0.1f) ? 0.1f : 3.0f;
    if (gFire != nullptr) {
        gFire->createGrenade(start, grenadeVelocity, &hit, fuse, diseased ? 1 : 0);
    }
    --grenadeCount;
    motion.setPartStatus(soldierParts[kPartGrenade3], 0);
    grenadeArmed = 0;
}

// ---------------------------------------------------------------------------------------------
// The event command and the weapon search

void CSoldier::tossGrenade(CCharacter* const target) {
    if (target == nullptr) {
        return;
    }
    // releaseGrenade() does nothing without a victim, so the target is entered here. This happens
    // before the decision below, and a refusal doesn't undo it.
    victimInfo.victim = target;
    victimInfo.sightState = 1;
    victimInfo.distance = (target->position - position).length();
    grenadeCooldown = 0.0f;
    if (grenadeCount < 1) {
        grenadeCount = 1;
    }
    // The script forces the throw, with full bias.
    if (decideGrenadeThrow(1.0f, true)) {
        requestState(kStateThrow);
        grenadeArmed = 1;
    }
}

// Answers 1 when there is nothing to go for, 2 when he has reached the target and 3 while a path
// to it exists. The work spans several calls: one picks targetObject, later ones check that it is
// still free and reachable, and give it up if not.
int32_t CSoldier::seekWeapon(const char* const classFilter) {
    const bool handValid = rightHand >= 0 && rightHand < numCarryHands && carryHands != nullptr;
    if (!hasPart(kPartRHand) || !handValid || carryHands[rightHand].carried != nullptr) {
        return 1;
    }
    if (targetObject != nullptr) {
        if (targetObject->getCarrier() != nullptr) {
            targetObject = nullptr;
            return 1;
        }
        if (isAtDestination(arrivalTolerance(), 4.0f)) {
            return 2;
        }
        pathRequest.start = position;
        pathRequest.destination = targetObject->position;
        if (pathRequest.getNextWaypoint() >= 0) {
            return 3;
        }
        targetObject = nullptr;
        return 1;
    }

    // One buffer shared by all soldiers, so its entries hold just for this search, from 0 up to
    // found.
    static CBraskActor* listed[kMaxListedActors];
    gWeaponFilter = classFilter != nullptr ? classFilter : "CWeapon";
    const int32_t found =
        gSet != nullptr
            ? gSet->findActorsInSphere(position, kWeaponSearchRadius, listed, kMaxListedActors, matchesWeaponFilter)
            : 0;
    CGun* candidates[kMaxWeaponCandidates];
    int32_t count = 0;
    for (int32_t i = 0; i < found && count < kMaxWeaponCandidates; ++i) {
        CGun* const gun = castActor<CGun>(listed[i]);
        // The cast drops whatever else a wider classFilter let through. The height test is a
        // negated <=, so a difference of exactly 3.0 passes while a NaN is rejected.
        if (gun == nullptr || gun->getCarrier() != nullptr || isGunTypeOneOf(gun, {6, 12, 15, 30, 31}) ||
            !(std::fabs(gun->position.y - position.y) <= kWeaponHeightReach)) {
            continue;
        }
        // checkAllies() isn't passed the gun, so each candidate stands in targetObject during the
        // test. The member must be cleared after the loop, or the last one tested would remain his
        // target.
        targetObject = gun;
        if (checkAllies(kPurposeSameWeaponTarget, "CSoldier") == 0) {
            candidates[count++] = gun;
        }
    }
    targetObject = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        CGun* const gun = candidates[i];
        // Passed over because the handler of signal 2 would refuse to pick it up.
        if (gun->getCarryType() == kCarryTypeTwoHanded) {
            continue;
        }
        const float factor = CGun::isSmallArmType(gun->gunType) ? 1.0f : CGun::isRifleType(gun->gunType) ? 2.0f : 3.0f;
        const float weighed = (gun->position - position).length() / factor;
        if (!(weighed < 1.0e36f)) {
            continue;
        }
        pathRequest.start = position;
        pathRequest.destination = gun->position;
        if (pathRequest.getNextWaypoint() >= 0) {
            targetObject = gun;
        }
    }
    return targetObject != nullptr ? 3 : 1;
}
