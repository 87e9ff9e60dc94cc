// The queen's mind: the victim check, goals and destinations, the buttons she presses hidden and
// revealed, the motions those buttons choose and the strikes of her claws and head.
#include "core/creatures/queen.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/enemyNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>

namespace {

using Q = CQueen;

// Only the line between kGoalChase and kGoalAttack; the revealed attacks in writeControls fire
// from much farther out, up to 65, while the goal is still chase.
constexpr float kQueenAttackReach = 30.0f;
constexpr float kHiddenFacing = 67.5f;
constexpr float kRevealedFacing = 10.0f;

}  // namespace

// The order matters: decideAiState still sees the destination of the previous step,
// chooseDestination may overrule the goal just chosen, and writeControls reads both results.
// selectMotion runs even without the AI, so whatever sits in controls then drives her motions.
void CQueen::aiStep(const float dt) {
    if (aiInControl != 0) {
        goal = decideAiState(dt);
        destination = chooseDestination();
        writeControls();
    }
    selectMotion();
}

// ---------------------------------------------------------------------------------------------
// Goals and destinations

int32_t CQueen::decideAiState(const float dt) {
    CCharacter* const hero = gNumHeroes > 0 ? castActor<CCharacter>(gHeroes[0]) : nullptr;
    // Victim, sight and scan timer are refreshed only while the first hero is within
    // guardDistance. Beyond it they keep their last values, and the goal logic below goes on
    // working with them.
    if (hero != nullptr && (hero->position - position).length() <= guardDistance) {
        bool look = true;
        if (scriptVictim != nullptr) {
            victimScanTimer = 0.0f;
            lastAttacker = nullptr;
            // Clearing look as well as the victim matters: otherwise the scan further down would
            // pick the hero again in the same step.
            if (scriptVictim == kNoVictim) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                look = false;
            } else {
                CCharacter* const forced = isLiveActor(scriptVictim) ? castActor<CCharacter>(scriptVictim) : nullptr;
                if (forced != nullptr && forced->deathState() == 0) {
                    victimInfo.victim = forced;
                    victimInfo.sightState = 1;
                    victimInfo.lastKnownPosition = forced->position;
                }
            }
        }
        // Comes after the script's choice so that a freeze, forbidden attacks or the "Capture"
        // event override it. The victim is dropped again on every step in which one of these
        // holds.
        if (gGame->enemiesFrozen != 0 || gGame->allowEnemyAttackFlag == 0 ||
            (gEventList != nullptr && gEventList->testCondition("Capture"))) {
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
            look = false;
        }
        victimScanTimer -= dt;
        // Between looks, or when looking is barred, the victim is only checked for death. A dead
        // one is dropped and the timer zeroed, so the next permitted step looks again at once.
        if (victimScanTimer > 0.0f || !look) {
            CCharacter* const victim = victimInfo.victim;
            if (victim != nullptr && victim->deathState() != 0) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                victimScanTimer = 0.0f;
                lastAttacker = nullptr;
            }
        } else {
            victimScanTimer = randomFloat(0.5f, 1.5f);
            victimInfo.victim = hero;
            const float view = awareness * 300.0f;
            // Either sight test is enough for 1 (seen); failing both gives 2, which starts a
            // search rather than a chase. The hero becomes the victim and the last known position
            // is updated in both cases. An awareness of 0.5 gives a view of 150.
            victimInfo.sightState = canSee(hero, view) || canSeeActor(hero, view) ? 1 : 2;
            victimInfo.lastKnownPosition = hero->position;
        }
    }
    CCharacter* victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    // The distance is measured only for a seen victim; with any other sight value it is stale,
    // which is why writeControls asks for sight 1 before comparing it.
    if (victim != nullptr && sight == 1) {
        checkAllies(kAllyPurposeVictim, "CMaraisreq");
        victimInfo.distance = (victim->position - position).length();
    }
    // Calls from allies count only while she has no victim of her own, and a search signal wins
    // over a call for help. Both return at once and so skip the goal switch below.
    if (victim == nullptr) {
        if (alertInfo.heardState == kAllySignalSearch) {
            forgetPatrolRoute();
            return kGoalSearch;
        }
        if (alertInfo.heardState == kAllySignalHelp) {
            victimInfo.victim = castActor<CCharacter>(alertInfo.actor);
            forgetPatrolRoute();
            return kGoalComeToAssistance;
        }
    }
    // Tests the destination left by the previous step, because chooseDestination has not run yet
    // in this one.
    const auto arrived = [&] { return isAtDestination(arrivalTolerance(), kArrivalHeight); };
    switch (goal) {
        // Only seeing the victim ends the search here; its other endings, arrival, no target or no
        // path, are decided in chooseDestination.
        case kGoalSearch:
            return sight == 1 ? kGoalChase : kGoalSearch;
        case kGoalRelaxed:
            if (sight == 1) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            // She leaves for her post only when more than 10 away but walks back to within 1 of
            // it, so she does not flip between the two goals at one boundary.
            if (ourPost != nullptr && postModeFlag != 0 && (ourPost->position - position).length() > 10.0f) {
                return kGoalReturnToPost;
            }
            return kGoalRelaxed;
        case kGoalSearchArea:
            return sight == 1 ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
            if (victim == nullptr) {
                printConsole("%s is chasing, but he's got no victimInfo.victim!", name);
                return kGoalRelaxed;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            if (sight == 0) {
                return kGoalRelaxed;
            }
            return victimInfo.distance <= kQueenAttackReach ? kGoalAttack : kGoalChase;
        case kGoalAttack: {
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            const CVector d = victim->position - position;
            // A victim almost straight above or below in y can't be fought: an offset of (1, 7,
            // -1) passes both side limits and exceeds 6, so she evades. The destination is unset
            // because it still holds the victim's position, and chooseDestination picks a new
            // point only when it finds none.
            if (std::fabs(d.x) <= 2.0f && std::fabs(d.z) <= 2.0f && (d.y > 6.0f || d.y < -3.0f)) {
                destination = nonePoint();
                return kGoalEvading;
            }
            return victimInfo.distance < kQueenAttackReach ? kGoalAttack : kGoalChase;
        }
        case kGoalEvading:
            // An unset destination means that no evasion point has been picked yet, as after
            // steerToDestination lost its path, so arrival is tested only once there is one.
            return isSetPoint(destination) && arrived() ? kGoalRelaxed : kGoalEvading;
        case kGoalReturnToPost:
            if (sight == 0) {
                return isAtDestination(1.0f, kArrivalHeight) ? kGoalRelaxed : kGoalReturnToPost;
            }
            return kGoalChase;
        default:
            return goal;
    }
}

// Returns the point to head for and may also change the goal when the current one can't go on.
// Returning her own position means staying where she is. Some cases also write destination
// directly, before the caller stores the result.
CVector CQueen::chooseDestination() {
    const int32_t mask = pathRequest.getCellMask();
    switch (goal) {
        case kGoalSearch: {
            // With heardState 2 she heads for the victim's last known position; with any other
            // value she heads for the alert point and counts as arrived 5 units earlier.
            const bool fromVictim = alertInfo.heardState == 2;
            const CVector target = fromVictim ? victimInfo.lastKnownPosition : alertInfo.point;
            const float extra = fromVictim ? 0.0f : 5.0f;
            if (!isSetPoint(target)) {
                goal = kGoalRelaxed;
                return position;
            }
            pathRequest.start = position;
            pathRequest.destination = destination;
            if (!isSetPoint(destination)) {
                pathRequest.destination = target;
            }
            // A negative waypoint means there is no way there, so the search is given up.
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                return position;
            }
            // isAtDestination is given no point, so destination must hold the target before the
            // test. On arrival the search turns into wandering around the area for a random time
            // of 5 to 10.
            destination = target;
            if (isAtDestination(arrivalTolerance() + extra, kArrivalHeight)) {
                searchAreaTimer = randomFloat(5.0f, 10.0f);
                searchAreaStart = searchAreaTimer;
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
            // A chosen point is kept until she reaches it; only then is another picked, and so on
            // until searchAreaTimer runs out.
            if (isSetPoint(destination) && !isAtDestination(arrivalTolerance(), kArrivalHeight)) {
                return destination;
            }
            const CVector point = choosePatrolPoint(0, "CMaraisreq", 5.0f, 30.0f, mask);
            if (!isSetPoint(point)) {
                // Sight is cleared along with the victim, since a leftover 2 would make the
                // relaxed goal start a new search on the next step.
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            return point;
        }
        case kGoalChase:
        case kGoalAttack:
            if (victimInfo.victim == nullptr) {
                return position;
            }
            // Follows the victim's current position, so the destination moves with it on each
            // step.
            destination = victimInfo.victim->position;
            return destination;
        case kGoalEvading: {
            // Keeps the point already chosen, so evasion does not change direction on every step.
            // Only an unset destination leads to a new choice, and if none is found she relaxes.
            if (isSetPoint(destination)) {
                return destination;
            }
            const CVector point = choosePatrolPoint(1, "CMaraisreq", 5.0f, 30.0f, mask);
            if (!isSetPoint(point)) {
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                goal = kGoalRelaxed;
                return position;
            }
            searchPoint = position;
            return point;
        }
        case kGoalReturnToPost:
            return ourPost != nullptr ? ourPost->position : position;
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons

void CQueen::writeControls() {
    // Buttons and stick start empty on every step, so an attack is pressed only while its
    // conditions hold, and a relaxed queen presses nothing.
    clearControls();
    if (goal == kGoalRelaxed) {
        return;
    }
    CCharacter* const victim = victimInfo.victim;
    // attackTimer is the pause that strike sets after a hit; until it runs out she only steers.
    if ((goal == kGoalChase || goal == kGoalAttack) && victim != nullptr && victimInfo.sightState == 1 &&
        !(attackTimer > 0.0f)) {
        const float d = victimInfo.distance;
        int32_t button = -1;
        if (!revealed) {
            if (isFacingPoint(victim->position, kHiddenFacing)) {
                // The limits are exclusive: 15 presses the near button and 25 the far one, but
                // exactly 20 presses neither and she steers instead.
                if (d > 10.0f && d < 20.0f) {
                    button = kButtonHiddenNear;
                } else if (d > 20.0f && d < 30.0f) {
                    button = kButtonHiddenFar;
                }
            }
        } else if (woundLevel() == 3) {
            if (isFacingPoint(victim->position, kHiddenFacing) && d > 20.0f && d < 30.0f) {
                button = kButtonRegrowing;
            }
        } else {
            gatherAllies("CMaraisreq");
            // Birth comes before the attacks and does not need her to face the victim. birthTimer
            // is restarted at the press, so the next birth is at least 10 away.
            if (checkAllies(kAllyPurposeAlive, "CMaraisreq") < 2 && !(birthTimer > 0.0f)) {
                button = kButtonBirth;
                birthTimer = randomFloat(10.0f, 15.0f);
            } else if (isFacingPoint(victim->position, kRevealedFacing)) {
                // The bands overlap, so their order decides: 51.5 gives the left claw and 48 both
                // claws, which leaves the right claw only distances above 45 up to 47. From 30 to
                // 45 nothing fits and she steers closer.
                if (d > 60.0f && d < 65.0f) {
                    button = kButtonFar;
                } else if (d > 51.0f && d < 56.0f) {
                    button = kButtonLeftClaw;
                } else if (d > 47.0f && d < 52.0f) {
                    button = kButtonBothClaws;
                } else if (d > 45.0f && d < 50.0f) {
                    button = kButtonRightClaw;
                } else if (d < 30.0f) {
                    button = kButtonClose;
                }
            }
        }
        if (button >= 0) {
            buttonStatePress(controls.buttons[button]);
            // Leaving here skips steering, so an attack step has no stick input and selectMotion
            // starts from the standing case.
            return;
        }
    }
    steerToDestination();
}

void CQueen::steerToDestination() {
    if (!isSetPoint(destination)) {
        return;
    }
    pathRequest.destination = destination;
    const bool fighting = goal == kGoalChase || goal == kGoalAttack;
    if (!isAtDestination(arrivalTolerance(), kArrivalHeight)) {
        if (fighting) {
            buttonStatePress(controls.buttons[kButtonRun]);
        }
        // A negative result means no path. In a fight she forgets the victim and evades, with the
        // destination unset so that the next step picks a fresh point; otherwise she relaxes.
        // Either way she does not turn this step.
        if (steerAlongPath(fighting, 0.1f) < 0) {
            if (fighting) {
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                goal = kGoalEvading;
                destination = nonePoint();
            } else {
                goal = kGoalRelaxed;
            }
            return;
        }
    }
    CCharacter* const victim = victimInfo.victim;
    // Reached after arrival too, so she keeps turning to the victim when she no longer needs to
    // walk, except in the regrow state.
    if (victim != nullptr && currentState() != kStateRegrow) {
        turnTowardPoint(&victim->position);
    }
}

// ---------------------------------------------------------------------------------------------
// Motions

void CQueen::selectMotion() {
    // Works in two passes: the stick and her wounds give a base state, then a pressed attack
    // button may replace it.
    const int32_t current = currentState();
    int32_t code = 0;
    if (buttonStateIsHeld(controls.buttons[kButtonRun])) {
        // With the run button held the stick is read without the dead zone of 0.1 that the other
        // branch applies; inside that zone the code stays 0, which means standing.
        code = stickDirection(3);
    } else if (!(controls.forward > -0.1f && controls.forward < 0.1f && controls.turn > -0.1f && controls.turn < 0.1f)) {
        code = stickDirection(1);
    }
    int32_t state = desiredState;
    // Regrowing overrides all movement, but the button rows below still run, so kButtonRegrowing
    // can start its head attack from here.
    if (woundLevel() == 3) {
        state = kStateRegrow;
    } else {
        switch (code) {
            case 0: {
                // Both timers restart only when both have run out. The regular one is set 5 to 10
                // longer than the ambient one, for example 12 and 19, which leaves a plain stretch
                // after the ambient part.
                if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f)) {
                    standAmbientTimer = randomFloat(10.0f, 15.0f);
                    standRegularTimer = randomFloat(5.0f, 10.0f) + standAmbientTimer;
                }
                if (!revealed) {
                    state = standAmbientTimer > 0.0f ? kStateHiddenIdle : kStateHiddenRest;
                    break;
                }
                bool busy = false;
                // These are the buttons used while revealed, including run; any of them being
                // active keeps her in the plain stand instead of an idle variation.
                for (const int32_t button : {0, 6, 2, 1, 13, 4, 3, 5}) {
                    busy = busy || controls.buttons[button].state != 0;
                }
                if (!(standAmbientTimer > 0.0f) || woundLevel() == 3 || busy) {
                    state = kStateStand;
                } else {
                    state = aiInControl == 0 || victimInfo.victim == nullptr ? randomInt(1, 2) : kStateStand;
                }
                break;
            }
            // Hidden, she can only turn on the spot: every walking, backing or sidestepping code
            // below becomes kStateHiddenRest.
            case 1:
                state = revealed ? kStateTurnLeft : kStateHiddenTurnLeft;
                break;
            case 2:
                state = revealed ? kStateTurnRight : kStateHiddenTurnRight;
                break;
            case 3:
            case 4:
            case 10:
                state = revealed ? kStateWalk : kStateHiddenRest;
                break;
            case 5:
                state = revealed ? kStateSideRight : kStateHiddenRest;
                break;
            case 6:
            case 7:
            case 8:
                state = revealed ? kStateBack : kStateHiddenRest;
                break;
            case 9:
                state = revealed ? kStateSideLeft : kStateHiddenRest;
                break;
            default:
                break;
        }
    }
    struct SButtonRow {
        int32_t button;
        int32_t state;
        bool newSerial;
        bool cry;
    };
    // The order is the priority, since the loop stops at the first button taken. A state of -1
    // means that the victim's yaw picks the motion. Both claws is the one row that keeps the
    // previous attackSerial, and birth the one without a cry.
    static constexpr SButtonRow kRows[] = {
        {kButtonFar, kStateHeadAttack, true, true},       {kButtonRightClaw, kStateRightClaw, true, true},
        {kButtonLeftClaw, kStateLeftClaw, true, true},    {kButtonOne, kStateButtonOne, true, true},
        {kButtonBothClaws, kStateBothClaws, false, true}, {kButtonClose, kStateBothClawsClose, true, true},
        {kButtonBirth, kStateBirth, true, false},         {kButtonHiddenNear, -1, true, true},
        {kButtonHiddenFar, -1, true, true},               {kButtonRegrowing, -1, true, true},
    };
    CCharacter* const victim = victimInfo.victim;
    for (const SButtonRow& row : kRows) {
        if (!takeButton(controls.buttons[row.button])) {
            continue;
        }
        int32_t chosen = row.state;
        if (row.state < 0) {
            if (victim == nullptr) {
                // Without a victim there is no yaw to choose by, so this leaves before the new
                // serial and the cry, and the base state stands.
                break;
            }
            const float yaw = yawOf(victim->position);
            if (row.button == kButtonRegrowing) {
                // Ahead gives 26, the positive side 28 and the negative side 27, so a yaw of 90
                // picks 28. Behind her, or exactly on a limit, chosen stays -1 and the base state
                // is kept.
                if (std::fabs(yaw) < 45.0f) {
                    chosen = 26;
                } else if (yaw > 45.0f && yaw < 135.0f) {
                    chosen = 28;
                } else if (yaw > -135.0f && yaw < -45.0f) {
                    chosen = 27;
                }
            } else {
                // Each range has five states in a row: far 29 to 33, near 34 to 38. The offset
                // comes from the yaw, so near at -40 gives 34 + 2 = 36 and far at 80 gives 29 + 3
                // = 32.
                const int32_t base = row.button == kButtonHiddenNear ? kStateHiddenNearFirst : kStateHiddenFarFirst;
                if (std::fabs(yaw) < 20.0f) {
                    chosen = base;
                } else if (yaw > 20.0f && yaw < 60.0f) {
                    chosen = base + 1;
                } else if (yaw > -60.0f && yaw < -20.0f) {
                    chosen = base + 2;
                } else if (yaw > 60.0f && yaw < 110.0f) {
                    chosen = base + 3;
                } else if (yaw > -110.0f && yaw < -60.0f) {
                    chosen = base + 4;
                }
            }
        }
        if (chosen >= 0) {
            state = chosen;
        }
        if (row.newSerial) {
            attackSerial = newDamageSerial();
        }
        if (row.cry) {
            // The current voice is cut off for the attack cry, but a cry that is still playing is
            // not started a second time.
            gSound.stop(voiceHandle);
            if (!gSound.isPlaying(attackSound)) {
                attackSound = playSound("queen_attack?.wav");
            }
        }
        break;
    }
    desiredState = state;
    // The motion is asked only for a real change, so a state that is already running is not
    // requested again on every step.
    if (state >= 0 && state != current) {
        motion.setDesiredState(state);
    }
}

// ---------------------------------------------------------------------------------------------
// Strikes

void CQueen::strike(const int32_t state) {
    if (gSet == nullptr) {
        return;
    }
    int32_t bones[2] = {-1, -1};
    float radius = 5.0f;
    float low = 100.0f;
    float high = 200.0f;
    int32_t after = kStateStand;
    bool headStrike = false;
    const int32_t rightClaw = kBoneRClawEnd;
    const int32_t leftClaw = kBoneLClawEnd;
    switch (state) {
        case kStateRightClaw:
            bones[0] = rightClaw;
            low = 200.0f;
            high = 300.0f;
            break;
        case kStateLeftClaw:
            bones[0] = leftClaw;
            low = 200.0f;
            high = 300.0f;
            break;
        case kStateBothClaws:
            bones[0] = rightClaw;
            // The second claw is tried only if the first misses, so one strike lands at most one
            // blow of 400 to 500, never two.
            bones[1] = leftClaw;
            low = 400.0f;
            high = 500.0f;
            break;
        case kStateHeadAttack:
            bones[0] = kBoneHead;
            low = 500.0f;
            high = 9000.0f;
            headStrike = true;
            break;
        // Keeps the defaults set above: radius 5 and damage 100 to 200.
        case kStateBothClawsClose:
            bones[0] = rightClaw;
            bones[1] = leftClaw;
            break;
        default:
            bones[0] = kBoneHead;
            headStrike = true;
            // The remaining head attacks differ in where they end: those made while regrowing
            // reach twice as far and go back to kStateRegrow, the others to kStateHiddenRest.
            // Ending in kStateStand would put her in the revealed stance.
            if (state >= kStateRegrowHeadFirst && state <= kStateRegrowHeadLast) {
                radius = 10.0f;
                after = kStateRegrow;
            } else {
                after = kStateHiddenRest;
            }
            break;
    }
    // Zero means that no serial has been drawn yet. Otherwise the one from selectMotion is used,
    // so repeated strikes within one attack share it.
    if (attackSerial == 0) {
        attackSerial = newDamageSerial();
    }
    CCharacter* hitVictim = nullptr;
    bool hit = false;
    for (const int32_t bone : bones) {
        if (bone < 0 || hit) {
            continue;
        }
        CCollisionInfo query;
        query.setSphere(getBoneWorldPos(classBone[bone]), radius);
        query.ignoreActor(this);
        query.purpose = kPurposeDamage;
        SDamageInfo blow;
        blow.serial = attackSerial;
        blow.damageType = kDamageKnockDown;
        blow.amount = randomFloat(low, high);
        blow.source = this;
        blow.owner = this;
        hit = gSet->damageActors(query, blow) > 0;
        if (hit) {
            hitVictim = castActor<CCharacter>(query.hitActor);
        }
    }
    if (!hit) {
        return;
    }
    // If what was hit is not a character, the current victim stands in for the checks below.
    CCharacter* const victim = hitVictim != nullptr ? hitVictim : victimInfo.victim;
    // Tested after the blow has been dealt, so it looks at what is left: a head strike that leaves
    // 8 hit points swallows the heroine. The early return sets neither the pause nor a new state,
    // so the head attack motion plays on.
    if (headStrike && victim != nullptr && victim->hitPoints < 10.0f) {
        if (CMainCharacter* const heroine = castActor<CMainCharacter>(victim)) {
            heroine->swallowWord = 1;
        }
        return;
    }
    // Only a hit gets here: it starts the pause that writeControls waits for and breaks off the
    // attack motion. A miss returned earlier, leaving the motion and attackTimer untouched.
    attackTimer = randomFloat(1.0f, 3.0f);
    desiredState = after;
    motion.setDesiredState(after);
}
