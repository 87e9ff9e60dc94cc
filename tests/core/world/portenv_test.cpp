// The level environment: ambient and fog fades, fog particles, per-level overrides and stars.
#include "tests/core/world/LevelFixture.h"
#include "Mini3DDefaults.h"
#include "TestModels.h"
#include "core/actors/mission.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "core/world/water.h"
#include "engine/CMini3D.h"
#include "engine/texture.h"
#include "engine/vertexFormats.h"
#include "support/random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Runs frames of the given game step on a set, then puts the step back.
void runFrames(CPortalSet& set, const float step, const int32_t frames) {
    // updateFades takes its time step from the global game object and not from an argument, so the
    // step is swapped for the run. gGame must exist before this is called.
    const float saved = gGame->frameStep;
    gGame->frameStep = step;
    for (int32_t i = 0; i < frames; ++i) {
        set.updateFades();
    }
    gGame->frameStep = saved;
}

TEST(PortalEnvironmentTest, AmbientFadesInAStraightLine) {
    const auto set = std::make_unique<CPortalSet>();
    // A ramp of 0 sets the level at once, without waiting for a frame.
    set->setAmbient(0.25f, 0.0f);
    EXPECT_EQ(set->ambient, 0.25f);
    // The rise of 0.75 over 2 seconds is 0.375 a second. After 10 frames of 0.1 that gives 0.25 +
    // 0.375 = 0.625, and after 19 frames 0.25 + 0.7125 = 0.9625.
    set->setAmbient(1.0f, 2.0f);
    EXPECT_EQ(set->ambient, 0.25f);
    runFrames(*set, 0.1f, 10);
    EXPECT_NEAR(set->ambient, 0.625f, 1e-4f);
    runFrames(*set, 0.1f, 9);
    EXPECT_NEAR(set->ambient, 0.9625f, 1e-4f);
    // Once the remaining ramp is no longer above the step, the target is reached exactly.
    runFrames(*set, 0.1f, 2);
    EXPECT_EQ(set->ambient, 1.0f);
    EXPECT_EQ(set->ambientRamp, 0.0f);
    // A negative level is held at 0.
    set->setAmbient(-0.5f, 0.0f);
    runFrames(*set, 0.1f, 1);
    EXPECT_EQ(set->ambient, 0.0f);
}

TEST(PortalEnvironmentTest, FogTargetsAndNegativeArguments) {
    const auto set = std::make_unique<CPortalSet>();
    set->setFog(10, 20, 30, 5.0f, 500.0f, 0.0f);
    // A negative argument keeps the present value of that one setting, so red stays 10 and the
    // near distance stays 5 while the others change.
    set->setFog(-1, 40, 50, -1.0f, 600.0f, 0.0f);
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    set->getFog(red, green, blue, nearDistance, farDistance);
    EXPECT_EQ(red, 10);
    EXPECT_EQ(green, 40);
    EXPECT_EQ(blue, 50);
    EXPECT_EQ(nearDistance, 5.0f);
    EXPECT_EQ(farDistance, 600.0f);
    // With a ramp only the target moves until the frames run.
    set->setFog(100, -1, -1, -1.0f, -1.0f, 1.0f);
    set->getFog(red, green, blue, nearDistance, farDistance);
    EXPECT_EQ(red, 10);
    // The new target is stored right away although getFog still reports the old colour. Code that
    // wants to know where a fade is heading must read the target.
    EXPECT_EQ(set->fogTargetColour[0], 100);
    EXPECT_EQ(set->fogRamp, 1.0f);
}

TEST(PortalEnvironmentTest, FogFadesOverFrameSequences) {
    // Each frame moves a value by step / remaining ramp of what is left. From 100 to 300 with a
    // step of 0.25, the first frame adds a quarter of 200 to give 150, and the second a third of
    // 150 to give 200. Once the remaining ramp is no longer above the step, the target itself is
    // taken.
    const struct {
        const char* what;
        int32_t from[3];
        float fromNear, fromFar;
        int32_t to[3];
        float toNear, toFar;
        float ramp, step;
        // After each of two frames: red, near and far.
        int32_t red[2];
        // A colour is truncated after the sum: 255 - 127.5 is 127.5 and becomes 127, where
        // truncating the change first would give 128. The far distance fades freely from 100 to
        // 55, but its target of 10 lies below the near distance, so the second frame holds it at
        // 50.
        float nearDistance[2];
        float farDistance[2];
    } cases[] = {
        {"colour 0 to 255 in two half frames", {0, 0, 0}, 0.0f, 100.0f, {255, 0, 0}, 0.0f, 100.0f, 1.0f, 0.5f,
         {127, 255}, {0.0f, 0.0f}, {100.0f, 100.0f}},
        {"falling colour truncates toward zero", {255, 0, 0}, 0.0f, 100.0f, {0, 0, 0}, 0.0f, 100.0f, 1.0f, 0.5f,
         {127, 0}, {0.0f, 0.0f}, {100.0f, 100.0f}},
        {"distances move as floats", {0, 0, 0}, 10.0f, 100.0f, {0, 0, 0}, 30.0f, 300.0f, 1.0f, 0.25f,
         {0, 0}, {15.0f, 20.0f}, {150.0f, 200.0f}},
        {"far below near is raised", {0, 0, 0}, 50.0f, 100.0f, {0, 0, 0}, 50.0f, 10.0f, 1.0f, 0.5f,
         {0, 0}, {50.0f, 50.0f}, {55.0f, 50.0f}},
        {"colours beyond a byte are clamped", {0, 0, 0}, 0.0f, 100.0f, {1000, 0, 0}, 0.0f, 100.0f, 0.0f, 0.5f,
         {255, 255}, {0.0f, 0.0f}, {100.0f, 100.0f}},
    };
    for (const auto& c : cases) {
        const auto set = std::make_unique<CPortalSet>();
        // The first call has no ramp and so fixes the starting values. The second starts the fade
        // from them.
        set->setFog(c.from[0], c.from[1], c.from[2], c.fromNear, c.fromFar, 0.0f);
        set->setFog(c.to[0], c.to[1], c.to[2], c.toNear, c.toFar, c.ramp);
        for (int32_t frame = 0; frame < 2; ++frame) {
            // One frame at a time, so that the value halfway through is checked as well as the
            // end. In the case without a ramp both frames give the clamped 255.
            runFrames(*set, c.step, 1);
            EXPECT_EQ(set->fogColour[0], c.red[frame]) << c.what << " frame " << frame;
            EXPECT_FLOAT_EQ(set->fogNear, c.nearDistance[frame]) << c.what << " frame " << frame;
            EXPECT_FLOAT_EQ(set->fogFar, c.farDistance[frame]) << c.what << " frame " << frame;
        }
    }
}

TEST(PortalEnvironmentTest, FogParticlesDriftAndWrapInsideTheBounds) {
    const auto set = std::make_unique<CPortalSet>();
    // The bounds, the switch and the count are what the particles are made from, so they are set
    // before createFogParticles.
    set->bounds = {{0.0f, 0.0f, 0.0f}, {100.0f, 50.0f, 100.0f}};
    set->volumetricFog = 1;
    set->fogParticleCount = 3;
    // A fixed seed gives the same particles on each run.
    seedRandom(7);
    set->createFogParticles();
    ASSERT_NE(gFogParticles, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        const CVector& p = gFogParticles[i];
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 100.0f && p.y >= 0.0f && p.y <= 50.0f && p.z >= 0.0f && p.z <= 100.0f)
            << i;
        EXPECT_GE(gFogParticleValues[i], -0.75f);
        EXPECT_LE(gFogParticleValues[i], 1.25f);
    }
    set->fogDrift = {10.0f, -20.0f, 0.0f};
    // Known positions replace the random ones, so the drift can be worked out. With a step of 1
    // the first particle goes from x = 95 to 105 and wraps by the width of 100 to 5, and from y =
    // 10 to -10 and wraps by the height of 50 to 40. The second stays inside and just moves.
    gFogParticles[0] = {95.0f, 10.0f, 50.0f};
    gFogParticles[1] = {50.0f, 30.0f, 50.0f};
    runFrames(*set, 1.0f, 1);
    EXPECT_FLOAT_EQ(gFogParticles[0].x, 5.0f);
    EXPECT_FLOAT_EQ(gFogParticles[0].y, 40.0f);
    EXPECT_FLOAT_EQ(gFogParticles[1].x, 60.0f);
    EXPECT_FLOAT_EQ(gFogParticles[1].y, 10.0f);
    set->freeFogParticles();
    // The pointer is cleared as well as the memory freed, since a null pointer is how the rest of
    // the code knows there are no particles.
    EXPECT_EQ(gFogParticles, nullptr);
}

class FogToLayerTest : public ::testing::Test {
protected:
    // The fog ends up in static fields of the render layer, and the level name and view mode are
    // globals too. Resetting them on both sides keeps these tests independent of their order.
    void SetUp() override { restoreLayerDefaults(); }
    void TearDown() override {
        gMission.setCurrentSetName("");
        gGameView.mode = 0;
        restoreLayerDefaults();
    }
};

TEST_F(FogToLayerTest, PerLevelOverridesViewModesAndTheFogSwitch) {
    // Some level names replace the distances the set asks for. The whole name has to match:
    // LA_HILL_2 keeps its far distance of 400 although it begins with LA_HILL. A name in lower
    // case gets its override too.
    const struct {
        const char* set;
        int32_t fogEnabled;
        int32_t viewMode;
        float nearDistance, farDistance;
        // The aura view replaces both the distances and the colour, so red drops to 0. With fog
        // switched off the distances move out to almost 10000 and the colour still passes through.
        float red;
        int32_t layerFog;
    } cases[] = {
        {"other", 1, 0, 20.0f, 400.0f, 64.0f / 255.0f, 1},
        {"LA_HILL", 1, 0, 20.0f, 150.0f, 64.0f / 255.0f, 1},
        {"la_graveyard", 1, 0, 20.0f, 200.0f, 64.0f / 255.0f, 1},
        {"LA_COURT", 1, 0, 20.0f, 125.0f, 64.0f / 255.0f, 1},
        {"LA_BEAU", 1, 0, 20.0f, 150.0f, 64.0f / 255.0f, 1},
        {"LA_SWAMP", 1, 0, 0.0f, 200.0f, 64.0f / 255.0f, 1},
        {"DE_C1BROKENFRONT_B", 1, 0, 20.0f, 150.0f, 64.0f / 255.0f, 1},
        {"LA_HILL_2", 1, 0, 20.0f, 400.0f, 64.0f / 255.0f, 1},
        {"other", 1, kViewModeAura, 0.0f, 75.0f, 0.0f, 1},
        {"other", 0, 0, 9999.8f, 9999.9f, 64.0f / 255.0f, 0},
    };
    for (const auto& c : cases) {
        const auto set = std::make_unique<CPortalSet>();
        gMission.setCurrentSetName(c.set);
        gGameView.mode = c.viewMode;
        set->fogEnabled = c.fogEnabled;
        // No ramp, so applyFog sees these values without a frame in between.
        set->setFog(64, 0, 0, 20.0f, 400.0f, 0.0f);
        set->applyFog();
        EXPECT_FLOAT_EQ(CMini3D::fogStart, c.nearDistance) << c.set;
        EXPECT_FLOAT_EQ(CMini3D::fogEnd, c.farDistance) << c.set;
        EXPECT_FLOAT_EQ(CMini3D::fogRed, c.red) << c.set;
        EXPECT_EQ(CMini3D::fogEnabled, c.layerFog) << c.set;
    }
}

TEST_F(FogToLayerTest, SwampFogStaysWhateverScriptsSet) {
    const auto set = std::make_unique<CPortalSet>();
    gMission.setCurrentSetName("LA_SWAMP");
    set->setFog(0, 0, 0, 80.0f, 900.0f, 0.0f);
    for (int32_t frame = 0; frame < 3; ++frame) {
        // The near distance asked for changes every frame, 300, 350 and then 400, and the fade is
        // always under way. The override is applied on the way to the layer, so none of this
        // shows.
        set->setFog(-1, -1, -1, 300.0f + 50.0f * static_cast<float>(frame), 2000.0f, 0.5f);
        runFrames(*set, 0.1f, 1);
        set->applyFog();
        EXPECT_EQ(CMini3D::fogStart, 0.0f) << frame;
        EXPECT_EQ(CMini3D::fogEnd, 200.0f) << frame;
    }
}

TEST_F(FogToLayerTest, FarOnNearGivesAFiniteFogStep) {
    const auto set = std::make_unique<CPortalSet>();
    set->setFog(0, 0, 0, 100.0f, 20.0f, 0.0f);
    // setFog accepts a far distance below the near one. It is the frame update that raises it,
    // here from 20 to 100.
    runFrames(*set, 0.1f, 1);
    EXPECT_EQ(set->fogFar, 100.0f);
    set->applyFog();
    // Near and far are now equal, so a scale of one over their difference would be a division by
    // zero.
    EXPECT_TRUE(std::isfinite(CMini3D::fogScale));
    // With no distance left to fade over, the fog becomes a hard edge at 100: none just before it,
    // full just behind it.
    EXPECT_EQ(CMini3D::fogFactor(99.0f), 0.0f);
    EXPECT_EQ(CMini3D::fogFactor(101.0f), 1.0f);
}

TEST(PortalEnvironmentTest, StarsAreTwoHundredGreyQuadsOnTheFogSphere) {
    const auto set = std::make_unique<CPortalSet>();
    // The stars lie 1 inside the far fog distance, so 501 gives a sphere of radius 500.
    set->fogFar = 501.0f;
    seedRandom(12345);
    set->createStars();
    const float pi = 3.14159265f;
    for (int32_t q = 0; q < kStarCount; ++q) {
        const SVertexD3DL* const quad = &gStarVertices[q * 4];
        // One channel gives the grey, and the next checks require the other two to equal it, with
        // full alpha. The four corners share the colour, so a star is evenly lit.
        const uint32_t grey = quad[0].color & 0xFFu;
        EXPECT_LE(grey, 63u) << q;
        EXPECT_EQ(quad[0].color, 0xFF000000u | grey << 16 | grey << 8 | grey) << q;
        float elevation[4];
        float yaw[4];
        for (int32_t c = 0; c < 4; ++c) {
            const SVertexD3DL& v = quad[c];
            EXPECT_EQ(v.color, quad[0].color);
            EXPECT_EQ(v.reserved, 0u);
            EXPECT_EQ(v.specular, 0u);
            EXPECT_EQ(v.u, 0.5f);
            EXPECT_EQ(v.v, 0.5f);
            EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 500.0f, 1e-2f);
            // This turns the position back into the two angles it was made from. Height over
            // radius is the sine of the elevation, and z and x give the yaw.
            elevation[c] = std::asin(v.y / 500.0f);
            yaw[c] = std::atan2(v.z, v.x);
        }
        // Corners (e + d, b + d), (e + d, b - d), (e - d, b - d), (e - d, b + d), d a tenth of a degree.
        const float d = pi / 1800.0f;
        EXPECT_NEAR(elevation[0] - elevation[3], 2.0f * d, 1e-4f) << q;
        EXPECT_NEAR(elevation[1] - elevation[2], 2.0f * d, 1e-4f) << q;
        // Yaw jumps from pi to -pi, and a star across that seam would show a difference of nearly
        // a full turn. The remainder brings it back to the small angle.
        EXPECT_NEAR(std::remainder(yaw[0] - yaw[1], 2.0f * pi), 2.0f * d, 1e-4f) << q;
        const float centre = 0.5f * (elevation[0] + elevation[3]);
        // The centres lie between 9 and 72 degrees above the horizon, so no star sits at the
        // horizon or right overhead.
        EXPECT_GE(centre, pi / 20.0f - 1e-4f) << q;
        EXPECT_LE(centre, 2.0f * pi / 5.0f + 1e-4f) << q;
        // Two triangles share the diagonal from corner 0 to corner 2. Star 1, for example, uses 4,
        // 5, 6 and 4, 6, 7.
        const uint16_t expected[6] = {static_cast<uint16_t>(4 * q), static_cast<uint16_t>(4 * q + 1),
                                      static_cast<uint16_t>(4 * q + 2), static_cast<uint16_t>(4 * q),
                                      static_cast<uint16_t>(4 * q + 2), static_cast<uint16_t>(4 * q + 3)};
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(gStarIndices[q * 6 + i], expected[i]) << q;
        }
    }
}

TEST(PortalEnvironmentTest, WaterHeightAndLevel) {
    const auto set = std::make_unique<CPortalSet>();
    const CVector point = {1.0f, 2.0f, 3.0f};
    set->setWaterLevel(-10.0f, 0.0f);
    // While no water is present the height is a fixed value far below, whatever level was set. The
    // level itself is kept and shows as soon as water is switched on.
    EXPECT_FLOAT_EQ(set->getWaterHeight(point), -999.9f);
    set->waterPresent = 1;
    EXPECT_FLOAT_EQ(set->getWaterHeight(point), -10.0f);
    set->setWaterLevel(5.0f, 2.0f);
    // With a time given, the new level is only a target for the shared water object to move
    // towards.
    EXPECT_FLOAT_EQ(gWater->targetLevel, 5.0f);
    EXPECT_FLOAT_EQ(gWater->levelTime, 2.0f);
    // The water object is global and outlives this set, so the level is put back for later tests.
    gWater->setLevel(-33.5f, 0.0f);
}

// The level's fog settings stay on the portal set after it is freed: put back what the tests load.
class EnvironmentLevelTest : public LevelTest {
protected:
    void TearDown() override {
        gPortalSet.volumetricFog = 0;
        gPortalSet.fogParticleCount = 0;
        gPortalSet.fogDrift = {};
        LevelTest::TearDown();
    }
};

TEST_F(EnvironmentLevelTest, ANewLevelDropsTheParticlesOfTheLastOne) {
    // The old level leaves an array for 10 particles and the next one asks for 4000. If the old
    // array survived the load, the drift would run far past its end.
    loadLevel(grid(1));
    gPortalSet.volumetricFog = 1;
    gPortalSet.fogParticleCount = 10;
    gPortalSet.createFogParticles();
    ASSERT_NE(gFogParticles, nullptr);
    levelwriter::SLevelDesc level = grid(1);
    level.header.volumetricFog = 1;
    level.header.fogParticleCount = 4000;
    loadLevel(level);
    EXPECT_EQ(gFogParticles, nullptr);
    // Drifting before the level is cached touches nothing.
    gPortalSet.fogDrift = {1.0f, 0.0f, 0.0f};
    // The count is already 4000 here while the array is still null, so the update has to test the
    // pointer and not the count.
    runFrames(gPortalSet, 0.1f, 1);
}

TEST_F(EnvironmentLevelTest, FiveFacesNamedFromTheBase) {
    for (int32_t i = 0; i < 5; ++i) {
        // The textures have to exist before setSky asks for them by name.
        addColourTexture("dusk" + std::to_string(i) + ".tif", 0xFF204080u);
    }
    gPortalSet.setSky("dusk");
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(std::string(gSkyTextures[i].name), "dusk" + std::to_string(i) + ".tif");
        EXPECT_TRUE(isTextureCached(&gSkyTextures[i])) << i;
    }
    // An empty base name clears all five references, which leaves the level without a sky.
    gPortalSet.setSky("");
    for (const STextureRef& sky : gSkyTextures) {
        EXPECT_EQ(sky.name[0], '\0');
    }
}

TEST_F(EnvironmentLevelTest, ABaseNameTooLongForTheReferenceIsFatal) {
    // 64 bytes hold 58 characters of base, the digit, ".tif" and the terminator.
    const std::string longest(58, 's');
    const std::string tooLong(59, 's');
    // One character more would not fit, and setSky stops the program instead of using a shortened
    // name.
    EXPECT_EXIT(gPortalSet.setSky(tooLong.c_str()), ExitedWithCode(1), HasSubstr("name too long"));
    // The longest name is tried in a child process. Exit code 3 cannot be confused with the 1 of a
    // fatal error. Base, digit and ".tif" fill places 0 to 62, so an 'f' at 62 proves that nothing
    // was cut off.
    EXPECT_EXIT(
        {
            for (int32_t i = 0; i < 5; ++i) {
                addColourTexture(longest + std::to_string(i) + ".tif", 0xFF000000u);
            }
            gPortalSet.setSky(longest.c_str());
            std::exit(gSkyTextures[4].name[62] == 'f' ? 3 : 4);
        },
        ExitedWithCode(3), "");
}

}  // namespace
