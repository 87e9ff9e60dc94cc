#include "core/gun.h"

int32_t CGun::loadedVersion = 2;
// Named and hashed so that casts find guns; the gun module registers it with its factory.
SActorType CGun::actorType = {"CGun", &CWeapon::actorType, nullptr, &CGun::loadedVersion, 2,
                              hashActorTypeName("CGun"), 0};

// The trigger and the shot sound come with the guns; until then there is nothing to stop.
void CGun::stopFiring() {
}
