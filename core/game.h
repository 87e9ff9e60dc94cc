#pragma once
#include <cstdint>

// The one game object.
class CGame {
public:
    int32_t gamePIXX = 640;
    int32_t gamePIXY = 480;
    int32_t gameBPP = 32;

    void applyControllerSetup();
};

extern CGame* gGame;

// Fills the table of officer targets.
void initOfficerRoster();
