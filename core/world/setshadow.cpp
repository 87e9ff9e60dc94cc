// Dynamic shadows and projected spot lights.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/actorTypeHashes.h"
#include "core/characters/character.h"
#include "core/creatures/creature.h"
#include "core/game/dfont.h"
#include "core/game/game.h"
#include "core/props/door.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/angles.h"

#include <algorithm>
#include <cmath>

// Dynamic shadows and projected spot lights: each near character's silhouette is drawn from its
// strongest lights into a render texture, which the light then projects onto the rooms, doors and
// breakable objects around it.

namespace {

constexpr float kShadowDistance = 50.0f;
constexpr int32_t kSilhouetteSize = 256;
constexpr int32_t kThumbnailSize = 128;
// The render texture the silhouettes are drawn into; each is projected before the next is drawn.
constexpr int32_t kSilhouetteTexture = 0;
// Where the debug thumbnails of a frame's shadows go on the screen, in order.
constexpr float kThumbnailPositions[kMaxShadowProjections][2] = {
    {384.0f, 0.0f},   {512.0f, 0.0f},   {384.0f, 128.0f}, {512.0f, 128.0f}, {0.0f, 256.0f},
    {128.0f, 256.0f}, {256.0f, 256.0f}, {384.0f, 256.0f}, {512.0f, 256.0f}, {0.0f, 384.0f},
    {128.0f, 384.0f}, {256.0f, 384.0f}, {384.0f, 384.0f}};
const CVector kOrigin{0.0f, 0.0f, 0.0f};

void placeVertex(SVertexD3DL& v, const float x, const float y, const float z) {
    v.x = x;
    v.y = y;
    v.z = z;
}

void placeVertex(SVertexD3DTL& v, const float x, const float y, const float z) {
    v.sx = x;
    v.sy = y;
    v.z = z;
    v.rhw = 1.0f;
}

// A rectangle from (left, top) to (right, bottom) at depth z in one colour, its texture spanning
// (0, 0) to (1, 1); drawn as the triangles (0, 1, 2) and (0, 2, 3).
template <typename Vertex>
void buildQuad(Vertex (&quad)[4], const float left, const float top, const float right, const float bottom,
               const float z, const uint32_t colour) {
    const float corners[4][4] = {
        {left, top, 0.0f, 0.0f}, {right, top, 1.0f, 0.0f}, {right, bottom, 1.0f, 1.0f}, {left, bottom, 0.0f, 1.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        quad[i] = Vertex{};
        placeVertex(quad[i], corners[i][0], corners[i][1], z);
        quad[i].color = colour;
        quad[i].u = corners[i][2];
        quad[i].v = corners[i][3];
    }
}

uint16_t gQuadIndices[6] = {0, 1, 2, 0, 2, 3};

void cameraAtOrigin() {
    CMini3D::setCameraPosition(kOrigin);
    CMini3D::setProjectionScale(1.0f);
    CMini3D::setCameraMatrix(CMatrix().setIdentity());
}

// Opens the silhouette texture filled with transparent black, the camera at the origin.
void beginSilhouette(CBraskSet& set) {
    beginRenderToTexture(kSilhouetteTexture);
    CMini3D::setDepthRange(0.25f, 2550.0f);
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kSilhouetteSize), static_cast<float>(kSilhouetteSize));
    CMini3D::disableFog();
    CMini3D::beginScene();
    clearDepthBuffer();
    set.renderingToTexture = 1;
    cameraAtOrigin();
    CMini3D::setModelPosition(kOrigin);
    SVertexD3DL fill[4];
    buildQuad(fill, -1000.0f, 1000.0f, 1000.0f, -1000.0f, 1000.0f, 0u);
    deselectTexture(0);
    CMini3D::disableAlphaBlend();
    CMini3D::disableClipping();
    CMini3D::polyList(fill, 4, gQuadIndices, 2);
}

// Clears the texture's border, so that the projection's clamped edge stays clear, and closes it.
void endSilhouette(CBraskSet& set) {
    CMini3D::enableClipping();
    const float last = static_cast<float>(kSilhouetteSize - 1);
    SVertexD3DTL outline[5] = {};
    const float corners[5][2] = {{0.0f, 0.0f}, {last, 0.0f}, {last, last}, {0.0f, last}, {0.0f, 0.0f}};
    for (int32_t i = 0; i < 5; ++i) {
        placeVertex(outline[i], corners[i][0], corners[i][1], 1.0f);
    }
    CMini3D::lineList(outline, 5);
    CMini3D::endScene();
    endRenderToTexture();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    set.renderingToTexture = 0;
}

// The silhouette texture as a 128 x 128 square on the screen at the next free place, with the
// light's name; nothing once a frame's places are used up. The frame's view is put back, as the
// passes after the shadows draw with it.
void drawShadowThumbnail(CBraskSet& set, const CPortalLight& light) {
    if (set.shadowCount < 0 || set.shadowCount >= kMaxShadowProjections) {
        return;
    }
    const float x = kThumbnailPositions[set.shadowCount][0];
    const float y = kThumbnailPositions[set.shadowCount][1];
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    cameraAtOrigin();
    selectRenderTexture(kSilhouetteTexture);
    SVertexD3DTL quad[4];
    const float size = static_cast<float>(kThumbnailSize);
    buildQuad(quad, x - 0.5f, y - 0.5f, x + size - 0.5f, y + size - 0.5f, 1.0f, 0xFFFFFFFFu);
    CMini3D::polyList(quad, 4, gQuadIndices, 2);
    if (gDebugFont != nullptr) {
        gDebugFont->drawString(light.name, static_cast<int32_t>(x), static_cast<int32_t>(y), 255, 0);
    }
    ++set.shadowCount;
    applyFrameView(set);
}

bool isDead(CBraskActor* const actor) {
    CCharacter* const character = castActor<CCharacter>(actor);
    return character != nullptr && character->deathState() > 1;
}

}  // namespace

void CBraskSet::renderShadows() {
    for (int32_t i = 0; i < visibleActorCount; ++i) {
        CBraskActor* const actor = visibleActors[i];
        if (!isActorOfType(actor, CCharacter::actorType.hash) || castActor(actor, kDaemiteClusterHash) != nullptr) {
            continue;
        }
        const int32_t maximum = isActorOfType(actor, CMainCharacter::actorType.hash) ? kMaxActorLights : 1;
        collectCharacterLights(actor, true, maximum);
        // The silhouette draws the character again, which may refill the light list.
        CPortalLight* lights[kMaxActorLights] = {};
        const int32_t count = std::clamp(gLightListCount, 0, maximum);
        for (int32_t k = 0; k < count; ++k) {
            lights[k] = gLightList[k].light;
        }
        for (int32_t k = 0; k < count; ++k) {
            renderShadow(actor, lights[k]);
        }
    }
}

void CBraskSet::renderShadow(CBraskActor* const actor, CPortalLight* const light) {
    if (actor == nullptr || light == nullptr || cameraPosition.y < actor->position.y) {
        return;
    }
    float d = (cameraPosition - actor->position).length() - actor->boundRadius;
    if (isActorOfType(actor, CQueen::actorType.hash)) {
        d = 0.0f;
    }
    if (!(d <= kShadowDistance) || isDead(actor)) {
        return;
    }
    const float fade = 1.0f - d / kShadowDistance;

    // A projector from the light that just holds the actor's bounding sphere. Without a radius or
    // with the light at the centre its field would be zero or infinite.
    const CVector toCentre = actor->worldCenter - light->position;
    const float distance = toCentre.length();
    const float field = 18.0f * distance / actor->boundRadius;
    if (!(field > 0.0f) || !std::isfinite(field)) {
        return;
    }
    light->nearLimit = distance;
    light->fieldOfView = field;
    directionToAngles(light->angles, toCentre);
    light->updateMatrix();

    beginSilhouette(*this);
    setCameraFromView(SCameraView{light->position, light->angles, light->fieldOfView});
    for (int32_t k = 0; k < kMaxActorLights; ++k) {
        CMini3D::setLightVector(kOrigin, 0.0f, k);
        const float white = k == 0 ? 1.0f : 0.0f;
        CMini3D::setLightColor(white, white, white, k);
    }
    CMini3D::setAmbientLight(fade * 0.125f);
    // The heroine answers 1 even when her box is out of the light's view: what reached the 3D
    // layer tells whether anything was drawn.
    const int32_t listsBefore = CMini3D::statCalls;
    for (CBraskActor* held = actor->firstCarried; held != nullptr; held = held->nextCarried) {
        held->render();
    }
    const int32_t drawn = actor->render();
    const bool anyList = CMini3D::statCalls != listsBefore;
    endSilhouette(*this);
    light->intensity = 1.0f;
    if (drawn == 0 || !anyList) {
        return;
    }

    CMini3D::beginScene();
    applyFrameView(*this);
    selectRenderTexture(kSilhouetteTexture);
    setMultiTextureBlend(8);
    CMini3D::setFog(0, 0, 0, 0.0f, light->range * 0.75f);
    CMini3D::setDestBlend(5);
    CMini3D::setAlpha(light->intensity);
    light->renderRooms();
    for (int32_t i = 0; i < visibleActorCount; ++i) {
        CBraskActor* const other = visibleActors[i];
        if (!isActorOfType(other, CDoor::actorType.hash) && castActor(other, kBreakableHash) == nullptr) {
            continue;
        }
        if (other->renderMain == 0 || !light->isSphereLit(other->worldCenter, other->boundRadius)) {
            continue;
        }
        CMini3D::setDestBlend(5);
        gProjectingLight = light;
        other->render();
        gProjectingLight = nullptr;
    }
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(0);
    setMultiTextureBlend(0);

    if (gGame != nullptr && gGame->shadowMapDebugFlag != 0) {
        drawShadowThumbnail(*this, *light);
    }
    CMini3D::endScene();
}

void CBraskSet::renderSpotLights() {
    const float fogEnd = CMini3D::fogEnd;
    // Every spot light fades out toward the fog end; with no distance to fade over none shows.
    if (!(fogEnd > 0.0f)) {
        return;
    }
    const int32_t count = std::clamp(gSpotLightCount, 0, kMaxSpotLights);
    for (int32_t i = 0; i < count; ++i) {
        CPortalLight& light = gSpotLights[i];
        const float d = (light.position - cameraPosition).length();
        if (!(d <= fogEnd)) {
            continue;
        }
        CMini3D::setDestBlend(gSpotLightWords[i]);
        if (gSpotLightTextures[i] != nullptr) {
            selectTexture(gSpotLightTextures[i], 0);
        } else {
            deselectTexture(0);
        }
        CMini3D::setAlpha(light.intensity * (fogEnd - d) / fogEnd);
        light.renderRooms();
    }
}
