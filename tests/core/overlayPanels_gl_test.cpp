/*
 * Draws the compass for a hero with one objective ahead and checks single pixels of the resulting
 * picture. The fixture supplies the pictures and fixes the HUD's scale, offsets and phase, so the
 * dial lands on known pixels. The test lends its own actors to the shared hero list and objective
 * list, draws one frame, and takes them back before checking.
 */
#include "GLScreenFixture.h"
#include "HeroineGameFolder.h"
#include "Mini3DDefaults.h"
#include "TestActors.h"
#include "TestFolder.h"
#include "TestRenderers.h"
#include "core/character.h"
#include "core/overlayPanels.h"
#include "core/set.h"
#include "engine/2d.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"

#include <gtest/gtest.h>

#include <vector>

// The compass drawn through the OpenGL back end without a display, read back from the window.

namespace {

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
        hud::frameRight = static_cast<float>(kWidth);
        hud::compassPhase = 0.0f;
    }
};

TEST_F(CompassGLTest, DialShowsItsPictureAndATargetAheadGlowsAtItsTop) {
    TestPlatform hero;
    CBraskActor* const savedHero = gHeroes[0];
    gHeroes[0] = &hero;
    TestPlatform ahead;
    ahead.position = {0.0f, 0.0f, 5.0f};
    const int32_t savedCount = gSet->objectiveActorCount;
    // Hides objectives already listed, so the blips come from this target alone.
    gSet->objectiveActorCount = 0;
    ASSERT_TRUE(gSet->addObjectiveActor(&ahead, nullptr, 0));

    const std::vector<uint32_t> picture = frame([] { gOverlay->drawCompass(); });
    // The shared lists point at local actors, so they are put back before the checks.
    gSet->removeObjectiveActor(&ahead);
    gSet->objectiveActorCount = savedCount;
    gHeroes[0] = savedHero;

    // The dial: centre (53, 39.8), radius 5.
    const uint32_t centre = picture[40 * kWidth + 53];
    EXPECT_NEAR(static_cast<int32_t>(centre >> 16 & 255), 128, 8) << std::hex << centre;
    EXPECT_NEAR(static_cast<int32_t>(centre & 255), 128, 8) << std::hex << centre;
    EXPECT_EQ(picture[10 * kWidth + 10], 0u) << "nothing outside the compass";
    // Eight additive blue-green blips at the top of the dial.
    const uint32_t top = picture[35 * kWidth + 53];
    EXPECT_GT(top >> 8 & 255, 200u) << std::hex << top;
    EXPECT_GT(top & 255, 200u) << std::hex << top;
    const uint32_t above = picture[33 * kWidth + 53];
    EXPECT_GT(above & 255, (above >> 16 & 255) + 40) << "above the dial, only blue-green: " << std::hex << above;
}

}  // namespace
