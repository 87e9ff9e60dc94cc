#include "core/mainchar.h"

// Stand-ins: the per-frame process fills these in.

void CMainCharacter::process(const float step) {
    CHero::process(step);
}

void CMainCharacter::die() {
}

int32_t CMainCharacter::currentViewMode() {
    return controls.viewModeRequest;
}

void CMainCharacter::refreshAimTargets(float) {
}
