// Spot lights on posts that turn to follow an actor.
#include "core/props/spotLight.h"

#include "core/actors/actorProperty.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "support/angles.h"

// Aims a two-part model at a tracked actor and draws it. Each process call looks up the target and
// sets the light's whole orientation towards the centre of the target's box; render then gives the
// top that orientation and takes the pitch out again for the post. Setup loads both models and
// joins their bounds into the box that render tests.
SActorType CSpotLight::actorType;
int32_t CSpotLight::loadedVersion = CSpotLight::kVersion;

namespace {

const SActorTypeRegistrar registerSpotLight(CSpotLight::actorType, "CSpotLight", newActorOfClass<CSpotLight>,
                                            &CSpotLight::loadedVersion, CSpotLight::kVersion,
                                            &CBraskActor::actorType, sizeof(CSpotLight));

CVector boundsMinOf(const CKeyFramedModelInstance& instance) {
    return CVector{instance.boundsMin[0], instance.boundsMin[1], instance.boundsMin[2]};
}

CVector boundsMaxOf(const CKeyFramedModelInstance& instance) {
    return CVector{instance.boundsMax[0], instance.boundsMax[1], instance.boundsMax[2]};
}

}  // namespace

CSpotLight::CSpotLight() {
    postModel.setName("question.smf");
    topModel.setName("question.smf");
}

void CSpotLight::setup() {
    CBraskActor::setup();
    postModel.preCache();
    topModel.preCache();
    // The bounds are read after both models are loaded, and one box around the two parts serves
    // the single view test in render.
    CBoundingBox3D bounds = {boundsMinOf(postModel), boundsMaxOf(postModel)};
    bounds.addBox(CBoundingBox3D{boundsMinOf(topModel), boundsMaxOf(topModel)});
    setBoundingBox(bounds.min, bounds.max);
}

CBraskActor* CSpotLight::liveTarget() {
    CBraskActor* const target = trackedActor.get();
    // A target that can no longer be found is dropped from the reference, and the light keeps its
    // last orientation.
    if (target == nullptr) {
        trackedActor.clear();
    }
    return target;
}

void CSpotLight::process(float) {
    CBraskActor* const target = liveTarget();
    if (target == nullptr) {
        return;
    }
    // The box is in the target's frame, so its centre is found there and then taken to world
    // space, which follows the target's own turning.
    const CVector localCentre = (target->box.min + target->box.max) * 0.5f;
    CVector centre;
    target->localToWorld(centre, localCentre);
    CVector aim;
    directionToAngles(aim, centre - position);
    // The full turn is made at once, whatever the step; only the orientation changes.
    setPositionAndOrientation(position, aim);
}

int32_t CSpotLight::render() {
    pushModelMatrix();
    if (!gSet->isBoxVisible(box)) {
        // The matrix was pushed for the view test, so this early return must pop it too.
        popModelMatrix();
        return 0;
    }
    topModel.render(0.0f);
    // The negative pitch cancels that of the model matrix, so the post does not tilt with the top.
    // It has to be popped before the model matrix.
    CMini3D::pushTransformAngles(CVector{-angles.x, 0.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f});
    postModel.render(0.0f);
    CMini3D::popMatrix();
    popModelMatrix();
    return 1;
}

void CSpotLight::exchangeProperties() {
    if (loadedVersion < 1 || loadedVersion > kVersion) {
        reportPropertyError("CSpotLight class version", "CSpotLight");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&postModel, "postModelName");
    propertyKeyFramedModel(&topModel, "topModelName");
}
