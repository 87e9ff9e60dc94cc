// Explosions: damage by distance, force, the damage pass, rooms spared, light, sound and flames.
#include "core/world/portal.h"
#include "support/angles.h"
#include "tests/core/effects/FireScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using firescene::SDebrisCall;
using firescene::Target;

namespace {

// Drives the explosion pool of CFire through whole blasts and checks what comes out. A blast is
// made with createExplosion, which at once sets the pool entry, plays the sound, shakes the camera
// views and throws the flames; damage, the blast on loose body parts and the dynamic light come
// only with the following stepExplosions. The tests therefore read the debris, sounds and shake
// straight after creation, and victims, recorded blasts and lights after a step. Pools, game
// state, views and the blast log are shared globals, so the fixture resets them per test and the
// loops over rows empty them again.
constexpr float kTol = 1e-3f;
const CVector kZero{0.0f, 0.0f, 0.0f};

struct SBlast {
    CVector centre;
    float radius;
};
// The body-part hook is a plain function without a context argument, so what it records has to
// live outside the fixture. The log outlasts a test and must be cleared before each use.
std::vector<SBlast>& blasts() {
    static std::vector<SBlast> log;
    return log;
}
void recordBlast(const CVector& centre, const float radius) {
    blasts().push_back({centre, radius});
}

// Explosions made for real, the body-part blasts recorded, both camera views far away.
class ExplosionTest : public FireScene {
protected:
    void SetUp() override {
        FireScene::SetUp();
        fire.realExplosions = true;
        blasts().clear();
        // From here until TearDown each body-part blast ends up in the log instead of acting on
        // real parts.
        setBodyPartBlast(recordBlast);
        gGame->insetWindowOpen = 0;
        for (SGameCameraView& view : gCameraViews) {
            // The copy is taken before the view is changed, so TearDown can put back the whole
            // view and not just the fields altered here.
            savedViews.push_back(view);
            view.shakeSize = 0.0f;
            view.shakeTime = 0.0f;
            // Far outside the reach of any shake, so a test sees a view rumble only if it moves
            // that view near the blast itself.
            view.position[0] = 5000.0f;
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < savedViews.size(); ++i) {
            gCameraViews[i] = savedViews[i];
        }
        // Left in place, the hook would go on filling the log during tests of other fixtures.
        setBodyPartBlast(nullptr);
        FireScene::TearDown();
    }

    // One explosion and the update that runs its damage pass.
    static void explode(const CVector& at, const float radius, const float strength) {
        // The 1 as fifth argument leaves out the fireball and flames, so victims are touched by
        // the blast alone.
        gFire->createExplosion(at, radius, strength, 0.0f, 1, kZero);
        stepExplosions();
    }

    std::vector<SGameCameraView> savedViews;
};

const CVector kCentre{32.0f, 10.0f, 20.0f};

TEST_F(ExplosionTest, AmountsFallWithTheDistanceToTheNearestPointOfTheBox) {
    // The amount is strength x (1 - distance / radius), held at zero from below. The first cube
    // reaches 1 unit from its middle, so an offset of 3 leaves a distance of 2 and 500 x (1 -
    // 2/15) = 433.333. A centre inside the box counts as distance 1: 500 x (1 - 1/15) = 466.667.
    // With radius 0.5 the same rule would give 100 x (1 - 2) = -100, which must become 0.
    const struct {
        const char* what;
        float radius;
        float strength;
        CVector offset;
        // Tells whether a damage record arrives at all. A record with amount 0 is still a hit,
        // unlike a victim out of range, which gets none.
        bool hurt;
        float amount;
    } rows[] = {
        {"grenade, box 2.0 from the centre", 15.0f, 500.0f, {3.0f, 0.0f, 0.0f}, true, 433.333f},
        {"grenade, box holding the centre (counts as 1.0)", 15.0f, 500.0f, {0.5f, 0.0f, 0.0f}, true, 466.667f},
        {"grenade, box 15.5 from the centre", 15.0f, 500.0f, {16.5f, 0.0f, 0.0f}, false, 0.0f},
        {"missile, box 10 from the centre", 30.0f, 500.0f, {0.0f, 0.0f, 11.0f}, true, 333.333f},
        {"radius below 1: no healing", 0.5f, 100.0f, {0.0f, 0.0f, 0.0f}, true, 0.0f},
        {"negative strength: no healing", 15.0f, -500.0f, {0.0f, 0.0f, 0.0f}, true, 0.0f},
        {"NaN strength", 15.0f, std::numeric_limits<float>::quiet_NaN(), {0.0f, 0.0f, 0.0f}, true, 0.0f},
    };
    for (const auto& row : rows) {
        emptyPools();
        // The victims belong to this list. A victim left from the row before would take part in
        // the next blast, and its reference is dead after this call.
        actors.clear();
        // A quarter turn keeps the cube's extent and shows whether the victim's frame is used.
        Target& victim = target(kCentre + row.offset, {1.0f, 1.0f, 1.0f}, kHalfPi);
        explode(kCentre, row.radius, row.strength);
        if (!row.hurt) {
            EXPECT_TRUE(victim.taken.empty()) << row.what;
            continue;
        }
        ASSERT_EQ(victim.taken.size(), 1u) << row.what;
        const SDamageInfo& d = victim.taken[0];
        EXPECT_EQ(d.damageType, 111) << row.what;
        EXPECT_NEAR(d.amount, row.amount, 1e-3f) << row.what;
        EXPECT_FLOAT_EQ(d.severChance, 1.0f) << row.what << ": the reaction factor";
        EXPECT_EQ(d.source, nullptr) << row.what;
        CVector world;
        // The hit point is stored relative to the victim. Turning it back into world space must
        // give the blast centre, which fails if position or rotation was left out.
        victim.localToWorld(world, d.hitPoint);
        EXPECT_TRUE(vectorNear(world, kCentre, kTol)) << row.what << ": the centre in the victim's frame";
    }
}

TEST_F(ExplosionTest, TheForcePullsTowardsTheCentre) {
    // The nearest point of this box is at x = 34 and the centre at x = 32, so the direction is 40
    // x (32 - 34) / 2 = -40 along x.
    Target& victim = target(kCentre + CVector{3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    explode(kCentre, 15.0f, 500.0f);
    ASSERT_EQ(victim.taken.size(), 1u);
    EXPECT_TRUE(vectorNear(victim.taken[0].direction, CVector{-40.0f, 0.0f, 0.0f}, kTol))
        << "40 x (centre - nearest point) / distance";
}

TEST_F(ExplosionTest, TheDamagePassRunsOnceOnTheNextUpdate) {
    Target& victim = target(kCentre + CVector{3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    gFire->createExplosion(kCentre, 15.0f, 500.0f, 0.0f, 1, kZero);
    EXPECT_TRUE(victim.taken.empty()) << "nothing before the update";
    // Creation only marks the pass as due; the first update carries it out and clears the mark, so
    // the four further updates below must add nothing.
    EXPECT_EQ(CFire::explosions[0].damagePending, 1);
    for (int32_t f = 0; f < 5; ++f) {
        stepExplosions();
    }
    EXPECT_EQ(victim.taken.size(), 1u);
    EXPECT_EQ(CFire::explosions[0].damagePending, 0);
    ASSERT_EQ(blasts().size(), 1u) << "loose body parts are blasted once";
    EXPECT_TRUE(vectorNear(blasts()[0].centre, kCentre, 0.0f));
    EXPECT_FLOAT_EQ(blasts()[0].radius, 15.0f);
}

TEST_F(ExplosionTest, RoomsBeyondTheReachAreSpared) {
    // Rooms 40 units wide: the portal distance of the second room from the first is 40.
    levelwriter::SGridOptions options;
    options.rooms = 2;
    options.roomSize = 40.0f;
    useLevel(levelwriter::generateGridLevel(options));
    const CVector centre{38.0f, 10.0f, 20.0f};
    // Both victims lie well within either radius, their boxes 3 units from the centre on either
    // side of the wall at x = 40. Only the room test can tell them apart.
    Target& near = target(CVector{34.0f, 10.0f, 20.0f}, {1.0f, 1.0f, 1.0f});
    Target& across = target(CVector{42.0f, 10.0f, 20.0f}, {1.0f, 1.0f, 1.0f});
    ASSERT_EQ(across.roomCount, 1);
    ASSERT_EQ(across.rooms[0], 1);
    // Radius 30 reaches 30 + max(10, 6) = 40, which is not above the portal distance of 40, so the
    // second room is spared. Radius 35 reaches 35 + max(10, 7) = 45 and gets there.
    const struct {
        float radius;
        bool acrossHurt;
    } rows[] = {
        // reach = radius + max(10, radius x 0.2); the distance must be below it.
        {30.0f, false},
        {35.0f, true},
    };
    for (const auto& row : rows) {
        emptyPools();
        near.taken.clear();
        across.taken.clear();
        explode(centre, row.radius, 500.0f);
        EXPECT_FLOAT_EQ(gPortalSet.rooms[1]->portalDistance, 40.0f);
        EXPECT_EQ(near.taken.size(), 1u) << "radius " << row.radius;
        EXPECT_EQ(across.taken.size(), row.acrossHurt ? 1u : 0u) << "radius " << row.radius;
    }
}

TEST_F(ExplosionTest, AtMost250ActorsAreHurt) {
    // 260 small boxes in a grid of 20 by 13, from -5 to 4.5 in x and -3 to 3 in z around the
    // centre. All are inside the radius of 15, so only the limit can spare the last ten.
    for (int32_t i = 0; i < 260; ++i) {
        const float x = static_cast<float>(i % 20) * 0.5f;
        const float z = static_cast<float>(i / 20) * 0.5f;
        target(kCentre + CVector{x - 5.0f, 0.0f, z - 3.0f}, {0.1f, 0.1f, 0.1f});
    }
    explode(kCentre, 15.0f, 500.0f);
    int32_t hurt = 0;
    for (const auto& actor : actors) {
        // Counts damage records, not actors, so an actor hit twice would also upset the total.
        hurt += static_cast<int32_t>(static_cast<Target*>(actor.get())->taken.size());
    }
    EXPECT_EQ(hurt, 250);
}

TEST_F(ExplosionTest, NoDamagePassWithoutAPositiveRadius) {
    // NaN is neither above nor below zero, so a check for a radius that is zero or less would let
    // it through; it has to fail a check for a positive one.
    const float rows[] = {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()};
    for (const float radius : rows) {
        emptyPools();
        actors.clear();
        blasts().clear();
        // Placed right on the centre, so distance cannot be the reason why it stays unhurt.
        Target& victim = target(kCentre, {1.0f, 1.0f, 1.0f});
        explode(kCentre, radius, 500.0f);
        EXPECT_TRUE(victim.taken.empty()) << "radius " << radius;
        EXPECT_TRUE(blasts().empty()) << "radius " << radius;
        EXPECT_EQ(gDynamicLightCount, 0) << "radius " << radius;
        EXPECT_EQ(CFire::explosions[0].damagePending, 0) << "radius " << radius;
    }
}

TEST_F(ExplosionTest, TheLightShrinksToNothingOverTwoSeconds) {
    // The range starts at twice the radius, 2 x 30 = 60, and falls in a straight line to nothing
    // at 2 seconds: after 0.5 s it is 60 x (1 - 0.5/2) = 45. The last row oversteps the end in a
    // single update.
    const struct {
        float step;
        int32_t updates;
        float radius;
    } rows[] = {
        {0.0f, 1, 60.0f}, {0.5f, 1, 45.0f}, {0.5f, 2, 30.0f}, {0.5f, 3, 15.0f}, {0.5f, 4, 0.0f}, {2.5f, 1, 0.0f},
    };
    for (const auto& row : rows) {
        emptyPools();
        gGame->frameStep = row.step;
        gFire->createExplosion(kCentre, 30.0f, 500.0f, 0.0f, 1, kZero);
        for (int32_t i = 0; i < row.updates; ++i) {
            // Lights pile up over the updates, so the count is cleared to leave only the light of
            // the last one.
            gDynamicLightCount = 0;
            stepExplosions();
        }
        const float seconds = row.step * static_cast<float>(row.updates);
        if (row.radius == 0.0f) {
            EXPECT_EQ(gDynamicLightCount, 0) << seconds << " s";
            // An exact comparison, because a step past the end must stop at zero and not leave a
            // negative intensity.
            EXPECT_EQ(CFire::explosions[0].intensity, 0.0f) << seconds << " s";
            continue;
        }
        ASSERT_EQ(gDynamicLightCount, 1) << seconds << " s";
        EXPECT_NEAR(gDynamicLights[0].range, row.radius, 1e-3f) << seconds << " s";
        EXPECT_EQ(gDynamicLights[0].colour, 0xFF8040u);
        EXPECT_TRUE(vectorNear(gDynamicLights[0].position, kCentre, 0.0f));
    }
}

TEST_F(ExplosionTest, CreatingOneSoundsRumblesAndThrowsFlames) {
    // The main view is 100 units away, inside the reach of 150, so its shake lasts (150 - 100) /
    // 150 x 1.5 = 0.5 s. The second view sits on the centre itself, where it would shake longest,
    // to show that a closed inset window is skipped.
    gCameraViews[0].position[0] = kCentre.x + 100.0f;
    gCameraViews[0].position[1] = kCentre.y;
    gCameraViews[0].position[2] = kCentre.z;
    gCameraViews[1].position[0] = kCentre.x;
    gCameraViews[1].position[1] = kCentre.y;
    gCameraViews[1].position[2] = kCentre.z;
    gFire->createExplosion(kCentre, 30.0f, 500.0f, 0.0f, 0, CVector{1.0f, 0.0f, 0.0f});

    EXPECT_EQ(CFire::explosionCursor, 1);
    const CExplosion& e = CFire::explosions[0];
    EXPECT_TRUE(vectorNear(e.centre, kCentre, 0.0f));
    EXPECT_FLOAT_EQ(e.intensity, 1.0f);
    EXPECT_FLOAT_EQ(e.radius, 30.0f);
    EXPECT_FLOAT_EQ(e.strength, 500.0f);
    ASSERT_EQ(sounds->plays.size(), 1u);
    EXPECT_EQ(sounds->plays[0].sound, "explode?.wav @ 6.0");
    EXPECT_EQ(sounds->plays[0].owner, gFire);
    EXPECT_TRUE(vectorNear(sounds->plays[0].position, kCentre, 0.0f));
    // Felt within 30 x 500 / 100 = 150 units of the eye.
    EXPECT_FLOAT_EQ(gCameraViews[0].shakeSize, 500.0f);
    EXPECT_NEAR(gCameraViews[0].shakeTime, 50.0f / 150.0f * 1.5f, 1e-4f);
    EXPECT_EQ(gCameraViews[1].shakeTime, 0.0f) << "no inset view open";

    ASSERT_EQ(fire.debris.size(), 11u) << "a fireball and ten flames";
    const SDebrisCall& ball = fire.debris[0];
    EXPECT_EQ(ball.type, 10);
    EXPECT_TRUE(vectorNear(ball.position, kCentre, 0.0f));
    EXPECT_TRUE(vectorNear(ball.velocity, CVector{0.0f, 30.0f, 0.0f}, kTol));
    EXPECT_FLOAT_EQ(ball.size, 3.0f);
    EXPECT_FLOAT_EQ(ball.life, 1.25f);
    for (size_t i = 1; i < fire.debris.size(); ++i) {
        const SDebrisCall& flame = fire.debris[i];
        // The flames stand evenly around a circle, a tenth of a turn apart and starting at 1
        // radian. With that start neither the sine nor the cosine of any of the ten angles is
        // zero, so the divisions below hold.
        const float a = 1.0f + static_cast<float>(i - 1) * kTwoPi / 10.0f;
        EXPECT_EQ(flame.type, 10);
        EXPECT_TRUE(vectorNear(flame.position, kCentre + CVector{0.0f, 1.0f, 0.0f}, 0.0f));
        EXPECT_FLOAT_EQ(flame.size, 500.0f * 0.00275f);
        EXPECT_GE(flame.life, 2.0f);
        EXPECT_LE(flame.life, 3.25f);
        // Sideways at 0.25..0.35 (x) and 0.25..0.55 (z) of 30 along the flame's angle, up 0.55..5 of 7.5.
        EXPECT_NEAR(flame.velocity.x / (std::sin(a) * 30.0f), 0.30f, 0.05f + 1e-4f) << "flame " << i;
        EXPECT_NEAR(flame.velocity.z / (std::cos(a) * 30.0f), 0.40f, 0.15f + 1e-4f) << "flame " << i;
        // The upward speed lies between 0.55 x 7.5 = 4.125 and 5 x 7.5 = 37.5, with a small margin
        // for rounding.
        EXPECT_GE(flame.velocity.y, 0.55f * 7.5f - 1e-4f);
        EXPECT_LE(flame.velocity.y, 5.0f * 7.5f + 1e-4f);
    }
    for (const SDebrisCall& d : fire.debris) {
        EXPECT_EQ(d.trailFlag, 1);
        EXPECT_EQ(d.colour, 0xFF808080u);
        EXPECT_EQ(d.reverseFlag, 0);
    }
}

TEST_F(ExplosionTest, WithoutDebrisOnlyTheFlamesAreMissing) {
    // With the inset window open the second view is drawn too and must shake like the main one.
    gGame->insetWindowOpen = 1;
    for (SGameCameraView& view : gCameraViews) {
        view.position[0] = kCentre.x;
        view.position[1] = kCentre.y;
        view.position[2] = kCentre.z;
    }
    Target& victim = target(kCentre + CVector{3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    gFire->createExplosion(kCentre, 15.0f, 500.0f, 0.0f, 1, kZero);
    EXPECT_TRUE(fire.debris.empty());
    EXPECT_EQ(sounds->plays.size(), 1u);
    for (const SGameCameraView& view : gCameraViews) {
        EXPECT_FLOAT_EQ(view.shakeSize, 500.0f) << "every drawn view rumbles";
    }
    // Damage and light do not depend on the flames, so both must still arrive with the update.
    stepExplosions();
    EXPECT_EQ(victim.taken.size(), 1u);
    EXPECT_EQ(gDynamicLightCount, 1);
}

TEST_F(ExplosionTest, MissilesExplodeThroughThePools) {
    // Straight ahead of the shot, with its near face at z = 43, so the missile flies 13 units from
    // z = 30 before it hits.
    Target& victim = target(CVector{16.0f, 5.0f, 44.0f}, {1.0f, 1.0f, 1.0f});
    SDamageInfo hit = shot(kWeaponMissile);
    gFire->createBullet(CVector{16.0f, 5.0f, 30.0f}, CVector{0.0f, 0.0f, 1.0f}, hit);
    ASSERT_TRUE(flyOut());
    ASSERT_EQ(fire.explosions.size(), 1u);
    EXPECT_EQ(victim.taken.size(), 1u) << "the missile's bullet record";
    // The flight does not run the damage pass of the explosion, so the direct hit and the blast
    // arrive as two records in a fixed order.
    stepExplosions();
    ASSERT_EQ(victim.taken.size(), 2u) << "then the blast";
    EXPECT_EQ(victim.taken[1].damageType, 111);
    EXPECT_EQ(sounds->plays.back().sound, "explode?.wav @ 6.0");
}

}  // namespace

namespace {

float randomValue(const float lo, const float hi) {
    // One draw in twenty is not a number.
    return randomNumber() % 20 == 0 ? std::numeric_limits<float>::quiet_NaN() : randomFloat(lo, hi);
}

TEST_F(ExplosionTest, RandomShotsAndBlastsKeepThePoolsSound) {
    target(kCentre, {1.0f, 1.0f, 1.0f});
    seedRandom(66);
    for (int32_t frame = 0; frame < 300; ++frame) {
        for (int32_t i = 0; i < 3; ++i) {
            const CVector from{randomValue(-100.0f, 164.0f), randomValue(-10.0f, 40.0f), randomValue(-100.0f, 164.0f)};
            CVector direction{randomValue(-1.0f, 1.0f), randomValue(-1.0f, 1.0f), randomValue(-1.0f, 1.0f)};
            // One shot in ten has no direction at all, a case the random components would hardly
            // ever produce together.
            if (randomNumber() % 10 == 0) {
                direction = kZero;
            }
            const int32_t kinds[] = {0, kWeaponMissile, kWeaponFastBullet};
            gFire->createBullet(from, direction, shot(kinds[randomNumber() % 3], nullptr,
                                                      static_cast<uint8_t>(randomNumber() % 2)));
        }
        if (frame % 7 == 0) {
            gFire->createExplosion(kCentre + CVector{randomValue(-20.0f, 20.0f), 0.0f, 0.0f},
                                   randomValue(-10.0f, 60.0f), randomValue(-500.0f, 1e6f), 0.0f, randomNumber() % 2,
                                   kZero);
        }
        stepBullets();
        stepExplosions();
        // The cursors index the next slot to fill, so they must wrap before the size of the pool
        // and may never equal it.
        ASSERT_GE(CFire::bulletCursor, 0);
        ASSERT_LT(CFire::bulletCursor, kMaxBullets);
        ASSERT_GE(CFire::explosionCursor, 0);
        ASSERT_LT(CFire::explosionCursor, kMaxExplosions);
        ASSERT_GE(CFire::ricochetCursor, 0);
        ASSERT_LT(CFire::ricochetCursor, kFireSoundSlots);
    }
    EXPECT_TRUE(flyOut(400)) << "every bullet ends, whatever it was fired with";
    for (const auto& actor : actors) {
        for (const SDamageInfo& d : static_cast<Target*>(actor.get())->taken) {
            if (d.damageType == 111) {
                // A single comparison covers both cases, since NaN >= 0 is false.
                EXPECT_TRUE(d.amount >= 0.0f) << "a blast never heals, nor deals a value that is not a number";
            }
        }
    }
}

}  // namespace
