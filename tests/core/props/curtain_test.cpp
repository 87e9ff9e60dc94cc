// Curtains: their block, the grid, pins, drawing both faces and characters passing through.
#include "core/actors/event.h"
#include "core/characters/character.h"
#include "core/props/curtain.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "tests/core/props/PropFixture.h"
#include "tools/mission/curtainwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Passed to process as a thirtieth of a second, but the sheet advances by one step of 1/60 per
// call: ten calls match ten such steps in the free-fall test. The tear delay, by contrast, runs
// down by the time passed in.
constexpr float kFrame = 1.0f / 30.0f;

// A walker the curtain must pass over: dead, or dying.
class FallenWalker : public TestWalker {
public:
    // Both 2 and 1 make the curtain pass over the walker; a test writes 1 here to cover the second
    // case.
    int32_t state = 2;
    int32_t deathState() override { return state; }
};

class CurtainTest : public PropFixture {
protected:
    // Character counts are globals, so they are zeroed here to keep one test's walkers out of the
    // next. The textures are registered before a test loads a curtain that names them.
    void SetUp() override {
        PropFixture::SetUp();
        addColourTexture("SGLASS.RAW", 0x80FFFFFF);
        addColourTexture("drape.tif", 0xFF8040C0);
        gSet->characterCount = 0;
        gCurtainCharacterCount = 0;
    }
    void TearDown() override {
        // The set holds plain pointers to the walkers, so the list is emptied before the base
        // fixture is torn down.
        gSet->characterCount = 0;
        renderingToTexture = 0;
        PropFixture::TearDown();
    }

    // Writes a block in the layout of the given version and loads it the way a mission would.
    // Setup is left to the caller, which lets a test change fields such as patchSize between
    // loading and building the grid.
    CCurtain& curtain(const missionwriter::SCurtainProps& props, const CVector& at = {0.0f, 0.0f, 10.0f},
                      const float heading = 0.0f, const int32_t version = CCurtain::kVersion) {
        missionwriter::CBlock lines = propBaseLines(at.x, at.y, at.z, heading);
        missionwriter::curtainProps(lines, version, props);
        return loadProp<CCurtain>("CCurtain", lines, version);
    }
    static missionwriter::SCurtainProps sized(const float width, const float height, const float patch = 1.0f) {
        missionwriter::SCurtainProps props;
        props.size[0] = width;
        props.size[1] = height;
        props.patchSize = patch;
        return props;
    }
    // Adds a walker to the set's character list, where the curtain looks for bodies. Its ground
    // height is set to its own y, so it counts as standing where it is put. The list grows by one
    // per call and is emptied by SetUp and TearDown.
    template <class T = TestWalker>
    T& listedWalker(const CVector& at) {
        T& w = prey<T>(at);
        w.groundHeight = at.y;
        gSet->characters[gSet->characterCount++] = &w;
        return w;
    }
    // The largest distance of a vertex from its rest place.
    static float largestDisplacement(const CCurtain& c) {
        // Distances are taken between the sheet's own coordinates, so the curtain's place in the
        // world does not count. The result is 0 when the sheet hangs exactly at rest.
        float largest = 0.0f;
        for (int32_t i = 0; i < c.vertexCount; ++i) {
            largest = std::max(largest, (c.vertices[i].position - c.vertices[i].restPosition).length());
        }
        return largest;
    }
    // A seen frame: drawn, then stepped.
    static void seenFrame(CCurtain& c) {
        // Drawing must come first: render wakes the curtain and refills its reset countdown, and
        // process then acts on that. Calling process alone stands for an unseen frame, in which an
        // unreleased sheet does not even test its condition.
        c.render();
        c.process(kFrame);
    }
    // Returns copies, so a snapshot stays as it was while the curtain is stepped further.
    static std::vector<CVector> worldPositions(const CCurtain& c) {
        std::vector<CVector> out;
        for (int32_t i = 0; i < c.vertexCount; ++i) {
            out.push_back(c.vertices[i].worldPosition);
        }
        return out;
    }
};

TEST(CurtainCrossProduct, GivesTheRightHandedProductAndMayWriteOverItsInput) {
    const struct {
        CVector a;
        CVector b;
        CVector expected;
    } rows[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{2, 2, 2}, {3, 3, 3}, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        CVector out;
        EXPECT_EQ(&crossProduct(row.a, out, row.b), &out);
        EXPECT_TRUE(vectorNear(out, row.expected));
        // The output here is also the first input, so a component must not be stored before the
        // others are worked out. For (1, 2, 3) x (4, 5, 6), storing x = -3 too early would give y
        // = 3 * 4 - (-3) * 6 = 30 in place of 6.
        CVector a = row.a;
        crossProduct(a, a, row.b);
        EXPECT_TRUE(vectorNear(a, row.expected)) << "written over the first input";
    }
}

// Each version is written, loaded and saved again. The expected result is built by starting from
// the defaults and adding what that version carries, so a field that is read too early or dropped
// shows up in the saved text.
TEST_F(CurtainTest, BlocksOfEveryVersionLoadAndSaveAsTheCurrentOne) {
    missionwriter::SCurtainProps props = sized(6.0f, 3.0f, 0.5f);
    props.texture = "drape.tif";
    props.oldOpacity = 7;
    // The mask and the four separate flags below disagree on purpose: the mask says bottom and
    // right, the flags say bottom and left. That shows which of the two a version was read from.
    props.cinched = 0xA;  // bottom and right
    props.weight = 2.0f;
    props.dampen = 0.9f;
    props.spring = 0.25f;
    props.friction = 0.75f;
    props.gravity = 20.0f;
    props.hitFloor = 1;
    props.simulateMe = 0;
    props.cinchedTop = 0;
    props.cinchedBottom = 1;
    props.cinchedLeft = 1;
    props.cinchedRight = 0;
    props.falling = 1;
    props.letGoEvent = "dropIt";
    props.blockVirtualDirectorFlag = 1;
    props.opacity = 0.5f;
    props.transp = 1;
    props.twoSided = 1;
    props.zigZag = 1;
    props.specFlag = 3.0f;
    const missionwriter::SCurtainProps defaults;
    for (int32_t version = 1; version <= CCurtain::kVersion; ++version) {
        SCOPED_TRACE(version);
        CCurtain& c = curtain(props, {0.0f, 0.0f, 10.0f}, 0.0f, version);
        // What a block of this version carries, the rest at the defaults.
        missionwriter::SCurtainProps seen = defaults;
        seen.size[0] = props.size[0];
        seen.size[1] = props.size[1];
        seen.texture = props.texture;
        // Versions 2 and 3 take the pinned edges from the mask 0xA, giving bottom and right.
        // Version 1 carries no edges and stays pinned at the top by default, and from version 4
        // the separate flags count.
        if (version == 2 || version == 3) {
            seen.cinchedTop = 0;
            seen.cinchedBottom = 1;
            seen.cinchedLeft = 0;
            seen.cinchedRight = 1;
        }
        if (version >= 2) {
            seen.weight = props.weight;
            seen.dampen = props.dampen;
            seen.spring = props.spring;
            seen.friction = props.friction;
            seen.gravity = props.gravity;
            seen.hitFloor = props.hitFloor;
        }
        if (version >= 3) {
            seen.simulateMe = props.simulateMe;
        }
        if (version >= 4) {
            seen.cinchedTop = props.cinchedTop;
            seen.cinchedBottom = props.cinchedBottom;
            seen.cinchedLeft = props.cinchedLeft;
            seen.cinchedRight = props.cinchedRight;
            seen.falling = props.falling;
            seen.letGoEvent = props.letGoEvent;
        }
        if (version >= 5) {
            seen.patchSize = props.patchSize;
        }
        if (version >= 7) {
            seen.opacity = props.opacity;
            seen.transp = props.transp;
        }
        if (version >= 8) {
            seen.twoSided = props.twoSided;
        }
        if (version >= 9) {
            seen.zigZag = props.zigZag;
        }
        if (version >= 10) {
            seen.specFlag = props.specFlag;
        }
        EXPECT_EQ(c.cinchedTop, seen.cinchedTop);
        EXPECT_EQ(c.cinchedBottom, seen.cinchedBottom);
        EXPECT_EQ(c.cinchedLeft, seen.cinchedLeft);
        EXPECT_EQ(c.cinchedRight, seen.cinchedRight);
        EXPECT_FLOAT_EQ(c.opacity, seen.opacity) << "the old whole-number opacity is dropped";
        EXPECT_STREQ(c.letGoEvent, seen.letGoEvent.c_str());
        // The expected block is written in the current layout whatever version was loaded, because
        // saving upgrades an old block. The base lines must repeat the position used for loading,
        // or the texts would differ there.
        missionwriter::CBlock now = propBaseLines(0.0f, 0.0f, 10.0f);
        missionwriter::curtainProps(now, CCurtain::kVersion, seen);
        EXPECT_EQ(savedBlock(c), missionwriter::actorBlock("CCurtain", "Prop", now));
    }
}

TEST_F(CurtainTest, DefaultsAreAHangingGlassSheetPinnedAtTheTop) {
    CCurtain c;
    EXPECT_TRUE(vectorNear(c.curtainSize, CVector{4.0f, 4.0f, 0.1f}));
    EXPECT_STREQ(c.texture.name, "SGLASS.RAW");
    EXPECT_EQ(c.texture.tag, kTextureRefTag);
    EXPECT_EQ(c.texture.index, 0);
    EXPECT_EQ(c.cinchedTop, 1);
    EXPECT_EQ(c.cinchedLeft + c.cinchedRight + c.cinchedBottom + c.falling + c.transp, 0);
    EXPECT_STREQ(c.letGoEvent, "none");
    EXPECT_EQ(c.simulateMe, 1);
    EXPECT_FLOAT_EQ(c.weight, 1.0f);
    EXPECT_FLOAT_EQ(c.dampen, 0.99f);
    EXPECT_FLOAT_EQ(c.friction, 0.5f);
    EXPECT_FLOAT_EQ(c.gravity, 32.0f);
    EXPECT_STREQ(CCurtain::actorType.name, "CCurtain");
    // Raising the version makes this line fail and also lengthens the loop over versions in the
    // test above, which then needs a branch for the new field.
    EXPECT_EQ(CCurtain::actorType.currentVersion, 10);
    EXPECT_EQ(CCurtain::actorType.parent, &CBraskActor::actorType);
}

TEST_F(CurtainTest, GridShrinksToAThousandVerticesAndKeepsAtLeastOnePatch) {
    const struct {
        float width;
        float height;
        float patch;
        int32_t columns;
        int32_t rows;
        int32_t count;
        float patchAfter;
    } rows[] = {
        {4.0f, 4.0f, 1.0f, 4, 4, 25, 1.0f},
        {40.0f, 40.0f, 1.0f, 20, 20, 441, 2.0f},
        {64.0f, 1.0f, 0.125f, 128, 2, 387, 0.5f},
        {4.5f, 2.5f, 1.0f, 4, 2, 15, 1.0f},
        // Narrower or lower than one patch: still one.
        {0.5f, 0.25f, 1.0f, 1, 1, 4, 1.0f},
        {0.0f, 0.0f, 1.0f, 1, 1, 4, 1.0f},
        // No spacing from data: the spacing of 1.
        {4.0f, 4.0f, 0.0f, 4, 4, 25, 1.0f},
        {4.0f, 4.0f, -2.0f, 4, 4, 25, 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + " / " +
                     std::to_string(row.patch));
        CCurtain& c = curtain(sized(row.width, row.height, 1.0f));
        // The spacing is put in after loading, so zero and negative values reach setup directly
        // and its fallback to 1 is what gets tested.
        c.patchSize = row.patch;
        c.setup();
        EXPECT_EQ(c.columns, row.columns);
        EXPECT_EQ(c.rows, row.rows);
        EXPECT_EQ(c.vertexCount, row.count);
        // Ten spare places are reserved because a tear appends a copy of a vertex. They are also
        // what limits the number of tears.
        EXPECT_EQ(c.vertexCapacity, row.count + 10);
        EXPECT_EQ(c.triangleCount, 2 * row.columns * row.rows);
        EXPECT_FLOAT_EQ(c.patchSize, row.patchAfter);
    }

    // Counts far past 32 bits come down to a grid of at most a thousand.
    CCurtain& huge = curtain(sized(1.0e20f, 1.0e20f, 1.0f));
    // A width of 1e20 at spacing 1 does not fit a 32-bit column count, and the product of both
    // sides, 1e40, does not even fit a float. Setup has to bring the spacing up before it turns
    // the counts into integers.
    huge.setup();
    EXPECT_GE(huge.columns, 1);
    EXPECT_LE(huge.vertexCount, 1000);
    EXPECT_EQ(huge.vertexCount, (huge.columns + 1) * (huge.rows + 1));
}

TEST_F(CurtainTest, GridPlacesPinsNeighboursAndBothIndexLists) {
    // Vertices run row by row from the top left, so index 7 is row 1, column 2. Its rest place is
    // x = -2 + 2 = 0 and y = 2 - 1 = 1: the sheet is centred sideways and its origin lies on the
    // lower edge.
    missionwriter::SCurtainProps props = sized(4.0f, 2.0f, 1.0f);
    props.cinchedTop = 0;
    props.cinchedLeft = 1;
    props.cinchedBottom = 1;
    CCurtain& c = curtain(props);
    c.setup();
    ASSERT_EQ(c.columns, 4);
    ASSERT_EQ(c.rows, 2);
    // Index r * 5 + c.
    const struct {
        int32_t index;
        CVector rest;
        int32_t pinned;
        int32_t corner;
        std::vector<int32_t> neighbours;
    } rows[] = {
        {0, {-2.0f, 2.0f, 0.0f}, 1, 1, {1}},
        {2, {0.0f, 2.0f, 0.0f}, 0, 0, {1, 3}},
        {4, {2.0f, 2.0f, 0.0f}, 0, 1, {3}},
        {5, {-2.0f, 1.0f, 0.0f}, 1, 0, {6, 0}},
        {7, {0.0f, 1.0f, 0.0f}, 0, 0, {6, 8, 2}},
        {9, {2.0f, 1.0f, 0.0f}, 0, 0, {8, 4}},
        {12, {0.0f, 0.0f, 0.0f}, 1, 0, {11, 13, 7}},
        {14, {2.0f, 0.0f, 0.0f}, 1, 1, {13, 9}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        const SCurtainVertex& v = c.vertices[row.index];
        EXPECT_TRUE(vectorNear(v.restPosition, row.rest));
        EXPECT_TRUE(vectorNear(v.position, row.rest));
        EXPECT_TRUE(vectorNear(v.worldPosition, row.rest + CVector{0.0f, 0.0f, 10.0f}));
        EXPECT_EQ(v.pinned, row.pinned);
        EXPECT_EQ(v.corner, row.corner);
        // Neighbours are listed as left, right, above, leaving out those beyond an edge. There is
        // no entry for the vertex below, so a vertical link is held by its lower end only: 7 lists
        // 2, but 2 does not list 7. Tearing relies on this.
        EXPECT_EQ(std::vector<int32_t>(v.neighbours, v.neighbours + v.neighbourCount), row.neighbours);
        for (int32_t j = 0; j < v.neighbourCount; ++j) {
            EXPECT_FLOAT_EQ(v.restLengths[j], 1.0f);
        }
    }
    // Texture coordinates keep a two-texel border: u from 1/128 to 254/256 left to right, v top
    // to bottom.
    EXPECT_FLOAT_EQ(c.vertices[0].u, 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(c.vertices[0].v, 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(c.vertices[14].u, 254.0f / 256.0f);
    EXPECT_FLOAT_EQ(c.vertices[14].v, 254.0f / 256.0f);
    // The middle column gets 0.5 * 252 / 256 + 2 / 256 = 0.5, so the border leaves the texture
    // centred on the sheet.
    EXPECT_FLOAT_EQ(c.vertices[7].u, 0.5f * 252.0f / 256.0f + 1.0f / 128.0f);
    // The first patch (a 0, b 5, d 6, e 1) and the last (a 8, b 13, d 14, e 9).
    EXPECT_EQ(std::vector<uint16_t>(c.frontIndices, c.frontIndices + 6), (std::vector<uint16_t>{0, 5, 6, 0, 6, 1}));
    // The back list is the front list of the patch read from its end: 0 5 6 0 6 1 becomes 1 6 0 6
    // 5 0. That turns the winding round, so the same vertices face the other way.
    EXPECT_EQ(std::vector<uint16_t>(c.backIndices, c.backIndices + 6), (std::vector<uint16_t>{1, 6, 0, 6, 5, 0}));
    // The grid has 4 * 2 = 8 patches of 6 indices, so the last one starts at 7 * 6 = 42.
    EXPECT_EQ(std::vector<uint16_t>(c.frontIndices + 42, c.frontIndices + 48),
              (std::vector<uint16_t>{8, 13, 14, 8, 14, 9}));
    EXPECT_TRUE(vectorNear(c.box.min, CVector{-2.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(c.box.max, CVector{2.0f, 2.0f, 0.0f}));
    EXPECT_EQ(c.renderMain, 1);
    EXPECT_EQ(c.renderSecond, 0);

    // Pleats, half-width texture and the second pass.
    props.zigZag = 1;
    props.twoSided = 1;
    props.transp = 1;
    CCurtain& pleated = curtain(props);
    pleated.setup();
    // Pleats repeat every four columns: flat, half a unit towards -z, flat, half a unit towards
    // +z. The row tested is the middle one, at indices 5 to 9.
    const float depths[5] = {0.0f, -0.5f, 0.0f, 0.5f, 0.0f};
    for (int32_t col = 0; col < 5; ++col) {
        EXPECT_FLOAT_EQ(pleated.vertices[5 + col].restPosition.z, depths[col]) << col;
    }
    // A sheet with these flags spans half the texture's width, so the right edge falls to half of
    // 254/256.
    EXPECT_FLOAT_EQ(pleated.vertices[14].u, 127.0f / 256.0f);
    EXPECT_EQ(pleated.renderMain, 1);
    EXPECT_EQ(pleated.renderSecond, 1);
}

TEST_F(CurtainTest, DrawsBothFacesWithTheNormalsTurnedAndTheStateRestored) {
    // With a spacing of 2 the sheet has 2 x 2 patches, so 8 triangles and 24 indices for a face.
    // It is 4 high and starts at -2, which centres it on y = 0.
    CCurtain& c = curtain(sized(4.0f, 4.0f, 2.0f), {0.0f, -2.0f, 10.0f});
    c.setup();
    // An alpha other than 1 is set first, so the later check can tell a restored value from one
    // simply reset to 1.
    CMini3D::setAlpha(0.75f);
    const int32_t flagsWas = CMini3D::renderFlags;
    vyxnull::clearCalls();
    EXPECT_EQ(c.render(), 1);
    EXPECT_EQ(c.renderSecondPass(), 0) << "an opaque curtain draws in the first pass only";
    EXPECT_EQ(c.woken, 1);
    EXPECT_FLOAT_EQ(c.resetCountdown, 2.0f);
    std::vector<vyxnull::SListCall> lists;
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        // Picks out the curtain's own lists by their triangle count, so other lists drawn
        // meanwhile do not disturb the order: front first, then back.
        if (list.triangles == c.triangleCount) {
            lists.push_back(list);
        }
    }
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].indices, std::vector<uint16_t>(c.frontIndices, c.frontIndices + 24));
    EXPECT_EQ(lists[1].indices, std::vector<uint16_t>(c.backIndices, c.backIndices + 24));
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        SCOPED_TRACE(i);
        const SVertex front = lists[0].vertex<SVertex>(i);
        const SVertex back = lists[1].vertex<SVertex>(i);
        // (p1 - p0) x (p2 - p1) of a flat sheet, down a column then across: (0, -1, 0) x (1, 0, 0).
        EXPECT_TRUE(vectorNear(CVector{front.nx, front.ny, front.nz}, CVector{0.0f, 0.0f, 1.0f}));
        EXPECT_TRUE(vectorNear(CVector{back.nx, back.ny, back.nz}, CVector{0.0f, 0.0f, -1.0f}));
        // The vertices handed over are in the sheet's own coordinates, not in world ones, so
        // placing the sheet is left to the transform in force when it is drawn.
        EXPECT_TRUE(vectorNear(CVector{front.x, front.y, front.z}, c.vertices[i].position));
        EXPECT_FLOAT_EQ(front.u, c.vertices[i].u);
        EXPECT_FLOAT_EQ(back.v, c.vertices[i].v);
    }
    EXPECT_FLOAT_EQ(CMini3D::alpha, 0.75f);
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
    EXPECT_EQ(CMini3D::renderFlags, flagsWas);

    // Drawing into a texture: the first pass leaves it out.
    renderingToTexture = 1;
    // The flag exists both as a global and in the set. Both are raised for the check and lowered
    // after it, so later drawing is not affected.
    gSet->renderingToTexture = 1;
    vyxnull::clearCalls();
    EXPECT_EQ(c.render(), 0);
    EXPECT_TRUE(vyxnull::lists().empty());
    gSet->renderingToTexture = 0;
    renderingToTexture = 0;
    CMini3D::setAlpha(1.0f);
}

TEST_F(CurtainTest, TransparentSheetDrawsBlendedInTheSecondPass) {
    missionwriter::SCurtainProps props = sized(4.0f, 4.0f, 2.0f);
    props.transp = 1;
    props.opacity = 0.4f;
    CCurtain& c = curtain(props, {0.0f, -2.0f, 10.0f});
    c.setup();
    vyxnull::clearCalls();
    // With transp set, the first pass has to leave the sheet out altogether; drawing it there as
    // well would blend it twice. In the pleats test twoSided is set too, and there both passes are
    // used.
    EXPECT_EQ(c.render(), 0);
    EXPECT_TRUE(vyxnull::lists().empty());
    EXPECT_EQ(c.renderSecondPass(), 1);
    EXPECT_FALSE(vyxnull::lists().empty());
    EXPECT_FLOAT_EQ(CMini3D::alpha, 1.0f) << "the opacity is put back";
    EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
}

TEST_F(CurtainTest, UnseenCurtainIsNotWokenAndDrawsNothing) {
    CCurtain& c = curtain(sized(4.0f, 4.0f, 2.0f), {0.0f, -2.0f, -10.0f});
    c.setup();
    vyxnull::clearCalls();
    EXPECT_EQ(c.render(), 0);
    // Staying unwoken matters beyond drawing: process leaves an unseen, unreleased curtain
    // unmoved, so one behind the camera does not start to swing.
    EXPECT_EQ(c.woken, 0);
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(CurtainTest, MovementSightAndCameraPassOtherQueriesHitItsBoxAsCarpet) {
    CCurtain& c = curtain(sized(4.0f, 4.0f, 1.0f));
    c.setup();
    const struct {
        int32_t purpose;
        bool hits;
    } rows[] = {
        {kPurposeMovement, false}, {kPurposeLineOfSight, false}, {kPurposeDamage, true},   {kPurposeLighting, true},
        {kPurposeCamera, false},   {kPurposeProjectile, true},   {kPurposeBlood, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.purpose);
        // A fresh query per row keeps an earlier hit from leaking into the next. On a miss the
        // ground type must stay at 0. The segment runs from z = 5 to 15 through the sheet at z =
        // 10, so the other purposes have to report that depth.
        CCollisionInfo query;
        query.purpose = row.purpose;
        query.setSegment(CVector{0.0f, 2.0f, 5.0f}, CVector{0.0f, 2.0f, 15.0f});
        EXPECT_EQ(c.hitTest(query), row.hits);
        EXPECT_EQ(query.hitGroundType, row.hits ? GROUND_CARPET : 0);
        if (row.hits) {
            EXPECT_NEAR(query.hitPoint.z, 10.0f, 1e-3f);
        }
    }
}

TEST_F(CurtainTest, HitTearsASlitBelowItNoMoreThanTenTimes) {
    CCurtain& c = curtain(sized(8.0f, 8.0f, 1.0f));
    c.setup();
    ASSERT_EQ(c.vertexCount, 81);
    // Vertex (row 2, column 4), index 22, sits at (0, 6) in the sheet.
    SDamageInfo hit;
    // The hit point is given in the sheet's coordinates, hence z = 0 although the curtain stands
    // at z = 10. It lies slightly off the grid, and the vertex nearest to it, at (0, 6), is the
    // one that tears.
    hit.hitPoint = CVector{0.1f, 6.1f, 0.0f};
    hit.direction = CVector{0.0f, 0.0f, 5.0f};
    hit.struck = 1;
    c.takeDamage(hit);
    EXPECT_EQ(hit.struck, 0);
    // The tear splits one vertex into two. The original keeps its three links and holds the cloth
    // above; the copy, appended as index 81, gets the row links only, so nothing ties it to the
    // vertex above and the slit can open.
    ASSERT_EQ(c.vertexCount, 82);
    const SCurtainVertex& torn = c.vertices[22];
    const SCurtainVertex& copy = c.vertices[81];
    EXPECT_EQ(torn.torn, 1);
    EXPECT_EQ(copy.torn, 1);
    EXPECT_EQ(std::vector<int32_t>(copy.neighbours, copy.neighbours + copy.neighbourCount),
              (std::vector<int32_t>{21, 23}));
    EXPECT_EQ(torn.neighbourCount, 3);
    EXPECT_TRUE(vectorNear(torn.velocity, hit.direction));
    EXPECT_TRUE(vectorNear(copy.velocity, hit.direction));
    EXPECT_TRUE(vectorNear(copy.position, torn.position));
    // The vertex below hangs from the copy now; the neighbours in the row keep the torn vertex.
    EXPECT_EQ(c.vertices[31].neighbours[2], 81);
    EXPECT_EQ(c.vertices[31].torn, 1);
    EXPECT_EQ(c.vertices[21].neighbours[1], 22);
    EXPECT_EQ(c.vertices[21].torn, 0);
    EXPECT_FLOAT_EQ(c.tearDelay, 0.5f);
    // Patch row 1 keeps the torn vertex, row 2 on uses the copy, in both lists.
    const int32_t rowStart = 2 * 8 * 6;
    EXPECT_NE(std::find(c.frontIndices, c.frontIndices + rowStart, 22), c.frontIndices + rowStart);
    EXPECT_NE(std::find(c.backIndices, c.backIndices + rowStart, 22), c.backIndices + rowStart);
    const int32_t end = c.triangleCount * 3;
    EXPECT_EQ(std::find(c.frontIndices + rowStart, c.frontIndices + end, 22), c.frontIndices + end);
    EXPECT_EQ(std::find(c.backIndices + rowStart, c.backIndices + end, 22), c.backIndices + end);
    EXPECT_NE(std::find(c.frontIndices + rowStart, c.frontIndices + end, 81), c.frontIndices + end);

    // No second tear while the delay runs; it runs out with the frames.
    SDamageInfo again;
    again.hitPoint = CVector{-2.0f, 3.0f, 0.0f};
    c.takeDamage(again);
    EXPECT_EQ(c.vertexCount, 82);
    // Two calls of 0.3 add up to 0.6, more than the delay of 0.5, so the delay must stop at zero
    // and not go negative.
    c.process(0.3f);
    c.process(0.3f);
    EXPECT_FLOAT_EQ(c.tearDelay, 0.0f);

    // Where nothing tears: the top row, the side columns, a torn vertex and one beside a tear.
    const CVector refused[] = {{-2.0f, 8.0f, 0.0f}, {-4.0f, 4.0f, 0.0f}, {4.0f, 2.0f, 0.0f},
                               {0.0f, 6.0f, 0.0f},  {0.0f, 5.0f, 0.0f},  {1.0f, 6.0f, 0.0f}};
    // A refused hit must not start the delay either, or a harmless shot would hold off the next
    // real tear. The spot (1, 6) is refused although its own vertex is unmarked, since it links to
    // the torn one; (0, 5) was marked when the slit was made.
    for (const CVector& at : refused) {
        SDamageInfo miss;
        miss.hitPoint = at;
        c.takeDamage(miss);
        EXPECT_EQ(c.vertexCount, 82) << at.x << ", " << at.y;
        EXPECT_FLOAT_EQ(c.tearDelay, 0.0f);
    }

    // Nine more fit; the eleventh does nothing.
    const CVector spots[] = {{-3.0f, 6.0f, 0.0f}, {2.0f, 6.0f, 0.0f},  {-3.0f, 3.0f, 0.0f}, {-1.0f, 3.0f, 0.0f},
                             {1.0f, 3.0f, 0.0f},  {3.0f, 3.0f, 0.0f},  {-3.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f},
                             {1.0f, 0.0f, 0.0f},  {3.0f, 0.0f, 0.0f}};
    int32_t tears = 1;
    for (const CVector& at : spots) {
        SDamageInfo more;
        more.hitPoint = at;
        c.takeDamage(more);
        // The delay is cleared by hand so that it cannot refuse the next spot; here only the limit
        // may do that. Nine of the ten spots tear, which brings the count to 81 + 10 = 91, equal
        // to the capacity, and the last one is ignored.
        c.tearDelay = 0.0f;
        tears = c.vertexCount - 81;
    }
    EXPECT_EQ(tears, 10);
    EXPECT_EQ(c.vertexCount, c.vertexCapacity);
    // A tear rewrites indices to the appended copies, so the whole of both lists is checked
    // against the vertices in use, not against the capacity.
    for (int32_t i = 0; i < c.triangleCount * 3; ++i) {
        ASSERT_LT(c.frontIndices[i], c.vertexCount);
        ASSERT_LT(c.backIndices[i], c.vertexCount);
    }
    // The torn grid still draws with every normal in the table.
    vyxnull::clearCalls();
    c.position.z = 20.0f;
    c.render();
    EXPECT_FALSE(vyxnull::lists().empty());
}

TEST_F(CurtainTest, WalkerPushesTheSheetAsideThenItSettlesSleepsAndSnapsBackUnseen) {
    // A sheet 6 wide and 4 high hanging 0.5 above the floor at z = 32, past the end of the wall.
    CCurtain& c = curtain(sized(6.0f, 4.0f, 0.5f), {54.0f, 0.5f, 32.0f});
    c.setup();
    CMini3D::setCameraPosition(CVector{54.0f, 3.0f, 10.0f});
    TestWalker& w = listedWalker(CVector{54.0f, 0.0f, 26.0f});

    // Hanging still with nobody near: nothing moves.
    seenFrame(c);
    EXPECT_EQ(c.active, 0);
    EXPECT_EQ(gCurtainCharacterCount, 0);

    float pushed = 0.0f;
    int32_t frames = 0;
    // The walker covers at least 0.3 per frame, so the 14 units from z = 26 to 40 take about 47
    // frames, within the limit of 60. It moves before the curtain is stepped, so the sheet reacts
    // to its new place.
    for (; frames < 60 && w.position.z < 40.0f; ++frames) {
        w.applyGravity(kFrame);
        const CVector move = w.velocity * kFrame + CVector{0.0f, 0.0f, 0.3f};
        w.moveWithCollision(&move);
        seenFrame(c);
        pushed = std::max(pushed, largestDisplacement(c));
        for (int32_t i = 0; i < c.vertexCount; ++i) {
            ASSERT_TRUE(std::isfinite(c.vertices[i].worldPosition.x)) << i;
        }
    }
    EXPECT_GE(w.position.z, 40.0f) << "the walker passed through the sheet";
    EXPECT_NEAR(w.position.y, 0.0f, 0.01f) << "on the floor";
    EXPECT_GT(pushed, 0.5f) << "the sheet was pushed aside";

    int32_t settledAfter = 0;
    // At least one frame is stepped before the sleep flag is trusted, and the limit of 1200 ends
    // the loop if the sheet does not settle.
    for (; settledAfter < 1200 && !(c.active == 0 && settledAfter > 0); ++settledAfter) {
        seenFrame(c);
    }
    EXPECT_EQ(c.active, 0) << "asleep again after " << settledAfter << " frames";
    // The sheet may fall asleep while still up to 0.2 from its rest place. That leftover is what
    // the later snap back removes, and why the displacement is still above zero just before it.
    EXPECT_LT(largestDisplacement(c), 0.2f + 1e-4f);

    // Unseen: about 120 steps after the last draw (two seconds of 1/60) it snaps back to rest.
    for (int32_t i = 0; i < 119; ++i) {
        c.process(kFrame);
    }
    EXPECT_GT(c.resetCountdown, 0.0f);
    EXPECT_GT(largestDisplacement(c), 0.0f) << "not yet";
    // Two calls are made, not one, since the countdown is taken down in steps of 1/60 and rounding
    // can leave a trace after the 120th.
    c.process(kFrame);
    c.process(kFrame);
    EXPECT_EQ(c.resetCountdown, 0.0f);
    EXPECT_FLOAT_EQ(largestDisplacement(c), 0.0f);
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        EXPECT_TRUE(vectorNear(c.vertices[i].worldPosition, c.vertices[i].restPosition + c.position)) << i;
    }
}

TEST_F(CurtainTest, CarriesAFallingSheetOnAHead) {
    // A loose sheet released above a standing walker comes to rest on the top of the cylinder.
    missionwriter::SCurtainProps props = sized(1.0f, 1.0f, 0.5f);
    props.cinchedTop = 0;
    props.falling = 1;
    CCurtain& c = curtain(props, {32.0f, 7.0f, 32.0f});
    c.setup();
    TestWalker& w = listedWalker(CVector{32.0f, 0.0f, 32.0f});
    // The walker has no height of its own, so its cylinder is 6 high and its top is at y = 6. A
    // radius of 2 reaches well past the sheet's half width of 0.5, so the whole sheet lands on it
    // and none hangs over the edge.
    w.radius = 2.0f;
    for (int32_t i = 0; i < 90; ++i) {
        // No drawing is needed here: a released sheet is stepped whether it is seen or not.
        c.process(kFrame);
    }
    EXPECT_EQ(gCurtainCharacterCount, 1);
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        EXPECT_NEAR(c.vertices[i].worldPosition.y, 6.0f, 0.05f) << i;
    }
}

TEST_F(CurtainTest, LetGoConditionHoldsTheSheetUntilItComesTrue) {
    missionwriter::SCurtainProps props = sized(4.0f, 4.0f, 1.0f);
    props.letGoEvent = "curtainDrop";
    CCurtain& c = curtain(props, {32.0f, 0.5f, 32.0f});
    c.setup();
    CMini3D::setCameraPosition(CVector{32.0f, 3.0f, 10.0f});
    // The walker stands within the sheet, so an unheld curtain would be pushed at once. That makes
    // the zero displacement below a real test of the hold.
    listedWalker(CVector{32.5f, 0.0f, 32.0f});
    const std::vector<CVector> start = worldPositions(c);
    for (int32_t i = 0; i < 10; ++i) {
        seenFrame(c);
    }
    EXPECT_EQ(c.falling, 0);
    EXPECT_EQ(worldPositions(c).size(), start.size());
    EXPECT_FLOAT_EQ(largestDisplacement(c), 0.0f) << "touched, but held";

    gEventList->setPersistentEvent("curtainDrop", true);
    c.process(kFrame);
    EXPECT_EQ(c.falling, 0) << "an unseen, unreleased sheet does not test its condition";
    seenFrame(c);
    EXPECT_EQ(c.falling, 1);
    // Taking the event back shows that the release lasts: falling stays set, and the sheet keeps
    // moving without the condition.
    gEventList->setPersistentEvent("curtainDrop", false);
    // Released, it is stepped unseen too.
    const float before = largestDisplacement(c);
    for (int32_t i = 0; i < 5; ++i) {
        c.process(kFrame);
    }
    EXPECT_GT(largestDisplacement(c), before);
}

TEST_F(CurtainTest, WeightDoesNotChangeTheFallAndZeroMovesAsOne) {
    std::vector<CVector> reference;
    // The first weight gives the reference and the others must match it. Zero and negative weights
    // are included because dividing by them would yield infinite or reversed motion; the positions
    // must stay finite and equal.
    for (const float weight : {1.0f, 10.0f, 0.0f, -3.0f}) {
        SCOPED_TRACE(weight);
        missionwriter::SCurtainProps props = sized(2.0f, 2.0f, 1.0f);
        props.weight = weight;
        props.cinchedTop = 0;
        props.falling = 1;
        CCurtain& c = curtain(props, {32.0f, 10.0f, 32.0f});
        c.setup();
        for (int32_t i = 0; i < 10; ++i) {
            c.process(kFrame);
        }
        const std::vector<CVector> now = worldPositions(c);
        for (const CVector& at : now) {
            ASSERT_TRUE(std::isfinite(at.y));
        }
        if (reference.empty()) {
            reference = now;
            // Ten steps of gravity 32 with a drag of 3 x velocity.
            float v = 0.0f;
            float y = 12.0f;
            for (int32_t i = 0; i < 10; ++i) {
                // One step damps the speed, adds gravity less drag, then moves. The first gives v
                // = -0.5333 and y = 11.9911; in the second v becomes -0.5307 - 0.5333 + 0.0265 =
                // -1.0375 and y = 11.9738. The order matters, as moving first would lag by a step.
                v *= std::sqrt(0.99f);
                v += -32.0f / 60.0f - 0.05f * v;
                y += v / 60.0f;
            }
            // Index 1 is the middle of three columns in the top row, which starts at 10 + 2 = 12.
            EXPECT_NEAR(now[1].y, y, 1e-3f) << "the middle of the top row falls freely";
            continue;
        }
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(vectorNear(now[i], reference[i], 1e-4f)) << i;
        }
    }
}

TEST_F(CurtainTest, SheetOnTheFloorStopsForGood) {
    missionwriter::SCurtainProps props = sized(2.0f, 2.0f, 1.0f);
    props.cinchedTop = 0;
    props.falling = 1;
    props.hitFloor = 1;
    CCurtain& c = curtain(props, {32.0f, 1.0f, 32.0f});
    c.setup();
    int32_t frames = 0;
    for (; frames < 300 && c.simulateMe != 0; ++frames) {
        c.process(kFrame);
    }
    // With hitFloor set, the curtain clears simulateMe itself once it lies still. The loop ends on
    // that, and its 300 frames bound the wait.
    EXPECT_EQ(c.simulateMe, 0) << "still moving after " << frames << " frames";
    EXPECT_NEAR(c.floorHeight, 0.1f, 1e-4f);
    for (int32_t i = 0; i < c.vertexCount; ++i) {
        EXPECT_LE(c.vertices[i].worldPosition.y, 0.1f + 1e-5f) << i;
    }
    const std::vector<CVector> lying = worldPositions(c);
    // One more step must change nothing: with simulateMe at 0 the sheet is left exactly where it
    // lies.
    c.process(kFrame);
    const std::vector<CVector> after = worldPositions(c);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(vectorNear(after[i], lying[i])) << i;
    }
}

TEST_F(CurtainTest, CollectsAtMostAHundredLivingCharactersNearIt) {
    CCurtain& c = curtain(sized(4.0f, 4.0f, 1.0f), {32.0f, 0.5f, 32.0f});
    c.setup();
    CMini3D::setCameraPosition(CVector{32.0f, 3.0f, 10.0f});
    listedWalker<FallenWalker>(CVector{32.0f, 0.0f, 32.0f});
    listedWalker<FallenWalker>(CVector{32.0f, 0.0f, 32.0f}).state = 1;
    // Beside the box by more than its radius, and above it.
    listedWalker(CVector{36.5f, 0.0f, 32.0f});
    // The box reaches x = 34 and y = 4.5. The walker at 36.5 is 2.5 away with a radius of 1, and
    // the one at 4.6 has its feet just above the top edge.
    listedWalker(CVector{32.0f, 4.6f, 32.0f});
    seenFrame(c);
    EXPECT_EQ(gCurtainCharacterCount, 0) << "the dead, the dying and those not touching the box are passed over";

    for (int32_t i = 0; i < 150; ++i) {
        // The 150 walkers stand from x = 30 to 32.98 and half a unit in front of the sheet, so
        // each is within its radius of the box. Being near is therefore not what limits the count;
        // the table size is.
        listedWalker(CVector{30.0f + 0.02f * static_cast<float>(i), 0.0f, 31.5f});
    }
    seenFrame(c);
    EXPECT_EQ(gCurtainCharacterCount, kMaxCurtainCharacters);
    EXPECT_FLOAT_EQ(curtainCharacters[0].height, 6.0f) << "no height of its own: 6";
    EXPECT_FLOAT_EQ(curtainCharacters[0].radius, 1.0f);
}

TEST_F(CurtainTest, OverlongConditionIsRefusedWithThePropertyError) {
    missionwriter::SCurtainProps props;
    props.letGoEvent = std::string(100, 'e');
    // A condition too long for its field ends the program with code 1. The death test runs that in
    // a child process, so the remaining tests go on, and it also checks that the message names the
    // actor and the property.
    EXPECT_EXIT(curtain(props), ::testing::ExitedWithCode(1),
                ::testing::HasSubstr("Actor type: CCurtain\nProperty description: letGoEvent\nProperty type: String"));
}

}  // namespace
