// Temple decorations: a tentacle playing its motion or an eye watching the heroine.
#include "core/props/templeDetail.h"

#include "core/actors/actorProperty.h"
#include "core/game/sound.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "support/random.h"

#include <cmath>
#include <strings.h>

// Plays the motion of a decoration and, when its model is the eye, steers that motion by the
// heroine's distance. Each frame watchAsEye may request a motion state, advanceMotion then plays
// the motion on, and the pose is updated last. The eye's behaviour hangs on the state the motion
// is really in, not on the one requested, so a request takes effect here only once the motion has
// reached it. Damage has no effect, and hit queries are answered for two purposes only.
SActorType CTempleDetail::actorType;
int32_t CTempleDetail::loadedVersion = CTempleDetail::kVersion;

namespace {

const SActorTypeRegistrar registerTempleDetail(CTempleDetail::actorType, "CTempleDetail",
                                               newActorOfClass<CTempleDetail>, &CTempleDetail::loadedVersion,
                                               CTempleDetail::kVersion, &CEnemy::actorType, sizeof(CTempleDetail));

constexpr const char* kEyeModel = "templeeye.dfm";
constexpr const char* kEyeBone = "bip eye";
constexpr const char* kAlertSound = "temple-eye-alert?.wav";
constexpr float kShortestLook = 1.0f;
constexpr float kLongestLook = 2.0f;
// Far above the squared eye range of 625, so without a heroine an open eye closes and a closed one
// stays closed.
constexpr float kNoHeroine = 1e30f;

}  // namespace

CTempleDetail::CTempleDetail() {
    motion.setModelName("temple_tentacle.dfm");
    radius = 0.9f;
    height = 2.0f;
    victimHeight = 200.0f;
    smellDist = 10.0f;
    hitPoints = 30.0f;
    renderSecond = 0;
    showAura = 0;
}

void CTempleDetail::setup() {
    motion.preCache();
    CEnemy::setup();
    alertSoundHandle = 0;
}

int32_t CTempleDetail::deathState() {
    return hitPoints <= 0.0f ? 1 : 0;
}

int32_t CTempleDetail::feedMode() {
    return 0;
}

// Other purposes, movement among them, find nothing to hit here. The qualified call goes to
// CCharacter's test directly, past any version in CEnemy.
bool CTempleDetail::hitTest(CCollisionInfo& query) {
    if (query.purpose != kPurposeDamage && query.purpose != kPurposeProjectile) {
        return false;
    }
    return CCharacter::hitTest(query);
}

int32_t CTempleDetail::getTargetPoints(CVector*) {
    return 0;
}

void CTempleDetail::takeDamage(SDamageInfo&) {
}

int32_t CTempleDetail::render() {
    return CCharacter::render();
}

bool CTempleDetail::isEye() const {
    return strcasecmp(motion.getModelName(), kEyeModel) == 0;
}

void CTempleDetail::advanceMotion(const float time) {
    // A NaN or infinite time must not reach playFor, and there is nothing to play without a model
    // or a motion list.
    if (!hasModel() || motion.getMotionList() == nullptr || !std::isfinite(time)) {
        return;
    }
    motion.playFor(time, [this](const int32_t event) { handleFootstepEvent(event); });
}

float CTempleDetail::heroineDistanceSquared() const {
    const CBraskActor* const heroine = gNumHeroes > 0 ? gHeroes[0] : nullptr;
    if (heroine == nullptr) {
        return kNoHeroine;
    }
    const CVector d = heroine->position - position;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

void CTempleDetail::watchAsEye(const float step) {
    const SMotion* const current = motion.getMotionList() != nullptr ? motion.getCurrentMotion() : nullptr;
    if (current == nullptr) {
        return;
    }
    const int32_t state = current->state;
    // Squared to match heroineDistanceSquared, which saves a root: at distance 20 the test is 400
    // against 625, at 26 it is 676 against 625.
    const float range = kTempleEyeRange * kTempleEyeRange;
    if (state >= kTempleEyeOpenState && state <= kTempleEyeLastLook) {
        const int32_t bone = motion.getSkeletonPtr()->findBone(kEyeBone, 1);
        gSet->addDynamicLight(getBoneWorldPos(bone), kTempleEyeLightRadius, kTempleEyeLightColour, 0, 0);
        // The timer starts at 0, so the first open frame with a positive step already picks a
        // look; later ones follow after 1 to 2 seconds.
        lookTimer -= step;
        if (lookTimer < 0.0f) {
            lookTimer = randomFloat(kShortestLook, kLongestLook);
            motion.setDesiredState(randomInt(kTempleEyeFirstLook, kTempleEyeLastLook));
            // The handle tells whether the last alert still sounds, so quick looks do not stack
            // several copies.
            if (!gSound.isPlaying(alertSoundHandle)) {
                alertSoundHandle = playSoundFollow(kAlertSound);
            }
        }
        // Tested after the look so that closing is the last request of the frame, and so that an
        // alert begun just above is stopped too.
        if (heroineDistanceSquared() > range) {
            motion.setDesiredState(kTempleEyeClosingState);
            gSound.killSfx(alertSoundHandle);
        }
    } else if (state == kTempleEyeClosedState) {
        if (heroineDistanceSquared() <= range) {
            motion.setDesiredState(kTempleEyeOpenState);
        }
    }
}

void CTempleDetail::process(const float step) {
    // A zero from updateTimers skips the whole frame: no look, no motion, no pose.
    if (updateTimers(step) == 0) {
        return;
    }
    if (hasModel() && isEye()) {
        watchAsEye(step);
    }
    // Only the motion is scaled by speed; the look timer above runs on the plain step. It comes
    // after watchAsEye so that a state requested this frame is known before the motion plays on.
    advanceMotion(step * speed);
    if (hasModel()) {
        motion.updatePose();
        applyPoseLayers(step);
    }
}

void CTempleDetail::exchangeProperties() {
    if (loadedVersion < 1 || loadedVersion > kVersion) {
        reportPropertyError("CTempleDetail class version", "CTempleDetail");
    }
    CEnemy::exchangeProperties();
    propertyDeformableModel(&motion, "modelName");
    propertyMotionState(&motion, "motion state");
}
