// Grenades and sticks of dynamite: the fuse explosion, smoke and fuse sparks, the fizz of the fuse,
// bounce sounds and dust, and their drawing.
#include "tests/core/effects/FireEffectsFixture.h"
#include "PlayableSamples.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/anim/dmodel.h"
#include "engine/CMini3D.h"
#include "sound/sndmain.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class GrenadeTest : public FireEffectsFixture {
protected:
    CGrenade& throwGrenade(const CVector& at, const CVector& velocity, const float fuse, const int32_t kind) {
        fire.createGrenade(at, velocity, nullptr, fuse, kind);
        return CFire::grenades[CFire::grenadeCount - 1];
    }
};

// Fuse 3.0 explodes three seconds later where the grenade lies, as an explosion of radius 15 and
// strength 500 with debris and no direction; fuse 6.0 outlives the grenade's five seconds.
TEST_F(GrenadeTest, ExplodesWhenTheFuseRunsOutWithinItsLife) {
    struct Case {
        float fuse;
        bool explodes;
    };
    for (const Case c : {Case{3.0f, true}, Case{6.0f, false}}) {
        clearPools();
        fire.explosionCalls.clear();
        CGrenade& grenade = throwGrenade(CVector{20.0f, 4.0f, 10.0f}, CVector{3.0f, 5.0f, 4.0f}, c.fuse, 0);
        EXPECT_EQ(grenade.life, 5.0f);
        EXPECT_EQ(grenade.spin.x, 3.0f);
        EXPECT_EQ(grenade.effectTimer, 0.0f);
        int32_t frame = 0;
        while (grenade.life > 0.0f && frame < 200) {
            stepGrenades();
            ++frame;
        }
        if (!c.explodes) {
            EXPECT_TRUE(fire.explosionCalls.empty());
            EXPECT_NEAR(static_cast<float>(frame) * kStep, 5.0f, 2.0f * kStep) << "its life simply ends";
            continue;
        }
        ASSERT_EQ(fire.explosionCalls.size(), 1u);
        EXPECT_NEAR(static_cast<float>(frame) * kStep, 3.0f, 2.0f * kStep);
        const SExplosionCall& blast = fire.explosionCalls[0];
        EXPECT_EQ(blast.radius, 15.0f);
        EXPECT_EQ(blast.strength, 500.0f);
        EXPECT_EQ(blast.noDebris, 0);
        EXPECT_EQ(blast.direction.length(), 0.0f);
        EXPECT_EQ(blast.position.x, grenade.position.x);
        EXPECT_EQ(blast.position.y, grenade.position.y);
        EXPECT_EQ(blast.position.z, grenade.position.z);
        EXPECT_NEAR(grenade.position.y, 0.0f, 0.5f) << "lying on the floor";
    }
}

// A thrown grenade sweeps its path against the level whatever collision an earlier flight left in
// its pool entry: thrown at the wall it bounces back off it and comes to lie on the floor.
TEST_F(GrenadeTest, AThrowCollidesWithTheLevelWhateverTheEntryFlewWithBefore) {
    for (const int32_t before : {kParticleSwept, kParticleGroundHeight, 2}) {
        SCOPED_TRACE(before);
        clearPools();
        CFire::grenades[0].collisionMode = before;
        CGrenade& grenade = throwGrenade(CVector{32.0f, 4.0f, 20.0f}, CVector{0.0f, 3.0f, 30.0f}, 6.0f, 0);
        ASSERT_EQ(&grenade, &CFire::grenades[0]);
        for (int32_t frame = 0; frame < 60; ++frame) {
            stepGrenades();
        }
        EXPECT_LT(grenade.position.z, 30.0f) << "bounced off the wall";
        EXPECT_NEAR(grenade.position.y, 0.0f, 0.5f) << "lying on the floor";
    }
}

// Whenever the effect timer runs out (every frame at steps above 0.015 s) a grenade puffs smoke and
// a stick of dynamite throws three fuse sparks of doubling speed from its fuse tip; other kinds
// make neither.
TEST_F(GrenadeTest, GrenadesSmokeAndDynamiteSparks) {
    for (const int32_t kind : {0, 1, 5}) {
        clearPools();
        fire.debrisCalls.clear();
        const CVector at{20.0f, 16.0f, 10.0f};
        throwGrenade(at, CVector{0.0f, 0.0f, 0.0f}, 3.0f, kind);
        stepGrenades();
        if (kind == 0) {
            ASSERT_EQ(fire.debrisCalls.size(), 1u);
            const SDebrisCall& smoke = fire.debrisCalls[0];
            EXPECT_EQ(smoke.type, 23);
            EXPECT_EQ(smoke.size, 1.0f);
            EXPECT_EQ(smoke.life, 3.0f);
            EXPECT_EQ(smoke.colour, 0xFFFFFFFFu);
            EXPECT_EQ(smoke.velocity.length(), 0.0f);
            EXPECT_EQ(smoke.position.y, at.y);
        } else if (kind == 1) {
            ASSERT_EQ(fire.debrisCalls.size(), 3u);
            const float unit = CVector{1.0f, 1.0f, 1.0f}.length();
            for (int32_t i = 0; i < 3; ++i) {
                const SDebrisCall& spark = fire.debrisCalls[static_cast<size_t>(i)];
                EXPECT_EQ(spark.type, 13);
                EXPECT_EQ(spark.size, 0.03f);
                EXPECT_EQ(spark.trailFlag, 1);
                EXPECT_EQ(spark.life, 0.25f);
                EXPECT_EQ(spark.colour, 0xFFFFE6BEu);
                EXPECT_NEAR(spark.velocity.length(), unit * static_cast<float>(2 << i), 1e-3f) << "spark " << i;
                // With no turn yet the tip sits 0.625 ahead and 0.05 below the centre.
                EXPECT_NEAR(spark.position.x, at.x, 1e-5f);
                EXPECT_NEAR(spark.position.y, at.y - 0.05f, 1e-5f);
                EXPECT_NEAR(spark.position.z, at.z + 0.625f, 1e-5f);
            }
        } else {
            EXPECT_TRUE(fire.debrisCalls.empty());
        }
        fire.debrisCalls.clear();
        stepGrenades();
        EXPECT_EQ(fire.debrisCalls.size(), kind == 0 ? 1u : kind == 1 ? 3u : 0u) << "again the next frame";
    }
}

// A bounce turns the velocity by up to 20 degrees and keeps its speed: above 5.5 it sounds at
// speed / 3 (at most 2.0) with the grenade as owner, stopping the last bounce sound; above 20 it
// also raises dust of size speed x 0.05.
TEST_F(GrenadeTest, BouncesSoundAndRaiseDustBySpeed) {
    struct Case {
        float speed;
        const char* sound;
        float dustSize;
    };
    const Case cases[] = {{3.0f, nullptr, 0.0f},
                          {4.5f, nullptr, 0.0f},
                          {6.0f, "grend-bounce-ct-?.wav @2.000000", 0.0f},
                          {25.0f, "grend-bounce-ct-?.wav @2.000000", 1.25f}};
    for (const Case& c : cases) {
        clearPools();
        fire.debrisCalls.clear();
        sounds.played.clear();
        sounds.killed.clear();
        CGrenade& grenade = throwGrenade(CVector{20.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f}, 3.0f, 0);
        const CVector along = CVector{0.0f, -c.speed, 0.0f};
        grenade.velocity = along;
        grenade.bounceSound = 77;
        sounds.playing.insert(77);
        EXPECT_FALSE(grenade.onHit(CVector{0.0f, 1.0f, 0.0f}));
        EXPECT_NEAR(grenade.velocity.length(), c.speed, 1e-3f);
        const float cosTurn = dot(grenade.velocity, along) / (c.speed * c.speed);
        EXPECT_GE(cosTurn, std::cos(0.34906584f * 1.4143f)) << "turned by at most 20 degrees in pitch and yaw";
        if (c.sound == nullptr) {
            EXPECT_TRUE(sounds.played.empty()) << c.speed;
            EXPECT_EQ(grenade.bounceSound, 77);
        } else {
            ASSERT_EQ(sounds.played.size(), 1u) << c.speed;
            EXPECT_EQ(sounds.played[0].sound, c.sound);
            EXPECT_EQ(sounds.played[0].owner, static_cast<const void*>(&grenade));
            EXPECT_EQ(sounds.killed, std::vector<int32_t>{77}) << "the last bounce sound stops";
            EXPECT_EQ(grenade.bounceSound, sounds.lastHandle);
        }
        if (c.dustSize > 0.0f) {
            ASSERT_EQ(fire.debrisCalls.size(), 1u);
            EXPECT_EQ(fire.debrisCalls[0].type, 0);
            EXPECT_NEAR(fire.debrisCalls[0].size, c.dustSize, 1e-4f);
            EXPECT_EQ(fire.debrisCalls[0].life, 1.0f);
        } else {
            EXPECT_TRUE(fire.debrisCalls.empty());
        }
    }
    // Between the two limits the volume is the speed over three.
    clearPools();
    sounds.played.clear();
    CGrenade& grenade = throwGrenade(CVector{20.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f}, 3.0f, 0);
    grenade.velocity = CVector{0.0f, -5.7f, 0.0f};
    grenade.onHit(CVector{0.0f, 1.0f, 0.0f});
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].sound, "grend-bounce-ct-?.wav @1.900000");
}

// A stick of dynamite fizzes while it lives, starting the fuse sound again whenever it ends, and
// the fizz stops when it explodes.
TEST_F(GrenadeTest, DynamiteFizzesUntilItExplodes) {
    loadPlayableSamples(folder, {"dynomite-fuse"});
    ASSERT_FALSE(HasFatalFailure());
    CGrenade& stick = throwGrenade(CVector{20.0f, 4.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f}, 0.2f, 1);
    stepGrenades();
    const int32_t first = stick.fuseSound;
    EXPECT_EQ(playingSampleName(first), "dynomite-fuse");
    stepGrenades();
    EXPECT_EQ(stick.fuseSound, first) << "no second fizz while the first plays";
    killSfx(static_cast<uint32_t>(first));
    stepGrenades();
    EXPECT_NE(stick.fuseSound, first);
    EXPECT_EQ(playingSampleName(stick.fuseSound), "dynomite-fuse") << "started again";
    for (int32_t f = 0; f < 10 && stick.life > 0.0f; ++f) {
        stepGrenades();
    }
    EXPECT_EQ(stick.life, 0.0f);
    EXPECT_EQ(fire.explosionCalls.size(), 1u);
    EXPECT_EQ(playingSampleName(stick.fuseSound), "") << "the fizz stops with the blast";
    unloadPlayableSamples();
}

// Each kind is drawn as its own model while in view; other kinds and grenades out of view draw
// nothing.
TEST_F(GrenadeTest, DrawsTheModelOfItsKindInView) {
    folder.write("models/tatermasher.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    folder.write("models/dynamite.smb", modelwriter::smbBinary(gunfixture::boxModel()));
    CFire::grenadeModel().setName("tatermasher.smf");
    CFire::grenadeModel().preCache();
    CFire::dynamiteModel().setName("dynamite.smf");
    CFire::dynamiteModel().preCache();
    struct Case {
        int32_t kind;
        float depth;
        bool drawn;
    };
    const Case cases[] = {{0, 10.0f, true}, {1, 10.0f, true}, {2, 10.0f, false}, {0, -10.0f, false}};
    for (const Case& c : cases) {
        CGrenade grenade;
        grenade.collisionMode = 2;
        grenade.spawn(CVector{0.0f, 0.0f, c.depth}, nullptr, 5.0f);
        grenade.kind = c.kind;
        vyxnull::clearCalls();
        grenade.render();
        EXPECT_EQ(!vyxnull::lists().empty(), c.drawn) << "kind " << c.kind << " depth " << c.depth;
        EXPECT_EQ(CMini3D::matrixDepth, 0);
    }
    CFire::grenadeModel().setName("");
    CFire::dynamiteModel().setName("");
}

// Numbers that are not finite never explode, never move and never reach the pools' neighbours.
TEST_F(GrenadeTest, BadNumbersNeitherExplodeNorSpreadNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    throwGrenade(CVector{nan, 4.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f}, 1.0f, 0);
    throwGrenade(CVector{20.0f, 4.0f, 10.0f}, CVector{nan, 0.0f, 0.0f}, 1.0f, 1);
    CGrenade& noFuse = throwGrenade(CVector{20.0f, 4.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f}, nan, 0);
    throwGrenade(CVector{20.0f, 4.0f, 10.0f}, CVector{0.0f, 1e30f, 0.0f}, 6.0f, 0);
    for (int32_t f = 0; f < 200; ++f) {
        stepGrenades();
    }
    EXPECT_TRUE(fire.explosionCalls.empty());
    EXPECT_EQ(noFuse.life, 0.0f) << "its life ended after five seconds";
    for (const SDebrisCall& call : fire.debrisCalls) {
        EXPECT_TRUE(finite(call.position));
        EXPECT_TRUE(finite(call.velocity));
    }
}

}  // namespace
