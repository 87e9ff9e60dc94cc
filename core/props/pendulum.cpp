// Pendulums: swinging models with their sounds.
#include "core/props/pendulum.h"

#include "core/actors/actorProperty.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/game/sound.h"
#include "core/props/modelBox.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/C3DModel.h"
#include "support/angles.h"
#include "support/random.h"

#include <cmath>
#include <cstdint>

// Swings a model by turning a phase into a roll angle. setup derives the period from the model's
// height and finds the tip; process then advances the phase, shrinks the swing by the decay, poses
// the actor and compares the phases before and after the step to decide which sounds to play. The
// amplitude factor computed there also sets settled, which hitTest reads to decide whether the
// pendulum is solid.
SActorType CPendulum::actorType;
int32_t CPendulum::loadedVersion = CPendulum::kVersion;

namespace {

const SActorTypeRegistrar registerPendulum(CPendulum::actorType, "CPendulum", newActorOfClass<CPendulum>,
                                           &CPendulum::loadedVersion, CPendulum::kVersion, &CBraskActor::actorType,
                                           sizeof(CPendulum));

constexpr const char* kPendulumModel = "pend.smf";
// A simple pendulum's period under a gravity of 32: 2 pi sqrt(h / 32).
constexpr float kInverseGravity = 0.03125f;
// The two limits are reciprocals, 0.85 and 1 / 0.85, so the swing can run slow or fast by the same
// ratio.
constexpr float kSlowestJitter = 0.85f;
constexpr float kFastestJitter = 1.1764706f;
// At or below this amplitude factor the swing is over: silent and solid.
constexpr float kSettledFactor = 0.1f;

bool playsSomething(const char* const sound) {
    return sound[0] != '\0';
}

}  // namespace

bool pendulumPhaseCrossed(const float p0, const float p1, const float x) {
    float from = p0;
    if (from < x - 0.5f || from > x + 0.5f) {
        // For x = 0 and p0 = 0.95 the ceiling is -1, which moves p0 to -0.05, just before x.
        from += std::ceil(x - 0.5f - from);
    }
    float to = p1;
    for (int32_t i = 0; i < 2 && to < from; ++i) {
        to += 1.0f;
    }
    for (int32_t i = 0; i < 2 && to > from + 1.0f; ++i) {
        to -= 1.0f;
    }
    // With p0 now -0.05 and p1 = 0.02, phase 0 was passed. The range includes its start and
    // excludes its end, so a phase landing exactly on x counts in the next frame and not twice.
    return from <= x && to > x;
}

CPendulum::CPendulum() {
    model.setName(kPendulumModel);
}

void CPendulum::setup() {
    CBraskActor::setup();
    model.preCache();
    setBoxFromModel(*this, model);
    const float height = box.max.y - box.min.y;
    // A height of 8 gives sqrt(0.25) * 2 pi, about 3.14 seconds.
    period = height > 0.0f ? std::sqrt(height * kInverseGravity) * kTwoPi : 0.0f;
    tipPoint = CVector{(box.min.x + box.max.x) * 0.5f, box.min.y, (box.min.z + box.max.z) * 0.5f};
    if (gMission.editMode == 0) {
        // Replaces a loaded phase, so pendulums placed together do not swing in step; the editor
        // keeps the stored one.
        param = randomFloat(0.0f, 1.0f);
    }
}

void CPendulum::process(const float step) {
    if (moving == 0) {
        if (!gEventList->testCondition(startEvent)) {
            // While frozen, nothing below runs: pose, phase and settled stay as they were.
            return;
        }
        moving = 1;
    } else if (gEventList->testCondition(stopEvent)) {
        // The stopping frame still runs to its end; the return above takes effect from the next
        // frame.
        moving = 0;
        decayTimer = 0.0f;
    }

    const float p0 = param - std::floor(param);
    const float jitter = randomFloat(kSlowestJitter, kFastestJitter);
    // A flat model has no period: its phase stays where it is.
    if (period > 0.0f) {
        const float advance = jitter * step / period;
        // A tiny period can overflow the division, and an infinite phase would turn into NaN at
        // the floor below.
        if (std::isfinite(advance)) {
            param += advance;
        }
    }
    if (oneShot != 0 && param > 1.0f) {
        // 1.02 becomes 1.52 and then 0.52, so after the first full swing the phase stays in the
        // half where the sine is negative.
        param += 0.5f;
    }
    param -= std::floor(param);

    if (moving != 0) {
        decayTimer += step;
    } else {
        decayTimer = 0.0f;
    }
    // With a decay of 0.5 the factor is about 0.61 after one second and 0.08 after five, which
    // counts as settled.
    const float k = std::exp(-decay * decayTimer);

    // Phase 0.25 gives the full angle, 0.5 hangs straight and 0.75 gives the full angle on the
    // other side.
    const float roll = k * std::sin(kTwoPi * param) * maxAngle;
    setPositionAndOrientation(position, CVector{angles.x, angles.y, roll});
    // Has to follow the new orientation, since the attached swoosh is given tipPosition.
    localToWorld(tipPosition, tipPoint);

    if (step > 0.0f && k > kSettledFactor) {
        const float p1 = param;
        if (pendulumPhaseCrossed(p0, p1, 0.0f) && playsSomething(creak1Sound)) {
            playSound(creak1Sound);
        }
        // With no bias the swoosh falls on a turning point; a bias of 0.1 moves it to phase 0.35.
        if (pendulumPhaseCrossed(p0, p1, swooshPhaseBias + 0.25f) && playsSomething(swooshSound)) {
            gSound.playAttached(this, swooshSound, &tipPosition);
        }
        if (pendulumPhaseCrossed(p0, p1, 0.5f) && playsSomething(creak2Sound)) {
            playSound(creak2Sound);
        }
        if (pendulumPhaseCrossed(p0, p1, swooshPhaseBias + 0.75f) && playsSomething(swooshSound)) {
            gSound.playAttached(this, swooshSound, &tipPosition);
        }
    }
    settled = k <= kSettledFactor ? 1 : 0;
}

bool CPendulum::hitTest(CCollisionInfo& query) {
    if (settled == 0 || !hitTestBox(query)) {
        return false;
    }
    // Written only for a real hit, so a miss leaves the query's ground type alone.
    query.hitGroundType = groundType;
    return true;
}

int32_t CPendulum::render() {
    if (gSet->isRenderingToTexture() != 0) {
        return 0;
    }
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible) {
        // The pose is fixed at frame 0; the movement comes from the actor's roll.
        model.render(0.0f);
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

void CPendulum::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CPendulum class version", "CPendulum");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyString(startEvent, sizeof(startEvent), "startEvent");
    propertyInt(&moving, "moving");
    propertyFloat(&param, "param");
    propertyFloat(&maxAngle, "maxAngle");
    if (version >= 2) {
        propertyString(swooshSound, sizeof(swooshSound), "swooshSound");
    }
    if (version >= 3) {
        propertyString(creak1Sound, sizeof(creak1Sound), "creak1Sound");
        propertyString(creak2Sound, sizeof(creak2Sound), "creak2Sound");
        propertyFloat(&swooshPhaseBias, "swooshPhaseBias");
    }
    if (version >= 4) {
        propertyInt(&killHero, "killHero");
        propertyInt(&killEnemy, "killEnemy");
    }
    if (version >= 5) {
        propertyFloat(&decay, "decay");
        propertyFloat(&decayTimer, "decayTimer");
    }
    if (version >= 6) {
        propertyInt(&groundType, "groundType");
    }
    if (version >= 7) {
        propertyString(stopEvent, sizeof(stopEvent), "stopEvent");
    }
    if (version >= 8) {
        propertyInt(&oneShot, "oneShot");
    }
    if (propertyLoading()) {
        // A phase or angle that is not finite would spread into the orientation and the tip
        // position.
        requireFiniteFloat(param, "param");
        requireFiniteFloat(maxAngle, "maxAngle");
        requireFiniteFloat(swooshPhaseBias, "swooshPhaseBias");
        requireFiniteFloat(decay, "decay");
        requireFiniteFloat(decayTimer, "decayTimer");
        // Either negative would grow the swing without bound.
        if (decay < 0.0f) {
            reportPropertyError("Floating point value", "decay");
        }
        if (decayTimer < 0.0f) {
            reportPropertyError("Floating point value", "decayTimer");
        }
    }
}
