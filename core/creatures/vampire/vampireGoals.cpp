// The vampire's hunted victim, goal, destination, steering and attack choice.
#include "core/creatures/vampire/vampire.h"

#include "core/actors/actorType.h"
#include "core/characters/character.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/vampire/vampireNames.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>

namespace {

constexpr int32_t kSightNone = 0;
constexpr int32_t kSightSeen = 1;
constexpr int32_t kSightLost = 2;
// Here 0 is a real call from an ally and 2 means no alert, so zeroing heardState does not clear
// it.
constexpr int32_t kAlertHeard = 1;
constexpr int32_t kAlertCalled = 0;
constexpr int32_t kAlertNone = 2;

// The meter has to rise above this value; exactly 10 does not start a frenzy.
constexpr float kFrenzyRage = 10.0f;
constexpr float kDormantRange = 40.0f;
constexpr float kDormantPerception = 0.5f;
constexpr float kVampireAttackReach = 17.0f;
constexpr float kVampireAttackFacing = 2.5f;
constexpr float kStrikeFacing = 5.0f;
constexpr float kRetreatCourage = 0.2f;
// The square of 30 units, compared with a squared distance so that no root is needed.
constexpr float kSearchAreaNearSquared = 900.0f;
// Beyond this bearing either side an evading vampire turns back to its victim.
constexpr float kEvadeTurnBearing = 0.75f * kPi;

// Looks at the first hero slot alone, and gives null when there are no heroes or that slot does
// not hold a character.
CCharacter* heroine() {
    return gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
}

float distanceBetween(const CVector& a, const CVector& b) {
    return (a - b).length();
}

// Goals that the missing hunting switch calls off.
bool isHuntingGoal(const int32_t goal) {
    return goal == kGoalSearch || goal == kGoalRetreat || (goal >= kGoalSearchArea && goal <= kGoalFlee) ||
           (goal >= 12 && goal <= 18);
}

// Lines are spoken only with the head on.
void speakLine(CVampire& vampire, const int32_t category) {
    if (vampire.hasPart(CVampire::kPartHead)) {
        vampire.playSpeech(category, "vampire", "CVampire", 0);
    }
}

}  // namespace

// Returns the victim after dropping one that is no longer live, together with its sight state.
// Code that reads victimInfo.victim directly relies on this having run shortly before.
CCharacter* CVampire::huntedVictim() {
    CCharacter* const victim = victimInfo.victim;
    if (victim != nullptr && (!isLiveActor(victim) || victim->createStatus != CREATE_LIVE)) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = kSightNone;
    }
    return victimInfo.victim;
}

// Works out the next goal and returns it without storing it in goal. It does change the victim,
// sight, alert and frenzy data on the way. The steps run by priority, and an early return skips
// all that follow.
int32_t CVampire::chooseGoal(const float dt) {
    // 1. Rage boils over into a frenzy.
    if (rageMeter > kFrenzyRage && !(frenzyTimer > 0.0f)) {
        // Lasts 10 to 20. While the timer runs the test above fails, so a meter that stays high
        // does not draw a new length every frame.
        frenzyTimer = randomFloat(10.0f, 20.0f);
        frenzied = 1;
    }

    // 2. The victim scan; a dormant vampire notices only what comes close.
    float range = guardDistance;
    if (currentState() == kStateDormant) {
        range = kDormantRange;
        perception = kDormantPerception;
    }
    CCharacter* const her = heroine();
    // The first hero's distance decides whether the scan runs at all. Out of range, sightState
    // keeps its earlier value, so a victim does not become unseen here.
    if (her != nullptr && distanceBetween(her->position, position) <= range) {
        victimInfo.sightState = chooseVictim(dt);
    }

    // 3. A victim in sight is shared and measured.
    if (huntedVictim() != nullptr && victimInfo.sightState == kSightSeen) {
        checkAllies(10, "CVampire");
        if (checkAllies(15, "CVampire") != 0) {
            speakLine(*this, kSpeechFeedResponse);
        }
        // Measured only while the victim is seen. At other times the last distance stands, and
        // both the goal rules and chooseAttack() work with it.
        victimInfo.distance = distanceBetween(victimInfo.victim->position, position);
    }

    // 4. What the allies called out.
    if (victimInfo.victim == nullptr && goal != kGoalRetreat) {
        if (alertInfo.heardState == kAlertHeard) {
            victimInfo.sightState = kSightLost;
            speakLine(*this, kSpeechAlert);
            forgetPatrolRoute();
            return kGoalSearch;
        }
        if (alertInfo.heardState == kAlertCalled) {
            victimInfo.sightState = kSightLost;
            // The ally's actor becomes the victim though this vampire has not seen it, hence the
            // lost sight state. If it is not a character the victim stays null, and the same alert
            // can be taken up again on the next call.
            victimInfo.victim = castActor<CCharacter>(alertInfo.actor);
            forgetPatrolRoute();
            speakLine(*this, kSpeechAlert);
            return kGoalComeToAssistance;
        }
    }

    // 5. Hurt by something unseen. The hit is answered once: left set, it would restart the
    // search on every frame and the search area would never run out.
    if (recentlyHit != 0 && victimInfo.sightState == kSightNone && goal != kGoalRetreat) {
        recentlyHit = 0;
        forgetPatrolRoute();
        return kGoalSearch;
    }

    // 6. The goal's own rule.
    CCharacter* const victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    const auto arrived = [&] { return isAtDestination(arrivalTolerance(), kArrivalHeight); };
    const auto facingVictim = [&] {
        return victim != nullptr && isFacingPoint(victim->position, kVampireAttackFacing);
    };
    switch (goal) {
        case kGoalSearch:
            if (sight == kSightSeen) {
                return kGoalChase;
            }
            return holdPosFlag != 0 ? kGoalRelaxed : kGoalSearch;
        case kGoalRetreat:
            // Arrival counts only with a destination set; a retreat that has not been given its
            // point yet must go on.
            if (isSetPoint(destination) && arrived()) {
                // Each completed retreat adds 0.2 courage before the vampire relaxes.
                courage += kRetreatCourage;
                return kGoalRelaxed;
            }
            return kGoalRetreat;
        case kGoalRelaxed:
            if (sight == kSightSeen) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (sight == kSightLost) {
                return kGoalSearch;
            }
            if (hasPatrolPattern()) {
                // Clearing the destination makes chooseDestination() fetch the next patrol point
                // instead of keeping the one just reached.
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            // A lost victim leads to the chase as well; the chase rule turns that into a search on
            // the next decision, provided there is still a victim.
            if (sight != kSightNone) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            // Patrolling passes through the relaxed goal at each point: arrival relaxes, and the
            // relaxed rule starts the next leg if there is a pattern.
            return arrived() ? kGoalRelaxed : kGoalPatrol;
        case kGoalSearchArea:
            // Running out of time is not handled here. chooseDestination() watches searchAreaTimer
            // and ends the search by setting goal itself.
            return sight == kSightSeen ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
            if (victim == nullptr) {
                if (gConsole != nullptr) {
                    gConsole->printf("%s is chasing, but he's got no victimInfo.victim!", name);
                }
                return kGoalRelaxed;
            }
            if (sight == kSightLost) {
                return kGoalSearch;
            }
            if (sight == kSightNone) {
                return kGoalRelaxed;
            }
            // A blow needs reach, a standing stance and the right facing together; if one is
            // missing the chase goes on.
            if (victimInfo.distance <= kVampireAttackReach && stance == kStanceStanding && facingVictim()) {
                return kGoalAttack;
            }
            return kGoalChase;
        case kGoalAttack:
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            return facingVictim() && victimInfo.distance < kVampireAttackReach ? kGoalAttack : kGoalChase;
        case kGoalEvading:
            return isSetPoint(destination) && arrived() ? kGoalRelaxed : kGoalEvading;
        case kGoalFlee:
            return kGoalFlee;
        case kGoalComeToAssistance:
            if (sight == kSightSeen) {
                // The alert has been answered. Left standing, it could send a vampire without a
                // victim back to the same place through step 4.
                clearAlert();
                return kGoalChase;
            }
            if (!arrived()) {
                return kGoalComeToAssistance;
            }
            clearAlert();
            return kGoalSearchArea;
        case kGoalTakeCover:
            return coverTimer > 0.0f ? kGoalTakeCover : kGoalRelaxed;
        default:
            return kGoalNone;
    }
}

// Returns the point to head for under the current goal, with the vampire's own position meaning
// stay put. It also changes goal when the goal cannot be carried out, so goal may differ after the
// call.
CVector CVampire::chooseDestination() {
    CCharacter* const victim = victimInfo.victim;
    const int32_t cellMask = pathRequest.getCellMask();
    const auto arrived = [&] { return isAtDestination(arrivalTolerance(), kArrivalHeight); };
    const auto patrolPoint = [&](const int32_t kind, const float nearest, const float farthest) {
        return choosePatrolPoint(kind, "CVampire", nearest, farthest, cellMask);
    };

    switch (goal) {
        case kGoalSearch: {
            // An alert's point takes precedence over the place where the victim was last known to
            // be.
            const CVector point = alertInfo.heardState == kAlertNone ? victimInfo.lastKnownPosition : alertInfo.point;
            if (isSetPoint(point)) {
                pathRequest.start = position;
                pathRequest.destination = point;
                // The path is tried before the point is accepted. Without a first waypoint the
                // search is given up and the vampire relaxes where it is.
                if (pathRequest.getNextWaypoint() >= 0) {
                    // Stored before arrived() is asked, since that test takes no point of its own
                    // and has to measure against the new one.
                    destination = point;
                    if (arrived()) {
                        searchAreaTimer = randomFloat(5.0f, 10.0f);
                        // The search's start value.
                        stateValue = searchAreaTimer;
                        clearRecentPoints();
                        goal = kGoalSearchArea;
                    } else {
                        goal = kGoalSearch;
                    }
                    return point;
                }
            }
            goal = kGoalRelaxed;
            return position;
        }
        case kGoalRetreat: {
            // A retreat point is kept once chosen; picking anew on each call would make the
            // vampire change direction all the time.
            if (isSetPoint(destination)) {
                return destination;
            }
            CVector point = patrolPoint(2, 5.0f, 300.0f);
            if (!isSetPoint(point)) {
                point = patrolPoint(0, 30.0f, 400.0f);
            }
            return isSetPoint(point) ? point : position;
        }
        case kGoalRelaxed:
        case kGoalFlee:
            return position;
        case kGoalPatrol: {
            if (isSetPoint(destination) && !arrived()) {
                return destination;
            }
            const CVector point = nextPatrolPoint();
            return isSetPoint(point) ? point : position;
        }
        case kGoalSearchArea: {
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !arrived()) {
                return destination;
            }
            // In the second half of the search the vampire may home in on the victim's real
            // position if it is within 30 units. With a start value of 8 this begins when 4 is
            // left.
            if (victim != nullptr && searchAreaTimer <= stateValue * 0.5f) {
                const CVector d = victim->position - position;
                if (d.x * d.x + d.y * d.y + d.z * d.z < kSearchAreaNearSquared) {
                    return victim->position;
                }
            }
            const CVector point = patrolPoint(0, 5.0f, 30.0f);
            if (isSetPoint(point)) {
                return point;
            }
            // No point to search is left, so the victim is forgotten and the timer zeroed, which
            // ends the search for good instead of trying again next time.
            victimInfo.victim = nullptr;
            victimInfo.sightState = kSightNone;
            searchAreaTimer = 0.0f;
            goal = kGoalRelaxed;
            return position;
        }
        case kGoalChase:
        case kGoalAttack:
            if (victim == nullptr) {
                return position;
            }
            // Enough allies on it already: wait here, and do not leap into the crowd.
            if (countAlliesOnVictim(2)) {
                leapWanted = 0;
                return position;
            }
            // Read by steer(), where an attacking vampire needs it for a leap; a chasing one may
            // try without it.
            leapWanted = 1;
            return victim->position;
        case kGoalEvading:
        case kGoalTakeCover: {
            if (isSetPoint(destination)) {
                return destination;
            }
            const CVector point = patrolPoint(goal == kGoalEvading ? 1 : 0, 5.0f, 30.0f);
            if (isSetPoint(point)) {
                return point;
            }
            goal = kGoalRelaxed;
            // With nowhere to go the vampire relaxes and sets this timer to between 4 and 6.
            wantToEvadeTimer = randomFloat(4.0f, 6.0f);
            return position;
        }
        case kGoalComeToAssistance:
            return alertInfo.point;
        default:
            return position;
    }
}

// Turns the goal and destination into button presses and turning for this frame. It may also
// replace both when the path fails, so they can differ after the call.
void CVampire::steer(const float, const int32_t state) {
    // 1. Without the hunting switch only a script victim is chased.
    if (!isHuntingOn() && scriptVictim == nullptr) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = kSightNone;
        // A goal that depends on hunting cannot go on without a victim: the vampire returns to its
        // patrol, or stays where it stands if it has none.
        if (isHuntingGoal(goal)) {
            if (hasPatrolPattern()) {
                goal = kGoalPatrol;
            } else {
                destination = position;
                goal = kGoalRelaxed;
            }
        }
    }

    // 2. A clean block.
    clearControls();
    // Called for its effect: a victim that has died since the goal was chosen is dropped before
    // anything aims at it.
    huntedVictim();

    // 3. Nothing to do.
    if (goal == kGoalRelaxed || state == kStateDormant) {
        return;
    }

    // 4. Blows.
    bool struck = false;
    if (goal == kGoalRetreat || goal == kGoalAttack) {
        // True for a lunge or a claw, which rules out a leap in the same call. The drain press
        // reports false, so a leap can still follow it.
        struck = chooseAttack();
    }

    // 5. A leap instead.
    if (!struck && (goal == kGoalChase || (goal == kGoalAttack && leapWanted != 0)) && tryLeap()) {
        return;
    }

    // 6. Along the path.
    pathRequest.destination = destination;
    if (!isSetPoint(destination)) {
        return;
    }
    const bool evading = goal == kGoalEvading || goal == kGoalUnEvading;
    // A vampire that has arrived still moves on if checkAllies() reports something for this
    // request.
    if (!isAtDestination(arrivalTolerance(), kArrivalHeight) || checkAllies(12, "CVampire") > 0) {
        const bool strafe = evading && frenzied == 0;
        if (strafe) {
            buttonStatePress(controls.buttons[kButtonEightWay]);
        }
        // A result of -1 means no way along the path. An attacker retreats, and so does a chaser
        // unless it is the boss; everything else relaxes.
        if (steerAlongPath(strafe, kSteerTolerance) == -1) {
            if (goal == kGoalAttack || (goal == kGoalChase && !isBoss())) {
                goal = kGoalRetreat;
            } else {
                goal = kGoalRelaxed;
            }
            // The old point is given up with the old goal. This also makes the test below return,
            // so the vampire does not turn to its victim on this call.
            destination = nonePoint();
        }
    }
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || !isSetPoint(destination)) {
        return;
    }
    if (evading) {
        CVector local;
        // In the vampire's own frame a bearing of 0 is straight ahead and plus or minus pi
        // straight behind. The limit is about 2.36, so at 2.0 it keeps its heading and at 2.5 it
        // turns round.
        rotation.transformTransposed(local, victim->position - position);
        const float bearing = std::atan2(local.x, local.z);
        if (bearing > -kEvadeTurnBearing && bearing < kEvadeTurnBearing) {
            return;
        }
    }
    turnTowardPoint(&victim->position);
}

// Presses the button of the blow that suits the distance. It returns true for a lunge or a claw
// and false in every other case, the frenzied drain included.
bool CVampire::chooseAttack() {
    CCharacter* const victim = huntedVictim();
    if (victim == nullptr) {
        return false;
    }
    // Both timers must have run out before a new round is drawn. An attackTimer of 2.0 with 0.8
    // added gives a waitToAttackTimer of 2.8: blows are allowed for 2.0, and a pause of 0.8
    // follows.
    if (!(attackTimer > 0.0f) && !(waitToAttackTimer > 0.0f)) {
        attackTimer = randomFloat(0.5f, 3.5f);
        waitToAttackTimer = attackTimer + randomFloat(0.75f, 1.0f);
    }
    // A frenzied vampire ignores the pause between rounds but still has to face its victim.
    if ((attackTimer > 0.0f || frenzied != 0) && isFacingPoint(victim->position, kStrikeFacing)) {
        const float d = victimInfo.distance;
        if (frenzied == 0) {
            // Past claw reach and up to 17 the vampire lunges, and within claw reach it claws.
            // Farther away nothing is pressed and the caller goes on moving.
            if (d > kClawReach && d <= kVampireAttackReach) {
                buttonStatePress(controls.buttons[kButtonLunge]);
                return true;
            }
            if (d <= kClawReach) {
                buttonStatePress(controls.buttons[kButtonClaw]);
                return true;
            }
        } else if (d <= kVampireAttackReach) {
            buttonStatePress(controls.buttons[kButtonDrain]);
            return false;
        }
    }
    return false;
}
