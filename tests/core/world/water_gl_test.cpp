// The level water and a rising pool drawn through the OpenGL back end.
#include "core/actors/event.h"
#include "core/world/water.h"
#include "core/world/wateract.h"
#include "engine/drawSettings.h"
#include "tests/core/world/WorldGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The level water and a pool drawn with the world through the OpenGL back end, read back.

namespace {

class WaterGLTest : public WorldGLTest {
protected:
    void SetUp() override {
        WorldGLTest::SetUp();
        savedReflection = reflectionFlag;
        savedBump = bumpMapFlag;
        reflectionFlag = 0;
        bumpMapFlag = 0;
        gEventList->clearMissionState();
    }
    // The level and, since loading it empties the cache, the pool's textures.
    void loadWithWater(const levelwriter::SLevelDesc& level) {
        load(level);
        for (const STextureRef& texture : gWaterActorTextures) {
            addColourTexture(texture.name, 0xFFFFFFFFu);
        }
    }
    void TearDown() override {
        resetLevelWater();
        reflectionFlag = savedReflection;
        bumpMapFlag = savedBump;
        gEventList->clearMissionState();
        WorldGLTest::TearDown();
    }
    // Rows holding a red pixel, top to bottom.
    static std::vector<int32_t> redRows(const std::vector<uint32_t>& picture) {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t pixel = at(picture, x, y);
                if ((pixel >> 16 & 0xFF) > 0x40 && (pixel >> 8 & 0xFF) < 0x20 && (pixel & 0xFF) < 0x20) {
                    rows.push_back(y);
                    break;
                }
            }
        }
        return rows;
    }
    int32_t savedReflection = 0;
    int32_t savedBump = 0;
};

// From above, the level water covers the lower part of the view in its colour; without water the
// frame stays black.
TEST_F(WaterGLTest, TheLevelWaterShowsInItsColour) {
    for (const int32_t water : {0, 1}) {
        loadWithWater(emptyRoomLevel(water));
        setUpLevelWater(8.0f, 0, 0, 255);
        const std::vector<uint32_t> picture = drawFrame(CVector{32.0f, 24.0f, 8.0f}, CVector{0.6f, 0.0f, 0.0f});
        int32_t blue = 0;
        for (const uint32_t pixel : picture) {
            // The level's ambient light adds a quarter to every channel.
            blue += (pixel & 0xFF) > 0xC0 && (pixel >> 16 & 0xFF) < 0x60 && (pixel >> 8 & 0xFF) < 0x60 ? 1 : 0;
        }
        if (water == 0) {
            EXPECT_EQ(blue, 0) << "no water, nothing drawn";
        } else {
            EXPECT_GT(blue, kWidth * kHeight / 4) << "the water fills the view below the horizon";
        }
        gWater->release();
        gPortalSet.free();
    }
}

const CVector kEye = {40.0f, 30.0f, 32.0f};

// A pool ahead and below the eye rises by its height on its event: its surface comes nearer the
// horizon, so its lowest row on screen moves up.
TEST_F(WaterGLTest, APoolRisesOnItsEventTowardTheHorizon) {
    loadWithWater(emptyRoomLevel(0));
    gPortalSet.ambient = 1.0f;
    CWaterActor pool;
    std::snprintf(pool.name, sizeof(pool.name), "%s", "Pool");
    // Its box reaches 44.8 down: high enough that its centre stays in the room.
    pool.position = {58.0f, 24.0f, 32.0f};
    pool.size = {24.0f, 1.0f, 24.0f};
    pool.maxWaterX = 5;
    pool.maxWaterZ = 5;
    pool.opacity = 1.0f;
    pool.initRandDH = 0.0f;
    pool.waterR = 255;
    pool.waterG = 0;
    pool.waterB = 0;
    pool.heightDelta = 4.0f;
    pool.timeToMoveUp = 0.0f;
    std::snprintf(pool.moveUpEvent, sizeof(pool.moveUpEvent), "%s", "flood");
    pool.setup();
    pool.linkIntoWorld();

    const std::vector<int32_t> before = redRows(drawFrame(kEye));
    ASSERT_FALSE(before.empty()) << "the pool is drawn red";
    EXPECT_EQ(pool.visible, 1);
    pool.process(0.1f);
    EXPECT_EQ(pool.state, kWaterDown) << "no event yet";
    gEventList->raiseEvent("flood");
    gEventList->update();
    pool.process(0.1f);
    EXPECT_EQ(pool.state, kWaterUp);
    EXPECT_EQ(pool.position.y, 28.0f);
    const std::vector<int32_t> after = redRows(drawFrame(kEye));
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.back(), before.back()) << "the near edge rises on screen";
    EXPECT_LE(after.size(), before.size()) << "seen flatter";
    pool.unlinkFromWorld();
}

}  // namespace
