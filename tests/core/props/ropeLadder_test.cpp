// Rope ladders: the quick root, links, rolling up, dropping, hanging and drawing the strands.
#include "core/props/ropeLadder.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "support/fastroot.h"
#include "support/random.h"
#include "tests/core/props/PropFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Follows a rope ladder from its text block through its fall to the strands it draws. ladderLines
// writes the properties, ladder() loads them and runs setup, which leaves the rungs rolled up on
// the top one, and run() steps the motion. The first frame on which the opening condition holds
// only gives the vertices a kick; they fall from the next, held together by links. Drawing tests
// therefore let the ladder drop before they look at its strands. Even vertices form one side and
// odd ones the other, two to a rung.
struct SLadderLines {
    int32_t segmentCount = 8;
    float segmentLength = 1.5f;
    float weight = 1.0f;
    float dampen = 0.9f;
    float friction = 0.5f;
    float gravity = 32.0f;
    std::string textureName = "CHAINLINK.TIF";
    std::string openEvent = "true";  // from version 2
};

// The order of the lines is part of the format. openEvent comes last and only from version 2, so a
// version 1 block ends at the texture and the loader has to supply the condition.
void ladderLines(missionwriter::CBlock& block, const int32_t version, const SLadderLines& p) {
    block.intValue(p.segmentCount, "segmentCount")
        .floatValue(p.segmentLength, "segmentLength")
        .floatValue(p.weight, "weight")
        .floatValue(p.dampen, "dampen")
        .floatValue(p.friction, "friction")
        .floatValue(p.gravity, "gravity")
        .string(p.textureName, "textureName");
    if (version >= 2) {
        block.string(p.openEvent, "openEvent");
    }
}

// Takes the vector's own length, not the links' quick root, so the measure does not share the
// error of what it checks.
float distance(const SRopeLadderVertex& a, const SRopeLadderVertex& b) {
    return (a.pos - b.pos).length();
}

class RopeLadderTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        addColourTexture("CHAINLINK.TIF", 0xFFFFFFFF);
    }
    void TearDown() override {
        gSet->renderingToTexture = 0;
        PropFixture::TearDown();
    }
    CRopeLadder& ladder(const SLadderLines& lines, const CVector& at = {10.0f, 20.0f, 20.0f}, const float heading = 0.0f,
                        const int32_t version = CRopeLadder::kVersion) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z, heading);
        ladderLines(block, version, lines);
        CRopeLadder& l = loadProp<CRopeLadder>("CRopeLadder", block, version);
        l.setup();
        return l;
    }
    // The fixed step turns frame counts into times: 60 frames are one second.
    static void run(CRopeLadder& l, const int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            l.process(1.0f / 60.0f);
        }
    }
};

// The results are those of halving a float's exponent and fraction bits: right for 1 and 4, too
// high for the other rows. 9 is 1.125 x 2^3 and comes out as (1.5 + 0.0625) x 2 = 3.125. They are
// compared exactly because the distance at which a link starts to pull depends on this error.
TEST(RopeLadderRootTest, QuickSquareRootHasExactBitResults) {
    const struct {
        float x;
        float root;
    } rows[] = {{1.0f, 1.0f}, {2.0f, 1.5f}, {2.25f, 1.5625f}, {4.0f, 2.0f}, {9.0f, 3.125f}};
    for (const auto& row : rows) {
        EXPECT_EQ(approximateSquareRoot(row.x), row.root) << row.x;
    }
}

// Each end gains 30 times its shift as velocity: a moves by -0.5 and gets -15, b moves by 0.25 and
// gets 7.5. The first argument takes twice the share of the second, so their order matters.
TEST(RopeLadderLinkTest, LinksResistStretchingOnly) {
    const struct {
        float apart;
        float aPos;
        float aVel;
        float bPos;
        float bVel;
    } rows[] = {
        // Closer than the length: nothing.
        {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        // 1.41 is read as just under 1.5 by the quick root: still nothing.
        {1.41f, 1.41f, 0.0f, 0.0f, 0.0f},
        // 2 apart (exact root): a quarter of the gap as the correction c = 0.5; a takes c, b c / 2.
        {2.0f, 1.5f, -15.0f, 0.25f, 7.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.apart);
        SRopeLadderVertex a = {{row.apart, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        SRopeLadderVertex b = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        applyRopeLadderLink(a, b, 1.5f);
        EXPECT_FLOAT_EQ(a.pos.x, row.aPos);
        EXPECT_FLOAT_EQ(a.vel.x, row.aVel);
        EXPECT_FLOAT_EQ(b.pos.x, row.bPos);
        EXPECT_FLOAT_EQ(b.vel.x, row.bVel);
    }
    // Just past the point where the quick root reaches the length, the link pulls.
    SRopeLadderVertex a = {{1.42f, 0.0f, 0.0f}, {}, {}};
    // 1.42 squared is 2.0164, whose quick root is about 1.504, just over the length; for 1.41 it
    // is about 1.497. A link of 1.5 thus starts to pull near 1.414 apart.
    SRopeLadderVertex b = {};
    applyRopeLadderLink(a, b, 1.5f);
    EXPECT_LT(a.pos.x, 1.42f);
}

// Eight segments give 16 vertices, all placed on the top rung, 0.75 to either side of the actor.
// prevPos starts equal to pos, so there is no earlier motion to carry on, and the box is a flat
// line because nothing hangs yet.
TEST_F(RopeLadderTest, SetupRollsTheLadderUpAtTheTop) {
    CRopeLadder& l = ladder(SLadderLines{});
    EXPECT_EQ(l.vertexCount, 16);
    EXPECT_EQ(l.renderMain, 0);
    EXPECT_EQ(l.renderSecond, 1);
    EXPECT_EQ(l.opened, 0);
    for (int32_t i = 0; i < l.vertexCount; ++i) {
        const float x = i % 2 == 0 ? 9.25f : 10.75f;
        EXPECT_TRUE(vectorNear(l.vertices[i].pos, CVector{x, 20.0f, 20.0f})) << i;
        EXPECT_TRUE(vectorNear(l.vertices[i].prevPos, l.vertices[i].pos)) << i;
    }
    EXPECT_TRUE(vectorNear(l.box.min, CVector{-0.75f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(l.box.max, CVector{0.75f, 0.0f, 0.0f}));
}

TEST_F(RopeLadderTest, DropsOnItsFirstFrameAndHangsWithoutStretchedLinks) {
    CRopeLadder& l = ladder(SLadderLines{});
    std::vector<CVector> before;
    for (int32_t i = 0; i < l.vertexCount; ++i) {
        before.push_back(l.vertices[i].pos);
    }
    l.process(1.0f / 60.0f);
    EXPECT_EQ(l.opened, 1);
    for (int32_t i = 0; i < l.vertexCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vectorNear(l.vertices[i].pos, before[static_cast<size_t>(i)])) << "the kick frame moves nothing";
        EXPECT_GE(l.vertices[i].vel.y, -2.0f);
        EXPECT_LE(l.vertices[i].vel.y, -1.0f);
        EXPECT_GE(l.vertices[i].vel.z, 0.1f);
        EXPECT_LE(l.vertices[i].vel.z, 0.2f);
    }
    l.process(1.0f / 60.0f);
    EXPECT_LT(l.vertices[15].pos.y, 20.0f) << "falling from the next frame";

    // Five more seconds let the ladder drop out. Seven side links of 1.5 reach 10.5 below the top
    // rung; the height check below asks for 80 per cent of that, so the bottom rung must be under
    // 20 - 8.4 = 11.6.
    run(l, 300);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(vectorNear(l.vertices[i].pos, before[static_cast<size_t>(i)])) << "the top rung stays";
    }
    float longest = 0.0f;
    for (int32_t i = 2; i < l.vertexCount; ++i) {
        // Vertex i is tied to i - 2 on its own side, and an odd vertex also to i - 1 across the
        // rung. The loop starts at 2 because the top rung stays fixed.
        longest = std::max(longest, distance(l.vertices[i], l.vertices[i - 2]));
        if (i % 2 == 1) {
            longest = std::max(longest, distance(l.vertices[i], l.vertices[i - 1]));
        }
    }
    EXPECT_LE(longest, 1.5f * 1.05f) << "no link stretched beyond its length";
    // Hanging: the bottom rung well below the top, still under it.
    EXPECT_LT(l.vertices[14].pos.y, 20.0f - 7.0f * 1.5f * 0.8f);
    EXPECT_NEAR(l.vertices[14].pos.x, 9.25f, 0.5f);
    EXPECT_NEAR(l.vertices[14].pos.z, 20.0f, 1.0f);
    // The box holds every vertex.
    for (int32_t i = 0; i < l.vertexCount; ++i) {
        const CVector local = l.vertices[i].pos - l.position;
        EXPECT_TRUE(local.y >= l.box.min.y - 1e-4f && local.y <= l.box.max.y + 1e-4f) << i;
    }
}

// The event matters only until the ladder opens: one frame with it set is enough, and clearing it
// afterwards does not stop the fall.
TEST_F(RopeLadderTest, ClosedLadderWaitsForItsCondition) {
    SLadderLines lines;
    lines.openEvent = "dropLadder";
    CRopeLadder& l = ladder(lines);
    run(l, 10);
    EXPECT_EQ(l.opened, 0);
    EXPECT_TRUE(vectorNear(l.vertices[15].vel, CVector{0.0f, 0.0f, 0.0f}));
    gEventList->setPersistentEvent("dropLadder", true);
    run(l, 1);
    EXPECT_EQ(l.opened, 1);
    gEventList->setPersistentEvent("dropLadder", false);
    run(l, 30);
    EXPECT_EQ(l.opened, 1) << "nothing rolls it up again";
    EXPECT_LT(l.vertices[15].pos.y, 19.0f);
}

// Weight must have no effect at all, so the heights are compared without a tolerance. Zero is the
// awkward case, since a force divided by it would not be finite.
TEST_F(RopeLadderTest, EveryWeightFallsAlike) {
    std::vector<std::vector<float>> heights;
    for (const float weight : {1.0f, 5.0f, 0.0f}) {
        SCOPED_TRACE(weight);
        SLadderLines lines;
        lines.weight = weight;
        // Seeded anew for each weight, so the random draws repeat and cannot make the heights
        // differ.
        seedRandom(7);
        CRopeLadder& l = ladder(lines);
        run(l, 40);
        std::vector<float> h;
        for (int32_t i = 0; i < l.vertexCount; ++i) {
            ASSERT_TRUE(std::isfinite(l.vertices[i].pos.y));
            h.push_back(l.vertices[i].pos.y);
        }
        heights.push_back(h);
    }
    EXPECT_EQ(heights[1], heights[0]);
    EXPECT_EQ(heights[2], heights[0]) << "a weight of 0 falls too";
}

// Counts drawn between -3 and 45 pass both ends of the permitted range, and lengths may come close
// to 0. The top rung is copied before the run and compared exactly, so even a drift by rounding
// would fail.
TEST_F(RopeLadderTest, RandomLaddersStayFiniteWithAFixedTopRung) {
    seedRandom(12345);
    for (int32_t trial = 0; trial < 40; ++trial) {
        SLadderLines lines;
        lines.segmentCount = randomInt(-3, 45);
        lines.segmentLength = randomFloat(0.0f, 4.0f);
        lines.weight = randomFloat(0.0f, 10.0f);
        lines.dampen = randomFloat(0.0f, 1.0f);
        const CVector at = {randomFloat(5.0f, 60.0f), randomFloat(5.0f, 30.0f), randomFloat(5.0f, 60.0f)};
        CRopeLadder& l = ladder(lines, at, randomFloat(-3.14f, 3.14f));
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " segments " << l.segmentCount);
        ASSERT_GE(l.segmentCount, 1);
        ASSERT_LE(l.segmentCount, kRopeLadderMaxSegments);
        const CVector top[2] = {l.vertices[0].pos, l.vertices[1].pos};
        run(l, 120);
        EXPECT_EQ(l.vertices[0].pos.x, top[0].x);
        EXPECT_EQ(l.vertices[0].pos.y, top[0].y);
        EXPECT_EQ(l.vertices[1].pos.z, top[1].z);
        for (int32_t i = 0; i < l.vertexCount; ++i) {
            const CVector& p = l.vertices[i].pos;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        }
        EXPECT_TRUE(std::isfinite(l.box.min.y) && std::isfinite(l.box.max.y));
        l.renderSecondPass();
    }
}

// A rung below the top brings three strands, its two sides and the rung itself, so 8 segments make
// 3 x 7 = 21. A strand is two crossed strips, one spread along the camera's up and one along its
// side, which takes 8 vertices and 4 triangles: 168 and 84 in all.
TEST_F(RopeLadderTest, StrandsFaceTheCameraThreeARungBelowTheTop) {
    CRopeLadder& l = ladder(SLadderLines{});
    run(l, 60);
    vyxnull::clearCalls();
    EXPECT_EQ(l.renderSecondPass(), 1);
    EXPECT_EQ(l.visible, 1);
    ASSERT_EQ(vyxnull::lists().size(), 1u);
    const vyxnull::SListCall& list = vyxnull::lists()[0];
    const int32_t strands = 3 * 7;
    EXPECT_EQ(list.count, 8 * strands);
    EXPECT_EQ(list.triangles, 4 * strands);
    // These 24 indices cover two strands. In the first, vertices 0, 1, 4 and 5 form one strip and
    // 2, 3, 6 and 7 the other; the second adds 8 to each.
    EXPECT_EQ(std::vector<uint16_t>(list.indices.begin(), list.indices.begin() + 24),
              (std::vector<uint16_t>{0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 8, 9, 13, 8, 13, 12, 10, 11, 15, 10, 15, 14}));
    // The test camera looks along +z: the strand's side is +x and its up +y, 0.075 long.
    const struct {
        int32_t vertex;
        int32_t ladderVertex;
        CVector offset;
        float u;
        float v;
    } rows[] = {
        {0, 0, {0.0f, 0.075f, 0.0f}, 0.03125f, 0.03125f}, {1, 0, {0.0f, -0.075f, 0.0f}, 0.03125f, 0.96875f},
        {2, 0, {0.075f, 0.0f, 0.0f}, 0.03125f, 0.03125f}, {7, 2, {-0.075f, 0.0f, 0.0f}, 0.96875f, 0.96875f},
        // The third strand is the rung from vertex 2 to vertex 3.
        {16, 2, {0.0f, 0.075f, 0.0f}, 0.03125f, 0.03125f}, {20, 3, {0.0f, 0.075f, 0.0f}, 0.96875f, 0.03125f},
    };
    // u runs along the strand and v across it, both kept 1/32 inside the texture's edges: 0.03125
    // on one side, 0.96875 on the other.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.vertex);
        const SVertex v = list.vertex<SVertex>(row.vertex);
        EXPECT_TRUE(vectorNear(CVector{v.x, v.y, v.z}, l.vertices[row.ladderVertex].pos + row.offset));
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_FLOAT_EQ(v.u, row.u);
        EXPECT_FLOAT_EQ(v.v, row.v);
    }
    // The state the pass leaves behind, which later draws inherit.
    EXPECT_EQ(CMini3D::cullMode, kCullCounterClockwise);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
}

// While rendering to a texture the pass returns without touching visible, so the flag keeps the 1
// from the draw before. A ladder behind the camera does clear it. A single rung has nothing below
// it to join, so no list is drawn.
TEST_F(RopeLadderTest, NothingIsDrawnIntoTexturesOutOfViewOrWithoutRungs) {
    CRopeLadder& l = ladder(SLadderLines{});
    run(l, 60);
    l.renderSecondPass();
    ASSERT_EQ(l.visible, 1);
    gSet->renderingToTexture = 1;
    vyxnull::clearCalls();
    EXPECT_EQ(l.renderSecondPass(), 0);
    EXPECT_EQ(l.visible, 1) << "the visible flag keeps its last value";
    gSet->renderingToTexture = 0;
    CRopeLadder& behind = ladder(SLadderLines{}, CVector{10.0f, 20.0f, -20.0f});
    run(behind, 60);
    EXPECT_EQ(behind.renderSecondPass(), 0);
    EXPECT_EQ(behind.visible, 0);
    SLadderLines one;
    one.segmentCount = 1;
    CRopeLadder& single = ladder(one);
    run(single, 10);
    EXPECT_EQ(single.vertexCount, 2);
    EXPECT_TRUE(vectorNear(single.vertices[0].pos, CVector{9.25f, 20.0f, 20.0f}));
    vyxnull::clearCalls();
    single.renderSecondPass();
    EXPECT_TRUE(vyxnull::lists().empty()) << "no strand below a lone top rung";
}

// A rung takes two vertices, so the count has to be bounded before it is doubled: 2000000000 x 2
// does not fit in an int32_t. Values under 1 become 1 and those over 27 become 27, which is 54
// vertices.
TEST_F(RopeLadderTest, SegmentCountsAreHeldToWhatTheBuffersTake) {
    const struct {
        int32_t loaded;
        int32_t used;
    } rows[] = {{8, 8}, {27, 27}, {0, 1}, {-4, 1}, {28, 27}, {41, 27}, {2000000000, 27}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.loaded);
        SLadderLines lines;
        lines.segmentCount = row.loaded;
        CRopeLadder& l = ladder(lines);
        EXPECT_EQ(l.segmentCount, row.used);
        EXPECT_EQ(l.vertexCount, 2 * row.used);
        run(l, 5);
        l.renderSecondPass();
    }
}

// Saving writes the current version whichever was loaded, so a version 1 block comes back with an
// added openEvent of "true".
TEST_F(RopeLadderTest, BlocksOfBothVersionsLoadAndSaveAsTheCurrentOne) {
    SLadderLines lines;
    lines.segmentCount = 12;
    lines.segmentLength = 2.0f;
    lines.weight = 3.0f;
    lines.dampen = 0.8f;
    lines.friction = 0.25f;
    lines.gravity = 16.0f;
    lines.openEvent = "ladderDown";
    for (const int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        missionwriter::CBlock old = propBaseLines(4.0f, 5.0f, 6.0f, 0.5f);
        ladderLines(old, version, lines);
        CRopeLadder& l = loadProp<CRopeLadder>("CRopeLadder", old, version);
        EXPECT_EQ(std::string(l.openEvent), version >= 2 ? "ladderDown" : "true");
        SLadderLines current = lines;
        current.openEvent = l.openEvent;
        missionwriter::CBlock now = propBaseLines(4.0f, 5.0f, 6.0f, 0.5f);
        ladderLines(now, CRopeLadder::kVersion, current);
        EXPECT_EQ(savedBlock(l), missionwriter::actorBlock("CRopeLadder", "Prop", now));
    }
}

// A bad value ends the program with code 1, so EXPECT_EXIT runs the load in a child process and
// matches its error output. Each row has one bad value beside a good one, so the property named
// shows which check stopped it.
TEST_F(RopeLadderTest, BadLengthsFactorsAndLongTextsArePropertyErrors) {
    const struct {
        const char* property;
        float length;
        float dampen;
    } rows[] = {{"segmentLength", std::nanf(""), 0.9f}, {"segmentLength", -1.0f, 0.9f}, {"dampen", 1.5f, INFINITY}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        SLadderLines lines;
        lines.segmentLength = row.length;
        lines.dampen = row.dampen;
        EXPECT_EXIT(ladder(lines), ::testing::ExitedWithCode(1), row.property);
    }
    SLadderLines longEvent;
    longEvent.openEvent = std::string(300, 'o');
    missionwriter::CBlock eventBlock = propBaseLines(10.0f, 20.0f, 20.0f);
    ladderLines(eventBlock, CRopeLadder::kVersion, longEvent);
    // loadProp is called directly, without setup, so the error must come from reading the text.
    // The pattern also fixes the wording and the line breaks of the message.
    EXPECT_EXIT(loadProp<CRopeLadder>("CRopeLadder", eventBlock), ::testing::ExitedWithCode(1),
                "Actor type: CRopeLadder\nProperty description: openEvent\nProperty type: String");
    SLadderLines longTexture;
    longTexture.textureName = std::string(70, 'x');
    missionwriter::CBlock textureBlock = propBaseLines(10.0f, 20.0f, 20.0f);
    ladderLines(textureBlock, CRopeLadder::kVersion, longTexture);
    EXPECT_EXIT(loadProp<CRopeLadder>("CRopeLadder", textureBlock), ::testing::ExitedWithCode(1),
                "Actor type: CRopeLadder\nProperty description: textureName\nProperty type: String");
}

}  // namespace
