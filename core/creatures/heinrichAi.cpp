// Heinrich's mind: the victim between the heroine and his partner Beliar, the goal table, the
// destination of each goal, and the buttons of the control block.
#include "core/creatures/heinrich.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/characters/enemyNames.h"
#include "core/characters/gun.h"
#include "core/creatures/beliar.h"
#include "core/game/game.h"
#include "support/angles.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>

namespace {

// Vertical tolerance think uses to judge arrival while moveMode is 3; in other modes
// kArrivalHeight applies.
constexpr float kAirborneVertical = 5.0f;
constexpr float kMeleeRange = 6.0f;
constexpr float kFallenRange = 10.0f;
constexpr float kPitchUp = 0.785398f;
constexpr float kPitchDown = -1.3962634f;
// The run at a target counts as arrived from 22.5 units away, while a bare strike point must be
// reached within 2.
constexpr float kStrikeArrival = 22.5f;
constexpr float kStrikePointArrival = 2.0f;
// The point his partner's arena leads him to by hand, and the floor band it applies in.
constexpr CVector kFixedPoint = {-337.178f, 90.0938f, 0.933651f};
constexpr float kFixedPointReach = 65.0f;
constexpr float kBandLow = 92.0f;
constexpr float kBandHigh = 168.0f;

// The null test has to come first, and deathState is read only once the actor is known to be live.
bool isAlive(CCharacter* const c) {
    return c != nullptr && isLiveActor(c) && c->deathState() == 0;
}

// False for null and for a character that is not a CBeliar, so callers can pass the partner
// unchecked.
bool isGrowingBeliar(CCharacter* const c) {
    CBeliar* const b = c != nullptr ? castActor<CBeliar>(c) : nullptr;
    return b != nullptr && b->isGrowing();
}

float distanceBetween(const CVector& a, const CVector& b) {
    return (a - b).length();
}

}  // namespace

float CHeinrich::gunAttackRange() const {
    CGun* const gun = heldGun();
    if (gun == nullptr) {
        return kMeleeRange;
    }
    return (perception + marksmanship + aggression) * (1.0f / 3.0f) * gun->effectiveRange;
}

// ---------------------------------------------------------------------------------------------
// The victim

void CHeinrich::upkeepHeinrichVictim(const float dt) {
    // Set when a script or the game state has already settled the victim. It blocks the choice
    // below, but the early return there still drops a dead victim.
    bool forbidden = false;
    const auto clearScan = [&] {
        wasAttacked = 0;
        headingToLastKnown = 0;
        victimScanTimer = 0.0f;
    };
    if (scriptVictim != nullptr) {
        clearScan();
        forbidden = true;
        // kNoVictim and the reserved references are markers, not actors, so they are sorted out
        // before anything is read through the pointer. They mean that he is to have no victim.
        if (scriptVictim == kNoVictim || isReservedActorRef(scriptVictim)) {
            victimInfo.victim = nullptr;
            victimInfo.sightState = 0;
        } else {
            CCharacter* const forced = isLiveActor(scriptVictim) ? castActor<CCharacter>(scriptVictim) : nullptr;
            if (isAlive(forced)) {
                // A forced victim counts as seen without a sight test, so the goal logic chases it
                // wherever it stands.
                victimInfo.victim = forced;
                victimInfo.lastKnownPosition = forced->position;
                victimInfo.sightState = 1;
            } else {
                // A script victim that is gone or dead hands the choice back.
                forbidden = false;
            }
        }
    }
    // Tested after the script victim so that it wins over it: with enemies frozen, attacks
    // disallowed or the Capture condition set, even a forced victim is cleared.
    if ((gGame != nullptr && (gGame->enemiesFrozen != 0 || gGame->allowEnemyAttackFlag == 0)) ||
        (gEventList != nullptr && gEventList->testCondition("Capture"))) {
        clearScan();
        victimInfo.victim = nullptr;
        victimInfo.sightState = 0;
        forbidden = true;
    }

    victimScanTimer -= dt;
    CCharacter* const mate = partnerActor();
    const bool mateGrowing = isGrowingBeliar(mate);
    // A partner who is growing is let go at once, ahead of the scan timer, instead of staying the
    // victim until the next scan.
    if (victimInfo.victim != nullptr && victimInfo.victim == mate && mateGrowing) {
        victimInfo.victim = nullptr;
    }
    CCharacter* victim = victimInfo.victim;
    // Between scans the victim is kept as it is, except that a dead one is dropped. The null
    // victim then leads to a new choice at the next scan.
    if (victimScanTimer > 0.0f || forbidden) {
        if (victim != nullptr && victim->deathState() != 0) {
            victimInfo.victim = nullptr;
        }
        return;
    }
    victimScanTimer = randomFloat(0.5f, 1.5f);
    const float sight = awareness * kFullFieldOfView;
    // A new choice is made when the recheck timer has run out or there is no victim; otherwise the
    // scan only refreshes sight. Without a partner the choice is the heroine. With one, an empty
    // slot goes to the nearer of the two, and an existing victim is swapped for the other.
    if (victimRecheckTimer <= 0.0f || victim == nullptr) {
        CCharacter* const hero = heinrichHeroine();
        if (mate == nullptr) {
            victim = hero;
        } else if (victim == nullptr) {
            // The partner must be alive and not growing. He wins a tie in distance, and also wins
            // when there is no heroine to compare with.
            const bool mateFirst =
                !mateGrowing && isAlive(mate) &&
                (hero == nullptr || distanceBetween(mate->position, position) <= distanceBetween(hero->position, position));
            victim = mateFirst ? mate : hero;
        } else if (victim == mate) {
            victim = hero;
        } else {
            // Leaving the heroine while the partner grows gives no victim at all, and a null
            // victim makes the next scan choose again whatever the recheck timer says.
            victim = mateGrowing ? nullptr : mate;
        }
        // The partner holds his attention for 20 to 30 and the heroine for 40 to 60, so the
        // swapping favours her.
        victimRecheckTimer = victim != nullptr && victim == mate ? randomFloat(20.0f, 30.0f) : randomFloat(40.0f, 60.0f);
    } else if (mateGrowing && victim == mate) {
        victim = nullptr;
    }
    victimInfo.victim = victim;
    if (victim == nullptr) {
        victimInfo.sightState = 0;
        return;
    }
    // Either sight test is enough for state 1; state 2 means a known victim out of sight. The last
    // known position moves only in state 1, so it stays where the victim was last seen.
    victimInfo.sightState = canSee(victim, sight) || canSeeActor(victim, sight) ? 1 : 2;
    if (victimInfo.sightState == 1) {
        victimInfo.lastKnownPosition = victim->position;
    }
}

// ---------------------------------------------------------------------------------------------
// The goal

void CHeinrich::think(const float dt) {
    CCharacter* const hero = heinrichHeroine();
    if (hero != nullptr) {
        const CVector d = hero->position - position;
        // Squared lengths are compared, which avoids a square root. The heroine's distance gates
        // the whole victim upkeep, even when the partner is the victim: beyond guardDistance the
        // victim and the scan timer stay as they were.
        if (dot(d, d) <= guardDistance * guardDistance) {
            upkeepHeinrichVictim(dt);
        }
    }
    CCharacter* const victim = victimInfo.victim;
    // Copied once for the goal decisions below. Without a victim it is 0, whatever state is still
    // stored.
    const int32_t sight = victim != nullptr ? victimInfo.sightState : 0;
    if (victim != nullptr && sight == 1) {
        checkAllies(10, "CSoldier");
        checkAllies(15, "CSoldier");
        // Refreshed only while the victim is in sight; otherwise the distance keeps its last
        // value, so the range tests are made in branches that need sight.
        victimInfo.distance = distanceBetween(victim->position, position);
    }
    // A noise without a victim starts a search. State 2 also makes the gun block just below stop
    // firing in this same call.
    if (alertInfo.heardState == 1 && victim == nullptr) {
        victimInfo.sightState = 2;
        forgetPatrolRoute();
        goal = kGoalSearch;
    }
    if (CGun* const gun = heldGun()) {
        if (victimInfo.sightState == 2) {
            gun->stopFiring();
        }
        // When the holding time is over the gun leaves his hand, and an empty one gets a random
        // load first. The max keeps the range valid: a clip of 30 draws from 1 to 30, and a clip
        // of 0 still gives 1.
        if (gunHoldTimer <= 0.0f) {
            gun->stopFiring();
            if (gun->ammoCount < 1) {
                gun->refillClip();
                gun->ammoCount = randomInt(1, std::max(gun->ammoCount, 1));
            }
            releaseHand(1, nullptr);
        }
    }
    // Once fleeTimer has run out against the heroine, the strike takes precedence over the goal
    // table. The test on the goal keeps a strike under way from being set up again each frame.
    if (victim != nullptr && victim == hero && fleeTimer <= 0.0f && goal != kGoalSwipeAttack) {
        const CVector p = findStrikeWayPoint();
        // A way point equal to his own position means there is no place to strike from. Mode 2
        // with that point counts as arrived in chooseDestination, which ends the goal and draws a
        // new fleeTimer.
        if (p.x == position.x && p.y == position.y && p.z == position.z) {
            strikePoint = position;
            strikeMode = 2;
        } else {
            strikePoint = p;
            // Remembered as the place to run to should the victim be lost during the strike.
            strikeTarget = hero->position;
            strikeMode = 1;
        }
        goal = kGoalSwipeAttack;
        return;
    }

    const float vertical = moveMode() == 3 ? kAirborneVertical : kArrivalHeight;
    const bool arrived = hasArrived(vertical);
    // Searches for a weapon only when he holds no gun. Results 2 (standing at it) and 3 (walking
    // to it) both count as found; the Find Weapon goal tells them apart later.
    const auto weapon = [&] {
        if (heldGun() != nullptr) {
            return false;
        }
        const int32_t found = findWeapon("CWeapon");
        return found == 2 || found == 3;
    };
    const bool found = victim != nullptr && sight == 1;
    // The table gives one step per call, and chooseDestination and chooseTactics change the goal
    // as well. A new goal must therefore be handled in all three places.
    switch (goal) {
        case kGoalNone:
            return;
        case kGoalSearch:
            if (weapon()) {
                goal = kGoalFindWeapon;
            } else {
                goal = found ? kGoalChase : kGoalSearch;
            }
            return;
        case kGoalRelaxed:
            if (weapon()) {
                goal = kGoalFindWeapon;
            } else if (found) {
                forgetPatrolRoute();
                goal = kGoalChase;
            } else if (victim != nullptr && sight == 2) {
                goal = kGoalSearch;
            } else if (victim == nullptr && hasPatrolPattern() && standAmbientTimer < 1.0f) {
                // Clearing the destination makes chooseDestination fetch the next patrol point
                // instead of keeping an old target.
                destination = nonePoint();
                goal = kGoalPatrol;
            } else {
                goal = kGoalRelaxed;
            }
            return;
        case kGoalPatrol:
            // A victim ends the patrol even when unseen; the Chase case then turns to Search if
            // sight is still 2.
            if (victim == nullptr) {
                goal = arrived ? kGoalRelaxed : kGoalPatrol;
            } else {
                forgetPatrolRoute();
                goal = kGoalChase;
            }
            return;
        case kGoalSearchArea:
            goal = found ? kGoalChase : kGoalSearchArea;
            return;
        case kGoalChase:
        case kGoalAttack: {
            if (weapon()) {
                goal = kGoalFindWeapon;
                return;
            }
            if (victim == nullptr) {
                goal = kGoalRelaxed;
                return;
            }
            const CVector d = victim->position - position;
            // The victim is almost straight above or below, where walking closer does not help. An
            // offset of (1, 7, 0.5) makes him evade, while (1, 2, 0.5) does not. The destination
            // is cleared so that a new evasion point is chosen.
            if (std::fabs(d.x) < 2.0f && std::fabs(d.z) < 2.0f && (d.y > 6.0f || d.y < -3.0f)) {
                destination = nonePoint();
                goal = kGoalEvading;
                return;
            }
            if (sight == 2) {
                searchAreaTimer = randomFloat(5.0f, 10.0f);
                searchAreaStart = searchAreaTimer;
                goal = kGoalSearch;
                return;
            }
            attackRange = gunAttackRange();
            goal = victimInfo.distance < attackRange ? kGoalAttack : kGoalChase;
            return;
        }
        case kGoalEvading:
            // An unset destination keeps him evading until chooseDestination has found a point;
            // reaching it starts the way back. The casts give the two different enumerations one
            // type.
            goal = isSetPoint(destination) && arrived ? static_cast<int32_t>(kGoalUnEvading) : static_cast<int32_t>(kGoalEvading);
            return;
        case kGoalFlee:
            return;
        case kGoalUnEvading:
            if (isSetPoint(destination)) {
                // On the way back, seeing the victim in any direction ends the evasion as well as
                // arriving does.
                const bool seen = victim != nullptr && canSee(victim, kAllAround);
                if (!arrived && !seen) {
                    goal = kGoalUnEvading;
                } else {
                    wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                    goal = kGoalChase;
                }
            } else {
                goal = kGoalRelaxed;
            }
            return;
        case kGoalPickupWeapon:
            // The pick-up goal lasts until the next call of think; the button press itself is made
            // in chooseTactics.
            goal = kGoalRelaxed;
            return;
        case kGoalFindWeapon: {
            const int32_t result = findWeapon("CWeapon");
            goal = result == 2 ? static_cast<int32_t>(kGoalPickupWeapon)
                               : result == 3 ? static_cast<int32_t>(kGoalFindWeapon) : static_cast<int32_t>(kGoalRelaxed);
            return;
        }
        default:
            // Retreat and the goals this class keeps as they are, Swipe Attack among them.
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// The destination

CVector CHeinrich::chooseDestination() {
    CCharacter* const victim = victimInfo.victim;
    switch (goal) {
        case kGoalNone:
            return destination;
        case kGoalRelaxed:
        case kGoalPickupWeapon:
            return position;
        case kGoalSearch: {
            // Unless heardState is 2 he goes to the alert's point, with extra slack on arrival.
            // With 2 he goes to the victim, or without one to his own position, which counts as
            // reached.
            const bool fromAlly = alertInfo.heardState != 2;
            const CVector target = !fromAlly ? (victim != nullptr ? victim->position : position) : alertInfo.point;
            const float extra = fromAlly ? kAllySignalSlack : 0.0f;
            if (isSetPoint(target)) {
                pathRequest.start = position;
                pathRequest.destination = target;
                if (pathRequest.getNextWaypoint() >= 0) {
                    // hasArrived measures to the destination member, so it must be set before the
                    // test. The Flee and Swipe Attack cases keep the same order.
                    destination = target;
                    if (hasArrived(kArrivalHeight, extra)) {
                        searchAreaTimer = randomFloat(5.0f, 10.0f);
                        // The starting value is kept because the area search changes its behaviour
                        // at half of it.
                        searchAreaStart = searchAreaTimer;
                        clearRecentPoints();
                        goal = kGoalSearchArea;
                    }
                    return destination;
                }
            }
            goal = kGoalRelaxed;
            return position;
        }
        case kGoalPatrol:
            if (!isSetPoint(destination) || hasArrived(kArrivalHeight)) {
                const CVector next = nextPatrolPoint();
                return isSetPoint(next) ? next : position;
            }
            return destination;
        case kGoalSearchArea: {
            if (!(searchAreaTimer > 0.0f)) {
                goal = kGoalRelaxed;
                return position;
            }
            if (isSetPoint(destination) && !hasArrived(kArrivalHeight)) {
                return destination;
            }
            // In the second half of the search he walks to a victim within 30 units instead of to
            // a random point. With a start of 8 this begins when 4 is left.
            if (victim != nullptr && searchAreaTimer <= searchAreaStart * 0.5f &&
                distanceBetween(victim->position, position) <= 30.0f) {
                return victim->position;
            }
            const CVector point = choosePatrolPoint(0, "CSoldier", 5.0f, 30.0f, pathRequest.getCellMask());
            evadeStart = position;
            if (!isSetPoint(point)) {
                // With no point left to search, the victim is given up too, so he does not go
                // straight back to hunting it.
                victimInfo.victim = nullptr;
                searchAreaTimer = 0.0f;
                goal = kGoalRelaxed;
                return position;
            }
            return point;
        }
        case kGoalChase:
        case kGoalAttack:
            // Worked out anew because chooseTactics overwrites attackRange with the melee range.
            // Within range he stays where he is.
            attackRange = gunAttackRange();
            if (victim == nullptr || victimInfo.distance <= attackRange) {
                return position;
            }
            return victim->position;
        case kGoalEvading: {
            if (isSetPoint(destination)) {
                return destination;
            }
            const bool airborne = moveMode() == 3;
            // A point is chosen once and kept until it is reached. While moveMode is 3 the two
            // distances grow from 5 and 30 to 30 and 60. evadeStart is where the Un-Evading goal
            // brings him back to.
            const CVector point = choosePatrolPoint(1, "CSoldier", airborne ? 30.0f : 5.0f, airborne ? 60.0f : 30.0f,
                                                    pathRequest.getCellMask());
            evadeStart = position;
            if (!isSetPoint(point)) {
                goal = kGoalRelaxed;
                wantToEvadeTimer = randomFloat(4.0f, 6.0f);
                return position;
            }
            return point;
        }
        case kGoalFlee:
            if (!isSetPoint(fleePoint)) {
                goal = kGoalRelaxed;
                return position;
            }
            destination = fleePoint;
            if (hasArrived(kArrivalHeight)) {
                fleePoint = nonePoint();
                goal = kGoalRelaxed;
                return position;
            }
            return fleePoint;
        case kGoalUnEvading:
            return evadeStart;
        case kGoalFindWeapon: {
            CBraskActor* const target = pickup();
            if (target == nullptr) {
                return position;
            }
            const CBoundingBox3D& box = target->box;
            // The middle of the weapon's box in x and y, and 0.4 inside its lower z face, in the
            // weapon's own space: x from -0.2 to 0.4 and a lower z of -0.5 give x 0.1 and z -0.1.
            // localToWorld then turns it with the weapon.
            const CVector local = {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, box.min.z + 0.4f};
            CVector world;
            target->localToWorld(world, local);
            return world;
        }
        case kGoalSwipeAttack:
            switch (strikeMode) {
                case 1: {
                    const CVector target = victim != nullptr ? victim->position : strikeTarget;
                    CVector side;
                    // Aims beside the target instead of into it, along his own x axis: a radius of
                    // 1.5 puts the point 2.5 to the side. It is recomputed on each call, so it
                    // follows a moving victim.
                    rotation.transform(side, CVector{radius + 1.0f, 0.0f, 0.0f});
                    destination = target + side;
                    if (isAtDestination(kStrikeArrival, kArrivalHeight)) {
                        strikeReady = true;
                    }
                    return destination;
                }
                case 2:
                    destination = strikePoint;
                    if (isAtDestination(kStrikePointArrival, kArrivalHeight)) {
                        goal = kGoalRelaxed;
                        // The next strike on the heroine must wait for this new time to run out.
                        fleeTimer = randomFloat(30.0f, 120.0f);
                        return position;
                    }
                    return strikePoint;
                default:
                    goal = kGoalRelaxed;
                    return position;
            }
        case kGoalJumpToFloor:
            return leapPoint;
        default:
            return destination;
    }
}

// ---------------------------------------------------------------------------------------------
// The control block

void CHeinrich::chooseTactics(const float dt) {
    (void)dt;
    // Buttons and turning start empty on each call, so a button has to be pressed again for as
    // long as it is wanted.
    clearControls();
    CCharacter* const victim = victimInfo.victim;
    if (goal == kGoalRelaxed) {
        if (stateValue > 0.0f && victim != nullptr) {
            turnTowardPoint(&victim->position);
        }
        return;
    }
    if (goal == kGoalPickupWeapon) {
        buttonStatePress(controls.buttons[kButtonPickUp]);
        // Starts the holding time together with the pick-up; when it runs out, think makes him let
        // go of the gun.
        gunHoldTimer = randomFloat(20.0f, 30.0f);
        return;
    }
    const bool fighting = goal == kGoalChase || goal == kGoalAttack || goal == kGoalEvading || goal == kGoalUnEvading;
    if (fighting && woundLevel() != 1 && woundLevel() != 2 && victim != nullptr && victimInfo.sightState == 1) {
        bool done = false;
        // A fallen opponent near by: away to a flee point.
        CCharacter* const hero = heinrichHeroine();
        CCharacter* const mate = partnerActor();
        CCharacter* fallen = nullptr;
        // Of the heroine and the partner, the one who is not the victim is checked for being down.
        // If that one lies within 10 units he leaves for a flee point, and skips attacking even
        // when none is found.
        if (victim == hero && mate != nullptr && mate->deathState() != 0) {
            fallen = mate;
        } else if (mate != nullptr && victim == mate && hero != nullptr && hero->deathState() != 0) {
            fallen = hero;
        }
        if (fallen != nullptr && distanceBetween(fallen->position, position) <= kFallenRange) {
            if (chooseFleeWayPoint()) {
                shooting = false;
                goal = kGoalFlee;
            }
            done = true;
        }
        // Whether a melee or breath attack may follow. An armed man starts with false, gets true
        // once the victim is in front and within the pitch limits, and loses it again when a shot
        // is fired.
        bool close = !done;
        CGun* const gun = heldGun();
        if (!done && gun != nullptr) {
            close = false;
            if (gun->ammoCount < 1) {
                if (goal != kGoalEvading) {
                    gun->refillClip();
                    buttonStatePress(controls.buttons[kButtonDrop]);
                }
            } else {
                const int32_t s = currentState();
                // In states 101 to 103 the facing limit widens from 5 to 180; the melee test below
                // uses the same rule.
                const float limit = s >= 101 && s <= 103 ? 180.0f : 5.0f;
                CVector local;
                // The pitch is taken in the gun's space, not the body's, so it is measured from
                // where the barrel points. A pitch of 0.9 is too high, and -1.0 is still accepted.
                gun->worldToLocal(local, victim->position);
                CVector turn;
                directionToAngles(turn, local);
                if (!isFacingPoint(victim->position, limit)) {
                    shooting = false;
                } else if (turn.x > kPitchUp || turn.x < kPitchDown) {
                    shooting = false;
                    if (chooseFleeWayPoint()) {
                        goal = kGoalFlee;
                    } else if (goal != kGoalEvading) {
                        destination = nonePoint();
                        goal = kGoalEvading;
                    }
                } else {
                    bool mayFire = true;
                    // Explosive guns also need noFireTimer to have run out and a clear shot. If
                    // only the clear shot is missing, zeroing gunHoldTimer makes think drop the
                    // gun, so that he does not stand there unable to use it.
                    if (CGun::isExplosiveType(gun->gunType)) {
                        mayFire = noFireTimer <= 0.0f && hasClearShot();
                        if (noFireTimer <= 0.0f && !mayFire) {
                            gunHoldTimer = 0.0f;
                        }
                    }
                    close = true;
                    if (mayFire) {
                        buttonStatePress(controls.buttons[kButtonFire]);
                        if (fireGun()) {
                            shooting = true;
                            alertInfo.shoutState = 1;
                            alertInfo.shoutTimer = randomFloat(0.5f, 2.0f);
                            close = false;
                        }
                    }
                }
            }
        }
        if (close) {
            attackRange = kMeleeRange;
            if (victimInfo.distance <= kMeleeRange) {
                // He does not hit a Beliar at close range but gets away, to a flee point or by
                // evading.
                if (castActor<CBeliar>(victim) != nullptr) {
                    if (chooseFleeWayPoint()) {
                        goal = kGoalFlee;
                    } else if (goal != kGoalEvading) {
                        destination = nonePoint();
                        goal = kGoalEvading;
                    }
                } else {
                    const int32_t s = currentState();
                    const float limit = s >= 101 && s <= 103 ? 180.0f : 5.0f;
                    if (isFacingPoint(victim->position, limit) && moveMode() == 2) {
                        // Breath is used once its cooldown is over, high or low by the victim's
                        // height; until then he uses the melee button. The cooldown is drawn anew
                        // after either one.
                        if (breathCooldown > 0.0f) {
                            buttonStatePress(controls.buttons[kButtonMelee]);
                            clawPoint.zero();
                        } else {
                            buttonStatePress(controls.buttons[victim->position.y > position.y ? kButtonBreathHigh
                                                                                             : kButtonBreathLow]);
                            breathPoint.zero();
                        }
                        breathCooldown = randomFloat(5.0f, 8.0f);
                    }
                }
            }
        }
    }
    if (goal == kGoalSwipeAttack && strikeReady) {
        buttonStatePress(controls.buttons[kButtonStrike]);
    }
    if (goal == kGoalJumpToFloor && isAtDestination(1.0f, kArrivalHeight)) {
        buttonStatePress(controls.buttons[kButtonJump]);
        checkAllies(13, "CSoldier");
        return;
    }
    const float d = horizontalDistance(position, kFixedPoint);
    // In this height band and within 65 units of the fixed point, he is steered straight to it
    // without a path, as long as the partner handle is set.
    if (partner.get() != nullptr && position.y > kBandLow && position.y < kBandHigh && d <= kFixedPointReach) {
        const float stepLength = motion.motionDelta.length();
        // The length of the animation's step is kept and the step itself cleared, because the move
        // worked out below replaces it.
        motion.motionDelta.zero();
        CVector local;
        rotation.transformTransposed(local, kFixedPoint - position);
        const float yaw = std::atan2(local.x, local.z);
        const float step = turnRate;
        // The turn allowance is used up here. With none left he neither turns nor moves forward.
        turnRate = 0.0f;
        if (step > 0.0f) {
            yawDelta = clampAngle(yaw, step);
            // The turn as a share of the allowance: a yawDelta of 0.05 with a step of 0.1 gives
            // 0.5.
            controls.turn = yawDelta / step;
        }
        const float a = std::fabs(yaw);
        // Full speed up to 45 degrees off the point, falling evenly to none at 90: at 67.5 degrees
        // it is 0.5. He turns first and walks afterwards.
        float forward = a < 45.0f * kDegreesToRadians ? 1.0f
                        : a > 90.0f * kDegreesToRadians
                            ? 0.0f
                            : 1.0f - (a - 45.0f * kDegreesToRadians) / (45.0f * kDegreesToRadians);
        if (!(step > 0.0f)) {
            forward = 0.0f;
        }
        controls.forward = forward;
        const float length = local.length();
        // Cuts the way to one animation step, so 10 units with a step of 0.5 are scaled by 0.05. A
        // shorter remainder is left whole, which keeps him from overshooting the point.
        if (length > stepLength && length > 0.0f) {
            local = local * (stepLength / length);
        }
        local = local * forward;
        moveDelta = moveDelta + local;
        steerMove = local;
    } else {
        steerToDestination(dt);
    }
    checkAllies(13, "CSoldier");
}

void CHeinrich::steerToDestination(const float dt) {
    (void)dt;
    pathRequest.destination = destination;
    if (isSetPoint(destination)) {
        // The ally check runs only after arrival, and a result other than 0 makes him steer on
        // even though he is there.
        if (!hasArrived(kArrivalHeight) || checkAllies(12, "CSoldier") != 0) {
            const bool strafe = goal == kGoalEvading || goal == kGoalUnEvading;
            if (strafe) {
                buttonStatePress(controls.buttons[kButtonStrafe]);
            }
            // A negative result is treated as no way through. A chase then drops the victim and
            // evades to a new point; other goals fall back to Relaxed.
            if (steerAlongPath(strafe, kSteerTolerance) < 0) {
                if (goal == kGoalChase || goal == kGoalAttack) {
                    victimInfo.victim = nullptr;
                    destination = nonePoint();
                    goal = kGoalEvading;
                } else {
                    goal = kGoalRelaxed;
                }
            }
        }
    }
    // Read again after the steering, which may just have cleared it. He turns to the victim only
    // if following the path has not already set a turn.
    CCharacter* const victim = victimInfo.victim;
    if (victim == nullptr || goal == kGoalSearchArea || controls.turn != 0.0f) {
        return;
    }
    if (goal == kGoalEvading || goal == kGoalUnEvading) {
        // While evading he keeps to the path unless the victim is behind him.
        CVector local;
        rotation.transformTransposed(local, victim->position - position);
        // 0.75 pi is 135 degrees: up to that angle off his front he keeps looking along the path.
        if (std::fabs(std::atan2(local.x, local.z)) <= 0.75f * kPi) {
            return;
        }
    }
    turnTowardPoint(&victim->position);
    // Small corrections are dropped so that he does not tremble when he already faces the victim.
    if (std::fabs(controls.turn) < 0.05f) {
        controls.turn = 0.0f;
    }
}
