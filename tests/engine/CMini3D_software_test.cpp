// The 3D layer's software path: transforming, lighting, fog and clipping vertices.
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "TestRenderers.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/palette.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The test camera puts model (x, y, z) at screen (32 + 32 x / z, 24 - 32 y / z).
float screenX(const float x, const float z) {
    // For example x = 1 at depth 10 lands on 35.2.
    return 32.0f + 32.0f * x / z;
}

float screenY(const float y, const float z) {
    // Screen y grows downwards, hence the minus: y = 1 at depth 10 lands on 20.8, above the middle
    // row 24.
    return 24.0f - 32.0f * y / z;
}

SVertex modelVertex(const float x, const float y, const float z) {
    // The normal points back at the camera. The texture coordinates are half the position, so a
    // test can tell after clipping whether they were interpolated together with it.
    return SVertex{x, y, z, 0.0f, 0.0f, -1.0f, x * 0.5f, y * 0.5f};
}

// The display-less back end draws but takes no model or pre-lit lists: those go through the
// software path and reach it as transformed, clipped triangles (APIDLLpolyListTL), lines and
// points in screen space.
class SoftwarePathTest : public ::testing::Test {
protected:
    // The layer is reset before the back end is bound, so nothing from an earlier test reaches it.
    // The transform is flushed because some tests call transformVertex or lightVertex directly.
    // Clearing the recorded calls comes last, which keeps the setup's own calls out of what the
    // tests count.
    void SetUp() override {
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer({"APIDLLpolyList", "APIDLLpolyListD3DL", "APIDLLpolyListD3DTL",
                                    "APIDLLlineListD3DL", "APIDLLdotListD3DL"}),
                  1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        CMini3D::setCullMode(kCullNone);
        CMini3D::flushTransform();
        vyxnull::clearCalls();
    }
    void TearDown() override {
        resetRendererBinding();
        restoreLayerDefaults();
    }

    // The transformed and clipped triangle lists the back end received.
    static std::vector<vyxnull::SListCall> triangleLists() {
        std::vector<vyxnull::SListCall> found;
        for (const vyxnull::SListCall& call : vyxnull::lists()) {
            if (call.name == "polyListTL") {
                found.push_back(call);
            }
        }
        return found;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so there is a frame to
    // draw on for the whole test.
    TestFrame frame{64, 48, 32};
};

// Nothing is clipped here, so the vertices and the caller's indices are expected to arrive in
// their original order. Vertex 2 at (0, 1, 10) lands on (32, 20.8).
TEST_F(SoftwarePathTest, ListInsideTheViewGoesOverAsItsTransformedVertices) {
    CMini3D::setAlpha(0.5f);
    CMini3D::setLightVector(CVector{0.0f, 0.0f, 1.0f}, 0.5f, 0);
    SVertex vertices[3] = {modelVertex(-1, 0, 10), modelVertex(1, 0, 10), modelVertex(0, 1, 10)};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].count, 3);
    EXPECT_THAT(lists[0].indices, ElementsAre(0, 1, 2));
    EXPECT_EQ(lists[0].flags, 709);
    const SWorkVertex v = lists[0].vertex<SWorkVertex>(2);
    EXPECT_EQ(v.outcode, 0);
    EXPECT_FLOAT_EQ(v.sx, screenX(0, 10));
    EXPECT_FLOAT_EQ(v.sy, screenY(1, 10));
    EXPECT_FLOAT_EQ(v.z, 10.0f);
    EXPECT_FLOAT_EQ(v.invZ, 0.1f);
    EXPECT_FLOAT_EQ(v.v, 0.5f);
    // Ambient 0.5 and a white light met at N.L = -0.5.
    EXPECT_FLOAT_EQ(v.red, 1.0f);
    EXPECT_FLOAT_EQ(v.blue, 1.0f);
    EXPECT_FLOAT_EQ(v.alpha, 0.5f);
    EXPECT_EQ(v.fog, 0.0f);
}

// 32 x -5.25 / 7 is exactly -24, so the vertex lies on column 8; scaling by a rounded 1/7 instead
// would put it just left of it, and a truncating rasteriser one pixel off.
TEST_F(SoftwarePathTest, ScreenPositionDividesByTheDepth) {
    // The comparisons with 8 are exact on purpose, since a tolerance would hide the very error
    // this test is for. lineList is checked too, because its vertices must come out just as exact.
    const float position[3] = {-5.25f, 0.0f, 7.0f};
    SWorkVertex v = {};
    CMini3D::transformVertex(position, &v);
    ASSERT_EQ(v.outcode, 0);
    EXPECT_EQ(v.sx, 8.0f);
    SVertexD3DL strip[2] = {{-5.25f, 0.0f, 7.0f, 0, 0xFFFFFFFF, 0, 0.0f, 0.0f},
                            {0.0f, 0.0f, 7.0f, 0, 0xFFFFFFFF, 0, 0.0f, 0.0f}};
    CMini3D::lineList(strip, 2);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    EXPECT_EQ(vyxnull::lists()[0].vertex<SVertexD3DTL>(0).sx, 8.0f);
}

// One row of the lighting table. The light vector goes straight into the matrix entry, and the
// expected colour has blue first, which is the order lightVertex writes.
struct LightCase {
    const char* name;
    int32_t lighting;
    float light[3];  // direction times intensity
    float expected[4];  // blue, green, red, alpha
};

class VertexLightingTest : public SoftwarePathTest, public ::testing::WithParamInterface<LightCase> {};

// The normal is (0, 0, -1), and a light counts when its product with the normal is negative. A
// channel is then ambient plus that strength times the light's colour, held at 1. Alpha comes from
// the layer, not from the light.
TEST_P(VertexLightingTest, AmbientPlusEachLightTheNormalFaces) {
    const LightCase& c = GetParam();
    CMini3D::enableLighting(c.lighting);
    CMini3D::alpha = 0.25f;
    CMini3D::setAmbientLightColor(0.5f, 0.25f, 0.125f);
    CMini3D::setLightColor(1.0f, 0.5f, 0.25f, 0);
    SMatrixStackEntry& entry = *CMini3D::getMatrixEntry();
    // Writing the entry directly bypasses setLightVector, so the test depends on the lighting sum
    // alone.
    std::copy(c.light, c.light + 3, entry.lights[0]);
    const SVertex vertex = modelVertex(0, 0, 10);
    float colour[4];
    CMini3D::lightVertex(&vertex, colour);
    EXPECT_THAT(colour, ElementsAre(c.expected[0], c.expected[1], c.expected[2], c.expected[3]));
}

// FacingTheLight has strength 0.5: red is 0.5 + 0.5 * 1 = 1, green 0.25 + 0.5 * 0.5 = 0.5 and blue
// 0.125 + 0.5 * 0.25 = 0.25. From behind just the ambient remains. At strength 4 blue would be
// 0.125 + 4 * 0.25 = 1.125 and is held at 1. Unlit vertices are full white and ignore the layer's
// alpha of 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, VertexLightingTest,
    ::testing::Values(LightCase{"Unlit", 0, {0, 0, 1}, {1, 1, 1, 1}},
                      LightCase{"FacingTheLight", 1, {0, 0, 0.5f}, {0.25f, 0.5f, 1.0f, 0.25f}},
                      LightCase{"LightFromBehind", 1, {0, 0, -1}, {0.125f, 0.25f, 0.5f, 0.25f}},
                      LightCase{"HeldAtOne", 1, {0, 0, 4}, {1.0f, 1.0f, 1.0f, 0.25f}}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

// Fog is linear between start and end and held to 0 and 1 outside them: depth 10 gives (10 - 5) /
// (15 - 5) = 0.5.
TEST_F(SoftwarePathTest, FogGrowsFromItsStartToItsEnd) {
    CMini3D::setFog(0, 0, 0, 5.0f, 15.0f);
    CMini3D::enableFog();
    SWorkVertex v = {};
    for (const auto& [z, fog] : {std::pair{4.0f, 0.0f}, std::pair{10.0f, 0.5f}, std::pair{20.0f, 1.0f}}) {
        v.z = z;
        CMini3D::fogVertex(&v);
        EXPECT_FLOAT_EQ(v.fog, fog) << z;
    }
    // The vertex still holds 1 from depth 20, so with fog off the function must write 0 instead of
    // leaving the field alone.
    CMini3D::disableFog();
    CMini3D::fogVertex(&v);
    EXPECT_EQ(v.fog, 0.0f);
}

// The colour is packed as alpha, red, green, blue from the top byte down. 0x80FF4020 therefore
// gives 128, 255, 64 and 32, each divided by 255.
TEST_F(SoftwarePathTest, PrelitColoursAreUnpackedPerChannel) {
    SVertexD3DL vertices[3] = {{-1, 0, 10, 0, 0x80FF4020, 0, 0, 0}, {1, 0, 10, 0, 0, 0, 0, 0}, {0, 1, 10, 0, 0, 0, 0, 0}};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    const SWorkVertex v = triangleLists().at(0).vertex<SWorkVertex>(0);
    EXPECT_FLOAT_EQ(v.red, 1.0f);
    EXPECT_FLOAT_EQ(v.green, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.blue, 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.alpha, 128.0f / 255.0f);
}

// The outcode is a sum of bits: 1 right, 2 left, 4 top, 8 bottom and 16 too near. Zero means that
// the point can be drawn without clipping.
struct OutcodeCase {
    const char* name;
    int32_t orthographic;
    float point[3];
    int32_t outcode;
};

class TransformVertexTest : public SoftwarePathTest, public ::testing::WithParamInterface<OutcodeCase> {};

// In perspective a point is beside the view when its x or its scaled y is larger than its depth: y
// = 9 becomes 12 at depth 10 and is above the top. A point exactly on a side counts as inside.
// Depth 1 exactly is too near in perspective but accepted in the orthographic view. There, y = 19
// becomes 25.3, beyond the half height of 24, while 17 becomes 22.7.
TEST_P(TransformVertexTest, OutcodesAgainstTheViewVolume) {
    const OutcodeCase& c = GetParam();
    CMini3D::setOrthographic(c.orthographic);
    SWorkVertex v = {};
    CMini3D::transformVertex(c.point, &v);
    EXPECT_EQ(v.outcode, c.outcode);
    // The screen fields are checked just for points inside; for the others this test makes no
    // demand on them.
    if (c.outcode == 0) {
        EXPECT_FLOAT_EQ(v.invZ, 1.0f / c.point[2]);
        EXPECT_FLOAT_EQ(v.sx, c.orthographic != 0 ? 32.0f + c.point[0] : screenX(c.point[0], c.point[2]));
    }
}

// View y is 4/3 of model y with the test camera; the orthographic half sizes are 32 and 24.
INSTANTIATE_TEST_SUITE_P(
    Points, TransformVertexTest,
    ::testing::Values(OutcodeCase{"Inside", 0, {1, 1, 10}, 0}, OutcodeCase{"OnTheRightSide", 0, {10, 0, 10}, 0},
                      OutcodeCase{"Right", 0, {11, 0, 10}, 1}, OutcodeCase{"LeftAndTop", 0, {-11, 9, 10}, 2 | 4},
                      OutcodeCase{"Bottom", 0, {0, -9, 10}, 8}, OutcodeCase{"OnTheNearDepth", 0, {0, 0, 1}, 16},
                      OutcodeCase{"BehindAndBeside", 0, {-5, 0, -2}, 2 | 16},
                      OutcodeCase{"OrthographicInside", 1, {30, 17, 1}, 0},
                      OutcodeCase{"OrthographicRight", 1, {33, 0, 5}, 1},
                      OutcodeCase{"OrthographicTop", 1, {0, 19, 5}, 4},
                      OutcodeCase{"OrthographicNear", 1, {0, 0, 0.5f}, 16}),
    [](const ::testing::TestParamInfo<OutcodeCase>& info) { return std::string(info.param.name); });

// The points are one inside, one beyond the half width of 32 and one nearer than the near depth.
// The two functions must agree to the bit, also on the screen position of a point that is outside.
TEST_F(SoftwarePathTest, OrthographicProjectionOfAPointIsTheTransform) {
    CMini3D::setOrthographic(1);
    for (const CVector point : {CVector{3.0f, -2.0f, 7.0f}, CVector{40.0f, 0.0f, 7.0f}, CVector{0.0f, 0.0f, 0.5f}}) {
        SWorkVertex projected = {};
        SWorkVertex transformed = {};
        CMini3D::projectPoint(point, &projected);
        const float position[3] = {point.x, point.y, point.z};
        CMini3D::transformVertex(position, &transformed);
        EXPECT_EQ(projected.outcode, transformed.outcode);
        EXPECT_EQ(projected.sx, transformed.sx);
        EXPECT_EQ(projected.sy, transformed.sy);
    }
}

// At depth 10 the view ends at x = 10, and all three vertices lie beyond it. They share the
// outcode bit for the right side, so no part can be visible and nothing at all may be sent.
TEST_F(SoftwarePathTest, TriangleWhollyBesideTheViewIsDropped) {
    SVertex vertices[3] = {modelVertex(20, 0, 10), modelVertex(30, 0, 10), modelVertex(25, 1, 10)};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    EXPECT_THAT(vyxnull::lists(), IsEmpty());
}

// The near depth is 2, and the third vertex at depth 1 lies in front of it. Cutting its two edges
// leaves a quadrilateral, sent as two triangles with six separate vertices. Screen position and
// 1/z must be worked out afresh for the cut vertices.
TEST_F(SoftwarePathTest, TriangleCrossingTheNearPlaneBecomesTwoFanTriangles) {
    CMini3D::setDepthRange(2.0f, 100.0f);
    SVertex vertices[3] = {modelVertex(-2, -1, 10), modelVertex(2, -1, 10), modelVertex(0, 0, 1)};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].triangles, 2);
    EXPECT_EQ(lists[0].count, 6);
    int32_t onTheNearPlane = 0;
    for (int32_t i = 0; i < lists[0].count; ++i) {
        const SWorkVertex v = lists[0].vertex<SWorkVertex>(i);
        EXPECT_GE(v.z, 2.0f);
        onTheNearPlane += v.z == 2.0f ? 1 : 0;
        EXPECT_FLOAT_EQ(v.invZ, 1.0f / v.z);
        EXPECT_FLOAT_EQ(v.sx, screenX(v.x, v.z));
    }
    // The fan (v0, v1, v2), (v0, v2, v3) over the quadrilateral with two new vertices.
    EXPECT_EQ(onTheNearPlane, 3);
    const SWorkVertex cut = lists[0].vertex<SWorkVertex>(2);
    EXPECT_EQ(cut.z, 2.0f);
    // Attributes follow the cut: u = x / 2 on the model.
    EXPECT_FLOAT_EQ(cut.u * 2.0f, cut.x);
}

// A vertex on the right side plane has no outcode bit, but clipping counts it as outside: the
// triangle it forms with one vertex inside and one beyond stays one triangle.
TEST_F(SoftwarePathTest, VertexOnASidePlaneIsOutsideForClipping) {
    // Counted as inside, the vertex at x = 10 would stay, and the edge from it to x = 20 would be
    // cut at that same point. The result would be a quadrilateral with a doubled corner and a
    // second triangle of no area.
    SVertex vertices[3] = {modelVertex(10, 0, 10), modelVertex(20, 0, 10), modelVertex(0, 0.5f, 10)};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].triangles, 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_LE(lists[0].vertex<SWorkVertex>(i).sx, 64.0f);
    }
}

// The vertex at x = 40 passes the half width of 32, so its edges are cut there whatever their
// depth. The cut must land on 32 exactly, which is screen column 32 + 32 = 64.
TEST_F(SoftwarePathTest, OrthographicClippingStopsAtTheHalfSizes) {
    CMini3D::setOrthographic(1);
    SVertex vertices[3] = {modelVertex(0, 0, 10), modelVertex(40, 0, 10), modelVertex(0, 9, 10)};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 1u);
    float rightmost = 0.0f;
    for (int32_t i = 0; i < lists[0].count; ++i) {
        const SWorkVertex v = lists[0].vertex<SWorkVertex>(i);
        rightmost = std::max(rightmost, v.x);
        EXPECT_FLOAT_EQ(v.sx, 32.0f + v.x);
    }
    EXPECT_EQ(rightmost, 32.0f);
}

// The batch of clipped triangles goes over when it would pass 10000 vertices, and the list goes on.
TEST_F(SoftwarePathTest, FullBatchIsDrawnAndEmptiedAndTheListGoesOn) {
    // The vertex at x = 15 is beyond the side at x = 10, and the other two are inside.
    SVertex vertices[3] = {modelVertex(0, 0, 10), modelVertex(15, 0, 10), modelVertex(0, 5, 10)};
    // Each triangle clips to a quadrilateral: two triangles, six vertices.
    std::vector<uint16_t> indices;
    for (int32_t t = 0; t < 2000; ++t) {
        indices.insert(indices.end(), {0, 1, 2});
    }
    // 2000 triangles make 12000 vertices. The first batch stops at 9999, since three more would
    // make 10002, and the other 2001 follow. 9999 is not a multiple of 6, so the break falls
    // between the two halves of one quadrilateral, and the second half must not be lost.
    CMini3D::polyList(vertices, 3, indices.data(), 2000);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].count, 9999);
    EXPECT_EQ(lists[0].triangles, 3333);
    EXPECT_EQ(lists[1].count, 2001);
    EXPECT_EQ(lists[1].triangles, 667);
    // Indices start again from 0 in the second batch; numbers carried on from the first would
    // point past its 2001 vertices.
    for (const vyxnull::SListCall& list : lists) {
        for (const uint16_t index : list.indices) {
            ASSERT_LT(index, list.count);
        }
    }
}

// A list that fills the working list still has room for its clipped triangles.
TEST_F(SoftwarePathTest, ClippedTrianglesOfAFullListAreDrawn) {
    // The triangle uses the last three places of the list, so the six vertices that clipping adds
    // cannot simply follow the transformed ones in the same 10000 places.
    std::vector<SVertex> vertices(kWorkingListSize, modelVertex(0, 0, 10));
    vertices[9997] = modelVertex(0, 0, 10);
    vertices[9998] = modelVertex(15, 0, 10);
    vertices[9999] = modelVertex(0, 5, 10);
    uint16_t indices[3] = {9997, 9998, 9999};
    CMini3D::polyList(vertices.data(), kWorkingListSize, indices, 1);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].count, 6);
    EXPECT_EQ(lists[0].triangles, 2);
}

// Indices past the vertices never reach the back end nor the rasteriser.
TEST_F(SoftwarePathTest, TrianglesNamingMissingVerticesAreSkipped) {
    SVertex vertices[3] = {modelVertex(-1, 0, 10), modelVertex(1, 0, 10), modelVertex(0, 1, 10)};
    // Index 3 is the first one past three vertices. This list needs no clipping, so it checks the
    // path that passes indices on, and the good triangle after the bad one must survive.
    uint16_t inside[6] = {0, 1, 3, 0, 1, 2};
    CMini3D::polyList(vertices, 3, inside, 2);
    // Moving this vertex out of the view sends the next list through clipping, which looks
    // vertices up by index itself and needs its own check. An index of 40000 is far outside even
    // the working list.
    vertices[1] = modelVertex(15, 0, 10);
    uint16_t clipped[6] = {0, 1, 2, 0, 40000, 2};
    CMini3D::polyList(vertices, 3, clipped, 2);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].triangles, 1);
    EXPECT_EQ(lists[0].count, 3);
    EXPECT_EQ(lists[0].vertex<SWorkVertex>(2).sy, screenY(1, 10));
    EXPECT_EQ(lists[1].triangles, 2) << "one clipped triangle as a fan of two";
}

// A screen vertex has no view position, so clipping has to rebuild one from its depth: sx = 10 at
// depth 5 gives x = (10 - 32) * 5 / 32 = -3.4375. The first list reaches sx = 100 and is clipped,
// and the second fits in the view.
TEST_F(SoftwarePathTest, ScreenVerticesAreCarriedBackIntoViewSpaceForClipping) {
    SVertexD3DTL vertices[3] = {{10, 10, 5, 0.25f, 0xFF00FF00, 0, 0.5f, 0}, {100, 10, 5, 0.2f, 0xFF00FF00, 0, 1, 0},
                                {10, 30, 5, 0.2f, 0xFF00FF00, 0, 0, 1}};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    vertices[1].sx = 20.0f;
    CMini3D::polyList(vertices, 3, indices, 1);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].triangles, 2) << "clipped at the right side";
    // The first vertex has an rhw of 0.25, although 1 / 5 would be 0.2. The difference shows which
    // value was used: the vertex's own where nothing is clipped, the recomputed one in the clipped
    // list.
    const SWorkVertex inside = lists[1].vertex<SWorkVertex>(0);
    EXPECT_FLOAT_EQ(inside.sx, 10.0f);
    EXPECT_FLOAT_EQ(inside.sy, 10.0f);
    EXPECT_FLOAT_EQ(inside.invZ, 0.25f) << "the vertex's own rhw";
    EXPECT_FLOAT_EQ(inside.green, 1.0f);
    EXPECT_FLOAT_EQ(inside.u, 0.5f);
    for (int32_t i = 0; i < lists[0].count; ++i) {
        const SWorkVertex v = lists[0].vertex<SWorkVertex>(i);
        EXPECT_FLOAT_EQ(v.invZ, 0.2f) << "clipped vertices take 1 / z";
        // The small tolerance allows for rounding on the way into view space and back.
        EXPECT_LE(v.sx, 64.0001f);
        EXPECT_EQ(v.fog, 0.0f);
    }
}

TEST_F(SoftwarePathTest, ProjectedTextureCoordinatesComeThroughTheObjectToLightMatrix) {
    CMini3D::setShadeFlags(kDefaultShadeFlags | kRenderProjectedTexture);
    float identity[16] = {};
    for (int32_t i = 0; i < 4; ++i) {
        // Steps of 5 walk the diagonal of a 4 x 4 matrix, which makes it the identity. The texture
        // coordinates should then equal the model position.
        identity[i * 5] = 1.0f;
    }
    std::copy(identity, identity + 16, CMini3D::objectToLight);
    SVertex vertices[3] = {modelVertex(-1, 0, 10), modelVertex(1, 0.5f, 12), modelVertex(0, 1, 10)};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    // Back from the scaled view space to the model: the model position itself.
    const SWorkVertex v = triangleLists().at(0).vertex<SWorkVertex>(1);
    // The vertex's own coordinates are half its position, 0.5 and 0.25. Getting 1 and 0.5
    // therefore shows that they were replaced by projected ones, with the depth of 12 as q.
    EXPECT_NEAR(v.u, 1.0f, 1.0e-5f);
    EXPECT_NEAR(v.v, 0.5f, 1.0e-5f);
    EXPECT_NEAR(v.q, 12.0f, 1.0e-5f);
}

// Three vertices form a strip of two segments. The first is cut at x = 10, which projects to 64
// and is then held at 63, the last column. Colour and specular travel with the vertices, and the
// cut end keeps the colour of the vertex it replaces.
TEST_F(SoftwarePathTest, ModelLineSegmentsGoOverInScreenSpaceHeldInTheViewport) {
    SVertexD3DL line[3] = {{0, 0, 10, 0, 0xFF000003, 7, 0.5f, 0}, {100, 0, 10, 0, 0xFF000004, 0, 0, 0},
                           {100, 0, 20, 0, 0, 0, 0, 0}};
    CMini3D::lineList(line, 3);
    ASSERT_EQ(vyxnull::lists().size(), 1u) << "the second segment lies wholly right of the view";
    const vyxnull::SListCall& call = vyxnull::lists()[0];
    EXPECT_EQ(call.name, "lineListD3DTL");
    EXPECT_EQ(call.count, 2);
    const SVertexD3DTL start = call.vertex<SVertexD3DTL>(0);
    const SVertexD3DTL end = call.vertex<SVertexD3DTL>(1);
    EXPECT_FLOAT_EQ(start.sx, 32.0f);
    EXPECT_EQ(start.color, 0xFF000003u);
    EXPECT_EQ(start.specular, 7u);
    EXPECT_FLOAT_EQ(start.rhw, 0.1f);
    EXPECT_FLOAT_EQ(end.sx, 63.0f) << "held at the viewport's right - 1";
    EXPECT_EQ(end.color, 0xFF000004u);
}

// The middle point lies behind the eye and is left out. The other two arrive as separate lists of
// one vertex, so the second list is the third point.
TEST_F(SoftwarePathTest, VisiblePointsGoOverOneByOne) {
    SVertexD3DL points[3] = {{0, 0, 10, 0, 0xFF000005, 0, 0, 0}, {0, 0, -10, 0, 0, 0, 0, 0},
                             {1, 1, 10, 0, 0xFF000006, 0, 0, 0}};
    CMini3D::dotList(points, 3);
    ASSERT_EQ(vyxnull::lists().size(), 2u);
    EXPECT_EQ(vyxnull::lists()[1].count, 1);
    const SVertexD3DTL point = vyxnull::lists()[1].vertex<SVertexD3DTL>(0);
    EXPECT_FLOAT_EQ(point.sx, screenX(1, 10));
    EXPECT_FLOAT_EQ(point.sy, screenY(1, 10));
    EXPECT_EQ(point.color, 0xFF000006u);
}

// Without a back end lines and points land in the frame in the palette colour of their low byte.
class SoftwareDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        restoreLayerDefaults();
        // With no back end bound, the layer has to draw into the frame itself, and the tests can
        // read the result from the picture.
        resetRendererBinding();
        useTestCamera();
    }
    void TearDown() override { restoreLayerDefaults(); }

    // The picture's row y.
    std::string row(const int32_t y) const { return frame.picture().at(static_cast<size_t>(y)); }

    TestFrame frame{64, 48, 32};
};

// The ends project to 25.6, 32 and 38.4 and are cut to columns 25, 32 and 38. Column 32 belongs to
// both segments and ends up in the second one's colour. The last vertex starts no segment, so its
// colour is not used.
TEST_F(SoftwareDrawingTest, LineStripDrawsEachSegmentInItsStartColour) {
    SVertexD3DL line[3] = {{-2, 0, 10, 0, 0xFF000003, 0, 0, 0}, {0, 0, 10, 0, 0xFF000004, 0, 0, 0},
                           {2, 0, 10, 0, 0, 0, 0, 0}};
    CMini3D::lineList(line, 3);
    EXPECT_EQ(row(24).substr(24, 16), ".cccccccddddddd.");
    EXPECT_TRUE(frame.guardsIntact());
}

// A strip of n vertices has n - 1 segments, so a single vertex leaves none.
TEST_F(SoftwareDrawingTest, LineOfOneVertexDrawsNothing) {
    SVertexD3DL line[1] = {{0, 0, 10, 0, 0xFF000003, 0, 0, 0}};
    CMini3D::lineList(line, 1);
    EXPECT_EQ(row(24), std::string(64, '.'));
}

// The far end is cut at the side of the view, which projects to 64. The line must fill columns 32
// to 63 and stop there.
TEST_F(SoftwareDrawingTest, LinesLeavingTheViewStopAtItsEdge) {
    SVertexD3DL line[2] = {{0, 0, 10, 0, 0xFF000003, 0, 0, 0}, {1000, 0, 10, 0, 0, 0, 0, 0}};
    CMini3D::lineList(line, 2);
    EXPECT_EQ(row(24), std::string(32, '.') + std::string(32, 'c'));
    EXPECT_TRUE(frame.guardsIntact());
}

// A segment running straight back through the eye clips to a point at depth 0 and is left out;
// the segments after it are still drawn.
TEST_F(SoftwareDrawingTest, SegmentThroughTheEyeIsSkippedAlone) {
    SVertexD3DL line[4] = {{0, 0, 10, 0, 0xFF000003, 0, 0, 0}, {0, 0, -10, 0, 0xFF000003, 0, 0, 0},
                           {0, 0, 10, 0, 0xFF000004, 0, 0, 0}, {1, 0, 10, 0, 0, 0, 0, 0}};
    // The first two segments both pass through the eye, one going behind it and one coming back,
    // so no c may appear. The third runs from 32 to 35.2 and fills columns 32 to 35.
    CMini3D::lineList(line, 4);
    EXPECT_EQ(row(24).substr(28, 10), "....dddd..");
    EXPECT_EQ(frame.picture().at(23), std::string(64, '.'));
}

// Model points are tested against the view: one is in the middle, one is too far right and one is
// nearer than the near depth. Screen points skip the transform, so the columns -5 and 70 must be
// caught against the frame itself.
TEST_F(SoftwareDrawingTest, PointsOutsideTheViewOrTheFrameAreSkipped) {
    SVertexD3DL points[3] = {{0, 0, 10, 0, 0xFF000005, 0, 0, 0}, {50, 0, 10, 0, 0xFF000005, 0, 0, 0},
                             {0, 0, 0.5f, 0, 0xFF000005, 0, 0, 0}};
    CMini3D::dotList(points, 3);
    SVertexD3DTL screen[3] = {{-5, 3, 1, 1, 0, 0, 0, 0}, {70, 3, 1, 1, 0, 0, 0, 0}, {3, 3, 1, 1, 0, 0, 0, 0}};
    // These screen points take currentColorIndex: the colour in their vertices is 0, yet the pixel
    // shows f, the letter for 6.
    currentColorIndex = 6;
    CMini3D::dotList(screen, 3);
    EXPECT_EQ(row(24).substr(31, 3), ".e.");
    EXPECT_EQ(row(3).substr(0, 5), "...f.");
    int32_t drawn = 0;
    for (const std::string& line : frame.picture()) {
        drawn += static_cast<int32_t>(std::count_if(line.begin(), line.end(), [](const char c) { return c != '.'; }));
    }
    // Counting the whole picture also catches a skipped point that landed in some other row.
    EXPECT_EQ(drawn, 2);
    EXPECT_TRUE(frame.guardsIntact());
}

// Four screen vertices in two triangles are drawn as one quadrilateral: the first triangle's
// vertices, then the one it leaves out, whatever the second triangle is.
TEST_F(SoftwareDrawingTest, FourScreenVerticesInTwoTrianglesDrawAsOneQuadrilateral) {
    CMini3D::setShadeFlags(0x204);
    CMini3D::setRenderFlags(0);
    SVertexD3DTL square[4] = {{10, 10, 5, 0.2f, 0xFF00FF00, 0, 0, 0}, {30, 10, 5, 0.2f, 0xFF00FF00, 0, 0, 0},
                              {30, 30, 5, 0.2f, 0xFF00FF00, 0, 0, 0}, {10, 30, 5, 0.2f, 0xFF00FF00, 0, 0, 0}};
    // The second triangle repeats the first on purpose. Drawn as listed, the lower left corner
    // would stay empty; it is filled because the fourth vertex completes the quadrilateral.
    uint16_t indices[6] = {0, 1, 2, 0, 1, 2};
    CMini3D::polyList(square, 4, indices, 2);
    EXPECT_FALSE(frame.untouched(28, 12)) << "the first triangle";
    EXPECT_FALSE(frame.untouched(12, 28)) << "the vertex it leaves out";
    EXPECT_TRUE(frame.untouched(31, 20));
    // Beside the view the quadrilateral is clipped to it.
    for (SVertexD3DTL& v : square) {
        v.sx += 40.0f;
    }
    // The square now runs from 50 to 70 and is cut at 64. Pixel (52, 28) again lies in the half
    // that just the fourth vertex can provide, so the clipping path must build the same
    // quadrilateral.
    CMini3D::polyList(square, 4, indices, 2);
    EXPECT_FALSE(frame.untouched(63, 20));
    EXPECT_FALSE(frame.untouched(52, 28));
    EXPECT_TRUE(frame.guardsIntact());
}

// A triangle reaching far beyond the view is clipped, and the pieces are rasterised inside it.
TEST_F(SoftwareDrawingTest, ClippedTrianglesAreRasterisedInsideTheView) {
    CMini3D::setShadeFlags(0x204);
    CMini3D::setRenderFlags(0);
    CMini3D::setCullMode(kCullNone);
    // The view is narrower than the frame, 48 of 64 columns, so drawing past its right side would
    // still land in valid memory. The guards would not notice, which is why column 48 is checked
    // below.
    CMini3D::setViewport(0.0f, 0.0f, 48.0f, 48.0f);
    // Screen (24 + 24 x / z, 24 - 32 y / z): corners (12, 40), (144, 40) and (12, 8).
    SVertexD3DL vertices[3] = {{-5, -5, 10, 0, 0xFF00FF00, 0, 0, 0}, {50, -5, 10, 0, 0xFF00FF00, 0, 0, 0},
                               {-5, 5, 10, 0, 0xFF00FF00, 0, 0, 0}};
    uint16_t indices[3] = {0, 1, 2};
    CMini3D::polyList(vertices, 3, indices, 1);
    EXPECT_FALSE(frame.untouched(13, 35));
    // At column 47 the long edge is at y = 8 + 35 * 32 / 132 = 16.5. Row 30 is below it and inside
    // the triangle, row 12 above it and outside.
    EXPECT_FALSE(frame.untouched(47, 30));
    EXPECT_TRUE(frame.untouched(47, 12));
    for (int32_t y = 0; y < 48; ++y) {
        ASSERT_TRUE(frame.untouched(48, y)) << "right of the view, row " << y;
    }
    EXPECT_TRUE(frame.guardsIntact());
}

// The first segment runs along x = y from far outside to far outside. Clipping has to keep its
// slope, so it must still pass through (10, 10) and (40, 40). The second stays at x = 200 and has
// no part in the frame.
TEST_F(SoftwareDrawingTest, ScreenLinesAreClippedToTheFrame) {
    SVertexD3DTL line[3] = {{-100, -100, 1, 1, 0xFF000002, 0, 0, 0}, {200, 200, 1, 1, 0xFF000003, 0, 0, 0},
                            {200, -300, 1, 1, 0, 0, 0, 0}};
    CMini3D::lineList(line, 3);
    EXPECT_EQ(row(10)[10], 'b');
    EXPECT_EQ(row(40)[40], 'b');
    EXPECT_TRUE(frame.guardsIntact());
}

}  // namespace
