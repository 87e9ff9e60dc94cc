// Mirrors, water reflections and drawing the scene into a texture.
#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/props/glass.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/xform.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr int32_t kDepthWritesOnly = kRenderDepthWrite;
constexpr uint32_t kMaskColour = 0xFF000000u;
// The mirror's depth clear; bit 8 goes to the back end as it is.
constexpr int32_t kMirrorDepthClear = 10;
constexpr int32_t kRenderTextureSize = 256;
constexpr int32_t kReflectionTarget = 0;
// The pane's outline is pushed this far towards the far depth: at the far depth itself the back
// end's far plane may clip the mask away.
constexpr float kFarInset = 0.999f;
// The pane's corners in its own frame, before scaling by the width and height: centred on x,
// upwards from the position on y.
constexpr float kPaneCorners[4][2] = {{-0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.0f}, {-0.5f, 0.0f}};
// A quad clipped by one plane keeps at most five corners.
constexpr int32_t kMaxOutline = 5;

CVector column(const CMatrix& m, const int32_t j) {
    return CVector{m.m[j], m.m[3 + j], m.m[6 + j]};
}

// The camera taken through a mirror transform: its position as a point, its axes as directions.
void reflectCamera(const SXform& mirror, CVector& position, CMatrix& orientation) {
    transformPointInPlace(position, mirror);
    for (int32_t j = 0; j < 3; ++j) {
        CVector axis;
        rotateVector(mirror, axis, column(orientation, j));
        orientation.m[j] = axis.x;
        orientation.m[3 + j] = axis.y;
        orientation.m[6 + j] = axis.z;
    }
}

SVertexD3DL maskVertex(const CVector& at) {
    return SVertexD3DL{at.x, at.y, at.z, 0u, kMaskColour, 0u, 0.0f, 0.0f};
}

// A convex polygon in camera space drawn as a fan. The mask quads wind clockwise with y up, so
// the outline is turned to match and both pass the same culling.
void drawMaskPolygon(CVector* points, const int32_t count) {
    if (count < 3) {
        return;
    }
    float area = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const CVector& a = points[i];
        const CVector& b = points[(i + 1) % count];
        area += a.x * b.y - b.x * a.y;
    }
    if (area > 0.0f) {
        std::reverse(points, points + count);
    }
    SVertexD3DL vertices[kMaxOutline];
    uint16_t indices[(kMaxOutline - 2) * 3];
    for (int32_t i = 0; i < count; ++i) {
        vertices[i] = maskVertex(points[i]);
    }
    for (int32_t t = 0; t < count - 2; ++t) {
        indices[t * 3 + 0] = 0;
        indices[t * 3 + 1] = static_cast<uint16_t>(t + 1);
        indices[t * 3 + 2] = static_cast<uint16_t>(t + 2);
    }
    CMini3D::polyList(vertices, count, indices, count - 2);
}

// The pane's outline in camera space, cut where it comes nearer than the near depth (a corner at
// or behind the eye has no view ray to follow), then pushed along the view rays to the far depth.
int32_t paneOutline(const CGlass& glass, const CVector& camera, const CMatrix& view, CVector* out) {
    CVector corners[4];
    for (int32_t i = 0; i < 4; ++i) {
        const CVector local{kPaneCorners[i][0] * glass.glassSize.x, kPaneCorners[i][1] * glass.glassSize.y, 0.0f};
        CVector world;
        glass.rotation.transform(world, local);
        view.transformTransposed(corners[i], world + glass.position - camera);
    }
    const float nearest = CMini3D::nearDepth;
    int32_t count = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const CVector& a = corners[i];
        const CVector& b = corners[(i + 1) % 4];
        const bool aIn = a.z >= nearest;
        const bool bIn = b.z >= nearest;
        if (aIn) {
            out[count++] = a;
        }
        if (aIn != bIn) {
            const float t = (nearest - a.z) / (b.z - a.z);
            out[count++] = a + (b - a) * t;
        }
    }
    const float far = CMini3D::farDepth * kFarInset;
    for (int32_t i = 0; i < count; ++i) {
        out[i] = out[i] * (far / out[i].z);
    }
    return count;
}

// The whole view at the nearest depth, then the pane's outline back at the far depth: only there
// can the reflection pass the depth test.
void drawMirrorMask(const CGlass& glass, const CVector& camera, const CMatrix& view) {
    const int32_t fogWas = CMini3D::fogEnabled;
    const int32_t blendWas = CMini3D::getAlphaBlend();
    CMini3D::setRenderFlags(kDepthWritesOnly);
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    deselectTexture(0);
    CMini3D::disableFog();
    CMini3D::setModelPosition(camera);
    CMini3D::pushTransform(view, CVector{0.0f, 0.0f, 0.0f});
    CVector whole[4] = {{-1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {-1.0f, -1.0f, 1.0f}};
    drawMaskPolygon(whole, 4);
    CVector outline[kMaxOutline];
    drawMaskPolygon(outline, paneOutline(glass, camera, view, outline));
    CMini3D::popMatrix();
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::setRenderFlags(kDefaultRenderFlags);
    fogWas != 0 ? CMini3D::enableFog() : CMini3D::disableFog();
    CMini3D::setAlphaBlend(blendWas);
}

void applyLevelFogSwitch() {
    gPortalSet.fogEnabled != 0 ? CMini3D::enableFog() : CMini3D::disableFog();
}

// Render texture 0 at 256 x 256 between two scenes.
void beginTexturePass() {
    CMini3D::endScene();
    beginRenderToTexture(kReflectionTarget);
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kRenderTextureSize), static_cast<float>(kRenderTextureSize));
}

// Back to the frame with the texture on stage 0.
void endTexturePass(const CBraskSet& set) {
    CMini3D::endScene();
    endRenderToTexture();
    CMini3D::beginScene();
    applyFrameView(set);
    selectRenderTexture(kReflectionTarget);
}

void useSetCamera(const CBraskSet& set) {
    CMini3D::setCameraPosition(set.cameraPosition);
    CMini3D::setZoom(set.zoom);
    CMini3D::setCameraMatrix(set.cameraOrientation);
}

}  // namespace

bool isMirrorGlass(const CBraskActor* const glass) {
    const CGlass* const pane = dynamic_cast<const CGlass*>(glass);
    return pane != nullptr && pane->mirrorFlag != 0;
}

bool CBraskSet::renderMirror(CBraskActor* const actor) {
    CGlass* const glass = dynamic_cast<CGlass*>(actor);
    if (glass == nullptr || !(glass->glassSize.x > 0.0f) || !(glass->glassSize.y > 0.0f)) {
        return false;
    }
    SXform toWorld;
    transformFromMatrix(toWorld, glass->position, glass->rotation);
    const SXform toGlass = inverse(toWorld);
    CVector local;
    transformPoint(local, cameraPosition, toGlass);
    if (!(local.z > 0.0f)) {
        return false;
    }
    glass->pushModelMatrix();
    const bool inView = CMini3D::clipBox(glass->box.min, glass->box.max) != 0;
    glass->popModelMatrix();
    if (!inView) {
        return false;
    }

    const CVector savedPosition = cameraPosition;
    const CMatrix savedOrientation = cameraOrientation;
    const CVector savedListener = listenerPoint;
    const int32_t fogWas = CMini3D::fogEnabled;
    const int32_t cullWas = CMini3D::cullMode;
    const int32_t blendWas = CMini3D::getAlphaBlend();

    drawMirrorMask(*glass, cameraPosition, cameraOrientation);

    // Into the glass's frame, its z negated, back to the world.
    const SXform reflection = concatTransforms(concatTransforms(toGlass, mirrorZTransform(0.0f)), toWorld);
    reflectCamera(reflection, cameraPosition, cameraOrientation);
    transformPointInPlace(listenerPoint, reflection);
    mirror = glass;

    applyFrameView(*this);
    CMini3D::setCullMode(kCullClockwise);
    gPortalSet.setViewpoint(&listenerPoint);
    gPortalSet.renderSky();
    gPortalSet.renderRooms();
    getVisibleActors();
    renderVisibleActors();

    cameraPosition = savedPosition;
    cameraOrientation = savedOrientation;
    listenerPoint = savedListener;
    applyFrameView(*this);
    fogWas != 0 ? CMini3D::enableFog() : CMini3D::disableFog();
    CMini3D::setCullMode(cullWas);
    CMini3D::setAlphaBlend(blendWas);
    CMini3D::clear(kMirrorDepthClear);
    glass->drawPane();
    mirror = nullptr;
    return true;
}

void CBraskSet::renderWaterReflection() {
    const int32_t bumpWas = bumpMapFlag;
    bumpMapFlag = 0;
    beginTexturePass();

    const auto channel = [](const int32_t c) { return static_cast<uint32_t>(std::clamp(c, 0, 255)); };
    const uint32_t colourWas = CMini3D::getARGB();
    CMini3D::setARGB(0xFF000000u | channel(gPortalSet.fogColour[0]) << 16 | channel(gPortalSet.fogColour[1]) << 8 |
                     channel(gPortalSet.fogColour[2]));
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    CMini3D::setARGB(colourWas);

    CMini3D::beginScene();
    useSetCamera(*this);
    gPortalSet.applyFog();
    CVector position = cameraPosition;
    CMatrix orientation = cameraOrientation;
    const float level = gWater != nullptr ? gWater->level : gPortalSet.waterLevel;
    reflectCamera(mirrorYTransform(level), position, orientation);
    CMini3D::setCameraPosition(position);
    CMini3D::setCameraMatrix(orientation);
    applyLevelFogSwitch();
    CMini3D::setCullMode(kCullClockwise);
    if (reflectionFlag > 1) {
        gPortalSet.renderRooms();
        if (::strcasecmp(gMission.getCurrentSetName(), "LA_SWAMP") == 0) {
            renderVisibleActors();
        }
    }
    gPortalSet.renderVolumetricFog();
    CMini3D::setCullMode(kCullCounterClockwise);

    endTexturePass(*this);
    bumpMapFlag = bumpWas;
}

void CBraskSet::renderSceneToTexture() {
    beginTexturePass();
    CMini3D::beginScene();
    clearDepthBuffer();
    useSetCamera(*this);
    gPortalSet.applyFog();
    gPortalSet.renderRooms();
    gPortalSet.renderVolumetricFog();
    if (gNumHeroes > 0 && gHeroes[0] != nullptr) {
        gHeroes[0]->render();
    }
    endTexturePass(*this);
}

void CBraskSet::setProjectorFromCamera(const float scale) {
    const float k = CMini3D::projectionScale * scale;
    const float* const r = cameraOrientation.m;
    float m[16] = {k * r[0], k * r[1], r[2], 0.0f, k * r[3], k * r[4], r[5], 0.0f,
                   k * r[6], k * r[7], r[8], 0.0f, 0.0f,     0.0f,     0.0f, 1.0f};
    const CVector& p = cameraPosition;
    for (int32_t j = 0; j < 3; ++j) {
        m[12 + j] = -(p.x * m[j] + p.y * m[4 + j] + p.z * m[8 + j]);
    }
    CMini3D::setTransformW2L(m, 1.0f, 1024.0f);
}
