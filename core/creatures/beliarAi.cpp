// Beliar's mind: the victim between the heroine and its rival, the trips to the arena centre to
// grow, the steering at small and at giant sizes, the buttons it presses, the motions they choose,
// the strikes of its attack motions, the fire breath and the aiming of its spikes.
#include "core/creatures/beliar.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/anim/CDeformableModelInstance.h"
#include "core/characters/character.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/creature.h"
#include "core/effects/fire.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/valueChecks.h"
#include "support/xform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using B = CBeliar;

// Attack range grows linearly with size: level 3 reaches 24 units, level 10 reaches 80.
constexpr float kReachPerLevel = 8.0f;
constexpr float kCentreArrival = 2.5f;
// From level 3 on, a search is given up while Beliar stands farther than this from the arena
// centre.
constexpr float kCentreRange = 55.0f;
// A world height, compared with the victim's y and not with its height above Beliar; it counts at
// level 3 alone.
constexpr float kVictimCeiling = 165.0f;
constexpr float kBeliarFacingDegrees = 30.0f;
constexpr float kStompDegrees = 10.0f;
// Up to this level Beliar still attacks on its way to the centre; above it the trip is walked
// without pressing a button.
constexpr int32_t kLastAttackingLevel = 7;
// From this level on steering leaves path finding and heads straight for the target, held back by
// the leash below.
constexpr int32_t kFirstGiantLevel = 4;
constexpr int32_t kFirstStompLevel = 3;
constexpr int32_t kFirstCrushLevel = 2;
// Beyond these a victim is dropped: at level 3, and above it.
constexpr float kDropDistanceLevel3 = 57.0f;
constexpr float kDropDistanceAbove = 29.0f;
// A victim this close across the floor but this far above or below is out of reach.
constexpr float kOverheadReach = 2.0f;
constexpr float kOverheadAbove = 6.0f;
constexpr float kOverheadBelow = 3.0f;
// The leash by size level 4..13.
constexpr float kLeash[] = {60.0f, 35.0f, 25.0f, 15.0f, 10.0f, 5.0f, 1.0f, 1.0f, 1.0f, 0.0f};
// Ties the table to the level range, so that raising the top size without adding a row fails to
// compile instead of reading past the end.
static_assert(std::size(kLeash) == B::kMaxSizeLevel - kFirstGiantLevel + 1);

constexpr float kClawRadius = 0.5f;
constexpr float kBreathRadius = 1.5f;
constexpr float kBeliarBreathLightRadius = 22.0f;
constexpr uint32_t kBreathLightColour = 0xFFFFFFFFu;
constexpr int32_t kBeliarBreathDebris = 24;
constexpr float kBreathDebrisSize = 7.0f;
constexpr float kBreathDebrisLife = 7.0f;
constexpr float kBreathDebrisWord = 5.5f;
constexpr float kBeliarBreathSpeed = 7.0f;
// The timer is set to this and must fall below zero, so a frame longer than a millisecond makes a
// new breath step each time.
constexpr float kBeliarBreathStep = 0.001f;
constexpr float kCrushPause = 3.0f;
constexpr float kLeastAimDistance = 1e-4f;

// The fire breath's points on the head bone.
constexpr CVector kMouth = {-0.001019f, 0.07585f, 0.376615f};
// Same x and y as the mouth but 3 units farther along the bone's z axis, so the pair also gives
// the direction of the breath.
constexpr CVector kFarPoint = {-0.001019f, 0.07585f, 3.376615f};

// The class bones the mind uses, found by name once.
struct SMindBones {
    // These are indexes into the class's bone name table, not skeleton bones; they go through
    // classBone before the motion can use them.
    int32_t head;
    int32_t lFinger03;
    int32_t lFinger05;
    int32_t lToe0;
    int32_t rToe0;
    // Tested in this order when walking crushes something, and the first bone that hits ends the
    // test.
    int32_t feet[8];
};

// Compares names exactly and returns -1 when there is no match. The results are used directly as
// indexes into classBone, so the names asked for have to be in the class table.
int32_t classBoneNamed(const char* const name) {
    for (int32_t i = 0; i < B::kClass.boneCount; ++i) {
        if (std::strcmp(B::kClass.boneNames[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

// The static local is filled at the first call, so the string compares are done once and later
// calls just return the reference.
const SMindBones& mindBones() {
    static const SMindBones bones = {
        classBoneNamed("Bip01 Head"),
        classBoneNamed("Bip01 L Finger03"),
        classBoneNamed("Bip01 L Finger05"),
        classBoneNamed("Bip01 L Toe0"),
        classBoneNamed("Bip01 R Toe0"),
        {classBoneNamed("Bip01 L Toe0"), classBoneNamed("Bip01 L Foot"), classBoneNamed("Bip01 L Calf"),
         classBoneNamed("Bip01 L HorseLink"), classBoneNamed("Bip01 R Toe0"), classBoneNamed("Bip01 R Foot"),
         classBoneNamed("Bip01 R Calf"), classBoneNamed("Bip01 R HorseLink")},
    };
    return bones;
}

// The null and live tests come first because deathState() may be asked only of an actor that still
// exists.
bool isAlive(CCharacter* const character) {
    return character != nullptr && isLiveActor(character) && character->deathState() == 0;
}

// Exact comparison is intended: an all-zero vector marks a breath point that has not been placed
// yet.
bool isZero(const CVector& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float distanceBetween(const CVector& a, const CVector& b) {
    return (a - b).length();
}

}  // namespace

// Gives null when the first hero slot is empty, stale or holds a reserved reference, so callers
// have to test the result before reading a position.
CCharacter* CBeliar::mainCharacter() {
    CBraskActor* const hero = gHeroes[0];
    if (hero == nullptr || !isLiveActor(hero) || isReservedActorRef(hero)) {
        return nullptr;
    }
    return castActor<CCharacter>(hero);
}

// Levels outside the table use its nearest row: level 2 gets 60 like level 4, level 6 gets row 2
// and so 25, and level 13 gets 0.
float CBeliar::leashRadius(const int32_t level) {
    const int32_t row = std::clamp(level, kFirstGiantLevel, kMaxSizeLevel) - kFirstGiantLevel;
    return kLeash[row];
}

// The extra slack is added to the normal arrival tolerance, while the allowed height difference is
// passed on separately.
bool CBeliar::hasArrived(const float vertical, const float extra) const {
    return isAtDestination(arrivalTolerance() + extra, vertical);
}

// ---------------------------------------------------------------------------------------------
// By motion state

void CBeliar::thinkByMotionState(const float dt) {
    const int32_t state = currentState();
    // Without a motion list the frame counts as 0, which keeps the strike and breath windows
    // closed, as they open at frame 1.
    const float frame = motion.getMotionList() != nullptr ? motion.getNormalizedFrame() : 0.0f;
    // The order matters: the destination depends on the goal, and choosing it may change the goal
    // again, for instance when a search finds no route. The controls are written last so that they
    // follow the final goal.
    const auto decide = [&] {
        if (aiInControl != 0) {
            goal = decideAiState(dt);
            destination = chooseDestination(dt);
            writeControls();
        }
    };
    if (state == kStateStand) {
        headLookOff = 1;
        moveMode() = 2;
        decide();
        // Runs even when the AI is not in control, so controls filled by someone else still become
        // motions.
        selectMotion();
    } else if (isStateIn(state, kStateWalk, 4)) {
        moveMode() = 2;
        decide();
        // Walking crushes with the feet from level 2 on. Level 1 walks without striking.
        if (sizeLevel >= kFirstCrushLevel) {
            strike(state);
        }
        selectMotion();
    } else if (state == kStateRibSpikes) {
        moveMode() = 2;
        // The aim is solved again in each frame of the attack so that the spikes follow a moving
        // victim; a spike that can't reach goes back to its rest rotation.
        for (int32_t spike = 0; spike < 4; ++spike) {
            aimSpike(spike, victimInfo.victim);
        }
        if (frame >= 1.0f && frame <= 2.0f) {
            strike(state);
        }
    } else if (isStateIn(state, kStateEvilHandFirst, kStateEvilHandLast) || state == kStateStompLeft ||
               state == kStateStompRight) {
        moveMode() = 2;
        aimSpike(4, victimInfo.victim);
        aimSpike(5, victimInfo.victim);
        // State 8 has a strike window one frame longer than the other hand and stomp motions.
        const float last = state == 8 ? 3.0f : 2.0f;
        if (frame >= 1.0f && frame <= last) {
            strike(state);
        }
    } else if (state == kStateBreathHigh || state == kStateBreathLevel) {
        // breatheFire does its own strike, so none is made here.
        if (frame >= 1.0f && frame <= 2.0f) {
            breatheFire(dt);
        }
    } else if (state == kStateGrowing) {
        headLookOff = 1;
        yawDelta = 0.0f;
        shakeDrawnViews(position, 300.0f, 900.0f);
        grow(dt);
    } else if (state == kStateHeartHit) {
        moveMode() = 2;
        clearPendingRequest();
        yawDelta = 0.0f;
        headLookOff = 1;
    } else if (state == kStateDead) {
        headLookOff = 1;
        yawDelta = 0.0f;
        leaveBloodPool(kCreatureBloodType, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Decisions

void CBeliar::chooseBeliarVictim(const float dt) {
    // Clearing the scan timer along with the attacker makes a fresh choice due as soon as a script
    // or freeze lets go.
    const auto forgetProvocation = [&] {
        wasAttacked = 0;
        lastAttacker = nullptr;
        victimScanTimer = 0.0f;
    };
    bool scripted = false;
    // Null leaves the choice to Beliar, kNoVictim forces it to have none, and another value names
    // the victim. A scripted victim counts as seen without a sight test.
    if (scriptVictim != nullptr) {
        forgetProvocation();
        scripted = true;
        if (scriptVictim == kNoVictim) {
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
        } else {
            CCharacter* const forced = isLiveActor(scriptVictim) && !isReservedActorRef(scriptVictim)
                                           ? castActor<CCharacter>(scriptVictim)
                                           : nullptr;
            if (isAlive(forced)) {
                victimInfo.victim = forced;
                victimInfo.sightState = 1;
                victimInfo.lastKnownPosition = forced->position;
            } else {
                // A script victim that is gone or dead hands the choice back.
                scripted = false;
            }
        }
    }
    // Comes after the script's choice and so overrides it: during a freeze, letterbox or capture
    // there is no victim at all.
    if (gGame->enemiesFrozen != 0 || gGame->letterboxMode != 0 || gEventList->testCondition("Capture")) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
        forgetProvocation();
        return;
    }

    // This timer runs only in calls to this method, so it stands still while the heroine is
    // outside the guard distance.
    victimScanTimer -= dt;
    // At the larger sizes Beliar keeps near its arena: a victim beyond this is no victim.
    const float dropDistance = sizeLevel == 3 ? kDropDistanceLevel3 : sizeLevel > 3 ? kDropDistanceAbove : -1.0f;
    // A negative drop distance means no limit, as at levels 1 and 2. A victim 40 units away is
    // kept at level 3, where the limit is 57, and dropped at level 5, where it is 29.
    const auto withinReach = [&](CCharacter* const c) {
        return dropDistance < 0.0f || distanceBetween(c->position, position) <= dropDistance;
    };
    CCharacter* victim = victimInfo.victim;
    // Liveness is tested before the position is read. The limit holds for a scripted victim too,
    // and clearing both timers lets an unscripted choice be made in this same call.
    if (victim != nullptr && (!isLiveActor(victim) || !withinReach(victim))) {
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
        victimScanTimer = 0.0f;
        victimHoldTimer = 0.0f;
        wasAttacked = 0;
        lastAttacker = nullptr;
        victim = nullptr;
    }

    // Between scans the victim is kept unless it has died. A dead one is cleared without touching
    // the timer, so its replacement waits for the next scan.
    if (scripted || victimScanTimer > 0.0f) {
        if (victim != nullptr && victim->deathState() != 0) {
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
        }
        return;
    }

    victimScanTimer = randomFloat(0.5f, 1.5f);
    const float fieldOfView = awareness * kFullFieldOfView;
    // A victim is held for a while so that Beliar does not switch at each scan; within that time
    // just its sight state and last position are refreshed.
    if (!(victimHoldTimer > 0.0f) || victim == nullptr) {
        CCharacter* const hero = mainCharacter();
        CCharacter* const main = isAlive(hero) && withinReach(hero) ? hero : nullptr;
        CCharacter* const other = rivalActor();
        CCharacter* const rivalNow = isAlive(other) && withinReach(other) ? other : nullptr;
        // With both candidates in reach the choice alternates: the nearer one first, then the
        // other each time the hold runs out. With one in reach that one is taken, and with neither
        // the result is null.
        if (rivalNow == nullptr) {
            victim = main;
        } else if (victim == nullptr) {
            // An equal distance, or no heroine in reach, goes to the rival.
            const bool heroNearer = main != nullptr && distanceBetween(main->position, position) <
                                                           distanceBetween(rivalNow->position, position);
            victim = heroNearer ? main : rivalNow;
        } else if (victim == rivalNow) {
            victim = main != nullptr ? main : rivalNow;
        } else {
            victim = rivalNow;
        }
        if (victim != nullptr) {
            sayLine("alert");
            // The heroine is held about twice as long as the rival, so over a long fight she gets
            // the larger share of the attention.
            victimHoldTimer = victim == rivalNow ? randomFloat(20.0f, 30.0f) : randomFloat(40.0f, 60.0f);
        } else {
            victimHoldTimer = 0.0f;
        }
    }
    victimInfo.victim = victim;
    if (victim == nullptr) {
        victimInfo.sightState = 0;
        return;
    }
    // Either sight test is enough for state 1; failing both gives 2, a known victim out of sight.
    // The last known position is refreshed in both cases, so a search heads for where the victim
    // was at the latest scan.
    victimInfo.sightState = canSee(victim, fieldOfView) || canSeeActor(victim, fieldOfView) ? 1 : 2;
    victimInfo.lastKnownPosition = victim->position;
}

int32_t CBeliar::decideAiState(const float dt) {
    CCharacter* const hero = mainCharacter();
    // Outside the guard distance the victim is not reconsidered and the earlier one stays as it
    // was.
    if (hero != nullptr && distanceBetween(hero->position, position) < guardDistance) {
        chooseBeliarVictim(dt);
    }
    CCharacter* const victim = victimInfo.victim;
    // Without a victim the sight counts as 0, whatever the stored state says.
    const int32_t sight = victim != nullptr ? victimInfo.sightState : 0;
    const bool found = victim != nullptr && sight == 1;
    if (found) {
        checkAllies(kAllyPurposeVictim, "CSoldier");
        victimInfo.distance = distanceBetween(victim->position, position);
    }

    int32_t next = goal;
    // An alert sends Beliar searching only while it has no victim of its own.
    if (alertInfo.heardState == 1 && victim == nullptr) {
        forgetPatrolRoute();
        next = kGoalSearch;
    }
    // Once the growth cooldown is over, the trip to the centre overrides whatever goal was
    // running, an attack or evasion included. A trip or growth already under way is left alone,
    // and at the top level none starts.
    if (!(growthCooldown > 0.0f) && sizeLevel < kMaxSizeLevel) {
        arenaCentre = kArenaCentre;
        if (next != kGoalGoToCentre && next != kGoalGrowing) {
            destination = arenaCentre;
            next = kGoalGoToCentre;
        }
    }

    // Reached only when the victim is in sight, so the distance was measured in this same call. At
    // level 3 the range is 24: a victim at 20 is attacked, one at 30 is chased. This distance
    // includes height, while the button presses use the horizontal one.
    const auto chaseOrAttack = [&] {
        attackRange = kReachPerLevel * static_cast<float>(sizeLevel);
        return victimInfo.distance <= attackRange ? kGoalAttack : kGoalChase;
    };
    switch (next) {
        case kGoalRelaxed:
            if (found) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (victim != nullptr && sight == 2) {
                return kGoalSearch;
            }
            // Once the ambient timer is nearly out, Beliar moves on to its patrol. Clearing the
            // destination makes chooseDestination fetch the next patrol point.
            if (hasPatrolPattern() && standAmbientTimer < 1.0f) {
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            // An unseen victim also ends the patrol: it passes through the chase, which turns into
            // a search at the next decision.
            if (sight != 0) {
                forgetPatrolRoute();
                return kGoalChase;
            }
            if (hasArrived(kArrivalHeight)) {
                // Lets selectMotion start a new pair of standing timers once the ambient one has
                // run out. With the ambient timer left expired, Beliar would walk on to the next
                // point without a pause.
                standRegularTimer = 0.0f;
                return kGoalRelaxed;
            }
            return kGoalPatrol;
        // Only finding a victim ends a search here; arriving, running out of time and having no
        // route are handled in chooseDestination.
        case kGoalSearch:
        case kGoalSearchArea:
            return found ? kGoalChase : next;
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
            return chaseOrAttack();
        case kGoalAttack: {
            if (victim == nullptr) {
                return kGoalRelaxed;
            }
            const CVector d = victim->position - position;
            // A victim almost straight above or below can't be struck by turning. An offset of (1,
            // 7, 0.5) counts, since 7 is above 6, and so does one 4 below, and Beliar then moves
            // off to get a better angle.
            if (std::fabs(d.x) < kOverheadReach && std::fabs(d.z) < kOverheadReach &&
                (d.y > kOverheadAbove || d.y < -kOverheadBelow)) {
                destination = nonePoint();
                return kGoalEvading;
            }
            if (sight == 2) {
                return kGoalSearch;
            }
            if (sight == 0) {
                return kGoalRelaxed;
            }
            return chaseOrAttack();
        }
        case kGoalEvading:
            // The destination is unset when the evasion begins, so it can't count as arrived
            // before a point has been chosen.
            return isSetPoint(destination) && hasArrived(kArrivalHeight) ? kGoalRelaxed : kGoalEvading;
        // The trip to the centre and the growth pass through unchanged; chooseDestination is what
        // moves them on.
        default:
            return next;
    }
}

// Besides returning the point to head for, this may move the goal on, so it has to run after
// decideAiState and before writeControls.
CVector CBeliar::chooseDestination(const float dt) {
    CCharacter* const victim = victimInfo.victim;
    switch (goal) {
        case kGoalRelaxed:
            return position;
        case kGoalPatrol: {
            // Keeps the current point until it is reached, so the route advances one point per
            // arrival.
            if (isSetPoint(destination) && !hasArrived(kArrivalHeight)) {
                return destination;
            }
            const CVector point = nextPatrolPoint();
            return isSetPoint(point) ? point : position;
        }
        case kGoalSearch: {
            // Heard state 2 searches the victim's last known position; other states use the point
            // that came with the alert, which allows more slack on arrival.
            const bool fromAlly = alertInfo.heardState != 2;
            const CVector point = fromAlly ? alertInfo.point : victimInfo.lastKnownPosition;
            if (!isSetPoint(point)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (sizeLevel >= kFirstStompLevel) {
                const bool farFromCentre = distanceBetween(position, kArenaCentre) > kCentreRange;
                const bool victimTooHigh = sizeLevel == kFirstStompLevel && victim != nullptr &&
                                           victim->position.y > kVictimCeiling;
                if (farFromCentre || victimTooHigh) {
                    goal = kGoalRelaxed;
                    return position;
                }
            }
            pathRequest.start = position;
            pathRequest.destination = point;
            // The route is tested before the destination is replaced, so an unreachable point ends
            // the search without being walked toward.
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                return position;
            }
            destination = point;
            if (hasArrived(kArrivalHeight, fromAlly ? kAllySignalSlack : 0.0f)) {
                // On arrival Beliar looks around the area for 5 to 10 seconds, moving between
                // chosen points, before it relaxes.
                searchAreaTimer = randomFloat(5.0f, 10.0f);
                goal = kGoalSearchArea;
            }
            return point;
        }
        case kGoalSearchArea: {
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !hasArrived(kArrivalHeight)) {
                return destination;
            }
            const CVector point = choosePatrolPoint(0, "CSoldier", 5.0f, 30.0f, pathRequest.getCellMask());
            evadeStart = position;
            if (!isSetPoint(point)) {
                // With nowhere to go the area search is over early, and the timer is cleared to
                // match.
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            return point;
        }
        case kGoalChase:
        case kGoalAttack:
            return victim != nullptr ? victim->position : position;
        case kGoalEvading: {
            // One point serves the whole evasion. decideAiState unset it on entry, which is what
            // lets a new one be chosen below.
            if (isSetPoint(destination)) {
                return destination;
            }
            const CVector point = choosePatrolPoint(1, "CSoldier", 5.0f, 30.0f, pathRequest.getCellMask());
            evadeStart = position;
            if (!isSetPoint(point)) {
                goal = kGoalRelaxed;
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                return position;
            }
            return point;
        }
        case kGoalGoToCentre:
            // Floor distance and height are checked apart, so standing above or below the centre
            // does not count as arriving.
            if (horizontalDistance(position, arenaCentre) <= kCentreArrival &&
                std::fabs(position.y - arenaCentre.y) <= kArrivalHeight) {
                growthTime = 10.0f;
                goal = kGoalGrowing;
                return position;
            }
            return arenaCentre;
        case kGoalGrowing:
            // The growing state carries a growth on; one that ended at once is over as well.
            grow(dt);
            // The goal is dropped after a single call because the growing motion state does not
            // run decisions; it calls grow itself.
            goal = kGoalRelaxed;
            return position;
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// Controls

void CBeliar::turnTowardVictim() {
    if (victimInfo.victim != nullptr) {
        turnTowardPoint(&victimInfo.victim->position);
    }
}

void CBeliar::writeControls() {
    // Starts from empty controls so that a press or turn from the last frame does not carry over.
    clearControls();
    CCharacter* const victim = victimInfo.victim;
    if (goal == kGoalRelaxed) {
        turnTowardVictim();
    }
    attackRange = kReachPerLevel * static_cast<float>(sizeLevel);
    const bool toCentre = goal == kGoalGoToCentre;
    const bool fighting = goal == kGoalAttack || goal == kGoalChase || (toCentre && sizeLevel <= kLastAttackingLevel);
    bool pressed = false;
    // On the way to the centre it attacks only a victim at least as near the centre as itself.
    // With Beliar 40 units out, one at 30 is attacked and one at 45 is left behind.
    if (fighting && victim != nullptr && isFacingPoint(victim->position, kBeliarFacingDegrees) &&
        (!toCentre || distanceBetween(victim->position, kArenaCentre) <= distanceBetween(position, kArenaCentre))) {
        const float d = horizontalDistance(victim->position, position);
        if (d < attackRange) {
            const auto press = [&](const int32_t button) {
                buttonStatePress(controls.buttons[button]);
                pressed = true;
            };
            // The attacks are tried in order of priority: rib spikes, breath, stomp, evil hand.
            // The first one that presses a button shuts out the rest, so at most one is pressed
            // per frame.
            if (!(spikeCooldown > 0.0f)) {
                // The cooldown restarts before aiming, so a try in which no spike can reach the
                // victim costs the same wait as an attack.
                spikeCooldown = randomFloat(10.0f, 15.0f);
                bool aimed = false;
                for (int32_t spike = 0; spike < 4; ++spike) {
                    // The call stands first in the expression so that a spike already aimed does
                    // not short-circuit the others; each of the four needs its own target set.
                    aimed = aimSpike(spike, victim) || aimed;
                }
                if (aimed) {
                    press(kButtonRibSpikes);
                }
            }
            // Breathing needs the teeth still in place. A victim within half of Beliar's height,
            // up or down, gets the level breath and others the high one.
            if (!pressed && !(breathCooldown > 0.0f) && hasPart(kPartTeeth)) {
                press(std::fabs(victim->position.y - position.y) <= height * 0.5f ? kButtonBreathLevel
                                                                                   : kButtonBreathHigh);
                breathCooldown = randomFloat(5.0f, 8.0f);
            }
            // Stomps need half the attack range: at level 3 that is under 12 units.
            if (!pressed && sizeLevel >= kFirstStompLevel && d < attackRange * 0.5f) {
                CVector local;
                worldToLocal(local, victim->position);
                // Zero is straight ahead and positive is to the right. A local offset of x 2 and z
                // 6 gives about 18 degrees, so the right foot stomps; within 10 degrees of the
                // middle neither does and the hand gets its chance.
                const float yaw = std::atan2(local.x, local.z) / kDegreesToRadians;
                if (yaw > kStompDegrees) {
                    press(kButtonStompRight);
                } else if (yaw < -kStompDegrees) {
                    press(kButtonStompLeft);
                }
            }
            if (!pressed) {
                const bool aimed = aimSpike(4, victim);
                // The second spike is aimed before the flag is looked at, so both have targets
                // whichever of them can reach.
                if (aimSpike(5, victim) || aimed) {
                    press(kButtonEvilHand);
                }
            }
        }
    }
    // A frame with an attack press gets no steering.
    if (pressed) {
        return;
    }
    if (sizeLevel < kFirstGiantLevel) {
        steerAlongRoute();
    } else {
        steerAsGiant();
    }
}

void CBeliar::steerAlongRoute() {
    if (!isSetPoint(destination) || hasArrived(kArrivalHeight)) {
        turnTowardVictim();
        return;
    }
    pathRequest.destination = destination;
    // A negative result means no way could be found. Clearing both timers makes the next choice
    // switch to the other candidate if that one is in reach.
    if (steerAlongPath(false, kSteerTolerance) < 0) {
        if (goal == kGoalChase || goal == kGoalAttack) {
            // Choose anew at the next decision.
            victimScanTimer = 0.0f;
            victimHoldTimer = 0.0f;
            turnTowardVictim();
        }
        return;
    }
    // From here the destination holds the next waypoint and not the end of the route. A chase and
    // a trip to the centre set it afresh at each decision.
    destination = pathRequest.nextWaypoint;
    if (victimInfo.victim != nullptr) {
        turnTowardVictim();
    } else {
        turnTowardPoint(&destination);
    }
}

void CBeliar::steerAsGiant() {
    // Outside the leash Beliar stays where it is and just turns to the victim, except on its trip
    // to the centre. At level 13 the leash is 0, so it stands its ground anywhere but exactly on
    // the centre.
    const bool outside = distanceBetween(position, kArenaCentre) > leashRadius(sizeLevel);
    CVector target = destination;
    if (outside && goal != kGoalGoToCentre) {
        target = position;
        turnTowardVictim();
    }
    if (!isSetPoint(target)) {
        target = position;
    }
    // The length of the motion's own step is taken before that step is cleared; it sets the pace
    // of the steered movement added at the end.
    const float stepLength = motion.motionDelta.length();
    motion.motionDelta.zero();
    CVector local;
    // Brings the offset into Beliar's own axes, where z is ahead, and then flattens it so that
    // height affects neither turn nor distance.
    rotation.transformTransposed(local, target - position);
    local.y = 0.0f;
    const float distance = local.length();
    // Standing on the target: the turn already asked for (toward the victim) stays.
    if (!(distance > 0.0f)) {
        return;
    }
    const float yaw = std::atan2(local.x, local.z);
    // Kept in a local because turnRate is cleared below. The turn is limited to this much per
    // call, and the control gets it as a share from -1 to 1.
    const float step = turnRate;
    yawDelta = clampAngle(yaw, step);
    controls.turn = step > 0.0f ? yawDelta / step : 0.0f;
    turnRate = 0.0f;
    const float a = std::fabs(yaw);
    // Full speed up to 45 degrees off, none beyond 90, and a straight ramp between: at 60 degrees
    // it is 1 - 15/45, about 0.67. This keeps a giant from walking sideways while it turns.
    const float forward = a < kPi / 4.0f ? 1.0f : a > kPi / 2.0f ? 0.0f : 1.0f - (a - kPi / 4.0f) / (kPi / 4.0f);
    controls.forward = forward;
    // Shortens the offset to one step. If the target is nearer than a step, the offset stays
    // whole, so Beliar lands on the target and does not overshoot.
    if (stepLength < distance) {
        local = local * (stepLength / distance);
    }
    moveDelta = moveDelta + local * forward;
}

// ---------------------------------------------------------------------------------------------
// Motion

void CBeliar::selectMotion() {
    // A growth asked for in this frame's decisions is not walked or turned out of.
    if (desiredState == kStateGrowing) {
        // Clearing the controls also discards a button pressed in this frame, which could
        // otherwise replace the growth with an attack.
        clearControls();
        requestDesiredState();
        return;
    }
    // Direction 0 is a centred stick and 7 is backward; the other directions share the forward
    // walk.
    switch (stickDirection(1)) {
        case 0:
            // The standing motion stays; its timers restart once both have run out.
            desiredState = kStateStand;
            if (!(standAmbientTimer > 0.0f) && !(standRegularTimer > 0.0f)) {
                standAmbientTimer = randomFloat(5.0f, 10.0f);
                standRegularTimer = standAmbientTimer + randomFloat(30.0f, 60.0f);
            }
            break;
        case 7:
            desiredState = kStateWalkBack;
            break;
        default:
            desiredState = kStateWalk;
            break;
    }
    struct SButtonMotion {
        int32_t button;
        int32_t first;
        int32_t last;
    };
    // Rows are handled in order, so if several buttons are down the last one decides the motion.
    static constexpr SButtonMotion kButtons[] = {
        {kButtonRibSpikes, kStateRibSpikes, kStateRibSpikes},
        {kButtonEvilHand, kStateEvilHandFirst, kStateEvilHandLast},
        {kButtonBreathHigh, kStateBreathHigh, kStateBreathHigh},
        {kButtonBreathLevel, kStateBreathLevel, kStateBreathLevel},
        {kButtonStompLeft, kStateStompLeft, kStateStompLeft},
        {kButtonStompRight, kStateStompRight, kStateStompRight},
    };
    for (const SButtonMotion& row : kButtons) {
        SButtonState& button = controls.buttons[row.button];
        if (button.state != 0 && moveMode() == 2) {
            // A row covering several states picks one at random, which varies the hand attacks.
            desiredState = row.first == row.last ? row.first : randomInt(row.first, row.last);
            // One serial covers the whole attack, so its repeated tests over several frames count
            // as the same blow.
            attackSerial = newDamageSerial();
        }
        // The button is cleared even when the move mode ignored it, so that an old press can't set
        // off an attack later.
        buttonStateClear(button);
    }
    requestDesiredState();
}

// ---------------------------------------------------------------------------------------------
// Spikes

bool CBeliar::aimSpike(const int32_t index, CCharacter* const victim) {
    SSPikeSystem& spike = spikes[index];
    // The rest rotation is set first, so each early return below leaves the spike unaimed and not
    // pointing at an old target.
    setIdentityQuat(spike.target);
    const int32_t bone = spike.tip[0].bone;
    if (victim == nullptr || bone < 0 || motion.getSkeletonPtr() == nullptr) {
        return false;
    }
    const CBoundingBox3D& box = victim->box;
    // The aim is above the middle of the victim's box: the centre plus 0.3 of the height is 80
    // percent of the way up, or 1.6 above the bottom of a box 2 tall.
    victim->localToWorld(aimPoint, (box.min + box.max) * 0.5f);
    aimPoint.y += 0.3f * (box.max.y - box.min.y);

    CVector inModel;
    worldToLocal(inModel, aimPoint);
    CVector inParent = inModel;
    const int32_t parent = motion.getBoneParent(bone);
    if (parent >= 0) {
        // The spike's rotation is relative to its parent bone, so the target is brought into that
        // bone's space. A root bone has no parent and uses model space.
        transformPoint(inParent, inModel, inverse(*motion.getBoneMatrix(parent)));
    }
    // From the spike's own origin; a point on it gives no direction to aim along.
    const CVector direction = inParent - motion.getBonePosition(bone);
    if (!(direction.length() > kLeastAimDistance)) {
        return false;
    }
    CVector angles;
    directionToAngles(angles, direction);
    const float pitch = angles.x;
    const float yaw = angles.y;
    // A direction outside the spike's pitch or yaw limits is refused, not clamped, so a returned
    // true means the spike really points at the aim.
    if (!(pitch >= spike.pitchLower && pitch <= spike.pitchUpper && yaw >= spike.yawLower && yaw <= spike.yawUpper)) {
        return false;
    }
    spike.target = quatFromAngles(angles);
    return true;
}

// Poses a made-up vertex bound to the spike's bone, which gives the tip as the current motion has
// it, and then moves it into the world. The weight is forced to 1 so that this bone alone carries
// the point.
CVector CBeliar::spikeTip(const int32_t index) {
    SSkinVertex vertex = {};
    vertex.count = 1;
    vertex.influences[0] = spikes[index].tip[0];
    vertex.influences[0].weight = 1.0f;
    SSkinnedVertex skinned;
    motion.getSkinnedVertex(vertex, skinned);
    CVector out;
    localToWorld(out, skinned.position);
    return out;
}

// Uses the same single-vertex method as spikeTip, with the offset given in the head bone's own
// space, so the result follows the head through the motion.
CVector CBeliar::headPoint(const CVector& offset) {
    SSkinVertex vertex = {};
    vertex.count = 1;
    vertex.influences[0] = SVertBone{classBone[mindBones().head], 1.0f, offset};
    SSkinnedVertex skinned;
    motion.getSkinnedVertex(vertex, skinned);
    CVector out;
    localToWorld(out, skinned.position);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Strikes

bool CBeliar::strikeShape(CCollisionInfo& query, const int32_t damageType, const float minAmount,
                          const float maxAmount, const bool ignoreController) {
    if (gSet == nullptr) {
        return false;
    }
    // Beliar's own body would otherwise be inside most of its strikes. The controlling actor is
    // left out only when the caller asks for it.
    query.ignoreActor(this);
    if (ignoreController && whoIsControllingMe != nullptr) {
        query.ignoreActor(whoIsControllingMe);
    }
    query.purpose = kPurposeDamage;
    SDamageInfo blow;
    blow.serial = attackSerial;
    blow.damageType = damageType;
    // The amount is rolled once per query, so all actors hit by the same shape are dealt the same
    // roll.
    blow.amount = randomFloat(minAmount, maxAmount);
    blow.source = this;
    // True means at least one actor took damage, which callers use to end an attack or start a
    // pause.
    return gSet->damageActors(query, blow) > 0;
}

bool CBeliar::strikeSphere(const CVector& centre, const float radius, const int32_t damageType, const float minAmount,
                           const float maxAmount, const bool ignoreController) {
    CCollisionInfo query;
    query.setSphere(centre, radius);
    return strikeShape(query, damageType, minAmount, maxAmount, ignoreController);
}

// The result tells of the tip alone. A hit by the shaft still deals its damage but returns false,
// so the attack goes on.
bool CBeliar::strikeReach(const CVector& from, const CVector& tip, const float radius, const bool ignoreController) {
    // The sphere is tested first: the swing's one serial would let a blow the shaft already dealt
    // hide the tip's hit, and that hit ends the attack.
    if (strikeSphere(tip, radius, kDamageKnockDown, 50.0f, 100.0f, ignoreController)) {
        return true;
    }
    CCollisionInfo query;
    query.setSegment(from, tip);
    strikeShape(query, kDamageKnockDown, 50.0f, 100.0f, ignoreController);
    return false;
}

void CBeliar::endAttack() {
    requestState(kStateStand);
}

void CBeliar::strike(const int32_t state) {
    const SMindBones& bones = mindBones();
    const float level = static_cast<float>(sizeLevel);
    // The claws grow with the body: 0.5 at level 1, 3 at level 6.
    const float clawRadius = kClawRadius * level;
    if (isStateIn(state, kStateWalk, 4)) {
        // No foot crushes again until the pause after a crush is over.
        if (crushCooldown > 0.0f) {
            return;
        }
        for (const int32_t bone : bones.feet) {
            // Radius and damage both scale with size: at level 4 each foot bone tests a sphere of
            // 8 units for 400 to 600 damage.
            if (strikeSphere(getBoneWorldPos(classBone[bone]), 2.0f * level, kDamageKnockDown, 100.0f * level,
                             150.0f * level, false)) {
                crushCooldown = kCrushPause;
                // Walking starts no new attack, so the crush takes a fresh serial itself;
                // otherwise the next one would count as the same blow.
                attackSerial = newDamageSerial();
                return;
            }
        }
        return;
    }
    switch (state) {
        case kStateRibSpikes:
            for (int32_t spike = 0; spike < 4; ++spike) {
                // The first tip that hits ends the attack, and the spikes after it are not tested
                // in that frame.
                if (strikeReach(getBoneWorldPos(spikes[spike].tip[0].bone), spikeTip(spike), clawRadius, false)) {
                    endAttack();
                    return;
                }
            }
            return;
        case 6:
        case 8:
        case kStateEvilHandLast: {
            const bool first = strikeReach(getBoneWorldPos(classBone[bones.lFinger05]), spikeTip(4), clawRadius, true);
            // Both reaches are made before either result is looked at, so the second finger still
            // strikes when the first has already hit.
            const bool second = strikeReach(getBoneWorldPos(classBone[bones.lFinger03]), spikeTip(5), clawRadius, true);
            if (first || second) {
                endAttack();
            }
            return;
        }
        case 7: {
            if (strikeReach(getBoneWorldPos(classBone[bones.lFinger03]), spikeTip(4), clawRadius, false)) {
                endAttack();
            }
            return;
        }
        case kStateBreathHigh:
        case kStateBreathLevel:
            // Skipped until the first breath step has placed the far point. The damage sphere sits
            // at that end of the flame and does not cover its length.
            if (!isZero(breathFar) && strikeSphere(breathFar, kBreathRadius, kDamageGeneric, 20.0f, 30.0f, false)) {
                // The flame burns again in the next frame.
                attackSerial = newDamageSerial();
            }
            return;
        case kStateStompLeft:
        case kStateStompRight: {
            const int32_t toe = state == kStateStompLeft ? bones.lToe0 : bones.rToe0;
            // The radius equals the size level, but the damage stays at 300 to 500 for all sizes.
            if (strikeSphere(getBoneWorldPos(classBone[toe]), level, kDamageKnockDown, 300.0f, 500.0f, true)) {
                endAttack();
            }
            return;
        }
        default:
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// Fire breath

void CBeliar::breatheFire(const float dt) {
    breathStepTimer -= dt;
    if (breathStepTimer < 0.0f) {
        // The old mouth position is kept so that the flames can be spread along the way the head
        // has moved since the last step.
        CVector previous = breathMouth;
        breathMouth = headPoint(kMouth);
        breathFar = headPoint(kFarPoint);
        if (isZero(previous)) {
            // The first step starts from the mouth itself.
            previous = breathMouth;
        }
        // Guards the division below against an unset or zero scale.
        const float scale = sizeScale > 0.0f ? sizeScale : 1.0f;
        // Four bursts start along the mouth's path so that a fast head leaves no gaps: after a
        // move of 5 units they begin at 0, 1, 2 and 3.
        for (const float along : {0.0f, 0.2f, 0.4f, 0.6f}) {
            const CVector start = previous + (breathMouth - previous) * along;
            // The speed depends on the distance to the far point: 7 times the offset at scale 1
            // and 3.5 times at scale 2.
            const CVector velocity = (breathFar - start) * (kBeliarBreathSpeed / scale);
            gFire->createDebris(&start, &velocity, kBeliarBreathDebris, kBreathDebrisSize, 0, kBreathDebrisLife,
                                0xFFFFFFFFu, kBreathDebrisWord, 0);
        }
        breathStepTimer = kBeliarBreathStep;
    }
    // The lights are added on each call, also when no new flames were made, using the latest mouth
    // and far points.
    if (gSet != nullptr) {
        gSet->addDynamicLight(breathMouth, kBeliarBreathLightRadius, kBreathLightColour, 0, 0);
        gSet->addDynamicLight(breathFar, kBeliarBreathLightRadius, kBreathLightColour, 0, 0);
    }
    // Started again only once the earlier sound has ended, so the roar does not pile up from frame
    // to frame.
    if (!gSound.isPlaying(breathSound)) {
        breathSound = playSoundFollow("beliar-firebreath @ 3");
    }
    // Comes last so that the damage is tested at the far point just computed.
    strike(currentState());
}
