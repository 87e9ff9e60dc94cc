// The toolkit's debug shapes in the 3D scene.
#include "shape/CEditorTools.h"

#include "engine/2d.h"
#include "engine/CBitFont.h"
#include "engine/CMini3D.h"
#include "engine/SWorkVertex.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/CVector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

// Six indices make one face, in the order low x, high x, low y, high y, low z, high z, where low
// is the first corner's side. All triangles are wound the same way seen from outside, so swapping
// two indices turns one against the rest.
const uint16_t kEdBoxTriangles[36] = {0, 4, 2, 4, 6, 2, 1, 3, 5, 3, 7, 5, 0, 1, 4, 1, 5, 4,
                                      2, 6, 3, 6, 7, 3, 0, 2, 1, 2, 3, 1, 4, 5, 6, 5, 7, 6};

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kSphereMinSegments = 8;
constexpr int32_t kSphereMaxSegments = 32;
constexpr int32_t kEllipseDefaultSegments = 24;
constexpr int32_t kEllipseMaxSegments = 64;

// Scratch space shared by the box, sphere and ellipse: each fills it from element 0 and hands it
// to polyList, so two shapes cannot be built at the same time.
SVertexD3DL gVertices[kEdSphereBatch];
uint16_t gIndices[3 * kEdSphereBatch];

SVertexD3DL vertexAt(const CVector& p, const uint32_t color) {
    SVertexD3DL v{};
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.color = color;
    v.specular = 0;
    v.u = 0.5f;
    v.v = 0.5f;
    return v;
}

CVector corner(const CVector& a, const CVector& b, const int32_t i) {
    return CVector{(i & 1) != 0 ? b.x : a.x, (i & 2) != 0 ? b.y : a.y, (i & 4) != 0 ? b.z : a.z};
}

void drawLine(const CVector& from, const CVector& to, const uint32_t color) {
    SVertexD3DL line[2] = {vertexAt(from, color), vertexAt(to, color)};
    CMini3D::lineList(line, 2);
}

void drawBoxWithColors(const CVector& a, const CVector& b, const uint32_t (&colors)[8]) {
    deselectTexture(0);
    for (int32_t i = 0; i < 8; ++i) {
        gVertices[i] = vertexAt(corner(a, b, i), colors[i]);
    }
    std::copy(std::begin(kEdBoxTriangles), std::end(kEdBoxTriangles), gIndices);
    CMini3D::polyList(gVertices, 8, gIndices, 12);
}

// Without the limit a channel of 256 would carry into the next one when drawColorBox adds them up.
int32_t clampChannel(const int32_t value) {
    return std::clamp(value, 0, 255);
}

// Meridian i of a sphere of n segments into the vertices from start on.
void writeMeridian(const int32_t start, const int32_t i, const int32_t n, const float radius, const uint32_t color) {
    const float a = static_cast<float>(i) * kPi / static_cast<float>(n);
    for (int32_t j = 0; j <= 2 * n; ++j) {
        // A meridian here is a full circle of 2n + 1 points whose first and last coincide. With n
        // = 8, j = 0 lies at y = -radius, j = 8 at +radius and j = 16 at -radius again.
        const float b = static_cast<float>(j) * kPi / static_cast<float>(n) - kPi;
        const CVector p{radius * std::sin(a) * std::sin(b), radius * std::cos(b), radius * std::cos(a) * std::sin(b)};
        gVertices[start + j] = vertexAt(p, color);
    }
}

CVector scaledTo(const CVector& v, const float length) {
    const float current = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero axis stays zero: the disc is then degenerate, not made of NaNs.
    if (!(current > 0.0f)) {
        return CVector{0.0f, 0.0f, 0.0f};
    }
    // (0, 3, 4) has length 5, so asking for 10 doubles it to (0, 6, 8).
    return v * (length / current);
}

}  // namespace

void drawEdgeStub(const CVector& a, const CVector& b, const uint32_t color) {
    drawLine(a, a * 0.8f + b * 0.2f, color);
}

void CEditorTools::drawAxes(const float length) {
    refreshEdFontMetrics();
    const int32_t savedFlags = CMini3D::renderFlags;
    CMini3D::setRenderFlags(0);
    deselectTexture(0);
    // Read before the labels set the alpha to 1, so the lines keep the caller's alpha.
    const uint32_t color = CMini3D::getARGB();
    const CVector origin{0.0f, 0.0f, 0.0f};
    const CVector tips[3] = {{length, 0.0f, 0.0f}, {0.0f, length, 0.0f}, {0.0f, 0.0f, length}};
    for (const CVector& tip : tips) {
        drawLine(origin, tip, color);
    }
    CMini3D::setAlpha(1.0f);
    CBitFont::setTrueColor(gEdColors.axisLabel & 0x00ffffff);
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    for (int32_t i = 0; i < 3; ++i) {
        SWorkVertex projected{};
        CMini3D::projectPoint(tips[i], &projected);
        // An outcode other than 0 means the tip is out of view: its label is left out, although
        // its line was handed on above.
        if (projected.outcode == 0) {
            gEdFont->drawString(kLabels[i], static_cast<int32_t>(projected.sx), static_cast<int32_t>(projected.sy),
                                kFontTrueColour, kFontNoShadow);
        }
    }
    CMini3D::setRenderFlags(savedFlags);
}

void CEditorTools::drawAxesAt(const float length, const CVector& position, const CVector& angles) {
    CMini3D::setModelPosition(position);
    // drawAxes draws from its own origin, which this transform moves and turns into place;
    // popMatrix below balances the push.
    CMini3D::pushTransformAngles(angles, CVector{0.0f, 0.0f, 0.0f});
    drawAxes(length);
    CMini3D::popMatrix();
}

void CEditorTools::drawBox(const CVector& a, const CVector& b) {
    const uint32_t color = CMini3D::getARGB();
    const uint32_t colors[8] = {color, color, color, color, color, color, color, color};
    drawBoxWithColors(a, b, colors);
}

void CEditorTools::drawColorBox(const CVector& a, const CVector& b, int32_t high, int32_t low) {
    high = clampChannel(high);
    low = clampChannel(low);
    const float alphaScaled = CMini3D::alpha * 255.0f;
    // 0.5 becomes 127. A negative or NaN alpha fails the comparison and gives 0, and the cap comes
    // before the cast, because converting an out-of-range float to an integer is undefined.
    const uint32_t alpha = alphaScaled >= 0.0f ? static_cast<uint32_t>(std::min(alphaScaled, 255.0f)) : 0u;
    uint32_t colors[8];
    for (int32_t i = 0; i < 8; ++i) {
        const uint32_t r = static_cast<uint32_t>((i & 1) != 0 ? high : low);
        const uint32_t g = static_cast<uint32_t>((i & 2) != 0 ? high : low);
        const uint32_t bl = static_cast<uint32_t>((i & 4) != 0 ? high : low);
        // The factors are shifts by 24, 16 and 8 bits, giving 0xAARRGGBB. With high 200 and low
        // 50, corner 5 gets red 200, green 50 and blue 200.
        colors[i] = alpha * 16777216u + r * 65536u + g * 256u + bl;
    }
    drawBoxWithColors(a, b, colors);
}

void CEditorTools::drawBoxCorners(const CVector& a, const CVector& b) {
    const uint32_t color = CMini3D::getARGB();
    const int32_t savedFlags = CMini3D::renderFlags;
    CMini3D::setRenderFlags(0);
    deselectTexture(0);
    // Numbered the other way round here (a bit set takes the first corner's side): the same box.
    for (int32_t i = 0; i < 8; ++i) {
        const CVector from = corner(b, a, i);
        // Flipping one bit gives the neighbour along one edge: from corner 3 the strokes head for
        // 2, 1 and 7.
        for (const int32_t bit : {1, 2, 4}) {
            drawEdgeStub(from, corner(b, a, i ^ bit), color);
        }
    }
    CMini3D::setRenderFlags(savedFlags);
}

void CEditorTools::drawScreenMarker(const int32_t x, const int32_t y, const int32_t halfSize) {
    CMini3D::plot(x, y);
    // Arms farther out than the screen reaches plot nothing: they are skipped rather than walked.
    const int64_t reach = static_cast<int64_t>(std::max(screenWidth, screenHeight)) +
                          std::max(std::llabs(static_cast<int64_t>(x)), std::llabs(static_cast<int64_t>(y))) + 1;
    // At 640 by 480 with x = 100 and y = 50 the reach is 741, so a half size of 1000 starts at k =
    // 259, where d is 741. A half size of 0 or less leaves just the centre dot.
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(halfSize) - reach);
    for (int64_t k = first; k < halfSize; ++k) {
        const int32_t d = static_cast<int32_t>(halfSize - k);
        CMini3D::plot(x - d, y - d);
        CMini3D::plot(x + d, y - d);
        CMini3D::plot(x - d, y + d);
        CMini3D::plot(x + d, y + d);
    }
}

void CEditorTools::drawPointMarker(const CVector& point, const int32_t halfSize) {
    SWorkVertex projected{};
    CMini3D::projectPoint(point, &projected);
    if (projected.outcode == 0) {
        drawScreenMarker(static_cast<int32_t>(projected.sx), static_cast<int32_t>(projected.sy), halfSize);
    }
}

void CEditorTools::drawSphere(const float radius, int32_t n) {
    if (n < 2) {
        const float size = CMini3D::projectRadius(radius, nullptr) / 48.0f + 2.0f;
        // A projected radius of 480 gives 480 / 48 + 2 = 12 segments. The upper limit is tested
        // before the cast, so a huge size is not converted; NaN fails both tests and takes the
        // minimum.
        n = size >= static_cast<float>(kSphereMaxSegments) ? kSphereMaxSegments
            : size >= static_cast<float>(kSphereMinSegments) ? static_cast<int32_t>(size)
                                                             : kSphereMinSegments;
    }
    n = std::clamp(n, kSphereMinSegments, kSphereMaxSegments);
    deselectTexture(0);
    const uint32_t color = CMini3D::getARGB();
    const int32_t meridianSize = 2 * n + 1;
    int32_t vertexCount = 0;
    int32_t triangleCount = 0;
    for (int32_t i = 0; i <= 2 * n; ++i) {
        // A strip between two meridians needs 2n + 1 new vertices and 4n triangles. At n = 32 that
        // is 65 and 128, so eight strips fill the triangle limit and the ninth flushes. At i = 0
        // both counts are zero and nothing is flushed, so i - 1 below cannot be negative.
        if (vertexCount + meridianSize > kEdSphereBatch || triangleCount + 4 * n > kEdSphereBatch) {
            CMini3D::polyList(gVertices, vertexCount, gIndices, triangleCount);
            // The next batch starts from the last meridian drawn.
            writeMeridian(0, i - 1, n, radius, color);
            vertexCount = meridianSize;
            triangleCount = 0;
        }
        writeMeridian(vertexCount, i, n, radius, color);
        if (i > 0) {
            // Offsets within the batch, not the sphere: right after a flush p is 0, the repeated
            // meridian.
            const int32_t p = vertexCount - meridianSize;
            const int32_t c = vertexCount;
            for (int32_t j = 0; j < 2 * n; ++j) {
                uint16_t* const t = gIndices + 3 * triangleCount;
                t[0] = static_cast<uint16_t>(p + j);
                t[1] = static_cast<uint16_t>(p + j + 1);
                t[2] = static_cast<uint16_t>(c + j + 1);
                t[3] = static_cast<uint16_t>(p + j);
                t[4] = static_cast<uint16_t>(c + j + 1);
                t[5] = static_cast<uint16_t>(c + j);
                triangleCount += 2;
            }
        }
        vertexCount += meridianSize;
    }
    CMini3D::polyList(gVertices, vertexCount, gIndices, triangleCount);
}

void CEditorTools::drawEllipse(const CVector& axisA, const CVector& axisB, int32_t n) {
    if (n < 3) {
        n = kEllipseDefaultSegments;
    }
    n = std::min(n, kEllipseMaxSegments);
    const uint32_t color = CMini3D::getARGB();
    gVertices[0] = vertexAt(CVector{0.0f, 0.0f, 0.0f}, color);
    for (int32_t i = 1; i <= n; ++i) {
        const float angle = static_cast<float>(i) * kTwoPi / static_cast<float>(n);
        gVertices[i] = vertexAt(axisA * std::cos(angle) + axisB * std::sin(angle), color);
        uint16_t* const t = gIndices + 3 * (i - 1);
        t[0] = 0;
        t[1] = static_cast<uint16_t>(i);
        // The first triangle closes the fan with vertex n, which is written later in the loop but
        // before polyList gets the buffers.
        t[2] = static_cast<uint16_t>(i == 1 ? n : i - 1);
    }
    deselectTexture(0);
    CMini3D::polyList(gVertices, n + 1, gIndices, n);
}

void CEditorTools::drawDisc(const float radius, const CVector& normal, const int32_t n) {
    const float ax = std::fabs(normal.x);
    const float ay = std::fabs(normal.y);
    const float az = std::fabs(normal.z);
    CVector p{};
    // Drops the normal's smallest component and swaps the other two with one sign changed, which
    // gives a vector at right angles that is zero only if the normal is.
    if (ax <= ay && ax <= az) {
        p = CVector{0.0f, -normal.z, normal.y};
    } else if (ay <= ax && ay <= az) {
        p = CVector{-normal.z, 0.0f, normal.x};
    } else {
        p = CVector{-normal.y, normal.x, 0.0f};
    }
    const CVector q{p.y * normal.z - p.z * normal.y, p.z * normal.x - p.x * normal.z, p.x * normal.y - p.y * normal.x};
    // The normal need not be of unit length. For (0, 0, 5) and radius 2, p is (0, -5, 0) and q is
    // (-25, 0, 0), scaled to (0, -2, 0) and (-2, 0, 0). A zero normal puts every point at the
    // origin.
    drawEllipse(scaledTo(p, radius), scaledTo(q, radius), n);
}
