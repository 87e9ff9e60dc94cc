#include "core/sound.h"

CSound gSound;

void CSound::init() {
}

void CSound::shutdown() {
}

void readSoundSettings(CIniFile& ini) {
    (void)ini;
}

void writeSoundSettings(CIniFile& ini) {
    (void)ini;
}
