#pragma once
#include "core/effects/particle.h"
#include "core/world/set.h"

#include <cstdint>

class CSimpleModel;

// A flying part of a broken prop.
class CChunk : public CBraskParticle {
public:
    CVector angles = {0.0f, 0.0f, 0.0f};
    CVector spin = {0.0f, 0.0f, 0.0f};
    // The part's model; not owned.
    CSimpleModel* model = nullptr;
    float trailSize = 0.0f;
    // The centre of the part's box in model space.
    CVector centreOffset = {0.0f, 0.0f, 0.0f};
    CVector localMin = {0.0f, 0.0f, 0.0f};
    CVector localMax = {0.0f, 0.0f, 0.0f};
    int32_t trailType = 28;
    float trailTimer = 0.0f;
    int32_t smokeFlag = 0;
    uint32_t trailColour = 0xFFFFFFFFu;
    int32_t chunkRoom = -1;
    float restTime = 0.0f;
    CVector lastPosition = {0.0f, 0.0f, 0.0f};
    // 0..15; the lights are looked up again when it wraps to 0.
    int32_t lightCounter = 0;
    // The level lights near the chunk.
    SLightCacheEntry lights = {};
    // Seconds left for a large chunk; -1 for one that stays.
    float removalTimer = -1.0f;
    uint8_t alive = 0;

    void update() override;
    void render() override;
    bool onHit(const CVector& normal) override;

    // The lights near the chunk's position in its room, within the reach of its part's box.
    void findLights();
};
