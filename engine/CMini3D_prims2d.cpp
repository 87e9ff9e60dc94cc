// Screen-space rectangles, lines and pixels through the 3D layer, each a little nearer than the
// one before so that later 2D drawing lies over earlier drawing.

#include "engine/CMini3D.h"
#include "engine/CMini3D_software.h"
#include "engine/texture.h"

namespace {

// Turns 2D calls into screen-space quads that go through polyList. Pixels, straight lines and
// outlines all reduce to fillRect, which takes a fresh depth from the shared depth2D counter, so
// call order decides what lies on top. Free lines take a depth too but go straight to the software
// segment routine, and the viewport fill sits at the far depth without using up a step.
constexpr float k2DDepthStep = 0.01f;
constexpr float kTexelCentre = 0.5f;
// Untextured Gouraud colour without depth test or write.
constexpr int32_t kRectRenderFlags = 0;
constexpr int32_t kRectShadeFlags = 516;

// Two triangles over the corners 0, 1, 2, 3.
uint16_t gRectIndices[6] = {0, 1, 2, 0, 2, 3};

SVertexD3DTL screenVertex(const float x, const float y, const float depth) {
    // The reciprocal needs a depth other than zero. Both texture coordinates are the same at each
    // vertex, so they do not vary across a shape.
    return SVertexD3DTL{x, y, depth, 1.0f / depth, CMini3D::packedColor, 0, kTexelCentre, kTexelCentre};
}

// The four corners clockwise from the top left, in the layer's vertex buffer.
SVertexD3DTL* rectangleVertices(const float left, const float top, const float right, const float bottom,
                                const float depth) {
    SVertexD3DTL* const v = CMini3D::getVertexBuffer();
    v[0] = screenVertex(left, top, depth);
    v[1] = screenVertex(right, top, depth);
    v[2] = screenVertex(right, bottom, depth);
    v[3] = screenVertex(left, bottom, depth);
    return v;
}

}  // namespace

float CMini3D::next2DDepth() {
    depth2D -= k2DDepthStep;
    // From 1.015 with nearDepth 1, the calls return 1.005 and then 1. Once held there, later
    // shapes share one depth.
    if (depth2D < nearDepth) {
        depth2D = nearDepth;
    }
    return depth2D;
}

void CMini3D::fillRect(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1) {
    const float depth = next2DDepth();
    // Both corners are inclusive, hence the added 1: x0 = x1 = 2 spans 2 to 3, one pixel wide.
    SVertexD3DTL* const v = rectangleVertices(static_cast<float>(x0), static_cast<float>(y0),
                                              static_cast<float>(x1) + 1.0f, static_cast<float>(y1) + 1.0f, depth);
    deselectTexture(0);
    const int32_t savedRenderFlags = renderFlags;
    const int32_t savedShadeFlags = shadeFlags;
    // Set before polyList, which composes the list's flags during the call, and restored after it
    // so that the caller's state survives.
    renderFlags = kRectRenderFlags;
    shadeFlags = kRectShadeFlags;
    polyList(v, 4, gRectIndices, 2);
    renderFlags = savedRenderFlags;
    shadeFlags = savedShadeFlags;
}

void CMini3D::plot(const int32_t x, const int32_t y) {
    fillRect(x, y, x, y);
}

void CMini3D::hLine(const int32_t x0, const int32_t y, const int32_t x1) {
    fillRect(x0, y, x1, y);
}

void CMini3D::vLine(const int32_t x, const int32_t y0, const int32_t y1) {
    fillRect(x, y0, x, y1);
}

void CMini3D::drawRect(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1) {
    // Four fills, so an outline takes four depth steps and its corner pixels are drawn twice.
    fillRect(x0, y0, x1, y0);
    fillRect(x0, y1, x1, y1);
    fillRect(x0, y0, x0, y1);
    fillRect(x1, y0, x1, y1);
}

void CMini3D::line2D(const int32_t x0, const int32_t y0, const int32_t x1, const int32_t y1) {
    const float depth = next2DDepth();
    const SVertexD3DTL segment[2] = {screenVertex(static_cast<float>(x0), static_cast<float>(y0), depth),
                                     screenVertex(static_cast<float>(x1), static_cast<float>(y1), depth)};
    // No list function runs here, so the transform and flags must be brought up to date by hand.
    flushTransform();
    mini3dSoftware::drawSegment(segment, composeFlags());
}

void CMini3D::selectNoTexture() {
    deselectTexture(0);
}

void CMini3D::fillViewport() {
    // At least 1, which keeps the reciprocal depth finite. Unlike fillRect, the caller's render
    // and shade flags apply.
    const float depth = farDepth > 1.0f ? farDepth : 1.0f;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    getViewport(&left, &top, &right, &bottom);
    SVertexD3DTL* const v = rectangleVertices(left, top, right, bottom, depth);
    deselectTexture(0);
    polyList(v, 4, gRectIndices, 2);
}
