// The soldier's choice of goal and the reset of his goal state.
#include "core/creatures/soldier/soldier.h"

#include "core/actors/actorType.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/props/weapon.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>

namespace {

// The square of 15, compared with a squared distance so that no root is needed.
constexpr float kHeavyGunPanicSquared = 225.0f;
constexpr float kExplosiveHoldDistance = 48.0f;
// Nearer than this a flying soldier breaks off, both in chaseRule and in attackRule.
constexpr float kFlyingEvadeDistance = 16.0f;
constexpr float kFlyingArrivalHeight = 5.0f;
constexpr float kSoldierFacingDegrees = 20.0f;
// A step of the goal choice that leaves the decision to the next one.
constexpr int32_t kNoGoalChange = -1;

bool isHeavyGunType(const int32_t type) {
    return type == 6 || type == 12 || type == 30;
}

float distanceBetween(const CVector& a, const CVector& b) {
    return (a - b).length();
}

CCharacter* heroine() {
    // Only the first hero is considered. The result can be null, so it is tested before each use.
    return gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
}

}  // namespace

// Clears what the goal rules remember, but not the goal itself. With the ally timer at 0 the next
// pass that reaches the count makes it at once, and with both counts at 0 that first count passes
// a morale change of 0.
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
    // While decideGoal runs, goal still holds the previous choice, and the rules rely on that to
    // tell a new goal from one already under way.
    goal = decideGoal(dt);
    return goal;
}

// Asks the steps in order of urgency, and the first one to name a goal wins: the stalker's rush,
// broken morale, the heavy gun, an alert, and last the rule of the current goal. The steps also
// fill facts as they go, so moving one can leave a later one with old values.
int32_t CSoldier::decideGoal(const float dt) {
    SGoalFacts facts;
    facts.heroine = heroine();
    facts.victim = victimInfo.victim;
    facts.flying = stance == kStanceFlying;
    facts.mutant = soldierType == kTypeDiseased;

    // The stalker rushes while its stalk time runs.
    if (stalkerDropTimer > 0.0f && soldierType == kTypeStalker) {
        return kGoalAttack;
    }
    if (!(allyCountTimer > 0.0f)) {
        countAllies();
    }
    // Runs before the scan, so the threat point it stores comes from the victim known before this
    // pass.
    int32_t change = moraleBreak(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    scanForVictim(facts, dt);
    measureSeenVictim(facts);
    change = heavyGunRule(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    change = answerAlert(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    // Copied only now, because the scan and the measuring above may have changed both.
    facts.sight = victimInfo.sightState;
    facts.distance = victimInfo.distance;
    return followGoalRule(facts);
}

bool CSoldier::hasArrived(const SGoalFacts& facts) {
    // A flying soldier hovers: he is there within 5 up or down.
    return isAtDestination(arrivalTolerance(), facts.flying ? kFlyingArrivalHeight : kArrivalHeight);
}

// Clears the destination, so the evading rule waits until a point has been set and cannot mistake
// an old one for arrival.
int32_t CSoldier::evadeNow() {
    destination = nonePoint();
    return kGoalEvading;
}

CVector CSoldier::threatOrSelf(const SGoalFacts& facts) const {
    return facts.victim != nullptr ? facts.victim->position : position;
}

// Both counts are high-water marks: only a rise above the highest seen since the reset has an
// effect. Live allies going from 4 to 3 and back to 4 change nothing.
void CSoldier::countAllies() {
    const float fallen = static_cast<float>(checkAllies(2, "CSoldier"));
    if (fallen > fallenAllyCount) {
        recoverMorale(-0.025f * fallenAllyCount);
        fallenAllyCount = fallen;
        // The list ends at its first empty slot. With several dead allies the last one in the list
        // is kept as fallenAlly.
        for (CEnemy* const ally : allies) {
            if (ally == nullptr) {
                break;
            }
            const int32_t death = ally->deathState();
            if (death == 1 || death == 2) {
                fallenAlly = ally;
            }
        }
        fallCounted = 1;
        // An alert already running keeps its time.
        if (!(alertTimer > 0.0f)) {
            alertTimer = randomFloat(20.0f, 40.0f);
        }
    }
    const float live = static_cast<float>(checkAllies(0, "CSoldier"));
    if (live > liveAllyCount) {
        recoverMorale(0.2f * liveAllyCount);
        liveAllyCount = live;
    }
    // The random wait spaces the counts unevenly, so soldiers do not all count in step.
    allyCountTimer = randomFloat(0.5f, 1.5f);
}

// Turns the share of morale in courage plus loyalty into a way of giving ground. With a sum of 2,
// morale 0.3 (0.15) means panic, 0.5 (0.25) flight, 0.7 (0.35) retreat, and 0.9 (0.45) falling
// back if allies answer or retreat if not. A body that is not whole always means flight here, and
// a flying soldier flees where others panic.
int32_t CSoldier::moraleBreak(const SGoalFacts& facts) {
    const float ceiling = courage + loyalty;
    const bool whole = bodyState == 0;
    if ((morale >= ceiling && whole) || whoIsControllingMe != nullptr || soldierType == kTypeStalker ||
        facts.mutant) {
        return kNoGoalChange;
    }
    float r = morale / ceiling;
    // No courage and loyalty (or unreadable values) give no ratio: only a wound breaks him.
    if (!std::isfinite(r)) {
        r = 1.0f;
    }
    if (r < 0.2f && whole && !facts.flying) {
        // Each band acts only when its goal is new. If it acted on every pass, it would repeat the
        // speech and clear the destination again and again, and the soldier would never arrive;
        // with no change returned, the goal's own rule carries on.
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
            threatPoint = threatOrSelf(facts);
            holdPosFlag = 0;
            return kGoalFlee;
        }
    } else if (r < 0.4f) {
        if (goal != kGoalRetreat) {
            playSpeech(kSpeechPanic);
            destination = nonePoint();
            threatPoint = threatOrSelf(facts);
            holdPosFlag = 0;
            return kGoalRetreat;
        }
    } else if (r < 0.5f) {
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
            // Without a victim the old threat point is kept here, while the branches that use
            // threatOrSelf fall back on his own position.
            if (facts.victim != nullptr) {
                threatPoint = facts.victim->position;
            }
            holdPosFlag = 0;
            return kGoalRetreat;
        }
    }
    return kNoGoalChange;
}

// With no heroine, or with her beyond guardDistance, no scan is made and the previous victim and
// sight state stand. After a scan the victim is read again, since chooseVictim may have picked
// another.
void CSoldier::scanForVictim(SGoalFacts& facts, const float dt) {
    if (facts.heroine != nullptr && distanceBetween(facts.heroine->position, position) <= guardDistance) {
        victimInfo.sightState = chooseVictim(dt);
        facts.victim = victimInfo.victim;
    }
}

// Seen means a victim with sight state 1. The distance is refreshed only then, so for an unseen
// victim the rules work with the last distance measured.
void CSoldier::measureSeenVictim(SGoalFacts& facts) {
    facts.seen = facts.victim != nullptr && victimInfo.sightState == 1;
    if (!facts.seen) {
        return;
    }
    if (!facts.mutant) {
        checkAllies(10, "CSoldier");
        if (checkAllies(15, "CSoldier") > 0) {
            playSpeech(kSpeechHurtResponse);
        }
    }
    victimInfo.distance = distanceBetween(facts.victim->position, position);
}

// Stores the held weapon in facts, which the later rules read, and keeps holdingHeavyGun in line
// with it. It also lifts the order to hold position when he has no weapon, or has an explosive gun
// and the victim is within 48.
int32_t CSoldier::heavyGunRule(SGoalFacts& facts) {
    facts.weapon = getHeldWeapon(this);
    const CGun* const gun = castActor<CGun>(facts.weapon);
    if (gun != nullptr && isHeavyGunType(gun->gunType)) {
        holdingHeavyGun = 1;
        if (facts.heroine != nullptr) {
            const CVector gap = facts.heroine->position - position;
            // A gap of (9, 0, 12) gives 81 + 144 = 225 and he keeps the gun; (9, 0, 11) gives 202,
            // so he drops it and retreats.
            if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < kHeavyGunPanicSquared) {
                holdingHeavyGun = 0;
                dropWeaponChance(rightHand, 1.0f);
                playSpeech(kSpeechPanic);
                destination = nonePoint();
                threatPoint = threatOrSelf(facts);
                return kGoalRetreat;
            }
        }
    } else {
        holdingHeavyGun = 0;
    }
    if (gun != nullptr && CGun::isExplosiveType(gun->gunType) && facts.victim != nullptr &&
        distanceBetween(facts.victim->position, position) < kExplosiveHoldDistance) {
        holdPosFlag = 0;
    }
    if (facts.weapon == nullptr) {
        holdPosFlag = 0;
    }
    return kNoGoalChange;
}

// Alerts count only for a soldier with no victim, no order to hold and no heavy gun. Heard state 1
// starts a search and 0 sends him to help.
int32_t CSoldier::answerAlert(const SGoalFacts& facts) {
    if (facts.victim != nullptr || holdPosFlag != 0 || holdingHeavyGun != 0) {
        return kNoGoalChange;
    }
    const int32_t kind = alertInfo.heardState;
    // A soldier already giving ground or lying in ambush is not called away by an alert.
    const bool away =
        goal == kGoalFallBack || goal == kGoalFlee || goal == kGoalAmbushing || goal == kGoalRetreat;
    if (kind == 1 && !away) {
        victimInfo.sightState = 2;
        forgetPatrolRoute();
        searchTimer = randomFloat(10.0f, 20.0f);
        return kGoalSearch;
    }
    // The extra test keeps a soldier who is already on his way from starting over.
    if (kind == 0 && !away && goal != kGoalComeToAssistance) {
        victimInfo.sightState = 2;
        // Once this actor is his victim, the test at the top ends the method early, so the same
        // alert is not answered again.
        victimInfo.victim = castActor<CCharacter>(alertInfo.actor);
        forgetPatrolRoute();
        playSpeech(kSpeechAlertResponse);
        return kGoalComeToAssistance;
    }
    return kNoGoalChange;
}

// Sends an unarmed soldier after a weapon when seekWeapon answers 2 or 3, otherwise to his knife
// if that move can start. With bodyState 2 he tries neither.
int32_t CSoldier::weaponCheck(const SGoalFacts& facts) {
    if (facts.weapon == nullptr && bodyState != 2) {
        const int32_t search = seekWeapon("CWeapon");
        if (search == 2 || search == 3) {
            return kGoalFindWeapon;
        }
        if (startKnifeMove(true)) {
            return kGoalDrawingKnife;
        }
    }
    return kNoGoalChange;
}

// When this returns no change the victim is not null; chaseRule and attackRule use the pointer
// without testing it again.
int32_t CSoldier::engageCheck(const SGoalFacts& facts) {
    setBreathingLevel(2);
    const int32_t change = weaponCheck(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    if (facts.victim == nullptr) {
        if (gConsole != nullptr) {
            gConsole->printf("%s is chasing, but he's got no victim!", name);
        }
        return kGoalRelaxed;
    }
    return kNoGoalChange;
}

// The last step, one rule per goal; returning the same goal means carrying on. For goals that move
// him, an unset destination means no point has been chosen yet, so the rule waits and does not
// test for arrival.
int32_t CSoldier::followGoalRule(const SGoalFacts& facts) {
    switch (goal) {
        case kGoalSearch:
            return searchRule(facts);
        case kGoalRetreat:
            setBreathingLevel(3);
            if (!isSetPoint(destination) || !hasArrived(facts)) {
                return goal;
            }
            if (!facts.flying && !facts.mutant) {
                checkAllies(10, "CSoldier");
            }
            // Morale is what moraleBreak tests, so if it stayed in the same band on arrival he
            // would be driven off again on the next pass. Retreat, falling back and flight each
            // pass their own amount.
            recoverMorale(0.75f);
            return ambushOrRelax(facts);
        case kGoalRelaxed:
            return relaxedRule(facts);
        case kGoalPatrol:
            setBreathingLevel(1);
            // Any sight but 0 starts the chase, even 2; chaseRule then turns that into the
            // explosive attack.
            if (facts.sight != 0) {
                forgetPatrolRoute();
                playSpeech(kSpeechAlert);
                return kGoalChase;
            }
            if (fallCounted != 0) {
                return kGoalComeToAssistance;
            }
            return hasArrived(facts) ? kGoalRelaxed : kGoalPatrol;
        case kGoalSearchArea:
            setBreathingLevel(3);
            return facts.seen ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
            return chaseRule(facts);
        case kGoalFallBack:
            setBreathingLevel(3);
            if (!isSetPoint(destination) || !hasArrived(facts)) {
                return goal;
            }
            if (facts.flying && !facts.mutant) {
                checkAllies(10, "CSoldier");
            }
            recoverMorale(1.0f);
            clearRememberedPoint();
            return kGoalRelaxed;
        case kGoalAttack:
            return attackRule(facts);
        case kGoalEvading:
            setBreathingLevel(3);
            if (!isSetPoint(destination)) {
                return goal;
            }
            return hasArrived(facts) ? kGoalUnEvading : kGoalEvading;
        case kGoalFlee:
            setBreathingLevel(3);
            if (!isSetPoint(destination) || !hasArrived(facts)) {
                return goal;
            }
            recoverMorale(0.5f);
            return ambushOrRelax(facts);
        case kGoalPanic:
            return kGoalPanic;
        case kGoalAttackExplosive:
            grenadeCooldown = 0.0f;
            // He stays on this goal for as long as a throw is agreed to, and otherwise searches.
            if (decideGrenadeThrow()) {
                return kGoalAttackExplosive;
            }
            searchTimer = randomFloat(10.0f, 20.0f);
            return kGoalSearch;
        case kGoalUnEvading:
            setBreathingLevel(2);
            if (!isSetPoint(destination)) {
                return kGoalRelaxed;
            }
            // He stops on arrival, or sooner if he can see the victim in any direction.
            if (!hasArrived(facts) && !(facts.victim != nullptr && canSee(facts.victim, 360.0f))) {
                return kGoalUnEvading;
            }
            // While this runs, attackRule's facing test cannot send him straight back into
            // evading.
            wantToEvadeTimer = randomFloat(4.0f, 6.0f);
            return kGoalChase;
        case kGoalPickupWeapon:
            return kGoalRelaxed;
        case kGoalFindWeapon:
            return findWeaponRule();
        case kGoalComeToAssistance:
            return comeToAssistanceRule(facts);
        case kGoalReturnToPost:
            setBreathingLevel(1);
            if (facts.seen) {
                return kGoalChase;
            }
            return hasArrived(facts) ? kGoalRelaxed : kGoalReturnToPost;
        case kGoalTakeCover:
            return coverTimer > 0.0f ? kGoalTakeCover : kGoalRelaxed;
        case kGoalAmbushing:
            // The ambush ends when its time is up, when he is hit or when he has no weapon; he
            // then searches toward the remembered threat point.
            if (ambushTimer > 0.0f && recentlyHit == 0 && facts.weapon != nullptr) {
                return kGoalAmbushing;
            }
            destination = threatPoint;
            searchTimer = randomFloat(20.0f, 25.0f);
            return kGoalSearch;
        // These goals have no end here: they last until an earlier step of decideGoal or code
        // elsewhere changes the goal.
        case kGoalDrawingKnife:
        case kGoalSheathingKnife:
        default:
            return goal;
    }
}

// Only an armed soldier on foot lies in ambush after giving ground.
int32_t CSoldier::ambushOrRelax(const SGoalFacts& facts) {
    if (facts.flying || facts.weapon == nullptr) {
        return kGoalRelaxed;
    }
    ambushTimer = randomFloat(30.0f, 240.0f);
    return kGoalAmbushing;
}

int32_t CSoldier::searchRule(const SGoalFacts& facts) {
    const int32_t change = weaponCheck(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    if (facts.seen) {
        return kGoalChase;
    }
    // A soldier ordered to hold does not go looking for a victim he cannot see.
    return facts.victim != nullptr && holdPosFlag != 0 ? kGoalRelaxed : kGoalSearch;
}

// The order of the tests is the priority: weapon, seen victim, hidden victim, fallen ally, post,
// patrol. A soldier with a post therefore does not reach the patrol test unless postModeFlag is
// set.
int32_t CSoldier::relaxedRule(const SGoalFacts& facts) {
    setBreathingLevel(1);
    // With no patrol, no hunting and no scripted victim he stays relaxed, even with a victim in
    // sight.
    if (!hasPatrolPattern() && !isHuntingOn() && scriptVictim == nullptr) {
        return kGoalRelaxed;
    }
    const int32_t change = weaponCheck(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    if (facts.seen && holdPosFlag == 0 && holdingHeavyGun == 0) {
        forgetPatrolRoute();
        playSpeech(kSpeechAlert);
        return kGoalChase;
    }
    // Reached with a seen victim only when he must hold position or has a heavy gun: he attacks
    // and does not give chase.
    if (facts.weapon != nullptr && facts.seen) {
        return kGoalAttack;
    }
    if (facts.victim != nullptr && facts.sight == 2 && holdPosFlag == 0) {
        return kGoalAttackExplosive;
    }
    if (fallCounted != 0 && postModeFlag == 0 && holdingHeavyGun == 0) {
        return kGoalComeToAssistance;
    }
    if (ourPost != nullptr && postModeFlag == 0) {
        // Set before the test, because isAtDestination measures against it.
        destination = ourPost->position;
        return isAtDestination(2.0f, 3.0f) ? kGoalRelaxed : kGoalReturnToPost;
    }
    if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
        destination = nonePoint();
        return kGoalPatrol;
    }
    return kGoalRelaxed;
}

// Closes in until he may attack. The current goal becomes an attack, an evasion or, if the victim
// is lost from sight, relaxed; a flying soldier either keeps chasing or evades.
int32_t CSoldier::chaseRule(const SGoalFacts& facts) {
    const int32_t change = engageCheck(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    CCharacter* const victim = facts.victim;
    const int32_t sight = facts.sight;
    if (sight == 2) {
        return kGoalAttackExplosive;
    }
    if (sight == 0) {
        return kGoalRelaxed;
    }
    const float d = facts.distance;
    if (facts.flying) {
        return d < kFlyingEvadeDistance ? evadeNow() : kGoalChase;
    }
    const CVector gap = victim->position - position;
    // The victim is almost straight above or below, for example at (1, 7, 1) from him, so walking
    // closer would not help.
    if (std::fabs(gap.x) < 2.0f && std::fabs(gap.z) < 2.0f && (gap.y > 6.0f || gap.y < -3.0f)) {
        return evadeNow();
    }
    updateAttackRange();
    if (facts.weapon != nullptr) {
        // With a weapon he closes to half the range, while attackRule resumes the chase only
        // beyond the full range. With a range of 40 he attacks under 20 and chases again over 40,
        // so he does not flicker between the two goals.
        if (!(d < attackRange * 0.5f)) {
            return kGoalChase;
        }
        if (facts.weapon->ammoCount > 0) {
            return kGoalAttack;
        }
        // With an empty weapon he still attacks within 6, and farther off he evades.
        return d < 6.0f ? kGoalAttack : evadeNow();
    }
    return d < attackRange ? kGoalAttack : kGoalChase;
}

// Decides whether he keeps attacking, and the first test that applies settles it. Holding a heavy
// gun switches off most of the ways out, including the grenade, the chase and evading when faced
// or hit.
int32_t CSoldier::attackRule(const SGoalFacts& facts) {
    const int32_t change = engageCheck(facts);
    if (change != kNoGoalChange) {
        return change;
    }
    CCharacter* const victim = facts.victim;
    const int32_t sight = facts.sight;
    if (sight == 2 && holdingHeavyGun == 0) {
        return kGoalAttackExplosive;
    }
    if (sight == 0) {
        return kGoalRelaxed;
    }
    const float d = facts.distance;
    if (facts.flying) {
        return d >= kFlyingEvadeDistance ? kGoalAttack : evadeNow();
    }
    updateAttackRange();
    if (d > attackRange && holdingHeavyGun == 0) {
        return kGoalChase;
    }
    // The facing test: the victim looks at the soldier.
    CVector local;
    // Puts the soldier into the victim's own space, where straight ahead is a yaw of 0. At (1, 0,
    // 10) the yaw is about 5.7 degrees and he is being looked at; at (5, 0, 10) it is about 26.6,
    // outside the 20 allowed.
    victim->rotation.transformTransposed(local, position - victim->position);
    const float yaw = std::atan2(local.x, local.z);
    if (std::fabs(yaw) <= kSoldierFacingDegrees * kDegreesToRadians && !(wantToEvadeTimer > 0.0f) &&
        stance == kStanceStanding && holdingHeavyGun == 0) {
        if (randomFraction() < evasiveness && holdPosFlag == 0) {
            return evadeNow();
        }
        // A failed roll, or an order to hold, also starts the timer; without it the roll would be
        // repeated on every pass and soon succeed.
        wantToEvadeTimer = randomFloat(4.0f, 6.0f);
        return kGoalAttack;
    }
    if (recentlyHit != 0 && stance != 0 && holdingHeavyGun == 0) {
        if (randomFraction() < evasiveness) {
            wantToEvadeTimer = 0.0f;
            return evadeNow();
        }
        return kGoalAttack;
    }
    if (facts.weapon != nullptr && facts.weapon->ammoCount <= 0 && holdingHeavyGun == 0) {
        if (d >= 6.0f) {
            wantToEvadeTimer = 0.0f;
            return evadeNow();
        }
        return kGoalAttack;
    }
    const float rise = victim->position.y - position.y;
    // A victim more than 6 above makes him evade even with a heavy gun; one more than 3 below does
    // so only without it.
    if (rise > 6.0f || (rise < -3.0f && holdingHeavyGun == 0)) {
        return evadeNow();
    }
    return kGoalAttack;
}

// A search result of 3 keeps him looking and 2 lets him pick the weapon up, after sheathing the
// knife if that move starts. Other results end the search.
int32_t CSoldier::findWeaponRule() {
    const int32_t search = seekWeapon("CWeapon");
    if (search == 3) {
        return kGoalFindWeapon;
    }
    if (search == 2) {
        return startKnifeMove(false) ? kGoalSheathingKnife : kGoalPickupWeapon;
    }
    return kGoalRelaxed;
}

int32_t CSoldier::comeToAssistanceRule(const SGoalFacts& facts) {
    setBreathingLevel(2);
    const int32_t change = weaponCheck(facts);
    if (change != kNoGoalChange) {
        // Each way out of this goal clears the flag, because the relaxed and patrol rules send him
        // back here while it is set.
        fallCounted = 0;
        return change;
    }
    if (facts.seen) {
        clearAlert();
        fallCounted = 0;
        return kGoalChase;
    }
    if (!hasArrived(facts)) {
        return goal;
    }
    clearAlert();
    fallCounted = 0;
    searchAreaTimer = randomFloat(30.0f, 60.0f);
    // Keeps the length that was drawn, as searchAreaTimer alone would no longer show it once it
    // has run down.
    searchAreaStart = searchAreaTimer;
    clearRecentPoints();
    return kGoalSearchArea;
}
