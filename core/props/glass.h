#pragma once
#include "core/actors/actor.h"
#include "core/effects/glassShard.h"
#include "engine/texture.h"

#include <cstdint>

constexpr int32_t kGlassEventSize = 100;
constexpr int32_t kGlassSoundSize = 64;
constexpr int32_t kGlassKeptShards = 8;

// The camera-projected layer every pane and shard is drawn with.
extern STextureRef reflectionTexture;

// A flat translucent pane, a window or a mirror, that shatters into falling shards when a hit
// meets its break condition, its break event comes true or a live grenade lies inside it.
class CGlass : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 12;
    const SActorType* getActorType() const override { return &actorType; }

    // Width (local x, centred), height (local y, up from the position) and thickness (local z).
    CVector glassSize = {4.0f, 4.0f, 0.1f};
    STextureRef glassTexture = {kTextureRefTag, 0, "HEADLITE.RAW"};
    // No glow while its name is empty.
    STextureRef glowTexture = {0, 0, ""};
    // How far the glow quad moves towards the viewer.
    float glowBias = 4.0f;
    float glowScale = 1.25f;
    float glowScaleY = 1.25f;
    float glowOpacity = 0.5f;
    // Pane and shard opacity, at most 1.
    float opacity = 0.5f;
    // Seconds the flying shards still live.
    float shardTimer = 0.0f;
    // Read by the event condition isBroken.
    int32_t shattered = 0;
    // Tested every frame while unbroken; true breaks the pane.
    char breakEvent[kGlassEventSize] = {};
    // Nonzero: the world pass draws the reflection in the pane before the rest of the world.
    int32_t mirrorFlag = 0;
    // Tested when a hit arrives; true breaks the pane.
    char breakableCondition[kGlassEventSize] = "true";
    char breakWavName[kGlassSoundSize] = "shat_glass??.wav@2.0";
    // This pane's 128 shards in the pool; null until it breaks.
    CGlassShard* shardBlock = nullptr;
    int32_t keptCount = 0;
    // Copies of the shards that stay at the rim of the frame.
    CGlassShard keptShards[kGlassKeptShards];
    // Stored only.
    int32_t breakSoundHandle = 0;

    void setup() override;
    void process(float step) override;
    int32_t renderSecondPass() override;
    bool hitTest(CCollisionInfo& query) override;
    void takeDamage(SDamageInfo& damage) override;
    void exchangeProperties() override;

    // Breaks the pane once.
    void shatter();
    // The unbroken pane; false when it is out of view.
    bool drawPane();
    // The projected reflection over triangles in the current model frame.
    void drawReflection(SVertex* vertices, int32_t vertexCount, uint16_t* indices, int32_t triangles);
    // "breakableCondition" holds.
    bool canBreak();

private:
    // The floor under the pane: the lower of the hits down from either side, -999.9 for none.
    float findFloorHeight();
    // Keeps a copy of the shard moved out along the rim by the offsets.
    void keepShard(const CGlassShard& shard, const CVector& offset);
    // True when a live grenade lies inside the pane.
    bool grenadeInPane() const;
    void drawShards(bool reflection);
    void drawShard(CGlassShard& shard, const CVector& camera, bool rotated, bool reflection);
};
