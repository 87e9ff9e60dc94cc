#pragma once
#include "core/particle.h"

#include <cstdint>

// A debris sprite: smoke, dust, sparks, flames, droplets.
class CDebris : public CBraskParticle {
public:
    int32_t debrisType = 0;
    // 0 up to 16; the drawn frame is the integer part.
    float frame = 0.0f;
    float frameRate = 0.0f;
    float roll = 0.0f;
    // 1 forward, 0 backward.
    int32_t direction = 1;
    float fade = 0.0f;
    // Half the sprite's width.
    float size = 0.0f;
    float trailTimer = 0.0f;
    int32_t loopFlag = 0;
    int32_t trailFlag = 0;
    uint32_t colour = 0xFFFFFFFFu;
    // The draw list's sort key.
    int32_t renderKind = 0;
    int32_t spinSign = 1;

    void update() override;
    void render() override;
    bool onHit(const CVector& normal) override;
};
