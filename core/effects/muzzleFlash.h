#pragma once
#include "support/CVector.h"

class CWeapon;

// A muzzle flash; it follows the weapon that fired it.
class CMuzzleFlash {
public:
    float life = 0.0f;
    CVector position = {0.0f, 0.0f, 0.0f};
    CVector angles = {0.0f, 0.0f, 0.0f};
    // May be null.
    CWeapon* owner = nullptr;

    void update();
    void render();
};
