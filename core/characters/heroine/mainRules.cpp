// The heroine's small rules: what Dorid Ored changes, the view modes she may enter, the time
// effect her move asks for, the two screen prompts, the HUD's queries, and the choice of a melee
// target, a taunt target and the spiral kick's landing.
#include "core/actors/event.h"
#include "core/characters/heroine/mainNames.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/props/breakable.h"
#include "core/props/door.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/newmsg.h"
#include "support/vectorChecks.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers the questions other code asks about the heroine, such as which views are allowed, which
// time effect applies and how full her meters are, and chooses whom her attacks and taunts are
// aimed at. Most answers come from her current motion state and a few stored flags, which
// clearRuleState resets. Target choices search a sphere around her and compare candidates in her
// own frame, where z is ahead and y is up. The melee and kick choices also write their result into
// her fields and act on it, so they are more than queries.
constexpr float kSpeedFactor = 0.9f;
constexpr float kLowHealthFraction = 0.33f;
constexpr float kMeleeRadius = 6.0f;
// The square of kMeleeRadius, so the two must change together.
constexpr float kMeleeRangeSq = 36.0f;
constexpr float kMeleeStartScore = 9999.9f;
constexpr float kLowTargetReach = 4.0f;
constexpr float kLowTargetHeight = 2.5f;
constexpr float kTauntRadius = 16.0f;
constexpr float kTauntNear = 5.0f;
// 45 degrees in radians, to either side of straight ahead.
constexpr float kTauntCone = 0.7853982f;
constexpr float kFullCircle = 360.0f;
constexpr float kKickProbeScale = 13.0f;
constexpr float kKickBoxInset = 0.5f;
constexpr int32_t kHopBackState = 50;
constexpr int32_t kTimeEffectHeld = 9;
constexpr int32_t kRageModeGrab = 5;

// The harpoon throws from the ground and the feeding states keep the zoom out.
bool locksZoom(const int32_t s) {
    return inRange(s, 59, 62) || inRange(s, 67, 75);
}

bool isRageActivationState(const int32_t s) {
    return s == 77 || s == 78;
}

bool mentorRageFlag() {
    // Without an event list the condition counts as not met.
    return gEventList != nullptr && gEventList->testCondition("mentorRage");
}

// The time effect a motion state asks for; -1 when the state asks for none.
int32_t stateTimeEffect(const int32_t s, const bool harpoonHolds) {
    // The harpoon states 60 and 62 ask for an effect only while a target is held. Otherwise they
    // give -1, and getMotionTimeEffect goes on to its latch.
    switch (s) {
    case 43:
    case 50:
    case 79:
    case 112:
        return 5;
    case 48:
    case 49:
        return 4;
    case 58:
    case 65:
        return 6;
    case 60:
    case 62:
        return harpoonHolds ? 7 : -1;
    case 67:
    case 68:
    case 69:
        return 3;
    case 71:
    case 75:
        return 2;
    case 76:
        return 8;
    default:
        return -1;
    }
}

bool isTauntableWhenDown(const int32_t taunt) {
    // Taunt kinds that stay valid targets after death; findTauntTarget passes over a dead
    // character of any other kind.
    static constexpr int32_t kKinds[] = {3, 4, 6, 10, 11, 12, 13, 14, 16, 17, 20, 22, 23};
    return std::find(std::begin(kKinds), std::end(kKinds), taunt) != std::end(kKinds);
}

bool isMeleeCandidateClass(const CBraskActor* const actor) {
    return actorIsA(actor, "CCharacter|CBreakable");
}

bool isCharacterClass(const CBraskActor* const actor) {
    return actorIsA(actor, "CCharacter");
}

CVector inFrameOf(const CBraskActor& actor, const CVector& world) {
    CVector local;
    // The transposed rotation undoes the actor's own, after the offset is taken from its position.
    // The result is a distance ahead in z, not a place in the world.
    actor.rotation.transformTransposed(local, world - actor.position);
    return local;
}

// The coordinate held inside low..high shrunk by the inset on each side; the middle when the
// shrunk range is empty.
float clampIntoInset(const float value, const float low, const float high) {
    // For a range of 0 to 10, a value of 12 becomes 9.5. A range of 0 to 0.6 shrinks to nothing,
    // as 0.5 is above 0.1, and gives its middle, 0.3. A box size that is not a number also takes
    // that path.
    const float a = low + kKickBoxInset;
    const float b = high - kKickBoxInset;
    if (!(a <= b)) {
        return (low + high) * 0.5f;
    }
    return std::clamp(value, a, b);
}

void showPrompt(const char* const key) {
    // Uses gGame without a test, so callers must have checked it, as updatePrompts does.
    gGame->showMessage(translateMessage(key), -1.0f, kPromptColour, 0);
}

}  // namespace

void CMainCharacter::clearRuleState() {
    // Both views stay refused after this until something sets their flags again.
    zoomAvailable = 0;
    slowMoAvailable = 0;
    lowHealthWarned = 0;
    bloodRagePromptShown = 0;
    timeEffectLatched = 0;
    timeEffectTimer = 0.0f;
}

float CMainCharacter::speedFactor() {
    return isBloodRageOn() ? kSpeedFactor * kRageFactor : kSpeedFactor;
}

bool CMainCharacter::isZoomAvailable() const {
    // The state query is not const, hence the cast. The locked states win over the flag.
    if (locksZoom(const_cast<CMainCharacter*>(this)->currentMotionState())) {
        return false;
    }
    return zoomAvailable != 0;
}

bool CMainCharacter::isSlowMoAvailable() const {
    return slowMoAvailable != 0;
}

bool CMainCharacter::canActivateBloodRage() {
    // The activation states count as already in progress, so a second activation cannot start
    // during them.
    return bloodlustMeter >= kMaxBloodlust && !isRageActivationState(currentMotionState()) && !isBloodRageOn();
}

float CMainCharacter::bloodlustFraction() const {
    return bloodlustMeter / kMaxBloodlust;
}

float CMainCharacter::healthFraction() const {
    // A mission may give a maximum of 0: no health rather than a division by it.
    if (!(maxHitPoints > 0.0f)) {
        return 0.0f;
    }
    return hitPoints / maxHitPoints;
}

bool CMainCharacter::isViewModeAvailable(const int32_t mode) {
    // Checked before any rule, so an unknown mode is reported rather than falling through to the
    // final true.
    if (mode < 0 || mode > kViewModeDoridOred) {
        FATAL_ERROR("CMainCharacter is unaware of this Special View Mode:%d\n", mode);
    }
    if (mode == kViewModeZoom) {
        if (locksZoom(currentMotionState()) || zoomAvailable == 0) {
            return false;
        }
        // Asking also updates the latch, because getMotionTimeEffect changes timeEffectLatched and
        // may reset its timer.
        const int32_t effect = getMotionTimeEffect();
        return effect != 2 && effect != 3;
    }
    if (mode == kViewModeSlowMotion) {
        return slowMoAvailable != 0;
    }
    return true;
}

// Not a plain query: each call moves the latch on. A cinematic gives 0 and an effect tied to the
// motion state comes next, both without touching the latch. After those, the held effect is
// returned only if the latch is set and timeEffectTimer has run out.
int32_t CMainCharacter::getMotionTimeEffect() {
    if (cinematicRuns()) {
        return 0;
    }
    const int32_t s = currentMotionState();
    const int32_t effect = stateTimeEffect(s, harpoonTarget != nullptr);
    if (effect >= 0) {
        return effect;
    }
    // States 1 to 8 set the latch, 0, 9 and 51 keep it as it was, and the rest clear it. Going
    // from 3 to 0 therefore still holds the effect, while passing through 20 drops it.
    if (inRange(s, 1, 8)) {
        timeEffectLatched = 1;
    }
    if (!inRange(s, 0, 9) && s != 51) {
        timeEffectLatched = 0;
    }
    // Comes after the clearing above, so death latches the effect whatever the motion state.
    if (deathState() != 0) {
        timeEffectLatched = 1;
    }
    if (timeEffectLatched == 0 || timeEffectTimer > 0.0f) {
        return 0;
    }
    timeEffectTimer = 0.0f;
    return kTimeEffectHeld;
}

void CMainCharacter::updatePrompts() {
    // Only the first heroine writes prompts, so several of them do not compete for the one
    // message.
    if (gGame == nullptr || gHeroes[0] != this) {
        return;
    }
    if (deathState() != 0) {
        gGame->showMessage("", 0.0f, kPromptColour, 0);
        return;
    }
    // A message still on screen is left to finish. The flags below are not touched meanwhile, so a
    // prompt that falls due now is shown later.
    if (gGame->messageTime > 0.0f || cinematicRuns() || gGame->clearFrames != 0) {
        return;
    }
    // Warns once for each drop below a third: at 30 of 100 the prompt shows and stays quiet until
    // health has been back at the limit. The return gives it precedence over the rage prompt.
    if (healthFraction() >= kLowHealthFraction) {
        lowHealthWarned = 0;
    } else if (lowHealthWarned == 0) {
        showPrompt("You need to feed.");
        lowHealthWarned = 1;
        return;
    }
    const bool mentorInRage = heroType == kHeroMentor && mentorRageFlag();
    if (bloodlustMeter >= kMaxBloodlust && !isRageActivationState(currentMotionState()) && !mentorInRage) {
        // In the rage view nothing is shown and nothing is marked, so the prompt can still appear
        // once she leaves that view with a full meter.
        if (currentViewMode() != kViewModeDoridOred && bloodRagePromptShown == 0) {
            showPrompt("Press @@bloodragebuttonname@@ to activate Dorid Ored.");
            bloodRagePromptShown = 1;
        }
        return;
    }
    // Reached when the meter is no longer full, among other cases, so the next full meter prompts
    // again.
    bloodRagePromptShown = 0;
}

// Picks the best candidate in reach, stores it in aimTarget with a kind from 1 to 3, and tells a
// chosen character about the grab. With no winner the target stays null and the kind 0.
void CMainCharacter::chooseMeleeTarget(const int32_t attackKind) {
    aimTarget = nullptr;
    aimTargetKind = 0;
    static constexpr int32_t kNoTargetStates[] = {42, 43, 48, 58, 63, 64, 65, 79, 110, 111, 112};
    const int32_t s = currentMotionState();
    if (std::find(std::begin(kNoTargetStates), std::end(kNoTargetStates), s) != std::end(kNoTargetStates) ||
        gSet == nullptr) {
        return;
    }

    CBraskActor* found[kTargetListSize];
    const int32_t count = gSet->findActorsInSphere(position, kMeleeRadius, found, kTargetListSize, isMeleeCandidateClass);
    int32_t kinds[kTargetListSize];
    int32_t order[kTargetListSize];
    // Kinds are read once and an index list is sorted, highest kind first. Equal kinds keep the
    // search's order.
    for (int32_t i = 0; i < count; ++i) {
        kinds[i] = targetKind(found[i]);
        order[i] = i;
    }
    std::stable_sort(order, order + count, [&kinds](const int32_t a, const int32_t b) { return kinds[a] > kinds[b]; });

    float stickX = controls.strafe;
    float stickZ = controls.forward;
    const bool hasStick = stickX != 0.0f || stickZ != 0.0f;
    if (hasStick) {
        // Never zero here, because hasStick means at least one axis is not 0.
        const float length = std::sqrt(stickX * stickX + stickZ * stickZ);
        stickX /= length;
        stickZ /= length;
    }

    // The boxes' world centres: a character's own centre point stands elsewhere.
    const CVector ownCentre = worldCenter;
    CBraskActor* winner = nullptr;
    CVector winnerLocal = {0.0f, 0.0f, 0.0f};
    float bestScore = kMeleeStartScore;
    for (int32_t n = 0; n < count; ++n) {
        CBraskActor* const actor = found[order[n]];
        if (actor == this) {
            continue;
        }
        const CVector centre = actor->worldCenter;
        const CVector toCentre = centre - ownCentre;
        const float d2 = toCentre.x * toCentre.x + toCentre.y * toCentre.y + toCentre.z * toCentre.z;
        // A far or broken centre (NaN fails the test) is never a target.
        if (!(d2 <= kMeleeRangeSq)) {
            continue;
        }
        if (kinds[order[n]] < 0) {
            // The list is sorted by falling kind, so the candidates after the first negative one
            // are negative too.
            break;
        }
        const CVector c = inFrameOf(*this, centre);
        CCharacter* const character = castActor<CCharacter>(actor);
        const bool hostileOrThing =
            character == nullptr || (character->deathState() == 0 && character->dispositionToward(this) < 0);
        const CBreakable* const breakable = castActor<CBreakable>(actor);
        const bool intact = breakable == nullptr || breakable->hitPoints > 0.0f;
        // Characters must be alive and hostile, breakables must have hit points left, and the
        // centre must lie between 1 below and 6 above her own position.
        if (!hostileOrThing || !intact || !(c.y >= -1.0f && c.y <= 6.0f)) {
            continue;
        }
        const float dot = hasStick ? stickX * c.x + stickZ * c.z : 0.0f;
        // With the stick pushed, candidates on the far side of it are dropped. With no stick dot
        // is 0 and none are.
        if (dot < 0.0f) {
            continue;
        }
        // Lower is better, and lying along the stick can outweigh distance. At 4 units straight
        // along it the score is 17 * (6 - 4) = 34, which beats 10 * 6 = 60 for one at 3 units to
        // the side.
        const float score = (d2 + 1.0f) * (6.0f - dot);
        if (score <= bestScore) {
            bestScore = score;
            winner = actor;
            winnerLocal = c;
        }
    }
    if (winner == nullptr) {
        return;
    }
    aimTarget = winner;
    aimTargetKind = 1;

    CCharacter* const character = castActor<CCharacter>(winner);
    if (winnerLocal.z > 0.0f) {
        if (winnerLocal.z < kLowTargetReach) {
            CVector points[kMaxTargetPoints];
            const int32_t pointCount = std::clamp(winner->getTargetPoints(points), 0, kMaxTargetPoints);
            int32_t usable = 0;
            // Assumed low until a point proves otherwise. Heights of 1.2 and 2.0 keep kind 3,
            // while 1.2 and 3.1 turn it back to 1.
            aimTargetKind = 3;
            for (int32_t i = 0; i < pointCount; ++i) {
                // A point an actor got wrong says nothing about its height.
                if (!isFinite(points[i])) {
                    continue;
                }
                ++usable;
                // Aim points come in the target's own frame.
                CVector world;
                winner->localToWorld(world, points[i]);
                if (inFrameOf(*this, world).y > kLowTargetHeight) {
                    aimTargetKind = 1;
                    break;
                }
            }
            // With no usable aim point, the middle of the box decides the height instead.
            if (usable == 0) {
                CVector boxCentre;
                winner->localToWorld(boxCentre, (winner->box.min + winner->box.max) * 0.5f);
                if (inFrameOf(*this, boxCentre).y > kLowTargetHeight) {
                    aimTargetKind = 1;
                }
            }
        }
        // Only kind 1 can become 2, so a low target keeps kind 3 even when unaware of her.
        if (aimTargetKind == 1 && character != nullptr && character->isUnawareOf(this) &&
            canSee(winner, kFullCircle)) {
            aimTargetKind = 2;
        }
    }
    // An unaware victim is not told, so it does not react before the attack lands.
    if (character == nullptr || aimTargetKind == 2) {
        return;
    }
    character->reactToHeroGrab(isBloodRageOn() ? kRageModeGrab : attackKind);
}

// Walks the characters in the order the search gives them. A continue passes over one, while a
// break ends the whole search and keeps the target found so far, which may be null.
CCharacter* CMainCharacter::findTauntTarget() {
    if (gSet == nullptr) {
        return nullptr;
    }
    CBraskActor* found[kTargetListSize];
    const int32_t count = gSet->findActorsInSphere(position, kTauntRadius, found, kTargetListSize, isCharacterClass);
    CCharacter* target = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        CCharacter* const character = castActor<CCharacter>(found[i]);
        if (character == nullptr) {
            break;
        }
        // She is in her own list; her own taunt kind would end every search at once.
        if (character == this) {
            continue;
        }
        const int32_t taunt = character->getTauntKind();
        if (character->deathState() != 0 && !isTauntableWhenDown(taunt)) {
            continue;
        }
        // The kind used last time ends the search as well, so the same taunt is not picked twice
        // running.
        if (taunt == 0 || taunt == lastTauntKind || !canSee(character, kFullCircle)) {
            break;
        }
        const CVector local = inFrameOf(*this, character->position);
        const float distanceSq = local.x * local.x + local.y * local.y + local.z * local.z;
        // Compared as squares, so within 5 units means below 25. One at 3 units straight ahead
        // becomes the target and, being inside the cone, also ends the search.
        if (distanceSq < kTauntNear * kTauntNear || local.z < 0.0f) {
            target = character;
        }
        CVector angles;
        directionToAngles(angles, local);
        if (std::fabs(angles.y) <= kTauntCone) {
            break;
        }
    }
    return target;
}

// Finds what the kick struck, turns her toward it if it is not a character, and stops her. Returns
// false with nextState untouched when there is nothing there. Without searchAhead the actor
// already in contact is taken, and the material stays 1.
bool CMainCharacter::resolveSpiralKickContact(int32_t& nextState, const bool searchAhead) {
    spiralKickMaterial = 1;
    spiralKickVictim = nullptr;
    if (!searchAhead) {
        spiralKickVictim = contactActor;
    } else {
        CVector step = inFrameOf(*this, spiralKickEnd) * kKickProbeScale;
        // An end almost reached gives no useful direction: 0.05 units left scales to 0.65, below
        // 1, so the probe goes 13 straight ahead instead. The negated test also catches a length
        // that is not a number.
        if (!(step.length() >= 1.0f)) {
            step.set(0.0f, 0.0f, kKickProbeScale);
        }
        CBraskActor* ground = nullptr;
        if (probeMove(step, &ground)) {
            spiralKickVictim = ground;
            spiralKickMaterial = contactGroundType;
        }
    }
    if (spiralKickVictim == nullptr) {
        return false;
    }

    CBraskActor* const victim = spiralKickVictim;
    // Clamping her position in the victim's frame gives the nearest point of its box, held half a
    // unit inside. At z -8 against a box from -5 to 5 the point is at -4.5.
    const CVector local = inFrameOf(*victim, position);
    const CVector clamped = {clampIntoInset(local.x, victim->box.min.x, victim->box.max.x),
                             clampIntoInset(local.y, victim->box.min.y, victim->box.max.y),
                             clampIntoInset(local.z, victim->box.min.z, victim->box.max.z)};
    CVector point;
    victim->localToWorld(point, clamped);
    const CVector toPoint = point - position;
    // Standing inside the box gives no direction to turn to.
    if (!isActorOfType(victim, CCharacter::actorType.hash) && (toPoint.x != 0.0f || toPoint.z != 0.0f) &&
        isFinite(toPoint)) {
        CVector facing;
        directionToAngles(facing, toPoint);
        // Only the yaw is used, so a point above or below does not tilt her, and any pitch or roll
        // from the kick is cleared.
        setPositionAndOrientation(position, CVector{0.0f, facing.y, 0.0f});
    }
    velocity.set(0.0f, 0.0f, 0.0f);
    nextState = kHopBackState;
    return true;
}
