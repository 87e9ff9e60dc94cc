#include "core/mainchar.h"

#include "core/actorType.h"

SActorType CMainCharacter::actorType;
int32_t CMainCharacter::loadedVersion = 2;

namespace {
const SActorTypeRegistrar registerMainCharacter(CMainCharacter::actorType, "CMainCharacter",
                                                newActorOfClass<CMainCharacter>, &CMainCharacter::loadedVersion, 2,
                                                &CHero::actorType, sizeof(CMainCharacter));
}  // namespace

// The heroine's weapons come with her class; until then she holds none.
void CMainCharacter::dumpWeapons() {
}

void CMainCharacter::holsterWeapon(bool) {
}

bool CMainCharacter::isWeaponDrawn() {
    return false;
}
