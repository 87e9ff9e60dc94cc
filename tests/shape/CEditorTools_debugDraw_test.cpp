// The toolkit's debug drawing: spheres, ellipses, discs, axes and boxes.
#include "ToolkitFixture.h"
#include "engine/SWorkVertex.h"
#include "engine/vertexFormats.h"
#include "support/CMatrix.h"
#include "support/CVector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The camera at the origin looking along +z, the model origin at (0, 0, 10).
class DebugDrawTest : public ToolkitTest {
protected:
    // The camera and model values are set first and flushTransform then applies them together. The
    // call log is cleared last, so that a test sees only its own drawing.
    void SetUp() override {
        ToolkitTest::SetUp();
        CMini3D::matrixDepth = 0;
        CMini3D::orthographic = 0;
        CMini3D::setCameraPosition(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::setDepthRange(1.0f, 1600.0f);
        CMini3D::setZoom(18.0f);
        CMini3D::setCameraMatrix(CMatrix{}.setIdentity());
        CMini3D::setModelPosition(CVector{0.0f, 0.0f, 10.0f});
        CMini3D::flushTransform();
        CMini3D::setARGB(0xff336699);
        vyxnull::clearCalls();
    }
    void TearDown() override {
        // The matrix depth is put back to zero before the base fixture tears down, in case a test
        // ended with matrices still pushed.
        CMini3D::matrixDepth = 0;
        ToolkitTest::TearDown();
    }

    // Returns copies in the order the calls were made, which the checks on shared meridians and
    // line numbers rely on.
    static std::vector<vyxnull::SListCall> listsNamed(const std::string& name) {
        std::vector<vyxnull::SListCall> found;
        for (const vyxnull::SListCall& call : vyxnull::lists()) {
            if (call.name == name) {
                found.push_back(call);
            }
        }
        return found;
    }
    static SVertexD3DL vertex(const vyxnull::SListCall& call, const int32_t i) {
        SVertexD3DL v{};
        // The recorded vertices are raw bytes, so they are copied out instead of being read
        // through a cast pointer, which could break alignment and aliasing rules. The index is not
        // checked: i must be below call.count.
        std::memcpy(&v, call.vertices.data() + static_cast<size_t>(i) * sizeof(SVertexD3DL), sizeof(v));
        return v;
    }
    // The marker colour, white, within the software spans' step.
    static bool lit(const int32_t x, const int32_t y) {
        return near(at(x, y), 0xffffffff);
    }
    static void expectAt(const SVertexD3DL& v, const CVector& p) {
        EXPECT_NEAR(v.x, p.x, 1e-5f);
        EXPECT_NEAR(v.y, p.y, 1e-5f);
        EXPECT_NEAR(v.z, p.z, 1e-5f);
    }
};

struct SphereCase {
    const char* name;
    int32_t segments;
    // The number of segments really used, after the requested one has been brought into the range
    // 8 to 32.
    int32_t n;
};

class SphereTest : public DebugDrawTest, public ::testing::WithParamInterface<SphereCase> {};

// A sphere of n has 2n + 1 meridians of 2n + 1 points each, with 4n triangles between neighbours.
// For n = 32 that is 128 triangles a strip, so 1024 triangles hold 8 strips and the 64 strips need
// 8 batches.
TEST_P(SphereTest, BatchesShareAMeridianAndCoverTheSphere) {
    gEditorTools->drawSphere(1.5f, GetParam().segments);
    const int32_t n = GetParam().n;
    const int32_t meridian = 2 * n + 1;
    const std::vector<vyxnull::SListCall> batches = listsNamed("polyListD3DL");
    ASSERT_FALSE(batches.empty());
    int32_t triangles = 0;
    int32_t vertices = 0;
    for (size_t b = 0; b < batches.size(); ++b) {
        const vyxnull::SListCall& batch = batches[b];
        EXPECT_LE(batch.count, 1024);
        EXPECT_LE(batch.triangles, 1024);
        EXPECT_EQ(batch.count % meridian, 0);
        EXPECT_EQ(batch.triangles, (batch.count / meridian - 1) * 4 * n) << "4n triangles between two meridians";
        triangles += batch.triangles;
        // Every batch after the first repeats one meridian, which is taken off so that the total
        // counts each point of the grid once.
        vertices += batch.count - (b > 0 ? meridian : 0);
        for (int32_t i = 0; i < batch.count; ++i) {
            const SVertexD3DL v = vertex(batch, i);
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.5f, 1e-4f);
            EXPECT_EQ(v.color, 0xff336699u);
        }
        // A batch cannot index vertices of another, so the joining meridian is sent again. It must
        // match byte for byte, or a seam could appear between the batches.
        if (b > 0) {
            const vyxnull::SListCall& previous = batches[b - 1];
            const size_t bytes = static_cast<size_t>(meridian) * sizeof(SVertexD3DL);
            EXPECT_EQ(std::memcmp(batch.vertices.data(),
                                  previous.vertices.data() + previous.vertices.size() - bytes, bytes),
                      0)
                << "batch " << b << " starts with the last meridian of the one before";
        }
    }
    EXPECT_EQ(vertices, meridian * meridian);
    EXPECT_EQ(triangles, 2 * n * 4 * n);
}

INSTANTIATE_TEST_SUITE_P(Cases, SphereTest,
                         ::testing::Values(SphereCase{"Eight", 8, 8}, SphereCase{"Twelve", 12, 12},
                                           SphereCase{"ThirtyTwo", 32, 32}, SphereCase{"HugeIsThirtyTwo", 1 << 30, 32},
                                           SphereCase{"TwoIsEight", 2, 8}),
                         [](const ::testing::TestParamInfo<SphereCase>& info) {
                             return std::string(info.param.name);
                         });

// With n = 8 there are 17 * 17 = 289 points and 16 * 32 = 512 triangles, both below the limit of
// 1024, so a single call is enough.
TEST_F(DebugDrawTest, SphereOfEightSegmentsIsOneCall) {
    gEditorTools->drawSphere(1.0f, 8);
    const std::vector<vyxnull::SListCall> batches = listsNamed("polyListD3DL");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].count, 289);
    EXPECT_EQ(batches[0].triangles, 512);
}

TEST_F(DebugDrawTest, SphereSegmentsFromTheProjectedSize) {
    for (const auto& [radius, expected] : std::vector<std::pair<float, int32_t>>{{0.01f, 8}, {1000.0f, 32}}) {
        vyxnull::clearCalls();
        // Zero segments asks for a number chosen from the size on the screen: the tiny radius ends
        // at the lower limit and the huge one at the upper.
        gEditorTools->drawSphere(radius, 0);
        const std::vector<vyxnull::SListCall> batches = listsNamed("polyListD3DL");
        ASSERT_FALSE(batches.empty());
        EXPECT_EQ(batches[0].count % (2 * expected + 1), 0) << radius;
        EXPECT_EQ(batches[0].triangles % (4 * expected), 0) << radius;
        // 512 triangles fit in one batch, while the 8192 of the finest sphere take eight.
        EXPECT_EQ(batches.size(), expected == 8 ? 1u : 8u) << radius;
    }
}

struct EllipseCase {
    int32_t segments;
    int32_t n;
};

class EllipseTest : public DebugDrawTest, public ::testing::WithParamInterface<EllipseCase> {};

// Vertex 0 is the centre and vertices 1 to n lie on the rim. The last one has gone the full circle
// and sits on the first axis, which is why the first triangle joins vertex 1 with vertex n.
TEST_P(EllipseTest, SegmentsAreLimited) {
    gEditorTools->drawEllipse(CVector{1, 0, 0}, CVector{0, 2, 0}, GetParam().segments);
    const std::vector<vyxnull::SListCall> calls = listsNamed("polyListD3DL");
    ASSERT_EQ(calls.size(), 1u);
    const int32_t n = GetParam().n;
    EXPECT_EQ(calls[0].count, n + 1);
    EXPECT_EQ(calls[0].triangles, n);
    expectAt(vertex(calls[0], 0), CVector{0, 0, 0});
    expectAt(vertex(calls[0], n), CVector{1, 0, 0});
    EXPECT_THAT(std::vector<uint16_t>(calls[0].indices.begin(), calls[0].indices.begin() + 6),
                ::testing::ElementsAre(0, 1, n, 0, 2, 1));
}

// Fewer than 3 segments cannot form an area, so 2 and -7 fall back to 24, while anything above 64
// is cut to 64.
INSTANTIATE_TEST_SUITE_P(Cases, EllipseTest,
                         ::testing::Values(EllipseCase{2, 24}, EllipseCase{-7, 24}, EllipseCase{3, 3},
                                           EllipseCase{64, 64}, EllipseCase{100, 64}, EllipseCase{1 << 30, 64}));

TEST_F(DebugDrawTest, EllipseQuarterPoint) {
    gEditorTools->drawEllipse(CVector{1, 0, 0}, CVector{0, 2, 0}, 4);
    const vyxnull::SListCall call = listsNamed("polyListD3DL").at(0);
    // With four segments vertex 1 is at a quarter turn, exactly on the second axis, and vertex 2
    // at half a turn, opposite the first.
    expectAt(vertex(call, 1), CVector{0, 2, 0});
    expectAt(vertex(call, 2), CVector{-1, 0, 0});
}

struct DiscCase {
    const char* name;
    CVector normal;
    CVector first;   // vertex 1 of 4 segments: the second axis
    CVector fourth;  // vertex 4: the first axis
};

class DiscTest : public DebugDrawTest, public ::testing::WithParamInterface<DiscCase> {};

// Four segments put vertex 1 on the second axis and vertex 4 on the first, so these two points
// reveal both axes that drawDisc derived from the normal.
TEST_P(DiscTest, AxesFromTheSmallestComponent) {
    gEditorTools->drawDisc(2.0f, GetParam().normal, 4);
    const vyxnull::SListCall call = listsNamed("polyListD3DL").at(0);
    expectAt(vertex(call, 1), GetParam().first);
    expectAt(vertex(call, 4), GetParam().fourth);
}

// The normal's length does not matter: (0, 3, 0) still gives points at the radius of 2. In the
// three real cases the second axis crossed with the first points along the normal, which fixes the
// winding. A zero normal has no direction, and the disc shrinks to the origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscTest,
    ::testing::Values(DiscCase{"AlongX", {1, 0, 0}, {0, 2, 0}, {0, 0, 2}},
                      DiscCase{"AlongY", {0, 3, 0}, {-2, 0, 0}, {0, 0, 2}},
                      DiscCase{"AlongZ", {0, 0, 1}, {-2, 0, 0}, {0, -2, 0}},
                      DiscCase{"ZeroNormalIsAPoint", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

TEST_F(DebugDrawTest, AxesAreThreeLinesAndTheRenderFlagsComeBack) {
    // An arbitrary pattern rather than zero, so that flags which were cleared and not restored
    // would be noticed.
    CMini3D::renderFlags = 0x1234;
    gEditorTools->drawAxes(5.0f);
    EXPECT_EQ(CMini3D::renderFlags, 0x1234);
    const std::vector<vyxnull::SListCall> lines = listsNamed("lineListD3DL");
    ASSERT_EQ(lines.size(), 3u);
    const CVector tips[3] = {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].count, 2);
        expectAt(vertex(lines[i], 0), CVector{0, 0, 0});
        expectAt(vertex(lines[i], 1), tips[i]);
        EXPECT_EQ(vertex(lines[i], 1).color, 0xff336699u);
    }
}

TEST_F(DebugDrawTest, AxesNeedTheFont) {
    gEdFont = nullptr;
    // The call runs in a child process that inherits the cleared font pointer, and the exit ends
    // only that child.
    EXPECT_EXIT(gEditorTools->drawAxes(1.0f), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("gEdFont must be set by the application."));
}

// Eight corners with three strokes each make 24 lines. The edges are 10, 20 and 30 long, so a
// fifth gives strokes of 2, 4 and 6: from b to x 8, y 16 and z 24, and from a to z 6 in the very
// last line.
TEST_F(DebugDrawTest, BoxCornersAreTwentyFourStubs) {
    const CVector a{0, 0, 0};
    const CVector b{10, 20, 30};
    gEditorTools->drawBoxCorners(a, b);
    const std::vector<vyxnull::SListCall> lines = listsNamed("lineListD3DL");
    ASSERT_EQ(lines.size(), 24u);
    // The first corner is b; its strokes go a fifth of the way toward a along x, y and z.
    expectAt(vertex(lines[0], 0), b);
    expectAt(vertex(lines[0], 1), CVector{8, 20, 30});
    expectAt(vertex(lines[1], 1), CVector{10, 16, 30});
    expectAt(vertex(lines[2], 1), CVector{10, 20, 24});
    expectAt(vertex(lines[23], 0), a);
    expectAt(vertex(lines[23], 1), CVector{0, 0, 6});
}

TEST_F(DebugDrawTest, SolidBoxIsEightCornersAndTwelveTriangles) {
    gEditorTools->drawBox(CVector{1, 2, 3}, CVector{4, 5, 6});
    const vyxnull::SListCall call = listsNamed("polyListD3DL").at(0);
    EXPECT_EQ(call.count, 8);
    EXPECT_EQ(call.triangles, 12);
    expectAt(vertex(call, 0), CVector{1, 2, 3});
    // The corner number is read as bits: 1 takes x from the second point, 2 takes y and 4 takes z.
    // Corner 5 is 1 + 4, hence (4, 2, 6).
    expectAt(vertex(call, 5), CVector{4, 2, 6});
    EXPECT_EQ(std::vector<uint16_t>(call.indices.begin(), call.indices.end()),
              std::vector<uint16_t>(std::begin(kEdBoxTriangles), std::end(kEdBoxTriangles)));
}

TEST_F(DebugDrawTest, ColourBoxCornersByTheirSides) {
    CMini3D::setAlpha(0.5f);
    gEditorTools->drawColorBox(CVector{0, 0, 0}, CVector{1, 1, 1}, 255, 0);
    const vyxnull::SListCall call = listsNamed("polyListD3DL").at(0);
    // The same bits choose the colour, with x driving red, y green and z blue: 255 on the far side
    // and 0 on the near one. An alpha of 0.5 becomes 0x7f, as 127.5 is rounded down.
    const uint32_t expected[8] = {0x7f000000, 0x7fff0000, 0x7f00ff00, 0x7fffff00,
                                  0x7f0000ff, 0x7fff00ff, 0x7f00ffff, 0x7fffffff};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(vertex(call, i).color, expected[i]) << i;
    }
}

TEST_F(DebugDrawTest, ScreenMarkersAreAnX) {
    ASSERT_EQ(CMini3D::begin2D(), 1);
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    CMini3D::setARGB(0xffffffff);
    // Size 0 leaves just the centre pixel. Size 2 reaches two pixels along both diagonals, so (98,
    // 98) is lit and (97, 97) is not.
    gEditorTools->drawScreenMarker(50, 50, 0);
    gEditorTools->drawScreenMarker(100, 100, 2);
    // Arms far beyond the screen are skipped, not walked.
    gEditorTools->drawScreenMarker(200, 100, 0x7fffffff);
    CMini3D::end2D();
    CMini3D::present();
    EXPECT_TRUE(lit(50, 50));
    EXPECT_FALSE(lit(49, 49));
    EXPECT_FALSE(lit(51, 50));
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {100, 100}, {98, 98}, {99, 99}, {102, 98}, {98, 102}, {102, 102}}) {
        EXPECT_TRUE(lit(x, y)) << x << ", " << y;
    }
    EXPECT_FALSE(lit(97, 97));
    EXPECT_FALSE(lit(100, 99));
    // Ten pixels down the diagonal from (200, 100), which shows that clipping the huge arms still
    // draws the part on the screen.
    EXPECT_TRUE(lit(210, 110)) << "the huge marker's arms cross the screen";
}

TEST_F(DebugDrawTest, PointMarkerBehindTheCameraDrawsNothing) {
    // With the model origin moved onto the camera, the z given to a point is its depth: -10 is
    // behind and 10 in front.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    CMini3D::flushTransform();
    SWorkVertex behind{};
    CMini3D::projectPoint(CVector{0, 0, -10}, &behind);
    // Makes sure the projection really flags the point as outside the view; otherwise the count
    // below would prove nothing.
    ASSERT_NE(behind.outcode, 0);
    ASSERT_EQ(CMini3D::begin2D(), 1);
    CMini3D::setViewport(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
    CMini3D::setARGB(0xffffffff);
    gEditorTools->drawPointMarker(CVector{0, 0, -10}, 3);
    gEditorTools->drawPointMarker(CVector{0, 0, 10}, 1);
    CMini3D::end2D();
    CMini3D::present();
    // The whole screen is counted, so a marker mirrored to some unexpected place would also be
    // found. The centre and four diagonal neighbours make 5.
    int32_t count = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            count += lit(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(count, 5) << "only the point in front: an X of half-size 1";
}

}  // namespace
