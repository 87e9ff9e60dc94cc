/*
 * Registers CSpotLight during static initialisation, with newActorOfClass as its factory, class
 * version 1 and CBraskActor as its parent type.
 */
#include "core/spotLight.h"

SActorType CSpotLight::actorType;
int32_t CSpotLight::loadedVersion = 1;

namespace {

const SActorTypeRegistrar registerSpotLight(CSpotLight::actorType, "CSpotLight", newActorOfClass<CSpotLight>,
                                            &CSpotLight::loadedVersion, 1, &CBraskActor::actorType,
                                            sizeof(CSpotLight));

}  // namespace
