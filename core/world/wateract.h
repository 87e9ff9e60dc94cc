#pragma once
#include "core/actors/actor.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CVector.h"

#include <cstdint>

constexpr int32_t kWaterActorVersion = 12;
constexpr int32_t kWaterActorEventSize = 100;
constexpr int32_t kWaterActorTextures = 16;
// The grid's vertices are indexed with 16 bits.
constexpr int32_t kMaxWaterActorPoints = 65536;

// Rise states.
constexpr int32_t kWaterDown = 0;
constexpr int32_t kWaterRising = 1;
constexpr int32_t kWaterUp = 2;
constexpr int32_t kWaterSinking = 3;

// A placed, bounded pool: its own grid of simulated heights, drawn in the second pass with the
// animated water textures, lit by the level, optionally refracting what lies behind it, rising
// and sinking by heightDelta on event conditions.
class CWaterActor : public CBraskActor {
public:
    // Properties.
    CVector size = {64.0f, 0.1f, 64.0f};
    float opacity = 0.5f;
    int32_t maxWaterX = 8;
    int32_t maxWaterZ = 8;
    float dampen = 1.0f;
    float waterV = 400.0f;
    float calmH = 128.0f;
    float initRandDH = 0.25f;
    float tileScale = 8.0f;
    int32_t isRefractive = 0;
    int32_t waterR = 255;
    int32_t waterG = 255;
    int32_t waterB = 255;
    float heightDelta = 0.0f;
    float timeToMoveUp = 1.0f;
    float timeToMoveDown = 1.0f;
    char moveUpEvent[kWaterActorEventSize] = "none";
    char moveDownEvent[kWaterActorEventSize] = "none";
    // Rise progress, 0 down to 1 up.
    float param = 0.0f;
    int32_t state = kWaterDown;

    // Run-time state: grids of allocX x allocZ heights, z rows of x points.
    float* heights = nullptr;
    float* prevHeights = nullptr;
    float* olderHeights = nullptr;
    SVertexD3DL* vertices = nullptr;
    // Only for a refractive pool.
    SVertexD3DL* refractVertices = nullptr;
    uint16_t* indices = nullptr;
    int32_t triangleCount = 0;
    int32_t vertexCount = 0;
    float cellX = 0.0f;
    float cellZ = 0.0f;
    int32_t allocX = 0;
    int32_t allocZ = 0;
    // 0 <= clock < 16: the texture frame.
    float clock = 0.0f;
    // Whether the pool was in view at its last draw.
    int32_t visible = 0;
    // The height of the pool when fully down.
    float baseY = 0.0f;

    static SActorType actorType;
    static int32_t loadedVersion;

    CWaterActor();
    ~CWaterActor() override;
    const SActorType* getActorType() const override;
    void exchangeProperties() override;
    void setup() override;
    void process(float dt) override;
    int32_t renderSecondPass() override;
    // Collision queries pass through water.
    bool hitTest(CCollisionInfo& query) override;

    void allocMemory();
    void freeMemory();
    // Positions, level-lit colours and texture coordinates of the vertices.
    void relight();
    // The texture frame of the clock, 0..15.
    int32_t textureFrame() const;
    float& height(const int32_t x, const int32_t z) const { return heights[z * allocX + x]; }
};

// The sixteen animation frames shared by every pool.
extern STextureRef gWaterActorTextures[kWaterActorTextures];
