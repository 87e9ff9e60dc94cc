#pragma once
#include "support/CVector.h"

// The debug fly camera the debug pause steers.
struct SFlyCamera {
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector angles = {0.0f, 0.0f, 0.0f};
    float speed = 28.0f;
    float unused = 0.0f;
    float scale = 1.0f;
};

extern SFlyCamera flyCamera;

void flyCameraInit();
// Moves and turns the camera from the keys by the game frame step.
void flyCameraUpdate();
