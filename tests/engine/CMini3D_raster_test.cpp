// The software rasteriser: culling, edges, row sampling, depth and shared edges.
#include "engine/CMini3D_raster.h"

#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "wincore/rendererBinding.h"
#include "wincore/spans.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// A vertex colour of 1.0 reaches a 32-bit frame as 254 rather than 255 in each channel, so fully
// lit white is compared with FE bytes.
constexpr uint32_t kLitWhite = 0x00FEFEFE;

// Makes a white, opaque vertex that is already in screen space, so the tests reach the rasteriser
// without a camera. The depth must not be zero because invZ is its reciprocal: the default depth
// of 10 gives 0.1. Fields not set here, such as u and v, stay zero.
SWorkVertex screenVertex(const float sx, const float sy, const float z = 10.0f) {
    SWorkVertex v{};
    v.sx = sx;
    v.sy = sy;
    v.z = z;
    v.invZ = 1.0f / z;
    v.red = 1.0f;
    v.green = 1.0f;
    v.blue = 1.0f;
    v.alpha = 1.0f;
    return v;
}

// Columns of one row that hold the given pixel value, as a string of '#' and '.'.
std::string rowOf(const TestFrame& frame, const int32_t y, const int32_t width, const uint32_t value) {
    std::string row;
    for (int32_t x = 0; x < width; ++x) {
        // The match is exact, so a pixel drawn in a slightly different shade shows as a dot, just
        // like one left alone.
        row += frame.pixel(x, y) == value ? '#' : '.';
    }
    return row;
}

// The rasteriser takes its cull mode, blending, flags and texture from globals instead of
// arguments. This fixture gives them known values before a test, so that the result does not
// depend on the tests that ran earlier in the same process.
class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        hardwareActive = 0;
        savedTexture = gSoftwareTexture;
        gSoftwareTexture = SSoftwareTexture{};
        // Without culling a test may list its vertices in either winding; the culling tests choose
        // their own mode.
        CMini3D::cullMode = kCullNone;
        spanFlags = kRenderVertexColour;
        spanDestBlend = 0;
        currentColorIndex = 0;
    }
    // The texture goes back to its saved value, while the cull mode and the span settings get
    // fixed values. A test that needs other settings has to make them itself.
    void TearDown() override {
        gSoftwareTexture = savedTexture;
        CMini3D::cullMode = kCullCounterClockwise;
        spanFlags = 0;
        spanDestBlend = 0;
    }
    SSoftwareTexture savedTexture{};
};

// Screen y grows downwards, so origin, right, down runs clockwise as seen: its cross product is 10
// * 10 - 0 * 0 = 100, and swapping the last two vertices gives -100. The three vertices in one
// line have area 0. Both winding modes cull them, and kCullNone lets them through.
TEST_F(RasterTest, CullModesKeepTheirWinding) {
    const SWorkVertex o = screenVertex(0.0f, 0.0f);
    const SWorkVertex right = screenVertex(10.0f, 0.0f);
    const SWorkVertex down = screenVertex(0.0f, 10.0f);
    const SWorkVertex line = screenVertex(20.0f, 0.0f);
    const struct {
        int32_t mode;
        const SWorkVertex* b;
        const SWorkVertex* c;
        bool culled;
    } cases[] = {
        {kCullCounterClockwise, &right, &down, false}, {kCullCounterClockwise, &down, &right, true},
        {kCullClockwise, &right, &down, true},         {kCullClockwise, &down, &right, false},
        {kCullNone, &right, &down, false},             {kCullNone, &down, &right, false},
        {kCullCounterClockwise, &right, &line, true},  {kCullClockwise, &right, &line, true},
        {kCullNone, &right, &line, false},
    };
    for (const auto& c : cases) {
        CMini3D::cullMode = c.mode;
        EXPECT_EQ(CMini3D::isCulled(&o, c.b, c.c), c.culled)
            << "mode " << c.mode << ", second vertex (" << c.b->sx << ", " << c.b->sy << ")";
    }
}

// The first order has the cross product 0 * 0 - 10 * 10 = -100 and is culled. Swapping b and c
// then draws the same triangle, which proves that the empty pixel came from the winding and not
// from the position.
TEST_F(RasterTest, CulledTrianglesDrawNothing) {
    TestFrame frame(12, 12, 32);
    CMini3D::cullMode = kCullCounterClockwise;
    SWorkVertex a = screenVertex(0.0f, 0.0f);
    SWorkVertex b = screenVertex(0.0f, 10.0f);
    SWorkVertex c = screenVertex(10.0f, 0.0f);
    CMini3D::rasterTriangle(&a, &b, &c);
    EXPECT_TRUE(frame.untouched(1, 1));
    CMini3D::rasterTriangle(&a, &c, &b);
    EXPECT_EQ(frame.pixel(1, 1), kLitWhite);
}

// The heights 10.2, 10.5 and 10.9 all lie between the row boundaries 10 and 11. No edge crosses a
// boundary, so none is recorded, and no column of row 10 may be filled although the triangle has
// an area.
TEST_F(RasterTest, TriangleInOneRowStoresNoEdges) {
    TestFrame frame(16, 16, 32);
    SWorkVertex a = screenVertex(1.0f, 10.2f);
    SWorkVertex b = screenVertex(12.0f, 10.5f);
    SWorkVertex c = screenVertex(5.0f, 10.9f);
    CMini3D::rasterTriangle(&a, &b, &c);
    EXPECT_EQ(gEdgeCount, 0);
    for (int32_t x = 0; x < 16; ++x) {
        EXPECT_TRUE(frame.untouched(x, 10)) << "column " << x;
    }
}

TEST_F(RasterTest, RowsAreSampledAtTheirLowerBoundary) {
    TestFrame frame(16, 24, 32);
    SWorkVertex top = screenVertex(2.0f, 10.3f);
    SWorkVertex right = screenVertex(12.0f, 20.7f);
    SWorkVertex left = screenVertex(2.0f, 20.7f);
    CMini3D::rasterTriangle(&top, &right, &left);
    for (int32_t y = 0; y < 24; ++y) {
        std::string expected(16, '.');
        if (y >= 10 && y <= 19) {
            // Edge positions at y + 1, rounded to the nearest column; the right column is excluded.
            const double rightX = 2.0 + 10.0 * (y + 1 - 10.3) / 10.4;
            const int32_t first = static_cast<int32_t>(std::floor(2.0 + 0.5));
            const int32_t end = static_cast<int32_t>(std::floor(rightX + 0.5));
            for (int32_t x = first; x < end; ++x) {
                expected[static_cast<size_t>(x)] = '#';
            }
        }
        EXPECT_EQ(rowOf(frame, y, 16, kLitWhite), expected) << "row " << y;
    }
}

TEST_F(RasterTest, EdgeRecordsHoldFixedPointStartsAndSteps) {
    SWorkVertex a = screenVertex(4.0f, 2.5f, 2.0f);
    SWorkVertex b = screenVertex(8.0f, 6.5f, 4.0f);
    a.u = 200.0f;
    b.u = 200.0f;
    a.red = 0.0f;
    b.red = 1.0f;
    gEdgeCount = 0;
    // The lower vertex is passed first on purpose: setupEdge has to order the two by height, since
    // the record is expected to start at the upper one.
    CMini3D::setupEdge(&b, &a);
    ASSERT_EQ(gEdgeCount, 1);
    const SRasterEdge& e = gEdgeTable[0];
    EXPECT_EQ(e.y0, 2);
    EXPECT_EQ(e.y1, 6);
    // Sampled at y = 3, an eighth of the way down.
    EXPECT_EQ(e.x, (4 << 16) + 32768 + 0x8000);
    EXPECT_EQ(e.dx, 65536);
    // Colours scale by 65535 and are cut, not rounded: 0.125 gives 8191 and the step of 0.25 gives
    // 16383.
    EXPECT_EQ(e.red, static_cast<int32_t>(0.125 * 65535));
    EXPECT_EQ(e.dRed, static_cast<int32_t>(0.25 * 65535));
    EXPECT_EQ(e.u, static_cast<int32_t>(static_cast<uint32_t>(200u << 24))) << "u wraps: textures tile";
    EXPECT_EQ(e.du, 0);
    // Depth is 1/z scaled by 2 to the power 31. It falls from 0.5 to 0.25 along the edge, so the
    // sample is 0.5 - 0.03125 = 0.46875, stored as 1006632960. Nearer points have larger values.
    EXPECT_EQ(e.depth, static_cast<int32_t>((0.5 - 0.25 * 0.125) * 2147483648.0));
}

// A 1/z of 1 scaled by 2 to the power 31 is one more than INT32_MAX, so it has to be held at the
// limit instead of wrapping to a negative depth.
TEST_F(RasterTest, DepthOfNearestAndLinearDepthPrimitives) {
    SWorkVertex a = screenVertex(0.0f, 0.0f, 1.0f);
    SWorkVertex b = screenVertex(0.0f, 4.0f, 1.0f);
    gEdgeCount = 0;
    CMini3D::setupEdge(&a, &b);
    EXPECT_EQ(gEdgeTable[0].depth, INT32_MAX) << "1/z of 1 is held inside int32";
    // With just these two flags the depth is linear in z. invZ is still 1 from before, so a result
    // of (32767 - 100) * 65536 shows that z itself was used. Here too a nearer point has the
    // larger value.
    spanFlags = kRenderDepthTest | kRenderDepthWrite;
    a.z = 100.0f;
    b.z = 100.0f;
    gEdgeCount = 0;
    CMini3D::setupEdge(&a, &b);
    EXPECT_EQ(gEdgeTable[0].depth, (32767 - 100) * 65536);
}

// The edge crosses the boundary at y = 5 but is just half a row high. Steps over so little height
// would be steep, 12 columns a row here, so the record keeps the upper vertex's own x and red and
// has zero steps.
TEST_F(RasterTest, ShortEdgeAcrossARowHasNoSteps) {
    SWorkVertex a = screenVertex(3.0f, 4.8f);
    SWorkVertex b = screenVertex(9.0f, 5.3f);
    b.red = 0.0f;
    gEdgeCount = 0;
    CMini3D::setupEdge(&a, &b);
    ASSERT_EQ(gEdgeCount, 1);
    const SRasterEdge& e = gEdgeTable[0];
    EXPECT_EQ(e.dx, 0);
    EXPECT_EQ(e.dRed, 0);
    EXPECT_EQ(e.x, (3 << 16) + 0x8000);
    EXPECT_EQ(e.red, 65535);
}

TEST_F(RasterTest, SharedEdgesCoverEachPixelOnce) {
    TestFrame frame(20, 20, 32);
    // Blending adds to what the frame holds, so the frame must start at zero for the sums to mean
    // anything.
    clearFrame();
    // Additive blending of a quarter-lit white: a pixel covered twice would show 124.
    spanFlags = kRenderBlended;
    spanDestBlend = 1;
    SWorkVertex v[4] = {screenVertex(1.3f, 1.7f), screenVertex(17.6f, 3.2f), screenVertex(15.1f, 18.4f),
                        screenVertex(2.2f, 16.9f)};
    for (SWorkVertex& w : v) {
        w.red = w.green = w.blue = 0.25f;
    }
    // Both triangles use the diagonal from v[0] to v[2]. A gap along it would show as 0 where the
    // whole quadrilateral has 62, and an overlap as 124.
    CMini3D::rasterTriangle(&v[0], &v[1], &v[2]);
    CMini3D::rasterTriangle(&v[0], &v[2], &v[3]);
    const uint32_t once = 62 * 0x010101u;
    // A new TestFrame becomes the drawing target, while the first one keeps its picture for the
    // comparison below.
    TestFrame whole(20, 20, 32);
    clearFrame();
    CMini3D::rasterPolygon(v, 4);
    int32_t covered = 0;
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            EXPECT_TRUE(frame.pixel(x, y) == 0 || frame.pixel(x, y) == once) << x << ", " << y;
            EXPECT_EQ(frame.pixel(x, y), whole.pixel(x, y)) << "the quadrilateral covers the same pixels";
            covered += frame.pixel(x, y) == once ? 1 : 0;
        }
    }
    // Guards against two empty pictures passing as equal. The quadrilateral's area is about 223
    // pixels, so 180 leaves room for rounding at the edges.
    EXPECT_GT(covered, 180);
}

// The left edge stays at x = 0 while the right side changes edges at (12, 6). Sampled at y + 1,
// row 0 is 2 columns wide and row 5, sampled exactly at the middle vertex, is 12 wide. Row 6 is
// back to 10, and row 11 meets the last vertex with width 0.
TEST_F(RasterTest, EdgesChangeAtTheMiddleVertex) {
    TestFrame frame(16, 16, 32);
    SWorkVertex a = screenVertex(0.0f, 0.0f);
    SWorkVertex b = screenVertex(12.0f, 6.0f);
    SWorkVertex c = screenVertex(0.0f, 12.0f);
    CMini3D::rasterTriangle(&a, &b, &c);
    const std::string expected[] = {
        "##..............", "####............", "######..........", "########........",
        "##########......", "############....", "##########......", "########........",
        "######..........", "####............", "##..............", "................",
    };
    for (int32_t y = 0; y < 12; ++y) {
        EXPECT_EQ(rowOf(frame, y, 16, kLitWhite), expected[y]) << "row " << y;
    }
}

// Draws the same overlapping pair in both orders, so the result must come from the depth test and
// not from the order of drawing.
TEST_F(RasterTest, NearerPixelsWinWhateverTheOrder) {
    for (const bool nearFirst : {true, false}) {
        TestFrame frame(12, 12, 32);
        // A depth left over from earlier drawing could hide a triangle in either order.
        clearDepth();
        spanFlags = kRenderDepthTest | kRenderDepthWrite;
        SWorkVertex nearTri[3] = {screenVertex(0.0f, 0.0f, 5.0f), screenVertex(10.0f, 0.0f, 5.0f),
                                  screenVertex(0.0f, 10.0f, 5.0f)};
        SWorkVertex farTri[3] = {screenVertex(2.0f, 0.0f, 50.0f), screenVertex(12.0f, 0.0f, 50.0f),
                                 screenVertex(2.0f, 10.0f, 50.0f)};
        // spanFlags lacks kRenderVertexColour here, so the pixels take currentColorIndex unchanged
        // and the white vertices have no effect.
        const auto draw = [](SWorkVertex* t, const int32_t colour) {
            currentColorIndex = colour;
            CMini3D::rasterTriangle(&t[0], &t[1], &t[2]);
        };
        if (nearFirst) {
            draw(nearTri, 0x00112233);
            draw(farTri, 0x00445566);
        } else {
            draw(farTri, 0x00445566);
            draw(nearTri, 0x00112233);
        }
        // In row 2, sampled at y = 3, the near triangle ends at x = 7 and the far one runs from 2
        // to 9, so column 3 is contested. In row 1 the near one ends at 8, and column 9 belongs to
        // the far one.
        EXPECT_EQ(frame.pixel(3, 2), 0x00112233u) << "near first: " << nearFirst;
        EXPECT_EQ(frame.pixel(9, 1), 0x00445566u) << "near first: " << nearFirst;
    }
}

TEST_F(RasterTest, SixteenBitFramesGetTheSameCoverage) {
    SWorkVertex v[3] = {screenVertex(1.5f, 0.5f), screenVertex(13.2f, 4.1f), screenVertex(4.4f, 11.8f)};
    TestFrame frame32(16, 14, 32);
    CMini3D::rasterTriangle(&v[0], &v[1], &v[2]);
    std::vector<bool> covered32;
    // The coverage is copied out as flags because pixel values of the two depths cannot be
    // compared directly.
    for (int32_t i = 0; i < 16 * 14; ++i) {
        covered32.push_back(!frame32.untouched(i % 16, i / 16));
    }
    TestFrame frame16(16, 14, 16);
    CMini3D::rasterTriangle(&v[0], &v[1], &v[2]);
    for (int32_t i = 0; i < 16 * 14; ++i) {
        EXPECT_EQ(!frame16.untouched(i % 16, i / 16), covered32[static_cast<size_t>(i)]) << i % 16 << ", " << i / 16;
        if (covered32[static_cast<size_t>(i)]) {
            // Packed as 5, 6 and 5 bits, the lit value 254 gives 31, 63 and 31, which is 0xFFFF.
            EXPECT_EQ(frame16.pixel(i % 16, i / 16), (254u >> 3) << 11 | (254u >> 2) << 5 | (254u >> 3));
        }
    }
}

// The rasteriser leaves a target of this depth unchanged instead of writing wider pixels into its
// one-byte rows.
TEST_F(RasterTest, EightBitFramesAreNotDrawnOn) {
    TestFrame frame(8, 8, 8);
    SWorkVertex v[3] = {screenVertex(0.0f, 0.0f), screenVertex(8.0f, 0.0f), screenVertex(0.0f, 8.0f)};
    CMini3D::rasterTriangle(&v[0], &v[1], &v[2]);
    EXPECT_TRUE(frame.untouched(1, 1));
    EXPECT_TRUE(frame.guardsIntact());
}

// Rows hold the x and y of three vertices. 3.0e9 does not fit in an int32, so converting it
// unchecked would be undefined, and NaN fails every ordered comparison, so a range check has to be
// written to catch it. Clamping must still leave the visible part of a triangle in place.
TEST_F(RasterTest, WildScreenPositionsStayInsideTheFrame) {
    TestFrame frame(16, 12, 32);
    const float huge = 3.0e9f;
    const float nan = std::nanf("");
    const float wild[][6] = {
        {-huge, -huge, huge, 5.0f, 3.0f, huge},  {-40.0f, -3.0e6f, 50.0f, 6.0f, -8.0f, 30.0f},
        {nan, 1.0f, 5.0f, 9.0f, 2.0f, 4.0f},     {1.0f, -huge, 2.0f, -huge, 3.0f, 7.0f},
        {-1.0e7f, 2.0f, 1.0e7f, 3.0f, 0.5f, 11.5f},
    };
    for (const auto& w : wild) {
        SWorkVertex a = screenVertex(w[0], w[1]);
        SWorkVertex b = screenVertex(w[2], w[3]);
        SWorkVertex c = screenVertex(w[4], w[5]);
        CMini3D::rasterTriangle(&a, &b, &c);
    }
    EXPECT_TRUE(frame.guardsIntact());
    // At y = 7 the second triangle's left edge is near x = -8 and its right edge near 47, so
    // column 5 is inside although one vertex lies three million rows higher.
    EXPECT_EQ(frame.pixel(5, 6), kLitWhite) << "the triangle from far above the frame reaches into it";
}

// One vertex above the limit rejects the whole polygon; it is not cut to 16. The first 16 of the
// 17 points leave out one corner but still surround the centre, so the second call must fill it.
TEST_F(RasterTest, PolygonsAboveTheEdgeTableDrawNothing) {
    TestFrame frame(40, 40, 32);
    SWorkVertex polygon[17];
    for (int32_t i = 0; i < 17; ++i) {
        const double angle = 2.0 * 3.14159265358979 * i / 17;
        polygon[i] = screenVertex(static_cast<float>(20 + 15 * std::cos(angle)),
                                  static_cast<float>(20 + 15 * std::sin(angle)));
    }
    CMini3D::rasterPolygon(polygon, 17);
    EXPECT_TRUE(frame.untouched(20, 20));
    CMini3D::rasterPolygon(polygon, 16);
    EXPECT_EQ(frame.pixel(20, 20), kLitWhite);
    EXPECT_TRUE(frame.guardsIntact());
}

// A 4 x 4 texture in quarters: red, green, blue and white, made current on stage 0.
void selectQuarterTexture(STextureRef& ref) {
    uint8_t* const pixels = static_cast<uint8_t*>(std::malloc(16));
    uint8_t* const palette = static_cast<uint8_t*>(std::calloc(768, 1));
    // The colours take palette entries 1 to 4. Entry 0 stays black from calloc, so an index of 0
    // sampled by mistake cannot pass for one of the quarters.
    const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int32_t c = 0; c < 4; ++c) {
        std::memcpy(palette + (c + 1) * 3, colours[c], 3);
    }
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // Integer division picks the quarter: (3, 0) gives 1 + 1 + 0 = 2, green, and (0, 3)
            // gives 1 + 0 + 2 = 3, blue.
            pixels[y * 4 + x] = static_cast<uint8_t>(1 + x / 2 + 2 * (y / 2));
        }
    }
    setMemoryTexture8(&ref, 4, pixels, palette, nullptr);
}

// Model triangle corners at a depth, from screen positions of the test camera.
SVertexD3DL prelitAt(const float sx, const float sy, const float z, const uint32_t colour) {
    // Undoes the projection sx = 32 + 32 x / z, sy = 24 - 32 y / z. Screen (50, 30) at depth 5
    // becomes x = 18 * 5 / 32 = 2.8125 and y = -6 * 5 / 32 = -0.9375.
    return SVertexD3DL{(sx - 32.0f) * z / 32.0f, (24.0f - sy) * z / 32.0f, z, 0, colour, 0, 0.0f, 0.0f};
}

// Runs the path from polyList to pixels without a fixture, so it sets up and puts back the shared
// state itself. The quad is drawn first; one later triangle must cover it and the other must lose
// to it.
TEST(SoftwareFrameTest, DrawsAWholeFrameWithNoBackEndBound) {
    resetRendererBinding();
    ASSERT_EQ(rendererBound, 0);
    ASSERT_EQ(hardwareActive, 0);
    initTextureCache(1024);
    TestFrame frame(64, 48, 32);
    restoreLayerDefaults();
    useTestCamera();
    CMini3D::clear(kClearColour | kClearDepth);
    EXPECT_EQ(frame.pixel(63, 47), 0u);
    // Zero is the farthest depth, since nearer surfaces store larger values; a surface at any
    // finite distance can replace it.
    EXPECT_EQ(frame.depth(0, 0), 0u);

    // A textured quad at depth 10 from (8, 8) to (40, 40), unlit: each texel at full light.
    STextureRef ref{kTextureRefTag, 0, "quarters"};
    selectQuarterTexture(ref);
    CMini3D::enableLighting(0);
    const float z = 10.0f;
    SVertex quad[4] = {{-7.5f, 5.0f, z, 0, 0, -1, 0.0f, 0.0f}, {2.5f, 5.0f, z, 0, 0, -1, 1.0f, 0.0f},
                       {2.5f, -5.0f, z, 0, 0, -1, 1.0f, 1.0f}, {-7.5f, -5.0f, z, 0, 0, -1, 0.0f, 1.0f}};
    uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::polyList(quad, 4, quadIndices, 2);

    // Untextured, vertex-coloured triangles: green in front of the quad, blue behind it.
    CMini3D::setShadeFlags(kRenderVertexColour | 0x004);
    SVertexD3DL nearer[3] = {prelitAt(30, 30, 5.0f, 0xFF00FF00), prelitAt(50, 30, 5.0f, 0xFF00FF00),
                             prelitAt(30, 46, 5.0f, 0xFF00FF00)};
    SVertexD3DL farther[3] = {prelitAt(4, 4, 50.0f, 0xFF0000FF), prelitAt(20, 4, 50.0f, 0xFF0000FF),
                              prelitAt(4, 20, 50.0f, 0xFF0000FF)};
    uint16_t triangle[3] = {0, 1, 2};
    CMini3D::polyList(nearer, 3, triangle, 1);
    CMini3D::polyList(farther, 3, triangle, 1);
    // The picture is already in the frame, so the cache and the layer can be put back before the
    // pixels are checked.
    killTextureCache();
    restoreLayerDefaults();

    EXPECT_EQ(frame.pixel(12, 12), 0x00FE0000u) << "red quarter";
    EXPECT_EQ(frame.pixel(36, 12), 0x0000FE00u) << "green quarter";
    EXPECT_EQ(frame.pixel(12, 36), 0x000000FEu) << "blue quarter";
    EXPECT_EQ(frame.pixel(26, 26), 0x00FEFEFEu) << "white quarter";
    EXPECT_EQ(frame.pixel(34, 34), 0x0000FE00u) << "the nearer triangle covers the quad";
    EXPECT_EQ(frame.pixel(9, 9), 0x00FE0000u) << "the farther triangle is hidden by it";
    EXPECT_EQ(frame.pixel(5, 5), 0x000000FEu) << "and seen beside it";
    EXPECT_EQ(frame.pixel(50, 10), 0u);
    EXPECT_EQ(frame.pixel(7, 20), 0u) << "left of the quad";
    EXPECT_EQ(frame.pixel(40, 20), 0u) << "right of the quad";
    EXPECT_TRUE(frame.guardsIntact());
}

// Buffer mode over a square buffer, an identity camera at the origin.
class BufferModeTest : public RasterTest {
protected:
    void SetUp() override {
        RasterTest::SetUp();
        CMini3D::matrixDepth = 0;
        CMini3D::setProjectionScale(1.0f);
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    }
    void TearDown() override {
        // This also runs after tests that ended buffer mode themselves, so ending it twice has to
        // be harmless. It comes before the base class puts back its globals.
        CMini3D::endRenderToBuffer();
        RasterTest::TearDown();
    }
    void begin8(const int32_t orthographic) {
        // Drawing in the 8-bit buffer writes 0, so a fill of 0xFF makes the covered pixels stand
        // out.
        buffer.assign(33 * 33, 0xFF);
        CMini3D::beginRenderToBuffer8(33, 33, buffer.data(), orthographic);
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
    }
    // The row table points into this vector while buffer mode is on, so it must not be resized or
    // destroyed before the mode ends.
    std::vector<uint8_t> buffer;
};

TEST_F(BufferModeTest, BeginPointsTheRowsAtTheBufferAndEndRestoresThem) {
    TestFrame frame(8, 8, 32);
    uint8_t* const firstRow = frameRows[0];
    std::vector<uint32_t> pixels(4 * 3);
    CMini3D::beginRenderToBuffer32(4, 3, pixels.data(), 1);
    EXPECT_EQ(CMini3D::bufferMode, 1);
    EXPECT_EQ(CMini3D::orthographic, 1);
    // Row 2 of a buffer 4 pixels wide starts at element 2 * 4 = 8.
    EXPECT_EQ(frameRows[2], reinterpret_cast<uint8_t*>(pixels.data() + 8));
    float right = 0.0f;
    float bottom = 0.0f;
    CMini3D::getViewport(nullptr, nullptr, &right, &bottom);
    // The viewport holds the last column and row, 4 - 1 and 3 - 1, not the size. A null pointer
    // skips a value the caller does not want.
    EXPECT_EQ(right, 3.0f);
    EXPECT_EQ(bottom, 2.0f);
    CMini3D::endRenderToBuffer();
    EXPECT_EQ(CMini3D::bufferMode, 0);
    EXPECT_EQ(CMini3D::orthographic, 0);
    EXPECT_EQ(frameRows[0], firstRow);
}

// The buffer has ten rows more than the table can hold. The table must be filled up to its last
// entry and no further, and ending the mode must still bring back the frame's rows.
TEST_F(BufferModeTest, BufferTallerThanTheRowTablesDrawsItsTopRows) {
    TestFrame frame(8, 8, 32);
    uint8_t* const firstRow = frameRows[0];
    std::vector<uint8_t> tall(static_cast<size_t>(frameRowCapacity) + 10, 0);
    CMini3D::beginRenderToBuffer8(1, frameRowCapacity + 10, tall.data(), 0);
    EXPECT_EQ(frameRows[frameRowCapacity - 1], &tall[static_cast<size_t>(frameRowCapacity) - 1]);
    CMini3D::endRenderToBuffer();
    EXPECT_EQ(frameRows[0], firstRow);
}

// The second begin comes without an end between. If it saved the rows again, it would save those
// of the first buffer, and the end would leave the frame pointing there.
TEST_F(BufferModeTest, SecondBeginKeepsTheFramesOwnRows) {
    TestFrame frame(8, 8, 32);
    uint8_t* const firstRow = frameRows[0];
    std::vector<uint8_t> one(16);
    std::vector<uint8_t> two(16);
    CMini3D::beginRenderToBuffer8(4, 4, one.data(), 0);
    CMini3D::beginRenderToBuffer8(4, 4, two.data(), 0);
    CMini3D::endRenderToBuffer();
    EXPECT_EQ(frameRows[0], firstRow);
}

TEST_F(BufferModeTest, SpansScaleTheirEndPixelsByCoverage) {
    std::vector<uint32_t> pixels(32 * 6, 0x80808080u);
    CMini3D::beginRenderToBuffer32(32, 6, pixels.data(), 0);
    // The span function is called directly, so its limits are set by hand. The right limit is
    // needed twice: in 16.16 fixed point and as a whole column.
    gBufferTop = 0;
    gBufferBottom = 5;
    gBufferLeft = 0;
    gBufferRight = 31 << 16;
    gBufferRightColumn = 31;
    // The ends are given here right first and in the next call left first; the span has to accept
    // both. From 10.25 to 20.5, columns 10 to 19 are filled. Column 9 keeps 0.25 * 256 = 64 parts
    // of its colour, 128 * 64 / 256 = 32, and column 20 keeps 255 - 128 = 127 parts, which gives
    // 63.
    CMini3D::bufferSpan32(3, static_cast<int32_t>(20.5 * 65536), static_cast<int32_t>(10.25 * 65536));
    const uint32_t* const row = pixels.data() + 3 * 32;
    EXPECT_EQ(row[8], 0x80808080u);
    EXPECT_EQ(row[9], 0x7F202020u) << "64 / 256 of each colour, 255 / 256 of alpha";
    for (int32_t x = 10; x < 20; ++x) {
        EXPECT_EQ(row[x], 0xFF000000u) << "column " << x;
    }
    EXPECT_EQ(row[20], 0x7F3F3F3Fu) << "127 / 256";
    EXPECT_EQ(row[21], 0x80808080u);
    // At the left end of the buffer there is no pixel before the span.
    CMini3D::bufferSpan32(1, static_cast<int32_t>(0.5 * 65536), 2 << 16);
    EXPECT_EQ(pixels[32], 0xFF000000u);
    EXPECT_EQ(pixels[34], 0x7F7F7F7Fu) << "a whole right column: 255 - 0 = 255 of each colour";
    CMini3D::bufferSpan32(5, 0, 4 << 16);
    EXPECT_EQ(pixels[5 * 32], 0x80808080u) << "the bottom row is outside";
}

// The middle of a 33-wide buffer is column 16, and without perspective one unit is one pixel. The
// sides at -6 and 6 therefore fall on 10 and 22, of which the end is left out. A vertex takes
// eight floats, with the position in the first three.
TEST_F(BufferModeTest, OrthographicListDrawsASilhouetteInAnEightBitBuffer) {
    begin8(1);
    const float square[4][8] = {{-6, -6, 5}, {6, -6, 5}, {6, 6, 5}, {-6, 6, 5}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const int32_t calls = CMini3D::statCalls;
    CMini3D::bufferPolyList(square, 4, indices, 2);
    EXPECT_EQ(CMini3D::statCalls, calls + 1);
    for (int32_t y = 0; y < 33; ++y) {
        for (int32_t x = 0; x < 33; ++x) {
            const bool inside = x >= 10 && x < 22 && y >= 10 && y < 22;
            EXPECT_EQ(buffer[static_cast<size_t>(y) * 33 + x], inside ? 0 : 0xFF) << x << ", " << y;
        }
    }
}

// The third vertex is at depth 0.5, in front of the near depth of 1. The list is dropped whole
// rather than clipped. The second list differs just in that depth and does draw, so the other
// vertices are not the cause.
TEST_F(BufferModeTest, ListWithAVertexTooNearDrawsNothing) {
    begin8(0);
    const float triangle[3][8] = {{-4, -4, 10}, {4, -4, 10}, {0, 4, 0.5f}};
    const float whole[3][8] = {{-4, -4, 10}, {4, -4, 10}, {0, 4, 10}};
    const uint16_t indices[3] = {0, 1, 2};
    CMini3D::bufferPolyList(triangle, 3, indices, 1);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 0);
    CMini3D::bufferPolyList(whole, 3, indices, 1);
    EXPECT_GT(std::count(buffer.begin(), buffer.end(), 0), 0);
}

TEST_F(BufferModeTest, TooManyVerticesIsFatal) {
    const DeathTestFolder inFolder;
    begin8(1);
    std::vector<float> vertices(10001 * 8, 0.0f);
    // The count is one above the limit of 10000, and it must be refused before any index is read,
    // since the index pointer is null. EXPECT_EXIT runs the call in a child process, so the exit
    // does not end the test run.
    EXPECT_EXIT(CMini3D::bufferPolyList(vertices.data(), 10001, nullptr, 0), ::testing::ExitedWithCode(1),
                HasSubstr("CMini3D::polyList - Too many verticies : 10001"));
}

}  // namespace
