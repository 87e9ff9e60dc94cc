#pragma once
#include "core/actors/actor.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "engine/texture.h"

#include <cstdint>

constexpr int32_t kLiteBulbSoundSize = 20;
constexpr int32_t kLiteBulbEventSize = 100;

// A placed lamp: a model lit by the world that, while on, adds a dynamic light, glows, can draw a
// camera-facing halo and keeps a hum looping. Two conditions switch it on and off.
class CLiteBulb : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 6;
    const SActorType* getActorType() const override { return &actorType; }

    CKeyFramedModelInstance model;
    char loopWavName[kLiteBulbSoundSize] = {};
    int32_t loopSoundHandle = 0;
    // Stored only.
    int32_t groundType = 0;
    int32_t collisionFlag = 0;
    // 1 on, 0 off.
    int32_t lightState = 0;
    // Colour of the light and of the halo.
    int32_t haloColorRed = 255;
    int32_t haloColorGreen = 255;
    int32_t haloColorBlue = 255;
    int32_t haloColorAlpha = 255;
    int32_t lightEmitLight = 1;
    float lightRadius = 22.0f;
    char liteOnEvent[kLiteBulbEventSize] = {};
    char liteOffEvent[kLiteBulbEventSize] = {};
    char liteOnWavName[kLiteBulbSoundSize] = {};
    char liteOffWavName[kLiteBulbSoundSize] = {};
    int32_t lightHaloFlag = 0;
    // Where the light sits in the bulb's frame.
    CVector lightPosOffset = {0.0f, 0.0f, 0.0f};
    STextureRef lightTexture = {kTextureRefTag, 0, "streetlite.tif"};
    // The bounding radius at setup; the halo's half-size is four times it.
    float haloSize = 0.0f;
    // Whether the last main-pass draw found the bulb in view.
    int32_t drawnFlag = 0;
    int32_t castShadows = 0;

    CLiteBulb();

    void setup() override;
    void process(float step) override;
    int32_t render() override;
    // The halo.
    int32_t renderSecondPass() override;
    void setPositionAndOrientation(const CVector& newPosition, const CVector& newAngles) override;
    void exchangeProperties() override;

    // The halo's opacity at projected screen coordinates x and y (-1..1): full at the centre,
    // 0.2 at the corners.
    static float haloFade(float x, float y);

private:
    // The model's first mesh; null when the model has none.
    CSimpleModel* firstMesh();
};
