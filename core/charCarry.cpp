#include "core/character.h"

void CCharacter::updateCarriedActors(float) {}

void CCharacter::updateCarriedActor(int32_t, float) {}
