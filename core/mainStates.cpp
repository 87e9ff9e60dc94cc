#include "core/mainchar.h"

// Stand-ins: the state rules and feeding fill these in.

void CMainCharacter::applyStateRule(SHeroFrame&) {
}

void CMainCharacter::sendFeedEnd() {
}

void CMainCharacter::playFeedSound() {
}
