// The vampire's leaps at its victim, its blows, the drain grab and what an attack hits.
#include "core/creatures/vampire/vampire.h"

#include "core/characters/enemyNames.h"
#include "core/creatures/vampire/vampireNames.h"
#include "core/game/game.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/random.h"

#include <cmath>

namespace {

// Decides when the vampire jumps, solves the launch and turns attack states into spheres placed at
// its hands and feet. tryLeap picks a target for startLeapTo, whose stored velocity and pressed
// leap button carry the leap on into controlsToMotion. Once in flight, tryLeap looks for a hit, a
// touchdown or a wall and clears or renews that button. attackHit builds the blow for a state and
// lands it through strikeSphere or drainGrab, and most landed blows move rageMeter. Strikes of one
// attack share attackSerial, so it has to be set before a blow is built.
constexpr float kLeapNearest = 10.0f;
constexpr float kLeapFarthest = 60.0f;
constexpr float kLeapHeightDifference = 3.0f;
constexpr float kLeapTargetRise = 2.0f;
constexpr float kFreeLeapReach = 100.0f;
constexpr float kFreeLeapRise = 5.0f;
constexpr float kLeapMinSpeed = 32.0f;
constexpr float kLeapMaxSpeed = 64.0f;
constexpr float kFreeLeapMaxSpeed = 128.0f;
constexpr float kWallProbeStep = 5.0f;

constexpr float kBlowRage = 10.0f;
constexpr int32_t kDrainHitStyle = 3;
constexpr float kDrainReach = 4.0f;
constexpr float kDrainRadius = 2.0f;
constexpr int32_t kMaxDrainActors = 512;
constexpr float kDrainHealShare = 0.25f;
constexpr float kOverfedRage = -10.0f;

// The single blows that end their attack: bone by side (side 0, any other side), sphere radius
// and the amount's range.
struct SBlowRow {
    int32_t state;
    int32_t sideZeroBone;
    int32_t otherBone;
    float radius;
    float least;
    float most;
};

// Row 90 mirrors row 88: side 0 strikes with the left hand there and with the right hand in row
// 88.
constexpr SBlowRow kBlows[] = {
    {88, CVampire::kBoneRHand, CVampire::kBoneLHand, 1.0f, 250.0f, 300.0f},
    {89, CVampire::kBoneRFoot, CVampire::kBoneLFoot, 1.0f, 250.0f, 350.0f},
    {90, CVampire::kBoneLHand, CVampire::kBoneRHand, 1.0f, 250.0f, 300.0f},
    {91, CVampire::kBoneRHand, CVampire::kBoneLHand, 1.5f, 150.0f, 200.0f},
};

// The class bone of a hand for sides 0 and 1; -1 for any other side.
int32_t handOfSide(const int32_t side) {
    return side == 0 ? CVampire::kBoneRHand : (side == 1 ? CVampire::kBoneLHand : -1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Leaps

bool CVampire::startLeapTo(const CVector& target, const float maxSpeed) {
    CVector launch;
    // The solver writes to a local, so when it finds no trajectory the stored leap, the stance and
    // the button stay as they were.
    if (!solveLeapTrajectory(this, target - position, kLeapMinSpeed, maxSpeed, kLeapMinTime, kLeapMaxTime,
                             kLeapMinAngle, kLeapMaxAngle, -gGame->gravity, &launch)) {
        return false;
    }
    // The relaunch event applies the stored solution.
    leapPoint = target;
    leapVector = CVector{0.0f, 0.0f, 0.0f};
    leapVelocity = launch;
    stance = kStanceFlying;
    // controlsToMotion takes this press to request the take-off. When a player's own press led
    // here it has already been taken, so this one waits for the next pass.
    buttonStatePress(controls.buttons[kButtonLeap]);
    destination = target;
    return true;
}

// Tries a step of 5 units and then puts the vampire back. Position, velocity, ground flag and
// ground height are restored so the leap goes on undisturbed, while the contact fields keep the
// trial's result for the tests below. The stopping point has to be read before the restore.
bool CVampire::probeForWall() {
    const CVector keptPosition = position;
    const CVector keptVelocity = velocity;
    const int32_t keptOnGround = onGround;
    const float keptGround = groundHeight;
    const CVector step = {0.0f, 0.0f, kWallProbeStep};
    moveWithCollision(&step);
    const CVector reached = position;
    setPositionAndOrientation(keptPosition, angles);
    velocity = keptVelocity;
    onGround = keptOnGround;
    groundHeight = keptGround;
    // A contact with an actor is not a wall, and without at least one contact there is no normal
    // to read.
    if (contactHit == 0 || contactActor != nullptr || contactCount < 1) {
        return false;
    }
    // The wall's face beside where the probe stopped.
    const float n = contactNormal[0].length();
    // Dividing by the normal's length makes the offset one radius long whatever the normal's
    // scale: with radius 3 and a normal of length 2 the factor is 1.5 and the offset 3. A zero
    // normal leaves the stopping point itself.
    wallPoint = n > 0.0f ? reached - contactNormal[0] * (radius / n) : reached;
    wallHit = 1;
    return true;
}

// Returns true when a leap starts or goes on. From a standing stance it needs a launch that can be
// solved; a false answer in flight leaves the button clear, which controlsToMotion reads as coming
// down.
bool CVampire::tryLeap() {
    if (leapCoolDown > 0.0f) {
        return false;
    }
    SButtonState& leap = controls.buttons[kButtonLeap];
    if (stance == kStanceStanding) {
        CCharacter* const victim = huntedVictim();
        if (victim != nullptr) {
            if (!isFacingPoint(victim->position, kLeapFacing)) {
                return false;
            }
            const float d = victimInfo.distance;
            // A height gap waives the near limit but not the far one: a victim 6 away and 4 higher
            // qualifies, the same victim 61 away does not.
            const bool high = std::fabs(victim->position.y - position.y) > kLeapHeightDifference && d <= kLeapFarthest;
            if (!((d >= kLeapNearest && d <= kLeapFarthest) || high)) {
                return false;
            }
            const CVector target = {victim->position.x, victim->position.y + kLeapTargetRise, victim->position.z};
            if (!startLeapTo(target, kLeapMaxSpeed)) {
                return false;
            }
            leapCoolDown = randomFloat(2.0f, 3.0f);
            return true;
        }
        // Only a player or a script leaps at nothing.
        if (aiInControl != 0) {
            return false;
        }
        CVector target;
        localToWorld(target, CVector{0.0f, 0.0f, kFreeLeapReach});
        // The rise is added after the change to world space, so it stays vertical however the
        // vampire is tilted.
        target.y += kFreeLeapRise;
        return startLeapTo(target, kFreeLeapMaxSpeed);
    }
    if (currentState() == kStateFlight) {
        // The ground flag alone does not end the flight, since it may still be set while the
        // vampire is rising from the launch.
        if (attackHit(kStateFlight, 0) || (onGround != 0 && velocity.y <= 0.0f)) {
            buttonStateClear(leap);
            return false;
        }
        // The probe has set wallHit, so this press makes controlsToMotion choose the wall blow
        // instead of more flight.
        if (probeForWall()) {
            buttonStatePress(leap);
            return true;
        }
    }
    if (stance == kStanceFlying) {
        // Without this press controlsToMotion would take a flying stance outside take-off for a
        // finished leap and ask for a landing.
        buttonStatePress(leap);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Attack hits

void CVampire::playBlowSound() {
    gSound.killSfx(attackSound);
    attackSound = playSound("vamp-hit?.wav");
}

// Returns 1 if the sphere damaged at least one actor and 0 otherwise, not the number of victims,
// so a caller can add up the limbs that landed.
int32_t CVampire::strikeSphere(const int32_t bone, const float sphereRadius, SDamageInfo& blow) {
    const int32_t index = bone >= 0 && bone < kBoneCount ? vampireBones[bone] : -1;
    // A bone the model lacks has no place to strike from.
    if (gSet == nullptr || !hasModel() || index < 0 || index >= motion.boneCount) {
        return 0;
    }
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(index), sphereRadius);
    query.ignoreActor(this);
    return gSet->damageActors(query, blow) > 0 ? 1 : 0;
}

void CVampire::drainGrab(const int32_t side) {
    const int32_t hand = handOfSide(side);
    const int32_t index = hand >= 0 ? vampireBones[hand] : -1;
    if (gSet == nullptr || !hasModel() || index < 0 || index >= motion.boneCount) {
        return;
    }
    CCollisionInfo query;
    query.setSphere(getBoneWorldPos(index), kDrainRadius);
    query.ignoreActor(this);
    query.purpose = kPurposeDamage;
    CBraskActor* found[kMaxDrainActors];
    // A coarse search around the body, not the hand, gathers at most 512 candidates; the hand's
    // smaller sphere then decides who is bitten.
    const int32_t count = gSet->findActorsInSphere(position, kDrainReach, found, kMaxDrainActors);
    for (int32_t i = 0; i < count; ++i) {
        CBraskActor* const actor = found[i];
        // Each test starts from the plain sphere: no part or kind left by the last actor's.
        CCollisionInfo test = query;
        if (actor == nullptr || test.hasIgnoredActor(actor) || !actor->hitTest(test)) {
            continue;
        }
        SDamageInfo bite;
        bite.damageType = kDamageBlade;
        bite.amount = randomFloat(10.0f, 20.0f);
        bite.source = this;
        bite.owner = this;
        bite.serial = attackSerial;
        bite.hitStyle = kDrainHitStyle;
        bite.severChance = 1.0f;
        bite.hitPart = test.hitModelPart;
        bite.response = test.hitKind;
        bite.position = test.sphereCentre;
        // The transposed rotation turns the world offset into the actor's own frame.
        actor->rotation.transformTransposed(bite.hitPoint, test.sphereCentre - actor->position);
        actor->takeDamage(bite);
        // The heal follows the rolled amount for each actor bitten: a roll of 20 gives back 5 hit
        // points. Reaching the maximum exactly does not count as gorged, only passing it does.
        hitPoints += bite.amount * kDrainHealShare;
        if (hitPoints > maxHitPoints) {
            // Gorged: the frenzy is over.
            hitPoints = maxHitPoints;
            rageMeter = kOverfedRage;
            frenzyTimer = 0.0f;
        }
        playBlowSound();
    }
}

// Returns true only when a landed blow ends the attack, as in flight and the table's states. The
// wall blow, the flurry and the drain return false even when they hit, because their states run
// on.
bool CVampire::attackHit(const int32_t state, const int32_t side) {
    // A blow without an attack serial would hit the same victim again and again.
    if (attackSerial == 0) {
        attackSerial = newDamageSerial();
    }
    const auto blowOf = [&](const float least, const float most) {
        SDamageInfo blow;
        blow.damageType = kDamageGeneric;
        blow.serial = attackSerial;
        blow.amount = randomFloat(least, most);
        blow.source = this;
        blow.owner = this;
        return blow;
    };

    if (state == kStateFlight) {
        SDamageInfo blow = blowOf(50.0f, 70.0f);
        const int32_t landed = strikeSphere(kBoneRHand, 2.0f, blow) + strikeSphere(kBoneLHand, 2.0f, blow);
        // Each hand counts once, so a leap adds 0, 10 or 20 rage.
        rageMeter += kBlowRage * static_cast<float>(landed);
        if (landed == 0) {
            return false;
        }
        requestState(kStateLanding);
        playBlowSound();
        buttonStateClear(controls.buttons[kButtonLeap]);
        return true;
    }
    if (state == kStateWallBlow) {
        // Every frame of the wall blow is a blow of its own.
        SDamageInfo blow = blowOf(50.0f, 70.0f);
        blow.serial = newDamageSerial();
        const int32_t landed = strikeSphere(kBoneRFoot, 1.0f, blow) + strikeSphere(kBoneLFoot, 1.0f, blow);
        rageMeter += kBlowRage * static_cast<float>(landed);
        if (landed > 0) {
            playBlowSound();
        }
        return false;
    }
    if (state == kStateFlurry) {
        const int32_t hand = handOfSide(side);
        if (hand < 0) {
            return false;
        }
        SDamageInfo blow = blowOf(5.0f, 10.0f);
        if (strikeSphere(hand, 2.0f, blow) > 0) {
            // Rage grows by half the rolled amount, 2.5 to 5 per hit, instead of the flat 10 of
            // the heavier blows.
            rageMeter += blow.amount * 0.5f;
            playBlowSound();
        }
        return false;
    }
    if (state == kStateDrainMoving || state == kStateDrainStanding) {
        drainGrab(side);
        return false;
    }
    for (const SBlowRow& row : kBlows) {
        if (row.state != state) {
            continue;
        }
        SDamageInfo blow = blowOf(row.least, row.most);
        if (strikeSphere(side == 0 ? row.sideZeroBone : row.otherBone, row.radius, blow) == 0) {
            return false;
        }
        requestState(0);
        rageMeter += kBlowRage;
        playBlowSound();
        return true;
    }
    return false;
}
