// Steam puffs: their launch, the frame loop and their end where the launch path meets the level.
#include "tests/core/effects/FireEffectsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class SteamJetTest : public FireEffectsFixture {};

// A puff starts one size above the point with a size of 0.75 to 1.25 times the given one, a frame
// rate of 15 to 20, five seconds of life and a launch upwards it never flies.
TEST_F(SteamJetTest, APuffStartsAboveThePointAndStaysThere) {
    fire.createSteamJet(CVector{20.0f, 2.0f, 10.0f}, nullptr, 3, 9.0f, 2.0f);
    CSteamJet& jet = CFire::steamJets[0];
    EXPECT_EQ(CFire::steamJetCursor, 1);
    EXPECT_GE(jet.size, 1.5f);
    EXPECT_LE(jet.size, 2.5f);
    EXPECT_GE(jet.frameRate, 15.0f);
    EXPECT_LE(jet.frameRate, 20.0f);
    EXPECT_EQ(jet.frame, 0.0f);
    EXPECT_EQ(jet.life, 5.0f);
    EXPECT_EQ(jet.position.y, 4.0f);
    EXPECT_GT(jet.velocity.y, 0.0f);
    jet.update();
    EXPECT_EQ(jet.position.x, 20.0f);
    EXPECT_EQ(jet.position.y, 4.0f) << "the puff never moves";
}

// Frames run at the rate; from 16 on they loop over 6 to 15, even after a long step; a step of 0
// keeps the frame.
TEST_F(SteamJetTest, FramesRunOnceThenLoopOverSixToFifteen) {
    struct Case {
        float frame;
        float step;
        float expected;
    };
    const Case cases[] = {{0.0f, 0.5f, 10.0f}, {15.0f, 0.025f, 15.5f}, {15.5f, 0.05f, 6.5f},
                          {3.0f, 0.0f, 3.0f},  {0.0f, 10.0f, 10.0f},   {12.0f, 0.2f, 6.0f}};
    for (const Case& c : cases) {
        CSteamJet jet;
        jet.collisionMode = 2;
        jet.spawn(CVector{20.0f, 2.0f, 10.0f}, nullptr, 50.0f);
        jet.frame = c.frame;
        jet.frameRate = 20.0f;
        gGame->frameStep = c.step;
        jet.update();
        EXPECT_NEAR(jet.frame, c.expected, 1e-4f) << c.frame << " + " << c.step << " x 20";
        EXPECT_GE(jet.frame, 0.0f);
        EXPECT_LT(jet.frame, 16.0f);
    }
}

// The puff ends when its launch path would have struck the level: under the ceiling at once, in
// the open room within its five seconds.
TEST_F(SteamJetTest, APuffEndsWhereItsLaunchWouldHaveStruck) {
    fire.createSteamJet(CVector{20.0f, 30.0f, 10.0f}, nullptr, 0, 0.0f, 1.0f);
    fire.createSteamJet(CVector{32.0f, 1.0f, 32.0f}, nullptr, 0, 0.0f, 1.0f);
    CSteamJet& underCeiling = CFire::steamJets[0];
    CSteamJet& open = CFire::steamJets[1];
    for (int32_t f = 0; f < 15; ++f) {
        underCeiling.update();
        open.update();
    }
    EXPECT_EQ(underCeiling.life, 0.0f) << "its path met the ceiling within half a second";
    EXPECT_GT(open.life, 0.0f);
    for (int32_t f = 0; f < 150 && open.life > 0.0f; ++f) {
        open.update();
    }
    EXPECT_EQ(open.life, 0.0f);
}

// Sizes and points that are not finite make no puff; zero and negative sizes stay finite.
TEST_F(SteamJetTest, BadSizesMakeNoPuffOrStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    fire.createSteamJet(CVector{20.0f, 2.0f, 10.0f}, nullptr, 0, 0.0f, nan);
    fire.createSteamJet(CVector{nan, 2.0f, 10.0f}, nullptr, 0, 0.0f, 1.0f);
    EXPECT_EQ(CFire::steamJetCursor, 0);
    fire.createSteamJet(CVector{20.0f, 2.0f, 10.0f}, nullptr, 0, 0.0f, 0.0f);
    fire.createSteamJet(CVector{20.0f, 2.0f, 10.0f}, nullptr, 0, 0.0f, -2.0f);
    for (int32_t i = 0; i < 2; ++i) {
        CSteamJet& jet = CFire::steamJets[i];
        jet.update();
        EXPECT_TRUE(std::isfinite(jet.size));
        EXPECT_TRUE(std::isfinite(jet.frame));
        EXPECT_TRUE(finite(jet.position));
    }
}

}  // namespace
