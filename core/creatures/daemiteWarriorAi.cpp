// The daemite warrior's mind: goals and destinations, the buttons it presses, the motions those
// buttons choose, and what its tails, claws and crush hurt.
#include "core/creatures/daemiteWarrior.h"

#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>
#include <cstring>

namespace {

using W = CDaemWar;

// Less than kStrikeReach, so the warrior keeps closing in until its victim is well within the
// range at which a strike button may be pressed.
constexpr float kNearVictim = 4.0f;
constexpr float kWarriorFacingDegrees = 30.0f;
// Fifteen degrees either side of straight ahead.
constexpr float kStraightAhead = 0.261799f;
// The urge is a random number from 0 to 1 plus aggression. With an aggression of 0.5 the roll has
// to pass 0.8, about one decision in five; with an aggression below 0.3 no roll is high enough.
constexpr float kAttackUrge = 1.3f;
constexpr float kTailRadius = 1.0f;
constexpr float kHandRadius = 2.0f;
constexpr float kTailSweepRest = 3.0f;

struct STailSphere {
    int32_t part;
    const char* bone;
};
// Part and bone numbers do not match. The right tail's parts count down from tailr8, so
// kPartTailR1 - 6 is tailr7, here paired with bone TailR5; kPartTailL1 + 6 is taill7 with TailL5.
// strike() walks the rows by index alongside kTailBones, so a new row needs a new bone entry and a
// higher loop limit there.
constexpr STailSphere kTailSpheres[] = {
    {W::kPartTailR1 - 6, "Bip01 TailR5"}, {W::kPartTailR1 - 5, "Bip01 TailR4"}, {W::kPartTailR1 - 4, "Bip01 TailR3"},
    {W::kPartTailL1 + 6, "Bip01 TailL5"}, {W::kPartTailL1 + 5, "Bip01 TailL4"}, {W::kPartTailL1 + 4, "Bip01 TailL3"},
};

// The goals writeControls() abandons when hunting is switched off; a goal outside this list is
// kept.
bool isGoalHuntedWithoutSwitch(const int32_t goal) {
    return goal == kGoalSearch || goal == kGoalRetreat || (goal >= kGoalSearchArea && goal <= kGoalFlee) ||
           (goal >= 12 && goal <= 18);
}

// The class bone index of a bone name, -1 when the class has none of it.
int32_t classBoneOf(const char* const name) {
    for (int32_t i = 0; i < W::kClass.boneCount; ++i) {
        if (std::strcmp(W::kClass.boneNames[i], name) == 0) {
            return i;
        }
    }
    // strikeSphere() turns a negative bone away, so a misspelt name makes that sphere hurt nothing
    // and raises no error.
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Decisions

int32_t CDaemWar::decideAiState(const float dt) {
    CBraskActor* const hero = gNumHeroes > 0 ? gHeroes[0] : nullptr;
    // Beyond guardDistance from the first hero no new choice is made, and the victim and sight
    // state of the last choice stay in force below.
    if (hero != nullptr && (hero->position - position).length() <= guardDistance) {
        victimInfo.sightState = chooseVictim(dt);
    }
    CCharacter* const victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    // A victim alone is not enough, since one may be remembered while out of sight. Sight state 1
    // leads to a chase, 2 to a search and 0 ends a chase.
    const bool seen = victim != nullptr && sight == 1;
    if (seen) {
        checkAllies(kAllyPurposeVictim, "CDaemite");
        victimInfo.distance = (victim->position - position).length();
    }
    // A heard signal counts only while there is no victim, and then replaces whatever goal was
    // running. As nobody is seen, the switch below returns kGoalSearch unchanged.
    if (victim == nullptr && alertInfo.heardState == kAllySignalSearch) {
        forgetPatrolRoute();
        goal = kGoalSearch;
    }
    switch (goal) {
        case kGoalSearch:
            return seen ? kGoalChase : kGoalSearch;
        case kGoalRelaxed:
            if (seen) {
                return kGoalChase;
            }
            // A victim that is remembered but not seen is searched for, so whoever wants the
            // warrior to stay relaxed has to clear both the victim and sight state 2.
            return sight == 2 || victim != nullptr ? kGoalSearch : kGoalRelaxed;
        case kGoalSearchArea:
            return seen ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
            if (victim == nullptr) {
                if (gConsole != nullptr) {
                    gConsole->printf("%s is chasing, but he's got no victimInfo.victim!", name);
                }
                return kGoalRelaxed;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            if (sight == 0) {
                return kGoalRelaxed;
            }
            // Chase and attack share one limit: at a distance of 19 the warrior attacks, at 19.5
            // it chases again.
            return victimInfo.distance <= kAttackDistance ? kGoalAttack : kGoalChase;
        case kGoalAttack:
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            // Sight is not checked here, so an attack goes on against a hidden victim within
            // range; writeControls() still presses no strike button until the sight state is 1.
            return victimInfo.distance <= kAttackDistance ? kGoalAttack : kGoalChase;
        case kGoalEvading:
            // While destination is unset the goal stays, which gives chooseDestination() the
            // chance to pick a point to flee to.
            return isSetPoint(destination) && isAtDestination(arrivalTolerance(), kArrivalHeight) ? kGoalRelaxed
                                                                                             : kGoalEvading;
        default:
            return goal;
    }
}

// Besides returning the point to walk to, this may change the goal itself when a search ends, a
// path fails or no point is found. Returning the warrior's own position means staying where it is.
CVector CDaemWar::chooseDestination() {
    CCharacter* const victim = victimInfo.victim;
    const int32_t cellMask = pathRequest.getCellMask();
    const auto dropVictim = [&] {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
    };
    switch (goal) {
        case kGoalSearch: {
            const bool signalled = alertInfo.heardState != kNoAllySignal;
            // An ally's signal takes precedence over the place where the victim was last known to
            // be.
            const CVector target = signalled ? alertInfo.point : victimInfo.lastKnownPosition;
            if (!isSetPoint(target)) {
                goal = kGoalRelaxed;
                return position;
            }
            pathRequest.start = position;
            pathRequest.destination = target;
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                return position;
            }
            // isAtDestination() is given no point of its own, so the target is stored before
            // asking. Arrival at a signalled point is judged more loosely, by kAllySignalSlack.
            destination = target;
            const float slack = signalled ? kAllySignalSlack : 0.0f;
            if (isAtDestination(arrivalTolerance() + slack, kArrivalHeight)) {
                searchAreaTimer = randomFloat(5.0f, 10.0f);
                // Keeps the full length of the area search, so that the kGoalSearchArea case can
                // tell when half of it has passed.
                stateValue = searchAreaTimer;
                clearRecentPoints();
                goal = kGoalSearchArea;
            }
            return target;
        }
        case kGoalRelaxed:
            return position;
        case kGoalSearchArea: {
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !isAtDestination(arrivalTolerance(), kArrivalHeight)) {
                return destination;
            }
            // In the second half of the search a remembered victim within kSearchAreaReach is
            // walked to directly, seen or not. For a search of 8 seconds this starts once 4
            // seconds are left.
            if (victim != nullptr && searchAreaTimer <= stateValue * 0.5f &&
                (victim->position - position).length() <= kSearchAreaReach) {
                return victim->position;
            }
            const CVector point = choosePatrolPoint(0, "CDaemWar", 10.0f, 30.0f, cellMask);
            if (isSetPoint(point)) {
                // searchPoint keeps where the search leg started.
                searchPoint = position;
                return point;
            }
            // The victim has to go together with the goal: decideAiState() would otherwise turn a
            // relaxed warrior that still has one straight back to searching.
            dropVictim();
            searchAreaTimer = 0.0f;
            goal = kGoalRelaxed;
            return position;
        }
        case kGoalChase:
        case kGoalAttack:
            if (victim == nullptr) {
                return position;
            }
            destination = victim->position;
            // Close to the victim it gives its own position, so it holds its ground instead of
            // pushing on into its prey.
            return isAtDestination(kNearVictim, kArrivalHeight) ? position : victim->position;
        case kGoalEvading: {
            if (isSetPoint(destination)) {
                return destination;
            }
            const CVector point = choosePatrolPoint(1, "CDaemWar", 5.0f, 30.0f, cellMask);
            if (isSetPoint(point)) {
                searchPoint = position;
                return point;
            }
            wantToEvadeTimer = randomFloat(4.0f, 6.0f);
            goal = kGoalRelaxed;
            return position;
        }
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

void CDaemWar::writeControls() {
    // A victim set by a script keeps the warrior hunting even while hunting is switched off.
    if (!isHuntingOn() && scriptVictim == nullptr) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
        if (isGoalHuntedWithoutSwitch(goal)) {
            if (hasPatrolPattern()) {
                goal = kGoalPatrol;
            } else {
                goal = kGoalRelaxed;
                // Without this the old destination would remain set after the hunt is called off.
                destination = position;
            }
        }
    }
    // Comes before the early return, so a relaxed warrior is left with no button or stick held
    // over from an earlier call.
    clearControls();
    if (goal == kGoalRelaxed) {
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    if (goal == kGoalAttack && victim != nullptr && victimInfo.sightState == 1 &&
        isFacingPoint(victim->position, kWarriorFacingDegrees) && !(attackTimer > 0.0f)) {
        const float urge = randomFloat(0.0f, 1.0f) + aggression;
        if (victimInfo.distance <= kStrikeReach && urge > kAttackUrge) {
            // The bearing in the warrior's own frame picks the limb: 0.4 radians (about 23
            // degrees) gives the right claw, -0.4 keeps the left claw, and 0.1 lies in the middle
            // band.
            CVector local;
            worldToLocal(local, victim->position);
            CVector bearing;
            directionToAngles(bearing, local);
            int32_t button = kButtonLeftClaw;
            if (bearing.y > kStraightAhead) {
                button = kButtonRightClaw;
            } else if (bearing.y >= -kStraightAhead) {
                // The crush is kept for prey other than the hero.
                if (victim != gHeroes[0]) {
                    button = kButtonCrush;
                } else {
                    button = randomChance(0.5f) ? kButtonRightClaw : kButtonLeftClaw;
                }
            }
            buttonStatePress(controls.buttons[button]);
            // Returning here skips steer(), so a decision that presses a strike button does not
            // also ask for movement. A failed roll or a victim out of reach falls through to
            // steering.
            return;
        }
    }
    steer();
}

void CDaemWar::steer() {
    pathRequest.destination = destination;
    if (isSetPoint(destination) && !isAtDestination(arrivalTolerance(), kArrivalHeight)) {
        if (steerAlongPath(false, 0.1f) < 0) {
            if (goal == kGoalChase || goal == kGoalAttack) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                goal = kGoalEvading;
                // An unset destination makes the evading case of chooseDestination() pick a new
                // point; the old one would be returned again although no path leads there.
                destination = nonePoint();
            } else {
                goal = kGoalRelaxed;
            }
        }
    }
    // Read again because the path failure above may have dropped the victim. A victim still held
    // is turned toward even when there is no walking left to do.
    CCharacter* const victim = victimInfo.victim;
    if (isSetPoint(destination) && victim != nullptr) {
        turnTowardPoint(&victim->position);
    }
}

// ---------------------------------------------------------------------------------------------
// Motion

void CDaemWar::selectMotion() {
    const int32_t current = currentState();
    const int32_t code = stickDirection(1);
    // The stick leaves desiredState alone only when it is pushed forward past the dead zone and
    // its code is 4 or more. Within the dead zone such a code means standing.
    if (std::fabs(controls.forward) < kStickDeadZone || code < 4) {
        switch (code) {
            case 3:
                desiredState = kStateWalk;
                break;
            case 1:
                desiredState = kStateTurnLeft;
                break;
            case 2:
                desiredState = kStateTurnRight;
                break;
            default:
                desiredState = kStateStand;
                break;
        }
    }
    struct SButtonMotion {
        int32_t button;
        // -1 leaves the motion as it is.
        int32_t state;
    };
    static constexpr SButtonMotion kButtons[] = {
        {kButtonCrush, kStateCrush},   {kButtonLeftClaw, kStateLeftClaw}, {kButtonRightClaw, kStateRightClaw},
        {kButtonNone, -1},             {kButtonSpare, kStateButton2},
    };
    // Runs after the stick so that a button overrides walking or turning. The first held button in
    // table order wins, the crush before the claws, and later ones stay held for the next call.
    for (const SButtonMotion& b : kButtons) {
        SButtonState& button = controls.buttons[b.button];
        if (!buttonStateIsHeld(button)) {
            continue;
        }
        // Clearing the button makes one press start one strike.
        buttonStateClear(button);
        if (b.state >= 0) {
            desiredState = b.state;
        }
        gSound.stop(voiceHandle);
        if (!gSound.isPlaying(extraSoundHandle)) {
            extraSoundHandle = playSound("warrior-attack?.wav @ 3");
        }
        break;
    }
    if (desiredState >= 0 && desiredState != current) {
        motion.setDesiredState(desiredState);
    }
}

// ---------------------------------------------------------------------------------------------
// Strikes

bool CDaemWar::strikeSphere(const int32_t part, const int32_t bone, const float radius, SDamageInfo& blow) {
    // A warrior that has lost a hand or tail segment can no longer hurt with it.
    if (gSet == nullptr || bone < 0 || !hasPart(part)) {
        return false;
    }
    CCollisionInfo query;
    // The bone given is an index into the class's bone table; classBone translates it to the bone
    // of the loaded skeleton.
    query.setSphere(getBoneWorldPos(classBone[bone]), radius);
    query.purpose = kPurposeDamage;
    query.ignoreActor(this);
    return gSet->damageActors(query, blow) > 0;
}

void CDaemWar::strike(const int32_t state, const int32_t phase) {
    SDamageInfo blow;
    blow.source = this;
    // Looked up once, on the first strike, and shared by all warriors, which works because the
    // class's bone table is constant.
    static const int32_t kRHandBone = classBoneOf("Bip01 R Hand");
    static const int32_t kLHandBone = classBoneOf("Bip01 L Hand");
    static const int32_t kTailBones[] = {classBoneOf(kTailSpheres[0].bone), classBoneOf(kTailSpheres[1].bone),
                                         classBoneOf(kTailSpheres[2].bone), classBoneOf(kTailSpheres[3].bone),
                                         classBoneOf(kTailSpheres[4].bone), classBoneOf(kTailSpheres[5].bone)};
    // Cuts the motion short by asking for the standing state, so the same swing does not go on to
    // strike again, and holds back the next button for 1 to 3 seconds.
    const auto landed = [&] {
        desiredState = kStateStand;
        requestDesiredState();
        attackTimer = randomFloat(1.0f, 3.0f);
    };
    if (state >= kStateWalk && state <= kStateTurnRight) {
        blow.damageType = kDamageCrush;
        bool hit = false;
        for (int32_t i = 0; i < 6; ++i) {
            // Once one sphere has touched somebody, the rest of this pass carries no damage. If
            // the first sphere misses with 70 and the second touches with 85, the other four go
            // out with 0.
            blow.amount = !hit && !(tailSweepCooldown > 0.0f) ? randomFloat(50.0f, 100.0f) : 0.0f;
            if (strikeSphere(kTailSpheres[i].part, kTailBones[i], kTailRadius, blow)) {
                tailSweepCooldown = kTailSweepRest;
                hit = true;
            }
        }
    } else if (state == kStateCrush) {
        // The first phase is a token blow of 0.5 that finds out whether a hand has hold of
        // somebody; the second does the real harm, 500 to 750 with a sever chance of 1.
        if (phase == 0) {
            blow.damageType = kDamageGeneric;
            blow.amount = 0.5f;
        } else {
            blow.damageType = kDamageBlast;
            blow.amount = randomFloat(500.0f, 750.0f);
            blow.severChance = 1.0f;
        }
        // Both results are stored before they are combined. Writing the calls inside the || would
        // skip the left hand whenever the right one touched.
        const bool right = strikeSphere(kPartRHand, kRHandBone, kHandRadius, blow);
        const bool left = strikeSphere(kPartLHand, kLHandBone, kHandRadius, blow);
        if (right || left) {
            if (phase == 0) {
                grabbed = true;
            } else {
                grabbed = false;
                // Only the pause is set here, not the standing state landed() asks for, so the
                // crush plays on to its end.
                attackTimer = randomFloat(1.0f, 3.0f);
            }
        }
    } else if (state == kStateLeftClaw || state == kStateRightClaw) {
        blow.damageType = kDamageGeneric;
        blow.amount = randomFloat(250.0f, 400.0f);
        const bool left = state == kStateLeftClaw;
        if (strikeSphere(left ? kPartLHand : kPartRHand, left ? kLHandBone : kRHandBone, kHandRadius, blow)) {
            landed();
        }
    } else if (state == kStateTailWhipA || state == kStateTailWhipB) {
        blow.damageType = kDamageKnockDown;
        blow.amount = randomFloat(75.0f, 100.0f);
        for (int32_t i = 0; i < 6; ++i) {
            if (strikeSphere(kTailSpheres[i].part, kTailBones[i], kTailRadius, blow)) {
                // The first touching segment ends the whip, and the remaining spheres are not
                // tried.
                landed();
                return;
            }
        }
    }
}
