// The particle: launch, predicted arcs, bounces, ground height, its life and bad values.
#include "MathsExpect.h"
#include "core/effects/particle.h"
#include "core/game/sound.h"
#include "support/angles.h"
#include "support/random.h"
#include "tests/core/effects/ParticleWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using ::testing::HasSubstr;

namespace {

// A particle that records its hits and answers them as told.
class CProbeParticle : public CBraskParticle {
public:
    // The return value decides what update() does next: true ends the particle, false lets it
    // bounce and fly on. Velocity and position are copied here because the bounce rewrites them
    // once this returns.
    bool onHit(const CVector& normal) override {
        hits.push_back(normal);
        velocityAtHit = velocity;
        positionAtHit = position;
        return endOnHit;
    }
    bool endOnHit = true;
    std::vector<CVector> hits;
    CVector velocityAtHit = {0.0f, 0.0f, 0.0f};
    CVector positionAtHit = {0.0f, 0.0f, 0.0f};
};

// Records where followed sounds are left.
class CPlacedSounds : public CSoundCallListener {
public:
    int32_t play(const void*, const char*, const CVector&, const CVector*, float) override { return 0; }
    void stopOwnerSounds(const void*) override {}
    void killSfx(int32_t) override {}
    void setSfxPos(const int32_t handle, const CVector& position) override {
        handles.push_back(handle);
        positions.push_back(position);
    }
    bool isNearListener(const CVector&, float) override { return false; }
    void lock() override {}
    void unlock() override {}
    std::vector<int32_t> handles;
    std::vector<CVector> positions;
};

class ParticleTest : public ParticleWorld {};

TEST_F(ParticleTest, ConstructionLeavesADeadParticleWithoutAHit) {
    const CBraskParticle p;
    EXPECT_TRUE(p.moving);
    EXPECT_EQ(p.collisionMode, 0);
    EXPECT_EQ(p.life, 0.0f);
    EXPECT_EQ(p.room, -1);
    EXPECT_EQ(p.part, -1);
    EXPECT_EQ(p.hitGroundType, 0);
}

TEST_F(ParticleTest, ANullVelocityLaunchesUpwardsAtSpeedTen) {
    seedRandom(7);
    for (int32_t i = 0; i < 500; ++i) {
        CBraskParticle p;
        p.collisionMode = 2;
        p.spawn(CVector{1.0f, 2.0f, 3.0f}, nullptr, 1.0f);
        EXPECT_NEAR(p.velocity.length(), 10.0f, 1e-4f);
        const float elevation = std::asin(p.velocity.y / p.velocity.length());
        EXPECT_GE(elevation, kPi / 4.0f - 1e-4f);
        EXPECT_LE(elevation, kPi / 2.0f + 1e-4f);
        EXPECT_EQ(p.acceleration.y, -32.0f);
        EXPECT_EQ(p.life, 1.0f);
    }
}

// Under the pull of 32 a fall from rest covers 16 t^2, so 8 units take 0.7071 s. The arc is worked
// out in spawn(), before a single update: the time, normal, room, part and ground type of the
// coming hit are already stored.
TEST_F(ParticleTest, TheArcPredictsTheFloorItFallsOnto) {
    CProbeParticle p;
    const CVector still{0.0f, 0.0f, 0.0f};
    p.spawn(CVector{16.0f, 8.0f, 16.0f}, &still, 5.0f);
    // 8 = 16 t^2
    EXPECT_NEAR(p.timeToHit, std::sqrt(0.5f), 1e-3f);
    EXPECT_TRUE(vectorNear(p.hitNormal, CVector{0.0f, 1.0f, 0.0f}, 1e-4f)) << "floor normal";
    EXPECT_EQ(p.room, 0);
    EXPECT_EQ(p.part, kFloorPart);
    EXPECT_EQ(p.hitGroundType, 1);

    // At 30 frames a second 21 updates reach 0.7000 s, short of the hit, and the 22nd runs to
    // 0.7333 s and past it. The cap of 100 keeps the loop finite should the particle never end.
    int32_t frames = 0;
    while (p.life > 0.0f && frames < 100) {
        p.update();
        ++frames;
    }
    // The hit lies in the frame that passes 0.7071 s.
    EXPECT_EQ(frames, 22);
    ASSERT_EQ(p.hits.size(), 1u);
    EXPECT_NEAR(p.positionAtHit.y, 0.0f, 0.05f);
    EXPECT_EQ(p.life, 0.0f);
}

// A timeToHit of 999.9 stands for an arc that meets nothing. Only the life then ends the flight: 2
// s at 30 frames a second are 60 updates, give or take one for the rounding of repeated
// subtraction.
TEST_F(ParticleTest, OverThePitTheArcFindsNothingAndTheParticleFliesOutItsLife) {
    CProbeParticle p;
    p.spawn(kOverPit, nullptr, 2.0f);
    EXPECT_EQ(p.timeToHit, 999.9f);
    int32_t frames = 0;
    while (p.life > 0.0f && frames < 1000) {
        p.update();
        ++frames;
    }
    EXPECT_TRUE(p.hits.empty());
    EXPECT_NEAR(static_cast<float>(frames), 60.0f, 1.0f);
}

TEST_F(ParticleTest, ABounceRestartsFromTheFrameStartWithTheMirroredVelocityScaled) {
    CProbeParticle p;
    p.endOnHit = false;
    const CVector sideways{3.0f, 0.0f, 0.0f};
    p.spawn(CVector{16.0f, 8.0f, 16.0f}, &sideways, 5.0f);
    const float firstPrediction = p.timeToHit;
    while (p.hits.empty() && p.life > 0.0f) {
        p.update();
    }
    ASSERT_EQ(p.hits.size(), 1u);
    EXPECT_TRUE(vectorNear(p.position, p.prevPosition, 0.0f)) << "back at the start of the frame";
    // Mirroring is v - 2 (n.v) n, then the whole vector is damped by 0.37. Landing at about (3,
    // -22.6, 0) on a floor with n = (0, 1, 0) gives (3, 22.6, 0) and after damping (1.11, 8.37,
    // 0), so the sideways speed shrinks too.
    const CVector v = p.velocityAtHit;
    const CVector n = p.hits[0];
    const CVector expected = (v - n * (2.0f * dot(n, v))) * 0.37f;
    EXPECT_TRUE(vectorNear(p.velocity, expected, 1e-4f)) << "mirrored and damped";
    EXPECT_GT(p.velocity.y, 0.0f);
    EXPECT_NE(p.timeToHit, firstPrediction);
    EXPECT_GT(p.timeToHit, 0.0f);
    EXPECT_LT(p.timeToHit, 999.9f) << "the new arc comes down on the floor again";
    EXPECT_GT(p.life, 0.0f);
}

// Mode 1 looks for the floor in spawn() and stores its height. A floor 5 units down is found; one
// 20 down is too deep and leaves the marker -999.9. The life of 10 s matters in the second case:
// falling from 20, the particle passes -999.9 after about 8 s, so a marker mistaken for a floor
// would show as a hit.
TEST_F(ParticleTest, AGroundHeightParticleLandsOnTheHeightFoundAtSpawn) {
    const struct {
        const char* what;
        float height;
        float groundHeight;
        bool lands;
    } cases[] = {
        {"floor within reach", 5.0f, 0.0f, true},
        {"floor deeper than the probe", 20.0f, -999.9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProbeParticle p;
        p.collisionMode = 1;
        p.endOnHit = false;
        const CVector drift{2.0f, 0.0f, 1.0f};
        p.spawn(CVector{16.0f, c.height, 16.0f}, &drift, 10.0f);
        EXPECT_NEAR(p.groundHeight, c.groundHeight, 1e-4f);
        int32_t frames = 0;
        while (p.hits.empty() && p.life > 0.0f && frames < 400) {
            p.update();
            ++frames;
        }
        if (!c.lands) {
            EXPECT_TRUE(p.hits.empty()) << "no ground: the marker height is not a floor";
            continue;
        }
        ASSERT_EQ(p.hits.size(), 1u);
        EXPECT_TRUE(vectorNear(p.hits[0], CVector{0.0f, 1.0f, 0.0f}, 0.0f));
        // The particle is set exactly on the stored height, and only the vertical speed is turned
        // and scaled by 0.37; the drift keeps its full 2 and 1, unlike the bounce off a predicted
        // arc.
        EXPECT_EQ(p.position.y, 0.0f);
        EXPECT_FLOAT_EQ(p.velocity.y, p.velocityAtHit.y * -0.37f);
        EXPECT_EQ(p.velocity.x, 2.0f);
        EXPECT_EQ(p.velocity.z, 1.0f);
    }
}

TEST_F(ParticleTest, TheLifeCountsDownAndClampsWithoutMoving) {
    const struct {
        float life;
        float expected;
    } cases[] = {{0.25f, 0.0f}, {0.1f, 0.0f}, {1.0f, 0.75f}};
    gGame->frameStep = 0.25f;
    for (const auto& c : cases) {
        CBraskParticle p;
        p.collisionMode = 2;
        const CVector along{4.0f, 0.0f, 0.0f};
        p.spawn(CVector{1.0f, 2.0f, 3.0f}, &along, c.life);
        p.update();
        EXPECT_EQ(p.life, c.expected) << c.life;
        // Both sides are truth values: the particle is still at x = 1 exactly when its life has
        // run out. With the step of 0.25 s, 1.0 becomes 0.75 and moves, while 0.25 and 0.1 end at
        // 0 without a last move.
        EXPECT_EQ(p.position.x == 1.0f, c.expected == 0.0f) << c.life;
    }
}

TEST_F(ParticleTest, AParticleAtRestLosesItsMotionButKeepsItsLife) {
    CBraskParticle p;
    p.collisionMode = 2;
    const CVector launch{4.0f, 5.0f, 6.0f};
    p.spawn(CVector{1.0f, 2.0f, 3.0f}, &launch, 3.0f);
    p.moving = false;
    p.update();
    EXPECT_TRUE(vectorNear(p.velocity, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(vectorNear(p.acceleration, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_EQ(p.life, 3.0f);
    EXPECT_TRUE(vectorNear(p.position, CVector{1.0f, 2.0f, 3.0f}, 0.0f));
}

TEST_F(ParticleTest, ValuesThatAreNotFiniteSpawnNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        CVector position;
        CVector velocity;
        float life;
    } cases[] = {
        {"position", {nan, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 1.0f},
        {"velocity", {16.0f, 1.0f, 16.0f}, {0.0f, inf, 0.0f}, 1.0f},
        {"life NaN", {16.0f, 1.0f, 16.0f}, {0.0f, 0.0f, 0.0f}, nan},
        {"life infinite", {16.0f, 1.0f, 16.0f}, {0.0f, 0.0f, 0.0f}, inf},
    };
    // Modes 0 and 1 both look for ground in spawn(), one by arc and one by height, so each bad
    // value is tried on either path. The update() afterwards shows that a refused particle reports
    // no hit.
    for (const int32_t mode : {0, 1}) {
        for (const auto& c : cases) {
            CProbeParticle p;
            p.collisionMode = mode;
            p.spawn(c.position, &c.velocity, c.life);
            EXPECT_EQ(p.life, 0.0f) << c.what << " mode " << mode;
            p.update();
            EXPECT_TRUE(p.hits.empty()) << c.what;
        }
    }
}

TEST_F(ParticleTest, ALaunchTooFastForFloatsEndsTheParticle) {
    CBraskParticle p;
    p.collisionMode = 2;
    // 3.0e38 is itself finite, unlike the values refused above, but one step of 4 s would carry
    // the particle 1.2e39, beyond the float limit of about 3.4e38. The life of 100 s rules out the
    // step itself as the reason for the end.
    const CVector tooFast{3.0e38f, 0.0f, 0.0f};
    p.spawn(CVector{0.0f, 0.0f, 0.0f}, &tooFast, 100.0f);
    gGame->frameStep = 4.0f;
    p.update();
    EXPECT_EQ(p.life, 0.0f);
}

TEST_F(ParticleTest, ClearingEndsTheParticleAndLetsGoOfItsSound) {
    CPlacedSounds sounds;
    setSoundCallListener(&sounds);
    CBraskParticle p;
    p.spawn(CVector{16.0f, 8.0f, 16.0f}, nullptr, 5.0f);
    p.attachSound(77);
    CBraskParticle copy(p);
    EXPECT_EQ(copy.soundHandle, 0) << "the sound reads the original's storage";
    EXPECT_EQ(copy.life, p.life);
    EXPECT_EQ(copy.timeToHit, p.timeToHit);
    p.clearCollision();
    // The listener is a local, so it is taken out before the ASSERT below, which may return early
    // and would leave a pointer to a destroyed object.
    setSoundCallListener(nullptr);
    EXPECT_EQ(p.life, 0.0f);
    EXPECT_EQ(p.room, -1);
    EXPECT_EQ(p.part, -1);
    EXPECT_EQ(p.hitGroundType, 0);
    ASSERT_EQ(sounds.handles, (std::vector<int32_t>{77}));
    EXPECT_TRUE(vectorNear(sounds.positions[0], CVector{16.0f, 8.0f, 16.0f}, 0.0f));
    EXPECT_EQ(p.soundHandle, 0);
}

TEST_F(ParticleTest, ReusingASlotLetsGoOfTheSoundOfItsLastParticle) {
    CPlacedSounds sounds;
    setSoundCallListener(&sounds);
    CBraskParticle p;
    p.collisionMode = 2;
    p.spawn(CVector{1.0f, 2.0f, 3.0f}, nullptr, 5.0f);
    p.attachSound(12);
    // The second spawn() must leave the sound at the old place, (1, 2, 3), before it overwrites
    // the position; letting go afterwards would move the sound to (4, 5, 6).
    p.spawn(CVector{4.0f, 5.0f, 6.0f}, nullptr, 5.0f);
    setSoundCallListener(nullptr);
    ASSERT_EQ(sounds.handles, (std::vector<int32_t>{12}));
    EXPECT_TRUE(vectorNear(sounds.positions[0], CVector{1.0f, 2.0f, 3.0f}, 0.0f));
}

TEST_F(ParticleTest, TheBaseCannotDraw) {
    CBraskParticle p;
    EXPECT_EXIT(p.render(), ::testing::ExitedWithCode(1), HasSubstr("Base class shouldn't render"));
}

// Many particles of every mode with random starts, launches and lives, some not finite, stepped
// for many frames in and around the room.
TEST_F(ParticleTest, RandomParticlesStayFiniteWithLivesNeverBelowZero) {
    seedRandom(1234);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<CProbeParticle> pool(120);
    for (int32_t frame = 0; frame < 400; ++frame) {
        // One slot is relaunched each frame, even if its last particle still flies. Lives are
        // drawn from -1 upwards, so spawn() must not leave a negative life behind, not even in a
        // slot that the update then skips.
        CProbeParticle& p = pool[static_cast<size_t>(randomInt(0, 119))];
        p.collisionMode = randomInt(0, 2);
        p.endOnHit = randomChance(0.5f);
        CVector start{randomFloat(-20.0f, 84.0f), randomFloat(-5.0f, 40.0f), randomFloat(-20.0f, 84.0f)};
        CVector launch{randomFloat(-60.0f, 60.0f), randomFloat(-60.0f, 60.0f), randomFloat(-60.0f, 60.0f)};
        if (randomChance(0.05f)) {
            start.y = nan;
        }
        const float life = randomChance(0.05f) ? 36000.0f : randomFloat(-1.0f, 8.0f);
        p.spawn(start, randomChance(0.3f) ? nullptr : &launch, life);
        for (CProbeParticle& q : pool) {
            if (q.life > 0.0f) {
                q.update();
            }
            ASSERT_GE(q.life, 0.0f);
            if (q.life > 0.0f) {
                ASSERT_TRUE(finite(q.position)) << "frame " << frame;
            }
        }
    }
}

}  // namespace
