// The small bat tied to a home point: hovering over the heroine, its sound, and falling when shot.
#include "core/creatures/tvBat.h"

#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/effects/gore.h"
#include "core/game/sound.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>

// Runs a bat through its life as a small state machine on batState: flying, falling, then down.
// While it flies, each step steers toward the point flightTarget picks and moves it along its own
// heading; takeDamage turns the flight into a fall once the hit points are gone, and fall ends it
// on the ground or after a time limit. flightVelocity links the two, as the fall starts with the
// speed of the last flight step.
SActorType CTVBat::actorType;
int32_t CTVBat::loadedVersion = CTVBat::kVersion;

namespace {

const SActorTypeRegistrar registerTVBat(CTVBat::actorType, "CTVBat", newActorOfClass<CTVBat>, &CTVBat::loadedVersion,
                                        CTVBat::kVersion, &CEnemy::actorType, sizeof(CTVBat));

// A bat that lands rests this far off the surface, so that a later fall starts above it and its
// segment finds the surface again.
constexpr float kRestLift = 0.05f;

// Positive pitch points down: angles of 0 give (0, 0, 1), and a pitch of 30 degrees gives a y of
// -0.5. The wanted pitch in fly is negated to match.
CVector forwardOf(const float pitch, const float heading) {
    return {std::sin(heading) * std::cos(pitch), -std::sin(pitch), std::cos(heading) * std::cos(pitch)};
}

}  // namespace

// A spread of a tenth either way keeps bats from moving alike. Loaded properties replace the first
// three values, but hoverOffset is not among them and stays random.
CTVBat::CTVBat()
    : speed(randomFloat(0.9f, 1.1f)),
      rotSpeed(2.0f * randomFloat(0.9f, 1.1f)),
      moveSpeed(10.0f * randomFloat(0.9f, 1.1f)),
      hoverOffset(randomFloat(0.0f, 1.0f)) {
    motion.setModelName("bat.dfm");
}

CTVBat::~CTVBat() = default;

void CTVBat::exchangeProperties() {
    const int32_t v = propertyLoading() ? loadedVersion : kVersion;
    if (v < 1 || v > kVersion) {
        reportPropertyError("class version", "CTVBat");
    }
    CEnemy::exchangeProperties();
    propertyVector(&homePos, "homePos");
    propertyDeformableModel(&motion, "modelName");
    propertyFloat(&speed, "speed");
    propertyFloat(&maxDistance, "maxDistance");
    propertyFloat(&maxHeight, "maxHeight");
    propertyFloat(&rotSpeed, "rotSpeed");
    propertyFloat(&moveSpeed, "moveSpeed");
    propertyInt(&batState, "state");
    propertyString(batSound, kSoundSize, nullptr);
    propertyFloat(&periodicSoundTimerMin, "periodicSoundTimerMin");
    propertyFloat(&periodicSoundTimerMax, "periodicSoundTimerMax");
}

int32_t CTVBat::deathState() {
    switch (batState) {
    case kFlying:
        return 0;
    case kFalling:
        return 1;
    default:
        return 2;
    }
}

void CTVBat::setup() {
    if (hasModel()) {
        motion.preCache();
    }
    CEnemy::setup();
    hitPoints = kHitPoints;
    batSoundHandle = 0;
    soundTimer = randomFloat(periodicSoundTimerMin, periodicSoundTimerMax);
    heightSlot = randomInt(0, 32767);
    // A bat loaded without a model has no motions to ask for.
    if (motion.getMotionList() != nullptr) {
        motion.setDesiredState(kMotionFlying);
    }
}

void CTVBat::spawn(const CVector& newPosition, const CVector& newAngles) {
    setup();
    batState = kFlying;
    fallTime = 0.0f;
    flightVelocity = {0.0f, 0.0f, 0.0f};
    CEnemy::spawn(newPosition, newAngles);
}

int32_t CTVBat::render() {
    return CCharacter::render();
}

// The slot adds -2 to 1.5 in steps of a half, so heights run from 2 to 6.5 with the offset. Slot
// 13 with an offset of 0.3 gives 0.3 + 4 + (5 - 4) * 0.5 = 4.8.
float CTVBat::hoverHeight() const {
    return hoverOffset + kHoverBase + static_cast<float>(heightSlot % 8 - 4) * 0.5f;
}

CVector CTVBat::flightTarget() const {
    CVector target = homePos;
    if (gNumHeroes > 0 && gHeroes[0] != nullptr) {
        target = gHeroes[0]->position;
        target.y += hoverHeight();
    }
    const CVector home = homePos - position;
    // The leash measures the bat's own place, not the heroine's. With the default limits, a bat 6
    // units above home turns back although it is well within 15.
    if (home.length() >= maxDistance || std::fabs(home.y) >= maxHeight) {
        target = homePos;
    }
    return target;
}

void CTVBat::process(const float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        return;
    }
    switch (batState) {
    case kFlying:
        if (drawnThisFrame != 0) {
            fly(dt);
        }
        break;
    case kFalling:
        fall(dt);
        break;
    default:
        break;
    }
}

void CTVBat::fly(const float dt) {
    const CVector t = flightTarget() - position;
    const float wantedHeading = std::atan2(t.x, t.z);
    const float wantedPitch = -std::atan2(t.y, std::sqrt(t.x * t.x + t.z * t.z));
    const CVector forward = forwardOf(angles.x, angles.y);
    const float turn = wrapAngle(wantedHeading - angles.y);
    CVector newAngles;
    // The turn shrinks with the angle left, so the bat eases onto its course: 1 radian off, with
    // dt 0.05 and rotSpeed 2, it turns 0.1.
    newAngles.y = angles.y + turn * dt * rotSpeed;
    newAngles.x = angles.x + wrapAngle(wantedPitch - angles.x) * dt * rotSpeed;
    // Banks into the turn; set, not accumulated.
    newAngles.z = -turn / 3.0f;

    // Flies where it faced at the start of the frame, not straight at the target, which makes its
    // path curve.
    flightVelocity = forward * moveSpeed;
    const CVector newPosition = position + flightVelocity * dt;

    updateSound(dt);
    advanceMotion(dt * speed);
    motion.updatePose();
    applyPoseLayers(dt);

    drawnThisFrame = 0;
    setPositionAndOrientation(newPosition, newAngles);
}

void CTVBat::updateSound(const float dt) {
    if (batSound[0] == '\0') {
        return;
    }
    soundTimer -= dt;
    if (soundTimer > 0.0f) {
        return;
    }
    if (!gSound.isPlaying(batSoundHandle) && gSound.isNearListener(position.x, position.y, position.z, kSoundReach)) {
        batSoundHandle = playSoundFollow(batSound);
    }
    // Set again even when the sound was skipped, so a bat out of reach waits a whole interval
    // before the next try.
    soundTimer = randomFloat(periodicSoundTimerMin, periodicSoundTimerMax);
}

void CTVBat::advanceMotion(const float dt) {
    if (!hasModel() || motion.getMotionList() == nullptr) {
        return;
    }
    motion.playFor(dt, [](int32_t) {});
}

void CTVBat::fall(const float dt) {
    fallTime += dt;
    // Ends a fall that meets no surface, leaving the bat where it is.
    if (fallTime > kFallLimit) {
        batState = kDown;
        return;
    }
    flightVelocity.y += kGravity * dt;
    CVector newPosition = position + flightVelocity * dt;
    CVector newAngles = angles;
    newAngles.z += 2.0f * dt * rotSpeed;

    CCollisionInfo query;
    query.purpose = kPurposeMovement;
    query.ignoreAllActors();
    // Testing the whole step rather than its end point keeps a fast fall from passing through a
    // thin floor.
    query.setSegment(position, newPosition);
    if (gSet != nullptr && gSet->collide(query)) {
        batState = kDown;
        newPosition = query.hitPoint + query.hitNormal * kRestLift;
    }
    setPositionAndOrientation(newPosition, newAngles);
}

void CTVBat::takeDamage(SDamageInfo& damage) {
    // A blow of no amount (or not a number) takes nothing, but still brings a bat at 0 down again.
    if (damage.amount > 0.0f) {
        hitPoints -= damage.amount;
    }
    if (hitPoints <= 0.0f) {
        hitPoints = 0.0f;
        gGore->sprayBlood(position, CVector{0.0f, 0.0f, 0.0f}, kBloodCount, 1);
        batState = kFalling;
        fallTime = 0.0f;
        motion.setDesiredState(kMotionIdle);
    }
    // Called last, so the base class already finds a killed bat falling, with deathState at 1.
    CEnemy::takeDamage(damage);
}
