#include "core/character.h"

// Stand-ins until following and speech land.

int32_t CCharacter::updateFollow(float) {
    return 0;
}

const char* CCharacter::tauntSoundCode(int32_t) {
    return "";
}
