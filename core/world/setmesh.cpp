// Meshes drawn through the set: the plain, aura, spot light, bump and skinned passes.
#include "core/actors/actor.h"
#include "core/actors/actorType.h"
#include "core/anim/skeleton.h"
#include "core/characters/character.h"
#include "core/creatures/creature.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/CRenderPacket.h"
#include "engine/CSimpleModel.h"
#include "engine/SMaterial.h"
#include "engine/boneSkinning.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/fatal.h"
#include "wincore/rendererApi.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Draws meshes in layers: a base draw first, then the same geometry again for light passes blended
// over it. The renderMesh overloads wrap their input in an SMeshBatch, so the passes need not know
// its form; renderSkinnedMesh takes bone packets and either skins them into a shared buffer or
// lets them draw themselves. The passes read the global light lists, which must already hold the
// lights for the mesh being drawn. Renderer state is global too, so a pass restores or resets what
// it changed before the next one starts. While gProjectingLight is set, the model overloads hand
// their draw to that light and return.
CPortalLight* gProjectingLight = nullptr;

// Meshes drawn through the set: the plain draw plus the frame's aura, spot light and bump passes,
// and the skinned meshes of the deformable models.

namespace {

// A hard limit, since the buffer is a fixed array. It is also far below 65536, so any vertex
// position in the buffer fits a 16-bit index.
constexpr int32_t kSkinBufferVertices = 10000;
constexpr int32_t kSpotRenderFlags = 1216;
constexpr int32_t kSkinnedSpotRenderFlags = 1248;
constexpr float kCinematicAmbientRaise = 0.2f;
constexpr float kBumpFadeDepth = 50.0f;
constexpr int32_t kEliteSoldierType = 10;
const CVector kModelOrigin{0.0f, 0.0f, 0.0f};

// The software skinning buffer; the indices grow to the largest mesh drawn.
SVertex gSkinVertices[kSkinBufferVertices];
// Never shrinks, so its size can exceed what the current mesh uses. Draws must pass the triangle
// count from skinIntoBuffer, not one worked out from the size.
std::vector<uint16_t> gSkinFaces;

// What one renderMesh call draws: a vertex list or one or more simple models.
struct SMeshBatch {
    // Read only for a vertex list; models select textures through their own material.
    STextureRef* texture = nullptr;
    SVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    uint16_t* faces = nullptr;
    int32_t faceCount = 0;
    CSimpleModel* const* models = nullptr;
    int32_t modelCount = 0;
    C3DModel* list = nullptr;

    // The vertex pointer alone decides the batch's form, so a caller must reject null vertices
    // before filling one in.
    bool isVertexList() const { return vertices != nullptr; }

    // The list takes precedence over the model array. A vertex list batch has neither, so nothing
    // is visited, which is why anyBumped is false for it.
    template <typename Visit>
    void forEachModel(const Visit& visit) const {
        if (list != nullptr) {
            for (int32_t i = 0; i < list->partCount; ++i) {
                // A part needs both its visible flag and a model; null slots in the list are
                // allowed.
                if (list->partVisible[i] != 0 && list->parts[i] != nullptr) {
                    visit(*list->parts[i]);
                }
            }
            return;
        }
        for (int32_t i = 0; i < modelCount; ++i) {
            if (models[i] != nullptr) {
                visit(*models[i]);
            }
        }
    }

    // With whatever textures are selected.
    void drawPlain() const {
        if (isVertexList()) {
            CMini3D::polyList(vertices, vertexCount, faces, faceCount);
            return;
        }
        forEachModel([](CSimpleModel& model) { model.render(); });
    }

    // Each model with its own material (the models of a list need not share one); a vertex list
    // with its texture.
    void drawWithMaterial() const {
        if (isVertexList()) {
            // With no texture given, the list is drawn with whatever stage 0 already holds.
            if (texture != nullptr) {
                selectTexture(texture, 0);
            }
            CMini3D::polyList(vertices, vertexCount, faces, faceCount);
            return;
        }
        forEachModel([](CSimpleModel& model) {
            model.setupMaterial();
            model.render();
        });
    }

    // The models whose material has a bump map, each with its bump map on stage 1 and its third
    // texture on stage 4.
    void drawBumped() const {
        forEachModel([](CSimpleModel& model) {
            if (model.hasBumpTexture()) {
                selectTexture(&model.material.bumpTexture, 1);
                selectTexture(&model.material.glossTexture, 4);
                model.render();
            }
        });
    }

    // Still walks the whole batch after a hit, but the short circuit stops asking the later
    // models.
    bool anyBumped() const {
        bool found = false;
        forEachModel([&](CSimpleModel& model) { found = found || model.hasBumpTexture(); });
        return found;
    }
};

// Takes the fog state read before a pass, so fog that was off beforehand stays off afterwards.
void restoreFog(const int32_t enabled) {
    if (enabled != 0) {
        CMini3D::enableFog();
    } else {
        CMini3D::disableFog();
    }
}

// The fog at the model origin thins a projected light.
float spotAlpha(const CPortalLight& light) {
    // With a fog amount of 0.25 and an intensity of 0.8 the result is 0.75 * 0.8 = 0.6; at a fog
    // amount of 1 the light adds nothing.
    return (1.0f - CMini3D::getFogAmount(kModelOrigin)) * light.intensity;
}

// The directional lights and ambient level a projector's set-up replaces, put back afterwards so
// that what the actor draws next is lit as before.
class SSavedLighting {
public:
    // The constructor takes the snapshot, so the object must exist before the first setupRender
    // call, or it would save a projector's lights instead of the actor's.
    SSavedLighting() {
        for (int32_t k = 0; k < kMaxActorLights; ++k) {
            CMini3D::getLightVector(&directions[k], &intensities[k], k);
            CMini3D::getLightColor(&colours[k][0], &colours[k][1], &colours[k][2], k);
        }
        CMini3D::getAmbientLightColor(&ambient[0], &ambient[1], &ambient[2]);
    }
    // Must be called by hand; there is no destructor to do it on an early return.
    void restore() const {
        for (int32_t k = 0; k < kMaxActorLights; ++k) {
            CMini3D::setLightVector(directions[k], intensities[k], k);
            CMini3D::setLightColor(colours[k][0], colours[k][1], colours[k][2], k);
        }
        CMini3D::setAmbientLightColor(ambient[0], ambient[1], ambient[2]);
    }

private:
    CVector directions[kMaxActorLights];
    float intensities[kMaxActorLights] = {};
    float colours[kMaxActorLights][3] = {};
    float ambient[3] = {};
};

// One pass for each spot light touching the actor, drawn by draw with the light's texture
// projected on stage 0.
template <typename Draw>
void renderSpotPasses(const int32_t renderFlags, const bool flushEach, const Draw& draw) {
    // Leaving here touches no state at all, so a mesh without spot lights keeps the caller's
    // blend, alpha and render flags.
    if (gLightSetCount <= 0) {
        return;
    }
    const int32_t fogWas = CMini3D::fogEnabled;
    const SSavedLighting lighting;
    // The count is capped at the array size, so a larger gLightSetCount cannot read past the
    // entries.
    const int32_t count = std::min(gLightSetCount, kMaxLightSetEntries);
    for (int32_t i = 0; i < count; ++i) {
        CPortalLight* const light = gLightSetLights[i];
        if (light == nullptr) {
            continue;
        }
        // Comes first in the pass, so the blend, clamp, fog, alpha and flag settings below have
        // the last word over anything it sets.
        light->setupRender();
        if (flushEach) {
            CMini3D::flushTransform();
        }
        CMini3D::enableAlphaBlend();
        setTextureClamp(1, 1, 0);
        if (gLightSetTextures[i] != nullptr) {
            selectTexture(gLightSetTextures[i], 0);
        } else {
            // Without this the previous light's texture would stay on stage 0 and be projected
            // again for this light.
            deselectTexture(0);
        }
        // The destination blend is stored per light, so it is set anew inside the loop and not
        // once before it.
        CMini3D::setDestBlend(gLightSetWords[i]);
        CMini3D::disableFog();
        CMini3D::setAlpha(spotAlpha(*light));
        CMini3D::setRenderFlags(renderFlags);
        draw();
    }
    // Blending, alpha and render flags end at fixed defaults, not at the caller's values. Only fog
    // and the saved lighting return to what they were.
    CMini3D::disableAlphaBlend();
    CMini3D::setDestBlend(0);
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    CMini3D::setAlpha(1.0f);
    // The next mesh's texture must not be clamped like a projected one.
    setTextureClamp(0, 0, 0);
    restoreFog(fogWas);
    lighting.restore();
    CMini3D::enableLighting(1);
}

// The aura look: the meshes in the aura texture unlit, then once more for each dynamic light as an
// additive omni light around the model.
void renderAuraPasses(const SMeshBatch& batch) {
    // These three are read before the first change below, because the unlit draw already switches
    // lighting off.
    const int32_t blendWas = CMini3D::getAlphaBlend();
    const int32_t lightingWas = CMini3D::lightingEnabled;
    const int32_t fogWas = CMini3D::fogEnabled;
    gPortalSet.selectAuraTexture();
    CMini3D::enableLighting(0);
    setMultiTextureBlend(0);
    batch.drawPlain();

    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setTextureClamp(0, 0, 0);
    CMini3D::disableFog();
    setMultiTextureBlend(10);
    CVector eye;
    CMini3D::getEyeOffset(eye);
    const int32_t lights = std::min(gDynamicLightCount, kMaxDynamicLights);
    for (int32_t i = 0; i < lights; ++i) {
        const CPortalLight& light = gDynamicLights[i];
        // The omni light is given relative to the camera, shifted by the eye offset, not in world
        // coordinates. A light 5 units along x from the camera with a zero offset ends up at x =
        // 5.
        const CVector at = light.position - CMini3D::cameraPosition + eye;
        // The mask drops the top byte of the colour: 0xFF804020 becomes 0x00804020.
        const SOmniLight omni{{at.x, at.y, at.z}, light.range, light.colour & 0x00FFFFFFu};
        CMini3D::setOmniLight(&omni, 0, 0);
        batch.drawWithMaterial();
    }
    // Clears the omni light so that later draws are not lit by the last one in the loop.
    CMini3D::setOmniLight(nullptr, 0, 0);
    setMultiTextureBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::setAlphaBlend(blendWas);
    CMini3D::enableLighting(lightingWas);
    restoreFog(fogWas);
}

// The bump maps of the models lit by the actor's strongest light.
void renderBumpPass(const SMeshBatch& batch) {
    // The cheap tests come first, so the models are searched only when bump mapping is on and a
    // light exists. The count test also guards the read of gLightList[0] below.
    if (bumpMapFlag == 0 || gLightListCount <= 0 || !batch.anyBumped()) {
        return;
    }
    const int32_t blendWas = CMini3D::getAlphaBlend();
    const int32_t fogWas = CMini3D::fogEnabled;
    const float alphaWas = CMini3D::alpha;
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(2);
    CMini3D::disableFog();
    // Scales the alpha already in force, so a half-transparent mesh gets a weaker bump: 0.5 with a
    // strength of 0.8 gives 0.4.
    CMini3D::setAlpha(alphaWas * gLightList[0].strength);
    batch.drawBumped();
    CMini3D::setDestBlend(0);
    setMultiTextureBlend(0);
    CMini3D::setAlphaBlend(blendWas);
    restoreFog(fogWas);
    CMini3D::setAlpha(alphaWas);
}

[[noreturn]] void shadowModeFatal() {
    FATAL_ERROR("CBraskSet::renderMesh - Called from shadow mode!");
}

bool isCinematic() {
    return gGame != nullptr && gGame->cinematicCameraFlag != 0;
}

// Raises the ambient level while the cinematic camera runs; restore() puts it back.
class SAmbientRaise {
public:
    // The ambient level is read before it is raised, so restore() returns the exact old value. A
    // channel at 0.3 is drawn at 0.5; no upper limit is applied here.
    SAmbientRaise() {
        CMini3D::getAmbientLightColor(&red, &green, &blue);
        raised = isCinematic();
        if (raised) {
            CMini3D::setAmbientLightColor(red + kCinematicAmbientRaise, green + kCinematicAmbientRaise,
                                          blue + kCinematicAmbientRaise);
        }
    }
    // Does nothing if the level was not raised. The flag is kept from construction, so a camera
    // change in between cannot unbalance the pair.
    void restore() const {
        if (raised) {
            CMini3D::setAmbientLightColor(red, green, blue);
        }
    }

private:
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    bool raised = false;
};

// Skins the bone packets into the buffer: the vertex count written, the triangle count in
// triangles. A packet naming a bone outside the given matrices is left out.
int32_t skinIntoBuffer(const SXform* const bones, const int32_t boneCount, CBonePacket* const* const packets,
                       const int32_t packetCount, int32_t& triangles) {
    int32_t written = 0;
    triangles = 0;
    const float* const matrices = reinterpret_cast<const float*>(bones);
    for (int32_t p = 0; p < packetCount; ++p) {
        const CBonePacket* const packet = packets[p];
        if (packet == nullptr || packet->vertexType != kPacketBone || packet->vertices == nullptr ||
            packet->vertexCount <= 0) {
            continue;
        }
        // Checked before anything is written: with 9000 vertices in the buffer, a packet of 1500
        // would need 10500 and stops the program.
        if (written + packet->vertexCount > kSkinBufferVertices) {
            FATAL_ERROR("Too many vertices to blend");
        }
        // The whole packet is checked before its first vertex is skinned, so a bad one leaves no
        // partial data. With null bones every packet that gets this far is skipped.
        bool usable = bones != nullptr;
        for (int32_t v = 0; v < packet->vertexCount && usable; ++v) {
            SVertexBone vertex;
            std::memcpy(&vertex, packet->vertices + static_cast<size_t>(v) * sizeof vertex, sizeof vertex);
            usable = boneIndicesWithin(vertex, boneCount);
        }
        if (!usable) {
            debugPrintf("CBraskSet::renderSkinnedMesh - packet %d names a bone beyond the %d given\n", p, boneCount);
            continue;
        }
        for (int32_t v = 0; v < packet->vertexCount; ++v) {
            SVertexBone vertex;
            // Copying into a local vertex means the packet's data need not be aligned for
            // SVertexBone.
            std::memcpy(&vertex, packet->vertices + static_cast<size_t>(v) * sizeof vertex, sizeof vertex);
            skinBoneVertex(vertex, matrices, gSkinVertices[written + v]);
        }
        const size_t indexCount = static_cast<size_t>(packet->faceCount) * 3;
        const size_t first = static_cast<size_t>(triangles) * 3;
        try {
            if (gSkinFaces.size() < first + indexCount) {
                gSkinFaces.resize(first + indexCount);
            }
        } catch (const std::bad_alloc&) {
            FATAL_ERROR("Out of memory blending vertices");
        }
        for (size_t i = 0; i < indexCount; ++i) {
            // Packet indices start at zero, so they are moved past the vertices already written:
            // after a first packet of 100 vertices, index 5 of the second becomes 105.
            gSkinFaces[first + i] = static_cast<uint16_t>(packet->faces[i] + written);
        }
        // Both totals advance only after the packet's indices are stored, since those need the old
        // values as their offsets. Skipped packets leave no gap.
        written += packet->vertexCount;
        triangles += packet->faceCount;
    }
    return written;
}

void drawPackets(CBonePacket* const* const packets, const int32_t packetCount) {
    for (int32_t p = 0; p < packetCount; ++p) {
        if (packets[p] != nullptr) {
            packets[p]->render();
        }
    }
}

// Bump passes fade out with view depth, except where nothing should change with distance.
float skinnedBumpStrength() {
    // The null test matters: without it, no lit actor and an empty first hero slot would compare
    // equal and count as the hero.
    if (gSetIsCached == 0 || isCinematic() || (gLastLitActor != nullptr && gLastLitActor == gHeroes[0])) {
        return 1.0f;
    }
    // At a view depth of 20 the strength is 30 / 50 = 0.6; from 50 onwards it is 0, and the caller
    // then skips the bump passes.
    const float f = (kBumpFadeDepth - CMini3D::getViewDepth(kModelOrigin)) / kBumpFadeDepth;
    return std::clamp(f, 0.0f, 1.0f);
}

// Mutates and the elite soldiers keep their third texture out of the bump pass.
bool takesThirdTexture(CBraskActor* const actor) {
    if (isActorOfType(actor, CMutate::actorType.hash)) {
        return false;
    }
    const CSoldier* const soldier = castActor<CSoldier>(actor);
    // An actor that the cast does not yield as a CSoldier keeps the texture, so only that one
    // soldier type is turned away here.
    return soldier == nullptr || soldier->soldierType != kEliteSoldierType;
}

void renderSkinnedBumpPasses(SMaterial& material, const float f, CBonePacket* const* const packets,
                             const int32_t packetCount) {
    const int32_t fogWas = CMini3D::fogEnabled;
    const float alphaWas = CMini3D::alpha;
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    setMultiTextureBlend(2);
    CMini3D::disableFog();
    selectTexture(&material.bumpTexture, 1);
    if (takesThirdTexture(gLastLitActor)) {
        selectTexture(&material.glossTexture, 4);
    } else {
        // Stage 4 is cleared explicitly, or a texture left there by an earlier draw would enter
        // this pass.
        deselectTexture(4);
    }
    // The light list is read here only when the set is cached, and in that case the caller has
    // made sure it is not empty.
    const float first = gSetIsCached != 0 ? gLightList[0].strength * f : 1.0f;
    CMini3D::setAlpha(first);
    drawPackets(packets, packetCount);
    // Lights 1 and 2 of the list get blends 15 and 16.
    constexpr int32_t kLightBlends[kMaxActorLights] = {2, 15, 16};
    // Starts at 1 because light 0 was drawn above with blend 2. With two lights in the list this
    // runs once, with blend 15.
    for (int32_t k = 1; k < kMaxActorLights && k < gLightListCount; ++k) {
        setMultiTextureBlend(kLightBlends[k]);
        CMini3D::setAlpha(gLightList[k].strength * f);
        drawPackets(packets, packetCount);
    }
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::setAlpha(alphaWas);
    setMultiTextureBlend(0);
    restoreFog(fogWas);
}

}  // namespace

// Vertex lists get the base or aura draw and the spot passes, but no bump pass, as they carry no
// material.
void CBraskSet::renderMesh(STextureRef* const texture, SVertex* const vertices, const int32_t vertexCount,
                           uint16_t* const faces, const int32_t faceCount) {
    if (CMini3D::bufferMode != 0) {
        shadowModeFatal();
    }
    if (vertices == nullptr) {
        return;
    }
    SMeshBatch batch;
    batch.texture = texture;
    batch.vertices = vertices;
    batch.vertexCount = vertexCount;
    batch.faces = faces;
    batch.faceCount = faceCount;
    // Drawing into a texture gets a single plain draw, with no light passes and no texture
    // selected here.
    if (renderingToTexture != 0) {
        batch.drawPlain();
        return;
    }
    if (gGameView.mode == kViewModeAura) {
        renderAuraPasses(batch);
    } else {
        batch.drawWithMaterial();
    }
    renderSpotPasses(kSpotRenderFlags, false, [&] { batch.drawPlain(); });
}

// Wraps the pointer in a one-element array; if it is null, the batch skips the entry while
// drawing.
void CBraskSet::renderMesh(CSimpleModel* const model) {
    CSimpleModel* models[1] = {model};
    renderMesh(models, 1);
}

void CBraskSet::renderMesh(CSimpleModel** const models, const int32_t count) {
    if (CMini3D::bufferMode != 0) {
        shadowModeFatal();
    }
    if (models == nullptr || count <= 0) {
        return;
    }
    // Tested before the texture and aura cases, so a projecting light replaces the whole draw,
    // whatever the view mode.
    if (gProjectingLight != nullptr) {
        gProjectingLight->renderModels(models, count);
        return;
    }
    SMeshBatch batch;
    batch.models = models;
    batch.modelCount = count;
    if (renderingToTexture != 0) {
        batch.drawPlain();
        return;
    }
    if (gGameView.mode == kViewModeAura) {
        renderAuraPasses(batch);
    } else {
        batch.drawWithMaterial();
    }
    renderBumpPass(batch);
}

// Unlike the array overload, this one also runs the spot passes. They go before the bump pass,
// which saves and restores the alpha they leave at 1.
void CBraskSet::renderMesh(C3DModel* const list) {
    if (CMini3D::bufferMode != 0) {
        shadowModeFatal();
    }
    if (list == nullptr) {
        return;
    }
    if (gProjectingLight != nullptr) {
        gProjectingLight->renderModelList(list);
        return;
    }
    SMeshBatch batch;
    batch.list = list;
    if (renderingToTexture != 0) {
        batch.drawPlain();
        return;
    }
    if (gGameView.mode == kViewModeAura) {
        renderAuraPasses(batch);
    } else {
        batch.drawWithMaterial();
    }
    renderSpotPasses(kSpotRenderFlags, false, [&] { batch.drawPlain(); });
    renderBumpPass(batch);
}

void CBraskSet::renderSkinnedMesh(SMaterial* const material, const SXform* const bones, const int32_t boneCount,
                                  CBonePacket* const* const packets, const int32_t packetCount) {
    if (material == nullptr || packets == nullptr || packetCount <= 0) {
        return;
    }
    // Without bump mapping the mesh is skinned here and drawn as one vertex list, with no spot or
    // bump passes.
    if (bumpMapFlag == 0) {
        int32_t triangles = 0;
        const int32_t count = skinIntoBuffer(bones, boneCount, packets, packetCount, triangles);
        // Reached when every packet was skipped or held no faces; there is nothing to draw and no
        // state has changed yet.
        if (count == 0 || triangles == 0) {
            return;
        }
        if (renderingToTexture != 0) {
            CMini3D::polyList(gSkinVertices, count, gSkinFaces.data(), triangles);
            return;
        }
        selectTexture(&material->baseTexture, 0);
        const SAmbientRaise ambient;
        CMini3D::polyList(gSkinVertices, count, gSkinFaces.data(), triangles);
        ambient.restore();
        return;
    }

    // The packets check their bones against this count when they draw.
    CRenderPacket::setBoneMatrices(bones, bones != nullptr ? boneCount : 0);
    if (renderingToTexture != 0) {
        drawPackets(packets, packetCount);
        return;
    }
    selectTexture(&material->baseTexture, 0);
    // The raise covers the base draw and the light passes. The spot passes save and restore the
    // already raised level, so the original must be put back last.
    const SAmbientRaise ambient;
    const float f = skinnedBumpStrength();
    setMultiTextureBlend(0);
    drawPackets(packets, packetCount);
    // Asks for a transform flush after each light's set-up, which the renderMesh overloads do not.
    renderSpotPasses(kSkinnedSpotRenderFlags, true, [&] { drawPackets(packets, packetCount); });
    // An uncached set may run the bump passes with an empty light list, because the first pass
    // then uses a fixed alpha of 1.
    if (material->bumpTexture.name[0] != '\0' && f > 0.0f && (gSetIsCached == 0 || gLightListCount > 0)) {
        renderSkinnedBumpPasses(*material, f, packets, packetCount);
    }
    ambient.restore();
}
