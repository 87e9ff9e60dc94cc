// Lightning bolts between two points.
#include "core/world/lightning.h"

#include "core/effects/fire.h"
#include "core/effects/particle.h"
#include "core/effects/prelitVertex.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/random.h"
#include "support/vectorChecks.h"

#include <cmath>

namespace {

// The unit vector of v; zero when v has no length.
CVector unitOf(const CVector& v) {
    const float length = v.length();
    // The negated comparison also catches a NaN length, which a plain length <= 0 test would let
    // through to the division.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    return v * (1.0f / length);
}

CVector cross(const CVector& a, const CVector& b) {
    return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

void CFire::addLightningBolt(const CVector& start, const CVector& end, int32_t, const float startHalfWidth,
                             const float endHalfWidth) {
    // Non-finite input is turned away before takeLightning(), so no bolt is taken for it.
    if (!isFinite(start) || !isFinite(end) || !std::isfinite(startHalfWidth) || !std::isfinite(endHalfWidth)) {
        return;
    }
    CLightning& bolt = *takeLightning();
    bolt.start = start;
    bolt.end = end;
    bolt.active = 1;
    bolt.startHalfWidth = startHalfWidth;
    bolt.endHalfWidth = endHalfWidth;
    // update() counts this down by particleFrameStep() and clears active at zero or below, so
    // bolts added together go out at different times.
    bolt.life = randomFloat(0.5f, 1.0f);
}

void CLightning::update() {
    middle = start + (end - start) * 0.5f;
    const CVector along = unitOf(end - start);
    CVector camera;
    CMini3D::getCameraPosition(camera);
    // side is at right angles to both the view line and the bolt. When the bolt points straight at
    // the camera the cross product is zero, unitOf gives zero and the quad has no width.
    const CVector towards = unitOf(middle - camera);
    // The flat quad turns its face to the camera.
    side = unitOf(cross(towards, along));
    life -= particleFrameStep();
    if (life <= 0.0f) {
        active = 0;
    }
}

void CLightning::render() {
    const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(randomFloat(1.0f, 255.0f))) & 0xFFu;
    // A new grey level on each call makes the bolt flicker; g = 0x80 gives 0x808080FF.
    const uint32_t colour = g << 24 | g << 16 | g << 8 | 0xFFu;
    const bool flipU = randomChance(0.5f);
    const bool flipV = randomChance(0.5f);
    const float u0 = flipU ? 1.0f : 0.0f;
    const float u1 = flipU ? 0.0f : 1.0f;
    const float v0 = flipV ? 1.0f : 0.0f;
    const float v1 = flipV ? 0.0f : 1.0f;
    SVertexD3DL vertices[4];
    // The corners run round the quad, so the two triangles share the diagonal 0-2. side is the one
    // left by the last update().
    setPrelitVertex(vertices[0], end + side * endHalfWidth, colour, u0, v0);
    setPrelitVertex(vertices[1], start + side * startHalfWidth, colour, u0, v1);
    setPrelitVertex(vertices[2], start - side * startHalfWidth, colour, u1, v1);
    setPrelitVertex(vertices[3], end - side * endHalfWidth, colour, u1, v0);
    uint16_t indices[6] = {0, 3, 2, 0, 2, 1};
    // The corners are world positions already, so the model offset must be zero.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::disableFog();
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    selectTexture(&CFire::lightningTexture, 0);
    CMini3D::polyList(vertices, 4, indices, 2);
    // The changed states are set back here, or later drawing would stay blended and without fog.
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
    CMini3D::enableFog();
}
