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

// The heroine's moves that lock the zoom out come with her motion states; until then only the
// setting decides.
bool CMainCharacter::isZoomAvailable() const {
    return zoomAvailable != 0;
}

bool CMainCharacter::isSlowMoAvailable() const {
    return slowMoAvailable != 0;
}
