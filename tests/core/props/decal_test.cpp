// Decals: the turned quad, drawing, lilies riding the water, opacity and their block.
#include "core/props/decal.h"
#include "core/world/portal.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/scale2DMode.h"
#include "tests/core/props/PropFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class DecalTest : public PropFixture {
protected:
    // Water and portal state are globals that the lily test changes, so they are put back here
    // after every test, even one that stopped early at a failed assertion. This is done before the
    // base fixture goes.
    void TearDown() override {
        gWater->release();
        gWater->setLevel(-33.5f, 0.0f);
        gWaterModule = SWaterModule{};
        gPortalSet.waterPresent = 0;
        PropFixture::TearDown();
    }
    // Loads a decal from a block of the given version without setting it up. Values read from the
    // block can thus be checked alone, and fields can still be changed before setup builds the
    // quad.
    CDecal& decal(const missionwriter::SDecalProps& props, const CVector& at = {0.0f, 0.0f, 10.0f},
                  const float heading = 0.0f, const int32_t version = CDecal::kVersion) {
        missionwriter::CBlock lines = propBaseLines(at.x, at.y, at.z, heading);
        missionwriter::decalProps(lines, version, props);
        return loadProp<CDecal>("CDecal", lines, version);
    }
    static missionwriter::SDecalProps sized(const float width, const float height) {
        missionwriter::SDecalProps props;
        props.size[0] = width;
        props.size[1] = height;
        return props;
    }
    static CVector corner(const CDecal& d, const int32_t i) {
        return CVector{d.vertices[i].x, d.vertices[i].y, d.vertices[i].z};
    }
};

TEST_F(DecalTest, UnturnedQuadFacesMinusZFromItsPosition) {
    CDecal& d = decal(sized(2.0f, 1.0f));
    d.setup();
    // The corners run top right, top left, bottom left, bottom right as seen along +z. The decal's
    // position is the middle of its lower edge: a 2 x 1 quad spans x from -1 to 1 and y from 0 to
    // 1.
    const CVector corners[4] = {{1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    const float uv[4][2] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vectorNear(corner(d, i), corners[i]));
        EXPECT_TRUE(vectorNear(CVector{d.vertices[i].nx, d.vertices[i].ny, d.vertices[i].nz}, CVector{0, 0, -1.0f}));
        EXPECT_EQ(d.vertices[i].u, uv[i][0]);
        EXPECT_EQ(d.vertices[i].v, uv[i][1]);
    }
    EXPECT_TRUE(vectorNear(d.box.min, CVector{-1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(d.box.max, CVector{1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(d.renderSecond, 1);
    EXPECT_EQ(d.processOff, 1);
    EXPECT_EQ(d.onLily, 0);
}

TEST_F(DecalTest, VerticesAreTurnedOnceAtSetup) {
    CDecal& d = decal(sized(2.0f, 1.0f), CVector{0.0f, 0.0f, 10.0f}, kPi * 0.5f);
    d.setup();
    // A quarter turn of heading takes local +x to world -z and the normal -z to -x.
    EXPECT_TRUE(vectorNear(corner(d, 3), CVector{0.0f, 0.0f, -1.0f}));
    EXPECT_TRUE(vectorNear(CVector{d.vertices[0].nx, d.vertices[0].ny, d.vertices[0].nz}, CVector{-1.0f, 0, 0}));
    // Setup bakes the heading into the vertices. Setting another orientation afterwards leaves
    // them as they are, so a decal that has to turn needs its setup run again.
    d.setPositionAndOrientation(d.position, CVector{0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(vectorNear(corner(d, 3), CVector{0.0f, 0.0f, -1.0f}));
}

TEST_F(DecalTest, DrawsItsTrianglesBlendedWithTheAlphaTestRestored) {
    const struct {
        int32_t doubleSided;
        int32_t selfIlluminated;
        int32_t triangles;
        int32_t drawLighting;
    } rows[] = {{0, 0, 2, 1}, {1, 0, 4, 1}, {0, 1, 2, 0}, {1, 1, 2, 0}};
    // Double-sided adds a second pair of triangles, making 4 in place of 2, but not for a
    // self-illuminated decal: with both flags the count stays at 2. The first six indices are the
    // same in each case.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.doubleSided * 10 + row.selfIlluminated);
        missionwriter::SDecalProps props = sized(2.0f, 1.0f);
        props.doubleSided = row.doubleSided;
        CDecal& d = decal(props);
        d.selfIlluminated = row.selfIlluminated;
        d.setup();
        // An unusual reference value is set so that the check after drawing proves it was
        // restored, not merely left at a default.
        CMini3D::setAlphaRef(7);
        vyxnull::clearCalls();
        // The return value is 0 even though a list is drawn, so a caller cannot use it to tell
        // whether the decal was visible.
        EXPECT_EQ(d.renderSecondPass(), 0);
        ASSERT_EQ(vyxnull::lists().size(), 1u);
        const vyxnull::SListCall& list = vyxnull::lists()[0];
        EXPECT_EQ(list.triangles, row.triangles);
        EXPECT_EQ(std::vector<uint16_t>(list.indices.begin(), list.indices.begin() + 6),
                  (std::vector<uint16_t>{2, 1, 0, 2, 0, 3}));
        EXPECT_EQ(CMini3D::getAlphaRef(), 7);
        EXPECT_EQ(CMini3D::getAlphaBlend(), 0);
        EXPECT_EQ(CMini3D::destBlend, 0);
        EXPECT_EQ(CMini3D::lightingEnabled, 1);
        EXPECT_EQ(vyxnull::renderState().textureClamp[0], 1);
        EXPECT_EQ(vyxnull::renderState().textureClamp[1], 1);
        EXPECT_EQ(vyxnull::renderState().textureClamp[2], 0);
    }
}

TEST_F(DecalTest, DrawsNothingOutOfViewOrInTwoDScaleMode) {
    CDecal& behind = decal(sized(2.0f, 1.0f), CVector{0.0f, 0.0f, -10.0f});
    behind.setup();
    CDecal& ahead = decal(sized(2.0f, 1.0f));
    ahead.setup();
    vyxnull::clearCalls();
    EXPECT_EQ(behind.renderSecondPass(), 0);
    // This decal is in view, so the mode alone must keep it from drawing. The flag is a global and
    // is lowered again before the test ends.
    g2DScaleMode = 1;
    EXPECT_EQ(ahead.renderSecondPass(), 0);
    g2DScaleMode = 0;
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(DecalTest, LilyByNameInAnyCase) {
    const struct {
        const char* texture;
        int32_t lily;
    } rows[] = {{"Lilly.tif", 1}, {"bigLILLYpad.tif", 1}, {"lily.tif", 0}, {"HEADLITE.RAW", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.texture);
        addColourTexture(row.texture, 0xFFFFFFFF);
        missionwriter::SDecalProps props;
        props.texture = row.texture;
        CDecal& d = decal(props);
        d.setup();
        EXPECT_EQ(d.onLily, row.lily);
    }
}

TEST_F(DecalTest, LilyRidesTheDisturbedWater) {
    missionwriter::SDecalProps props;
    props.texture = "Lilly.tif";
    CDecal& lily = decal(props, CVector{0.0f, 5.0f, 10.0f});
    CDecal& poster = decal(missionwriter::SDecalProps{}, CVector{0.0f, 5.0f, 10.0f});
    lily.setup();
    poster.setup();
    // Without a water surface the pad stays put.
    lily.renderSecondPass();
    EXPECT_EQ(lily.position.y, 5.0f);

    gPortalSet.waterPresent = 1;
    gWater->setLevel(2.0f, 0.0f);
    gWater->setup();
    gWater->disturb(lily.position, 4.0f);
    const float surface = gWater->getHeight(lily.position);
    // If the surface were still at its level of 2, the test could not tell the disturbed height
    // from the plain one, so it stops here in that case.
    ASSERT_NE(surface, 2.0f);
    lily.renderSecondPass();
    poster.renderSecondPass();
    EXPECT_FLOAT_EQ(lily.position.y, surface + 0.15f);
    // The centre has to follow the new position. It lies 2 above the lower edge, and the pad
    // itself floats 0.15 above the surface.
    EXPECT_TRUE(vectorNear(lily.worldCenter, CVector{0.0f, surface + 0.15f + 2.0f, 10.0f}));
    EXPECT_EQ(poster.position.y, 5.0f);
}

TEST_F(DecalTest, OpacityIsLimitedAndVersionsReadTheirFlags) {
    const struct {
        int32_t version;
        int32_t transparent;
        int32_t doubleSided;
    } rows[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        missionwriter::SDecalProps props;
        props.opacity = 2.5f;
        props.transparentFlag = 1;
        props.doubleSided = 1;
        CDecal& d = decal(props, CVector{0.0f, 0.0f, 10.0f}, 0.0f, row.version);
        EXPECT_EQ(d.opacity, 1.0f);
        EXPECT_EQ(d.transparentFlag, row.transparent);
        EXPECT_EQ(d.isStatic(), row.transparent);
        EXPECT_EQ(d.doubleSided, row.doubleSided);
    }
    missionwriter::SDecalProps props;
    props.opacity = 2.5f;
    CDecal& d = decal(props);
    // The limited value is what gets saved, so the 2.5 from the block is lost after one load and
    // save.
    EXPECT_NE(savedBlock(d).find("1    // opacity"), std::string::npos);
}

TEST_F(DecalTest, BlockSavesBackUnchanged) {
    missionwriter::SDecalProps props = sized(3.0f, 2.0f);
    props.texture = "Lilly.tif";
    props.opacity = 0.5f;
    props.doubleSided = 1;
    missionwriter::CBlock lines = propBaseLines(1.0f, 2.0f, 3.0f, 0.25f);
    missionwriter::decalProps(lines, CDecal::kVersion, props);
    CDecal& d = loadProp<CDecal>("CDecal", lines);
    // Writing the same lines again checks each field at once, the position and heading included.
    EXPECT_EQ(savedBlock(d), missionwriter::actorBlock("CDecal", "Prop", lines));
}

TEST_F(DecalTest, BadValuesArePropertyErrors) {
    const struct {
        missionwriter::SDecalProps props;
        const char* property;
    } rows[] = {
        {{{std::nanf(""), 4.0f, 0.1f}, "HEADLITE.RAW", 0.8f, 0, 0}, "DecalSize"},
        {{{4.0f, -4.0f, 0.1f}, "HEADLITE.RAW", 0.8f, 0, 0}, "DecalSize"},
        {{{4.0f, 4.0f, 0.1f}, "HEADLITE.RAW", std::nanf(""), 0, 0}, "opacity"},
        {{{4.0f, 4.0f, 0.1f}, std::string(64, 't'), 0.8f, 0, 0}, "DecalTexture"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        EXPECT_EXIT(decal(row.props), ::testing::ExitedWithCode(1), row.property);
    }
}

}  // namespace
