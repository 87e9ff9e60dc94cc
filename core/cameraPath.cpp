/*
 * Registers the camera path actor under CBraskActor with format version 1 and answers both path
 * queries with false, leaving the caller's output arguments as they were.
 */
#include "core/cameraPath.h"

SActorType CCameraPathActor::actorType;
int32_t CCameraPathActor::loadedVersion = 1;

namespace {

const SActorTypeRegistrar registerCameraPath(CCameraPathActor::actorType, "CCameraPathActor",
                                             newActorOfClass<CCameraPathActor>, &CCameraPathActor::loadedVersion, 1,
                                             &CBraskActor::actorType, sizeof(CCameraPathActor));

}  // namespace

bool CCameraPathActor::getCameraAt(float, CVector&, CVector&, float&) const {
    return false;
}

bool CCameraPathActor::getLastKeyTime(float&) const {
    return false;
}
