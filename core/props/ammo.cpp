// Ammunition pick-ups.
#include "core/props/ammo.h"

#include "core/actors/actor.h"
#include "core/actors/actorProperty.h"
#include "core/world/set.h"

#include <cstdio>

SActorType CAmmo::actorType;
int32_t CAmmo::loadedVersion = CAmmo::kVersion;

namespace {

const SActorTypeRegistrar registerAmmo(CAmmo::actorType, "CAmmo", newActorOfClass<CAmmo>, &CAmmo::loadedVersion,
                                       CAmmo::kVersion, &CBraskActor::actorType, sizeof(CAmmo));

// Used by the constructor and by setWeaponClass, so choosing a weapon class changes the stored
// name but not the model shown.
constexpr const char* kAmmoModel = "question.smf";

}  // namespace

CAmmo::CAmmo() {
    model.setName(kAmmoModel);
}

void CAmmo::setup() {
    // Cached before the box is set, because the box is copied from the model's bounds.
    model.preCache();
    setBoundingBox(CVector{model.boundsMin[0], model.boundsMin[1], model.boundsMin[2]},
                   CVector{model.boundsMax[0], model.boundsMax[1], model.boundsMax[2]});
    CBraskActor::setup();
}

// An empty override, so the base class's process does not run for this pick-up.
void CAmmo::process(float) {
}

int32_t CAmmo::render() {
    // The box is in the model's own space, so the matrix is pushed before the visibility test; it
    // is popped whether or not the model was drawn.
    pushModelMatrix();
    const bool visible = gSet->isBoxVisible(box);
    if (visible) {
        model.render(0.0f);
    }
    popModelMatrix();
    return visible ? 1 : 0;
}

int32_t CAmmo::getInteractionType(CBraskActor* const other) {
    return actorIsA(other, "CHero") ? kPickUpInteraction : 0;
}

void CAmmo::exchangeProperties() {
    if (loadedVersion < 1 || loadedVersion > kVersion) {
        reportPropertyError("CAmmo class version", "CAmmo");
    }
    CBraskActor::exchangeProperties();
    propertyKeyFramedModel(&model, "modelName");
    propertyString(weaponClassName, sizeof(weaponClassName), "weaponClassName");
    propertyInt(&ammoCount, "ammoCount");
    propertyInt(&ammoType, "ammoType");
}

void CAmmo::setAmmoCount(const int32_t count) {
    ammoCount = count;
}

void CAmmo::setWeaponClass(const char* const className) {
    // Null is stored as an empty name, and a name longer than 63 characters is cut to fit with its
    // terminator.
    std::snprintf(weaponClassName, sizeof(weaponClassName), "%s", className != nullptr ? className : "");
    model.setName(kAmmoModel);
    model.preCache();
}
