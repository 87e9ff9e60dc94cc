#include "core/sound.h"

CSound gSound;

void CSound::init() {
}

void CSound::shutdown() {
}
