// The compass and a weapon-panel gun drawn through the OpenGL back end.
#include "tests/core/game/GLScreenFixture.h"
#include "HeroineGameFolder.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestFolder.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/characters/character.h"
#include "core/game/overlayPanels.h"
#include "core/world/set.h"
#include "engine/2d.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "support/CMatrix.h"
#include "tools/gamedata/trainingArtModels.h"
#include "tools/gamedata/trainingArtNames.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

// The compass and a weapon-panel slot's gun drawn through the OpenGL back end without a display,
// read back from the window.

namespace {

// The screen-frame values are set by hand at a tenth of 640 x 480, so the pixel positions in the
// test are fixed numbers. The base SetUp runs first, and the three pictures must be written before
// the compass is drawn.
class CompassGLTest : public GLScreenFixture<64, 48> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        writeArtPicture("Hud_compass_64.tif");
        writeArtPicture("DUSTSTRIP1.tif");
        writeArtPicture("Hud_up_arrow.tif");
        // 64 x 48 is 4:3: the frame is a tenth of 640 x 480.
        hud::scaleX = hud::scaleY = 0.1f;
        hud::frameOffsetX = 0.0f;
        // At 4:3 the frame fills the window, so it starts at 0 and its right edge is the full 64
        // pixels.
        hud::frameRight = static_cast<float>(kWidth);
        hud::compassPhase = 0.0f;
    }
};

TEST_F(CompassGLTest, DialShowsItsPictureAndATargetAheadGlowsAtItsTop) {
    TestPlatform hero;
    CBraskActor* const savedHero = gHeroes[0];
    gHeroes[0] = &hero;
    TestPlatform ahead;
    // Straight ahead of a heroine at the origin, which puts the blip at the top of the dial, not
    // at a side.
    ahead.position = {0.0f, 0.0f, 5.0f};
    const int32_t savedCount = gSet->objectiveActorCount;
    // Counting from zero keeps objective actors left in the shared set out of the picture, so the
    // glow comes from this target alone.
    gSet->objectiveActorCount = 0;
    ASSERT_TRUE(gSet->addObjectiveActor(&ahead, nullptr, 0));

    const std::vector<uint32_t> picture = frame([] { gOverlay->drawCompass(); });
    // The target and the heroine are locals, so the set and gHeroes must let go of them before the
    // test returns.
    gSet->removeObjectiveActor(&ahead);
    gSet->objectiveActorCount = savedCount;
    gHeroes[0] = savedHero;

    // The dial: centre (53, 39.8), radius 5.
    const uint32_t centre = picture[40 * kWidth + 53];
    // Pixels are read as 0xRRGGBB, so the shift by 16 gives red and the low byte blue. The cast to
    // signed keeps a difference below 128 from wrapping.
    EXPECT_NEAR(static_cast<int32_t>(centre >> 16 & 255), 128, 8) << std::hex << centre;
    EXPECT_NEAR(static_cast<int32_t>(centre & 255), 128, 8) << std::hex << centre;
    EXPECT_EQ(picture[10 * kWidth + 10], 0u) << "nothing outside the compass";
    // Eight additive blue-green blips at the top of the dial.
    const uint32_t top = picture[35 * kWidth + 53];
    // The dial's upper edge is at 39.8 - 5 = 34.8, so row 35 is the first row inside it.
    EXPECT_GT(top >> 8 & 255, 200u) << std::hex << top;
    EXPECT_GT(top & 255, 200u) << std::hex << top;
    // Row 33 is beyond that edge, where the dial's picture adds nothing and only the glow can
    // colour the pixel.
    const uint32_t above = picture[33 * kWidth + 53];
    EXPECT_GT(above & 255, (above >> 16 & 255) + 40) << "above the dial, only blue-green: " << std::hex << above;
}

// The gun of a weapon-panel slot drawn where the game draws it: inside a view whose camera the set
// has just placed, turned and zoomed for the world.
class GunSlotGLTest : public GLScreenFixture<640, 480> {
protected:
    void SetUp() override {
        GLScreenFixture::SetUp();
        savedEye = gSet->cameraPosition;
        savedOrientation = gSet->cameraOrientation;
        savedZoom = gSet->zoom;
        std::copy(std::begin(gSet->viewRect), std::end(gSet->viewRect), std::begin(savedRect));
        savedFrame = {hud::scaleX, hud::scaleY, hud::frameOffsetX, hud::frameRight};
        // Called after the four values are saved, so TearDown brings back what stood before this
        // test.
        hud::computeScreenFrame();
    }
    void TearDown() override {
        hud::scaleX = savedFrame[0];
        hud::scaleY = savedFrame[1];
        hud::frameOffsetX = savedFrame[2];
        hud::frameRight = savedFrame[3];
        gSet->setCamera(savedEye, savedOrientation, savedZoom, nullptr);
        std::copy(std::begin(savedRect), std::end(savedRect), std::begin(gSet->viewRect));
        GLScreenFixture::TearDown();
    }

    CVector savedEye;
    CMatrix savedOrientation;
    float savedZoom = 0.0f;
    float savedRect[4] = {};
    // Scale x, scale y, offset and right edge, in the order TearDown reads them back by index.
    std::array<float, 4> savedFrame = {};
};

TEST_F(GunSlotGLTest, TheTrainingPistolLiesInItsSlotWhateverTheViewsCamera) {
    addColourTexture(trainingart::kGunTexture, 0xFFFFFFFFu);
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    folder.write("models/pistol.smb", modelwriter::smbBinary(trainingmodels::model(trainingart::kGunModel)));
    C3DModel pistol;
    pistol.load("pistol");
    // A model without depth would leave the slot empty, so the test stops here instead of failing
    // later on pixel counts.
    ASSERT_GT(pistol.boundsMax[2] - pistol.boundsMin[2], 0.0f);
    hudpanels::SSlot slots[hudpanels::kPanelSlots];
    hudpanels::slotRects(hudpanels::currentFrame(), slots);
    const hudpanels::SSlot& slot = slots[0];
    // The model may reach into the frame drawn around the slot.
    constexpr float kFrameMargin = 3.0f;
    // A pixel of exactly this grey counts as not drawn on, so the white gun must not shade to the
    // same value.
    constexpr uint32_t kBackground = 0x808080u;

    const struct {
        const char* name;
        CVector eye;
        CVector angles;
        float focalLength;
    } cameras[] = {
        {"the game's focal length, at the origin", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 24.0f},
        {"zoomed, turned and away from the origin", {16.0f, 6.0f, 40.0f}, {0.3f, 1.2f, 0.0f}, 60.0f},
    };
    for (const auto& camera : cameras) {
        SCOPED_TRACE(camera.name);
        const std::vector<uint32_t> picture = frame([&] {
            gSet->setViewRect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight));
            gSet->setCamera(camera.eye, CMatrix().setAngles(camera.angles), camera.focalLength, nullptr);
            applyFrameView(*gSet);
            // The clear uses the current colour, so the colour has to be set first.
            CMini3D::setRGB(kBackground);
            CMini3D::clear(kClearColour | kClearDepth | kClearWithCurrentColour);
            gOverlay->drawGunModel(slot.w, slot.h, slot.x, slot.y, &pistol, 254.0f, 0);
        });
        int32_t inside = 0;
        int32_t outside = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                if (at(picture, x, y) == kBackground) {
                    continue;
                }
                // The range is half open: a slot at x = 100 with width 40 accepts columns 97 to
                // 142.
                const bool inSlot = x >= slot.x - kFrameMargin && x < slot.x + slot.w + kFrameMargin &&
                                    y >= slot.y - kFrameMargin && y < slot.y + slot.h + kFrameMargin;
                // The conditional yields the chosen counter itself, so exactly one of the two goes
                // up for each drawn pixel.
                ++(inSlot ? inside : outside);
            }
        }
        // A quarter of the slot's area is the least accepted: a 40 x 40 slot needs more than 400
        // drawn pixels, those in the margin included.
        EXPECT_GT(inside, static_cast<int32_t>(slot.w * slot.h / 4.0f)) << "the pistol fills a good part of its slot";
        EXPECT_EQ(outside, 0) << "and nothing of it lies outside";
    }
}

}  // namespace
