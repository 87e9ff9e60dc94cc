// Splats and blood pools: fitting splats to surfaces, the kinds, refusals, the ring, footprints,
// pools growing and being erased, hidden faces, and what the drawing hands the back end.
#include "tests/core/world/LevelFixture.h"
#include "EffectPools.h"
#include "Mini3DDefaults.h"
#include "TestFrame.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/effects/gore.h"
#include "core/game/game.h"
#include "engine/CMini3D.h"
#include "engine/scratch.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "support/angles.h"
#include "support/fatal.h"
#include "support/random.h"
#include "wincore/rendererBinding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kLedgeX = 10.0f;
constexpr float kLedgeTop = 4.0f;
constexpr float kWallX = 40.0f;
constexpr float kRugY = 1.0f;
constexpr uint32_t kRedBlood = 0xFF100000u;
constexpr uint32_t kBrownBlood = 0xFF3C2809u;
// Colours hold the opacity in the top byte: 0xFF is opaque and 0x3F is 63 of 255, about a quarter,
// so the marks that carry no blood are drawn faint.
constexpr uint32_t kMarkColour = 0x3FFFFFFFu;

const CVector kUp{0.0f, 1.0f, 0.0f};
const CVector kWallNormal{-1.0f, 0.0f, 0.0f};
// A floor point well away from everything else.
const CVector kFloorPoint{20.0f, 0.0f, 20.0f};
const CVector kWallPoint{kWallX, 5.0f, 25.0f};
const CVector kRugPoint{45.0f, kRugY, 45.0f};

float cornerDistance(const SSplat& splat, const CVector& centre, const int32_t corner) {
    const CVector c{splat.x[corner], splat.y[corner], splat.z[corner]};
    return (c - centre).length();
}

// Room 0 of a grid level (floor at y 0) with a wall facing -x, a ledge 0.3 wide and 4 high, a
// 30 degree slope and a rug on the floor that can be switched off.
class SplatTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        initScratchMemory();
        levelwriter::SLevelDesc level = grid(1);
        levelwriter::SRoomDesc& room = level.rooms[0];
        // The corners run so that the cross product of the first two edges points to -x, the
        // direction of kWallNormal. The ledge, slope and rug quads are wound by the same rule and
        // face up.
        room.collisionParts.push_back(
            levelwriter::quadCollisionPart("wall", {{kWallX, 0, 30, kWallX, 10, 30, kWallX, 10, 20, kWallX, 0, 20}}, 0));
        room.collisionParts.push_back(levelwriter::quadCollisionPart(
            "ledge", {{kLedgeX, kLedgeTop, 10, kLedgeX, kLedgeTop, 20, kLedgeX + 0.3f, kLedgeTop, 20, kLedgeX + 0.3f, kLedgeTop, 10}},
            0));
        // 30 degrees over a run of 10 climbs 10 x tan 30 = 5.77, from y 0 at x 20 to 5.77 at x 30.
        // Tests that aim at the middle use half of that, 2.89 at x 25.
        const float rise = 10.0f * std::tan(kPi / 6.0f);
        room.collisionParts.push_back(
            levelwriter::quadCollisionPart("slope", {{20, 0, 40, 20, 0, 50, 30, rise, 50, 30, rise, 40}}, 0));
        room.collisionParts.push_back(
            levelwriter::quadCollisionPart("rug", {{40, kRugY, 40, 40, kRugY, 50, 50, kRugY, 50, 50, kRugY, 40}}, 0));
        loadLevel(level);
        gGore->initSplatBuffers();
        clearEffectPools();
        seedRandom(7);
        // The old values of both flags are kept because gGame is shared and TearDown() has to put
        // them back. The blood flag is forced on since renderSplats() draws nothing without it.
        // The fixed seed above makes the random roll, size and column the same on each run.
        savedBlood = gGame->bloodFlag;
        savedDorvel = gGame->dorvelFlag;
        gGame->bloodFlag = 1;
        gGame->dorvelFlag = 0;
    }
    void TearDown() override {
        gGame->bloodFlag = savedBlood;
        gGame->dorvelFlag = savedDorvel;
        clearEffectPools();
        gGore->freeSplatBuffers();
        freeScratchMemory();
        LevelTest::TearDown();
    }

    // splatRing is the slot the next splat will take, so the newest is one behind it. Adding
    // kMaxSplats - 1 instead of subtracting 1 keeps the index from going negative when the ring
    // has just wrapped to 0: it then gives kMaxSplats - 1.
    static const SSplat& lastSplat() {
        return gSplatStore.splats[(gSplatStore.splatRing + kMaxSplats - 1) % kMaxSplats];
    }

    int32_t savedBlood = 1;
    int32_t savedDorvel = 0;
};

// The texture is a 4 by 4 sheet of cells 0.25 wide, read 1/128 (0.0078125) inside the cell edges,
// which leaves 0.25 - 2/128 = 0.234375. Row 2 thus starts at v = 0.5078125. The points stand apart
// because a splat on top of another is refused.
TEST_F(SplatTest, EachKindTakesItsCellColourLiftAndSize) {
    const struct {
        const char* what;
        CVector point;
        CVector normal;
        int32_t kind;
        int32_t bloodType;
        int32_t row;
        uint32_t colour;
        float lift;
        float minHalf;
        float maxHalf;
    } cases[] = {
        {"droplet on the floor", kFloorPoint, kUp, 0, 1, 0, kRedBlood, 0.15f, 0.25f, 1.0f},
        {"droplet on the wall", kWallPoint, kWallNormal, 1, 2, 1, kBrownBlood, 0.1f, 0.25f, 1.0f},
        {"footprint", kFloorPoint + CVector{5.0f, 0.3f, 0.0f}, {0.0f, 0.5f, 0.0f}, 2, 1, 2, 0xFF000000u, 0.1f, 0.4f, 0.4f},
        {"impact mark", kWallPoint + CVector{0.0f, 2.0f, 0.0f}, kWallNormal, 3, 0, 2, kMarkColour, 0.1f, 0.125f, 0.125f},
        {"print", kFloorPoint + CVector{0.0f, 0.0f, 6.0f}, kUp, 4, 0, 3, kMarkColour, 0.1f, 0.25f, 1.0f},
        {"mirrored print", kFloorPoint + CVector{6.0f, 0.0f, 6.0f}, kUp, 5, 0, 3, kMarkColour, 0.1f, 0.25f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = gSplatStore.splatCount;
        gGore->addSplat(c.point, c.normal, c.kind, c.bloodType);
        ASSERT_EQ(gSplatStore.splatCount, before + 1);
        const SSplat& splat = lastSplat();
        EXPECT_EQ(splat.kind, c.kind);
        EXPECT_EQ(splat.colour, c.colour);
        EXPECT_EQ(splat.room, 0);
        EXPECT_NEAR(splat.v[0], c.row * 0.25f + 0.0078125f, 1e-6f);
        EXPECT_NEAR(splat.v[2] - splat.v[0], 0.234375f, 1e-6f);
        const float du = splat.u[0] - splat.u[1];
        // The mirrored print runs its u the other way and has no inset at corner 1: a u[1] of 0.75
        // goes with u[0] = 0.515625, inside the same cell.
        if (c.kind == 5) {
            EXPECT_NEAR(du, -0.234375f, 1e-6f) << "mirrored left to right";
            EXPECT_NEAR(std::fmod(1.0f - splat.u[1], 0.25f), 0.0f, 1e-6f);
        } else {
            EXPECT_NEAR(du, 0.234375f, 1e-6f);
            EXPECT_NEAR(std::fmod(splat.u[1] - 0.0078125f, 0.25f), 0.0f, 1e-6f);
        }
        // The corners lie in a plane lifted off the surface, a square around the lifted centre.
        const CVector normal = c.kind == 2 ? kUp : c.normal;
        // For a footprint the second argument is the walker's angles, not a normal, here a yaw of
        // 0.5. The point at y 0.3 is dropped to the floor, so the surface is taken at y 0 and the
        // normal as straight up.
        const CVector surface = c.kind == 2 ? CVector{c.point.x, 0.0f, c.point.z} : c.point;
        const CVector centre = surface + normal * c.lift;
        const float half = cornerDistance(splat, centre, 0) / std::sqrt(2.0f);
        EXPECT_GE(half, c.minHalf - 1e-5f);
        EXPECT_LE(half, c.maxHalf + 1e-5f);
        for (int32_t i = 0; i < 4; ++i) {
            const CVector corner{splat.x[i], splat.y[i], splat.z[i]};
            EXPECT_NEAR(dot(corner - surface, normal), c.lift, 1e-5f) << i;
            EXPECT_NEAR(cornerDistance(splat, centre, i), half * std::sqrt(2.0f), 1e-4f) << i;
        }
    }
}

// The draws come in the order roll, half-width, column, and the corners follow from them.
TEST_F(SplatTest, AFloorSplatIsBuiltFromItsDrawsInOrder) {
    seedRandom(99);
    // Each draw advances the one random sequence, so the same seed gives the same three values
    // only if addSplat() asks for them in this order. Swapping two draws there, or adding one
    // ahead, changes the corners and the texture column.
    const float roll = randomFloat(0.0f, kTwoPi);
    const float s = randomFloat(0.25f, 1.0f);
    const int32_t column = randomNumber() & 3;
    seedRandom(99);
    gGore->addSplat(kFloorPoint, kUp, 0, 1);
    ASSERT_EQ(gSplatStore.splatCount, 1);
    const SSplat& splat = gSplatStore.splats[0];
    EXPECT_NEAR(splat.u[1], column * 0.25f + 0.0078125f, 1e-6f);
    // Straight up: pitch -pi/2, so the square turns by the roll about the vertical.
    CMatrix m;
    m.setAngles(CVector{-kHalfPi, 0.0f, roll});
    // c0 and c1 take every third entry of the matrix, starting at 0 and at 1. With the pitch at
    // -pi/2 both lie in the floor plane, so corner 0, at the centre + (c0 + c1) x s, stays at the
    // lift of 0.15.
    const CVector c0{m.m[0], m.m[3], m.m[6]};
    const CVector c1{m.m[1], m.m[4], m.m[7]};
    const CVector expected = kFloorPoint + c0 * s + c1 * s + kUp * 0.15f;
    EXPECT_NEAR(splat.x[0], expected.x, 1e-4f);
    EXPECT_NEAR(splat.y[0], expected.y, 1e-4f);
    EXPECT_NEAR(splat.z[0], expected.z, 1e-4f);
    EXPECT_NEAR(cornerDistance(splat, kFloorPoint + kUp * 0.15f, 2), s * std::sqrt(2.0f), 1e-4f);
}

TEST_F(SplatTest, RefusedSplatsLeaveTheStoreAsItWas) {
    gGore->addSplat(kFloorPoint, kUp, 0, 1);
    ASSERT_EQ(gSplatStore.splatCount, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float rise = 10.0f * std::tan(kPi / 6.0f);
    // The ledge is 0.3 wide while the smallest droplet is 0.5 across. The case on top of the first
    // uses another kind, so overlap counts between kinds as well. Kind 6 is one past the last
    // kind, 5.
    const struct {
        const char* what;
        CVector point;
        CVector normal;
        int32_t kind;
    } cases[] = {
        {"on the ledge narrower than a splat", {kLedgeX + 0.15f, kLedgeTop, 15.0f}, kUp, 0},
        {"in mid-air", {20.0f, 15.0f, 20.0f}, kUp, 1},
        {"on top of the first", kFloorPoint, kUp, 3},
        {"a footprint on the slope", {25.0f, rise * 0.5f, 45.0f}, {0.0f, 0.0f, 0.0f}, 2},
        {"a footprint in mid-air", {20.0f, 5.0f, 30.0f}, {0.0f, 0.0f, 0.0f}, 2},
        {"a point that is not a number", {nan, 0.0f, 10.0f}, kUp, 0},
        {"a normal that is not a number", {30.0f, 0.0f, 10.0f}, {0.0f, nan, 0.0f}, 0},
        {"a kind outside the table", {30.0f, 0.0f, 10.0f}, kUp, 6},
    };
    const auto saved = std::make_unique<SSplatStore>(gSplatStore);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gGore->addSplat(c.point, c.normal, c.kind, 1);
        EXPECT_EQ(gSplatStore.splatCount, 1);
        EXPECT_EQ(gSplatStore.splatRing, 1);
        // Comparing the whole arrays byte for byte also catches a write to a slot that the
        // unchanged count and ring index would hide.
        EXPECT_EQ(std::memcmp(gSplatStore.splats, saved->splats, sizeof(saved->splats)), 0);
        EXPECT_EQ(std::memcmp(gSplatStore.centres, saved->centres, sizeof(saved->centres)), 0);
    }
    // The same slope takes a droplet: only footprints need level ground.
    const CVector slopeNormal{-std::sin(kPi / 6.0f), std::cos(kPi / 6.0f), 0.0f};
    gGore->addSplat({25.0f, rise * 0.5f, 45.0f}, slopeNormal, 1, 1);
    EXPECT_EQ(gSplatStore.splatCount, 2);
}

TEST_F(SplatTest, TheRingReplacesTheOldestSplatOnceFull) {
    // Impact marks are 0.125 wide: a grid 0.2 apart takes every one.
    for (int32_t i = 0; i < kMaxSplats; ++i) {
        gGore->addImpactSplat({5.0f + 0.2f * static_cast<float>(i % 32), 0.0f, 5.0f + 0.2f * static_cast<float>(i / 32)},
                              kUp);
    }
    // Filling the last slot wraps the ring to 0 while the count stays at kMaxSplats. From then on
    // a new splat overwrites slot by slot, oldest first.
    ASSERT_EQ(gSplatStore.splatCount, kMaxSplats);
    EXPECT_EQ(gSplatStore.splatRing, 0);
    gGore->addImpactSplat({30.0f, 0.0f, 30.0f}, kUp);
    EXPECT_EQ(gSplatStore.splatCount, kMaxSplats);
    EXPECT_EQ(gSplatStore.splatRing, 1);
    EXPECT_NEAR(gSplatStore.splats[0].x[1], 30.0f - 0.125f, 1e-4f) << "slot 0 holds the newest";
    // A full ring still keeps new splats off every stored one.
    gGore->addImpactSplat({5.2f, 0.0f, 5.0f}, kUp);
    // (5.2, 0, 5) is the place of mark 1. Only mark 0, at (5, 0, 5), has been replaced, so mark 1
    // still blocks the spot and the ring does not move on.
    EXPECT_EQ(gSplatStore.splatRing, 1);
}

TEST_F(SplatTest, FootprintsLieFlatTurnedToTheWalkerAndTakeThePoolColour) {
    // Yaw 0: turned half a turn about the vertical, corner 0 lies at (-s, +s) in x and z.
    gGore->addBloodyFootprint({20.0f, 0.5f, 30.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(gSplatStore.splatCount, 1);
    const SSplat& first = gSplatStore.splats[0];
    // The half-width of a footprint is 0.4: x is 20 - 0.4 and z is 30 + 0.4. The height given,
    // 0.5, is not kept; the print sits 0.1 above the floor.
    EXPECT_NEAR(first.x[0], 19.6f, 1e-4f);
    EXPECT_NEAR(first.y[0], 0.1f, 1e-4f);
    EXPECT_NEAR(first.z[0], 30.4f, 1e-4f);
    EXPECT_EQ(first.colour, 0xFF000000u) << "opaque black before any pool";

    gGore->createBloodPool({30.0f, 2.0f, 30.0f}, 2);
    // This query also writes: when it finds a pool it stores that pool's colour as the colour of
    // the footprints that follow. A miss leaves the colour alone, and the limit of 2.0 itself
    // counts as a miss.
    EXPECT_FALSE(gGore->isNearBloodPool({32.0f, 0.0f, 30.0f})) << "2.0 away is not near";
    EXPECT_EQ(gSplatStore.footprintColour, 0xFF000000u);
    EXPECT_TRUE(gGore->isNearBloodPool({31.9f, 0.0f, 30.0f}));
    EXPECT_EQ(gSplatStore.footprintColour, kBrownBlood);
    gGore->addBloodyFootprint({34.0f, 0.0f, 30.0f}, {0.0f, 1.0f, 0.0f});
    ASSERT_EQ(gSplatStore.splatCount, 2);
    EXPECT_EQ(gSplatStore.splats[1].colour, kBrownBlood);
}

TEST_F(SplatTest, PoolsLieOnTheFloorBelowAndGrowToTheirFullSize) {
    gGore->createBloodPool({10.0f, 3.0f, 30.0f}, 1);
    ASSERT_EQ(gSplatStore.poolVertexCount, 4);
    EXPECT_EQ(gSplatStore.poolTriangleCount, 2);
    const SVertexD3DL* const v = gSplatStore.poolVertices;
    // A new pool is a square of half-width 0.5, lifted 0.1 off the floor found below the point.
    // Its texture runs from 1/32 to 31/32 instead of edge to edge. The six indices below split it
    // along the line from corner 3 to corner 1.
    const float expected[4][5] = {{10.5f, 0.1f, 30.5f, 0.96875f, 0.03125f},
                                  {9.5f, 0.1f, 30.5f, 0.03125f, 0.03125f},
                                  {9.5f, 0.1f, 29.5f, 0.03125f, 0.96875f},
                                  {10.5f, 0.1f, 29.5f, 0.96875f, 0.96875f}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-5f) << i;
        EXPECT_NEAR(v[i].z, expected[i][2], 1e-5f) << i;
        EXPECT_EQ(v[i].u, expected[i][3]) << i;
        EXPECT_EQ(v[i].v, expected[i][4]) << i;
        EXPECT_EQ(v[i].color, kRedBlood) << i;
    }
    const uint16_t triangles[6] = {3, 2, 1, 3, 1, 0};
    EXPECT_EQ(std::memcmp(gSplatStore.poolIndices, triangles, sizeof(triangles)), 0);

    // 4 seconds of 30 frames a second: size 16, corners 1.5 x 16^(1/4) = 3.0 from the centre.
    for (int32_t frame = 0; frame < 120; ++frame) {
        gGore->growBloodPools(1.0f / 30.0f);
    }
    const float size = gSplatStore.pools[0].size;
    EXPECT_GE(size, 16.0f - 1e-3f);
    EXPECT_LE(size, 16.1f);
    // The two square roots give the fourth root, so the radius grows far more slowly than the
    // size: size 1 would put the corners at 1.5 and size 16 only at 3.0. Each corner is measured
    // in the floor plane, leaving out the lift.
    const float radius = 1.5f * std::sqrt(std::sqrt(size));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::hypot(v[i].x - 10.0f, v[i].z - 30.0f), radius, 1e-4f) << i;
        EXPECT_NEAR(radius, 3.0f, 0.01f);
    }
    for (int32_t frame = 0; frame < 30; ++frame) {
        gGore->growBloodPools(1.0f / 30.0f);
    }
    EXPECT_LE(gSplatStore.pools[0].size, 16.1f) << "stops growing";
}

TEST_F(SplatTest, PoolsNeedAFloorWithinTenUnitsAndBlood) {
    // The three refusals are a floor 10.5 below, blood type 0 and an infinite coordinate. The ring
    // index staying at 0 shows that a refused pool does not use up a slot.
    gGore->createBloodPool({10.0f, 10.5f, 30.0f}, 1);
    gGore->createBloodPool({10.0f, 3.0f, 30.0f}, 0);
    const float inf = std::numeric_limits<float>::infinity();
    gGore->createBloodPool({inf, 3.0f, 30.0f}, 1);
    EXPECT_EQ(gSplatStore.poolVertexCount, 0);
    EXPECT_EQ(gSplatStore.poolRing, 0);
}

TEST_F(SplatTest, TheThirtyThirdPoolReplacesTheFirst) {
    for (int32_t i = 0; i < kMaxBloodPools + 1; ++i) {
        gGore->createBloodPool({4.0f + static_cast<float>(i), 1.0f, 8.0f}, 1);
    }
    // The counts stop at capacity while the ring goes on. The pool made with i = kMaxBloodPools
    // lands in slot 0, so its centre is at 4 + kMaxBloodPools, and slot 1 is next.
    EXPECT_EQ(gSplatStore.poolVertexCount, kPoolVertexCapacity);
    EXPECT_EQ(gSplatStore.poolTriangleCount, kPoolTriangleCapacity);
    EXPECT_EQ(gSplatStore.poolRing, 1);
    EXPECT_EQ(gSplatStore.pools[0].centre.x, 4.0f + kMaxBloodPools);
}

TEST_F(SplatTest, ErasedPoolsAndUnusedSlotsMarkNoBlood) {
    EXPECT_FALSE(gGore->isNearBloodPool({0.0f, 0.0f, 0.0f})) << "unused slots lie at the origin";
    gGore->createBloodPool({10.0f, 1.0f, 30.0f}, 2);
    gGore->createBloodPool({20.0f, 1.0f, 30.0f}, 2);
    // Erasing reaches less than 1.0 from the point: z 31 against 30 is exactly 1.0 and is spared,
    // while 0.5 is taken. It moves the pool's centre and four vertices to zero, so its triangles
    // have no area; the slot and its colour stay.
    gGore->erasePoolsNear({10.0f, 0.0f, 31.0f});
    EXPECT_NE(gSplatStore.pools[0].centre.x, 0.0f) << "1.0 away is left";
    gGore->erasePoolsNear({10.5f, 0.0f, 30.0f});
    EXPECT_EQ(gSplatStore.pools[0].centre.x, 0.0f);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gSplatStore.poolVertices[i].x, 0.0f);
        EXPECT_EQ(gSplatStore.poolVertices[i].z, 0.0f);
        EXPECT_EQ(gSplatStore.poolVertices[i].color, kBrownBlood) << "the colour stays";
    }
    EXPECT_EQ(gSplatStore.pools[1].centre.x, 20.0f);
    EXPECT_FALSE(gGore->isNearBloodPool({0.0f, 0.0f, 0.0f})) << "a collapsed pool marks nothing";
    EXPECT_FALSE(gGore->isNearBloodPool({10.0f, 0.0f, 30.0f}));
    // The respawning enemy's call is the same.
    gGore->clearSplatsNear({20.0f, 0.0f, 30.0f});
    EXPECT_EQ(gSplatStore.pools[1].centre.x, 0.0f);
}

TEST_F(SplatTest, HidingAPartRemovesTheMarksOnIt) {
    gGore->addSplat(kRugPoint, kUp, 1, 1);
    gGore->addSplat(kFloorPoint, kUp, 1, 1);
    // The pool is dropped from y 2 and lands on the rug at y 1, not on the floor beneath it, so it
    // has to go when the rug goes.
    gGore->createBloodPool(kRugPoint + CVector{2.0f, 1.0f, 2.0f}, 1);
    gGore->createBloodPool(kFloorPoint + CVector{0.0f, 1.0f, 4.0f}, 1);
    ASSERT_EQ(gSplatStore.splatCount, 2);
    ASSERT_EQ(gSplatStore.poolVertexCount, 8);
    // A record naming a room or part the level does not have is left alone.
    gSplatStore.splats[1].room = 99;
    gGore->removeSplatsOnHiddenFaces();
    EXPECT_EQ(gSplatStore.splats[0].kind, 1) << "nothing hidden yet";

    ASSERT_NE(gPortalSet.rooms[0]->enablePartsByName("rug", 0), 0);
    gGore->removeSplatsOnHiddenFaces();
    // The record is zeroed in place and not taken out of the array, so the other splats keep their
    // slots and the ring index still holds.
    EXPECT_EQ(gSplatStore.splatCount, 2) << "cleared records stay counted";
    EXPECT_EQ(gSplatStore.splats[0].colour, 0u);
    EXPECT_EQ(gSplatStore.splats[0].x[0], 0.0f);
    EXPECT_EQ(gSplatStore.splats[1].colour, kRedBlood);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gSplatStore.poolVertices[i].x, 0.0f);
        // Here the vertex colour is cleared too, unlike after erasePoolsNear(), where it stays.
        EXPECT_EQ(gSplatStore.poolVertices[i].color, 0u);
        EXPECT_NE(gSplatStore.poolVertices[4 + i].x, 0.0f);
    }
    EXPECT_FALSE(gGore->isNearBloodPool(kRugPoint + CVector{2.0f, 0.0f, 2.0f}));
}

TEST_F(SplatTest, ResetEmptiesBothStoresButKeepsTheFootprintColour) {
    gGore->addSplat(kFloorPoint, kUp, 0, 1);
    gGore->createBloodPool({10.0f, 1.0f, 30.0f}, 2);
    // This call is needed for its side effect: it makes the footprint colour brown, so that the
    // last check can tell a kept colour from the opaque black used before any pool.
    ASSERT_TRUE(gGore->isNearBloodPool({10.0f, 0.0f, 30.0f}));
    gGore->growBloodPools(0.5f);
    gGore->resetSplats();
    EXPECT_EQ(gSplatStore.splatCount, 0);
    EXPECT_EQ(gSplatStore.splatRing, 0);
    EXPECT_EQ(gSplatStore.poolVertexCount, 0);
    EXPECT_EQ(gSplatStore.poolTriangleCount, 0);
    EXPECT_EQ(gSplatStore.poolRing, 0);
    EXPECT_EQ(gSplatStore.pools[0].size, 0.0f);
    EXPECT_EQ(gSplatStore.poolVertices[0].x, 0.0f) << "the pool buffer is zeroed";
    EXPECT_EQ(gSplatStore.footprintColour, kBrownBlood);
}

// Counts the per-frame arrays renderSplats takes, and can refuse them.
struct SArrayCount {
    // The allocator hooks are plain functions without a context argument, so the counters are
    // static. A refused request is counted as well. SetUp() sets taken and refuse back, as they
    // outlive each test.
    static inline int32_t taken = 0;
    static inline size_t bytes = 0;
    static inline bool refuse = false;
    static void* alloc(const size_t size) {
        ++taken;
        bytes = size;
        return refuse ? nullptr : std::malloc(size);
    }
    static void release(void* const block) { std::free(block); }
};

// Drawing through the display-less back end.
class SplatDrawingTest : public SplatTest {
protected:
    void SetUp() override {
        SplatTest::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        CMini3D::flushTransform();
        std::vector<uint32_t> cells(16 * 16);
        // 16 by 16 texels make 4 by 4 cells of 4 by 4 texels. i / 64 is the cell row (64 texels
        // are four lines) and (i % 16) / 4 the column, so texel 100 lies in row 1, column 1, and
        // gets 5 x 0x10 = 0x50.
        for (int32_t i = 0; i < 16 * 16; ++i) {
            cells[i] = 0xFF000000u | static_cast<uint32_t>(((i / 64) * 4 + (i % 16) / 4) * 0x10);
        }
        addTexelTexture("BLOOD.TIF", cells, 16);
        addColourTexture("BLOOD_POOL.TIF", 0xFF800000u);
        SArrayCount::taken = 0;
        SArrayCount::refuse = false;
        setSplatArrayAllocator(SArrayCount::alloc, SArrayCount::release);
        vyxnull::clearCalls();
    }
    void TearDown() override {
        setSplatArrayAllocator(nullptr, nullptr);
        gGameView.mode = 0;
        resetRendererBinding();
        restoreLayerDefaults();
        SplatTest::TearDown();
    }

    static std::vector<vyxnull::SListCall> triangleLists() {
        std::vector<vyxnull::SListCall> out;
        for (const vyxnull::SListCall& list : vyxnull::lists()) {
            if (list.triangles > 0) {
                out.push_back(list);
            }
        }
        return out;
    }

    TestFrame frame{64, 48, 32};
};

TEST_F(SplatDrawingTest, SplatsThenPoolsInOneListEachWithStateRestored) {
    gGore->addSplat(kFloorPoint, kUp, 0, 1);
    gGore->addImpactSplat(kWallPoint, kWallNormal);
    gGore->createBloodPool({10.0f, 1.0f, 30.0f}, 1);
    gGore->createBloodPool({14.0f, 1.0f, 30.0f}, 1);
    gGore->renderSplats();
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 2u);
    const vyxnull::SListCall& splats = lists[0];
    EXPECT_EQ(splats.count, 8);
    EXPECT_EQ(splats.triangles, 4);
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    ASSERT_EQ(splats.indices.size(), 12u);
    EXPECT_EQ(std::memcmp(splats.indices.data(), indices, sizeof(indices)), 0);
    for (int32_t i = 0; i < 8; ++i) {
        const SSplat& splat = gSplatStore.splats[i / 4];
        const SVertexD3DL v = splats.vertex<SVertexD3DL>(i);
        EXPECT_EQ(v.x, splat.x[i % 4]) << i;
        EXPECT_EQ(v.z, splat.z[i % 4]) << i;
        EXPECT_EQ(v.u, splat.u[i % 4]) << i;
        EXPECT_EQ(v.color, splat.colour) << i;
    }
    EXPECT_NE(splats.flags & kRenderAlphaBlendBits, 0) << "drawn blended";
    const vyxnull::SListCall& pools = lists[1];
    EXPECT_EQ(pools.count, 8);
    EXPECT_EQ(pools.triangles, 4);
    EXPECT_EQ(pools.vertex<SVertexD3DL>(0).x, gSplatStore.poolVertices[0].x);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
    EXPECT_EQ(SArrayCount::taken, 1) << "one array a frame";
    // The array is much larger than the eight vertices drawn here need, so its size does not
    // follow the number of live splats.
    EXPECT_EQ(SArrayCount::bytes, 131072u);
}

TEST_F(SplatDrawingTest, AuraVisionShowsOnlyTheBlood) {
    gGore->addSplat(kFloorPoint, kUp, 0, 1);
    gGore->addImpactSplat(kWallPoint, kWallNormal);
    gGore->addPrintSplat(kFloorPoint + CVector{4.0f, 0.0f, 0.0f}, kUp, 4);
    gGore->addPrintSplat(kFloorPoint + CVector{8.0f, 0.0f, 0.0f}, kUp, 5);
    ASSERT_EQ(gSplatStore.splatCount, 4);
    gGameView.mode = kViewModeAura;
    gGore->renderSplats();
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 1u);
    // Splats without blood are not left out of the list; their four vertices are collapsed to the
    // origin and cover no area. Splat n therefore still owns the vertices from 4 n on, and the
    // blood splat, added first, has 0 to 3.
    for (int32_t i = 0; i < 16; ++i) {
        const SVertexD3DL v = lists[0].vertex<SVertexD3DL>(i);
        const bool blood = i < 4;
        EXPECT_EQ(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f, !blood) << i;
    }
}

TEST_F(SplatDrawingTest, NothingIsDrawnOrAllocatedWithoutBloodOrSplats) {
    gGore->renderSplats();
    EXPECT_TRUE(triangleLists().empty());
    EXPECT_EQ(SArrayCount::taken, 0) << "no splats, no array";
    gGore->addSplat(kFloorPoint, kUp, 0, 1);
    gGore->createBloodPool({10.0f, 1.0f, 30.0f}, 1);
    // The blood flag also hides the pools, and it is checked before the array is asked for.
    gGame->bloodFlag = 0;
    gGore->renderSplats();
    EXPECT_TRUE(triangleLists().empty());
    EXPECT_EQ(SArrayCount::taken, 0);
}

TEST_F(SplatDrawingTest, AnArrayRefusedCostsTheSplatsOfOneFrameWithAWarning) {
    gGore->addSplat(kFloorPoint, kUp, 0, 1);
    gGore->createBloodPool({10.0f, 1.0f, 30.0f}, 1);
    SArrayCount::refuse = true;
    setDebugLogFile("debug.log");
    gGore->renderSplats();
    // Logging is switched off before the file is read back. The pools draw from their own stored
    // vertices and need no array, which is why one list of 4 remains.
    setDebugLogFile(nullptr);
    const std::vector<vyxnull::SListCall> lists = triangleLists();
    ASSERT_EQ(lists.size(), 1u) << "the pools still draw";
    EXPECT_EQ(lists[0].count, 4);
    std::ifstream in("debug.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Warning! Out of memory for temp splat vb"), std::string::npos) << log;
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
}

// Random points, normals, kinds and frame steps keep every count, ring index and value in range.
TEST_F(SplatTest, RandomInputKeepsTheStoresInRange) {
    seedRandom(12345);
    for (int32_t i = 0; i < 3000; ++i) {
        const CVector point{randomFloat(-20.0f, 80.0f), randomFloat(-5.0f, 15.0f), randomFloat(-20.0f, 80.0f)};
        const CVector normal{randomFloat(-1.0f, 1.0f), randomFloat(-1.0f, 1.0f), randomFloat(-1.0f, 1.0f)};
        // Kinds run from -1 to 6, one step past either end of the table, and blood types from -3
        // to 5. Growth steps may be negative, so time running backwards must not break a value
        // either. Points lie partly below the floor.
        gGore->addSplat(point, normal, randomInt(-1, 6), randomInt(-3, 5));
        if (i % 10 == 0) {
            gGore->createBloodPool(point, randomInt(0, 4));
            gGore->growBloodPools(randomFloat(-0.1f, 0.5f));
        }
        if (i % 97 == 0) {
            gGore->erasePoolsNear(point);
            gGore->isNearBloodPool(point);
        }
    }
    EXPECT_GE(gSplatStore.splatCount, 0);
    EXPECT_LE(gSplatStore.splatCount, kMaxSplats);
    EXPECT_GE(gSplatStore.splatRing, 0);
    EXPECT_LT(gSplatStore.splatRing, kMaxSplats);
    EXPECT_LE(gSplatStore.poolVertexCount, kPoolVertexCapacity);
    EXPECT_LE(gSplatStore.poolTriangleCount, kPoolTriangleCapacity);
    EXPECT_LT(gSplatStore.poolRing, kMaxBloodPools);
    for (int32_t i = 0; i < gSplatStore.splatCount; ++i) {
        for (int32_t c = 0; c < 4; ++c) {
            ASSERT_TRUE(std::isfinite(gSplatStore.splats[i].x[c]) && std::isfinite(gSplatStore.splats[i].y[c]) &&
                        std::isfinite(gSplatStore.splats[i].z[c]));
        }
    }
    for (int32_t i = 0; i < kPoolVertexCapacity; ++i) {
        ASSERT_TRUE(std::isfinite(gSplatStore.poolVertices[i].x) && std::isfinite(gSplatStore.poolVertices[i].z));
    }
}

}  // namespace
