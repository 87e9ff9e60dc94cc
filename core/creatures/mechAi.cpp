// The mech's mind: the work of each motion state, its goals and destinations, the victim search
// with its second target, the upper body's aim and the kicks of its walking feet.
#include "core/creatures/mech.h"

#include "core/actors/actorType.h"
#include "core/actors/attackTypes.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/creatureNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>

namespace {

// Used as both tolerances of each arrival test here, so goals and steering agree on when a point
// counts as reached.
constexpr float kArrival = 3.0f;
// At this distance or nearer, a chasing or attacking mech breaks off into kGoalEvading instead of
// firing on.
constexpr float kNearest = 10.0f;
constexpr float kPostNear = 5.0f;
// Taken off the disposition score of the last attacker. Someone rated 100 drops to 20, below
// kFriend, so a friend who shoots the mech is listed as a candidate victim rather than as an ally.
constexpr float kAbandonedPenalty = 80.0f;
constexpr int32_t kFriend = 100;
// Radians, about 27.5 degrees to either side of where the upper body faces.
constexpr float kFrontBearing = 0.48f;
// Added to the height difference before the slope test, so an actor level with the mech counts as
// 10 units up. Close by, that is enough to move it into the upper band.
constexpr float kBandHeightRaise = 10.0f;
// Subtracted from the score of another CMech. The lowest score wins, so within one search pass a
// mech beats other candidates unless they score 200 better.
constexpr float kMechBonus = 200.0f;
// Band edges stay short of straight up and down, where the tangent turns over.
constexpr float kSteepest = kHalfPi - 0.001f;
constexpr float kMechKickRadius = 2.0f;

// Scratch space shared by all mechs and overwritten by each scan. Its contents mean nothing
// outside the loop in lookForVictim that reads them.
CBraskActor* gSphereActors[kMaxSphereActors];

bool isCharacterClass(const CBraskActor* const actor) {
    return actorIsA(actor, "CCharacter");
}

bool isAliveCharacter(CCharacter* const c) {
    return c != nullptr && isLiveActor(c) && c->deathState() == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The work of each motion state

bool CMech::steer() {
    // Returns false only when the path step fails. An unset destination is no failure: the mech
    // simply doesn't steer this frame.
    pathRequest.destination = destination;
    if (!isSetPoint(destination)) {
        return true;
    }
    // The path step is asked for only while the mech has not arrived. When it fails, a hunter
    // drops its victim and evades with an unset destination, which makes chooseDestination pick a
    // fresh point on a later frame; other goals fall back to relaxed.
    if (!isAtDestination(kArrival, kArrival) && steerAlongPath(false, 0.1f) < 0) {
        if (goal == kGoalChase || goal == kGoalAttack) {
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
            goal = kGoalEvading;
            destination = nonePoint();
        } else {
            goal = kGoalRelaxed;
        }
        return false;
    }
    // With a victim held, the legs are not turned toward the destination here.
    if (victimInfo.victim == nullptr && isSetPoint(destination)) {
        turnTowardPoint(&destination);
    }
    return true;
}

void CMech::dyingOrDead(const bool dying) {
    gSound.stop(voiceHandle);
    for (int32_t i = 0; i < kSoundCount; ++i) {
        // While dying, the engine-off sound may play to its end; once dead, it is stopped with the
        // rest.
        if (!dying || i != kSoundEngineOff) {
            stopSound(i);
        }
    }
    yawDelta = 0.0f;
    CBraskActor* const carrierActor = getCarrier();
    // poolMe doubles as the latch, so this runs once. A body carried by anything but a CBarrier
    // stays unpooled and is checked again each frame until that carrier is gone.
    if (poolMe == 0 && (carrierActor == nullptr || actorIsA(carrierActor, "CBarrier"))) {
        gSound.stop(voiceHandle);
        poolMe = 1;
    }
}

// For an AI mech the order matters: goal, destination, cleared controls, weapon presses, steering,
// then applyControls, which acts on what the earlier steps left behind. A driven mech skips to
// applyControls.
void CMech::thinkInState(const int32_t state, const float dt) {
    headLookOff = 1;
    switch (state) {
        case kStateStand:
        case kStateWalk:
        case kStateBackGait: {
            // Wrecked but not yet falling: a motion asked for now would take the fall back.
            if (!(hitPoints > 0.0f)) {
                break;
            }
            if (aiInControl != 0) {
                // The goal must be stored before chooseDestination runs, since that method
                // switches on it and may replace it, for example when no path leads to the
                // searched point.
                goal = chooseState(dt);
                destination = chooseDestination();
                // Has to come before the aiming below, whose button presses are meant for
                // applyControls in this same frame.
                clearControls();
                if (goal != kGoalRelaxed) {
                    CBraskActor* const victim = victimInfo.victim;
                    if ((goal == kGoalAttack || goal == kGoalEvading) && victim != nullptr &&
                        victimInfo.distance <= kAttackRange) {
                        // chooseDestination has already run this frame, so it judged by the value
                        // left from an earlier one: zero sends the mech toward its victim, one
                        // lets it stand and fire.
                        weaponReady = 0;
                        CBraskActor* const second = secondary();
                        // The chaingun tries the second target first while the other weapons try
                        // the victim first, so the mech can engage two actors at once. The second
                        // call is made only when the first fails.
                        if (aimWeapon(kChaingun, second) || aimWeapon(kChaingun, victim)) {
                            buttonStatePress(controls.buttons[kButtonChaingun]);
                            weaponReady = 1;
                        }
                        if (aimWeapon(kRocketPod, victim) || aimWeapon(kRocketPod, second)) {
                            buttonStatePress(controls.buttons[kButtonRocket]);
                            weaponReady = 1;
                        }
                        // A grenade aim does not set weaponReady, so a mech that can bring only
                        // its launcher to bear still breaks off into evading below.
                        if (aimWeapon(kGrenadeLauncher, victim) || aimWeapon(kGrenadeLauncher, second)) {
                            buttonStatePress(controls.buttons[kButtonGrenade]);
                        }
                        // Neither gun bears, so the mech moves. The unset destination makes steer
                        // return early now and chooseDestination pick an evasion point next time.
                        if (weaponReady == 0 && goal != kGoalEvading) {
                            goal = kGoalEvading;
                            destination = nonePoint();
                        }
                    }
                    steer();
                }
            }
            applyControls(dt);
            if (state != kStateStand) {
                kickTouch(state);
            }
            break;
        }
        case kStateHit:
            clearPendingRequest();
            yawDelta = 0.0f;
            break;
        case kStateDyingA:
        case kStateDyingFall:
            secondaryTarget.clear();
            victimInfo.victim = nullptr;
            // These states are worked every frame, so the flag is set to keep the blast to a
            // single one.
            if (deathBlastDone == 0) {
                deathBlastDone = 1;
                deathExplosion();
            }
            dyingOrDead(true);
            break;
        case kStateDeadA:
        case kStateDeadB:
            dyingOrDead(false);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Goals

int32_t CMech::chooseState(const float dt) {
    // The search runs only while the first hero is live and within guardDistance. Otherwise
    // sightState and the victim keep their last values, and the goal logic below works on those.
    CBraskActor* const hero = gHeroes[0];
    if (hero != nullptr && isLiveActor(hero) &&
        distanceSquared(hero->position, position) <= guardDistance * guardDistance) {
        victimInfo.sightState = lookForVictim(dt);
    }
    CCharacter* const victim = victimInfo.victim;
    const int32_t sight = victimInfo.sightState;
    if (victim != nullptr && sight == 1) {
        // lookForVictim fills the list from the front, so the first null ends it. Only live allies
        // with no victim of their own and no scripted one are told, and they get state 2: known,
        // but not in sight.
        for (CEnemy* const ally : allies) {
            if (ally == nullptr) {
                break;
            }
            if (isLiveActor(ally) && ally->deathState() == 0 && ally->victimInfo.victim == nullptr &&
                ally->scriptVictim == nullptr) {
                ally->victimInfo.victim = victim;
                ally->victimInfo.sightState = 2;
            }
        }
        victimInfo.distance = (victim->position - position).length();
    }
    // An alarm heard while there is no victim overrides whatever the current goal would do next.
    if ((alertInfo.heardState == 0 || alertInfo.heardState == 1) && victim == nullptr) {
        forgetPatrolRoute();
        return kGoalSearch;
    }
    const bool arrived = isAtDestination(kArrival, kArrival);
    switch (goal) {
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
            if (ourPost != nullptr && postModeFlag == 0) {
                return distanceSquared(ourPost->position, position) > kPostNear * kPostNear ? kGoalReturnToPost
                                                                                            : kGoalRelaxed;
            }
            if (hasPatrolPattern()) {
                // Unsetting the destination makes chooseDestination ask for the next patrol point.
                // Patrol drops to relaxed at each arrival and comes back through here, which is
                // how the mech moves from point to point.
                destination = nonePoint();
                return kGoalPatrol;
            }
            return kGoalRelaxed;
        case kGoalPatrol:
            if (sight == 0) {
                return arrived ? kGoalRelaxed : kGoalPatrol;
            }
            forgetPatrolRoute();
            return kGoalChase;
        case kGoalSearchArea:
            return sight == 1 ? kGoalChase : kGoalSearchArea;
        case kGoalChase:
        case kGoalAttack: {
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
            const float d = victimInfo.distance;
            // By distance: at 150 the mech chases, at 40 it attacks, and at 8 it evades toward a
            // newly picked point.
            if (d > kAttackRange) {
                return kGoalChase;
            }
            if (d > kNearest && d < kAttackRange) {
                return kGoalAttack;
            }
            destination = nonePoint();
            return kGoalEvading;
        }
        case kGoalEvading:
            // An unset destination means no evasion point has been picked yet, so the arrival test
            // counts only once there is one.
            return isSetPoint(destination) && arrived ? kGoalUnEvading : kGoalEvading;
        case kGoalUnEvading:
            if (!isSetPoint(destination)) {
                return kGoalRelaxed;
            }
            // The way back ends early as soon as the victim can be seen in any direction.
            if (!arrived && !(victim != nullptr && canSee(victim, kAllAround))) {
                return kGoalUnEvading;
            }
            wantToEvadeTimer = randomFloat(4.0f, 6.0f);
            return kGoalChase;
        case kGoalReturnToPost:
            if (sight == 0) {
                return arrived ? kGoalRelaxed : kGoalReturnToPost;
            }
            return kGoalChase;
        case kGoalTakeCover:
            return victim != nullptr ? kGoalAttack : kGoalRelaxed;
        default:
            return goal;
    }
}

// Besides returning a point, this may change the goal when the current one can't be met. Returning
// the mech's own position means stay put.
CVector CMech::chooseDestination() {
    const int32_t cellMask = pathRequest.getCellMask();
    const bool arrived = isAtDestination(kArrival, kArrival);
    switch (goal) {
        case kGoalSearch: {
            // The mech's own last sighting is used when no ally signal is held or the victim is
            // known but out of sight; otherwise it goes to the point of the alarm.
            const bool useLastKnown = alertInfo.heardState == kNoAllySignal || victimInfo.sightState == 2;
            const CVector target = useLastKnown ? victimInfo.lastKnownPosition : alertInfo.point;
            if (!isSetPoint(target)) {
                goal = kGoalRelaxed;
                return position;
            }
            pathRequest.start = position;
            pathRequest.destination = target;
            // Asks for a route before committing. A negative answer means there is none, and the
            // victim is dropped so the search does not restart on the same unreachable point.
            if (pathRequest.getNextWaypoint() < 0) {
                goal = kGoalRelaxed;
                victimInfo.victim = nullptr;
                victimInfo.sightState = 0;
                return position;
            }
            // Stored here although the caller assigns the result too, because the arrival test
            // right after it measures against the member.
            destination = target;
            if (isAtDestination(kArrival, kArrival)) {
                goal = kGoalSearchArea;
                searchAreaTimer = randomFloat(30.0f, 60.0f);
                // The alert lasts as long as the area search, so the scans in that time keep their
                // wider view and doubled radius.
                alertTimer = searchAreaTimer;
            } else {
                goal = kGoalSearch;
            }
            return target;
        }
        case kGoalRelaxed:
            return position;
        case kGoalPatrol:
            if (arrived || !isSetPoint(destination)) {
                const CVector next = nextPatrolPoint();
                return isSetPoint(next) ? next : position;
            }
            return destination;
        case kGoalSearchArea:
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (arrived || !isSetPoint(destination)) {
                const CVector point = choosePatrolPoint(0, "CMech", 15.0f, 30.0f, cellMask);
                if (isSetPoint(point)) {
                    searchPoint = position;
                    return point;
                }
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            return destination;
        case kGoalChase:
        case kGoalAttack: {
            CCharacter* const victim = victimInfo.victim;
            // The huge distance stands for no victim and forces the first branch, which then keeps
            // the present destination.
            const float d = victim != nullptr ? victimInfo.distance : 1e20f;
            if (d > kAttackRange || weaponReady == 0) {
                return victim != nullptr ? victim->position : destination;
            }
            return position;
        }
        case kGoalEvading:
            if (!isSetPoint(destination)) {
                const CVector point = choosePatrolPoint(1, "CMech", 20.0f, 50.0f, cellMask);
                if (isSetPoint(point)) {
                    // Remembers where the mech stood before evading; kGoalUnEvading walks back to
                    // it.
                    searchPoint = position;
                    return point;
                }
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                goal = kGoalRelaxed;
                return position;
            }
            return destination;
        case kGoalUnEvading:
            return searchPoint;
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// The victim search

int32_t CMech::scanSector(const CVector& point) const {
    // The bearing is taken from the upper body, not the legs. An actor 1.0 radian to the side of
    // the legs is in front when the torso is turned 0.8 that way (0.2 left), but at the side,
    // sector 3, when the torso is straight.
    CVector local;
    worldToLocal(local, point);
    const float a = wrapAngle(std::atan2(local.x, local.z) - torsoYaw);
    if (std::fabs(a) < kFrontBearing) {
        return 1;
    }
    if (a > -kHalfPi && a <= -kFrontBearing) {
        return 2;
    }
    if (a >= kFrontBearing && a < kHalfPi) {
        return 3;
    }
    return 0;
}

bool CMech::elevationBandTest(const int32_t candidate, const float upper, const float lower, const int32_t sectorClass,
                              float* const score) {
    if (candidate < 0 || candidate >= candidateCount) {
        return false;
    }
    const SCandidate& c = candidates[candidate];
    // Actors behind are never picked, but the call leaves a mark that updateTorsoTarget reads.
    if (c.sector == 0) {
        threatBehind = 1;
        return false;
    }
    // Class 4 is not a sector of its own: it accepts either side.
    if (!(c.sector == sectorClass || (sectorClass == 4 && (c.sector == 2 || c.sector == 3)))) {
        return false;
    }
    // The height above the mech, compared as a slope without dividing by the distance.
    const float rise = c.actor->position.y - position.y + kBandHeightRaise;
    // With a band of plus or minus 30 degrees and a distance of 20, the rise must lie within about
    // 11.5, so a level actor (rise 10) fits. At distance 10 the limit is about 5.8, and the same
    // actor falls into the band above.
    const float low = std::tan(std::clamp(lower, -kSteepest, kSteepest));
    const float high = std::tan(std::clamp(upper, -kSteepest, kSteepest));
    const float d = std::max(c.distance, 0.0f);
    if (!(low * d <= rise && rise <= high * d)) {
        return false;
    }
    // Lower is better: disposition 50 at distance 30 scores 80, and a mech with the same values
    // scores -120.
    if (score != nullptr) {
        *score = static_cast<float>(dispositionToward(c.actor)) + c.distance - (actorIsA(c.actor, "CMech") ? kMechBonus : 0.0f);
    }
    return true;
}

bool CMech::sectorsAdjacent(CBraskActor* const victim, CBraskActor* const candidate) {
    if (victim == nullptr || candidate == nullptr) {
        return false;
    }
    // Quarters of the half circle measured from the legs' heading, with left and right folded
    // together. A victim at 20 degrees (1) and a candidate at 80 (2) are adjacent; one at 100 (3)
    // is not.
    const auto sectorOf = [&](const CBraskActor* const actor) {
        CVector local;
        worldToLocal(local, actor->position);
        const float a = std::fabs(std::atan2(local.x, local.z));
        if (a <= kPi / 4.0f) {
            return 1;
        }
        if (a <= kHalfPi) {
            return 2;
        }
        if (a <= 3.0f * kPi / 4.0f) {
            return 3;
        }
        return 4;
    };
    const int32_t v = sectorOf(victim);
    const int32_t c = sectorOf(candidate);
    return std::abs(v - c) <= 1;
}

// Returns the sight state: 0 no victim, 1 in sight, 2 known but out of sight. Scripted cases are
// settled first, then the freeze checks, and only then the timed scan.
int32_t CMech::lookForVictim(const float dt) {
    const float baseView = awareness * kFullFieldOfView;
    CCharacter* const hero = gHeroes[0] != nullptr && isLiveActor(gHeroes[0]) ? castActor<CCharacter>(gHeroes[0]) : nullptr;
    // This hunt skips the scan, the scan timer and the freeze checks below. Only a scriptVictim of
    // kNoVictim turns it off.
    if (mechMode == 1 && !isDriven() && scriptVictim != kNoVictim && hero != nullptr && hero != this) {
        victimInfo.victim = hero;
        victimInfo.lastKnownPosition = hero->position;
        return canSee(hero, baseView) || canSeeActor(hero, baseView) ? 1 : 2;
    }
    if (scriptVictim != nullptr) {
        lastAttacker = nullptr;
        wasAttacked = 0;
        victimScanTimer = 0.0f;
        // kNoVictim is a marker, so it is compared before the pointer is treated as an actor. A
        // forced victim needs no sight test, and once it is dead the normal search takes over.
        if (scriptVictim == kNoVictim) {
            victimInfo.victim = nullptr;
            return 0;
        }
        CCharacter* const forced = isLiveActor(scriptVictim) ? castActor<CCharacter>(scriptVictim) : nullptr;
        if (isAliveCharacter(forced)) {
            victimInfo.victim = forced;
            victimInfo.lastKnownPosition = forced->position;
            return 1;
        }
    }
    if (!isDriven() && (gGame->enemiesFrozen != 0 || gGame->allowEnemyAttackFlag == 0 ||
                        (gEventList != nullptr && gEventList->testCondition("Capture")))) {
        lastAttacker = nullptr;
        wasAttacked = 0;
        victimScanTimer = 0.0f;
        victimInfo.victim = nullptr;
        return 0;
    }
    victimScanTimer -= dt;
    // Between scans the last result stands. A victim that died meanwhile is dropped at once and
    // the timer zeroed, so the next call scans again.
    if (victimScanTimer > 0.0f) {
        if (victimInfo.victim != nullptr && !isAliveCharacter(victimInfo.victim)) {
            victimInfo.victim = nullptr;
            victimScanTimer = 0.0f;
            lastAttacker = nullptr;
            wasAttacked = 0;
            return 0;
        }
        return victimInfo.sightState;
    }

    victimScanTimer = randomFloat(0.5f, 1.5f);
    if (!(attackerTimer > 0.0f)) {
        lastAttacker = nullptr;
        wasAttacked = 0;
    }
    float scanRadius = isDriven() ? guardDistance * 2.0f : perception * guardDistance;
    if (alertTimer > 0.0f) {
        scanRadius *= 2.0f;
    }
    for (CEnemy*& ally : allies) {
        ally = nullptr;
    }
    int32_t allyCount = 0;
    candidateCount = 0;
    const int32_t found = gSet != nullptr ? gSet->findActorsInSphere(position, guardDistance, gSphereActors,
                                                                     kMaxSphereActors, isCharacterClass)
                                          : 0;
    for (int32_t i = 0; i < std::min(found, kMaxCandidates); ++i) {
        CCharacter* const other = castActor<CCharacter>(gSphereActors[i]);
        if (other == nullptr || other == this || other->deathState() != 0) {
            continue;
        }
        float score = static_cast<float>(dispositionToward(other));
        if (other == lastAttacker) {
            score -= kAbandonedPenalty;
        }
        // Written as a negated test so that a height that is not a number is rejected as well.
        if (!(std::fabs(other->position.y - position.y) <= victimHeight)) {
            continue;
        }
        const float d = (other->position - position).length();
        // Below 100 an actor is a possible victim; from 100 up it is an ally, and may also pass on
        // its alarm.
        if (score < static_cast<float>(kFriend)) {
            if (other->isHidden() == 0 && d <= scanRadius && candidateCount < kMaxCandidates) {
                candidates[candidateCount++] = {other, d, scanSector(other->position)};
            }
            continue;
        }
        CEnemy* const friendEnemy = castActor<CEnemy>(other);
        if (friendEnemy != nullptr && allyCount < kMaxAllies) {
            allies[allyCount++] = friendEnemy;
        }
        // An alarm is taken over only when this mech is not shouting itself and has no fresh
        // signal still running. The point becomes the ally's live victim if it has one, else the
        // ally's own position.
        if (other->alertInfo.shoutState != kNoAllySignal && d < kAlarmRange &&
            (!(alertInfo.heardTimer > 0.0f) || alertInfo.heardState == 1) && alertInfo.shoutState == 0) {
            alertInfo.point = other->position;
            alertInfo.heardState = 0;
            alertInfo.actor = nullptr;
            if (friendEnemy != nullptr && friendEnemy->victimInfo.victim != nullptr &&
                isLiveActor(friendEnemy->victimInfo.victim)) {
                alertInfo.actor = friendEnemy->victimInfo.victim;
                alertInfo.point = friendEnemy->victimInfo.victim->position;
            }
            alertInfo.heardTimer = randomFloat(0.5f, 1.5f);
            alertTimer = randomFloat(10.0f, 30.0f);
        }
    }

    secondaryTarget.clear();
    // Kept aside because the pick below may fail; the old victim is then restored as known but
    // unseen.
    CCharacter* const oldVictim = victimInfo.victim;
    victimInfo.victim = nullptr;
    float view = baseView;
    if (alertTimer > 0.0f) {
        // Alerted, the view widens halfway to the full field: half of it becomes three quarters.
        view += (kFullFieldOfView - view) * 0.5f;
    }

    const float p = viewPitch;
    const float bands[3][2] = {{p + 30.0f * kDegreesToRadians, p - 30.0f * kDegreesToRadians},
                               {p + 90.0f * kDegreesToRadians, p + 30.0f * kDegreesToRadians},
                               {p - 30.0f * kDegreesToRadians, p - 90.0f * kDegreesToRadians}};
    int32_t pick = -1;
    // The passes run level front, level sides, above front, above sides, below front, below sides,
    // and stop at the first with a match. A front actor scoring 90 therefore beats one at the side
    // scoring 20.
    for (int32_t pass = 0; pass < 6 && pick < 0; ++pass) {
        const float* const band = bands[pass / 2];
        const int32_t sectorClass = pass % 2 == 0 ? 1 : 4;
        float best = 0.0f;
        for (int32_t i = 0; i < candidateCount; ++i) {
            float score = 0.0f;
            if (elevationBandTest(i, band[0], band[1], sectorClass, &score) && (pick < 0 || score < best)) {
                best = score;
                pick = i;
            }
        }
    }

    if (pick >= 0) {
        CCharacter* const chosen = candidates[pick].actor;
        // Only the single best candidate gets a sight test; if it is hidden, no other is tried in
        // this scan.
        if (canSee(chosen, view) || canSeeActor(chosen, view)) {
            victimInfo.victim = chosen;
            victimInfo.lastKnownPosition = chosen->position;
            alertTimer = randomFloat(10.0f, 30.0f);
            for (int32_t i = 0; i < candidateCount; ++i) {
                CCharacter* const other = candidates[i].actor;
                if (other == chosen) {
                    if (i == 0) {
                        break;
                    }
                    continue;
                }
                // Each candidate is tried in turn and undone when it is not adjacent to the
                // victim, so the last one that fits remains.
                const SActorHandle previous = secondaryTarget;
                secondaryTarget = other;
                if (!sectorsAdjacent(chosen, other)) {
                    secondaryTarget = previous;
                }
            }
            threatBehind = 0;
            return 1;
        }
    }
    // lastKnownPosition is left alone here, so a search heads for where the victim was last seen
    // rather than where it is now.
    if (oldVictim != nullptr && isLiveActor(oldVictim)) {
        threatBehind = 0;
        victimInfo.victim = oldVictim;
        return 2;
    }
    return 0;
}

void CMech::updateTorsoTarget() {
    CCharacter* const victim = victimInfo.victim;
    if (victim != nullptr && isLiveActor(victim) && victimInfo.sightState == 1) {
        CVector point = victim->position;
        CBraskActor* const second = secondary();
        if (second != nullptr) {
            // Aims between the two targets: with both equally far, one 20 degrees left and one 20
            // right, the torso faces straight ahead.
            point = (point + second->position) * 0.5f;
        }
        CVector local;
        worldToLocal(local, point);
        torsoTargetYaw = std::atan2(local.x, local.z);
    } else if (threatBehind != 0) {
        // Holds the present turn while something was noticed behind; with no threat at all the
        // torso returns to the legs' heading.
        torsoTargetYaw = torsoYaw;
    } else {
        torsoTargetYaw = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Kicks

void CMech::kickTouch(const int32_t state) {
    if ((state != kStateWalk && state != kStateBackGait) || gSet == nullptr) {
        return;
    }
    bool hurt = false;
    for (const int32_t bone : {kBoneLFoot, kBoneRFoot}) {
        if (classBone[bone] < 0) {
            continue;
        }
        CCollisionInfo query;
        query.purpose = kPurposeDamage;
        query.setSphere(getBoneWorldPos(classBone[bone]), kMechKickRadius);
        query.ignoreActor(this);
        // The driver is left out of the query too, so the mech's feet don't hurt the one
        // controlling it.
        if (whoIsControllingMe != nullptr) {
            query.ignoreActor(whoIsControllingMe);
        }
        SDamageInfo kick;
        kick.serial = attackSerial;
        kick.damageType = kDamageKnockDown;
        kick.amount = randomFloat(120.0f, 150.0f);
        kick.source = this;
        kick.owner = this;
        if (gSet->damageActors(query, kick) > 0) {
            hurt = true;
        }
    }
    // Hits of both feet share one sound, and a kick sound still playing is not started again.
    if (hurt && !gSound.isPlaying(extraSoundHandle)) {
        extraSoundHandle = playSound("kick1.wav @ 3");
    }
}
