// Flying chunks of broken props: settling or leaving by their size, their trails, their staggered
// light look-ups, their drawing and their fall when the face under them is switched off.
#include "core/actors/event.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/dmodel.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "tests/core/effects/FireEffectsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ChunkTest : public FireEffectsFixture {
protected:
    // A part with only a box (the flight never looks at the mesh).
    static void setBox(CSimpleModel& part, const CVector& min, const CVector& max) {
        part.boundsMin[0] = min.x;
        part.boundsMin[1] = min.y;
        part.boundsMin[2] = min.z;
        part.boundsMax[0] = max.x;
        part.boundsMax[1] = max.y;
        part.boundsMax[2] = max.z;
    }
    CChunk& launch(CSimpleModel& part, const CVector& at, const CVector& velocity = {0.0f, 0.0f, 0.0f},
                   const int32_t trailType = kNoDebris, const int32_t smoke = 0) {
        fire.createChunk(at, CVector{0.0f, 0.0f, 0.0f}, &part, velocity, 2.0f, trailType, smoke, 0xFF336699u);
        return CFire::chunks[CFire::chunkCount - 1];
    }
};

// A chunk sweeps its fall against the level whatever collision an earlier flight left in its pool
// entry: dropped above the floor it comes to rest on it.
TEST_F(ChunkTest, AChunkCollidesWithTheLevelWhateverTheEntryFlewWithBefore) {
    for (const int32_t before : {kParticleSwept, 2}) {
        SCOPED_TRACE(before);
        clearPools();
        CFire::chunks[0].collisionMode = before;
        CSimpleModel part;
        setBox(part, CVector{0.0f, 0.0f, 0.0f}, CVector{4.0f, 0.0f, 0.0f});
        CChunk& chunk = launch(part, CVector{10.0f, 3.0f, 10.0f});
        ASSERT_EQ(&chunk, &CFire::chunks[0]);
        for (int32_t f = 0; f < 300; ++f) {
            stepChunks();
        }
        EXPECT_NEAR(chunk.position.y, 0.0f, 0.1f) << "on the floor";
    }
}

// A part with a box diagonal of 8.0 stays where it settles; one of 8.1 leaves when its timer of
// 3 to 6 seconds runs out.
TEST_F(ChunkTest, ASmallChunkSettlesForGoodWhileALargeOneLeavesAfterItsTimer) {
    struct Case {
        float diagonal;
        bool removed;
    };
    for (const Case c : {Case{8.0f, false}, Case{8.1f, true}}) {
        clearPools();
        CSimpleModel part;
        setBox(part, CVector{0.0f, 0.0f, 0.0f}, CVector{c.diagonal, 0.0f, 0.0f});
        CChunk& chunk = launch(part, CVector{10.0f, 3.0f, 10.0f});
        ASSERT_EQ(CFire::chunkCount, 1);
        EXPECT_EQ(chunk.alive, 1);
        EXPECT_EQ(chunk.life, 15.0f);
        EXPECT_EQ(chunk.chunkRoom, 0);
        if (!c.removed) {
            EXPECT_EQ(chunk.removalTimer, -1.0f) << c.diagonal;
            for (int32_t f = 0; f < 300; ++f) {
                stepChunks();
            }
            EXPECT_FALSE(chunk.moving) << "at rest after 10 s";
            EXPECT_EQ(chunk.alive, 1) << "a small chunk stays";
            EXPECT_EQ(chunk.life, 0.0f);
            EXPECT_NEAR(chunk.position.y, 0.0f, 0.1f) << "on the floor";
            continue;
        }
        const float timer = chunk.removalTimer;
        EXPECT_GE(timer, 3.0f) << c.diagonal;
        EXPECT_LE(timer, 6.0f) << c.diagonal;
        const int32_t lastAliveFrame = static_cast<int32_t>(timer / kStep) - 1;
        for (int32_t f = 0; f < lastAliveFrame; ++f) {
            stepChunks();
        }
        EXPECT_EQ(chunk.alive, 1) << "still flying before its timer ends";
        EXPECT_TRUE(chunk.moving) << "a large chunk never settles by resting";
        for (int32_t f = 0; f < 4; ++f) {
            stepChunks();
        }
        EXPECT_EQ(chunk.alive, 0) << "gone once its timer ran out";
        EXPECT_EQ(chunk.removalTimer, 0.0f);
    }
}

// Contacts within 1.0 of the last one count as rest and slow the spin; a contact further away
// starts the rest time again; every contact halves the speed and lets the base bounce it.
TEST_F(ChunkTest, ContactsSlowTheSpinAndCountRestOnlyNearTheLastContact) {
    CSimpleModel part;
    setBox(part, CVector{-1.0f, -1.0f, -1.0f}, CVector{1.0f, 1.0f, 1.0f});
    CChunk& chunk = launch(part, CVector{10.0f, 1.0f, 10.0f}, CVector{4.0f, 0.0f, 0.0f});
    chunk.spin.set(2.0f, -4.0f, 8.0f);
    chunk.lastPosition = CVector{10.5f, 1.0f, 10.0f};
    chunk.restTime = 0.65f;
    EXPECT_FALSE(chunk.onHit(CVector{0.0f, 1.0f, 0.0f}));
    EXPECT_NEAR(chunk.restTime, 0.65f + kStep, 1e-6f);
    EXPECT_NEAR(chunk.spin.x, 2.0f * kStep * 0.75f, 1e-6f);
    EXPECT_NEAR(chunk.spin.z, 8.0f * kStep * 0.75f, 1e-6f);
    EXPECT_FALSE(chunk.moving) << "rested more than 0.666 s";
    EXPECT_EQ(chunk.velocity.x, 2.0f);

    chunk.moving = true;
    chunk.position = CVector{20.0f, 1.0f, 10.0f};
    chunk.onHit(CVector{0.0f, 1.0f, 0.0f});
    EXPECT_EQ(chunk.restTime, 0.0f);
    EXPECT_TRUE(chunk.moving);
    EXPECT_EQ(chunk.lastPosition.x, 20.0f);
}

// Smoke every trail tick with the smoke flag (reversed at speed 10 or more); the trail type's
// debris now and then; neither with the flag off and type 28.
TEST_F(ChunkTest, TrailsFollowTheSmokeFlagAndTheTrailType) {
    struct Case {
        int32_t smoke;
        int32_t trailType;
        float speed;
    };
    const Case cases[] = {{0, kNoDebris, 12.0f}, {1, kNoDebris, 12.0f}, {1, kNoDebris, 5.0f}, {0, 4, 12.0f}};
    for (const Case& c : cases) {
        clearPools();
        fire.debrisCalls.clear();
        CSimpleModel part;
        setBox(part, CVector{0.0f, 0.0f, 0.0f}, CVector{2.0f, 2.0f, 2.0f});
        CChunk& chunk = launch(part, CVector{10.0f, 16.0f, 10.0f}, CVector{c.speed, 0.0f, 0.0f}, c.trailType, c.smoke);
        const CVector first = chunk.position;
        stepChunks();
        if (c.smoke != 0) {
            ASSERT_FALSE(fire.debrisCalls.empty());
            const SDebrisCall& smoke = fire.debrisCalls[0];
            EXPECT_EQ(smoke.type, 10);
            EXPECT_FLOAT_EQ(smoke.size, 0.2f);
            EXPECT_EQ(smoke.life, 3.0f);
            EXPECT_EQ(smoke.colour, 0xFFFFFFFFu);
            EXPECT_EQ(smoke.reverse, c.speed >= 10.0f ? 1 : 0) << c.speed;
            EXPECT_EQ(smoke.position.x, first.x);
        }
        for (int32_t f = 0; f < 60; ++f) {
            stepChunks();
        }
        int32_t trails = 0;
        for (const SDebrisCall& call : fire.debrisCalls) {
            if (call.type != 10) {
                ++trails;
                EXPECT_EQ(call.type, c.trailType);
                EXPECT_FLOAT_EQ(call.size, 1.1f);
                EXPECT_EQ(call.colour, 0xFF336699u);
                EXPECT_EQ(call.life, 3.0f);
            }
        }
        if (c.trailType == kNoDebris) {
            EXPECT_EQ(trails, 0) << "type 28 leaves no trail";
        } else {
            EXPECT_GT(trails, 0) << "some trail debris in two seconds";
        }
        if (c.smoke == 0 && c.trailType == kNoDebris) {
            EXPECT_TRUE(fire.debrisCalls.empty());
        }
    }
}

// Each chunk finds its lights again every 16 frames, on a frame of its own: a light switched off
// is still used until the chunk's refresh frame.
TEST_F(ChunkTest, LightsAreLookedUpAgainEverySixteenFramesStaggered) {
    CSimpleModel part;
    setBox(part, CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 1.0f, 1.0f});
    constexpr int32_t kChunks = 6;
    int32_t counters[kChunks];
    bool differ = false;
    for (int32_t i = 0; i < kChunks; ++i) {
        CChunk& chunk = launch(part, CVector{10.0f + 4.0f * static_cast<float>(i), 20.0f, 20.0f},
                               CVector{0.0f, 2.0f, 0.0f});
        counters[i] = chunk.lightCounter;
        EXPECT_GE(counters[i], 0);
        EXPECT_LE(counters[i], 15);
        ASSERT_GT(chunk.lights.lightCount, 0) << "the room's light reaches the chunk";
        differ = differ || counters[i] != counters[0];
    }
    EXPECT_TRUE(differ) << "the start counters are random";
    ASSERT_GT(gPortalSet.lightCount, 0);
    for (int32_t i = 0; i < gPortalSet.lightCount; ++i) {
        gPortalSet.lights[i].enabled = 0;
    }
    for (int32_t frame = 1; frame <= 16; ++frame) {
        stepChunks();
        for (int32_t i = 0; i < kChunks; ++i) {
            const bool refreshed = frame >= 16 - counters[i];
            EXPECT_EQ(CFire::chunks[i].lights.lightCount == 0, refreshed)
                << "chunk " << i << " with start counter " << counters[i] << " at frame " << frame;
        }
    }
}

// A chunk is drawn in its room when large enough on screen, with its box centre on its position;
// its room out of sight or a speck of a few pixels draws nothing.
TEST_F(ChunkTest, DrawsOnlyInAVisibleRoomAndWhenLargeEnoughOnScreen) {
    C3DModel* const model = getKeyFramedModel("question.smf");
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->partCount, 0);
    CSimpleModel* const part = model->parts[0];
    struct Case {
        bool roomVisible;
        float depth;
        bool drawn;
    };
    const Case cases[] = {{true, 10.0f, true}, {false, 10.0f, false}, {true, 60.0f, false}};
    for (const Case& c : cases) {
        clearPools();
        CChunk& chunk = launch(*part, CVector{0.0f, 0.0f, c.depth});
        chunk.chunkRoom = 0;
        roomVisible[0] = c.roomVisible ? 1 : 0;
        CMini3D::disableClipping();
        vyxnull::clearCalls();
        chunk.render();
        EXPECT_EQ(!vyxnull::lists().empty(), c.drawn) << "depth " << c.depth << " visible " << c.roomVisible;
        EXPECT_EQ(CMini3D::matrixDepth, 0);
        if (c.roomVisible) {
            EXPECT_NE(CMini3D::getClipMask(), 0) << "every clip plane again";
        }
    }
    roomVisible[0] = 0;
}

// Switching off the face under resting chunks drops them again; chunks on other faces stay.
TEST_F(ChunkTest, HidingTheFaceUnderARestingChunkDropsIt) {
    levelwriter::SGridOptions options;
    options.rooms = 1;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    level.rooms[0].collisionParts.push_back(
        levelwriter::quadCollisionPart("shelf", {{4, 6, 4, 4, 6, 16, 16, 6, 16, 16, 6, 4}}, 3));
    loadLevel(level);
    CSimpleModel part;
    setBox(part, CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 1.0f, 1.0f});
    CChunk& onShelf = launch(part, CVector{10.0f, 8.0f, 10.0f});
    CChunk& onFloor = launch(part, CVector{40.0f, 2.0f, 40.0f});
    for (int32_t f = 0; f < 300; ++f) {
        stepChunks();
    }
    ASSERT_FALSE(onShelf.moving);
    ASSERT_FALSE(onFloor.moving);
    ASSERT_NEAR(onShelf.position.y, 6.0f, 0.1f);
    const CVector floorSpot = onFloor.position;

    ASSERT_EQ(gEventList->runCommand("enableSetGeometry(room000, shelf, false)"), 1);
    EXPECT_TRUE(onShelf.moving);
    EXPECT_EQ(onShelf.life, 10.0f);
    EXPECT_GT(onShelf.velocity.y, 0.0f) << "thrown upwards";
    EXPECT_FALSE(onFloor.moving);
    for (int32_t f = 0; f < 300; ++f) {
        stepChunks();
    }
    EXPECT_NEAR(onShelf.position.y, 0.0f, 0.1f) << "fell through to the floor";
    EXPECT_EQ(onFloor.position.x, floorSpot.x);
    EXPECT_EQ(onFloor.position.y, floorSpot.y);
}

// No part or numbers that are not finite make no chunk; odd sizes keep every number finite.
TEST_F(ChunkTest, BadArgumentsMakeNoChunkAndOddSizesStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CSimpleModel part;
    setBox(part, CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 1.0f, 1.0f});
    const CVector zero{0.0f, 0.0f, 0.0f};
    const CVector bad{nan, 0.0f, 0.0f};
    fire.createChunk(zero + CVector{10.0f, 5.0f, 10.0f}, zero, nullptr, zero, 1.0f, 4, 1, 0xFFFFFFFFu);
    fire.createChunk(bad, zero, &part, zero, 1.0f, 4, 1, 0xFFFFFFFFu);
    fire.createChunk(CVector{10.0f, 5.0f, 10.0f}, bad, &part, zero, 1.0f, 4, 1, 0xFFFFFFFFu);
    fire.createChunk(CVector{10.0f, 5.0f, 10.0f}, zero, &part, bad, 1.0f, 4, 1, 0xFFFFFFFFu);
    EXPECT_EQ(CFire::chunkCount, 0);

    CSimpleModel flat;
    setBox(flat, zero, zero);
    for (const float size : {0.0f, -3.0f, 1e30f, nan}) {
        fire.createChunk(CVector{10.0f, 5.0f, 10.0f}, zero, &flat, CVector{1.0f, 1.0f, 1.0f}, size, 99, 1,
                         0xFFFFFFFFu);
    }
    for (int32_t f = 0; f < 120; ++f) {
        stepChunks();
    }
    for (int32_t i = 0; i < CFire::chunkCount; ++i) {
        EXPECT_TRUE(finite(CFire::chunks[i].position));
        EXPECT_TRUE(finite(CFire::chunks[i].angles));
    }
}

}  // namespace
