// Decals: placed textured rectangles, lily pads riding the water.
#include "core/props/decal.h"

#include "core/actors/actorProperty.h"
#include "core/props/propProperties.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/scale2DMode.h"
#include "support/stringops.h"

#include <cstdio>
#include <cstring>

// Draws a textured upright rectangle whose corners are turned once and then reused. setup bakes
// the actor's rotation into the vertices, so renderSecondPass only has to supply the position, and
// a later change of rotation or decalSize shows only after another setup. Because per-frame
// processing is switched off, a floating pad takes its new height from the water while it is being
// drawn. exchangeProperties carries the saved fields, gated by loadedVersion.
SActorType CDecal::actorType;
int32_t CDecal::loadedVersion = CDecal::kVersion;

namespace {

const SActorTypeRegistrar registerDecal(CDecal::actorType, "CDecal", newActorOfClass<CDecal>, &CDecal::loadedVersion,
                                        CDecal::kVersion, &CBraskActor::actorType, sizeof(CDecal));

// The front pair, then the same two wound the other way for the back (the list call takes it
// writable).
uint16_t gDecalIndices[12] = {2, 1, 0, 2, 0, 3, 2, 3, 0, 2, 0, 1};
constexpr int32_t kFrontTriangles = 2;
constexpr int32_t kBothSidesTriangles = 4;

// Corner positions as fractions of (w, h) and their texture coordinates.
struct SDecalCorner {
    float x;
    float y;
    float u;
    float v;
};
constexpr SDecalCorner kCorners[kDecalVertexCount] = {
    {1.0f, 1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f}};

constexpr float kLilyFloat = 0.15f;
constexpr int32_t kDecalAlphaRef = 32;

}  // namespace

CDecal::~CDecal() {
    CMini3D::free32(vertices);
}

void CDecal::setup() {
    CBraskActor::setup();
    selectTexture(&texture, 0);
    renderSecond = 1;
    processOff = 1;
    // A repeated setup reuses the block and only rewrites its contents; the destructor gives it
    // back through the matching free32.
    if (vertices == nullptr) {
        vertices = static_cast<SVertex*>(CMini3D::alloc32(kDecalVertexCount));
    }
    // The origin is the middle of the bottom edge: a 4 by 4 decal spans x from -2 to 2 and y from
    // 0 to 4.
    const float w = decalSize.x * 0.5f;
    const float h = decalSize.y;
    CVector normal;
    rotation.transform(normal, CVector{0.0f, 0.0f, -1.0f});
    for (int32_t i = 0; i < kDecalVertexCount; ++i) {
        CVector turned;
        rotation.transform(turned, CVector{kCorners[i].x * w, kCorners[i].y * h, 0.0f});
        vertices[i] = SVertex{turned.x, turned.y, turned.z, normal.x, normal.y, normal.z, kCorners[i].u, kCorners[i].v};
    }
    setBoundingBox(CVector{-w, 0.0f, 0.0f}, CVector{w, h, 0.0f});
    onLily = matchWildcard("*lilly*", texture.name, 0) != 0 ? 1 : 0;
}

void CDecal::process(float) {
}

int32_t CDecal::renderSecondPass() {
    if (g2DScaleMode != 0 || vertices == nullptr) {
        return 0;
    }
    if (onLily != 0) {
        const float water = gSet->getWaterHeight(position);
        // Without a water surface the pad stays where it was put.
        if (water > kNoWaterBelow) {
            position.y = water + kLilyFloat;
            // The world centre depends on position, so it is refreshed as soon as the height
            // changes.
            updateWorldCenter();
        }
    }
    CMini3D::setModelPosition(position);
    uint8_t outside = 0xFF;
    for (int32_t i = 0; i < kDecalVertexCount; ++i) {
        // A bit survives the AND only if all four corners have it set, so one corner without clip
        // codes is enough to keep the decal drawn.
        outside &= CMini3D::getClipCodes(CVector{vertices[i].x, vertices[i].y, vertices[i].z});
    }
    if (outside != 0) {
        return 0;
    }
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(0);
    // The caller's alpha reference is saved here and put back after drawing; the early returns
    // come before any of this state is touched.
    const int32_t savedAlphaRef = CMini3D::getAlphaRef();
    CMini3D::setAlphaRef(kDecalAlphaRef);
    setTextureClamp(1, 1, 0);
    if (selfIlluminated != 0) {
        CMini3D::setDestBlend(1);
        // Lighting is switched off only around this draw and must be on again before the branch
        // ends, or later draws would inherit it.
        CMini3D::enableLighting(0);
        selectTexture(&texture, 0);
        CMini3D::polyList(vertices, kDecalVertexCount, gDecalIndices, kFrontTriangles);
        CMini3D::enableLighting(1);
        CMini3D::setDestBlend(0);
    } else {
        selectTexture(&texture, 0);
        CMini3D::polyList(vertices, kDecalVertexCount, gDecalIndices,
                          doubleSided != 0 ? kBothSidesTriangles : kFrontTriangles);
    }
    CMini3D::setAlphaRef(savedAlphaRef);
    CMini3D::disableAlphaBlend();
    return 0;
}

void CDecal::exchangeProperties() {
    const int32_t version = loadedVersion;
    if (version < 1 || version > kVersion) {
        reportPropertyError("CDecal class version", "CDecal");
    }
    CBraskActor::exchangeProperties();
    propertyVector(&decalSize, "DecalSize");
    propertyTextureName(&texture, "DecalTexture");
    propertyFloat(&opacity, "opacity");
    if (propertyLoading()) {
        requireSizeVector(decalSize, "DecalSize");
        // Finiteness is checked before the clamp because a NaN compares false with 1.0 and would
        // pass it unchanged; 1.5 becomes 1.0.
        requireFiniteFloat(opacity, "opacity");
        if (opacity > 1.0f) {
            opacity = 1.0f;
        }
    }
    // Fields newer than the file's version keep their defaults, so a version 1 decal stays
    // single-sided.
    if (version >= 2) {
        propertyInt(&transparentFlag, "transparentFlag");
    }
    if (version >= 3) {
        propertyInt(&doubleSided, "doubleSided");
    }
}
