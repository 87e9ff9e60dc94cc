#pragma once
#include "core/actors/actor.h"
#include "engine/texture.h"

#include <cstdint>

constexpr int32_t kFlameEventSize = 100;
constexpr int32_t kTorchSoundSlots = 4;
constexpr int32_t kFlameStripTextures = 3;

// One of the torch sounds shared by all flames: its handle and where it was started.
struct STorchSoundSlot {
    int32_t handle = 0;
    CVector position = {0.0f, 0.0f, 0.0f};
};

// A placed fire: three layers of animated strips turned towards the camera, a flickering light
// and a crackling torch sound. Conditions light it and put it out; lit, it grows in over a second
// and, unless perpetual, dies down over the last second of its life span.
class CFlame : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 11;
    const SActorType* getActorType() const override { return &actorType; }

    // At most four torch sounds play for all flames together, the nearest to the listener winning.
    static STorchSoundSlot torchSoundSlots[kTorchSoundSlots];
    // The radius of every flame light this frame: one flicker for all of them.
    static float flickerRadius;
    static STextureRef flameStripTextures[kFlameStripTextures];

    // Width, height and depth.
    CVector flameSize = {1.0f, 2.0f, 1.0f};
    // 3: light and sound only, nothing drawn.
    int32_t whichFlame = 0;
    // Strength of the light; 0 or below: no light.
    float globeScalar = 0.0f;
    int32_t torchSoundHandle = 0;
    // Non-zero: lit.
    int32_t flameState = 1;
    char onEvent[kFlameEventSize] = {};
    char offEvent[kFlameEventSize] = {};
    // Factor of the light's radius range.
    float intensity = 1.0f;
    // Largest change of the flicker per frame.
    float randomness = 0.05f;
    // Stored only.
    int32_t burnHero = 0;
    int32_t burnEnemy = 0;
    // Whether the last drawing found the flame in view.
    int32_t flameVisible = 1;
    // Mirrors the strips horizontally.
    int32_t mirrorTexture = 0;
    // Non-zero: the torch sound plays (the "playSound" property).
    int32_t playSoundFlag = 0;
    float smokeTimer = 0.0f;
    // Current frame of the strips, 0 up to below frameCount.
    float framePosition = 0.0f;
    // Frames per second.
    float frameRate = 20.0f;
    // The age stops at 1.0: the flame never dies down.
    uint8_t perpetual = 0;
    float lifeSpan = 4.0f;
    // Seconds since the flame was lit.
    float age = 0.0f;
    uint8_t smoking = 1;
    int32_t frameCount = 32;
    // The light's shadow word.
    int32_t castShadows = 0;

    CFlame();

    void setup() override;
    void process(float step) override;
    int32_t renderSecondPass() override;
    void exchangeProperties() override;

    void clearFlameVisible() { flameVisible = 0; }

    // The drawing's opacity, width and height and the lift of its base this frame.
    struct SFlameLook {
        int32_t alpha;
        float width;
        float height;
        float baseY;
    };
    SFlameLook currentLook() const;
    // The packed colour of the strips for an opacity (only its low eight bits count).
    static uint32_t stripColour(int32_t alpha);

private:
    void startTorchSound();
    void addFlickerLight();
    void drawLayer(int32_t layer, const CVector& base, const SFlameLook& look);
};
