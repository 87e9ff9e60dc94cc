#pragma once
#include "core/damage.h"
#include "support/CVector.h"

#include <cstdint>

class CBraskActor;

// A bullet, fast bullet or missile in flight.
class CBullet {
public:
    // The last sound this entry started; stays with the entry.
    int32_t soundHandle = 0;
    CVector position = {0.0f, 0.0f, 0.0f};
    float speed = 0.0f;
    float speedGrowth = 0.0f;
    CVector start = {0.0f, 0.0f, 0.0f};
    CVector direction = {0.0f, 0.0f, 0.0f};
    CVector endPoint = {0.0f, 0.0f, 0.0f};
    CVector endNormal = {0.0f, 0.0f, 0.0f};
    CBraskActor* shooter = nullptr;
    int32_t active = 0;
    float smokeTimer = 0.0f;
    SDamageInfo hit = {};
    uint8_t bulletHole = 0;

    void update();
    void render();
};
