// Cartridge shells: made only near the camera, a clink at the first floor touch, spin that dies
// down with the touches, three seconds of life, and their drawing.
#include "core/anim/dmodel.h"
#include "engine/C3DModel.h"
#include "engine/CMini3D.h"
#include "support/angles.h"
#include "tests/core/effects/FireEffectsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ShellTest : public FireEffectsFixture {
protected:
    void SetUp() override {
        FireEffectsFixture::SetUp();
        model = getKeyFramedModel("question.smf");
        ASSERT_NE(model, nullptr);
    }
    int32_t liveShells() const {
        int32_t count = 0;
        for (const CShell& shell : CFire::shells) {
            count += shell.life > 0.0f ? 1 : 0;
        }
        return count;
    }
    C3DModel* model = nullptr;
};

// Shells are made within 20 units of the camera the last first pass stored, never further.
TEST_F(ShellTest, OnlyShellsNearTheCameraAreMade) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        CVector at;
        bool made;
    };
    CFire::cameraPosition.set(10.0f, 2.0f, 10.0f);
    const Case cases[] = {{{10.0f, 2.0f, 35.0f}, false},
                          {{10.0f, 2.0f, 29.0f}, true},
                          {{30.0f, 2.0f, 10.0f}, false},
                          {{nan, 2.0f, 10.0f}, false}};
    for (const Case& c : cases) {
        clearPools();
        CFire::cameraPosition.set(10.0f, 2.0f, 10.0f);
        fire.createShell(c.at, CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 2.0f, 0.0f}, model);
        EXPECT_EQ(liveShells(), c.made ? 1 : 0) << c.at.x << " " << c.at.z;
        if (c.made) {
            const CShell& shell = CFire::shells[0];
            EXPECT_EQ(CFire::shellCursor, 1);
            EXPECT_EQ(shell.collisionMode, 1);
            EXPECT_EQ(shell.life, 3.0f);
            EXPECT_EQ(shell.bounceCount, 0);
            EXPECT_EQ(shell.model, model);
            EXPECT_LE(std::fabs(shell.spin.x), kTwoPi);
            EXPECT_LE(std::fabs(shell.spin.y), kPi);
            EXPECT_EQ(shell.spin.z, 0.0f);
            EXPECT_NEAR(shell.groundHeight, 0.0f, 1e-3f) << "the floor under it";
        }
    }
}

// A shell ejected at 19 units spins, clinks once at its first floor touch with the fire as owner,
// and is gone after three seconds.
TEST_F(ShellTest, AShellClinksOnceAndIsGoneAfterThreeSeconds) {
    CFire::cameraPosition.set(10.0f, 2.0f, 10.0f);
    const CVector start{10.0f, 2.0f, 29.0f};
    fire.createShell(start, CVector{0.0f, 0.0f, 0.0f}, CVector{1.0f, 3.0f, 0.0f}, model);
    CShell& shell = CFire::shells[0];
    ASSERT_EQ(shell.life, 3.0f);
    const CVector firstAngles = shell.angles;
    for (int32_t f = 0; f < 89; ++f) {
        stepShells();
    }
    EXPECT_GT(shell.life, 0.0f);
    EXPECT_GE(shell.bounceCount, 2) << "it bounced on";
    EXPECT_NE(shell.angles.x, firstAngles.x) << "it turned";
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].sound, "44-sh?c @ .05");
    EXPECT_EQ(sounds.played[0].owner, static_cast<const void*>(gFire));
    EXPECT_NEAR(sounds.played[0].position.y, 0.0f, 1e-3f) << "at the floor touch";
    EXPECT_EQ(CFire::shellSounds[0], sounds.lastHandle);
    for (int32_t f = 0; f < 2; ++f) {
        stepShells();
    }
    EXPECT_EQ(shell.life, 0.0f) << "three seconds are over";
    const CVector resting = shell.position;
    stepShells();
    EXPECT_EQ(shell.position.x, resting.x) << "no longer updated";
    vyxnull::clearCalls();
    shell.render();
    EXPECT_TRUE(vyxnull::lists().empty()) << "no longer drawn";
}

// Each touch rescales the spin by (4 - touches before) / 4; from the fourth touch on it stops.
TEST_F(ShellTest, SpinDiesDownWithEachTouch) {
    CShell shell;
    for (int32_t touch = 0; touch < 6; ++touch) {
        const float f = std::max(0.0f, static_cast<float>(4 - touch) * 0.25f);
        float largestX = 0.0f;
        for (int32_t draw = 0; draw < 50; ++draw) {
            shell.bounceCount = touch;
            EXPECT_FALSE(shell.onHit(CVector{0.0f, 1.0f, 0.0f}));
            EXPECT_LE(std::fabs(shell.spin.x), kTwoPi * f + 1e-5f) << "touch " << touch;
            EXPECT_LE(std::fabs(shell.spin.y), kPi * f + 1e-5f) << "touch " << touch;
            largestX = std::max(largestX, std::fabs(shell.spin.x));
        }
        if (f == 0.0f) {
            EXPECT_EQ(largestX, 0.0f) << "no spin from the fourth touch on";
        } else {
            EXPECT_GT(largestX, kTwoPi * f * 0.5f) << "spin up to the scaled range";
        }
    }
}

// The clink takes the first of the three slots whose sound has ended; with all three playing there
// is none; later touches never clink.
TEST_F(ShellTest, ClinksShareThreeSlots) {
    CShell shell;
    for (int32_t i = 0; i < 3; ++i) {
        shell.bounceCount = 0;
        shell.onHit(CVector{0.0f, 1.0f, 0.0f});
    }
    ASSERT_EQ(sounds.played.size(), 3u);
    EXPECT_EQ(CFire::shellSounds[0], 1);
    EXPECT_EQ(CFire::shellSounds[1], 2);
    EXPECT_EQ(CFire::shellSounds[2], 3);
    shell.bounceCount = 0;
    shell.onHit(CVector{0.0f, 1.0f, 0.0f});
    EXPECT_EQ(sounds.played.size(), 3u) << "all three slots play";
    sounds.playing.erase(2);
    shell.bounceCount = 1;
    shell.onHit(CVector{0.0f, 1.0f, 0.0f});
    EXPECT_EQ(sounds.played.size(), 3u) << "only the first touch clinks";
    shell.bounceCount = 0;
    shell.onHit(CVector{0.0f, 1.0f, 0.0f});
    ASSERT_EQ(sounds.played.size(), 4u);
    EXPECT_EQ(CFire::shellSounds[1], 4) << "the freed slot";
}

// A live shell in view is drawn as its model; one behind the camera is not.
TEST_F(ShellTest, DrawsOnlyInView) {
    struct Case {
        CVector at;
        bool drawn;
    };
    for (const Case& c : {Case{{0.0f, 0.0f, 10.0f}, true}, Case{{0.0f, 0.0f, -10.0f}, false}}) {
        CShell shell;
        shell.collisionMode = 2;
        shell.spawn(c.at, nullptr, 3.0f);
        shell.model = model;
        vyxnull::clearCalls();
        shell.render();
        EXPECT_EQ(!vyxnull::lists().empty(), c.drawn) << c.at.z;
        EXPECT_EQ(CMini3D::matrixDepth, 0);
    }
}

}  // namespace
