// Thin strands drawn as two crossed camera-facing quads, for chain links and rope ladders.
#include "core/props/crossedStrip.h"

#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/CMatrix.h"

namespace {

// Texture coordinates stay 1/32 inside both ends of the 0 to 1 range, so filtering at a strand's
// edge does not reach the texture's border.
constexpr float kNearUV = 0.03125f;
constexpr float kFarUV = 0.96875f;

}  // namespace

void crossedStripAxes(const float scale, CVector& side, CVector& up) {
    CVector cameraAngles;
    CMini3D::getCameraAngles(cameraAngles);
    // Roll is dropped before the frame is built, so the strand's axes do not tilt when the camera
    // rolls.
    cameraAngles.z = 0.0f;
    CMatrix frame;
    frame.setAngles(cameraAngles);
    side = CVector{frame.m[0], frame.m[3], frame.m[6]} * scale;
    up = CVector{frame.m[1], frame.m[4], frame.m[7]} * scale;
}

void writeCrossedStripVertices(SVertex* const out, const CVector& a, const CVector& b, const CVector& side,
                               const CVector& up, const CVector& normal) {
    const CVector points[kCrossedStripVertices] = {a + up, a - up, a + side, a - side,
                                                   b + up, b - up, b + side, b - side};
    const float uv[kCrossedStripVertices][2] = {{kNearUV, kNearUV}, {kNearUV, kFarUV}, {kNearUV, kNearUV},
                                                {kNearUV, kFarUV},  {kFarUV, kNearUV}, {kFarUV, kFarUV},
                                                {kFarUV, kNearUV},  {kFarUV, kFarUV}};
    for (int32_t i = 0; i < kCrossedStripVertices; ++i) {
        out[i] = SVertex{points[i].x, points[i].y, points[i].z, normal.x, normal.y, normal.z, uv[i][0], uv[i][1]};
    }
}

void writeCrossedStripIndices(uint16_t* const out, const uint16_t first) {
    // Vertices 0, 1, 5, 4 form the quad across up and 2, 3, 7, 6 the one across side. With first =
    // 8 the first triangle is 8, 9, 13; first + 7 must fit in 16 bits or the cast wraps.
    constexpr uint16_t kTriangles[kCrossedStripIndices] = {0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6};
    for (int32_t i = 0; i < kCrossedStripIndices; ++i) {
        out[i] = static_cast<uint16_t>(first + kTriangles[i]);
    }
}
