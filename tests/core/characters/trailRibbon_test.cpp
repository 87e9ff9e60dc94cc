// The trail ribbon: its ring of segments, fading and drawing through the null back end.
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/characters/trailRibbon.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The segment number is the x coordinate, so reading any stored point back tells which segment
// last wrote that slot of the ring.
CVector basePoint(const int32_t segment) {
    return CVector{static_cast<float>(segment), 0.0f, 0.0f};
}

CVector tipPoint(const int32_t segment) {
    return CVector{static_cast<float>(segment), 1.0f, 0.0f};
}

// Segment i runs from (i, 0, 0) to (i, 1, 0), full alpha at the tip and half at the base.
void addSegments(STrailRibbon& ribbon, const int32_t first, const int32_t count) {
    // The numbering goes on from first, so a test can add more segments later without repeating
    // positions already in the ring.
    for (int32_t i = first; i < first + count; ++i) {
        ribbon.addSegment(basePoint(i), 0.5f, tipPoint(i), 1.0f);
    }
}

// Exact float comparison works here because the positions are small whole numbers and the stored
// alphas, such as 0.5 * 255 = 127.5, have exact float values.
bool samePoint(const STrailRibbon::SPoint& point, const CVector& at, const float alpha) {
    return point.position.x == at.x && point.position.y == at.y && point.position.z == at.z && point.alpha == alpha;
}

TEST(TrailRibbon, InitClearsTheRingAndKeepsTheColoursLowBytes) {
    STrailRibbon ribbon;
    // Filling the memory with junk first proves that init itself writes the zeros, whatever the
    // object held before.
    std::memset(&ribbon, 0x5A, sizeof(ribbon));
    ribbon.init(0xAB123456u);
    EXPECT_EQ(ribbon.colour, 0x123456u);
    EXPECT_EQ(ribbon.writeIndex, 0);
    EXPECT_EQ(ribbon.count, 0);
    for (const STrailRibbon::SPoint& point : ribbon.points) {
        ASSERT_TRUE(samePoint(point, {0.0f, 0.0f, 0.0f}, 0.0f));
    }
}

TEST(TrailRibbon, ASegmentIsWrittenThenCutBehind) {
    STrailRibbon ribbon;
    ribbon.init(0xFFFFFF);
    // init has already zeroed these alphas, so nonzero values are planted to show that addSegment
    // clears the pair after the cut.
    ribbon.points[4].alpha = 9.0f;
    ribbon.points[5].alpha = 9.0f;
    addSegments(ribbon, 0, 1);
    EXPECT_EQ(ribbon.writeIndex, 2);
    EXPECT_EQ(ribbon.count, 2);
    EXPECT_TRUE(samePoint(ribbon.points[0], basePoint(0), 127.5f));
    EXPECT_TRUE(samePoint(ribbon.points[1], tipPoint(0), 255.0f));
    // The cut needs two pairs. The quad from the newest segment to its transparent copy has no
    // area, and the quad from that copy to the next pair has zero alpha at both ends. Without them
    // the newest segment would be visibly joined to whatever older segment follows it in the ring.
    EXPECT_TRUE(samePoint(ribbon.points[2], basePoint(0), 0.0f)) << "the same segment again, transparent";
    EXPECT_TRUE(samePoint(ribbon.points[3], tipPoint(0), 0.0f));
    EXPECT_EQ(ribbon.points[4].alpha, 0.0f);
    EXPECT_EQ(ribbon.points[5].alpha, 0.0f);

    addSegments(ribbon, 1, 1);
    // The second segment overwrites the first one's transparent copy at points 2 and 3, and the
    // cut moves on to points 4 to 7. Points of the cut are never included in count.
    EXPECT_EQ(ribbon.count, 4);
    EXPECT_TRUE(samePoint(ribbon.points[2], basePoint(1), 127.5f));
    EXPECT_TRUE(samePoint(ribbon.points[5], tipPoint(1), 0.0f));
}

// 64 segments fill the ring; the cut then lands on the oldest segment, and the 65th starts over.
TEST(TrailRibbon, TheRingWrapsAfter64Segments) {
    STrailRibbon ribbon;
    ribbon.init(0xFFFFFF);
    addSegments(ribbon, 0, 64);
    EXPECT_EQ(ribbon.count, 128);
    // The index rests at 128, one past the last point, and goes back to 0 only when the next
    // segment is added. The cut wraps at once, so it already lies on points 0 to 3.
    EXPECT_EQ(ribbon.writeIndex, 128);
    EXPECT_TRUE(samePoint(ribbon.points[126], basePoint(63), 127.5f));
    EXPECT_TRUE(samePoint(ribbon.points[127], tipPoint(63), 255.0f));
    EXPECT_TRUE(samePoint(ribbon.points[0], basePoint(63), 0.0f)) << "the oldest segment is cut off";
    EXPECT_TRUE(samePoint(ribbon.points[1], tipPoint(63), 0.0f));
    EXPECT_EQ(ribbon.points[2].alpha, 0.0f);
    EXPECT_EQ(ribbon.points[3].alpha, 0.0f);
    // Segment 2 is the oldest one left intact: the cut replaced segment 0 and took the alpha from
    // segment 1.
    EXPECT_TRUE(samePoint(ribbon.points[4], basePoint(2), 127.5f));

    addSegments(ribbon, 64, 1);
    EXPECT_EQ(ribbon.count, 128);
    // Segment 64 takes points 0 and 1, its copy points 2 and 3, and points 4 and 5 lose their
    // alpha. Each new segment on a full ring thus costs one more old one, while count stays at
    // 128.
    EXPECT_EQ(ribbon.writeIndex, 2);
    EXPECT_TRUE(samePoint(ribbon.points[0], basePoint(64), 127.5f));
    EXPECT_TRUE(samePoint(ribbon.points[3], tipPoint(64), 0.0f));
    EXPECT_EQ(ribbon.points[4].alpha, 0.0f);
    EXPECT_EQ(ribbon.points[5].alpha, 0.0f);
    EXPECT_TRUE(samePoint(ribbon.points[6], basePoint(3), 127.5f));
}

TEST(TrailRibbon, FadingTakes2400AlphaASecondAndStopsAtZero) {
    STrailRibbon ribbon;
    ribbon.init(0xFFFFFF);
    addSegments(ribbon, 0, 2);
    ribbon.points[8].alpha = 200.0f;  // outside the points in use
    ribbon.fade(0.05f);
    // One step takes 0.05 * 2400 = 120, leaving 127.5 - 120 = 7.5 at the base and 255 - 120 = 135
    // at the tip. The next step would take the base below zero, so it stops at 0 while the tip
    // reaches 15.
    EXPECT_FLOAT_EQ(ribbon.points[0].alpha, 7.5f);
    EXPECT_FLOAT_EQ(ribbon.points[1].alpha, 135.0f);
    EXPECT_EQ(ribbon.points[8].alpha, 200.0f);
    ribbon.fade(0.05f);
    EXPECT_EQ(ribbon.points[0].alpha, 0.0f);
    EXPECT_FLOAT_EQ(ribbon.points[1].alpha, 15.0f);
    ribbon.fade(1.0f);
    for (int32_t i = 0; i < ribbon.count; ++i) {
        EXPECT_EQ(ribbon.points[i].alpha, 0.0f) << i;
    }
}

TEST(TrailRibbon, TheSharedIndexListClosesTheRing) {
    const uint16_t* const indices = STrailRibbon::indexList();
    EXPECT_EQ(STrailRibbon::indexList(), indices) << "one list for every ribbon";
    const uint16_t first[6] = {0, 2, 1, 2, 3, 1};
    const uint16_t last[12] = {124, 126, 125, 126, 127, 125, 126, 0, 127, 0, 1, 127};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(indices[i], first[i]) << i;
    }
    for (int32_t i = 0; i < 12; ++i) {
        // Each pair of neighbouring segments takes six indices, so 372 = 62 * 6 starts the quad
        // from point 124. The last six join points 126 and 127 back to 0 and 1.
        EXPECT_EQ(indices[372 + i], last[i]) << i;
    }
}

// Drawn through the null back end.
class TrailRibbonDraw : public ::testing::Test {
protected:
    void SetUp() override {
        initTextureCache(16);
        initScratchMemory();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        // Untextured drawing selects the plain white texture.
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        ribbon.init(0x80C0F0);
        // Setting up the renderer may record calls of its own, so the log is emptied last and the
        // tests see only what they cause.
        vyxnull::clearCalls();
    }
    void TearDown() override {
        resetRendererBinding();
        restoreLayerDefaults();
        freeScratchMemory();
        killTextureCache();
    }

    // The calls that set culling, in order.
    static std::vector<std::string> cullingCalls() {
        std::vector<std::string> found;
        for (const std::string& call : vyxnull::calls()) {
            // rfind with position 0 can match only at the start of the string, which makes this a
            // prefix test.
            if (call.rfind("enableCulling", 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    STrailRibbon ribbon;
};

TEST_F(TrailRibbonDraw, ThreeOrFewerPointsDrawNothing) {
    ribbon.render();
    addSegments(ribbon, 0, 1);
    ribbon.render();
    // addSegment adds points in pairs, so an odd count has to be set by hand to reach the limit
    // just below two segments.
    ribbon.count = 3;
    ribbon.render();
    EXPECT_TRUE(vyxnull::calls().empty());
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(TrailRibbonDraw, PointsInUseGoOutAsOneBlendedListOfLitVertices) {
    CMini3D::setCullMode(kCullClockwise);
    // The call that sets the starting cull mode must not be counted among those the ribbon makes.
    vyxnull::clearCalls();
    addSegments(ribbon, 0, 3);
    ribbon.render();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    EXPECT_EQ(list.name, "polyListD3DL");
    EXPECT_EQ(list.count, 6);
    // Six points make two quads between three segments, so four triangles and twelve indices:
    // count - 2 triangles while the ring is not full.
    EXPECT_EQ(list.triangles, 4);
    const std::vector<uint16_t> indices = {0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3};
    EXPECT_EQ(list.indices, indices);
    for (int32_t i = 0; i < list.count; ++i) {
        const SVertexD3DL vertex = list.vertex<SVertexD3DL>(i);
        const CVector expected = i % 2 == 0 ? basePoint(i / 2) : tipPoint(i / 2);
        EXPECT_EQ(vertex.x, expected.x) << i;
        EXPECT_EQ(vertex.y, expected.y) << i;
        // The alpha becomes the top byte with its fraction dropped, so 127.5 gives 0x7F, and the
        // ribbon's colour fills the lower three bytes.
        EXPECT_EQ(vertex.color, i % 2 == 0 ? 0x7F80C0F0u : 0xFF80C0F0u) << i;
        EXPECT_EQ(vertex.u, 0.5f);
        EXPECT_EQ(vertex.v, 0.5f);
    }
    EXPECT_NE(list.flags & kRenderBlended, 0);
    EXPECT_NE(list.flags & 0x40, 0);
    EXPECT_EQ(list.flags & 0x80, 0) << "render flags 0x40 while the ribbon draws";
    const std::vector<std::string> culling = {"enableCulling 2", "enableCulling 1"};
    EXPECT_EQ(cullingCalls(), culling) << "no culling while drawing, the previous mode after";
    EXPECT_EQ(CMini3D::cullMode, kCullClockwise);
    // The flag 0x80 that was off during the draw is back on, so later drawing finds the render
    // flags as they were.
    EXPECT_EQ(CMini3D::renderFlags, 0xC0);
}

TEST_F(TrailRibbonDraw, AFullRingDrawsAll128TrianglesWithTheClosingPair) {
    addSegments(ribbon, 0, 70);
    ribbon.render();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    EXPECT_EQ(list.count, 128);
    // A full ring gains two triangles over count - 2, because points 126 and 127 (segment 63) must
    // connect to points 0 and 1, which now hold segment 64.
    EXPECT_EQ(list.triangles, 128);
    ASSERT_EQ(list.indices.size(), 384u);
    const std::vector<uint16_t> closing(list.indices.end() - 6, list.indices.end());
    EXPECT_EQ(closing, (std::vector<uint16_t>{126, 0, 127, 0, 1, 127}));
}

// Alphas outside 0..255 are held inside, never spilling into the colour.
TEST_F(TrailRibbonDraw, AlphasAreClampedIntoTheTopByte) {
    ribbon.init(0xFFFFFF);
    ribbon.addSegment(basePoint(0), 3.0f, tipPoint(0), -2.0f);
    ribbon.addSegment(basePoint(1), std::numeric_limits<float>::quiet_NaN(), tipPoint(1), 0.0f);
    ribbon.render();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    // 3.0 * 255 = 765 is held at 255 and -2.0 * 255 = -510 at 0. NaN also ends up as 0, which a
    // clamp built on plain comparisons can easily miss.
    const uint32_t expected[4] = {0xFFFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list.vertex<SVertexD3DL>(i).color, expected[i]) << i;
    }
}

TEST_F(TrailRibbonDraw, AFadedRibbonStillDrawsTransparent) {
    addSegments(ribbon, 0, 2);
    // Ten seconds take far more than the full 255, yet fade leaves count alone, so all four points
    // still go out with their colour bytes unchanged.
    ribbon.fade(10.0f);
    ribbon.render();
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    for (int32_t i = 0; i < list.count; ++i) {
        EXPECT_EQ(list.vertex<SVertexD3DL>(i).color, 0x0080C0F0u) << i;
    }
}

}  // namespace
