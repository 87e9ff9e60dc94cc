// Water pools: their block by version, set-up of the grid, events, ripples and drawing.
#include "Mini3DDefaults.h"
#include "TestFolder.h"
#include "TestMissionActors.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/wateract.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/missionwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using missionwriter::CBlock;

namespace {

// The pool's properties as a mission file holds them; each version writes only its own lines.
struct SPoolProps {
    // With these defaults the pool passes the load checks, so a test that spoils one property
    // knows which one caused the refusal.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    CVector size = {64.0f, 0.1f, 64.0f};
    float opacity = 0.5f;
    int32_t maxX = 8;
    int32_t maxZ = 8;
    float dampen = 1.0f;
    float waterV = 400.0f;
    float calmH = 128.0f;
    float initRandDH = 0.25f;
    float tileScale = 8.0f;
    int32_t refractive = 0;
    // Red, green and blue in that order, written as waterR, waterG and waterB.
    int32_t colour[3] = {255, 255, 255};
    float heightDelta = 0.0f;
    float upTime = 1.0f;
    float downTime = 1.0f;
    std::string upEvent = "none";
    std::string downEvent = "none";
    float param = 0.0f;
    int32_t state = 0;
};

// Writes the pool's lines in the order the reader takes them. The same text is compared with what
// the actor saves, so a change to the order or to a description here has to match the actor's
// property table.
std::string poolBlock(const SPoolProps& p, const int32_t version) {
    missionwriter::SBaseProps base;
    base.x = p.x;
    base.y = p.y;
    base.z = p.z;
    CBlock lines;
    // The base properties come first and carry the base class's own version, whatever the pool's
    // version is.
    missionwriter::baseProps(lines, kActorVersion, base);
    lines.vector(p.size.x, p.size.y, p.size.z, "size")
        .floatValue(p.opacity, "opacity")
        .intValue(p.maxX, "maxWaterX")
        .intValue(p.maxZ, "maxWaterZ")
        .floatValue(p.dampen, "dampen")
        .floatValue(p.waterV, "waterV")
        .floatValue(p.calmH, "calmH")
        .floatValue(p.initRandDH, "initRandDH");
    // The version steps add up: a version 11 block holds the lines of version 8, then tileScale,
    // then the refraction flag and the colour.
    if (version >= 9) {
        lines.floatValue(p.tileScale, "tileScale");
    }
    if (version >= 11) {
        lines.intValue(p.refractive, "isRefractive")
            .intValue(p.colour[0], "waterR")
            .intValue(p.colour[1], "waterG")
            .intValue(p.colour[2], "waterB");
    }
    if (version >= 12) {
        lines.floatValue(p.heightDelta, "heightDelta")
            .floatValue(p.upTime, "timeToMoveUp")
            .floatValue(p.downTime, "timeToMoveDown")
            .string(p.upEvent, "moveUpEvent")
            .string(p.downEvent, "moveDownEvent")
            .floatValue(p.param, "param")
            .intValue(p.state, "state");
    }
    // The name "Pool" is what the refusal messages and the mission lookup below are checked
    // against.
    return missionwriter::actorBlock("CWaterActor", "Pool", lines);
}

// Loads one block as if its file had declared the given version. The block text does not hold the
// version, so the caller has to pass the one it was written with, unless a mismatch is what the
// test wants.
void loadPool(CWaterActor& pool, const std::string& text, const int32_t version) {
    // The loaded versions are static and shared by the tests. The reset comes before the
    // assignment so that it cannot undo it, and comes again after the load so that the next test
    // starts afresh.
    resetLoadedVersions();
    CWaterActor::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&pool, in);
    resetLoadedVersions();
}

class WaterActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache has to exist before the textures are added to it, and the textures before a
        // pool's setup, which looks them up by name.
        initTextureCache(64);
        addWaterTextures();
        // The portal set is global, so its ambient light is kept here and put back in TearDown.
        // Full light gives the tests a known starting point for the vertex colours.
        savedAmbient = gPortalSet.ambient;
        gPortalSet.ambient = 1.0f;
        // An event left over from an earlier test could otherwise start a pool moving.
        gEventList->clearMissionState();
    }
    void TearDown() override {
        gPortalSet.ambient = savedAmbient;
        gEventList->clearMissionState();
        resetLoadedVersions();
        killTextureCache();
    }
    static void addWaterTextures() {
        for (int32_t i = 0; i < kWaterActorTextures; ++i) {
            // Full alpha over i * 16 gives the textures different colours: 0 for the first, 16 for
            // the second, 32 for the third.
            addColourTexture(gWaterActorTextures[i].name, 0xFF000000u | static_cast<uint32_t>(i * 16));
        }
    }
    // A set-up pool of w x h points, with no random start heights unless asked.
    static std::unique_ptr<CWaterActor> makePool(const int32_t w, const int32_t h, const float randomHalf = 0.0f) {
        // The grid size and random range are set before setup, which allocates and fills the grids
        // from them. Values a test changes afterwards, such as dampen, are meant for process.
        auto pool = std::make_unique<CWaterActor>();
        std::snprintf(pool->name, sizeof(pool->name), "%s", "Pool");
        pool->maxWaterX = w;
        pool->maxWaterZ = h;
        pool->initRandDH = randomHalf;
        pool->setup();
        return pool;
    }
    // Measures the greatest distance from calmH, up or down. A NaN height does not raise the
    // result, because std::max keeps its first argument when the comparison is false, so the test
    // for finite heights looks at them itself.
    static float largestRipple(const CWaterActor& pool) {
        float largest = 0.0f;
        for (int32_t i = 0; i < pool.vertexCount; ++i) {
            largest = std::max(largest, std::fabs(pool.heights[i] - pool.calmH));
        }
        return largest;
    }
    float savedAmbient = 0.0f;
};

TEST_F(WaterActorTest, StartsWithTheTableDefaultsAndDrawsInTheSecondPassOnly) {
    // Made through the class name, as a loader would, so this also proves that the class is
    // registered. A wrong or missing class gives null at the cast.
    const std::unique_ptr<CBraskActor> made(createActorByClassName("CWaterActor"));
    auto* const pool = dynamic_cast<CWaterActor*>(made.get());
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getActorType(), &CWaterActor::actorType);
    EXPECT_EQ(CWaterActor::actorType.currentVersion, 12);
    EXPECT_EQ(pool->renderMain, 0);
    EXPECT_EQ(pool->renderSecond, 1);
    EXPECT_EQ(pool->size.x, 64.0f);
    EXPECT_EQ(pool->size.y, 0.1f);
    EXPECT_EQ(pool->maxWaterX, 8);
    EXPECT_EQ(pool->waterV, 400.0f);
    EXPECT_EQ(pool->tileScale, 8.0f);
    EXPECT_STREQ(pool->moveUpEvent, "none");
    // Before setup there are no grids, so height() and process() have nothing to work on until it
    // has run.
    EXPECT_EQ(pool->heights, nullptr);
    EXPECT_EQ(pool->vertices, nullptr);
    CCollisionInfo query;
    EXPECT_FALSE(pool->hitTest(query));
}

// What a version holds is read; what came later keeps its default. Saving writes the current
// version's lines in the order they are read.
TEST_F(WaterActorTest, EachVersionReadsItsOwnLinesAndSavesTheCurrentOnes) {
    // Apart from the base position, the values differ from the defaults, so a line that was
    // skipped or read into the wrong member shows up.
    SPoolProps p;
    p.size = {32.0f, 2.0f, 16.0f};
    p.opacity = 0.25f;
    p.maxX = 5;
    p.maxZ = 3;
    p.dampen = 0.9f;
    p.waterV = 300.0f;
    p.calmH = 64.0f;
    p.initRandDH = 0.5f;
    p.tileScale = 4.0f;
    p.refractive = 1;
    p.colour[0] = 10;
    p.colour[1] = 20;
    p.colour[2] = 30;
    p.heightDelta = 10.0f;
    p.upTime = 2.0f;
    p.downTime = 3.0f;
    p.upEvent = "flood";
    p.downEvent = "drain";
    p.param = 0.5f;
    p.state = 1;
    // Version 10 is left out because it has no lines of its own: its block would equal that of
    // version 9.
    for (const int32_t version : {8, 9, 11, 12}) {
        CWaterActor pool;
        loadPool(pool, poolBlock(p, version), version);
        EXPECT_EQ(pool.size.z, 16.0f) << version;
        EXPECT_EQ(pool.maxWaterZ, 3) << version;
        EXPECT_EQ(pool.initRandDH, 0.5f) << version;
        // At version 9, for instance, tileScale is read as 4 while isRefractive stays 0 and waterB
        // stays 255.
        EXPECT_EQ(pool.tileScale, version >= 9 ? 4.0f : 8.0f) << version;
        EXPECT_EQ(pool.isRefractive, version >= 11 ? 1 : 0) << version;
        EXPECT_EQ(pool.waterB, version >= 11 ? 30 : 255) << version;
        EXPECT_EQ(pool.heightDelta, version >= 12 ? 10.0f : 0.0f) << version;
        EXPECT_EQ(pool.timeToMoveDown, version >= 12 ? 3.0f : 1.0f) << version;
        EXPECT_STREQ(pool.moveDownEvent, version >= 12 ? "drain" : "none") << version;
        EXPECT_EQ(pool.param, version >= 12 ? 0.5f : 0.0f) << version;
        EXPECT_EQ(pool.state, version >= 12 ? 1 : 0) << version;
    }
    CWaterActor pool;
    loadPool(pool, poolBlock(p, 12), 12);
    // A full round trip: the saved text has to equal the written block character for character,
    // which also fixes how the floats are printed.
    EXPECT_EQ(actorPropertyText(pool), poolBlock(p, 12));
}

TEST_F(WaterActorTest, VersionsBeforeEightAreRefused) {
    const DeathTestFolder inFolder;
    CWaterActor pool;
    // The block is written as version 8, the oldest layout poolBlock knows, and the declared 7
    // alone causes the refusal. The load runs in the death test's child process, so the version
    // set there does not reach this one.
    EXPECT_EXIT(loadPool(pool, poolBlock(SPoolProps{}, 8), 7), ExitedWithCode(1),
                HasSubstr("Legacy CWaterActor version 7 not supported"));
}

// A grid that would divide by zero, allocate a negative size or wrap its 16-bit indices, and
// values that would make the geometry NaN, are refused naming the actor and the property.
TEST_F(WaterActorTest, CorruptGridsAndValuesAreRefusedNamingTheProperty) {
    struct Case {
        const char* property;
        // Lambdas without captures convert to this plain function pointer, so a case needs no more
        // than its one change.
        void (*change)(SPoolProps&);
    };
    // One point on a side leaves maxX - 1 = 0 cells to divide the width by. 257 x 256 is 65792
    // points, more than 16-bit indices can reach, and 65536 x 65536 is 2^32, which wraps to 0 in
    // 32 bits. A product that is too large is blamed on maxWaterZ. The last case is finite, so the
    // check on param is a range and not just a test for NaN.
    const Case cases[] = {
        {"maxWaterX", [](SPoolProps& p) { p.maxX = 1; }},
        {"maxWaterX", [](SPoolProps& p) { p.maxX = 0; }},
        {"maxWaterX", [](SPoolProps& p) { p.maxX = -3; }},
        {"maxWaterZ", [](SPoolProps& p) { p.maxZ = 1; }},
        {"maxWaterZ", [](SPoolProps& p) { p.maxX = 257, p.maxZ = 256; }},
        {"maxWaterZ", [](SPoolProps& p) { p.maxX = 65536, p.maxZ = 65536; }},
        {"tileScale", [](SPoolProps& p) { p.tileScale = 0.0f; }},
        {"tileScale", [](SPoolProps& p) { p.tileScale = -2.0f; }},
        {"size", [](SPoolProps& p) { p.size.x = -1.0f; }},
        {"size", [](SPoolProps& p) { p.size.z = INFINITY; }},
        {"calmH", [](SPoolProps& p) { p.calmH = NAN; }},
        {"param", [](SPoolProps& p) { p.param = 1.0e30f; }},
    };
    const DeathTestFolder inFolder;
    for (const Case& c : cases) {
        // Fresh properties for each case, so that an earlier case's bad value cannot be the one
        // refused.
        SPoolProps p;
        c.change(p);
        CWaterActor pool;
        EXPECT_EXIT(loadPool(pool, poolBlock(p, 12), 12), ExitedWithCode(1),
                    ::testing::AllOf(HasSubstr("Actor name: Pool"),
                                     HasSubstr(std::string("Property description: ") + c.property)))
            << c.property;
    }
    // The largest grid the indices reach loads.
    SPoolProps largest;
    // 256 x 256 = 65536 points have indices 0 to 65535, the last value a uint16_t holds.
    largest.maxX = 256;
    largest.maxZ = 256;
    CWaterActor pool;
    loadPool(pool, poolBlock(largest, 12), 12);
    EXPECT_EQ(pool.maxWaterX * pool.maxWaterZ, 65536);
}

TEST_F(WaterActorTest, OpacityColoursAndDampingAreHeldInRangeAtLoad) {
    struct Case {
        float opacity;
        int32_t colour[3];
        float dampen;
        float expectedOpacity;
        int32_t expectedColour[3];
        float expectedDampen;
    };
    // These values are pulled to the nearest limit and the load goes on, unlike the refused ones
    // above. The first row is in range and has to come through unchanged; in the second, 300
    // becomes 255, -5 becomes 0 and a dampen of 2 becomes 1.
    const Case cases[] = {
        {0.75f, {0, 128, 255}, 0.9f, 0.75f, {0, 128, 255}, 0.9f},
        {7.0f, {300, -5, 100000}, 2.0f, 1.0f, {255, 0, 255}, 1.0f},
        {-1.0f, {-2147483647, 256, 1}, -0.5f, 0.0f, {0, 255, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        SPoolProps p;
        p.opacity = c.opacity;
        p.colour[0] = c.colour[0];
        p.colour[1] = c.colour[1];
        p.colour[2] = c.colour[2];
        p.dampen = c.dampen;
        CWaterActor pool;
        loadPool(pool, poolBlock(p, 12), 12);
        EXPECT_EQ(pool.opacity, c.expectedOpacity) << c.opacity;
        EXPECT_EQ(pool.waterR, c.expectedColour[0]);
        EXPECT_EQ(pool.waterG, c.expectedColour[1]);
        EXPECT_EQ(pool.waterB, c.expectedColour[2]);
        EXPECT_EQ(pool.dampen, c.expectedDampen);
    }
}

TEST_F(WaterActorTest, SetupBuildsTheGridTrianglesAndBox) {
    // Three points by two make 2 x 1 cells of two triangles, so 6 vertices, 4 triangles and 12
    // indices.
    const std::unique_ptr<CWaterActor> pool = makePool(3, 2);
    EXPECT_EQ(pool->vertexCount, 6);
    ASSERT_EQ(pool->triangleCount, 4);
    const std::vector<uint16_t> indices(pool->indices, pool->indices + 12);
    // A point's index is z * 3 + x. The first cell has corners 0, 1, 3 and 4 and is split along
    // the diagonal 0-4; the second repeats the pattern one point further on. The order within a
    // triangle sets its winding, so it is checked as well.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2}));
    // The cell size is the width over the gaps between points, not over the points: 64 / 2 = 32
    // and 64 / 1 = 64.
    EXPECT_EQ(pool->cellX, 32.0f);
    EXPECT_EQ(pool->cellZ, 64.0f);
    EXPECT_EQ(pool->box.min.x, -32.0f);
    EXPECT_EQ(pool->box.min.y, -44.8f);
    EXPECT_EQ(pool->box.max.y, 0.1f + 0.1f);
    EXPECT_EQ(pool->box.max.z, 32.0f);
    // Both corners' vertices sit at the box's corners, at calm height.
    EXPECT_EQ(pool->vertices[0].x, -32.0f);
    EXPECT_EQ(pool->vertices[0].z, -32.0f);
    EXPECT_EQ(pool->vertices[5].x, 32.0f);
    EXPECT_EQ(pool->vertices[5].z, 32.0f);
    EXPECT_EQ(pool->vertices[5].y, 128.0f);
    EXPECT_EQ(pool->vertices[5].u, 4.0f) << "32 / tileScale 8";
    for (const STextureRef& texture : gWaterActorTextures) {
        EXPECT_GT(texture.index, 0) << texture.name << " made resident";
    }
}

TEST_F(WaterActorTest, OnlyInteriorPointsStartRandomWithinTheirRange) {
    // The range is a half width: 0.25 lets a point start between 127.75 and 128.25. A 6 x 5 grid
    // has 4 x 3 = 12 interior points.
    const std::unique_ptr<CWaterActor> pool = makePool(6, 5, 0.25f);
    bool moved = false;
    for (int32_t z = 0; z < 5; ++z) {
        for (int32_t x = 0; x < 6; ++x) {
            const float h = pool->height(x, z);
            // Border points are held at the calm height. The wave step needs four neighbours,
            // which a border point does not have.
            const bool border = x == 0 || z == 0 || x == 5 || z == 4;
            if (border) {
                EXPECT_EQ(h, 128.0f) << x << "," << z;
            } else {
                EXPECT_GE(h, 127.75f);
                EXPECT_LE(h, 128.25f);
                moved = moved || h != 128.0f;
            }
            // The older grids start equal to the current one. A difference between them would
            // count as speed in the first wave step and give the pool a kick.
            EXPECT_EQ(pool->prevHeights[z * 6 + x], h);
            EXPECT_EQ(pool->olderHeights[z * 6 + x], h);
        }
    }
    EXPECT_TRUE(moved);
}

TEST_F(WaterActorTest, AWidePoolGetsAtMostEightRepeatsOverItsHalf) {
    struct Case {
        float width;
        float depth;
        float scale;
        float expected;
    };
    // The result is the larger of the given scale and a sixteenth of the longer side. For a width
    // of 256, half is 128 and a scale of 8 would repeat 16 times, so the scale becomes 256 / 16 =
    // 16. For a depth of 200 it becomes 12.5, while a side of 128 just fits at 8. A size of zero
    // keeps its scale.
    const Case cases[] = {
        {256.0f, 64.0f, 8.0f, 16.0f},
        {64.0f, 200.0f, 8.0f, 12.5f},
        {128.0f, 128.0f, 8.0f, 8.0f},
        {100.0f, 100.0f, 2.0f, 6.25f},
        {0.0f, 0.0f, 8.0f, 8.0f},
    };
    for (const Case& c : cases) {
        // The members are set directly, so setup alone is tested here and not the load checks.
        CWaterActor pool;
        pool.size = {c.width, 1.0f, c.depth};
        pool.tileScale = c.scale;
        pool.setup();
        EXPECT_EQ(pool.tileScale, c.expected) << c.width << " x " << c.depth;
        for (int32_t i = 0; i < pool.vertexCount; ++i) {
            // With a size of zero the points share one place, yet the coordinates still have to be
            // finite numbers.
            EXPECT_TRUE(std::isfinite(pool.vertices[i].u) && std::isfinite(pool.vertices[i].x));
        }
    }
}

// The level's light at each point, scaled by the water colour in whole numbers, under the
// opacity's alpha; the refraction copy is opaque white.
TEST_F(WaterActorTest, RelightScalesTheLevelLightByTheWaterColour) {
    gPortalSet.ambient = 0.5f;  // 127.5 of each channel, read as 127
    // Built by hand rather than with makePool because setup lights the vertices: opacity, colour
    // and the refraction flag have to be in place before it runs.
    auto pool = std::make_unique<CWaterActor>();
    pool->maxWaterX = 2;
    pool->maxWaterZ = 2;
    pool->opacity = 0.5f;
    pool->waterR = 200;
    pool->waterG = 255;
    pool->waterB = 1;
    pool->isRefractive = 1;
    pool->setup();
    // alpha (int)127.5 = 127; 127 * 200 / 255 = 99; 127 * 255 / 255 = 127; 127 * 1 / 255 = 0.
    for (int32_t i = 0; i < 4; ++i) {
        // The channels are packed as alpha, red, green, blue: 7F is 127, 63 is 99, 7F is 127 and
        // 00 is 0.
        EXPECT_EQ(pool->vertices[i].color, 0x7F637F00u) << i;
        EXPECT_EQ(pool->vertices[i].specular, 0u);
        EXPECT_EQ(pool->refractVertices[i].color, 0xFFFFFFFFu);
        // The refraction copy shares the surface's positions and differs in its colour.
        EXPECT_EQ(pool->refractVertices[i].x, pool->vertices[i].x);
    }
}

TEST_F(WaterActorTest, OneStepMatchesTheHandWorkedWaveEquation) {
    for (const float dampen : {1.0f, 0.5f}) {
        const std::unique_ptr<CWaterActor> pool = makePool(3, 3);
        pool->dampen = dampen;
        // Only the current grid is raised. The older one still holds 128, so the point is on its
        // way up by 2 a step and overshoots 130.
        pool->height(1, 1) = 130.0f;
        pool->visible = 1;
        // Zero seconds still make one wave step, so the ripples do not depend on the elapsed time
        // here.
        pool->process(0.0f);
        // k = 4^2 / 128^2 = 1/1024, a = 2 - 4/1024: 512/1024 + 130 a - 128 (the older grid).
        const float stepped = 0.5f + 130.0f * (2.0f - 4.0f / 1024.0f) - 128.0f;
        EXPECT_FLOAT_EQ(pool->height(1, 1), (stepped - 128.0f) * dampen + 128.0f) << dampen;
        EXPECT_EQ(pool->height(0, 1), 128.0f) << "the edges never move";
        // Index 4 is the point (1, 1). The height from before the step has moved into the previous
        // grid, ready for the next one.
        EXPECT_EQ(pool->prevHeights[4], 130.0f);
    }
}

TEST_F(WaterActorTest, RipplesLastWithoutDampingAndDieWithIt) {
    struct Case {
        int32_t w;
        float dampen;
        bool lasts;
    };
    // In a 2 x 2 pool the four points are border points, so there is nothing to ripple even
    // without damping. At 0.9 a ripple shrinks to about 2e-14 of its size over 300 steps, far
    // below the limit tested.
    const Case cases[] = {{9, 1.0f, true}, {9, 0.9f, false}, {2, 1.0f, false}};
    for (const Case& c : cases) {
        const std::unique_ptr<CWaterActor> pool = makePool(c.w, c.w, 0.25f);
        pool->dampen = c.dampen;
        for (int32_t frame = 0; frame < 300; ++frame) {
            pool->visible = 1;
            pool->process(1.0f / 30.0f);
        }
        if (c.lasts) {
            EXPECT_GT(largestRipple(*pool), 0.01f) << c.w << " " << c.dampen;
        } else {
            // Rounding around the calm height leaves a few units in the last place.
            EXPECT_LT(largestRipple(*pool), 1.0e-3f) << c.w << " " << c.dampen;
        }
    }
    // Without random start heights the pool stays calm.
    const std::unique_ptr<CWaterActor> calm = makePool(9, 9);
    // With equal heights the step gives 4k * 128 + (2 - 4k) * 128 - 128 = 128 for any k, so the
    // comparison with zero can be exact.
    for (int32_t frame = 0; frame < 30; ++frame) {
        calm->visible = 1;
        calm->process(1.0f / 30.0f);
    }
    EXPECT_EQ(largestRipple(*calm), 0.0f);
}

TEST_F(WaterActorTest, ATooFastWaveStaysFinite) {
    const std::unique_ptr<CWaterActor> pool = makePool(8, 8, 0.25f);
    pool->waterV = 1.0e6f;
    // Changed after setup, so the heights that began around 128 are suddenly far from calm, on top
    // of the extreme wave speed.
    pool->calmH = 0.0f;
    for (int32_t frame = 0; frame < 500; ++frame) {
        pool->visible = 1;
        pool->process(0.1f);
    }
    for (int32_t i = 0; i < pool->vertexCount; ++i) {
        ASSERT_TRUE(std::isfinite(pool->heights[i])) << i;
    }
}

TEST_F(WaterActorTest, TheTextureClockRunsSixteenFramesASecondOnlyAfterAVisibleDraw) {
    const std::unique_ptr<CWaterActor> pool = makePool(2, 2);
    pool->process(0.5f);
    EXPECT_EQ(pool->clock, 0.0f) << "not drawn in view: nothing happens";
    pool->visible = 1;
    pool->process(0.5f);
    // Half a second at sixteen frames a second is 8.
    EXPECT_EQ(pool->clock, 8.0f);
    EXPECT_EQ(pool->textureFrame(), 8);
    pool->process(0.625f);
    EXPECT_EQ(pool->clock, 2.0f) << "18 wraps to 2";
    // 20 seconds are 320 frames, twenty times round the sixteen textures, so taking off 16 once
    // would not bring the clock back into range.
    pool->process(20.0f);
    EXPECT_GE(pool->clock, 0.0f);
    EXPECT_LT(pool->clock, 16.0f);
    pool->process(NAN);
    EXPECT_EQ(pool->textureFrame(), static_cast<int32_t>(pool->clock));
}

// A move-up condition true for one frame takes the pool up over timeToMoveUp seconds of visible
// frames; the colours are relit once, when it arrives.
TEST_F(WaterActorTest, AnEventRaisesThePoolOverItsTimeAndRelightsOnArrival) {
    const std::unique_ptr<CWaterActor> pool = makePool(2, 2);
    pool->heightDelta = 10.0f;
    pool->timeToMoveUp = 1.0f;
    std::snprintf(pool->moveUpEvent, sizeof(pool->moveUpEvent), "%s", "flood");
    const uint32_t startColour = pool->vertices[0].color;
    // The light goes out after setup has lit the vertices, so a relight shows as black under the
    // same alpha, and the old colour shows that none has happened yet.
    gPortalSet.ambient = 0.0f;
    gEventList->raiseEvent("flood");
    // A raised event counts from the next update. The update at the end of the first pass through
    // the loop drops it again, so the later frames rise on the pool's state alone.
    gEventList->update();
    // 0.3 of a second out of 1 adds 0.3 to param. The fourth step would reach 1.2 and is held at
    // 1, which is also where the state changes to kWaterUp.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (int32_t frame = 0; frame < 4; ++frame) {
        pool->visible = 1;
        pool->process(0.3f);
        gEventList->update();
        EXPECT_NEAR(pool->param, expected[frame], 1e-6f) << frame;
        EXPECT_NEAR(pool->position.y, 10.0f * expected[frame], 1e-5f) << frame;
        EXPECT_EQ(pool->state, frame < 3 ? kWaterRising : kWaterUp) << frame;
        EXPECT_EQ(pool->vertices[0].color, frame < 3 ? startColour : 0x7F000000u) << frame;
    }
    // Out of view nothing moves, whatever the conditions say.
    std::snprintf(pool->moveDownEvent, sizeof(pool->moveDownEvent), "%s", "true");
    pool->visible = 0;
    pool->process(0.3f);
    EXPECT_EQ(pool->state, kWaterUp);
    // No time to sink is an instant sinking, never 0 / 0.
    pool->timeToMoveDown = 0.0f;
    pool->visible = 1;
    // One call both starts and ends the sinking, from kWaterUp straight to kWaterDown.
    pool->process(0.0f);
    EXPECT_EQ(pool->state, kWaterDown);
    EXPECT_EQ(pool->param, 0.0f);
    EXPECT_EQ(pool->position.y, 0.0f);
}

TEST_F(WaterActorTest, APoolSavedWhileRisingGoesOnFromWhereItWas) {
    SPoolProps p;
    // The saved height already includes the part of the rise that was done: 100 + 10 * 0.5 = 105.
    p.y = 105.0f;
    p.heightDelta = 10.0f;
    p.param = 0.5f;
    p.state = kWaterRising;
    p.maxX = 2;
    p.maxZ = 2;
    CWaterActor pool;
    loadPool(pool, poolBlock(p, 12), 12);
    pool.setup();
    // Setup takes that part off again to find the resting height. Using the saved y as the base
    // would lift the pool by a further 5.
    EXPECT_EQ(pool.baseY, 100.0f);
    pool.visible = 1;
    pool.process(0.25f);
    // 0.5 + 0.25 / 1 second = 0.75, and 100 + 7.5 = 107.5. The move-up event is "none", so the
    // loaded state alone keeps the pool rising.
    EXPECT_FLOAT_EQ(pool.param, 0.75f);
    EXPECT_FLOAT_EQ(pool.position.y, 107.5f);
}

TEST_F(WaterActorTest, AStateOutsideTheTableIsFatal) {
    const DeathTestFolder inFolder;
    const std::unique_ptr<CWaterActor> pool = makePool(2, 2);
    pool->state = 7;
    // Without this, process would return before it looked at the state.
    pool->visible = 1;
    EXPECT_EXIT(pool->process(0.1f), ExitedWithCode(1), HasSubstr("CWaterActor::process - Bad state"));
}

// Drawn through the null back end with the test camera at the origin looking along +z.
class WaterActorDrawTest : public WaterActorTest {
protected:
    void SetUp() override {
        WaterActorTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        // At 64 x 48 the middle of the screen is x 32, which the refraction test expects as u 0.5.
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        // The refraction layer's scene copy puts the set's view back: the same view as the layer's.
        gSet->setViewRect(0.0f, 0.0f, 64.0f, 48.0f);
        gSet->setCamera(CVector{0.0f, 0.0f, 0.0f}, CMatrix().setIdentity(), 18.0f, nullptr);
        // Binding the back end emptied the cache.
        addWaterTextures();
        // The view setting belongs to the global game object; one test changes it and TearDown
        // puts it back.
        savedView = gGame->viewSetting;
    }
    void TearDown() override {
        gGame->viewSetting = savedView;
        // Cleared here because a test leaves it set, and the next pool would then not be drawn.
        gSet->renderingToTexture = 0;
        // Taken down in the reverse order: the back end goes first, then the base class removes
        // the texture cache.
        resetRendererBinding();
        restoreLayerDefaults();
        WaterActorTest::TearDown();
    }
    // A 5 x 5 pool 20 wide, 30 ahead and 5 below the camera.
    static std::unique_ptr<CWaterActor> poolAhead(const int32_t refractive, const float opacity) {
        auto pool = std::make_unique<CWaterActor>();
        pool->position = {0.0f, -5.0f, 30.0f};
        pool->size = {20.0f, 1.0f, 20.0f};
        pool->maxWaterX = 5;
        pool->maxWaterZ = 5;
        pool->isRefractive = refractive;
        pool->opacity = opacity;
        // Flat water makes the projected coordinates the same in every run.
        pool->initRandDH = 0.0f;
        pool->setup();
        return pool;
    }
    // Runs one second pass and returns pointers to the lists recorded by it. They point into the
    // recorder's own storage, which the next call clears, so copy out any value that has to
    // outlive that call.
    static std::vector<const vyxnull::SListCall*> drawnLists(CWaterActor& pool, int32_t& result) {
        vyxnull::clearCalls();
        result = pool.renderSecondPass();
        std::vector<const vyxnull::SListCall*> out;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            out.push_back(&list);
        }
        return out;
    }
    int32_t savedView = 0;
};

TEST_F(WaterActorDrawTest, ASurfaceInViewIsDrawnWithTheCurrentHeightsAndFrame) {
    const std::unique_ptr<CWaterActor> pool = poolAhead(0, 0.5f);
    // Raised after setup, so the vertices have to be refilled from the heights when the pool is
    // drawn.
    pool->height(2, 2) = 131.0f;
    pool->clock = 5.5f;
    const int32_t depth = CMini3D::matrixDepth;
    int32_t result = 0;
    const std::vector<const vyxnull::SListCall*> lists = drawnLists(*pool, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pool->visible, 1);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->name, "polyListD3DL");
    // 5 x 5 points, and 4 x 4 cells of two triangles, which is 32.
    EXPECT_EQ(lists[0]->count, 25);
    EXPECT_EQ(lists[0]->triangles, 32);
    // Vertex 12 is the point (2, 2), from 2 * 5 + 2. The height goes into the list as it is
    // stored; placing the pool in the world is left to the transforms.
    EXPECT_EQ(lists[0]->vertex<SVertexD3DL>(12).y, 131.0f);
    EXPECT_NE(lists[0]->flags & kRenderBlended, 0) << "opacity below 1 blends";
    // The texture has to repeat, since u runs from -10 / 8 = -1.25 to 1.25 across the pool.
    EXPECT_EQ(vyxnull::renderState().textureClamp[0], 0);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0) << "blending is off afterwards";
    EXPECT_EQ(CMini3D::matrixDepth, depth) << "both transforms popped";
    const STextureRef* const selected = getStageTexture(0);
    ASSERT_NE(selected, nullptr);
    EXPECT_STREQ(selected->name, "water05.tif") << "frame 5 of the clock";
}

TEST_F(WaterActorDrawTest, NothingIsDrawnBehindTheCameraOrIntoATexture) {
    const std::unique_ptr<CWaterActor> pool = poolAhead(0, 1.0f);
    pool->position.z = -60.0f;
    pool->updateWorldCenter();
    // Starts at 1 so that the 0 expected below must come from the call.
    int32_t result = 1;
    EXPECT_TRUE(drawnLists(*pool, result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pool->visible, 0);

    pool->position.z = 30.0f;
    // Set beforehand so that the 0 below shows the pass clearing it, which in turn stops process
    // from moving the pool.
    pool->visible = 1;
    gSet->renderingToTexture = 1;
    EXPECT_TRUE(drawnLists(*pool, result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pool->visible, 0);
}

// The refraction layer goes first, opaque, clamped, with screen-projected coordinates; the game's
// view setting 1 leaves it out.
TEST_F(WaterActorDrawTest, ARefractivePoolDrawsItsLayerUnderTheSurface) {
    const std::unique_ptr<CWaterActor> pool = poolAhead(1, 1.0f);
    int32_t result = 0;
    std::vector<const vyxnull::SListCall*> lists = drawnLists(*pool, result);
    ASSERT_EQ(lists.size(), 2u);
    const vyxnull::SListCall& layer = *lists[0];
    EXPECT_EQ(layer.flags & kRenderBlended, 0);
    EXPECT_EQ(lists[1]->flags & kRenderBlended, 0) << "an opaque surface is not blended";
    // The centre point (0, -5, 30) lands at screen x 32, u 0.5, below the middle.
    const SVertexD3DL centre = layer.vertex<SVertexD3DL>(12);
    EXPECT_EQ(centre.color, 0xFFFFFFFFu);
    EXPECT_NEAR(centre.u, 0.5f, 1e-5f);
    EXPECT_GT(centre.v, 0.5f) << "below the middle of the screen";
    // The pool lies fully between the sides of the view, so its projected u stays strictly inside
    // 0 to 1.
    for (int32_t i = 0; i < layer.count; ++i) {
        const SVertexD3DL v = layer.vertex<SVertexD3DL>(i);
        EXPECT_GT(v.u, 0.0f);
        EXPECT_LT(v.u, 1.0f);
    }

    // Copied now, because the next drawnLists call clears the list that layer refers to.
    const float layerU = layer.vertex<SVertexD3DL>(0).u;
    gGame->viewSetting = 1;
    lists = drawnLists(*pool, result);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->vertex<SVertexD3DL>(12).color & 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(lists[0]->vertex<SVertexD3DL>(0).u, -10.0f / pool->tileScale) << "the surface's own coordinates";
    EXPECT_NE(lists[0]->vertex<SVertexD3DL>(0).u, layerU);
}

// A point behind the camera takes its coordinates from its side flags.
TEST_F(WaterActorDrawTest, PointsBehindTheNearPlaneTakeTheirSideEdges) {
    auto pool = std::make_unique<CWaterActor>();
    pool->position = {0.0f, -5.0f, 10.0f};
    pool->size = {200.0f, 1.0f, 40.0f};
    // Three points by two put x at -100, 0 and 100, in one row at z -10 and another at z 30.
    pool->maxWaterX = 3;
    pool->maxWaterZ = 2;
    pool->isRefractive = 1;
    pool->initRandDH = 0.0f;
    pool->setup();
    int32_t result = 0;
    const std::vector<const vyxnull::SListCall*> lists = drawnLists(*pool, result);
    ASSERT_EQ(lists.size(), 2u);
    // Row 0 lies at z -10: behind the camera. Its left point is off the left side (flag 2):
    // u 0; its right point off the right (flag 1): u 1.
    EXPECT_EQ(lists[0]->vertex<SVertexD3DL>(0).u, 0.0f);
    EXPECT_EQ(lists[0]->vertex<SVertexD3DL>(2).u, 1.0f);
    // Dividing by the depth of a point behind the camera has no useful result, so v is checked on
    // both rows for being at least a finite number.
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite(lists[0]->vertex<SVertexD3DL>(i).v)) << i;
    }
}

// A mission with a pool block places it, sets it up and lists it among the set's water actors.
TEST(WaterActorMission, AMissionBlockLoadsAsAPool) {
    SPoolProps p;
    p.maxX = 4;
    p.maxZ = 6;
    p.x = 10.0f;
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    // The mission declares a version for each class once, apart from the blocks, so the 12 here
    // has to match the version poolBlock writes.
    mission.classes = {{"CBraskActor", kActorVersion}, {"CWaterActor", 12}};
    mission.names = {{"CWaterActor", "Pool"}};
    mission.blocks = {poolBlock(p, 12)};
    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    CBraskActor* const actor = gMission.findActor("Pool");
    auto* const pool = castActor<CWaterActor>(actor);
    ASSERT_NE(pool, nullptr);
    // 6 and 10 differ from the defaults of 8 and 0, so they can have come from the block alone.
    EXPECT_EQ(pool->maxWaterZ, 6);
    EXPECT_EQ(pool->position.x, 10.0f);
    // The mission owns its actors, so pool is not used past this point. The load also set the
    // static versions, which are reset for the next test because no fixture does it here.
    gMission.freeMemory();
    resetLoadedVersions();
}

}  // namespace
