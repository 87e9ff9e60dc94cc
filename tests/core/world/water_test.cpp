// The level water: its grid, disturbances, ripples, the wave step and drawing.
#include "core/actors/actor.h"
#include "core/actors/mission.h"
#include "core/characters/character.h"
#include "core/world/portal.h"
#include "core/world/set.h"
#include "core/world/water.h"
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "engine/CMini3D.h"
#include "engine/drawSettings.h"
#include "engine/texture.h"
#include "renderers/null/vyxnull.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The water set up, then made calm in all three grids so that steps can be worked out by hand.
class WaterTest : public ::testing::Test {
protected:
    // The water, the mission and the portal set are globals shared with other tests, so what these
    // tests overwrite is saved here and put back in TearDown. A time of 0 makes setLevel jump
    // instead of glide.
    void SetUp() override {
        std::strcpy(savedRoot, gMission.rootName);
        gMission.rootName[0] = '\0';
        savedWanted = gPortalSet.wantedRoomCount;
        gPortalSet.wantedRoomCount = 0;
        gWater->setLevel(-33.5f, 0.0f);
        gWater->centreCol = 0;
        gWater->centreRow = 0;
        gWaterModule = SWaterModule{};
    }
    void TearDown() override {
        // Freeing the grids here lets the next test begin with unallocated water, which some of
        // them check.
        gWater->release();
        gWater->setLevel(-33.5f, 0.0f);
        gWater->centreCol = 0;
        gWater->centreRow = 0;
        gWaterModule = SWaterModule{};
        std::strcpy(gMission.rootName, savedRoot);
        gPortalSet.wantedRoomCount = savedWanted;
        // A test may have pointed this at a hero on its own stack, which is gone by now.
        gHeroes[0] = nullptr;
    }
    // setup() must come first: it allocates the grids but leaves the surface moving from its own
    // ripples and steps. Overwriting all three grids removes that motion, including what the
    // previous heights would carry into the next step. The window's centre and the timers are not
    // reset here.
    static void setupCalm() {
        gWater->setup();
        for (int32_t r = 0; r < kWaterGridSize; ++r) {
            for (int32_t c = 0; c < kWaterGridSize; ++c) {
                gWater->heights[r][c] = gWater->calmH;
                gWater->prevHeights[r][c] = gWater->calmH;
                gWater->olderHeights[r][c] = gWater->calmH;
            }
        }
    }
    // Steps run so far: each one added 1/30 to the timer that the frames drained.
    static int32_t stepsRun(const float elapsed) {
        // Each frame takes its time off stepTimer and each step adds 1/30, so timer plus elapsed
        // time is steps / 30. After three 0.02 s frames the timer is 0.0067: (0.0067 + 0.06) x 30
        // = 2. This needs a timer that started at 0; rounding absorbs the float error.
        return static_cast<int32_t>(std::lround((gWaterModule.stepTimer + elapsed) * 30.0f));
    }

    char savedRoot[kMissionNameSize] = {};
    int32_t savedWanted = 0;
};

TEST_F(WaterTest, StartsWithTheDocumentedValues) {
    const CWater& w = *gWater;
    EXPECT_EQ(w.ringVertexCount, 169);
    EXPECT_EQ(w.calmH, 128.0f);
    EXPECT_EQ(w.waterV, 1000.0f);
    EXPECT_EQ(w.tileScale, 2.0f);
    EXPECT_EQ(w.opacity, 0.75f);
    EXPECT_EQ(w.level, -33.5f);
    EXPECT_FALSE(w.isAllocated());
}

TEST_F(WaterTest, UnallocatedWaterAnswersTheLevelAndIgnoresDisturbances) {
    gWater->disturb(CVector{0.0f, 0.0f, 0.0f}, 4.0f);
    EXPECT_EQ(gWater->getHeight(CVector{3.0f, 0.0f, 5.0f}), -33.5f);
    // A disturbance that took effect would have set this timer to 10, so 0 shows that the call was
    // ignored.
    EXPECT_EQ(gWaterModule.rippleTimer, 0.0f);
}

TEST_F(WaterTest, GridAddressingRoundsTowardZeroAndWraps) {
    struct Case {
        float coordinate;
        int32_t cell;
    };
    // A coordinate is divided by the tile scale of 2, cut toward zero and wrapped to 128 cells: -3
    // gives -1.5, then -1, then 127, and 257 gives 128.5, then 128, then 0. Cutting toward zero
    // makes cell 0 cover everything between -2 and 2. NaN and infinity answer cell 0.
    const Case cases[] = {
        {0.0f, 0},    {1.9f, 0},      {2.0f, 1},      {-1.9f, 0},       {-2.0f, 127}, {-3.0f, 127},
        {254.0f, 127}, {256.0f, 0},   {257.0f, 0},    {-256.0f, 0},     {NAN, 0},     {INFINITY, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gWater->cellOf(c.coordinate), c.cell) << "coordinate " << c.coordinate;
    }
    // Far beyond an int: still a cell inside the grid, no undefined conversion.
    const int32_t far = gWater->cellOf(1.0e30f);
    EXPECT_GE(far, 0);
    EXPECT_LE(far, 127);
}

TEST_F(WaterTest, CalmCellReadsTheLevelAndADisturbanceReadsAQuarter) {
    setupCalm();
    const CVector p = {11.0f, 0.0f, -7.0f};
    EXPECT_EQ(gWater->getHeight(p), -33.5f);
    gWater->disturb(p, 4.0f);
    // z picks the row and x the column: -7 gives -3, wrapped to 125, and 11 gives 5. The
    // disturbance lowers that cell from 128 to 124.
    EXPECT_EQ(gWater->heights[gWater->cellOf(-7.0f)][gWater->cellOf(11.0f)], 124.0f);
    // A quarter of the cell's offset from calm is added to the level: -33.5 + (124 - 128) / 4 =
    // -34.5.
    EXPECT_EQ(gWater->getHeight(p), -34.5f);
    EXPECT_EQ(gWaterModule.rippleTimer, 10.0f);
    // 256 units further is the same cell.
    EXPECT_EQ(gWater->getHeight(CVector{11.0f + 256.0f, 0.0f, -7.0f - 256.0f}), -34.5f);
}

TEST_F(WaterTest, NoRandomRippleForTenSecondsAfterADisturbance) {
    setupCalm();
    gWater->level = -901.0f;  // no steps, so only ripples could change the grid
    // The target moves along with the level so that update() has no glide to make.
    gWater->targetLevel = -901.0f;
    gWater->disturb(CVector{0.0f, 0.0f, 0.0f}, 4.0f);
    std::vector<float> before;
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        before.insert(before.end(), gWater->heights[r], gWater->heights[r] + kWaterGridSize);
    }
    // 99 frames of 0.1 s make 9.9 s, just inside the ten seconds. The three frames further down
    // bring it to 10.2 s, far enough past the limit that rounding in the timer does not matter.
    for (int32_t i = 0; i < 99; ++i) {
        gWater->update(0.1f);
    }
    std::vector<float> after;
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        after.insert(after.end(), gWater->heights[r], gWater->heights[r] + kWaterGridSize);
    }
    EXPECT_EQ(before, after);
    // Past ten seconds a drop of 2 falls somewhere.
    for (int32_t i = 0; i < 3; ++i) {
        gWater->update(0.1f);
    }
    float total = 0.0f;
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        for (int32_t c = 0; c < kWaterGridSize; ++c) {
            total += gWater->heights[r][c] - before[static_cast<size_t>(r * kWaterGridSize + c)];
        }
    }
    // With no steps running, the drop stays in its cell and the sum is exact. A total of -2 also
    // means that just one drop fell, since the timer was wound up again.
    EXPECT_EQ(total, -2.0f);
    EXPECT_GT(gWaterModule.rippleTimer, 9.0f);
}

TEST_F(WaterTest, OneStepMatchesTheHandWorkedWaveEquation) {
    // k = (1000 x 0.01)^2 / 128^2 = 0.006103515625, a = 2 - 4k = 1.9755859375.
    setupCalm();
    // The previous heights stay at 128, so the new height is a times the cell, plus k times its
    // four neighbours, minus 128. The result is then pulled toward 128 by the factor 0.9999. The
    // diagonal cell (11, 21) must stay calm, because diagonals are not part of the sum.
    gWater->heights[10][20] = 124.0f;
    // Row 64 lies outside the window rows -63..62 around centre 0: only relaxation touches it.
    gWater->heights[64][5] = 124.0f;
    gWater->simulate();
    struct Case {
        int32_t row;
        int32_t column;
        double expected;
    };
    const Case cases[] = {
        // 124 a + 512 k - 128 = 120.09765625, relaxed: 128 - 7.90234375 x 0.9999.
        {10, 20, 128.0 - 7.90234375 * 0.9999},
        // 128 a + 508 k - 128 = 127.9755859375, relaxed.
        {10, 21, 128.0 - 0.0244140625 * 0.9999},
        {9, 20, 128.0 - 0.0244140625 * 0.9999},
        {11, 20, 128.0 - 0.0244140625 * 0.9999},
        {10, 19, 128.0 - 0.0244140625 * 0.9999},
        {11, 21, 128.0},
        {64, 5, 128.0 - 4.0 * 0.9999},
        {63, 5, 128.0},
    };
    for (const Case& c : cases) {
        // Floats just below 128 are about 7.6e-6 apart, so this tolerance leaves room for a few
        // roundings and no more.
        EXPECT_NEAR(gWater->heights[c.row][c.column], c.expected, 2e-5) << c.row << "," << c.column;
        // After the step the previous grid holds the heights from before it, also for row 64,
        // which the wave equation did not touch.
        EXPECT_EQ(gWater->prevHeights[c.row][c.column], c.row == 10 && c.column == 20 ? 124.0f
                                                          : c.row == 64                 ? 124.0f
                                                                                        : 128.0f);
    }
}

TEST_F(WaterTest, RipplesSpreadAcrossTheWrapAndDieDown) {
    setupCalm();
    // Cell (0, 0) sits at the window's middle; its neighbours across the wrap are row and column 127.
    gWater->heights[0][0] = 120.0f;
    gWater->simulate();
    EXPECT_LT(gWater->heights[127][0], 128.0f);
    EXPECT_LT(gWater->heights[0][127], 128.0f);
    // Rows 127 and 1 both border row 0, one across the wrap and one not. Equal heights show that
    // the wrap leaves no seam.
    EXPECT_FLOAT_EQ(gWater->heights[127][0], gWater->heights[1][0]);
    // At 30 steps a second this is 100 seconds of water.
    for (int32_t i = 0; i < 3000; ++i) {
        gWater->simulate();
    }
    float largest = 0.0f;
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        for (int32_t c = 0; c < kWaterGridSize; ++c) {
            // Checked before the maximum is taken, because fmax passes over a NaN and would hide
            // it.
            ASSERT_TRUE(std::isfinite(gWater->heights[r][c]));
            largest = std::fmax(largest, std::fabs(gWater->heights[r][c] - 128.0f));
        }
    }
    // Spread out and relaxed, no cell comes near the first drop of 8.
    EXPECT_LT(largest, 4.0f);
}

TEST_F(WaterTest, TheWindowFollowsTheMainCharacter) {
    setupCalm();
    CBraskActor hero;
    // x leads to the centre column and z to the centre row, each divided by 2. The centre is kept
    // unwrapped, so -1 and 150 are valid although the grid's own indices run from 0 to 127.
    hero.position = CVector{-3.0f, 0.0f, 301.0f};
    gHeroes[0] = &hero;
    gWater->simulate();
    EXPECT_EQ(gWater->centreCol, -1);   // -1.5 toward zero
    EXPECT_EQ(gWater->centreRow, 150);  // 150.5 toward zero
}

TEST_F(WaterTest, LevelGlidesInAStraightLineAndJumpsWithoutTime) {
    gWater->setLevel(0.0f, 0.0f);
    EXPECT_EQ(gWater->level, 0.0f);
    // 10 units in 2 seconds is 5 a second, so each 0.5 s update adds 2.5. The level arrives with
    // the fourth update, and the fifth must not carry it further.
    gWater->setLevel(10.0f, 2.0f);
    EXPECT_EQ(gWater->level, 0.0f);
    const float expected[] = {2.5f, 5.0f, 7.5f, 10.0f, 10.0f};
    for (const float e : expected) {
        gWater->update(0.5f);
        EXPECT_FLOAT_EQ(gWater->level, e);
    }
    EXPECT_EQ(gWater->levelTime, 0.0f);
    // A negative time counts as no time, so the level jumps.
    gWater->setLevel(-4.0f, -1.0f);
    EXPECT_EQ(gWater->level, -4.0f);
    // A target that is not a number is refused outright: both the level and the target keep their
    // last values.
    gWater->setLevel(NAN, 1.0f);
    EXPECT_EQ(gWater->level, -4.0f);
    EXPECT_EQ(gWater->targetLevel, -4.0f);
}

TEST_F(WaterTest, AtMostOneStepRunsEachFrame) {
    struct Case {
        float dt;
        int32_t frames;
        int32_t steps;
    };
    // 0.1 s frames fall behind 30 steps a second but still step every frame; 0.02 s frames step
    // at frames 1 and 2 of 3 (timer 0 -> -0.02 step +1/30 -> 0.0133 -> -0.0067 step -> 0.0067).
    const Case cases[] = {{0.1f, 5, 5}, {0.02f, 3, 2}, {0.5f, 4, 4}};
    for (const Case& c : cases) {
        // Every case needs a timer of 0, since stepsRun() relies on it. No grid is allocated in
        // this test: the steps are counted from the timer alone.
        gWaterModule = SWaterModule{};
        gWaterModule.rippleTimer = 100.0f;
        float elapsed = 0.0f;
        for (int32_t i = 0; i < c.frames; ++i) {
            gWater->update(c.dt);
            elapsed += c.dt;
        }
        EXPECT_EQ(stepsRun(elapsed), c.steps) << "dt " << c.dt;
    }
}

TEST_F(WaterTest, TheSubBayPausesUnlessItsFirstRoomsAreActive) {
    struct Case {
        const char* root;
        std::vector<int32_t> rooms;
        int32_t paused;
    };
    // In the sub-bay, any of rooms 0, 1 and 2 among the wanted rooms keeps the water running,
    // wherever it stands in the list. Rooms 3 and 7 do not, nor does an empty list. The mission
    // name matches in any case but must match whole, so the name with an extra X is not paused.
    const Case cases[] = {
        {"ar_gh_subbay", {}, 1},  {"AR_GH_SUBBAY", {3, 7}, 1}, {"AR_GH_SUBBAY", {7, 2}, 0},
        {"Ar_Gh_SubBay", {0}, 0}, {"AR_GH_SUBBAY", {1}, 0},    {"AR_GH_SUBBAYX", {}, 0},
        {"other", {}, 0},
    };
    setupCalm();
    for (const Case& c : cases) {
        std::strcpy(gMission.rootName, c.root);
        gPortalSet.wantedRoomCount = static_cast<int32_t>(c.rooms.size());
        for (size_t i = 0; i < c.rooms.size(); ++i) {
            gPortalSet.wantedRooms[i] = c.rooms[i];
        }
        // Planted again for every case, because a step in an unpaused case changes it.
        gWater->heights[10][10] = 124.0f;
        // From 0, an update of 0.01 s takes the timer below zero, so a step is due unless the
        // water is paused. The long ripple timer keeps a random drop from altering the cell.
        gWaterModule.stepTimer = 0.0f;
        gWaterModule.rippleTimer = 100.0f;
        gWater->update(0.01f);
        EXPECT_EQ(gWaterModule.paused, c.paused) << c.root;
        // Paused: the step changes nothing.
        EXPECT_EQ(gWater->heights[10][10] == 124.0f, c.paused == 1) << c.root;
    }
}

TEST_F(WaterTest, NothingIsSimulatedBelowTheOffLevel) {
    setupCalm();
    gWater->setLevel(-901.0f, 0.0f);
    gWater->heights[3][3] = 124.0f;
    // Called directly, so the level check is shown to sit in simulate() itself. The previous grid
    // keeping 128 proves that the grids were not even rotated; a step would have left 124 there.
    gWater->simulate();
    EXPECT_EQ(gWater->heights[3][3], 124.0f);
    EXPECT_EQ(gWater->prevHeights[3][3], 128.0f);
}

TEST_F(WaterTest, SetupLeavesTheRingAroundTheSimulatedWindow) {
    // setup() is used without setupCalm() because the end of the test looks for the motion it
    // leaves behind.
    gWater->setup();
    // The counts fit a square of 13 x 13 vertices, 64 units apart from -384 to 384: 144 cells,
    // less the 4 x 4 cells of the hole, leaves 128 cells of two triangles each.
    EXPECT_EQ(gWater->ringTriangleCount, 256);
    const SVertex* const v = gWater->ringVertices;
    EXPECT_EQ(v[0].x, -384.0f);
    EXPECT_EQ(v[0].z, -384.0f);
    EXPECT_EQ(v[168].x, 384.0f);
    EXPECT_EQ(v[0].y, 128.0f);
    for (int32_t t = 0; t < gWater->ringTriangleCount; ++t) {
        float cx = 0.0f;
        float cz = 0.0f;
        for (int32_t k = 0; k < 3; ++k) {
            const uint16_t index = gWater->ringIndices[t * 3 + k];
            // An assertion that ends the test, because the next lines read the vertex at this
            // index.
            ASSERT_LT(index, 169);
            cx += v[index].x / 3.0f;
            cz += v[index].z / 3.0f;
        }
        // The hole is the window of +-64 cells = +-128 units.
        EXPECT_FALSE(std::fabs(cx) < 128.0f && std::fabs(cz) < 128.0f) << "triangle " << t;
    }
    // Set-up drops 25 ripples and runs 300 steps: the surface is moving.
    bool moving = false;
    for (int32_t r = 0; r < kWaterGridSize; ++r) {
        for (int32_t c = 0; c < kWaterGridSize; ++c) {
            moving = moving || gWater->heights[r][c] != 128.0f;
        }
    }
    EXPECT_TRUE(moving);
    // A second set-up keeps the same ring.
    gWater->setup();
    // An unchanged count shows that the second set-up did not append its triangles to the first
    // ones.
    EXPECT_EQ(gWater->ringTriangleCount, 256);
    gWater->release();
    EXPECT_FALSE(gWater->isAllocated());
    EXPECT_EQ(gWater->ringVertices, nullptr);
}

// Drawn through the null back end with the test camera at the origin looking along +z, the water
// 10 below it, every cell 8 below calm so that inner vertices sit 2 under the level.
class WaterDrawTest : public WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        initTextureCache(64);
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        savedReflection = reflectionFlag;
        savedBump = bumpMapFlag;
        setupCalm();
        for (int32_t r = 0; r < kWaterGridSize; ++r) {
            for (int32_t c = 0; c < kWaterGridSize; ++c) {
                gWater->heights[r][c] = 120.0f;
            }
        }
        gWater->setLevel(-10.0f, 0.0f);
    }
    void TearDown() override {
        reflectionFlag = savedReflection;
        bumpMapFlag = savedBump;
        resetRendererBinding();
        restoreLayerDefaults();
        killTextureCache();
        WaterTest::TearDown();
    }
    // The water's calls only.
    static std::vector<std::string> drawCalls() {
        // Clearing first drops what the set-up sent, so the calls and lists read afterwards belong
        // to this one draw.
        vyxnull::clearCalls();
        gWater->draw();
        return vyxnull::calls();
    }
    // Tiles are told from the ring by their vertex count. The pointers refer to the renderer's own
    // record, so use them before the next drawCalls().
    static std::vector<const vyxnull::SListCall*> tileLists() {
        std::vector<const vyxnull::SListCall*> out;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            if (list.name == "polyList" && list.count == kWaterTileVertices) {
                out.push_back(&list);
            }
        }
        return out;
    }
    int32_t savedReflection = 0;
    int32_t savedBump = 0;
};

TEST_F(WaterDrawTest, OnlyVisibleTilesAreSentAndTheirEdgesStayAtTheLevel) {
    // With both effects off there is one pass over the tiles followed by the ring, and the texture
    // coordinates stay at 0.5.
    reflectionFlag = 0;
    bumpMapFlag = 0;
    drawCalls();
    const std::vector<const vyxnull::SListCall*> tiles = tileLists();
    // The tiles are tested in world coordinates, as the water does before it moves to the ring.
    CMini3D::setModelPosition(CVector{0.0f, 0.0f, 0.0f});
    // Counts the tiles with the water's own visibility test. Steps of 8 cells from -64 to 63 give
    // 16 x 16 = 256 tiles around the centre, which SetUp put at 0.
    int32_t visible = 0;
    for (int32_t r = -64; r < 64; r += 8) {
        for (int32_t c = -64; c < 64; c += 8) {
            visible += gWater->isTileVisible(r, c) ? 1 : 0;
        }
    }
    // The camera looks along +z: the tiles behind it are left out.
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, 256);
    ASSERT_EQ(static_cast<int32_t>(tiles.size()), visible);
    int32_t edgeVertices = 0;
    for (const vyxnull::SListCall* tile : tiles) {
        EXPECT_EQ(tile->triangles, kWaterTileTriangles);
        for (int32_t i = 0; i < tile->count; ++i) {
            const SVertex v = tile->vertex<SVertex>(i);
            // A tile is 8 cells or 16 units deep, so if any part of it lies in front of z = 0, its
            // rearmost vertex is still beyond -16.
            EXPECT_GT(v.z + 16.0f, 0.0f) << "a tile wholly behind the camera was sent";
            const bool edge = std::fabs(v.x) == 128.0f || std::fabs(v.z) == 128.0f;
            edgeVertices += edge ? 1 : 0;
            // Inner vertices show their own height, -10 + (120 - 128) / 4 = -12. Those on the
            // border at 128 units are held at the level, where the ring begins, so no gap opens
            // between the two.
            EXPECT_EQ(v.y, edge ? -10.0f : -12.0f) << v.x << "," << v.z;
            EXPECT_EQ(v.u, 0.5f);
        }
    }
    EXPECT_GT(edgeVertices, 0);
    // The ring follows as one list of its 256 triangles.
    const vyxnull::SListCall& ring = vyxnull::lists().back();
    EXPECT_EQ(ring.count, 169);
    EXPECT_EQ(ring.triangles, 256);
}

TEST_F(WaterDrawTest, ReflectionsProjectTheRingAndBumpsAddAPassWithFogRestored) {
    reflectionFlag = 2;
    bumpMapFlag = 1;
    // The reflection pass before the water draws with the set's camera and the level's fog.
    gSet->setViewRect(0.0f, 0.0f, 64.0f, 48.0f);
    gSet->setCamera(CVector{0.0f, 0.0f, 0.0f}, CMatrix().setIdentity(), 18.0f, nullptr);
    const int32_t savedFog[3] = {gPortalSet.fogColour[0], gPortalSet.fogColour[1], gPortalSet.fogColour[2]};
    const float savedNear = gPortalSet.fogNear;
    const float savedFar = gPortalSet.fogFar;
    const int32_t savedFogOn = gPortalSet.fogEnabled;
    // The level's fog on, whatever level was loaded last.
    gPortalSet.fogEnabled = 1;
    // These reach the renderer as fractions of 255: 51, 102 and 153 become 0.2, 0.4 and 0.6 in the
    // recorded setFog calls.
    gPortalSet.fogColour[0] = 51;
    gPortalSet.fogColour[1] = 102;
    gPortalSet.fogColour[2] = 153;
    gPortalSet.fogNear = 20.0f;
    gPortalSet.fogFar = 300.0f;
    CMini3D::setFog(51, 102, 153, 20.0f, 300.0f);
    const std::vector<std::string> calls = drawCalls();
    // Restored before the first check, since a failed ASSERT_GE further down would leave the test
    // early.
    gPortalSet.fogColour[0] = savedFog[0];
    gPortalSet.fogColour[1] = savedFog[1];
    gPortalSet.fogColour[2] = savedFog[2];
    gPortalSet.fogNear = savedNear;
    gPortalSet.fogFar = savedFar;
    gPortalSet.fogEnabled = savedFogOn;
    // A call that was not made yields the position past the end, so a missing left-hand call fails
    // the comparison.
    const auto at = [&calls](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(at("beginRenderToTexture 0"), at("selectRenderTexture 0")) << "the set draws the reflection first";
    EXPECT_LT(at("selectRenderTexture 0"), at("setTransformW2L 1 1024"));
    std::vector<std::string> seen;
    for (const std::string& call : calls) {
        for (const char* prefix : {"setTransformW2L", "setMultiTextureBlend", "setDestBlend", "setFog"}) {
            if (call.rfind(prefix, 0) == 0) {
                seen.push_back(call);
            }
        }
    }
    // The order matters as much as the calls. The bump pass changes the blend stage, the
    // destination blend and the fog, and the last three entries put each of them back.
    const std::vector<std::string> expected = {
        "setFog 0.2 0.4 0.6 20 300", "setTransformW2L 1 1024", "setMultiTextureBlend 11", "setDestBlend 1", "setFog 0.2 0.4 0.6 0 128",
        "setMultiTextureBlend 0", "setFog 0.2 0.4 0.6 20 300", "setDestBlend 0",
    };
    EXPECT_EQ(seen, expected);
    // The ring carries the projected-texture flags; nothing after it does.
    const std::vector<vyxnull::SListCall>& lists = vyxnull::lists();
    int32_t ringAt = -1;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].count == 169) {
            ringAt = static_cast<int32_t>(i);
        }
    }
    ASSERT_GE(ringAt, 0);
    EXPECT_NE(lists[static_cast<size_t>(ringAt)].flags & kRenderProjectedTexture, 0);
    EXPECT_EQ(lists[static_cast<size_t>(ringAt)].flags & 1216, 1216) << "render flags 1216 for the ring";
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    // Both passes send the same visible tiles.
    EXPECT_EQ(static_cast<size_t>(ringAt) * 2, lists.size() - 1);
    for (size_t i = static_cast<size_t>(ringAt) + 1; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].flags & kRenderProjectedTexture, 0);
    }
    // Reflection coordinates come from the view: not all at the middle.
    bool projected = false;
    for (size_t i = 0; i < static_cast<size_t>(ringAt); ++i) {
        // One differing vertex is enough; without reflections every u would be 0.5.
        projected = projected || lists[i].vertex<SVertex>(40).u != 0.5f;
    }
    EXPECT_TRUE(projected);
    EXPECT_EQ(CMini3D::fogStart, 20.0f);
    EXPECT_EQ(CMini3D::fogEnd, 300.0f);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
}

TEST_F(WaterDrawTest, NothingIsDrawnBelowTheOffLevelOrWhilePaused) {
    gWater->setLevel(-901.0f, 0.0f);
    drawCalls();
    EXPECT_TRUE(vyxnull::lists().empty());
    gWater->setLevel(-10.0f, 0.0f);
    gWaterModule.paused = 1;
    drawCalls();
    EXPECT_TRUE(vyxnull::lists().empty());
    gWaterModule.paused = 0;
    // Drawing again with both obstacles gone shows that the empty lists above came from the level
    // and the pause, not from a set-up that draws nothing.
    drawCalls();
    EXPECT_FALSE(vyxnull::lists().empty());
}

}  // namespace

namespace {

// The level file's water reaches the water when the level is cached, its colour and opacity
// held in range; uncaching frees the grid.
TEST_F(LevelTest, CachingALevelWithWaterSetsTheWaterUp) {
    struct Case {
        float level;
        float opacity;
        std::array<int32_t, 3> colour;
        float expectedLevel;
        float expectedOpacity;
        std::array<int32_t, 3> expectedColour;
    };
    // Colours are clamped to 0..255 and an opacity of 7 to 1. A NaN opacity becomes 1. A NaN level
    // becomes -999.9, which is below the -901 at which the water is already off.
    const Case cases[] = {
        {-20.0f, 0.5f, {10, 20, 30}, -20.0f, 0.5f, {10, 20, 30}},
        {4.0f, 7.0f, {300, -5, 255}, 4.0f, 1.0f, {255, 0, 255}},
        {NAN, NAN, {0, 0, 0}, -999.9f, 1.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        levelwriter::SLevelDesc level = grid(1);
        level.header.waterPresent = 1;
        level.header.waterLevel = c.level;
        level.header.waterOpacity = c.opacity;
        level.header.waterColour = c.colour;
        loadLevel(level);
        // Added after loadLevel(), because loading a level empties the texture cache. Caching the
        // level then finds these names.
        for (const char* name : {"floor.tga", "moonface.tif", "VOLFOG.TIF"}) {
            addColourTexture(name, 0xFF808080u);
        }
        for (int32_t i = 0; i < 16; ++i) {
            addColourTexture("auraTexture" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tif", 0xFFFFFFFFu);
        }
        gPortalSet.cache();
        EXPECT_TRUE(gWater->isAllocated());
        EXPECT_EQ(gWater->level, c.expectedLevel);
        // The target must match too, or the next update() would glide away from the file's level.
        EXPECT_EQ(gWater->targetLevel, c.expectedLevel);
        EXPECT_EQ(gWater->opacity, c.expectedOpacity);
        EXPECT_EQ(gWater->waterR, c.expectedColour[0]);
        EXPECT_EQ(gWater->waterG, c.expectedColour[1]);
        EXPECT_EQ(gWater->waterB, c.expectedColour[2]);
        gPortalSet.uncache();
        EXPECT_FALSE(gWater->isAllocated());
    }
    // LevelTest does not restore the water as WaterTest does, and WaterTest resets the level but
    // not the opacity, which its first test expects to be 0.75.
    gWater->setLevel(-33.5f, 0.0f);
    gWater->opacity = 0.75f;
}

}  // namespace
