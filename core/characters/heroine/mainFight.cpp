// Scripted fights of the heroes the player does not drive: their control block filled as input is.
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/world/collision.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>

namespace {

// Plays a hero by script: each update picks a target from script flags, settles on a fight state
// with a destination and then writes sticks and buttons into the control block.
// updateScriptedFight drives it all; chooseFightState decides, setFightState accepts a state only
// if chooseFightDestination finds it a place, and steerToward or steerAlongPath turns the place
// into stick values. fightState and fightDestination last from one update to the next, while
// target and controls are rebuilt each time. Testing an attack already writes the controls through
// steerToward, so the order of decisions and presses matters.
constexpr int32_t kFightNone = 0;
constexpr int32_t kFightAttack = 1;
constexpr int32_t kFightBackNear = 2;
constexpr int32_t kFightBackFar = 3;
constexpr int32_t kFightReposition = 4;

constexpr float kFightRange = 18.0f;
// A squared distance, 6 units: it is compared with squared lengths and passed to steerToward as
// its arrival limit, which is squared as well.
constexpr float kNearRangeSquared = 36.0f;
constexpr float kFallBackNear = 25.0f;
constexpr float kFallBackFar = 50.0f;
constexpr float kFallBackShrink = 0.65f;
constexpr int32_t kFallBackTries = 5;
// The sign turns a backward push into a forward one after a half turn, and the quarter slows her:
// forward -0.8 becomes 0.2.
constexpr float kTurnAroundFactor = -0.25f;
constexpr float kEyeLift = 2.0f;
constexpr float kHeightTolerance = 1.5f;
constexpr float kRepositionMin = 6.0f;
constexpr float kRepositionMax = 50.0f;
constexpr int32_t kPathPointFlags = 64;

// The butcheress's climb after the heroine.
const CVector kClimbTop = {255.0f, 103.0f, -50.0f};
const CVector kClimbLanding = {236.0f, 90.0f, -63.0f};
constexpr float kClimbHeroineRange = 3.0f;
constexpr float kClimbTopHeight = 105.0f;

// The pit sequence.
const CVector kPitFallBack = {312.0f, 90.0f, -100.0f};
const CVector kPitEdge = {309.0f, 90.0f, -104.0f};
const CVector kPitPlank = {298.0f, 90.0f, -115.0f};
constexpr float kPitEdgeRange = 11.0f;
constexpr float kPitPlankRange = 3.0f;

constexpr float kFightAttackReach = 4.0f;
constexpr float kAttackReachChance = 0.3f;
constexpr float kDodgeChance = 0.3f;
constexpr float kQuickTurnChance = 0.35f;
constexpr float kFightPathTolerance = 6.0f;

// Zeroing the held time makes this look like a fresh press and not a button kept down.
void press(SCharacterControls& controls, const int32_t button) {
    controls.buttons[button].state = 1;
    controls.buttons[button].heldTime = 0.0f;
}

float horizontalDistanceSq(const CVector& a, const CVector& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// The states from which an attack may be steered: standing, attacks, some jumps and locomotion.
bool canSteerAttack(const int32_t s) {
    return inRange(s, 0, 27) || s == 42 || s == 43 || s == 58 || s == 65 || inRange(s, 81, 83);
}

// The states in which a close target is swiped at.
bool canSwipe(const int32_t s) {
    return inRange(s, 0, 9) || inRange(s, 28, 84) || inRange(s, 86, 109) || inRange(s, 111, 119) || s > 120;
}

// A target that is not a character has no death state and never counts as down.
bool isTargetDown(CBraskActor* const target) {
    CCharacter* const character = castActor<CCharacter>(target);
    return character != nullptr && character->deathState() != 0;
}

float hitPointsOf(CBraskActor* const actor) {
    const CCharacter* const character = castActor<CCharacter>(actor);
    return character != nullptr ? character->hitPoints : 0.0f;
}

}  // namespace

// In these states she is not spun round on the spot and the main attack is not pressed.
bool CMainCharacter::isFightBusyState(const int32_t s) {
    return inRange(s, 10, 27) || s == 85 || s == 110 || s == 120;
}

// Returns 0 when the way is blocked, 1 when it is clear and 2 when she is within the arrival
// distance, which is given squared. Forward and strafe are written along the way; controls.turn is
// left to the caller.
int32_t CMainCharacter::steerToward(const CVector& point, const float arrival) {
    const CVector d = point - position;
    const float h = d.x * d.x + d.z * d.z;
    // Nearly above or below her: no stick direction leads there, so it counts as blocked and the
    // controls stay untouched.
    if (h <= kNearRangeSquared && std::fabs(d.y) >= height - kHeightTolerance) {
        return 0;
    }
    CVector aim = point;
    if (h >= kFightRangeSq) {
        // A far point is pulled in along its direction and put at her own height: one 36 away
        // gives a scale of 0.5 and an aim 18 ahead, so only the next stretch is tested for
        // obstacles.
        const float scale = kFightRange / std::sqrt(h);
        aim = {position.x + d.x * scale, position.y, position.z + d.z * scale};
    }
    CVector local;
    rotation.transformTransposed(local, aim - position);
    const float length = std::sqrt(local.x * local.x + local.z * local.z);
    // An aim on her own spot has no direction: stand rather than divide by zero.
    controls.forward = length > 0.0f ? local.z / length : 0.0f;
    controls.strafe = length > 0.0f ? local.x / length : 0.0f;

    // The test line runs 2 above the feet so that the floor and low steps do not count as
    // obstacles.
    const CVector lift = {0.0f, kEyeLift, 0.0f};
    CCollisionInfo query;
    query.stopAtFirstHit = true;
    query.ignoreAllActors();
    query.setSegment(position + lift, aim + lift);
    int32_t result = gPortalSet.collide(query) ? 0 : 1;
    if (h <= arrival) {
        // Arrival outranks the collision test, so a target within reach counts as reached even
        // when something lies across the line.
        result = 2;
    }

    // The stick values were worked out before this half turn, so they must be flipped with it;
    // otherwise she would walk away from the aim.
    if (!isFightBusyState(currentMotionState()) && controls.forward < 0.0f) {
        setPositionAndOrientation(position, CVector{angles.x, wrapAngle(angles.y + kPi), angles.z});
        controls.forward *= kTurnAroundFactor;
        controls.strafe *= kTurnAroundFactor;
    }
    return result;
}

// The output is written only on success, so a failed choice leaves the previous destination in
// force.
bool CMainCharacter::chooseFightDestination(const int32_t state, CVector& out) {
    if (fightTarget == nullptr) {
        return false;
    }
    const int32_t heightWord = static_cast<int32_t>(height);
    const int32_t radiusWord = static_cast<int32_t>(radius);
    switch (state) {
    case kFightAttack:
        // An arrival distance of 0 makes this a plain test of the way, but it still fills the
        // controls and may turn her round.
        if (steerToward(fightTarget->position, 0.0f) == 0) {
            return false;
        }
        out = fightTarget->position;
        return true;
    case kFightBackNear:
    case kFightBackFar: {
        if (gSet == nullptr) {
            return false;
        }
        // Each search covers a band 18 wide, which moves closer when nothing is found. The far
        // retreat tries from 50, 32.5 and 21.125 and stops as 13.7 falls below the fight range;
        // the near one tries only from 25.
        float d = state == kFightBackNear ? kFallBackNear : kFallBackFar;
        for (int32_t attempt = 0; attempt < kFallBackTries; ++attempt) {
            const CVector* const found = gSet->findClosestPathPoint(position, 0, kPathPointFlags, heightWord,
                                                                    radiusWord, d, d + kFightRange);
            if (found != nullptr) {
                out = *found;
                return true;
            }
            d *= kFallBackShrink;
            if (d <= kFightRange) {
                break;
            }
        }
        return false;
    }
    case kFightReposition: {
        if (gSet == nullptr) {
            return false;
        }
        // Searched around the target and not around her, so repositioning keeps her 6 to 50 units
        // from it.
        const CVector* const found = gSet->findClosestPathPoint(fightTarget->position, 0, kPathPointFlags,
                                                                heightWord, radiusWord, kRepositionMin, kRepositionMax);
        if (found == nullptr) {
            return false;
        }
        out = *found;
        return true;
    }
    default:
        out = position;
        return true;
    }
}

bool CMainCharacter::setFightState(const int32_t state) {
    // Unless the flag is set, the mentor has no retreats: every state but repositioning becomes an
    // attack. A failure here does not set fightRetry.
    if (!scriptFlag("noMentorAIScripting") && heroType == kHeroMentor && state != kFightReposition) {
        if (chooseFightDestination(kFightAttack, fightDestination)) {
            fightState = kFightAttack;
            return true;
        }
        return false;
    }
    // Asking for the current state succeeds without a new search, so the destination holds steady
    // while the state is requested update after update.
    if (state == fightState) {
        return true;
    }
    if (chooseFightDestination(state, fightDestination)) {
        fightState = state;
        return true;
    }
    // Remembered for updateScriptedFight, which answers with a retreat or a jump on this or a
    // later update.
    fightRetry = 1;
    return false;
}

void CMainCharacter::chooseFightState(const bool restart) {
    if (fightTarget == nullptr || restart) {
        fightState = kFightNone;
    }
    if (fightTarget == nullptr) {
        return;
    }
    if (scriptFlag("AbovePit")) {
        // Above the pit the place is fixed, so neither the search nor the chances below apply.
        fightDestination = kPitFallBack;
        fightState = kFightBackFar;
        return;
    }
    CMainCharacter* const heroine = castActor<CMainCharacter>(gHeroes[0]);
    // While the heroine's blood rage lasts, a running fight turns into a retreat, the far one
    // first; attacking is left for when neither has a place to go. A restart skips this and draws
    // anew.
    if (heroine != nullptr && heroine->isBloodRageOn() && !restart) {
        if (!setFightState(kFightBackFar) && !setFightState(kFightBackNear)) {
            setFightState(kFightAttack);
        }
    }
    // A decision that still stands is kept; without this the chances would be drawn on every
    // update and she would waver.
    if (fightState != kFightNone) {
        return;
    }
    // The weaker she is, the less she attacks. With 50 of 100 hit points against a target's 80 the
    // chance is 0.7, with 5 it is 0.5, and with 80 or more it is 0.9.
    float chance = 0.5f;
    if (hitPoints >= hitPointsOf(fightTarget)) {
        chance = 0.9f;
    } else if (hitPoints >= maxHitPoints * 0.1f) {
        chance = 0.7f;
    }
    setFightState(randomChance(chance) ? kFightAttack : kFightReposition);
}

void CMainCharacter::updateScriptedFight() {
    const bool abovePit = scriptFlag("AbovePit");
    if (!abovePit) {
        // Off the pit the sequence is rewound, so the next visit starts at the edge again.
        pitPhaseStarted = 0;
    }
    fightTarget = nullptr;
    // A player's own input fills her control block; the scripts fight only with the others.
    if (playerIndex >= 0) {
        return;
    }
    // Done after the player test, so real input is not wiped, and before the early exits, so a
    // hero in a cinematic gets empty controls and not the last update's.
    clearControls();
    const int32_t s = currentMotionState();
    if (cinematicRuns() || s == 92 || s == 93) {
        return;
    }

    CBraskActor* const heroine = gHeroes[0];
    if (heroType == kHeroMentor) {
        // The first flag wins when both are set.
        if (scriptFlag("vudarAttackKessa")) {
            fightTarget = heroine;
        } else if (scriptFlag("vudarAttackEnemies")) {
            fightTarget = findNearestHostile();
        }
    } else if (heroType == kHeroButcheress && scriptFlag("butcheressAttackKessa")) {
        fightTarget = heroine;
    }
    // A hero never fights itself, whatever slot it holds.
    if (fightTarget == this) {
        fightTarget = nullptr;
    }

    if (heroType == kHeroButcheress && heroine != nullptr && heroine != this &&
        distanceSquared(kClimbTop, heroine->position) < kClimbHeroineRange * kClimbHeroineRange &&
        horizontalDistanceSq(position, kClimbTop) < kFightRangeSq) {
        // Measured in all three axes, unlike the test above, which ignores height: she can be
        // right below the top and still not be near it.
        const bool near = distanceSquared(kClimbTop, position) < kFightRangeSq;
        if ((!near || onGround == 0) && position.y < kClimbTopHeight) {
            press(controls, kButtonJump);
            CVector local;
            rotation.transformTransposed(local, heroine->position - position);
            if (local.z < 0.0f) {
                // The raw offset would turn many times the turn rate.
                controls.turn = std::fmax(-1.0f, std::fmin(1.0f, local.x));
            }
            // This writes only forward and strafe, so the turn set above survives. The return
            // keeps the normal fight from overriding the climb.
            steerToward(heroine->position, kNearRangeSquared);
            return;
        }
        if (near && onGround != 0) {
            // Once she stands near the top the landing becomes her destination, and the ordinary
            // steering below takes her there.
            fightDestination = kClimbLanding;
            fightState = kFightReposition;
        }
    }

    if (fightTarget == nullptr || isTargetDown(fightTarget)) {
        return;
    }
    // Not a restart: a state carried over from earlier updates, or just set by the climb, is kept.
    chooseFightState(false);
    if (fightState == kFightNone) {
        return;
    }

    if (fightRetry != 0) {
        if (fightTarget->position.y - position.y <= kFightRange && !isAirborneState(s)) {
            if (setFightState(kFightBackNear) || setFightState(kFightBackFar)) {
                // Cleared only after a success, because a failed setFightState raises the flag
                // again.
                fightRetry = 0;
            }
        } else {
            // The target is more than 18 above her or she is in the air, so no retreat is tried;
            // she jumps toward it and the flag stays set.
            press(controls, kButtonJump);
            steerToward(fightTarget->position, radius * radius);
        }
    }

    const CVector targetAt = fightTarget->position;
    const bool busy = isFightBusyState(s);
    if (fightState == kFightAttack) {
        // Out of range an attack is pointless, so she changes plan in order of preference:
        // reposition, far retreat, near retreat.
        if (distanceSquared(position, targetAt) > kFightRangeSq) {
            if (!setFightState(kFightReposition) && !setFightState(kFightBackFar)) {
                setFightState(kFightBackNear);
            }
            return;
        }
        // The target moves, so the destination of an attack is refreshed on every update.
        fightDestination = targetAt;
        if (!canSteerAttack(s)) {
            setFightState(kFightReposition);
            return;
        }
        const int32_t result = steerToward(fightDestination, kNearRangeSquared);
        CVector local;
        // Measured again because steerToward may just have turned her half round, which changes
        // the offset in her frame.
        rotation.transformTransposed(local, fightDestination - position);
        const float length = std::sqrt(local.x * local.x + local.z * local.z);
        const float across = length > 0.0f ? local.x / length : 0.0f;
        // A target ahead is turned to in proportion to its sideways share. One behind gets a full
        // turn to one side, since that share shrinks to nothing when it is straight behind her.
        controls.turn = local.z >= 0.0f || busy ? across : 1.0f;
        // In these two states the turn has to be given the other way round.
        if (s == 57 || s == 83) {
            controls.turn = -controls.turn;
        }
        if (result == 0) {
            setFightState(kFightReposition);
        } else if (result == 2 && !busy) {
            press(controls, kButtonBladeAttack);
            aiMoveChoice = randomInt(1, 4);
        }
        return;
    }

    // The chance is drawn anew on each update in which the rest holds, so she dodges after about
    // three such updates on average and otherwise carries on below.
    if (fightState == kFightBackNear && s != 42 && distanceSquared(position, fightDestination) <= kFightRangeSq &&
        randomChance(kDodgeChance)) {
        if (!isAirborneState(s)) {
            // The new decision's destination test steers; the sideways jump must outlast it.
            chooseFightState(true);
            press(controls, kButtonJump);
            controls.strafe = randomChance(0.5f) ? -1.0f : 1.0f;
        }
        return;
    }

    // A turn on the spot when the steering points backwards; the sideways part turns with her.
    const auto turnAround = [&] {
        setPositionAndOrientation(position, CVector{angles.x, wrapAngle(angles.y + kPi), angles.z});
        controls.forward *= kTurnAroundFactor;
        controls.strafe *= kTurnAroundFactor;
        controls.turn *= kTurnAroundFactor;
    };

    // Two phases: first she goes to within 11 of the edge, then, once her line has been started,
    // to within 3 of the plank, where the event commands run. The returns keep swipes and the
    // usual path steering out of both walks.
    if (abovePit) {
        if (pitPhaseStarted != 0) {
            if (distanceSquared(position, kPitPlank) < kPitPlankRange * kPitPlankRange) {
                if (gEventList != nullptr) {
                    gEventList->runCommands("shockPlank");
                }
                return;
            }
            pathRequest.destination = kPitPlank;
            steerAlongPath(true, kPitPlankRange);
            if (!busy && controls.forward < 0.0f) {
                turnAround();
            }
            return;
        }
        if (distanceSquared(position, kPitEdge) >= kPitEdgeRange * kPitEdgeRange) {
            pathRequest.destination = kPitEdge;
            steerAlongPath(true, kPitEdgeRange);
            if (!busy && controls.forward < 0.0f) {
                turnAround();
            }
            return;
        }
        // The line waits for any speech in progress and then for an even chance. Until it starts,
        // the update goes on to the swipe and the steering below.
        if (!isSpeaking() && randomChance(0.5f)) {
            speak("a2s12_Butcheress19.wav", 0.0f, nullptr, true);
            pitPhaseStarted = 1;
        }
    }

    // A close swipe is made in passing: the fight state stays as it is and the steering below
    // still runs on the same update.
    if (distanceSquared(position, targetAt) < kFightAttackReach * kFightAttackReach && canSwipe(s) &&
        randomChance(kAttackReachChance)) {
        press(controls, kButtonBladeAttack);
        aiMoveChoice = 4;
    }

    int32_t steering = 0;
    bool steered = false;
    // Path steering is limited to these states and to destinations more than 6 away; nearer than
    // that she counts as arrived and steered stays false.
    if ((inRange(s, 0, 9) || inRange(s, 81, 83)) &&
        distanceSquared(position, fightDestination) > kFightPathTolerance * kFightPathTolerance) {
        pathRequest.destination = fightDestination;
        steering = steerAlongPath(true, kFightPathTolerance);
        steered = true;
        if (controls.forward < 0.0f) {
            // Steering backwards is settled by a quick turn 35 percent of the time and otherwise
            // by an instant half turn, which busy states are spared.
            if (randomChance(kQuickTurnChance)) {
                press(controls, kButtonQuickTurn);
            } else if (!busy) {
                turnAround();
            }
        }
    }
    // Arriving, being in a state that cannot steer and these two path results all end the current
    // plan. The restart drops fightState, so a new one is drawn right away.
    if (!steered || steering == 1 || steering == -1) {
        chooseFightState(true);
    }
}
