// The software path of the 3D layer: transform into the scaled view space, lighting, fog, outcodes,
// clipping against the view volume, and the hand-over of screen-space triangles to the rasteriser
// or to a back end without its own transform.

#include "engine/CMini3D_software.h"

#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/rasterBands.h"
#include "support/convert.h"
#include "support/fatal.h"
#include "wincore/rendererBinding.h"

#include <cmath>
#include <cstring>

namespace {

// Outcode bits, one per plane, so they can be combined. A bit shared by every vertex of a
// primitive means it lies wholly beyond that plane, and an OR of zero means that no vertex needs
// clipping.
constexpr int32_t kOutRight = 1;
constexpr int32_t kOutLeft = 2;
constexpr int32_t kOutTop = 4;
constexpr int32_t kOutBottom = 8;
constexpr int32_t kOutNear = 16;

// The clip stages in their order, each against one plane.
constexpr int32_t kStageRight = 0;
// The stage number also picks the buffers: stage k reads gPolygons[k] and writes gPolygons[k + 1],
// so the numbers must stay consecutive from 0 and below kClipStages.
constexpr int32_t kStageLeft = 1;
constexpr int32_t kStageTop = 2;
constexpr int32_t kStageBottom = 3;
constexpr int32_t kStageNear = 4;
constexpr int32_t kClipStages = 5;
constexpr int32_t kPolygonBufferSize = 32;
// Each stage adds at most one vertex.
constexpr int32_t kMaxClipInput = kPolygonBufferSize - kClipStages;
// The orthographic near plane.
constexpr float kOrthographicNear = 1.0f;
constexpr float kByteToUnit = 1.0f / 255.0f;

// Buffer 0 holds the polygon to clip, buffer k the output of stage k.
SWorkVertex gPolygons[kClipStages + 1][kPolygonBufferSize];

// The clipped-triangle batch. Its vertices have their own room, so that appending behind a list of
// nearly 10000 vertices never runs past the working list.
alignas(64) SWorkVertex gBatchVertices[kWorkingListSize];
// The indices are 16 bits wide, so a slot number in gBatchVertices must fit in a uint16_t.
uint16_t gBatchIndices[kWorkingListSize];
// The next free vertex slot, which is also the first index value of the next triangle. It grows by
// three together with gBatchIndexCount, and both go back to zero together.
int32_t gBatchAppended = 0;
int32_t gBatchIndexCount = 0;

const SMatrixStackEntry& currentEntry() {
    return CMini3D::matrixStack[CMini3D::matrixDepth];
}

// 1/z and the screen position of a vertex inside the view volume.
void projectInside(SWorkVertex& v, const bool orthographic) {
    // The depth must not be zero here. Callers project after the outcode test or after the clip
    // stages, which keep vertices on the visible side of the near plane.
    v.invZ = 1.0f / v.z;
    // Orthographic view coordinates are already in screen units, so they are only shifted to the
    // centre. Y is subtracted because it points up in view space and down on the screen.
    if (orthographic) {
        v.sx = CMini3D::viewportCentreX + v.x;
        v.sy = CMini3D::viewportCentreY - v.y;
        return;
    }
    // With a centre of 320 and a half width of 320, x = 5 at z = 10 lands on 320 + 320 * 5 / 10 =
    // 480. The half height is stored negated, which turns the y axis over without a separate
    // subtraction.
    v.sx = CMini3D::viewportCentreX + CMini3D::viewportHalfWidth * v.x / v.z;
    v.sy = CMini3D::viewportCentreY + CMini3D::viewportNegHalfHeight * v.y / v.z;
}

// How far inside a stage's plane the vertex lies (negative or zero beyond it).
float insideDistance(const int32_t stage, const bool orthographic, const SWorkVertex& v) {
    const float halfWidth = CMini3D::viewportHalfWidth;
    // The stored value is negative for the projection's sake; the plane tests need the positive
    // extent.
    const float halfHeight = -CMini3D::viewportNegHalfHeight;
    switch (stage) {
    case kStageRight:
        // In perspective the view space is scaled so that the side planes are x = z, x = -z, y = z
        // and y = -z. A vertex with x = 3 at z = 2 is therefore at distance -1 from the right
        // plane.
        return orthographic ? halfWidth - v.x : v.z - v.x;
    case kStageLeft:
        return orthographic ? halfWidth + v.x : v.z + v.x;
    case kStageTop:
        return orthographic ? halfHeight - v.y : v.z - v.y;
    case kStageBottom:
        return orthographic ? halfHeight + v.y : v.z + v.y;
    default:
        return orthographic ? v.z - kOrthographicNear : v.z - CMini3D::nearDepth;
    }
}

// A vertex on a side plane counts as outside; on the perspective near plane as inside.
bool isOutside(const int32_t stage, const bool orthographic, const float distance) {
    // Whichever way zero is counted, an inside and an outside vertex never have equal distances,
    // so the division in intersect cannot be by zero.
    return stage == kStageNear && !orthographic ? distance < 0.0f : distance <= 0.0f;
}

// Sets the clipped coordinate to the plane's exact value, so that rounding in the interpolation
// leaves no vertex slightly beyond it. The perspective side planes depend on v.z, which must hold
// its interpolated value before this call.
void placeOnPlane(const int32_t stage, const bool orthographic, SWorkVertex& v) {
    const float halfWidth = CMini3D::viewportHalfWidth;
    const float halfHeight = -CMini3D::viewportNegHalfHeight;
    switch (stage) {
    case kStageRight:
        v.x = orthographic ? halfWidth : v.z;
        break;
    case kStageLeft:
        v.x = orthographic ? -halfWidth : -v.z;
        break;
    case kStageTop:
        v.y = orthographic ? halfHeight : v.z;
        break;
    case kStageBottom:
        v.y = orthographic ? -halfHeight : -v.z;
        break;
    default:
        v.z = orthographic ? kOrthographicNear : CMini3D::nearDepth;
        break;
    }
}

float lerp(const float from, const float to, const float t) {
    return from + (to - from) * t;
}

// The point where the edge from the inside vertex toward the outside one meets the stage's plane.
SWorkVertex intersect(const int32_t stage, const bool orthographic, const SWorkVertex& in, const float inDistance,
                      const SWorkVertex& out, const float outDistance) {
    // The inside distance is zero or more and the outside one zero or less, so t runs from 0 at
    // the inside vertex to 1 at the outside one. Distances 2 and -2 give 2 / 4 = 0.5, the middle
    // of the edge.
    const float t = inDistance / (inDistance - outDistance);
    // Starting from a copy gives the fields not interpolated below the inside vertex's values. Its
    // outcode and screen position are copied too and do not describe the new point; clipStages
    // projects the survivors afterwards.
    SWorkVertex v = in;
    v.x = lerp(in.x, out.x, t);
    v.y = lerp(in.y, out.y, t);
    v.z = lerp(in.z, out.z, t);
    placeOnPlane(stage, orthographic, v);
    // In buffer mode only the position is interpolated; colour, texture coordinates and fog stay
    // those of the inside vertex.
    if (CMini3D::bufferMode != 0) {
        return v;
    }
    v.u = lerp(in.u, out.u, t);
    v.v = lerp(in.v, out.v, t);
    v.blue = lerp(in.blue, out.blue, t);
    v.green = lerp(in.green, out.green, t);
    v.red = lerp(in.red, out.red, t);
    v.alpha = lerp(in.alpha, out.alpha, t);
    v.fog = lerp(in.fog, out.fog, t);
    if (!orthographic) {
        v.q = lerp(in.q, out.q, t);
        v.spare = lerp(in.spare, out.spare, t);
    }
    return v;
}

// Runs the five stages over polygon buffer 0 (count vertices); the vertex count of the last
// buffer, or 0 once a stage leaves fewer than 3. The survivors get 1/z and their screen position.
int32_t clipStages(const int32_t count, const bool orthographic) {
    int32_t n = count;
    for (int32_t stage = 0; stage < kClipStages; ++stage) {
        const SWorkVertex* const in = gPolygons[stage];
        SWorkVertex* const out = gPolygons[stage + 1];
        int32_t m = 0;
        for (int32_t i = 0; i < n; ++i) {
            const SWorkVertex& a = in[i];
            // The last vertex is paired with the first, which closes the polygon.
            const SWorkVertex& b = in[i + 1 < n ? i + 1 : 0];
            const float da = insideDistance(stage, orthographic, a);
            const float db = insideDistance(stage, orthographic, b);
            const bool aOut = isOutside(stage, orthographic, da);
            const bool bOut = isOutside(stage, orthographic, db);
            // Each edge writes its start vertex if inside, then the crossing point if its ends
            // differ. For A and C inside and B outside, the edges AB, BC and CA give A, the AB
            // crossing, the BC crossing and C: a triangle becomes a quadrilateral in the same
            // winding.
            if (!aOut) {
                out[m++] = a;
            }
            if (aOut != bOut) {
                // The inside vertex is passed first whichever way the edge runs. Two triangles
                // sharing an edge in opposite directions thus compute the same crossing from the
                // same operands, and no gap opens between them.
                out[m++] = aOut ? intersect(stage, orthographic, b, db, a, da)
                                : intersect(stage, orthographic, a, da, b, db);
            }
        }
        if (m < 3) {
            return 0;
        }
        n = m;
    }
    // Projection waits until all stages are done, because every crossing made on the way has only
    // a view-space position. This also recomputes the values of vertices that were never clipped.
    for (int32_t i = 0; i < n; ++i) {
        projectInside(gPolygons[kClipStages][i], orthographic);
    }
    return n;
}

// Splits a colour with alpha in the top byte, then red, green and blue, into floats from 0 to 1.
// 0x80FF0000 gives alpha 128 / 255, about 0.5, red 1, and green and blue 0.
void unpackColour(const uint32_t colour, SWorkVertex& v) {
    v.blue = static_cast<float>(colour & 255) * kByteToUnit;
    v.green = static_cast<float>((colour >> 8) & 255) * kByteToUnit;
    v.red = static_cast<float>((colour >> 16) & 255) * kByteToUnit;
    v.alpha = static_cast<float>(colour >> 24) * kByteToUnit;
}

// The indices are unsigned, so the upper bound is the only one to test.
bool isTriangleWithin(const uint16_t* const triangle, const int32_t count) {
    return triangle[0] < count && triangle[1] < count && triangle[2] < count;
}

// The size is checked before the list is used. The list is shared by the polyList overloads, each
// of which fills it from entry 0, so its contents last only until the next call.
SWorkVertex* prepareWorkingList(const int32_t count) {
    mini3dSoftware::checkListSize(count);
    CMini3D::allocVertexList();
    return CMini3D::workingList;
}

// The first triangle's vertices in index order, then the first vertex it does not use.
bool orderQuadrilateral(const SWorkVertex* const list, const uint16_t* const indices, SWorkVertex* const quad) {
    if (!isTriangleWithin(indices, 4)) {
        return false;
    }
    bool used[4] = {false, false, false, false};
    // Copying in index order keeps the first triangle's winding. Indices 0, 1, 2 leave entry 3
    // unused, and the polygon becomes 0, 1, 2, 3.
    for (int32_t k = 0; k < 3; ++k) {
        quad[k] = list[indices[k]];
        used[indices[k]] = true;
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (!used[i]) {
            quad[3] = list[i];
            return true;
        }
    }
    return false;
}

// All four bounds are inclusive: a pixel on clipRight or clipBottom is still drawn.
bool isInsideClipRect(const int32_t x, const int32_t y) {
    return x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom;
}

void plotPoint(const float sx, const float sy) {
    const int32_t x = truncateToInt32(sx);
    const int32_t y = truncateToInt32(sy);
    if (isInsideClipRect(x, y)) {
        putPixel(x, y);
    }
}

// Moves the end a of a segment that lies beyond a side plane onto it, from the other end b. False
// when both ends lie beyond the plane.
bool clipLineEnd(const int32_t stage, SWorkVertex& a, const SWorkVertex& b) {
    const float da = insideDistance(stage, false, a);
    // Unlike the polygon stages, a point exactly on the plane counts as inside here. After one end
    // has been moved onto the plane, it therefore passes when it serves as the reference for the
    // other end.
    if (da >= 0.0f) {
        return true;
    }
    const float db = insideDistance(stage, false, b);
    if (db < 0.0f) {
        return false;
    }
    // With a at x = 3 and b at x = 1, both at z = 2, the right plane gives da = -1 and db = 1, so
    // t = 0.5 and a moves to x = 2.
    a = intersect(stage, false, b, db, a, da);
    return true;
}

// The test for a positive z keeps projectLineEnd from dividing by zero. A segment from (0, 0, 1)
// to (0, 0, -1) is cut at z = 0 by the side planes and is rejected here.
bool isWithinSides(const SWorkVertex& v) {
    return std::fabs(v.x) <= v.z && std::fabs(v.y) <= v.z && v.z > 0.0f;
}

void projectLineEnd(const SWorkVertex& w, const SVertexD3DL& source, SVertexD3DTL& out) {
    const float invZ = 1.0f / w.z;
    const float sx = CMini3D::viewportCentreX + CMini3D::viewportHalfWidth * w.x / w.z;
    const float sy = CMini3D::viewportCentreY + CMini3D::viewportNegHalfHeight * w.y / w.z;
    // An end clipped to the right plane projects to the centre plus the half width, the edge
    // itself. The limit draws it back to viewportRight - 1, and the same is done at the bottom.
    out.sx = sx < CMini3D::viewportRight - 1.0f ? sx : CMini3D::viewportRight - 1.0f;
    out.sy = sy < CMini3D::viewportBottom - 1.0f ? sy : CMini3D::viewportBottom - 1.0f;
    out.z = w.z;
    out.rhw = invZ;
    // Colour and texture coordinates come from the source vertex even when the end was clipped;
    // they are not interpolated along the segment.
    out.color = source.color;
    out.specular = source.specular;
    out.u = source.u;
    out.v = source.v;
}

// One segment of a model-space strip, its ends transformed.
void drawModelSegment(SWorkVertex a, SWorkVertex b, const SVertexD3DL& sourceA, const SVertexD3DL& sourceB,
                      const int32_t flags) {
    // The ends are taken by value, so clipping changes copies only, and lineList can still use the
    // unclipped end as the start of the next segment.
    if ((a.outcode & b.outcode) != 0) {
        return;
    }
    if ((a.outcode | b.outcode) != 0) {
        for (const int32_t stage : {kStageRight, kStageLeft, kStageTop, kStageBottom}) {
            if (!clipLineEnd(stage, a, b) || !clipLineEnd(stage, b, a)) {
                return;
            }
        }
        // The near plane is not clipped: a segment reaching behind it is not drawn.
        if (!isWithinSides(a) || !isWithinSides(b)) {
            return;
        }
    }
    SVertexD3DTL segment[2];
    projectLineEnd(a, sourceA, segment[0]);
    projectLineEnd(b, sourceB, segment[1]);
    mini3dSoftware::drawSegment(segment, flags);
}

}  // namespace

void mini3dSoftware::checkListSize(const int32_t count) {
    if (count > kWorkingListSize) {
        FATAL_ERROR("CMini3D::polyList - Too many verticies : %d", count);
    }
}

// Transforms, lights and fogs each vertex into the working list, then hands the list to
// drawTriangles with the outcodes of all vertices ORed together. A result of zero lets the whole
// list skip clipping.
void mini3dSoftware::polyList(const SVertex* const vertices, const int32_t count, uint16_t* const indices,
                              const int32_t triangles) {
    SWorkVertex* const list = prepareWorkingList(count);
    int32_t outcodes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const SVertex& source = vertices[i];
        SWorkVertex& w = list[i];
        CMini3D::transformVertex(&source.x, &w);
        w.u = source.u;
        w.v = source.v;
        float colour[4];
        CMini3D::lightVertex(&source, colour);
        w.blue = colour[0];
        w.green = colour[1];
        w.red = colour[2];
        w.alpha = colour[3];
        // Fog depends on the view depth, so this must come after transformVertex has set w.z.
        CMini3D::fogVertex(&w);
        w.q = 0.0f;
        w.spare = 0.0f;
        outcodes |= w.outcode;
    }
    CMini3D::drawTriangles(list, count, indices, triangles, outcodes);
}

// Same path as for SVertex, but the colour comes with the vertex, so neither the normals nor the
// lights are used.
void mini3dSoftware::polyList(const SVertexD3DL* const vertices, const int32_t count, uint16_t* const indices,
                              const int32_t triangles) {
    SWorkVertex* const list = prepareWorkingList(count);
    int32_t outcodes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const SVertexD3DL& source = vertices[i];
        SWorkVertex& w = list[i];
        CMini3D::transformVertex(&source.x, &w);
        unpackColour(source.color, w);
        w.u = source.u;
        w.v = source.v;
        CMini3D::fogVertex(&w);
        w.q = 0.0f;
        w.spare = 0.0f;
        outcodes |= w.outcode;
    }
    CMini3D::drawTriangles(list, count, indices, triangles, outcodes);
}

void mini3dSoftware::polyList(const SVertexD3DTL* const vertices, const int32_t count, uint16_t* const indices,
                              const int32_t triangles) {
    SWorkVertex* const list = prepareWorkingList(count);
    int32_t outcodes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const SVertexD3DTL& source = vertices[i];
        SWorkVertex& w = list[i];
        // The screen position is carried back into view space so that the same clipping applies.
        const float sx = source.sx * CMini3D::screenScale;
        const float sy = source.sy * CMini3D::screenScale;
        w.z = source.z;
        // Undoes the perspective projection. With a centre and half width of 320, sx = 480 at z =
        // 10 gives x = 160 * 10 / 320 = 5, which projects back to 480.
        w.x = (sx - CMini3D::viewportCentreX) * w.z / CMini3D::viewportHalfWidth;
        w.y = (sy - CMini3D::viewportCentreY) * w.z / CMini3D::viewportNegHalfHeight;
        // The supplied reciprocal is kept for vertices that are not clipped; projectInside
        // replaces it with 1 / z for those that pass through the clip stages.
        w.invZ = source.rhw;
        w.outcode = (w.x > w.z ? kOutRight : 0) | (w.x < -w.z ? kOutLeft : 0) | (w.y > w.z ? kOutTop : 0) |
                    (w.y < -w.z ? kOutBottom : 0) | (w.z <= 0.0f ? kOutNear : 0);
        w.sx = sx;
        w.sy = sy;
        unpackColour(source.color, w);
        w.u = source.u;
        w.v = source.v;
        w.fog = 0.0f;
        w.q = 0.0f;
        w.spare = 0.0f;
        outcodes |= w.outcode;
    }
    SWorkVertex quad[4];
    // Without hardware, four vertices forming two triangles are drawn as one polygon instead of
    // two triangles. The other cases, including a first triangle with an index above 3, go on to
    // drawTriangles.
    if (count == 4 && triangles == 2 && hardwareActive == 0 && orderQuadrilateral(list, indices, quad)) {
        if (outcodes == 0) {
            CMini3D::rasterPolygon(quad, 4);
        } else {
            CMini3D::clipPolygon(quad, 4);
        }
        return;
    }
    CMini3D::drawTriangles(list, count, indices, triangles, outcodes);
}

void mini3dSoftware::lineList(const SVertexD3DL* const vertices, const int32_t count, const int32_t flags) {
    // The first vertex is read before the loop, so an empty list must leave here; a single vertex
    // makes no segment.
    if (count < 2) {
        return;
    }
    SWorkVertex start;
    CMini3D::transformVertex(&vertices[0].x, &start);
    for (int32_t i = 0; i + 1 < count; ++i) {
        SWorkVertex end;
        CMini3D::transformVertex(&vertices[i + 1].x, &end);
        drawModelSegment(start, end, vertices[i], vertices[i + 1], flags);
        // Carries the transformed end over, so each vertex of the strip is transformed once.
        start = end;
    }
}

void mini3dSoftware::lineList(const SVertexD3DTL* const vertices, const int32_t count) {
    if (hardwareActive != 0) {
        return;
    }
    for (int32_t i = 0; i + 1 < count; ++i) {
        // Each segment takes the colour of its first vertex, used directly as the current colour
        // index; the last vertex's colour is not used.
        currentColorIndex = static_cast<int32_t>(vertices[i].color);
        drawClippedLine(truncateToInt32(vertices[i].sx), truncateToInt32(vertices[i].sy),
                        truncateToInt32(vertices[i + 1].sx), truncateToInt32(vertices[i + 1].sy));
    }
}

void mini3dSoftware::dotList(const SVertexD3DL* const vertices, const int32_t count, const int32_t flags) {
    for (int32_t i = 0; i < count; ++i) {
        const SVertexD3DL& source = vertices[i];
        SWorkVertex w;
        CMini3D::transformVertex(&source.x, &w);
        // transformVertex fills in the screen position and 1/z only for a zero outcode, so the
        // fields read below are valid only past this test.
        if (w.outcode != 0) {
            continue;
        }
        const SVertexD3DTL point = {w.sx, w.sy, w.z, w.invZ, source.color, source.specular, source.u, source.v};
        if (isActive(APIDLLdotListD3DTL)) {
            APIDLLdotListD3DTL(&point, 1, flags);
        } else if (hardwareActive == 0) {
            currentColorIndex = static_cast<int32_t>(source.color);
            plotPoint(point.sx, point.sy);
        }
    }
}

void mini3dSoftware::dotList(const SVertexD3DTL* const vertices, const int32_t count) {
    if (hardwareActive != 0) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        plotPoint(vertices[i].sx, vertices[i].sy);
    }
}

void mini3dSoftware::drawSegment(const SVertexD3DTL* const segment, const int32_t flags) {
    // A back end's line function takes precedence. Without one, the software line is drawn only
    // when no hardware is active.
    if (isActive(APIDLLlineListD3DTL)) {
        APIDLLlineListD3DTL(segment, 2, flags);
        return;
    }
    if (hardwareActive != 0) {
        return;
    }
    currentColorIndex = static_cast<int32_t>(segment[0].color);
    drawClippedLine(truncateToInt32(segment[0].sx), truncateToInt32(segment[0].sy), truncateToInt32(segment[1].sx),
                    truncateToInt32(segment[1].sy));
}

void CMini3D::transformVertex(const float* const position, SWorkVertex* const out) {
    const SMatrixStackEntry& entry = currentEntry();
    // The eye is subtracted first, then the offset is multiplied as a row vector by the rotation,
    // so each output axis is one column of the matrix.
    const float dx = position[0] - entry.eye[0];
    const float dy = position[1] - entry.eye[1];
    const float dz = position[2] - entry.eye[2];
    const float x = dx * entry.rotation(0, 0) + dy * entry.rotation(1, 0) + dz * entry.rotation(2, 0);
    const float y = dx * entry.rotation(0, 1) + dy * entry.rotation(1, 1) + dz * entry.rotation(2, 1);
    const float z = dx * entry.rotation(0, 2) + dy * entry.rotation(1, 2) + dz * entry.rotation(2, 2);
    out->x = x;
    out->y = y;
    out->z = z;
    if (orthographic != 0) {
        const float halfHeight = -viewportNegHalfHeight;
        out->outcode = (x > viewportHalfWidth ? kOutRight : 0) | (x < -viewportHalfWidth ? kOutLeft : 0) |
                       (y > halfHeight ? kOutTop : 0) | (y < -halfHeight ? kOutBottom : 0) |
                       (z < nearDepth ? kOutNear : 0);
    } else {
        // Using |z| keeps a vertex behind the eye from being marked beyond opposite sides at once:
        // x = 3 at z = -5 gets only the near bit. A side bit that is set still means the vertex is
        // beyond that plane, so rejection on shared bits holds.
        const float a = std::fabs(z);
        out->outcode = (x > a ? kOutRight : 0) | (x < -a ? kOutLeft : 0) | (y > a ? kOutTop : 0) |
                       (y < -a ? kOutBottom : 0) | (z <= nearDepth ? kOutNear : 0);
    }
    // For any other outcode the screen position and 1/z are left unwritten, and the vertex must go
    // through clipping before they are read.
    if (out->outcode == 0) {
        projectInside(*out, orthographic != 0);
    }
}

void CMini3D::drawTriangles(SWorkVertex* const list, const int32_t count, uint16_t* const indices,
                            const int32_t triangles, const int32_t outcodes) {
    // Must run before clipping, so that intersect interpolates the projected coordinates instead
    // of the ones the caller supplied.
    if ((spanFlags & kRenderProjectedTexture) != 0) {
        projectTexCoords(list, count);
    }
    if (triangles <= 0 || count <= 0) {
        return;
    }
    if (outcodes == 0) {
        if (!isActive(APIDLLpolyListTL)) {
            rasterTriangleList(list, count, indices, triangles);
            return;
        }
        if (triangleIndicesWithin(indices, triangles, count)) {
            APIDLLpolyListTL(list, count, indices, triangles, spanFlags);
            return;
        }
        // Indices past the vertices never reach the back end: the others go through the batch.
    }
    beginTriangleBatch(count);
    for (int32_t t = 0; t < triangles; ++t) {
        const uint16_t* const triangle = indices + static_cast<size_t>(t) * 3;
        // A triangle with an index at or past count is skipped, and the rest are still drawn.
        if (isTriangleWithin(triangle, count)) {
            clipTriangle(&list[triangle[0]], &list[triangle[1]], &list[triangle[2]]);
        }
    }
    // Sends the triangles still waiting in the batch; the next beginTriangleBatch would discard
    // them.
    flushTriangles();
}

void CMini3D::clipTriangle(SWorkVertex* const a, SWorkVertex* const b, SWorkVertex* const c) {
    if ((a->outcode & b->outcode & c->outcode) != 0) {
        return;
    }
    if ((a->outcode | b->outcode | c->outcode) == 0) {
        emitTriangle(a, b, c);
        return;
    }
    gPolygons[0][0] = *a;
    gPolygons[0][1] = *b;
    gPolygons[0][2] = *c;
    const int32_t n = clipStages(3, orthographic != 0);
    SWorkVertex* const v = gPolygons[kClipStages];
    // The clipped polygon is convex, so a fan from its first vertex covers it. Five vertices give
    // (0, 1, 2), (0, 2, 3) and (0, 3, 4); a result of 0 emits nothing.
    for (int32_t i = 0; i + 2 < n; ++i) {
        emitTriangle(&v[0], &v[i + 1], &v[i + 2]);
    }
}

void CMini3D::emitTriangle(SWorkVertex* const a, SWorkVertex* const b, SWorkVertex* const c) {
    if (isCulled(a, b, c)) {
        return;
    }
    // Makes room before writing. The batch is drawn and restarted in the middle of a list, so a
    // long list may reach the back end in several calls.
    if (gBatchAppended + 3 >= kWorkingListSize || gBatchIndexCount + 3 >= kWorkingListSize) {
        flushTriangles();
    }
    SWorkVertex* const slot = gBatchVertices + gBatchAppended;
    // The vertices are copied because they may lie in the clip buffers, which the next clipped
    // triangle overwrites. Vertices are not shared: the third triangle takes slots and indices 6,
    // 7 and 8.
    slot[0] = *a;
    slot[1] = *b;
    slot[2] = *c;
    for (int32_t k = 0; k < 3; ++k) {
        gBatchIndices[gBatchIndexCount + k] = static_cast<uint16_t>(gBatchAppended + k);
    }
    gBatchAppended += 3;
    gBatchIndexCount += 3;
}

void CMini3D::flushTriangles() {
    if (gBatchIndexCount >= 1 && gBatchAppended >= 3) {
        if (isActive(APIDLLpolyListTL)) {
            APIDLLpolyListTL(gBatchVertices, gBatchAppended, gBatchIndices, gBatchIndexCount / 3, spanFlags);
        } else {
            rasterTriangleList(gBatchVertices, gBatchAppended, gBatchIndices, gBatchIndexCount / 3);
        }
    }
    // The counts are cleared even when nothing was drawn, so the batch can be filled again at
    // once.
    gBatchAppended = 0;
    gBatchIndexCount = 0;
}

// The batch collects behind the list in its own room, so the base only names the list.
void CMini3D::beginTriangleBatch(const int32_t base) {
    static_cast<void>(base);
    gBatchAppended = 0;
    gBatchIndexCount = 0;
}

void CMini3D::clipPolygon(SWorkVertex* const polygon, const int32_t count) {
    if (count < 3 || count > kMaxClipInput) {
        return;
    }
    std::memcpy(gPolygons[0], polygon, sizeof(SWorkVertex) * static_cast<size_t>(count));
    // Clips against the perspective volume whatever the current mode, matching the division by
    // depth with which polyList rebuilt the positions from screen space.
    const int32_t n = clipStages(count, false);
    if (n >= 3) {
        rasterPolygon(gPolygons[kClipStages], n);
    }
}

void CMini3D::projectTexCoords(SWorkVertex* const list, const int32_t count) {
    float view[16];
    // Works on a copy, so that the changes to the last column below leave the matrix stack entry
    // as it is.
    std::memcpy(view, currentEntry().scaled, sizeof(view));
    // Sets the fourth column to 0, 0, 0, 1, which makes the matrix affine before it is inverted.
    view[3] = 0.0f;
    view[7] = 0.0f;
    view[11] = 0.0f;
    view[15] = 1.0f;
    float m[16];
    invertMatrix4(m, view);
    // Vertices are row vectors, so the inverse applies first: view space back to object space,
    // then objectToLight. One combined matrix serves the whole list.
    multiplyMatrix4(m, m, objectToLight);
    for (int32_t i = 0; i < count; ++i) {
        SWorkVertex& w = list[i];
        const float x = w.x;
        const float y = w.y;
        const float z = w.z;
        // Replaces the vertex's own u and v, with the translation taken from elements 12 to 14.
        // The third component goes to q.
        w.u = x * m[0] + y * m[4] + z * m[8] + m[12];
        w.v = x * m[1] + y * m[5] + z * m[9] + m[13];
        w.q = x * m[2] + y * m[6] + z * m[10] + m[14];
    }
}

void CMini3D::lightVertex(const SVertex* const vertex, float* const out) {
    // Without lighting the vertex is opaque white; the alpha member applies only to lit vertices.
    if (lightingEnabled == 0) {
        out[0] = 1.0f;
        out[1] = 1.0f;
        out[2] = 1.0f;
        out[3] = 1.0f;
        return;
    }
    float blue = ambientBlue;
    float green = ambientGreen;
    float red = ambientRed;
    const SMatrixStackEntry& entry = currentEntry();
    for (int32_t k = 0; k < 3; ++k) {
        const float* const light = entry.lights[k];
        const float d = vertex->nx * light[0] + vertex->ny * light[1] + vertex->nz * light[2];
        // A negative dot product means the normal faces against the light's direction, so
        // subtracting it adds light. With ambient 0.3, a light of 0.5 and d = -0.8, the result is
        // 0.3 + 0.4 = 0.7. Faces turned away get nothing from that light.
        if (d < 0.0f) {
            blue -= d * lightBlue[k];
            green -= d * lightGreen[k];
            red -= d * lightRed[k];
        }
    }
    // Several lights can add up to more than 1, so each colour is capped there. There is no lower
    // limit, and alpha is passed on unchanged.
    out[0] = blue < 1.0f ? blue : 1.0f;
    out[1] = green < 1.0f ? green : 1.0f;
    out[2] = red < 1.0f ? red : 1.0f;
    out[3] = alpha;
}

void CMini3D::fogVertex(SWorkVertex* const vertex) {
    // Reads the view depth, so vertex->z must already be set. Disabled fog stores 0 so that no
    // value from an earlier list remains in the shared working list.
    vertex->fog = fogEnabled != 0 ? fogFactor(vertex->z) : 0.0f;
}
