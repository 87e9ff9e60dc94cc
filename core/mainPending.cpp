#include "core/mainchar.h"

// Stand-ins until the heroine's scripted fights and weapon hands land: they find nothing and change
// nothing.

void CMainCharacter::updateScriptedFight() {
}

bool CMainCharacter::setFightState(int32_t) {
    return false;
}
