/*
 * Decides what a soldier does next. chooseGoal works through numbered steps in order of priority,
 * and the first step that returns a goal wins; if none does, the rule of the present goal decides
 * in the switch. Steps that return nothing still leave their mark on shared members such as
 * victimInfo, morale, holdPosFlag and the timers, which later steps and later calls read. The
 * timers are started and tested here but not counted down. resetGoalState clears the memory that
 * these steps build up.
 */
#include "core/creatures/soldier.h"

#include "core/actors/actorType.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/soldierNames.h"
#include "core/props/weapon.h"
#include "engine/CConsole.h"
#include "support/random.h"

#include <cmath>

namespace {

// This is 15 squared, compared with a squared distance so that no root is needed.
constexpr float kHeavyGunPanicSquared = 225.0f;
constexpr float kExplosiveHoldDistance = 48.0f;
constexpr float kFlyingEvadeDistance = 16.0f;
constexpr float kArrivalHeight = 3.0f;
constexpr float kFlyingArrivalHeight = 5.0f;
constexpr float kFacingDegrees = 20.0f;
constexpr float kDegree = 3.14159265358979323846f / 180.0f;

bool isHeavyGunType(const int32_t type) {
    return type == 6 || type == 12 || type == 30;
}

float distanceBetween(const CVector& a, const CVector& b) {
    return (a - b).length();
}

// Only the first hero counts, and the result can be null, so callers test it.
CCharacter* heroine() {
    return gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
}

}  // namespace

// Leaves goal, destination, victimInfo and morale alone. With allyCountTimer at 0, the next
// chooseGoal that gets as far as the ally step counts at once.
void CSoldier::resetGoalState() {
    holdingHeavyGun = 0;
    threatPoint = CVector{0.0f, 0.0f, 0.0f};
    fallenAlly = nullptr;
    fallCounted = 0;
    fallenAllyCount = 0.0f;
    liveAllyCount = 0.0f;
    allyCountTimer = 0.0f;
    searchTimer = 0.0f;
    ambushTimer = 0.0f;
    explosiveReadyTimer = 0.0f;
    searchAreaStart = 0.0f;
    for (CVector& seen : victimHistory) {
        seen = CVector{0.0f, 0.0f, 0.0f};
    }
    historyCount = 0;
    aimReady = 0;
    explosiveThrowPending = 0;
}

int32_t CSoldier::chooseGoal(const float dt) {
    // The lambda gives every step a plain return while goal is written in one place. Until it
    // returns, goal still holds the previous choice, which the comparisons and the switch below
    // rely on.
    goal = [&]() -> int32_t {
        CCharacter* const her = heroine();
        // This local copy is the victim from earlier calls until step 4 scans and reloads it, so
        // the morale step works with the older one.
        CCharacter* victim = victimInfo.victim;
        const bool flying = stance == kStanceFlying;
        const bool mutant = soldierType == kTypeDiseased;
        // A flying soldier hovers: he is there within 5 up or down.
        const float heightTolerance = flying ? kFlyingArrivalHeight : kArrivalHeight;
        const auto arrived = [&] { return isAtDestination(arrivalTolerance(), heightTolerance); };
        // Clearing the destination matters: the kGoalEvading rule waits while no point is set, and
        // an old point already reached would end the evasion at once.
        const auto evadeNow = [&] {
            destination = nonePoint();
            return static_cast<int32_t>(kGoalEvading);
        };
        const auto threatOrSelf = [&] { return victim != nullptr ? victim->position : position; };

        // 1. The stalker rushes while its stalk time runs.
        if (stalkerDropTimer > 0.0f && soldierType == kTypeStalker) {
            return kGoalAttack;
        }

        // 2. Fallen and live allies.
        if (!(allyCountTimer > 0.0f)) {
            const float fallen = static_cast<float>(checkAllies(2, "CSoldier"));
            // fallenAllyCount is a high-water mark, so the same losses are not charged twice. The
            // morale change uses the mark before it is raised: going from 2 to 3 fallen asks for
            // -0.05.
            if (fallen > fallenAllyCount) {
                recoverMorale(-0.025f * fallenAllyCount);
                fallenAllyCount = fallen;
                // The list ends at its first null entry. Of several matching allies the last one
                // is kept.
                for (CEnemy* const ally : allies) {
                    if (ally == nullptr) {
                        break;
                    }
                    const int32_t death = ally->deathState();
                    if (death == 1 || death == 2) {
                        fallenAlly = ally;
                    }
                }
                // Stays set until the kGoalComeToAssistance rule or a reset clears it; the relaxed
                // and patrol rules read it to send him to help.
                fallCounted = 1;
                // An alert that is already running keeps its remaining time.
                if (!(alertTimer > 0.0f)) {
                    alertTimer = randomFloat(20.0f, 40.0f);
                }
            }
            const float live = static_cast<float>(checkAllies(0, "CSoldier"));
            // Also a high-water mark, scaled by its old value: going from 2 to 4 live allies asks
            // for 0.4.
            if (live > liveAllyCount) {
                recoverMorale(0.2f * liveAllyCount);
                liveAllyCount = live;
            }
            allyCountTimer = randomFloat(0.5f, 1.5f);
        }

        // 3. The morale break.
        const float ceiling = courage + loyalty;
        const bool whole = bodyState == 0;
        // A wound opens this step even at full morale, but a controlled soldier, a stalker or a
        // diseased one never breaks here.
        if (!((morale >= ceiling && whole) || whoIsControllingMe != nullptr || soldierType == kTypeStalker ||
              mutant)) {
            // With courage and loyalty at 0.5 each, a morale of 0.35 gives 0.35 and a retreat.
            // Below 0.2 he panics, below 0.3 or when wounded he flees, below 0.4 he retreats, and
            // below 0.5 the allies decide between falling back and retreating. A flying soldier
            // below 0.2 flees instead of panicking.
            float r = morale / ceiling;
            // No courage and loyalty (or unreadable values) give no ratio: only a wound breaks him.
            if (!std::isfinite(r)) {
                r = 1.0f;
            }
            if (r < 0.2f && whole && !flying) {
                // Each branch returns only when the goal changes. If he already has that goal,
                // control goes on to the later steps, so the goal's own rule can notice his
                // arrival; returning every time would also clear the destination again and again.
                if (goal != kGoalPanic) {
                    setBreathingLevel(3);
                    playSpeech(kSpeechPanic);
                    holdPosFlag = 0;
                    return kGoalPanic;
                }
            } else if (r < 0.3f || !whole) {
                if (goal != kGoalFlee) {
                    playSpeech(kSpeechPanic);
                    destination = nonePoint();
                    threatPoint = threatOrSelf();
                    holdPosFlag = 0;
                    return kGoalFlee;
                }
            } else if (r < 0.4f) {
                if (goal != kGoalRetreat) {
                    playSpeech(kSpeechPanic);
                    destination = nonePoint();
                    threatPoint = threatOrSelf();
                    holdPosFlag = 0;
                    return kGoalRetreat;
                }
            } else if (r < 0.5f) {
                // A nonzero answer lets him fall back; with zero he retreats as in the band below.
                if (checkAllies(5, "CSoldier") != 0) {
                    if (goal != kGoalFallBack) {
                        playSpeech(kSpeechPanic);
                        holdPosFlag = 0;
                        destination = nonePoint();
                        return kGoalFallBack;
                    }
                } else if (goal != kGoalRetreat) {
                    playSpeech(kSpeechPanic);
                    destination = nonePoint();
                    // Without a victim the earlier threatPoint is kept here, while the other
                    // branches use his own position.
                    if (victim != nullptr) {
                        threatPoint = victim->position;
                    }
                    holdPosFlag = 0;
                    return kGoalRetreat;
                }
            }
        }

        // 4. The victim scan while the heroine is near.
        if (her != nullptr && distanceBetween(her->position, position) <= guardDistance) {
            victimInfo.sightState = chooseVictim(dt);
            victim = victimInfo.victim;
        }

        // 5. A victim in sight is shared and measured.
        const bool seen = victim != nullptr && victimInfo.sightState == 1;
        if (seen) {
            if (!mutant) {
                checkAllies(10, "CSoldier");
                if (checkAllies(15, "CSoldier") > 0) {
                    playSpeech(kSpeechHurtResponse);
                }
            }
            // The distance is refreshed only while the victim is seen, so the rules that read it
            // may get the value of an earlier call.
            victimInfo.distance = distanceBetween(victim->position, position);
        }

        // 6. The heavy gun and the hold.
        CWeapon* const weapon = getHeldWeapon(this);
        const CGun* const gun = castActor<CGun>(weapon);
        if (gun != nullptr && isHeavyGunType(gun->gunType)) {
            holdingHeavyGun = 1;
            if (her != nullptr) {
                const CVector gap = her->position - position;
                // A heroine at an offset of (9, 0, 12) gives 81 + 144 = 225 and he keeps the gun;
                // any closer and he drops it. The return must follow, because weapon still points
                // to the gun he let go.
                if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < kHeavyGunPanicSquared) {
                    holdingHeavyGun = 0;
                    dropWeaponChance(rightHand, 1.0f);
                    playSpeech(kSpeechPanic);
                    destination = nonePoint();
                    threatPoint = threatOrSelf();
                    return kGoalRetreat;
                }
            }
        } else {
            holdingHeavyGun = 0;
        }
        // Sight is not required: a known victim within 48 is enough to release the held position.
        if (gun != nullptr && CGun::isExplosiveType(gun->gunType) && victim != nullptr &&
            distanceBetween(victim->position, position) < kExplosiveHoldDistance) {
            holdPosFlag = 0;
        }
        // An unarmed soldier gives up his position, which lets the relaxed rule send him after a
        // victim he sees.
        if (weapon == nullptr) {
            holdPosFlag = 0;
        }

        // 7. What the allies called out.
        if (victim == nullptr && holdPosFlag == 0 && holdingHeavyGun == 0) {
            const int32_t kind = alertInfo.heardState;
            // A soldier who is getting away or lying in ambush ignores both kinds of call.
            const bool away = goal == kGoalFallBack || goal == kGoalFlee || goal == kGoalAmbushing ||
                              goal == kGoalRetreat;
            if (kind == 1 && !away) {
                victimInfo.sightState = 2;
                forgetPatrolRoute();
                searchTimer = randomFloat(10.0f, 20.0f);
                return kGoalSearch;
            }
            if (kind == 0 && !away && goal != kGoalComeToAssistance) {
                victimInfo.sightState = 2;
                // With a victim taken from the alert, the next call skips this step and goes to
                // the goal's own rule.
                victimInfo.victim = castActor<CCharacter>(alertInfo.actor);
                forgetPatrolRoute();
                playSpeech(kSpeechAlertResponse);
                return kGoalComeToAssistance;
            }
        }

        // 8. The goal's own rule.
        const int32_t sight = victimInfo.sightState;
        const float d = victimInfo.distance;
        // Returns -1 when there is nothing to change, so callers act only on values from 0 up.
        // Only an unarmed soldier whose bodyState is not 2 looks for a weapon, and the knife is
        // tried when the search gives neither 2 nor 3.
        const auto weaponCheck = [&]() -> int32_t {
            if (weapon == nullptr && bodyState != 2) {
                const int32_t search = seekWeapon("CWeapon");
                if (search == 2 || search == 3) {
                    return kGoalFindWeapon;
                }
                if (startKnifeMove(true)) {
                    return kGoalDrawingKnife;
                }
            }
            return -1;
        };
        // The chase and attack rules return through this before they read the victim's position,
        // which would otherwise go through a null pointer.
        const auto noVictim = [&] {
            if (gConsole != nullptr) {
                gConsole->printf("%s is chasing, but he's got no victim!", name);
            }
            return static_cast<int32_t>(kGoalRelaxed);
        };

        switch (goal) {
            case kGoalSearch: {
                const int32_t change = weaponCheck();
                if (change >= 0) {
                    return change;
                }
                if (seen) {
                    return kGoalChase;
                }
                // Having a victim in mind ends the search only for a soldier who holds his
                // position.
                return victim != nullptr && holdPosFlag != 0 ? kGoalRelaxed : kGoalSearch;
            }
            case kGoalRetreat:
                setBreathingLevel(3);
                // The goal was entered with no destination, so he keeps it until a point has been
                // set and reached. Testing arrival alone could end the retreat before it began.
                if (!isSetPoint(destination) || !arrived()) {
                    return goal;
                }
                if (!flying && !mutant) {
                    checkAllies(10, "CSoldier");
                }
                recoverMorale(0.75f);
                // Only an armed soldier on foot goes on to an ambush; its rule would end at once
                // without a weapon.
                if (flying || weapon == nullptr) {
                    return kGoalRelaxed;
                }
                ambushTimer = randomFloat(30.0f, 240.0f);
                return kGoalAmbushing;
            case kGoalRelaxed: {
                setBreathingLevel(1);
                // Without a patrol, hunting or a script victim he stays relaxed even with a victim
                // in sight, and the weapon check is not reached.
                if (!hasPatrolPattern() && !isHuntingOn() && scriptVictim == nullptr) {
                    return kGoalRelaxed;
                }
                const int32_t change = weaponCheck();
                if (change >= 0) {
                    return change;
                }
                if (seen && holdPosFlag == 0 && holdingHeavyGun == 0) {
                    forgetPatrolRoute();
                    playSpeech(kSpeechAlert);
                    return kGoalChase;
                }
                // Getting here with a seen victim means he holds his position or a heavy gun, so
                // he attacks from where he stands instead of chasing.
                if (weapon != nullptr && seen) {
                    return kGoalAttack;
                }
                if (victim != nullptr && sight == 2 && holdPosFlag == 0) {
                    return kGoalAttackExplosive;
                }
                if (fallCounted != 0 && postModeFlag == 0 && holdingHeavyGun == 0) {
                    return kGoalComeToAssistance;
                }
                if (ourPost != nullptr && postModeFlag == 0) {
                    // The post becomes the destination before the arrival test, so that the test
                    // measures the way to the post.
                    destination = ourPost->position;
                    return isAtDestination(2.0f, 3.0f) ? kGoalRelaxed : kGoalReturnToPost;
                }
                if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
                    destination = nonePoint();
                    return kGoalPatrol;
                }
                return kGoalRelaxed;
            }
            case kGoalPatrol:
                setBreathingLevel(1);
                // Any sight state but 0 starts the chase, not only a victim in plain view.
                if (sight != 0) {
                    forgetPatrolRoute();
                    playSpeech(kSpeechAlert);
                    return kGoalChase;
                }
                if (fallCounted != 0) {
                    return kGoalComeToAssistance;
                }
                return arrived() ? kGoalRelaxed : kGoalPatrol;
            case kGoalSearchArea:
                setBreathingLevel(3);
                return seen ? kGoalChase : kGoalSearchArea;
            case kGoalChase: {
                setBreathingLevel(2);
                const int32_t change = weaponCheck();
                if (change >= 0) {
                    return change;
                }
                if (victim == nullptr) {
                    return noVictim();
                }
                if (sight == 2) {
                    return kGoalAttackExplosive;
                }
                if (sight == 0) {
                    return kGoalRelaxed;
                }
                if (flying) {
                    return d < kFlyingEvadeDistance ? evadeNow() : kGoalChase;
                }
                const CVector gap = victim->position - position;
                // A victim almost straight above or below cannot be closed in on by walking: a gap
                // of (1, 7, -1) makes him evade, while (1, 4, -1) lets the chase go on.
                if (std::fabs(gap.x) < 2.0f && std::fabs(gap.z) < 2.0f && (gap.y > 6.0f || gap.y < -3.0f)) {
                    return evadeNow();
                }
                updateAttackRange();
                if (weapon != nullptr) {
                    // He closes to half the range before attacking, while the attack rule gives up
                    // only beyond the full range. With a range of 40 he attacks below 20 and
                    // chases again above 40, so he does not flip between the two at one distance.
                    if (!(d < attackRange * 0.5f)) {
                        return kGoalChase;
                    }
                    if (weapon->ammoCount > 0) {
                        return kGoalAttack;
                    }
                    // With an empty weapon he attacks only within 6 and otherwise evades.
                    return d < 6.0f ? kGoalAttack : evadeNow();
                }
                return d < attackRange ? kGoalAttack : kGoalChase;
            }
            case kGoalFallBack:
                setBreathingLevel(3);
                if (!isSetPoint(destination) || !arrived()) {
                    return goal;
                }
                if (flying && !mutant) {
                    checkAllies(10, "CSoldier");
                }
                // Falling back restores the most morale of the three withdrawals, against 0.75 for
                // a retreat and 0.5 for a flight, and it ends relaxed without an ambush.
                recoverMorale(1.0f);
                clearRememberedPoint();
                return kGoalRelaxed;
            case kGoalAttack: {
                setBreathingLevel(2);
                const int32_t change = weaponCheck();
                if (change >= 0) {
                    return change;
                }
                if (victim == nullptr) {
                    return noVictim();
                }
                if (sight == 2 && holdingHeavyGun == 0) {
                    return kGoalAttackExplosive;
                }
                if (sight == 0) {
                    return kGoalRelaxed;
                }
                if (flying) {
                    return d >= kFlyingEvadeDistance ? kGoalAttack : evadeNow();
                }
                updateAttackRange();
                if (d > attackRange && holdingHeavyGun == 0) {
                    return kGoalChase;
                }
                CVector local;
                // Turns the soldier's offset into the victim's own frame, so a yaw of 0 lies on
                // the victim's z axis, and height plays no part. An offset of (1, 0, 5) gives
                // about 11 degrees and passes the test below; (2, 0, 4) gives about 27 and does
                // not.
                victim->rotation.transformTransposed(local, position - victim->position);
                const float yaw = std::atan2(local.x, local.z);
                if (std::fabs(yaw) <= kFacingDegrees * kDegree && !(wantToEvadeTimer > 0.0f) &&
                    stance == kStanceStanding && holdingHeavyGun == 0) {
                    // The timer limits this roll to one in 4 to 6 units of time while he stays. If
                    // he evades, it is the kGoalUnEvading rule that starts the timer on his
                    // return.
                    if (randomFraction() < evasiveness && holdPosFlag == 0) {
                        return evadeNow();
                    }
                    wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                    return kGoalAttack;
                }
                // A recent hit allows a roll even while the timer runs.
                if (recentlyHit != 0 && stance != 0 && holdingHeavyGun == 0) {
                    if (randomFraction() < evasiveness) {
                        wantToEvadeTimer = 0.0f;
                        return evadeNow();
                    }
                    return kGoalAttack;
                }
                if (weapon != nullptr && weapon->ammoCount <= 0 && holdingHeavyGun == 0) {
                    if (d >= 6.0f) {
                        wantToEvadeTimer = 0.0f;
                        return evadeNow();
                    }
                    return kGoalAttack;
                }
                const float rise = victim->position.y - position.y;
                // A victim more than 6 above makes even a heavy gunner evade; one more than 3
                // below does so only without the heavy gun.
                if (rise > 6.0f || (rise < -3.0f && holdingHeavyGun == 0)) {
                    return evadeNow();
                }
                return kGoalAttack;
            }
            case kGoalEvading:
                setBreathingLevel(3);
                if (!isSetPoint(destination)) {
                    return goal;
                }
                return arrived() ? kGoalUnEvading : kGoalEvading;
            case kGoalFlee:
                setBreathingLevel(3);
                if (!isSetPoint(destination) || !arrived()) {
                    return goal;
                }
                recoverMorale(0.5f);
                if (flying || weapon == nullptr) {
                    return kGoalRelaxed;
                }
                ambushTimer = randomFloat(30.0f, 240.0f);
                return kGoalAmbushing;
            case kGoalPanic:
                return kGoalPanic;
            case kGoalAttackExplosive:
                grenadeCooldown = 0.0f;
                // The cooldown was just cleared, so it cannot hold back this decision. A refusal
                // turns into a search.
                if (decideGrenadeThrow()) {
                    return kGoalAttackExplosive;
                }
                searchTimer = randomFloat(10.0f, 20.0f);
                return kGoalSearch;
            case kGoalUnEvading:
                setBreathingLevel(2);
                // With no point set he relaxes, whereas kGoalEvading waits for one.
                if (!isSetPoint(destination)) {
                    return kGoalRelaxed;
                }
                // He need not reach the point: seeing the victim in any direction ends the return
                // early.
                if (!arrived() && !(victim != nullptr && canSee(victim, 360.0f))) {
                    return kGoalUnEvading;
                }
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                return kGoalChase;
            case kGoalPickupWeapon:
                return kGoalRelaxed;
            case kGoalFindWeapon: {
                const int32_t search = seekWeapon("CWeapon");
                // 3 keeps him looking and 2 moves on to the pickup, with the knife put away first
                // if that move starts.
                if (search == 3) {
                    return kGoalFindWeapon;
                }
                if (search == 2) {
                    return startKnifeMove(false) ? kGoalSheathingKnife : kGoalPickupWeapon;
                }
                return kGoalRelaxed;
            }
            case kGoalComeToAssistance: {
                setBreathingLevel(2);
                const int32_t change = weaponCheck();
                if (change >= 0) {
                    // Every way out of this rule clears the flag; left set, it would send him back
                    // here from the relaxed or patrol rule.
                    fallCounted = 0;
                    return change;
                }
                if (seen) {
                    clearAlert();
                    fallCounted = 0;
                    return kGoalChase;
                }
                if (!arrived()) {
                    return goal;
                }
                clearAlert();
                fallCounted = 0;
                searchAreaTimer = randomFloat(30.0f, 60.0f);
                // Keeps the full length of the search beside the timer.
                searchAreaStart = searchAreaTimer;
                clearRecentPoints();
                return kGoalSearchArea;
            }
            case kGoalReturnToPost:
                setBreathingLevel(1);
                if (seen) {
                    return kGoalChase;
                }
                return arrived() ? kGoalRelaxed : kGoalReturnToPost;
            case kGoalTakeCover:
                return coverTimer > 0.0f ? kGoalTakeCover : kGoalRelaxed;
            case kGoalAmbushing:
                // A hit or a lost weapon ends the ambush as surely as the timer. He then searches
                // from threatPoint, recorded when he fled or retreated.
                if (ambushTimer > 0.0f && recentlyHit == 0 && weapon != nullptr) {
                    return kGoalAmbushing;
                }
                destination = threatPoint;
                searchTimer = randomFloat(20.0f, 25.0f);
                return kGoalSearch;
            // Nothing in this switch ends the knife goals; within this method only the earlier
            // steps can replace them.
            case kGoalDrawingKnife:
            case kGoalSheathingKnife:
            default:
                return goal;
        }
    }();
    return goal;
}
