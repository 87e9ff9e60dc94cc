// Drawing meshes: materials, blending, shadow volumes and surface effects.
#include "engine/CSimpleModel.h"

#include "engine/CRenderPacket.h"
#include "support/angles.h"
#include "support/fastroot.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"

#include <cmath>

namespace {

// The surface effects' vertices: the mesh's first-frame positions and normals with new texture
// coordinates, or pre-lit vertices for the highlight.
void* gMeshScratch = nullptr;

float dot(const float* const a, const float* const b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Row i of the current entry's scaled view matrix, as three floats.
const float* viewRow(const SMatrixStackEntry& entry, const int32_t row) {
    // Rows of the scaled matrix are four floats apart; dot reads the first three and so skips the
    // fourth.
    return &entry.scaled[row * 4];
}

}  // namespace

// Keeps an existing buffer on a repeated call. Until this has run, effectSource returns false and
// the surface effects draw nothing.
void initMeshScratch() {
    if (gMeshScratch == nullptr) {
        gMeshScratch = CMini3D::alloc32(kMeshScratchVertices);
    }
}

// Clearing the pointer makes effectSource refuse later effects and lets initMeshScratch allocate
// again.
void killMeshScratch() {
    CMini3D::free32(gMeshScratch);
    gMeshScratch = nullptr;
}

void* getMeshScratch() {
    return gMeshScratch;
}

// The packet takes precedence over the mesh's own arrays when both could be drawn.
void CSimpleModel::render() {
    if (renderPacket != nullptr) {
        renderPacket->render();
        return;
    }
    CMini3D::polyListOptimized(&optimizedMesh, &optimizedState, vertices, vertexCount, faces, faceCount, basis);
}

void CSimpleModel::renderFaces(uint16_t* const triangles, const int32_t count) {
    // A packet mesh keeps its vertices in the packet: the caller's triangles index those.
    if (renderPacket != nullptr) {
        renderPacket->renderTriangles(triangles, count);
        return;
    }
    CMini3D::polyListOptimized(&optimizedMesh, &optimizedState, vertices, vertexCount, triangles, count, basis);
}

// Sets state without drawing. The bump texture goes to stage 1 and is left alone when shaders are
// off or the material has none, so whatever was bound there before stays bound.
void CSimpleModel::setupMaterial() {
    selectTexture(&material.baseTexture, 0);
    CMini3D::setLightConstants(material.lightConstants[0], material.lightConstants[1], material.lightConstants[2]);
    if (shaderSupport != 0 && hasBumpTexture()) {
        selectTexture(&material.bumpTexture, 1);
    }
}

// Draws the mesh once with its base texture, then, for a bump-mapped packet mesh with shader
// support, draws the same packet again blended over the first result. An empty mesh returns before
// any renderer state changes.
void CSimpleModel::renderWithMaterial() {
    if (vertexCount == 0 || faceCount == 0) {
        return;
    }
    // Read before drawing, because the second pass switches blending on and off. When true,
    // blending ends disabled; in the other cases it ends enabled, even if it was off on entry and
    // transparentPass is zero.
    const bool staysOff = material.transparentPass != 0 && CMini3D::getAlphaBlend() == 0;
    selectTexture(&material.baseTexture, 0);
    CMini3D::setLightConstants(material.lightConstants[0], material.lightConstants[1], material.lightConstants[2]);
    render();
    if (shaderSupport != 0 && hasBumpTexture() && renderPacket != nullptr) {
        selectTexture(&material.baseTexture, 0);
        CMini3D::setLightConstants(material.lightConstants[0], material.lightConstants[1],
                                   material.lightConstants[2]);
        selectTexture(&material.bumpTexture, 1);
        selectTexture(&material.glossTexture, 4);
        CMini3D::setAlpha(material.lightConstants[1]);
        CMini3D::enableAlphaBlend();
        // These two settings belong to the second draw alone. They are renderer-wide, so both go
        // back to 0 straight after it; otherwise the next mesh would inherit them.
        CMini3D::setDestBlend(1);
        setMultiTextureBlend(2);
        renderPacket->render();
        CMini3D::setDestBlend(0);
        setMultiTextureBlend(0);
        CMini3D::disableAlphaBlend();
    }
    if (staysOff) {
        CMini3D::disableAlphaBlend();
    } else {
        CMini3D::enableAlphaBlend();
    }
}

void CSimpleModel::renderBlended() {
    selectTexture(&material.baseTexture, 0);
    CMini3D::setLightConstants(material.lightConstants[0], material.lightConstants[1], material.lightConstants[2]);
    // The caller's setting is saved here and put back after the draw. A material with alphaBlend
    // zero does not turn blending off: it is drawn under whatever the caller had set.
    const int32_t wasBlending = CMini3D::getAlphaBlend();
    if (material.alphaBlend != 0) {
        CMini3D::enableAlphaBlend();
    }
    render();
    CMini3D::setAlphaBlend(wasBlending);
}

// Redraws the geometry of blended materials without choosing a texture or light constants, so the
// caller must have set those up.
void CSimpleModel::renderIfBlended() {
    if (material.alphaBlend == 0) {
        return;
    }
    // A packet mesh has no vertex arrays of its own.
    if (renderPacket != nullptr) {
        renderPacket->render();
        return;
    }
    // The optimized entry point is a pointer that can be null; the plain polyList path then draws
    // the same arrays. No basis is passed here, unlike in render.
    if (APIDLLrenderOptimizedMesh != nullptr) {
        CMini3D::polyListOptimized(&optimizedMesh, &optimizedState, vertices, vertexCount, faces, faceCount, nullptr);
    } else {
        CMini3D::polyList(vertices, vertexCount, faces, faceCount);
    }
}

void CSimpleModel::renderShadowVolume() {
    FATAL_ERROR("%s", "CSimpleModel::renderShadowVolume - Has been disabled.  Have a nice day!");
}

// Returns 0 when all eight corners share an outside bit, 1 when some corner has a bit set but none
// is shared, and 2 when no corner has one. With code 1 on four corners and 0 on the others, the
// AND is 0 and the OR is 1, giving 1. A result of 1 does not prove that the box is visible.
int32_t CSimpleModel::classifyBox() const {
    int32_t allCodes = 0xFF;
    int32_t anyCode = 0;
    for (int32_t corner = 0; corner < 8; ++corner) {
        // The three low bits of the index pick minimum or maximum per axis: corner 5 (binary 101)
        // is maximum x, minimum y, maximum z.
        const CVector point{(corner & 1) != 0 ? boundsMax[0] : boundsMin[0],
                            (corner & 2) != 0 ? boundsMax[1] : boundsMin[1],
                            (corner & 4) != 0 ? boundsMax[2] : boundsMin[2]};
        const int32_t code = CMini3D::fogEnabled != 0 ? CMini3D::getClipCodes(point) : CMini3D::getOutcode(point);
        allCodes &= code;
        anyCode |= code;
    }
    if (allCodes != 0) {
        return 0;
    }
    return anyCode != 0 ? 1 : 2;
}

// The vertices and faces an effect works from: the first frame's, or a packet mesh's packet's,
// which holds them in its place. False when the effect draws nothing.
bool CSimpleModel::effectSource(const char* const tooMany, SEffectSource& source) {
    if (material.alphaBlend == 0 || gMeshScratch == nullptr) {
        return false;
    }
    if (renderPacket != nullptr) {
        // Pre-lit and bone packets have no normals to reflect.
        source = SEffectSource{renderPacket->getPlainVertices(), renderPacket->vertexCount, renderPacket->faces,
                               renderPacket->faceCount};
    } else {
        source = SEffectSource{vertices, vertexCount, faces, faceCount};
    }
    if (source.vertices == nullptr) {
        return false;
    }
    // The effects write one scratch vertex per source vertex without further checks, so the count
    // has to be tested against the buffer's capacity here.
    if (source.vertexCount > kMeshScratchVertices) {
        FATAL_ERROR("%s", tooMany);
    }
    return true;
}

// Fakes a reflection by mirroring one eye direction, shared by the whole mesh, about each vertex
// normal and turning the result into texture coordinates.
void CSimpleModel::envMap() {
    constexpr const char* kTooMany = "CSimpleModel::envMap - Too many vertices";
    SEffectSource source;
    if (!effectSource(kTooMany, source)) {
        return;
    }
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    CVector e;
    CMini3D::getEyeOffset(e);
    // A zero eye offset would divide by zero. It gives a zero direction instead, which puts every
    // vertex at texture coordinate (0.5, 0.5).
    const float length = squareRoot(e.x * e.x + e.y * e.y + e.z * e.z);
    const float eye[3] = {length > 0.0f ? e.x / length : 0.0f, length > 0.0f ? e.y / length : 0.0f,
                          length > 0.0f ? e.z / length : 0.0f};
    SVertex* const out = static_cast<SVertex*>(gMeshScratch);
    for (int32_t i = 0; i < source.vertexCount; ++i) {
        const SVertex& v = source.vertices[i];
        const float normal[3] = {v.nx, v.ny, v.nz};
        // Mirror formula r = 2(n.e)n - e. For normal (0,0,1) and eye (1,0,0), d is 0 and r is
        // (-1,0,0); with the eye along the normal, r equals the eye.
        const float d = 2.0f * dot(normal, eye);
        const float r[3] = {normal[0] * d - eye[0], normal[1] * d - eye[1], normal[2] * d - eye[2]};
        out[i] = SVertex{v.x, v.y, v.z, v.nx, v.ny, v.nz, 0.5f + 0.5f * dot(r, viewRow(entry, 0)),
                         0.5f + 0.5f * dot(r, viewRow(entry, 2))};
    }
    CMini3D::polyList(out, source.vertexCount, source.faces, source.faceCount);
}

// Unlike envMap, this takes a separate view direction for each vertex, running from the eye to the
// vertex, so the coordinates also shift across a flat surface.
void CSimpleModel::glossMap() {
    constexpr const char* kTooMany = "CSimpleModel::glossMap - Too many vertices";
    SEffectSource source;
    if (!effectSource(kTooMany, source)) {
        return;
    }
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    CVector e;
    CMini3D::getEyeOffset(e);
    SVertex* const out = static_cast<SVertex*>(gMeshScratch);
    for (int32_t i = 0; i < source.vertexCount; ++i) {
        const SVertex& v = source.vertices[i];
        const float normal[3] = {v.nx, v.ny, v.nz};
        float view[3] = {v.x - e.x, v.y - e.y, v.z - e.z};
        const float k = approximateInverseSquareRoot(dot(view, view));
        view[0] *= k;
        view[1] *= k;
        view[2] *= k;
        const float d = 2.0f * dot(view, normal);
        const float r[3] = {normal[0] * d - view[0], normal[1] * d - view[1], normal[2] * d - view[2]};
        // These reduce to 0.5 - 0.5 * row 0 and 0.5 + 0.5 * row 1, so the first axis is flipped: a
        // dot product of 1 gives 0 for the first coordinate and 1 for the second.
        out[i] = SVertex{v.x, v.y, v.z, v.nx, v.ny, v.nz, 1.0f - 0.5f * (dot(r, viewRow(entry, 0)) + 1.0f),
                         1.0f - 0.5f * (1.0f - dot(r, viewRow(entry, 1)))};
    }
    CMini3D::polyList(out, source.vertexCount, source.faces, source.faceCount);
}

void CSimpleModel::glossHighlight() {
    constexpr const char* kTooMany = "CSimpleModel::glossMap - Too many vertices";
    SEffectSource source;
    if (!effectSource(kTooMany, source)) {
        return;
    }
    const SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    const float* const light = entry.lights[0];
    // Fog is sampled once, at the model's origin, and dims the whole mesh evenly.
    const float fog = CMini3D::getFogAmount(CVector{0.0f, 0.0f, 0.0f});
    // Peak brightness: a light of length 1 gives 63 without fog and 31.5 with a fog amount of 0.5.
    // Below 0.05 the colours would round to black, so the draw is skipped.
    const float k = std::sqrt(dot(light, light)) * 63.0f * (1.0f - fog);
    if (k < 0.05f) {
        return;
    }
    CVector e;
    CMini3D::getEyeOffset(e);
    SVertexD3DL* const out = static_cast<SVertexD3DL*>(gMeshScratch);
    for (int32_t i = 0; i < source.vertexCount; ++i) {
        const SVertex& v = source.vertices[i];
        const float normal[3] = {v.nx, v.ny, v.nz};
        uint32_t colour = 0xFF000000u;
        // The light vector points the way the light travels, so a negative product means the
        // surface faces it. The other vertices stay opaque black.
        if (dot(normal, light) < 0.0f) {
            float view[3] = {v.x - e.x, v.y - e.y, v.z - e.z};
            const float viewScale = approximateInverseSquareRoot(dot(view, view));
            float half[3] = {light[0] + view[0] * viewScale, light[1] + view[1] * viewScale,
                             light[2] + view[2] * viewScale};
            const float halfScale = approximateInverseSquareRoot(dot(half, half));
            half[0] *= halfScale;
            half[1] *= halfScale;
            half[2] *= halfScale;
            const float s = dot(half, normal);
            if (s < 0.0f) {
                // The sixth power narrows the highlight: with k at 63, s = -1 gives 63
                // (0xFF3F3F3F) and s = -0.5 gives about 0.98, rounded to 1. The cap at 255 stops
                // one channel from carrying into the next when multiplied by 0x010101.
                const float s2 = s * s;
                const float intensity = std::min(k * std::fabs(s2 * s2 * s2), 255.0f);
                colour = 0xFF000000u + static_cast<uint32_t>(std::lround(intensity)) * 0x010101u;
            }
        }
        out[i] = SVertexD3DL{v.x, v.y, v.z, 0, colour, 0, 0.5f, 0.5f};
    }
    CMini3D::polyList(out, source.vertexCount, source.faces, source.faceCount);
}

void CSimpleModel::glossProject(const float scale) {
    constexpr const char* kTooMany = "CSimpleModel::glossMap - Too many vertices";
    SEffectSource source;
    if (!effectSource(kTooMany, source)) {
        return;
    }
    const float* const light = CMini3D::getMatrixEntry()->lights[0];
    CVector angles;
    directionToAngles(angles, CVector{light[0], light[1], light[2]});
    CMatrix m;
    m.setAngles(angles);
    // Two matrix columns, built from the first light's direction, become the texture axes. The
    // model origin lands on 0.5, and with scale 10 a vertex 5 units along an axis gets 1.0. The
    // scale must not be zero.
    const float column0[3] = {m.m[0] / scale, m.m[3] / scale, m.m[6] / scale};
    const float column1[3] = {m.m[1] / scale, m.m[4] / scale, m.m[7] / scale};
    SVertex* const out = static_cast<SVertex*>(gMeshScratch);
    for (int32_t i = 0; i < source.vertexCount; ++i) {
        const SVertex& v = source.vertices[i];
        const float position[3] = {v.x, v.y, v.z};
        out[i] = SVertex{v.x, v.y, v.z, v.nx, v.ny, v.nz, 0.5f + dot(position, column0), 0.5f + dot(position, column1)};
    }
    // Blending is off on return whatever it was on entry; the early return above leaves it
    // untouched.
    CMini3D::enableAlphaBlend();
    CMini3D::setDestBlend(1);
    CMini3D::polyList(out, source.vertexCount, source.faces, source.faceCount);
    CMini3D::setDestBlend(0);
    CMini3D::disableAlphaBlend();
}
