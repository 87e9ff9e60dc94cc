// The sky box drawn through the OpenGL back end from outdoor and indoor rooms and a mirror.
#include "core/world/portal.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "tests/core/world/MirrorScene.h"
#include "tests/core/world/SkyScene.h"
#include "tests/core/world/WorldGLFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The sky box drawn through the OpenGL back end at the game's render state, read back.

namespace {

using namespace skyscene;

class SkyGLTest : public WorldGLTest {
protected:
    void TearDown() override {
        gPortalSet.setSky(nullptr);
        WorldGLTest::TearDown();
    }
    void load(const levelwriter::SLevelDesc& level) {
        WorldGLTest::load(level);
        addColourTexture("floor.tga", 0xFF808080u);
        addColourTexture("moonface.tif", 0xFF000000u);
        addColourTexture("HEADLITE.RAW", 0xFFFFFFFFu);
        for (int32_t face = 0; face < 5; ++face) {
            addColourTexture("sky" + std::to_string(face) + ".tif", kSkyColours[face]);
        }
        gPortalSet.setSky("sky");
    }
};

// From the middle of the room, 16 up: the upper half of the view is above the floor's edge.
const CVector kEye{32.0f, 16.0f, 32.0f};

TEST_F(SkyGLTest, AnOutdoorRoomShowsTheSkyPicturesAllRoundAndOverhead) {
    load(openRoom(1));
    // The four sides, a quarter turn apart, follow each other round the box.
    int32_t first = -1;
    for (int32_t turn = 0; turn < 4; ++turn) {
        const std::vector<uint32_t> picture = drawFrame(kEye, CVector{0.0f, turn * kQuarterTurn, 0.0f});
        const int32_t face = skyPicture(at(picture, kWidth / 2, kHeight / 4));
        ASSERT_GE(face, 0) << "turn " << turn << ": " << std::hex << at(picture, kWidth / 2, kHeight / 4);
        ASSERT_LT(face, 4) << "turn " << turn;
        if (turn == 0) {
            first = face;
        }
        EXPECT_EQ(face, (first + turn) % 4) << "turn " << turn;
        EXPECT_EQ(skyPicture(at(picture, kWidth / 2, kHeight - 2)), -1) << "the floor below, turn " << turn;
    }
    // Straight up, the middle of the view is the overhead picture.
    CVector upward;
    directionToAngles(upward, CVector{0.0f, 1.0f, 0.0f});
    const std::vector<uint32_t> up = drawFrame(kEye, upward);
    for (const auto& [x, y] : {std::pair{kWidth / 2 - 4, kHeight / 2 - 4}, std::pair{kWidth / 2, kHeight / 2},
                               std::pair{kWidth / 2 + 4, kHeight / 2 + 4}}) {
        EXPECT_EQ(skyPicture(at(up, x, y)), 4) << x << ", " << y << ": " << std::hex << at(up, x, y);
    }
}

TEST_F(SkyGLTest, AnIndoorRoomShowsNoSky) {
    load(openRoom(0));
    for (int32_t turn = 0; turn < 4; ++turn) {
        const std::vector<uint32_t> picture = drawFrame(kEye, CVector{0.0f, turn * kQuarterTurn, 0.0f});
        EXPECT_EQ(at(picture, kWidth / 2, kHeight / 4), 0u) << "the clear colour above, turn " << turn;
    }
}

// A mirror a few units ahead, facing the camera: the sky behind the camera shows in it, as it
// does looking back.
TEST_F(SkyGLTest, AMirrorShowsTheSkyBehindTheCamera) {
    load(openRoom(1));
    const CVector eye{50.0f, 16.0f, 32.0f};
    const std::vector<uint32_t> back = drawFrame(eye, CVector{0.0f, -kQuarterTurn, 0.0f});
    const int32_t behind = skyPicture(at(back, kWidth / 2, kHeight / 4));
    ASSERT_GE(behind, 0) << std::hex << at(back, kWidth / 2, kHeight / 4);

    mirrorscene::TestMirror mirror;
    mirrorscene::beginView(eye, kQuarterTurn, kWidth, kHeight);
    CMini3D::setRGB(0);
    CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
    const bool drawn = gSet->renderMirror(&mirror);
    CMini3D::endScene();
    CMini3D::present();
    const std::vector<uint32_t> mirrored = readWindowPixels(kWidth, kHeight);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(skyPicture(at(mirrored, kWidth / 2, kHeight / 4)), behind)
        << std::hex << at(mirrored, kWidth / 2, kHeight / 4);
}

}  // namespace
