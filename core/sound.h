#pragma once

class CIniFile;

// The game-side sound front end.
class CSound {
public:
    void init();
    void shutdown();
};

extern CSound gSound;

// The sound keys of the main settings file (section "Sound").
void readSoundSettings(CIniFile& ini);
void writeSoundSettings(CIniFile& ini);
