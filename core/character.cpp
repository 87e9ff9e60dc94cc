#include "core/character.h"

CHero* gHeroes[kMaxHeroes] = {};
int32_t gNumHeroes = 0;
