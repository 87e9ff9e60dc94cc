// The special views: aura, zoom, blur, trails and the Dorid Ored tint.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/actorTypeHashes.h"
#include "core/characters/character.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/random.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

int32_t gAuraTrailIndex = 0;

namespace {

// The scene copies fill 256 x 192 of a 256 x 256 render texture.
constexpr float kTargetSize = 256.0f;
constexpr float kCopyHeight = 192.0f;
constexpr float kCopyV = kCopyHeight / kTargetSize;
constexpr int32_t kSceneCopyTexture = 0;
constexpr int32_t kTrailTextures = 6;

// The ring around the screen centre: 16 segments, an inner and an outer vertex at each of the 17
// angles (the last closes the circle), two triangles a segment.
constexpr int32_t kRingSegments = 16;
constexpr int32_t kRingVertices = (kRingSegments + 1) * 2;
constexpr int32_t kRingTriangles = kRingSegments * 2;
constexpr int32_t kRingDraws = 9;

// Aura vision's camera light and objective markers.
constexpr float kAuraLightRadius = 75.0f;
constexpr uint32_t kAuraLightColour = 0x7f7f7fu;
constexpr int32_t kMarkerDebrisType = 19;
constexpr uint32_t kMarkerColour = 0xff1496ffu;
constexpr uint32_t kTrailColour = 0x3f3f3fffu;
constexpr float kTrailScaleStep = 1.0f / 128.0f;
constexpr float kRedMorale = 0.25f;

constexpr int32_t kTintAlpha = 50;
constexpr int32_t kTintChannel = 30;
constexpr int32_t kTintLow = 20;
constexpr int32_t kTintHigh = 60;

// One way to smear the scene copy over the frame.
struct SRingStyle {
    float innerRadius;
    float growth;
    uint32_t innerColour;
    uint32_t outerColour;
    int32_t destBlend;
};

constexpr uint32_t kZoomInner = 0x00ffffffu;
constexpr uint32_t kZoomOuter = 0xff059b37u;
constexpr uint32_t kSlowInner = 0x00ffffffu;
constexpr uint32_t kSlowOuter = 0xff9b9b9bu;
constexpr uint32_t kDoridInner = 0x00ff1e1eu;
constexpr uint32_t kDoridOuter = 0xffff1e1eu;

float screenW() {
    return static_cast<float>(screenWidth);
}

float screenH() {
    return static_cast<float>(screenHeight);
}

// Segment i joins the vertex pairs at angles i and i + 1.
struct SRingIndices {
    uint16_t values[kRingTriangles * 3];
    constexpr SRingIndices() : values() {
        for (int32_t i = 0; i < kRingSegments; ++i) {
            const auto at = [i](const int32_t k) { return static_cast<uint16_t>(2 * i + k); };
            uint16_t* const t = values + i * 6;
            t[0] = at(0), t[1] = at(1), t[2] = at(3);
            t[3] = at(0), t[4] = at(3), t[5] = at(2);
        }
    }
};
constexpr SRingIndices kRingIndices;

SVertexD3DTL screenVertex(const float x, const float y, const uint32_t colour) {
    return SVertexD3DTL{x, y, 1.0f, 1.0f, colour, 0u, x / screenW(), y / screenH() * kCopyV};
}

float ringAngle(const int32_t i) {
    return static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / static_cast<float>(kRingSegments);
}

// The outer vertices at radius r2 about the screen centre; their texture coordinates stay where
// they were built, so a wider ring stretches the copy outwards.
void placeOuterVertices(SVertexD3DTL* const ring, const float r2) {
    for (int32_t i = 0; i <= kRingSegments; ++i) {
        SVertexD3DTL& v = ring[2 * i + 1];
        v.sx = screenW() * 0.5f + r2 * std::cos(ringAngle(i));
        v.sy = screenH() * 0.5f + r2 * std::sin(ringAngle(i));
    }
}

// The ring's draws over the frame with the scene copy selected; the caller has set the blending.
void drawRing(const SRingStyle& style) {
    const float cx = screenW() * 0.5f;
    const float cy = screenH() * 0.5f;
    float r2 = 1.1f * screenW();
    SVertexD3DTL ring[kRingVertices];
    for (int32_t i = 0; i <= kRingSegments; ++i) {
        const float c = std::cos(ringAngle(i));
        const float s = std::sin(ringAngle(i));
        ring[2 * i] = screenVertex(cx + style.innerRadius * c, cy + style.innerRadius * s, style.innerColour);
        ring[2 * i + 1] = screenVertex(cx + r2 * c, cy + r2 * s, style.outerColour);
    }
    uint16_t indices[kRingTriangles * 3];
    std::copy(std::begin(kRingIndices.values), std::end(kRingIndices.values), indices);
    for (int32_t draw = 0; draw < kRingDraws; ++draw) {
        CMini3D::polyList(ring, kRingVertices, indices, kRingTriangles);
        r2 += style.growth;
        placeOuterVertices(ring, r2);
    }
}

// A quad over the whole screen, corners clockwise from the top left.
void fillScreenQuad(SVertexD3DTL (&quad)[4], const float depth, const float rhw, const uint32_t colour) {
    const float w = screenW();
    const float h = screenH();
    quad[0] = SVertexD3DTL{0.0f, 0.0f, depth, rhw, colour, 0u, 0.0f, 0.0f};
    quad[1] = SVertexD3DTL{w, 0.0f, depth, rhw, colour, 0u, 1.0f, 0.0f};
    quad[2] = SVertexD3DTL{w, h, depth, rhw, colour, 0u, 1.0f, 1.0f};
    quad[3] = SVertexD3DTL{0.0f, h, depth, rhw, colour, 0u, 0.0f, 1.0f};
}

// The rooms as the set's camera sees them, into the top 256 x 192 of the render texture.
void renderCopyRooms(const CBraskSet& set) {
    CMini3D::setViewport(0.0f, 0.0f, kTargetSize, kCopyHeight);
    applySetCamera(set);
    gPortalSet.applyFog();
    gPortalSet.renderRooms();
    gPortalSet.renderVolumetricFog();
}

// Back to drawing the frame after a render-texture pass.
void returnToFrame(const CBraskSet& set) {
    CMini3D::endScene();
    endRenderToTexture();
    CMini3D::beginScene();
    applyFrameView(set);
}

// The camera's view into render texture 0, left selected on stage 0. The whole texture is cleared
// first so that no part of an older copy is left beside the new one.
void renderSceneCopy(CBraskSet& set) {
    beginRenderToTexture(kSceneCopyTexture);
    CMini3D::setViewport(0.0f, 0.0f, kTargetSize, kTargetSize);
    CMini3D::clear(kClearColour | kClearWithFogColour);
    CMini3D::beginScene();
    CMini3D::clear(kClearDepth);
    renderCopyRooms(set);
    for (int32_t i = set.visibleActorCount - 1; i >= 0; --i) {
        CBraskActor* const actor = set.visibleActors[i];
        // An actor hidden from the frame stays hidden in the copy.
        if (actor == nullptr || actor->renderMain == 0) {
            continue;
        }
        set.setupActorLighting(actor);
        actor->render();
        CMini3D::enableClipping();
    }
    returnToFrame(set);
    selectRenderTexture(kSceneCopyTexture);
}

// The ring's blending on, fog and depth off, and the copy clamped at its edges.
void beginSmear(const int32_t destBlend) {
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(destBlend);
    CMini3D::disableFog();
    CMini3D::setRenderFlags(0);
    setTextureClamp(1, 1, 0);
}

// Fog goes back to the level's switch: a level without fog is not fogged by what follows.
void endSmear() {
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    if (gPortalSet.fogEnabled != 0) {
        CMini3D::enableFog();
    }
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

void renderBlurRing(CBraskSet& set, const SRingStyle& style) {
    renderSceneCopy(set);
    beginSmear(style.destBlend);
    drawRing(style);
    endSmear();
}

void markObjectiveActors(const CBraskSet& set) {
    const CVector still{0.0f, 0.0f, 0.0f};
    const int32_t count = std::clamp(set.objectiveActorCount, 0, kMaxObjectiveActors);
    for (int32_t i = 0; i < count; ++i) {
        const CBraskActor* const actor = set.objectiveActors[i];
        if (actor == nullptr) {
            continue;
        }
        CVector centre;
        actor->rotation.transform(centre, (actor->box.min + actor->box.max) * 0.5f);
        centre = centre + actor->position;
        const float diagonal = (actor->box.max - actor->box.min).length();
        gFire->createDebris(&centre, &still, kMarkerDebrisType, diagonal, 0, 3.0f, kMarkerColour, 1.0f, 0);
    }
}

// Living creatures other than the heroine, as the trail shows them.
bool drawsInTrail(CBraskActor* const actor) {
    CCharacter* const character = static_cast<CCharacter*>(castActor(actor, kCharacterHash));
    return character != nullptr && castActor(actor, kMainCharacterHash) == nullptr && actor->renderMain != 0 &&
           character->deathState() == 0;
}

// This frame's creatures into the next trail texture.
void renderTrailTexture(CBraskSet& set) {
    gAuraTrailIndex = gAuraTrailIndex >= 1 && gAuraTrailIndex < kTrailTextures ? gAuraTrailIndex + 1 : 1;
    beginRenderToTexture(gAuraTrailIndex);
    CMini3D::setViewport(0.0f, 0.0f, kTargetSize, kTargetSize);
    CMini3D::beginScene();
    CMini3D::clear(kClearColour);
    CMini3D::clear(kClearDepth);
    renderCopyRooms(set);
    gGore->renderSplats();
    for (int32_t i = set.visibleActorCount - 1; i >= 0; --i) {
        CBraskActor* const actor = set.visibleActors[i];
        if (actor != nullptr && drawsInTrail(actor)) {
            gLastLitActor = actor;
            set.setupAuraLighting(actor);
            actor->render();
        }
    }
    returnToFrame(set);
}

// The six trail textures added over the frame from the newest on, each a little more enlarged.
void renderTrail() {
    CMini3D::disableFog();
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setTextureClamp(1, 1, 0);
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int32_t k = 0; k < kTrailTextures; ++k) {
        const float s = static_cast<float>(k) * kTrailScaleStep;
        SVertexD3DTL quad[4];
        fillScreenQuad(quad, 1.0f, 1.0f, kTrailColour);
        quad[0].u = s, quad[0].v = s;
        quad[1].u = 1.0f - s, quad[1].v = s;
        quad[2].u = 1.0f - s, quad[2].v = kCopyV - s;
        quad[3].u = s, quad[3].v = kCopyV - s;
        selectRenderTexture((gAuraTrailIndex - 1 + k) % kTrailTextures + 1);
        CMini3D::polyList(quad, 4, indices, 2);
    }
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
}

int32_t heldTint(const int32_t base, const int32_t spread) {
    return std::clamp(base + randomInt(-spread, spread), kTintLow, kTintHigh);
}

}  // namespace

void CBraskSet::renderAuraView() {
    addDynamicLight(cameraPosition, kAuraLightRadius, kAuraLightColour, 1, 0);
    markObjectiveActors(*this);
    renderWorldPass();
    CMini3D::endScene();
    renderTrailTexture(*this);
    renderTrail();
    renderBrightnessPass();
}

void CBraskSet::renderZoomView() {
    renderWorldPass();
    CMini3D::endScene();
    const SRingStyle zoomRing{std::max(zoom - 14.0f, 1.0f), 16.0f, kZoomInner, kZoomOuter, 1};
    renderBlurRing(*this, zoomRing);
    renderBrightnessPass();
}

void CBraskSet::renderBlurView(const bool doridOred) {
    renderWorldPass();
    CMini3D::endScene();
    const SRingStyle slowRing{0.35f * screenH(), 16.0f, kSlowInner, kSlowOuter, 0};
    const SRingStyle doridRing{0.0f, 32.0f, kDoridInner, kDoridOuter, 1};
    renderBlurRing(*this, doridOred ? doridRing : slowRing);
}

void CBraskSet::renderDoridOredTint() {
    const uint32_t a = static_cast<uint32_t>(heldTint(kTintAlpha, 3));
    const uint32_t g = static_cast<uint32_t>(heldTint(kTintChannel, 5));
    const uint32_t b = static_cast<uint32_t>(heldTint(kTintChannel, 5));
    SVertexD3DTL quad[4];
    fillScreenQuad(quad, 0.5f, 2.0f, a << 24 | 0xff0000u | g << 8 | b);
    uint16_t indices[6] = {0, 1, 3, 3, 1, 2};
    CMini3D::setRenderFlags(0);
    CMini3D::enableAlphaBlend();
    deselectTexture(0);
    CMini3D::polyList(quad, 4, indices, 2);
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
}

void CBraskSet::setupAuraLighting(CBraskActor* const character) {
    const CCharacter* const c = static_cast<const CCharacter*>(castActor(character, kCharacterHash));
    // Hit points outside 0..max (or no max at all) show as the nearer end, never as a colour
    // outside 0..1.
    float h = 1.0f;
    if (c != nullptr) {
        const float ratio = c->maxHitPoints > 0.0f ? c->hitPoints / c->maxHitPoints : 0.0f;
        h = ratio > 0.0f ? std::min(ratio, 1.0f) : 0.0f;
    }
    float red = 1.0f - h;
    float green = h;
    const CEnemy* const enemy = static_cast<const CEnemy*>(castActor(character, kEnemyHash));
    if (enemy != nullptr && (enemy->victimInfo.victim == nullptr || enemy->morale < kRedMorale)) {
        red = 1.0f;
        green = 0.0f;
    }
    const CMatrix& camera = cameraOrientation;
    CMini3D::setAmbientLight(0.0f);
    CMini3D::setLightVector(CVector{camera.m[2], camera.m[5], camera.m[8]}, 1.0f, 0);
    CMini3D::setLightColor(red, green, 0.0f, 0);
    for (int32_t k = 1; k < kMaxActorLights; ++k) {
        CMini3D::setLightVector(CVector{0.0f, 0.0f, 0.0f}, 0.0f, k);
        CMini3D::setLightColor(0.0f, 0.0f, 0.0f, k);
    }
    CMini3D::enableLighting(1);
}
