// The world drawn through the OpenGL back end: doorways, fog, brightness, aura vision and glows.
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "tests/core/world/WorldGLFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The world drawn through the OpenGL back end without a display, read back from the window.

namespace {

TEST_F(WorldGLTest, TheRoomBehindTheDoorwayShowsOnlyInsideItsRectangle) {
    load(windowLevel());
    const std::vector<uint32_t> picture = drawFrame();
    // Stops the test here if room B was not reached, since the doorway's rectangle is only of use
    // once the room behind it is visible.
    ASSERT_EQ(gPortalSet.visibleRoomCount, 2);
    const float* const rect = gPortalSet.doorways[0].screenRect;
    int32_t wallB = 0;
    int32_t wallA = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t pixel = at(picture, x, y);
            // The wall colours carry an alpha byte that the picture lacks, so it is masked off
            // before comparing.
            if (pixel == (kWallB & 0xFFFFFFu)) {
                ++wallB;
                // The rectangle has fractional edges and pixels do not, so one pixel of slack is
                // allowed on each side.
                EXPECT_TRUE(x + 1.0f >= rect[0] && x <= rect[2] + 1.0f && y + 1.0f >= rect[1] && y <= rect[3] + 1.0f)
                    << "room B's wall at " << x << ", " << y << " outside the doorway (" << rect[0] << ", " << rect[1]
                    << ")-(" << rect[2] << ", " << rect[3] << ")";
            } else if (pixel == (kWallA & 0xFFFFFFu)) {
                ++wallA;
            }
        }
    }
    // Without this count the test would also pass when room B is not drawn at all, as the check in
    // the loop would never run.
    EXPECT_GT(wallB, 16) << "room B shows through the window";
    EXPECT_GT(wallA, wallB) << "room A's wall fills the rest";
    const int32_t cx = static_cast<int32_t>((rect[0] + rect[2]) * 0.5f);
    const int32_t cy = static_cast<int32_t>((rect[1] + rect[3]) * 0.5f);
    EXPECT_EQ(at(picture, cx, cy), kWallB & 0xFFFFFFu);
    EXPECT_EQ(at(picture, 1, 10), kWallA & 0xFFFFFFu);
}

// A room without a light map shows its walls' own colours, whatever light map the room drawn
// before it left behind.
TEST_F(WorldGLTest, ARoomWithoutALightMapIsNotDarkenedByTheRoomBeforeIt) {
    levelwriter::SLevelDesc level = windowLevel();
    // Only room 0 gets a light map. It is drawn before room 1, so its map is the one that could
    // carry over.
    level.rooms[0].lightMap = "grey.tga";
    level.rooms[1].lightMap.clear();
    load(level);
    addColourTexture("grey.tga", 0xFF808080u);
    const std::vector<uint32_t> picture = drawFrame();
    ASSERT_EQ(gPortalSet.visibleRoomCount, 2);
    const float* const rect = gPortalSet.doorways[0].screenRect;
    const int32_t cx = static_cast<int32_t>((rect[0] + rect[2]) * 0.5f);
    const int32_t cy = static_cast<int32_t>((rect[1] + rect[3]) * 0.5f);
    EXPECT_EQ(at(picture, cx, cy), kWallB & 0xFFFFFFu) << "room B's wall through the window";
    // Proves that the grey map does darken room A; otherwise the check on room B would say
    // nothing.
    EXPECT_NE(at(picture, 1, 10), kWallA & 0xFFFFFFu) << "room A's wall under its grey light map";
}

TEST_F(WorldGLTest, TheFarWallTakesTheFogColour) {
    levelwriter::SLevelDesc level = windowLevel();
    level.header.fogEnabled = 1;
    level.header.fogColour = {0, 0, 255};
    // Fog starts at the eye and is complete at 60, so room A's wall is partly fogged and room B's
    // wall is nothing but fog colour.
    level.header.fogNear = 0.0f;
    level.header.fogFar = 60.0f;
    load(level);
    const std::vector<uint32_t> picture = drawFrame();
    const float* const rect = gPortalSet.doorways[0].screenRect;
    const int32_t cx = static_cast<int32_t>((rect[0] + rect[2]) * 0.5f);
    const int32_t cy = static_cast<int32_t>((rect[1] + rect[3]) * 0.5f);
    EXPECT_EQ(at(picture, cx, cy), 0x0000FFu) << "room B's wall lies beyond the fog end";
    const uint32_t near = at(picture, 1, 10);
    // The fog is pure blue, so any green in this pixel can only come from the wall.
    EXPECT_GT((near >> 8) & 0xFF, 0u) << "room A's wall keeps some of its own colour";
    EXPECT_GT(near & 0xFF, 0u) << "and takes some fog";
}

TEST_F(WorldGLTest, BrightnessOneAddsSixtyThreeToEachChannel) {
    levelwriter::SLevelDesc level = windowLevel();
    // With no parts to draw the frame stays black, and the pixels read back are what the
    // brightness pass added: 63 is 0x3F in each channel.
    level.rooms[0].renderParts.clear();
    level.rooms[1].renderParts.clear();
    load(level);
    for (const float brightness : {0.0f, 1.0f}) {
        gameBrightness = brightness;
        const std::vector<uint32_t> picture = drawFrame();
        EXPECT_EQ(at(picture, 10, 10), brightness > 0.0f ? 0x3F3F3Fu : 0u);
        EXPECT_EQ(at(picture, 63, 47), brightness > 0.0f ? 0x3F3F3Fu : 0u);
    }
}

TEST_F(WorldGLTest, InAuraVisionTheRoomsShowTheAuraFrame) {
    load(windowLevel());
    gGameView.mode = 1;
    const std::vector<uint32_t> picture = drawFrame();
    // The same pixel shows room A's wall colour in the ordinary view.
    EXPECT_EQ(at(picture, 1, 10), 0x0000FFu);
}

TEST_F(WorldGLTest, AGlowBrightensTheWallBesideADynamicLight) {
    load(windowLevel());
    const std::vector<uint32_t> plain = drawFrame();
    // The update empties the list of dynamic lights, so it has to come before the light is added.
    gSet->update();
    // A dynamic light is dropped unless its room is on the wanted list, so room 0 is put there by
    // hand.
    gPortalSet.wantedRoomCount = 1;
    gPortalSet.wantedRooms[0] = 0;
    gSet->addDynamicLight(CVector{60.0f, 24.0f, 16.0f}, 12.0f, 0x00FFFFFFu, 0, 0);
    ASSERT_EQ(gDynamicLightCount, 1);
    const std::vector<uint32_t> lit = drawFrame();
    int32_t brighter = 0;
    for (size_t i = 0; i < lit.size(); ++i) {
        // The light is white and raises the channels alike, so comparing green alone is enough.
        brighter += ((lit[i] >> 8) & 0xFF) > ((plain[i] >> 8) & 0xFF) ? 1 : 0;
    }
    EXPECT_GT(brighter, 4) << "light added to the wall around the light";
    EXPECT_EQ(at(lit, 63, 1), at(plain, 63, 1)) << "far from the light nothing changes";
}

}  // namespace
