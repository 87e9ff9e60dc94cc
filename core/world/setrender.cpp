// Drawing the set: its passes, actors and the lights on them.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/actors/actorTypeHashes.h"
#include "core/effects/fire.h"
#include "core/effects/gore.h"
#include "core/game/frameStageTimer.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "core/world/weather.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

// Draws one frame of the set and chooses the lights on what it draws. The view mode picks a path,
// and the usual one is the world pass followed by a full-screen brightness quad. The world pass
// gathers the visible actors first, because mirrors, actors and shadows all walk that list, and it
// draws solid things before water, fog and particles. Lights for an actor are collected in the
// shared gLightList, sorted by strength and loaded into the 3D layer's slots. Characters collect
// theirs anew each time, while other actors keep theirs in a cache. The lists are globals that the
// next lighting call overwrites, so a caller that needs them longer must copy them.
const CVector kWorldOrigin{0.0f, 0.0f, 0.0f};

bool isCharacter(CBraskActor* actor) {
    return castActor(actor, kCharacterHash) != nullptr;
}

// The 3D layer's triangle and vertex counters, to measure what a pass drew.
struct SCounterMark {
    // The counters are read when the mark is created, so it must stand before the drawing it
    // measures. Created at 1000 triangles and added at 1250, it contributes 250.
    int32_t triangles = CMini3D::statTriangles;
    int32_t vertices = CMini3D::statVertices;

    // The mark is not reset, so adding it twice to one statistic would count the same drawing
    // twice.
    void addTo(int32_t& primitives, int32_t& vertexCount) const {
        primitives += CMini3D::statTriangles - triangles;
        vertexCount += CMini3D::statVertices - vertices;
    }
    void addTo(SRenderStatistic& statistic) const { addTo(statistic.primitives, statistic.vertices); }
};

// Zero strength is what switches a slot off. Its colour is left as it was, so callers that care
// set it themselves.
void lightOff(const int32_t light) {
    CMini3D::setLightVector(kWorldOrigin, 0.0f, light);
}

// The top byte is ignored: 0xFF8000 gives red 1.0, green 128/255 (about 0.5) and blue 0.
void setColourOfLight(const uint32_t colour, const int32_t light) {
    CMini3D::setLightColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(colour & 0xFF) / 255.0f, light);
}

// Lights 0..count-1 point from each light to the target with its strength and colour; the rest
// are switched off.
void loadLights(const int32_t count, CPortalLight* const* lights, const float* strengths, const CVector& target) {
    for (int32_t k = 0; k < kMaxActorLights; ++k) {
        if (k < count && lights[k] != nullptr) {
            const CVector offset = target - lights[k]->position;
            const float length = offset.length();
            // A target exactly at the light has no direction; the zero vector avoids a division by
            // zero.
            const CVector direction = length > 0.0f ? offset * (1.0f / length) : kWorldOrigin;
            CMini3D::setLightVector(direction, strengths[k], k);
            setColourOfLight(lights[k]->colour, k);
        } else {
            lightOff(k);
        }
    }
}

bool reachesRoom(const CPortalLight& light, const int32_t room) {
    // The clamp keeps the loop within the room list. A light with no rooms reaches none.
    const int32_t count = std::clamp(light.roomCount, 0, kMaxLightRooms);
    for (int32_t i = 0; i < count; ++i) {
        if (light.rooms[i] == room) {
            return true;
        }
    }
    return false;
}

// For each position from the first, each later entry strictly stronger than the one now there
// is swapped in: strongest first, and equal strengths do not keep their order.
void exchangeSortLightList() {
    // Strengths 0.2, 0.9, 0.5 become 0.9, 0.2, 0.5 after the first position and 0.9, 0.5, 0.2
    // after the second. With A 0.5, B 0.5, C 0.9 the result is C, B, A.
    for (int32_t i = 0; i < gLightListCount; ++i) {
        for (int32_t j = i + 1; j < gLightListCount; ++j) {
            if (gLightList[j].strength > gLightList[i].strength) {
                std::swap(gLightList[i], gLightList[j]);
            }
        }
    }
}

// A sun colour of all zeros means the level has no sun.
bool levelHasSun() {
    const int32_t* const sun = gPortalSet.sunColour;
    return sun[0] != 0 || sun[1] != 0 || sun[2] != 0;
}

uint32_t packedSunColour() {
    const int32_t* const sun = gPortalSet.sunColour;
    // Without the clamp a channel above 255 would spill into its neighbour's bits. {300, 128, -5}
    // packs to 0xFF8000.
    const auto channel = [](const int32_t c) { return static_cast<uint32_t>(std::clamp(c, 0, 255)); };
    return channel(sun[0]) << 16 | channel(sun[1]) << 8 | channel(sun[2]);
}

// A light bulb's second pass draws its halo: what it drew also goes to the halo statistic.
void renderActor(CBraskActor* const actor, SRenderStatistic& haloStatistic) {
    if (actor->renderMain != 0) {
        actor->render();
        // The actor's own render may have changed the blending, so the second pass gets a known
        // state. This reset belongs to the main pass alone and is not repeated after the second.
        CMini3D::disableAlphaBlend();
        CMini3D::setDestBlend(0);
        CMini3D::setAlpha(1.0f);
    }
    if (actor->renderSecond != 0) {
        const SCounterMark mark;
        actor->renderSecondPass();
        if (castActor(actor, kLiteBulbHash) != nullptr) {
            mark.addTo(haloStatistic);
        }
    }
}

}  // namespace

// Sums both gore draws of the world pass: the splats before the actors and the particles near the
// end.
SRenderStatistic gGoreStatistic = {0, 0};

void applySetCamera(const CBraskSet& set) {
    CMini3D::setCameraPosition(set.cameraPosition);
    CMini3D::setZoom(set.zoom);
    CMini3D::setCameraMatrix(set.cameraOrientation);
}

// Sets depth range, viewport, camera and fog switch together, so that a pass which drew with
// another view can be undone with one call.
void applyFrameView(const CBraskSet& set) {
    CMini3D::setDepthRange(0.25f, 2550.0f);
    if (renderingCubeMap != 0) {
        CMini3D::setViewport(0.0f, 0.0f, 256.0f, 256.0f);
    } else {
        // The rectangle holds left, top, width and height, while the viewport takes two corners:
        // {0, 60, 640, 360} becomes (0, 60) to (640, 420).
        CMini3D::setViewport(set.viewRect[0], set.viewRect[1], set.viewRect[0] + set.viewRect[2],
                             set.viewRect[1] + set.viewRect[3]);
    }
    applySetCamera(set);
    if (gPortalSet.fogEnabled != 0) {
        CMini3D::enableFog();
    } else {
        CMini3D::disableFog();
    }
}

void CBraskSet::render() {
    const int32_t cinematic = gGame != nullptr && gGame->cinematicCameraFlag != 0 ? 1 : 0;
    // The shift doubles the flag during a cinematic camera: 1 becomes 2, while 0 stays 0.
    CMini3D::setProjectionMode(gameWideScreenFlag << cinematic);
    // Modes 1 and 2 return without the brightness pass; the other branches run it last, so that it
    // covers the finished picture.
    switch (gGameView.mode) {
    case 1:
        renderAuraView();
        break;
    case 2:
        renderZoomView();
        break;
    case 3:
        renderBlurView(false);
        renderBrightnessPass();
        break;
    case 5:
        renderDoridOredTint();
        renderBlurView(true);
        renderBrightnessPass();
        break;
    default:
        renderWorldPass();
        renderBrightnessPass();
        break;
    }
}

void CBraskSet::renderBrightnessPass() {
    // The setting is clamped before it is scaled, so the channel step stays within 0..63.
    const float brightness = gameBrightness > 0.0f ? std::min(gameBrightness, 1.0f) : 0.0f;
    // Brightness 0.5 gives 31.5, cut to 31 (0x1F).
    const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(brightness * 63.0f));
    // The multiplication copies the step into red, green and blue, so 0x1F gives 0xFF1F1F1F. With
    // at most 63 per channel nothing carries over.
    const uint32_t colour = 0xFF000000u + g * 0x10101u;
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    SVertexD3DTL quad[4] = {
        {0.0f, 0.0f, 1.0f, 1.0f, colour, 0u, 0.0f, 0.0f},
        {w, 0.0f, 1.0f, 1.0f, colour, 0u, 1.0f, 0.0f},
        {w, h, 1.0f, 1.0f, colour, 0u, 1.0f, 1.0f},
        {0.0f, h, 1.0f, 1.0f, colour, 0u, 0.0f, 1.0f},
    };
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    deselectTexture(0);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    CMini3D::polyList(quad, 4, indices, 2);
    // Blending is put back to the state renderActor also restores, so later drawing does not
    // inherit the quad's.
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
}

// Opens the scene and returns with it still open, so the brightness quad can follow without
// another beginScene. Callers must not expect it to be closed.
void CBraskSet::renderWorldPass() {
    CMini3D::setAlphaRef(0);
    // Counts the debug shadow thumbnails and picks their screen places. Without the reset they
    // would stop appearing once all places had been used.
    shadowCount = 0;
    applyFrameView(*this);
    CMini3D::beginScene();
    gPortalSet.applyFog();

    gPortalSet.setViewpoint(&listenerPoint);
    getVisibleActors();

    CMini3D::setAmbientLight(gPortalSet.ambient);
    // Ambient and directional strength add up to 1: an ambient of 0.3 leaves 0.7 for this light.
    CMini3D::setLightVector(CVector{1.0f, -1.0f, 1.0f}, 1.0f - gPortalSet.ambient, 0);

    bool mirrorDrawn = false;
    for (int32_t i = 0; i < visibleActorCount; ++i) {
        CBraskActor* const actor = visibleActors[i];
        if (castActor(actor, kGlassHash) != nullptr && isMirrorGlass(actor)) {
            const SCounterMark mark;
            // The call stands left of the || so that each mirror is drawn; the other way round,
            // the first success would skip the rest.
            mirrorDrawn = renderMirror(actor) || mirrorDrawn;
            mark.addTo(statistics[kStatMirror]);
        }
    }
    if (mirrorDrawn) {
        // After a mirror the viewpoint and the visible list are set up again for the main view,
        // since the passes below depend on both. The depth buffer is cleared here only when no
        // mirror was drawn.
        gPortalSet.setViewpoint(&listenerPoint);
        getVisibleActors();
    } else {
        clearDepthBuffer();
    }

    gPortalSet.renderRooms();
    gPortalSet.renderSky();

    for (int32_t i = 0; i < gDynamicLightCount && i < kMaxDynamicLights; ++i) {
        const SCounterMark mark;
        gPortalSet.renderGlow(gDynamicLights[i].position, gDynamicLights[i].range, gDynamicLights[i].colour);
        mark.addTo(statistics[kStatGlow]);
    }

    // A null actor selects the neutral light from straight above, so splats and fire do not depend
    // on whichever actor was lit last.
    setupActorLighting(nullptr);
    {
        const SCounterMark mark;
        gGore->renderSplats();
        mark.addTo(gGoreStatistic);
    }
    CFire::renderOpaque();
    renderVisibleActors();

    if (gameRenderShadows != 0 && renderingCubeMap == 0) {
        const SCounterMark mark;
        const CFrameStageScope stage(kFrameStageShadows);
        // renderShadow opens and closes scenes of its own, first for the silhouette texture and
        // then for the projection, so this one must be closed around it.
        CMini3D::endScene();
        renderShadows();
        CMini3D::beginScene();
        // The shadow code switches fog off for silhouettes and sets a black one for projection, so
        // the set's fog has to be applied again.
        gPortalSet.applyFog();
        mark.addTo(statistics[kStatShadows]);
    }

    {
        const SCounterMark mark;
        renderSpotLights();
        mark.addTo(statistics[kStatDynamicLights]);
    }

    // Silhouettes are drawn with the light's camera and their own light slots. View and neutral
    // lighting are restored before water and the remaining passes.
    applyFrameView(*this);
    setupActorLighting(nullptr);
    {
        const CFrameStageScope stage(kFrameStageWater);
        gPortalSet.renderWater();
    }
    gPortalSet.renderVolumetricFog();
    CFire::renderTransparent();
    {
        const SCounterMark mark;
        gGore->renderParticles();
        mark.addTo(gGoreStatistic);
    }
    {
        const CFrameStageScope stage(kFrameStageWeather);
        gWeather->render();
    }
    // Fog must not carry over into what is drawn after the world, such as the brightness quad.
    CMini3D::disableFog();
}

// Walks the visible list from its end, lighting each actor just before drawing it. Entries may be
// null.
void CBraskSet::renderVisibleActors() {
    const CFrameStageScope stage(kFrameStageActors);
    const SCounterMark pass;
    CMini3D::setModelPosition(kWorldOrigin);
    for (int32_t i = visibleActorCount - 1; i >= 0; --i) {
        CBraskActor* const actor = visibleActors[i];
        if (actor == nullptr) {
            continue;
        }
        // A carried weapon is drawn right after its holder.
        if (castActor(actor, kWeaponHash) != nullptr && actor->carrier != nullptr) {
            continue;
        }
        const SCounterMark mark;
        setupActorLighting(actor);
        CMini3D::setAlpha(1.0f);
        renderActor(actor, statistics[kStatLightHalo]);
        if (isCharacter(actor)) {
            // Held weapons get no lighting call of their own and so share the holder's lights.
            // Only characters draw what they carry, and only weapons that are live.
            for (CBraskActor* held = actor->firstCarried; held != nullptr; held = held->nextCarried) {
                if (castActor(held, kWeaponHash) != nullptr && held->createStatus == CREATE_LIVE) {
                    renderActor(held, statistics[kStatLightHalo]);
                }
            }
        }
        CMini3D::enableClipping();
        // The actor's figures include the weapons it holds. The same triangles also count in the
        // pass total, and halos in their own statistic, so these numbers overlap and must not be
        // summed.
        mark.addTo(actor->drawStats[0], actor->drawStats[1]);
    }
    pass.addTo(statistics[kStatActors]);
}

void CBraskSet::addDynamicLight(const CVector& position, const float radius, const uint32_t colour,
                                const uint8_t flagA, const uint8_t flagB) {
    // Requests are dropped silently when the table is full, the room is not wanted or the radius
    // is too small. The negated comparison also refuses a NaN radius, and the lower bound keeps
    // the later division by range sound.
    if (gDynamicLightCount >= kMaxDynamicLights || !(radius >= 0.01f) || !gPortalSet.isPointInWantedRoom(position)) {
        return;
    }
    CPortalLight& light = gDynamicLights[gDynamicLightCount];
    light.position = position;
    light.range = radius;
    light.colour = colour;
    light.lightsActors = 0;
    light.enabled = 1;
    // A non-zero first flag hides the light from ordinary character lighting; a non-zero second
    // flag offers it for shadows. collectCharacterLights reads these instead of lightsActors.
    gDynamicLightFlags[gDynamicLightCount][0] = flagA;
    gDynamicLightFlags[gDynamicLightCount][1] = flagB;
    ++gDynamicLightCount;
}

void CBraskSet::addSpotLight(const CVector& position, const CVector& angles, const float fieldOfView,
                             STextureRef* const texture, const int32_t word, CBraskActor* const owner) {
    if (gSpotLightCount >= kMaxSpotLights || !gPortalSet.isPointInWantedRoom(position)) {
        return;
    }
    CPortalLight& light = gSpotLights[gSpotLightCount];
    light.position = position;
    light.angles = angles;
    // The matrix is derived from the angles and must be set along with them.
    light.orientation.setAngles(angles);
    light.range = 255.0f;
    light.nearLimit = 1.0f;
    light.lightsActors = 0;
    light.enabled = 1;
    light.intensity = 1.0f;
    light.fieldOfView = fieldOfView;
    // Texture, word and owner share the light's index. The pointers are stored as given, so they
    // must stay valid until the spot lights are drawn. A null texture is allowed, and the owner is
    // not lit by its own spot.
    gSpotLightTextures[gSpotLightCount] = texture;
    gSpotLightWords[gSpotLightCount] = word;
    gSpotLightOwners[gSpotLightCount] = owner;
    ++gSpotLightCount;
}

// Considers only the set's own lights, not the dynamic ones, because the result is kept in the
// cache. It also empties the shared light set and list.
void CBraskSet::findLightsNear(SLightCacheEntry& out, const CVector& point, const float radius, const int32_t room) {
    gLightSetCount = 0;
    gLightListCount = 0;
    for (int32_t i = 0; i < gPortalSet.lightCount && gLightListCount < kMaxLightListEntries; ++i) {
        CPortalLight& light = gPortalSet.lights[i];
        if (!reachesRoom(light, room) || light.lightsActors == 0 || light.enabled == 0) {
            continue;
        }
        const float d = (light.position - point).length();
        if (d > light.range + radius) {
            continue;
        }
        // Falls off linearly from the light: range 10 at distance 4 gives 0.6. At range 10, radius
        // 2 and distance 11 the light passes the test above but gets -0.1 and is dropped, so the
        // point itself must lie within range.
        const float strength = (light.range - d) / light.range;
        if (strength > 0.0f) {
            gLightList[gLightListCount++] = SLightListEntry{d, strength, &light, 0};
        }
    }
    exchangeSortLightList();
    out.lightCount = std::min(gLightListCount, kMaxActorLights);
    // Unused slots are cleared as well, so a reused entry keeps no light of its former owner.
    for (int32_t k = 0; k < kMaxActorLights; ++k) {
        out.lights[k] = k < out.lightCount ? gLightList[k].light : nullptr;
        out.strengths[k] = k < out.lightCount ? gLightList[k].strength : 0.0f;
    }
}

void CBraskSet::applyLights(const SLightCacheEntry& record, const CVector& point) {
    // An empty record switches the slots off but leaves their colours white.
    if (record.lightCount <= 0) {
        for (int32_t k = 0; k < kMaxActorLights; ++k) {
            lightOff(k);
            CMini3D::setLightColor(1.0f, 1.0f, 1.0f, k);
        }
        return;
    }
    loadLights(std::min(record.lightCount, kMaxActorLights), record.lights, record.strengths, point);
}

// Changes no lighting state itself: the mesh is drawn with whatever lights, texture and blending
// are current.
void CBraskSet::renderMeshUnlit(SVertex* const vertices, const int32_t vertexCount, uint16_t* const faces,
                                const int32_t faceCount) {
    CMini3D::polyList(vertices, vertexCount, faces, faceCount);
}

// Appends without sorting, so the caller empties the list beforehand and sorts it afterwards.
void CBraskSet::addLightForActor(CPortalLight* const light, CBraskActor* const actor, const bool lineOfSight) {
    if (gLightListCount >= kMaxLightListEntries || light == nullptr || actor == nullptr) {
        return;
    }
    const CVector at{actor->position.x, actor->worldCenter.y, actor->position.z};
    const float d = (light->position - at).length();
    if (d > light->range + actor->boundRadius) {
        return;
    }
    CVector local;
    // The box is tested in the actor's own axes, so the light's offset is turned back by the
    // transposed rotation, which is the inverse of a rotation.
    actor->rotation.transformTransposed(local, light->position - actor->position);
    if (!actor->box.overlapsSphere(local, light->range)) {
        return;
    }
    const float strength = (light->range - d) / light->range;
    if (!(strength > 0.0f)) {
        return;
    }
    // The flag only asks for a ray test; collectCharacterLights carries it out after sorting.
    gLightList[gLightListCount++] = SLightListEntry{d, strength, light, static_cast<uint8_t>(lineOfSight ? 1 : 0)};
}

// Leaves at most the wanted number of lights in gLightList, strongest first. For shadows, lights
// marked as casting none are left out and, if the shadow setting is on, set lights and the sun
// must also have a clear line to the actor.
void CBraskSet::collectCharacterLights(CBraskActor* const actor, const bool shadowsWanted, const int32_t maximum) {
    const bool lineOfSight = shadowsWanted && gameRenderShadows != 0;
    gLightListCount = 0;
    if (actor == nullptr) {
        return;
    }
    const int32_t activeCount = std::clamp(gPortalSet.activeLightCount, 0, kMaxActiveLights);
    for (int32_t i = 0; i < activeCount; ++i) {
        const int32_t index = gPortalSet.activeLights[i];
        if (index < 0 || index >= gPortalSet.lightCount) {
            continue;
        }
        CPortalLight& light = gPortalSet.lights[index];
        if (reachesRoom(light, actor->room) && light.lightsActors != 0 && light.enabled != 0 &&
            !(shadowsWanted && light.noShadows != 0)) {
            addLightForActor(&light, actor, lineOfSight);
        }
    }
    for (int32_t i = 0; i < gDynamicLightCount && i < kMaxDynamicLights; ++i) {
        // Flags (1, 1) offer the light for shadows only, (0, 0) for ordinary lighting only, and
        // (0, 1) for both.
        const bool offered = shadowsWanted ? gDynamicLightFlags[i][1] != 0 : gDynamicLightFlags[i][0] == 0;
        if (offered) {
            addLightForActor(&gDynamicLights[i], actor, false);
        }
    }
    if (levelHasSun()) {
        // The sun becomes a light 200 units from the actor with range 400. With a direction of
        // unit length its strength is about 0.5, so only closer or stronger lights sort ahead of
        // it. The one gSunLight is moved for each actor.
        gSunLight.position = actor->worldCenter - gPortalSet.sunDirection * 200.0f;
        gSunLight.range = 400.0f;
        gSunLight.colour = packedSunColour();
        addLightForActor(&gSunLight, actor, lineOfSight);
    }
    exchangeSortLightList();

    int32_t passed = 0;
    int32_t i = 0;
    // Rays are cast only until enough lights have passed, which is why the sort comes first. With
    // a maximum of 1 and strengths 0.9 (blocked), 0.6 and 0.3, the first is removed, 0.6 passes
    // and 0.3 is never tested.
    while (i < gLightListCount && passed < maximum) {
        if (gLightList[i].lineOfSight == 0) {
            ++passed;
            ++i;
            continue;
        }
        void* const block = pushScratchMemory(static_cast<int64_t>(sizeof(CCollisionInfo)));
        CCollisionInfo* const query = new (block) CCollisionInfo();
        query->setSegment(actor->worldCenter, gLightList[i].light->position);
        // Only the set can block the light, so neither this actor nor another shadows it here. Any
        // hit settles the question, so the search may stop at the first.
        query->ignoreAllActors();
        query->stopAtFirstHit = true;
        const bool hit = gPortalSet.collide(*query);
        // The object was built in scratch memory, so its destructor is called by hand, and before
        // the block is popped.
        query->~CCollisionInfo();
        popScratchMemory(static_cast<int64_t>(sizeof(CCollisionInfo)));
        if (hit) {
            // Closing the gap keeps the order by strength. The index stays put, because the next
            // light has moved into this place.
            for (int32_t j = i + 1; j < gLightListCount; ++j) {
                gLightList[j - 1] = gLightList[j];
            }
            --gLightListCount;
        } else {
            ++passed;
            ++i;
        }
    }
    // Cuts off the weaker lights that were not reached.
    gLightListCount = passed;
}

void CBraskSet::setupActorLighting(CBraskActor* const actor) {
    gLastLitActor = actor;
    const float ambient = gPortalSet.ambient;
    if (actor != nullptr && gGameView.mode == kViewModeAura && isCharacter(actor)) {
        setupAuraLighting(actor);
        return;
    }
    if (actor == nullptr) {
        gLightSetCount = 0;
        gLightListCount = 0;
        CMini3D::setLightVector(CVector{0.0f, -1.0f, 0.0f}, 1.0f, 0);
        CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
        CMini3D::setAmbientLight(ambient);
        CMini3D::enableLighting(1);
        return;
    }
    // Full ambient light makes the actor independent of its surroundings; the remaining slots are
    // switched off and blackened.
    if (actor->selfIlluminated != 0) {
        CMini3D::setLightVector(CVector{0.0f, -1.0f, 0.0f}, 1.0f, 0);
        CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
        for (int32_t k = 1; k < kMaxActorLights; ++k) {
            lightOff(k);
            CMini3D::setLightColor(0.0f, 0.0f, 0.0f, k);
        }
        CMini3D::setAmbientLight(1.0f);
        CMini3D::enableLighting(1);
        return;
    }
    if (isCharacter(actor)) {
        gLightSetCount = 0;
        for (int32_t i = 0; i < gSpotLightCount && i < kMaxSpotLights && gLightSetCount < kMaxLightSetEntries; ++i) {
            // Spot lights that touch the character go into the separate light set, not into the
            // slots. A spot's owner is skipped.
            if (gSpotLightOwners[i] != actor && gSpotLights[i].isSphereLit(actor->worldCenter, actor->boundRadius)) {
                gLightSetLights[gLightSetCount] = &gSpotLights[i];
                gLightSetTextures[gLightSetCount] = gSpotLightTextures[i];
                gLightSetWords[gLightSetCount] = gSpotLightWords[i];
                ++gLightSetCount;
            }
        }
        collectCharacterLights(actor, false, kMaxActorLights);
        CPortalLight* lights[kMaxActorLights] = {};
        float strengths[kMaxActorLights] = {};
        const int32_t count = std::min(gLightListCount, kMaxActorLights);
        for (int32_t k = 0; k < count; ++k) {
            lights[k] = gLightList[k].light;
            strengths[k] = gLightList[k].strength;
        }
        loadLights(count, lights, strengths, actor->worldCenter);
    } else {
        int32_t index = actor->lightCacheIndex;
        // A newly taken entry is always computed: an actor standing at (0, 0, 0) would otherwise
        // keep the previous owner's lights.
        bool taken = false;
        // The stored index alone proves nothing, as another actor may have taken the entry since;
        // the owner must match too.
        if (index < 0 || index >= kLightCacheSize || gLightCache[index].owner != actor) {
            taken = true;
            index = gLightCacheCursor;
            // After the last entry the cursor goes back to 1, not 0, so entry 0 is not handed out
            // again on a wrap.
            gLightCacheCursor = gLightCacheCursor >= kLightCacheSize - 1 ? 1 : gLightCacheCursor + 1;
            gLightCache[index].owner = actor;
            gLightCache[index].position = kWorldOrigin;
            actor->lightCacheIndex = index;
        }
        SLightCacheEntry& entry = gLightCache[index];
        // Only movement or a newly taken entry renews the lights. A light switched on or off near
        // a resting actor does not show in its entry until then.
        if (taken || vectorsDiffer(entry.position, actor->position)) {
            findLightsNear(entry, actor->worldCenter, actor->boundRadius, actor->room);
            entry.position = actor->position;
        }
        loadLights(entry.lightCount, entry.lights, entry.strengths, actor->worldCenter);
        // Must follow loadLights: the sun takes slot 2 whatever was loaded there, so the third
        // strongest light gives way to it.
        if (levelHasSun()) {
            CMini3D::setLightVector(gPortalSet.sunDirection, 0.85f, 2);
            CMini3D::setLightColor(static_cast<float>(gPortalSet.sunColour[0]) / 255.0f,
                                   static_cast<float>(gPortalSet.sunColour[1]) / 255.0f,
                                   static_cast<float>(gPortalSet.sunColour[2]) / 255.0f, 2);
        }
    }
    CMini3D::setAmbientLight(ambient);
    CMini3D::enableLighting(1);
}
