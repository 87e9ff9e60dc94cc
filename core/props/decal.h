#pragma once
#include "core/actors/actor.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"

#include <cstdint>

constexpr int32_t kDecalVertexCount = 4;

// A placed textured rectangle drawn blended in the second pass; a lily pad rides the water.
class CDecal : public CBraskActor {
public:
    static SActorType actorType;
    static int32_t loadedVersion;
    static constexpr int32_t kVersion = 3;
    const SActorType* getActorType() const override { return &actorType; }

    // Width and height; the third component is only kept for the file.
    CVector decalSize = {4.0f, 4.0f, 0.1f};
    STextureRef texture = {kTextureRefTag, 0, "HEADLITE.RAW"};
    // At most 1.0; not used in drawing.
    float opacity = 0.8f;
    // kDecalVertexCount vertices from CMini3D::alloc32, relative to the position; built at set-up.
    SVertex* vertices = nullptr;
    int32_t transparentFlag = 0;
    int32_t doubleSided = 0;
    int32_t onLily = 0;

    ~CDecal() override;

    void setup() override;
    void process(float step) override;
    int32_t renderSecondPass() override;
    int32_t isStatic() const override { return transparentFlag; }
    void exchangeProperties() override;
};
