// Bullets and missiles: firing, hits along the path, missile flight, explosions and impacts.
#include "tests/core/effects/FireScene.h"
#include "Mini3DDefaults.h"
#include "PlayableSamples.h"
#include "TestModels.h"
#include "TestRenderers.h"
#include "core/anim/CKeyFramedModelInstance.h"
#include "core/world/groundType.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "renderers/null/vyxnull.h"
#include "sound/SfxOptions.h"
#include "sound/sndmain.h"
#include "support/fatal.h"
#include "tools/models/modelwriter.h"
#include "wincore/rendererBinding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <new>

using firescene::SDebrisCall;
using firescene::Target;

namespace {

// World-unit tolerance for positions and directions that the flight or rotation code has computed.
// Values that must be handed through untouched are compared with a tolerance of zero instead.
constexpr float kTol = 1e-3f;
// Both directions have length one and run along z, so a distance flown can be read straight off
// the z coordinate: 40 units forward from z 10 is the wall at z 50.
const CVector kForward{0.0f, 0.0f, 1.0f};
const CVector kBackward{0.0f, 0.0f, -1.0f};
// In front of the metal half of the wall, and in front of the marked concrete half.
const CVector kMetalLane{16.0f, 5.0f, 10.0f};
// Same height and depth as the metal lane; only x differs, so a changed result between the two
// lanes comes from the wall's surface and not from the distance.
const CVector kMarkedLane{48.0f, 5.0f, 10.0f};

using BulletTest = FireScene;

// createBullet works out the whole path at once: where the line meets the level, the normal and
// ground type there, and whether a hole may be left. Actors play no part yet. The backward row's
// line runs straight through the heroine at z -30, and its end is still z -990, the full 1000
// units from z 10, with a normal facing back along the flight.
TEST_F(BulletTest, FiringSettlesTheEndAgainstTheLevelAndTheSpeed) {
    Target& heroine = target(CVector{16.0f, 5.0f, -30.0f});
    const struct {
        const char* what;
        CVector from;
        CVector direction;
        int32_t kind;
        bool byHeroine;
        CVector end;
        CVector normal;
        int32_t ground;
        uint8_t hole;
        float speed;
        float growth;
    } rows[] = {
        {"ordinary bullet at the metal", kMetalLane, kForward, 0, false, {16, 5, 50}, kBackward, GROUND_METAL, 1,
         100.0f, 0.0f},
        {"fast bullet at the marked concrete", kMarkedLane, kForward, kWeaponFastBullet, false, {48, 5, 50},
         kBackward, GROUND_CONCRETE, 0, 300.0f, 0.0f},
        {"the heroine's bullet", kMetalLane, kForward, 3, true, {16, 5, 50}, kBackward, GROUND_METAL, 1, 150.0f, 0.0f},
        {"the heroine's missile", kMetalLane, kForward, kWeaponMissile, true, {16, 5, 50}, kBackward, GROUND_METAL, 1,
         11.25f, 1.25f},
        {"nothing within 1000", kMetalLane, kBackward, 0, false, {16, 5, -990}, kForward, GROUND_MUD, 0, 100.0f, 0.0f},
    };
    for (const auto& row : rows) {
        // Every check below reads slot 0, so each row needs empty slots: the new bullet then lands
        // in slot 0 and the cursor moves on to 1. The light count of 1 likewise allows no light
        // left from the row before.
        emptyPools();
        gHeroes[0] = &heroine;
        SDamageInfo hit = shot(row.kind, row.byHeroine ? &heroine : nullptr);
        // Mud is neither of the wall's ground types, so it can survive only where no surface was
        // met. That is the last row; in the others metal or concrete replaces it.
        hit.hitMaterial = GROUND_MUD;
        // A point on neither lane, so a record that kept the caller's position could not pass the
        // origin check below.
        hit.position = CVector{7.0f, 7.0f, 7.0f};
        gFire->createBullet(row.from, row.direction, hit);

        const CBullet& b = CFire::bullets[0];
        EXPECT_EQ(CFire::bulletCursor, 1) << row.what;
        EXPECT_EQ(b.active, 1) << row.what;
        EXPECT_TRUE(vectorNear(b.position, row.from, kTol)) << row.what;
        EXPECT_TRUE(vectorNear(b.start, row.from, kTol)) << row.what;
        EXPECT_TRUE(vectorNear(b.endPoint, row.end, kTol)) << row.what;
        EXPECT_TRUE(vectorNear(b.endNormal, row.normal, kTol)) << row.what;
        EXPECT_EQ(b.hit.hitMaterial, row.ground) << row.what << ": the end surface's ground type, else the record's";
        EXPECT_EQ(b.bulletHole, row.hole) << row.what << ": faces flagged 0x800 take no bullet hole";
        EXPECT_FLOAT_EQ(b.speed, row.speed) << row.what;
        EXPECT_FLOAT_EQ(b.speedGrowth, row.growth) << row.what;
        EXPECT_EQ(b.shooter.get(), row.byHeroine ? &heroine : nullptr) << row.what;
        EXPECT_EQ(b.hit.serial, hit.serial) << row.what;
        EXPECT_TRUE(vectorNear(b.hit.position, row.from, kTol)) << row.what << ": the origin is the firing point";
        ASSERT_EQ(gDynamicLightCount, 1) << row.what;
        EXPECT_TRUE(vectorNear(gDynamicLights[0].position, row.from, kTol)) << row.what;
        EXPECT_FLOAT_EQ(gDynamicLights[0].range, 10.0f) << row.what;
        EXPECT_EQ(gDynamicLights[0].colour, 0xFF8040u) << row.what;
    }
    // Firing alone hurts nobody, not even an actor standing on the line. Damage is dealt only as
    // the bullet is stepped.
    EXPECT_TRUE(heroine.taken.empty());
}

// A shooter destroyed while its bullet flies is forgotten, also when a new actor is built where it
// was: that actor is hit like any other, and its hit names no owner.
TEST_F(BulletTest, AShooterDestroyedInFlightIsForgotten) {
    // Raw storage lets a second actor be built at exactly the first one's address. A bullet that
    // merely remembered the address would then take the newcomer for its shooter and pass through
    // it.
    alignas(firescene::Target) unsigned char storage[sizeof(firescene::Target)];
    const auto build = [&storage](const CVector& at) {
        // Placement new brings no automatic destruction, so each actor built here must be unlinked
        // from the world and then have its destructor called by hand, in that order, before the
        // storage is used again or goes out of scope.
        firescene::Target* const t = new (storage) firescene::Target;
        t->position = at;
        t->box = {{-1.0f, -3.0f, -1.0f}, {1.0f, 3.0f, 1.0f}};
        t->applyOrientation();
        t->linkIntoWorld();
        return t;
    };
    firescene::Target* const shooter = build(kMetalLane);
    gFire->createBullet(kMetalLane, kForward, shot(0, shooter));
    shooter->unlinkFromWorld();
    shooter->~Target();
    firescene::Target* const stranger = build(CVector{16.0f, 5.0f, 20.0f});
    // The whole case rests on the two addresses being equal; with different ones the test would
    // prove nothing.
    ASSERT_EQ(static_cast<void*>(stranger), static_cast<void*>(storage));
    // The result is kept and asserted only after the clean-up. A failing ASSERT returns from the
    // test at once, which would leave the world linked to an actor whose stack storage is gone.
    const bool ended = flyOut();
    // Copied because the recorded hits are destroyed together with the actor.
    const std::vector<SDamageInfo> taken = stranger->taken;
    stranger->unlinkFromWorld();
    stranger->~Target();
    ASSERT_TRUE(ended);
    // One hit shows that the stranger did not inherit the shooter's immunity to its own bullet.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].owner, nullptr);
}

// So is a gun destroyed while its bullet flies: the hits name no source, not the actor built where
// the gun was.
TEST_F(BulletTest, AGunDestroyedInFlightIsNamedAsNoSource) {
    Target& shooter = target(CVector{16.0f, 5.0f, -30.0f});
    Target& victim = target(CVector{16.0f, 5.0f, 20.0f});
    alignas(firescene::Target) unsigned char storage[sizeof(firescene::Target)];
    // Beside the line of fire, so that neither is hit.
    const auto build = [&storage]() {
        firescene::Target* const t = new (storage) firescene::Target;
        t->position = CVector{40.0f, 5.0f, 0.0f};
        t->box = {{-1.0f, -3.0f, -1.0f}, {1.0f, 3.0f, 1.0f}};
        t->applyOrientation();
        t->linkIntoWorld();
        return t;
    };
    // The first pass is the control: with the gun kept, the hit must name it. Without that pass, a
    // bullet that never passed on its source would satisfy the destroyed case too.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "the gun destroyed" : "the gun kept");
        emptyPools();
        // The victim outlives both passes, so the hit of the first would otherwise be counted in
        // the second.
        victim.taken.clear();
        firescene::Target* gun = build();
        SDamageInfo hit = shot(0, &shooter);
        hit.source = gun;
        gFire->createBullet(kMetalLane, kForward, hit);
        if (destroyed) {
            gun->unlinkFromWorld();
            gun->~Target();
            // Rebuilt in the same storage, the new gun has the old one's address, so comparing
            // addresses alone could not tell them apart.
            gun = build();
        }
        const bool ended = flyOut();
        // After the destructor runs below, this pointer is only compared and never followed.
        const CBraskActor* const expected = destroyed ? nullptr : gun;
        gun->unlinkFromWorld();
        gun->~Target();
        ASSERT_TRUE(ended);
        ASSERT_EQ(victim.taken.size(), 1u);
        EXPECT_EQ(victim.taken[0].source, expected);
        // Losing the gun must not cost the hit its owner; the two references are dropped
        // independently.
        EXPECT_EQ(victim.taken[0].owner, &shooter);
    }
}

// Without the stop flag a bullet passes through actors, damaging them on the way, and leaves its
// impact only where the path settled at firing ends. The targets stand at z 20 and 35, the wall at
// z 50, so a single flight covers both rules.
TEST_F(BulletTest, BulletsDamageEachTargetOnceAndEndAtTheWall) {
    // The shooter stands on the line of fire; it is never hit by its own bullet.
    Target& shooter = target(kMetalLane);
    Target& first = target(CVector{16.0f, 5.0f, 20.0f});
    // The quarter turn makes this target's own axes differ from the world's. A hit point stored in
    // world axes would pass on the unturned first target but fail here.
    Target& second = target(CVector{16.0f, 5.0f, 35.0f}, CVector{1.0f, 3.0f, 1.0f}, 1.5707964f);
    const SDamageInfo hit = shot(0, &shooter);
    gFire->createBullet(kMetalLane, kForward, hit);
    ASSERT_TRUE(flyOut());

    EXPECT_TRUE(shooter.calls.empty());
    for (const Target* t : {&first, &second}) {
        ASSERT_EQ(t->taken.size(), 1u) << "each target once";
        // calls can hold more entries than taken. A bullet may report the same target in
        // consecutive frames, and the shared serial is what lets the target count those reports as
        // one hit.
        for (const SDamageInfo& call : t->calls) {
            EXPECT_EQ(call.serial, hit.serial) << "a bullet touching a target in two frames repeats its serial";
        }
        EXPECT_EQ(t->taken[0].serial, hit.serial);
        EXPECT_EQ(t->taken[0].damageType, kDamageBullet);
        EXPECT_FLOAT_EQ(t->taken[0].amount, 12.0f);
        EXPECT_EQ(t->taken[0].owner, &shooter);
        CVector world;
        // Taken back to world space, the points lie one unit in front of the target centres: z 19
        // for the first and z 34 for the second.
        t->localToWorld(world, t->taken[0].hitPoint);
        EXPECT_TRUE(vectorNear(world, t->position + CVector{0.0f, 0.0f, -1.0f}, kTol))
            << "the hit point on the near face, in the target's own frame";
    }

    // The slot keeps its last values after the bullet ends, so the final position can still be
    // read: exactly on the wall, not a frame's travel short of it or beyond it.
    const CBullet& b = CFire::bullets[0];
    EXPECT_EQ(b.active, 0);
    EXPECT_TRUE(vectorNear(b.position, CVector{16.0f, 5.0f, 50.0f}, kTol));
    ASSERT_EQ(fire.debris.size(), 2u) << "two metal sparks";
    for (const SDebrisCall& d : fire.debris) {
        EXPECT_EQ(d.type, 13);
        EXPECT_TRUE(vectorNear(d.position, b.endPoint, kTol));
        EXPECT_FLOAT_EQ(d.size, 0.03f);
        EXPECT_EQ(d.trailFlag, 1);
        EXPECT_FLOAT_EQ(d.life, 1.0f);
        EXPECT_EQ(d.colour, 0xFFFFE6BEu);
    }
    ASSERT_EQ(gore.splats.size(), 1u);
    EXPECT_EQ(gore.splats[0].kind, 3);
    EXPECT_TRUE(vectorNear(gore.splats[0].point, b.endPoint, kTol));
    EXPECT_TRUE(vectorNear(gore.splats[0].normal, kBackward, kTol));
    EXPECT_TRUE(fire.explosions.empty());
}

// With the flag set, the first actor struck becomes the end of the flight, and the debris follows
// that actor's ground type instead of the wall's. Flesh and blood are the exception: as impact
// ground types they give debris of type 7, but an actor made of them gives none.
TEST_F(BulletTest, TheStopFlagEndsABulletAtTheFirstActorItHits) {
    const struct {
        const char* what;
        int32_t ground;
        int32_t debris;
        int32_t type;
    } rows[] = {
        {"metal", GROUND_METAL, 2, 13},
        {"dirt", GROUND_DIRT, 1, 11},
        {"flesh: no impact at the actor", GROUND_FLESH, 0, 0},
        {"blood: no impact at the actor", GROUND_BLOOD, 0, 0},
    };
    for (const auto& row : rows) {
        emptyPools();
        // The targets of the previous row stand in the same places and would take the bullet
        // first.
        actors.clear();
        fire.debris.clear();
        gore.splats.clear();
        Target& shooter = target(kMetalLane);
        Target& first = target(CVector{16.0f, 5.0f, 20.0f});
        Target& second = target(CVector{16.0f, 5.0f, 35.0f});
        first.ground = row.ground;
        gFire->createBullet(kMetalLane, kForward, shot(0, &shooter, 1));
        ASSERT_TRUE(flyOut()) << row.what;

        EXPECT_TRUE(shooter.calls.empty()) << row.what << ": the shooter never stops its own bullet";
        EXPECT_EQ(first.calls.size(), 1u) << row.what;
        EXPECT_TRUE(second.calls.empty()) << row.what;
        ASSERT_EQ(static_cast<int32_t>(fire.debris.size()), row.debris) << row.what;
        for (const SDebrisCall& d : fire.debris) {
            EXPECT_EQ(d.type, row.type) << row.what;
            // The near face of the first target: its centre at z 20 less its half depth of 1.
            EXPECT_TRUE(vectorNear(d.position, CVector{16.0f, 5.0f, 19.0f}, kTol)) << row.what;
        }
        EXPECT_TRUE(gore.splats.empty()) << row.what << ": no bullet hole at an actor, nor at the wall behind it";
    }
}

// The cap applies to a single frame's sweep and takes the nearest actors first. An actor left out
// is not made up for later, because the next sweep starts where this one ended.
TEST_F(BulletTest, AFrameSweepDamagesAtMostFiveActors) {
    // A fast bullet flies 10 units a frame; six thin targets stand within the first frame's flight.
    std::vector<Target*> row;
    for (int32_t i = 0; i < 6; ++i) {
        // The centres run from z 11.5 to z 19 in steps of 1.5. The sixth spans z 18.75 to 19.25,
        // inside the first sweep from z 10 to z 20, so only the cap can spare it.
        row.push_back(&target(CVector{16.0f, 5.0f, 11.5f + 1.5f * static_cast<float>(i)}, {1.0f, 3.0f, 0.25f}));
    }
    gFire->createBullet(kMetalLane, kForward, shot(kWeaponFastBullet));
    stepBullets();
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(row[i]->taken.size(), i < 5 ? 1u : 0u) << "target " << i;
    }
    ASSERT_TRUE(flyOut());
    EXPECT_TRUE(row[5]->calls.empty()) << "the bullet has passed it";
    EXPECT_EQ(fire.countDebris(13), 2) << "a bullet without the stop flag ends only at the level";
}

// The speed gains growth times step each frame, and the growth itself is multiplied by 1.25 per
// frame, not per second. The same half second therefore gives a higher speed when cut into more
// frames.
TEST_F(BulletTest, MissileSpeedGrowsEveryFrameUpToTheCap) {
    Target& heroine = target(CVector{16.0f, 5.0f, -30.0f}, {0.5f, 0.5f, 0.5f});
    gHeroes[0] = &heroine;
    const struct {
        float step;
        float firstSpeed;
    } rows[] = {
        // 11.25 + 1.25 x 1.25 x dt
        {1.0f / 30.0f, 11.25f + 1.5625f / 30.0f},
        {1.0f / 60.0f, 11.25f + 1.5625f / 60.0f},
    };
    float halfSecond[2] = {};
    for (int32_t r = 0; r < 2; ++r) {
        emptyPools();
        gGame->frameStep = rows[r].step;
        // Fired away from the wall for a flight of about 1000 units, since the 40 units to the
        // wall would be too short to check the cap. The path crosses the heroine, who as the
        // shooter is not hit.
        gFire->createBullet(kMetalLane, kBackward, shot(kWeaponMissile, &heroine));
        CBullet& b = CFire::bullets[0];
        stepBullets();
        EXPECT_NEAR(b.speed, rows[r].firstSpeed, 1e-4f);
        float previous = b.speed;
        // Half a second is 15 frames at the first step and 30 at the second. Rounding matters
        // because the division may come out just under the whole number, and a plain cast would
        // then lose a frame.
        const int32_t frames = static_cast<int32_t>(std::lround(0.5f / rows[r].step));
        // Starts at 1 because the frame stepped above already counts towards the half second.
        for (int32_t f = 1; f < frames; ++f) {
            stepBullets();
            EXPECT_GE(b.speed, previous);
            EXPECT_LE(b.speed, 125.0f);
            previous = b.speed;
        }
        halfSecond[r] = b.speed;
        // The limit keeps a missile that never ends from hanging the test. At 125 units a second,
        // 1000 units take 480 frames of 1/60 second, so 600 leaves room for the slow start.
        for (int32_t f = 0; f < 600 && b.active != 0; ++f) {
            stepBullets();
        }
        EXPECT_FLOAT_EQ(b.speed, 125.0f) << "never above the cap";
        // Multiplied by 1.25 every frame without end, the growth would leave the range of a float
        // after roughly 400 frames, and the flight at 60 frames a second lasts longer than that.
        EXPECT_TRUE(std::isfinite(b.speedGrowth)) << "the growth stops at the cap";
    }
    EXPECT_GT(halfSecond[1], halfSecond[0]) << "the growth is per frame, so more frames fly faster";
}

// A zero step must freeze the growth as well as the position. Otherwise 1000 idle frames would
// drive the growth to infinity, and infinity times a zero step is not a number, which would spoil
// the speed for good.
TEST_F(BulletTest, AStoppedClockMovesNoMissile) {
    gFire->createBullet(kMetalLane, kBackward, shot(kWeaponMissile));
    CBullet& b = CFire::bullets[0];
    gGame->frameStep = 0.0f;
    for (int32_t f = 0; f < 1000; ++f) {
        stepBullets();
    }
    EXPECT_EQ(b.active, 1);
    // Zero tolerance: the missile may not creep at all.
    EXPECT_TRUE(vectorNear(b.position, kMetalLane, 0.0f));
    EXPECT_TRUE(std::isfinite(b.speed));
    gGame->frameStep = kStep;
    ASSERT_TRUE(flyOut());
    ASSERT_EQ(fire.explosions.size(), 1u);
    // Having met nothing, the missile still explodes at the end of its range: z 10 less 1000 is
    // -990, and the explosion comes two units before that.
    EXPECT_TRUE(vectorNear(fire.explosions[0].position, CVector{16.0f, 5.0f, -988.0f}, kTol));
}

// The explosion is pulled back along the flight from whatever was struck, level or actor: the wall
// at z 50 gives 48, and a target centred at z 30 with a half depth of 1 gives 29 and then 27.
TEST_F(BulletTest, MissilesExplodeTwoUnitsShortOfWhatTheyHit) {
    const struct {
        const char* what;
        bool withTarget;
        float explodeAtZ;
    } rows[] = {
        {"the wall at z 50", false, 48.0f},
        {"a target whose near face is at z 29", true, 27.0f},
    };
    for (const auto& row : rows) {
        emptyPools();
        actors.clear();
        fire.debris.clear();
        fire.explosions.clear();
        gore.splats.clear();
        Target* struck = row.withTarget ? &target(CVector{16.0f, 5.0f, 30.0f}) : nullptr;
        // The guns set the stop flag for missiles.
        gFire->createBullet(kMetalLane, kForward, shot(kWeaponMissile, nullptr, 1));
        ASSERT_TRUE(flyOut()) << row.what;

        ASSERT_EQ(fire.explosions.size(), 1u) << row.what;
        EXPECT_TRUE(vectorNear(fire.explosions[0].position, CVector{16.0f, 5.0f, row.explodeAtZ}, kTol)) << row.what;
        EXPECT_FLOAT_EQ(fire.explosions[0].radius, 30.0f);
        EXPECT_FLOAT_EQ(fire.explosions[0].strength, 500.0f);
        EXPECT_EQ(fire.explosions[0].noDebris, 0);
        EXPECT_EQ(fire.countDebris(13), 0) << row.what << ": a missile leaves no impact";
        EXPECT_TRUE(gore.splats.empty()) << row.what;
        if (struck != nullptr) {
            // The direct hit is dealt once, even though the missile ends at the actor.
            EXPECT_EQ(struck->taken.size(), 1u) << row.what;
        }
    }
}

// Each step adds two pieces of debris in a fixed order, the puff first and the smoke second, plus
// one light. The checks below rely on that order.
TEST_F(BulletTest, MissilesTrailSmokeAndLight) {
    gFire->createBullet(kMetalLane, kForward, shot(kWeaponMissile));
    CBullet& b = CFire::bullets[0];
    // createBullet has already added its own light of range 10 at the firing point. Clearing the
    // count leaves only the light the flying missile adds.
    gDynamicLightCount = 0;
    stepBullets();
    ASSERT_EQ(fire.debris.size(), 2u);
    const SDebrisCall& puff = fire.debris[0];
    const SDebrisCall& smoke = fire.debris[1];
    EXPECT_EQ(puff.type, 21);
    EXPECT_TRUE(vectorNear(puff.position, kMetalLane, kTol)) << "made before the move";
    // The puff is thrown backwards by one frame's travel. The speed read here is the one after the
    // step, so the growth must be applied before the puff is made, even though the move comes
    // after it.
    EXPECT_TRUE(vectorNear(puff.velocity, CVector{0.0f, 0.0f, -b.speed * kStep}, 1e-4f));
    EXPECT_FLOAT_EQ(puff.size, 0.35f);
    EXPECT_FLOAT_EQ(puff.life, 0.55f);
    EXPECT_EQ(smoke.type, 22);
    EXPECT_TRUE(vectorNear(smoke.velocity, CVector{0.0f, 0.0f, 0.0f}, 0.0f));
    EXPECT_FLOAT_EQ(smoke.size, b.speed * 0.05f);
    EXPECT_FLOAT_EQ(smoke.life, 5.0f);
    for (const SDebrisCall& d : fire.debris) {
        EXPECT_EQ(d.trailFlag, 0);
        EXPECT_EQ(d.colour, 0xFFFFFFFFu);
        EXPECT_EQ(d.reverseFlag, 0);
    }
    ASSERT_EQ(gDynamicLightCount, 1);
    EXPECT_FLOAT_EQ(gDynamicLights[0].range, 22.0f);
    EXPECT_EQ(gDynamicLights[0].colour, 0xFF8040u);
    stepBullets();
    EXPECT_EQ(fire.debris.size(), 4u) << "a puff and a smoke cloud every frame";
}

// A missile owns one looping sound for its whole flight: started in the first step, updated in
// place while it plays, and stopped when the missile ends.
TEST_F(BulletTest, TheRocketLoopFollowsTheMissileAndStopsAtItsEnd) {
    // The recorder that the other tests read through sounds->plays goes first, so that the handle
    // obtained here belongs to a sample that can be queried for its options and state.
    sounds.reset();
    loadPlayableSamples(folder, {"rocket-loop"});
    gFire->createBullet(kMetalLane, kForward, shot(kWeaponMissile));
    CBullet& b = CFire::bullets[0];
    stepBullets();
    const int32_t loop = b.soundHandle;
    EXPECT_EQ(playingSampleName(loop), "rocket-loop");
    stepBullets();
    EXPECT_EQ(b.soundHandle, loop) << "a playing loop is moved, not restarted";
    SfxOptions options;
    ASSERT_EQ(getSfxOptions(static_cast<uint32_t>(loop), &options), 1);
    // The loop is given the missile's velocity in units per second, so along this lane its z part
    // equals the speed.
    EXPECT_NEAR(options.vel[2], b.speed, 1e-3f);
    ASSERT_TRUE(flyOut());
    EXPECT_EQ(isSfxPlaying(static_cast<uint32_t>(loop)), 0);
    unloadPlayableSamples();
}

// Three handles are shared by all bullets, and a slot is free when the sound it names no longer
// plays. A bullet finding no free slot stays silent instead of cutting off another. It also starts
// nothing while the handle in its own slot still plays.
TEST_F(BulletTest, FlyBySoundsTakeTheFirstFreeSlot) {
    const struct {
        const char* what;
        bool near;
        bool playing[3];
        bool ownPlaying;
        int32_t slot;
    } rows[] = {
        {"all free", true, {false, false, false}, false, 0},
        {"the first busy", true, {true, false, false}, false, 1},
        {"only the last free", true, {true, true, false}, false, 2},
        {"all three busy: silent", true, {true, true, true}, false, -1},
        {"far from the listener", false, {false, false, false}, false, -1},
        {"its own sound still playing", true, {false, false, false}, true, -1},
    };
    for (const auto& row : rows) {
        emptyPools();
        sounds->plays.clear();
        sounds->playing.clear();
        sounds->nearListener = row.near;
        for (int32_t i = 0; i < 3; ++i) {
            // Stand-alone handles that count as playing only if they are put in the playing set,
            // so each row decides which slots are busy.
            CFire::flyBySounds[i] = 100 + i;
            if (row.playing[i]) {
                sounds->playing.insert(100 + i);
            }
        }
        // Written before firing, because slot 0 is the one the next bullet takes. The last row
        // works only as long as createBullet leaves the handle of a previous sound in place.
        CFire::bullets[0].soundHandle = row.ownPlaying ? 200 : 0;
        if (row.ownPlaying) {
            sounds->playing.insert(200);
        }
        gFire->createBullet(kMetalLane, kForward, shot(0));
        CBullet& b = CFire::bullets[0];
        stepBullets();
        if (row.slot < 0) {
            EXPECT_TRUE(sounds->plays.empty()) << row.what;
            continue;
        }
        ASSERT_EQ(sounds->plays.size(), 1u) << row.what;
        EXPECT_EQ(sounds->plays[0].sound, "bullet-by?.wav");
        EXPECT_EQ(sounds->plays[0].owner, &b);
        EXPECT_TRUE(vectorNear(sounds->plays[0].position, kMetalLane, kTol));
        // The handle is stored twice: in the shared slot, to mark it busy, and in the bullet,
        // which uses it to stop the sound at the end of its flight.
        EXPECT_EQ(CFire::flyBySounds[row.slot], sounds->plays[0].handle) << row.what;
        EXPECT_EQ(b.soundHandle, sounds->plays[0].handle) << row.what;
        ASSERT_TRUE(flyOut());
        EXPECT_THAT(sounds->killed, ::testing::Contains(sounds->plays[0].handle)) << "stopped where the bullet ends";
    }
}

// The bullet-hole flag, debris and ricochets of an impact by ground type.
class ImpactTest : public FireScene {
protected:
    void TearDown() override {
        // Repeated here because a failed ASSERT leaves the test before it closes the log itself.
        setDebugLogFile(nullptr);
        FireScene::TearDown();
    }
};

// The ground type alone decides the debris, while the hole depends only on the flag passed in.
// Values without a case, such as 25 and -1, must pass through harmlessly: no debris, but still a
// hole.
TEST_F(ImpactTest, DebrisByGroundType) {
    const struct {
        int32_t ground;
        int32_t count;
        int32_t type;
        float size;
        int32_t trail;
        float life;
        uint32_t colour;
    } rows[] = {
        {GROUND_DEFAULT, 0, 0, 0, 0, 0, 0},
        {GROUND_NONE, 0, 0, 0, 0, 0, 0},
        {GROUND_CONCRETE, 2, 13, 0.03f, 1, 1.0f, 0xFFFFE6BE},
        {GROUND_DIRT, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_GRASS, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_METAL, 2, 13, 0.03f, 1, 1.0f, 0xFFFFE6BE},
        {GROUND_WATER, 1, 17, 1.0f, 0, 3.0f, 0xFFFFFFFF},
        {GROUND_WOOD, 0, 0, 0, 0, 0, 0},
        {GROUND_MARBLE, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_MUD, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_CARPET, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_BLOOD, 1, 7, 1.0f, 0, 0.6f, 0xFFFFE6BE},
        {GROUND_GLASS, 0, 0, 0, 0, 0, 0},
        {GROUND_GRAVEL, 1, 17, 10.0f, 0, 5.0f, 0xFF828282},
        {GROUND_LEAVES, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_BRICK, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_FLESH, 1, 7, 1.0f, 0, 0.6f, 0xFFFFE6BE},
        {GROUND_SNOW, 1, 11, 1.0f, 0, 0.5f, 0xFFFFE6BE},
        {GROUND_RAIL, 0, 0, 0, 0, 0, 0},
        {25, 0, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0, 0},
    };
    setDebugLogFile("debug.txt");
    const CVector point{10.0f, 2.0f, 3.0f};
    // Raised by 10 units, this normal becomes (0, 10, -1), whose length is about 10.05. Every
    // piece of debris must leave at that speed, whatever its random direction.
    const CVector normal{0.0f, 0.0f, -1.0f};
    for (const auto& row : rows) {
        fire.debris.clear();
        gore.splats.clear();
        createBulletImpact(point, normal, row.ground, 1);
        ASSERT_EQ(static_cast<int32_t>(fire.debris.size()), row.count) << "ground type " << row.ground;
        for (const SDebrisCall& d : fire.debris) {
            EXPECT_EQ(d.type, row.type) << "ground type " << row.ground;
            EXPECT_FLOAT_EQ(d.size, row.size) << "ground type " << row.ground;
            EXPECT_EQ(d.trailFlag, row.trail) << "ground type " << row.ground;
            EXPECT_FLOAT_EQ(d.life, row.life) << "ground type " << row.ground;
            EXPECT_EQ(d.colour, row.colour) << "ground type " << row.ground;
            EXPECT_EQ(d.reverseFlag, 0);
            EXPECT_TRUE(vectorNear(d.position, point, 0.0f));
            // Thrown within 120 degrees of the normal raised by 10 units: mostly upwards, at that speed.
            EXPECT_NEAR(d.velocity.length(), (normal + CVector{0.0f, 10.0f, 0.0f}).length(), 1e-3f);
        }
        if (row.count == 2) {
            EXPECT_FALSE(vectorNear(fire.debris[0].velocity, fire.debris[1].velocity, 1e-4f))
                << "the second spark flies its own way";
        }
        ASSERT_EQ(gore.splats.size(), 1u) << "the bullet hole comes whatever the ground type " << row.ground;
        EXPECT_EQ(gore.splats[0].kind, 3);
    }
    fire.debris.clear();
    gore.splats.clear();
    createBulletImpact(point, normal, GROUND_METAL, 0);
    EXPECT_TRUE(gore.splats.empty()) << "no hole without the flag";

    // Closed before it is read, so that everything written to the log is in the file.
    setDebugLogFile(nullptr);
    const std::string log = readFile(folder.file("debug.txt"));
    EXPECT_THAT(log, ::testing::HasSubstr("groundType: 18 Unknown"));
    EXPECT_THAT(log, ::testing::HasSubstr("groundType: 25 Unknown"));
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("groundType: 17 Unknown")));
}

// Each impact draws at random whether it makes a sound, so the chance is checked as a share of
// many impacts. Ground types without a ricochet must stay silent in all of them.
TEST_F(ImpactTest, RicochetsByGroundTypeAndChance) {
    const struct {
        int32_t ground;
        const char* sound;
        float chance;
    } rows[] = {
        {GROUND_CONCRETE, "ric-ct0?.wav @1.500000", 0.5f}, {GROUND_MARBLE, "ric-ct0?.wav @1.500000", 0.5f},
        {GROUND_BRICK, "ric-ct0?.wav @1.500000", 0.5f},    {GROUND_DIRT, "ric-dt0?.wav @1.000000", 0.3f},
        {GROUND_GRASS, "ric-dt0?.wav @1.000000", 0.3f},    {GROUND_MUD, "ric-dt0?.wav @1.000000", 0.3f},
        {GROUND_GRAVEL, "ric-dt0?.wav @1.000000", 0.3f},   {GROUND_LEAVES, "ric-dt0?.wav @1.000000", 0.3f},
        {GROUND_SNOW, "ric-dt0?.wav @1.000000", 0.3f},     {GROUND_METAL, "ric-mt0?.wav @2.000000", 0.7f},
        {GROUND_WOOD, "ric-wd0?.wav @1.000000", 0.3f},     {GROUND_GLASS, "ric-gl0?.wav @1.000000", 0.3f},
        {GROUND_DEFAULT, nullptr, 0.0f},                   {GROUND_NONE, nullptr, 0.0f},
        {GROUND_WATER, nullptr, 0.0f},                     {GROUND_CARPET, nullptr, 0.0f},
        {GROUND_BLOOD, nullptr, 0.0f},                     {GROUND_FLESH, nullptr, 0.0f},
    };
    // With 600 draws the share strays by about 0.02 (one standard deviation), so the tolerance of
    // 0.07 is rarely exceeded by luck and still keeps chances of 0.3, 0.5 and 0.7 apart.
    constexpr int32_t kImpacts = 600;
    const CVector point{10.0f, 2.0f, 3.0f};
    for (const auto& row : rows) {
        sounds->plays.clear();
        for (int32_t i = 0; i < kImpacts; ++i) {
            createBulletImpact(point, CVector{0.0f, 1.0f, 0.0f}, row.ground, 0);
        }
        if (row.sound == nullptr) {
            EXPECT_TRUE(sounds->plays.empty()) << "ground type " << row.ground;
            continue;
        }
        for (const firescene::SPlayCall& p : sounds->plays) {
            ASSERT_EQ(p.sound, row.sound) << "ground type " << row.ground;
            ASSERT_EQ(p.owner, nullptr);
            ASSERT_TRUE(vectorNear(p.position, point, 0.0f));
        }
        const float share = static_cast<float>(sounds->plays.size()) / kImpacts;
        EXPECT_NEAR(share, row.chance, 0.07f) << "ground type " << row.ground;
    }
}

// Ricochets share three slots in rotation. The cursor moves on before the handle is stored, so
// from 0 the first sound goes to slot 1 and the fourth comes round to slot 1 again. Unlike a
// fly-by, a new ricochet takes its slot even from a sound still held there.
TEST_F(ImpactTest, AFourthRicochetCutsTheOldest) {
    std::vector<int32_t> cursors;
    // Metal sounds on about seven impacts in ten, so four sounds come within a few tries; the
    // limit of 200 only bounds the loop.
    for (int32_t i = 0; i < 200 && sounds->plays.size() < 4; ++i) {
        const size_t before = sounds->plays.size();
        createBulletImpact(CVector{0.0f, 0.0f, 0.0f}, CVector{0.0f, 1.0f, 0.0f}, GROUND_METAL, 0);
        if (sounds->plays.size() > before) {
            cursors.push_back(CFire::ricochetCursor);
            EXPECT_EQ(CFire::ricochetSounds[CFire::ricochetCursor], sounds->plays.back().handle);
        }
    }
    ASSERT_EQ(sounds->plays.size(), 4u);
    EXPECT_THAT(cursors, ::testing::ElementsAre(1, 2, 0, 1));
    EXPECT_THAT(sounds->killed, ::testing::ElementsAre(sounds->plays[0].handle))
        << "the fourth stops the first, which held the same slot";
}

// Tracers and missiles through the null back end.
class BulletDrawTest : public FireScene {
protected:
    // The renderer must be bound and given a video mode before the camera and texture are set up.
    // Calls are cleared last, so the tests see only their own drawing.
    void SetUp() override {
        FireScene::SetUp();
        restoreLayerDefaults();
        ASSERT_EQ(bindNullRenderer(), 1);
        ASSERT_EQ(setRendererVideoMode(64, 48, 32, nullptr), 1);
        useTestCamera();
        addColourTexture("BBWHITE.RAW", 0xFFFFFFFFu);
        vyxnull::clearCalls();
    }
    void TearDown() override {
        // Models are released while the null renderer is still bound, and the base class cleans up
        // last, the reverse of SetUp.
        releaseKeyFramedModels();
        resetRendererBinding();
        restoreLayerDefaults();
        FireScene::TearDown();
    }
};

// A tracer is a three-sided spike with its tip at the bullet and its tail the distance flown
// behind, but at most 10 units. The tail therefore never reaches back past the firing point.
TEST_F(BulletDrawTest, TracersAreThinSpikesUpToTenUnitsLong) {
    const struct {
        float flown;
        float length;
    } rows[] = {{4.0f, 4.0f}, {10.0f, 10.0f}, {25.0f, 10.0f}};
    const CVector start{0.0f, 0.0f, 5.0f};
    for (const auto& row : rows) {
        emptyPools();
        gFire->createBullet(start, kForward, shot(0));
        CBullet& b = CFire::bullets[0];
        // Placed by hand, so the distance flown is exact and not a multiple of a frame's travel.
        b.position = start + kForward * row.flown;
        vyxnull::clearCalls();
        b.render();
        ASSERT_EQ(vyxnull::lists().size(), 1u);
        const vyxnull::SListCall& list = vyxnull::lists()[0];
        EXPECT_EQ(list.name, "polyListD3DL");
        ASSERT_EQ(list.count, 4);
        ASSERT_EQ(list.triangles, 3);
        // Each triangle ends in vertex 0, the tip, so these are the three sides; the tail end
        // stays open.
        EXPECT_THAT(list.indices, ::testing::ElementsAre(3, 1, 0, 2, 3, 0, 1, 2, 0));
        EXPECT_NE(list.flags & 64, 0);
        // Flown 4 from z 5, the tip is at 9 and the tail at 5, the start itself. Flown 25, the tip
        // is at 30 and the tail at 20.
        const float tailZ = start.z + row.flown - row.length;
        const CVector corners[4] = {b.position,
                                    {0.0f, 1.0f / 16.0f, tailZ},
                                    {1.0f / 16.0f, -1.0f / 16.0f, tailZ},
                                    {-1.0f / 16.0f, -1.0f / 16.0f, tailZ}};
        for (int32_t i = 0; i < 4; ++i) {
            const SVertexD3DL v = list.vertex<SVertexD3DL>(i);
            EXPECT_TRUE(vectorNear(CVector{v.x, v.y, v.z}, corners[i], kTol)) << "flown " << row.flown << " vertex " << i;
            // The tip is partly opaque and the tail has zero alpha, so the spike fades out
            // backwards.
            EXPECT_EQ(v.color, i == 0 ? 0x3FFFFFFFu : 0x00FFFFFFu);
            EXPECT_EQ(v.specular, 0u);
            EXPECT_FLOAT_EQ(v.u, 0.5f);
            EXPECT_FLOAT_EQ(v.v, 0.5f);
        }
    }
    EXPECT_EQ(CMini3D::renderFlags, 192) << "normal flags again";
}

TEST_F(BulletDrawTest, MissilesDrawTheirModel) {
    addColourTexture("white", 0xFFFFFFFFu);
    modelwriter::SModelDesc model;
    model.parts.push_back({"body", 1, modelwriter::boxMesh(1.0f, "white")});
    // The file is written as .smb while the model is named .smf below, so preCache has to find the
    // binary form from that name. The file must exist before that call.
    folder.write("models/pansc_missle.smb", modelwriter::smbBinary(model));
    CFire::missileModel().setName("pansc_missle.smf");
    CFire::missileModel().preCache();
    gFire->createBullet(CVector{0.0f, 0.0f, 20.0f}, kForward, shot(kWeaponMissile));
    const int32_t depth = CMini3D::matrixDepth;
    CFire::bullets[0].render();
    EXPECT_EQ(CMini3D::matrixDepth, depth) << "the pushed matrix is popped";
    // Without this check, a missile that drew nothing would pass the loop below.
    ASSERT_FALSE(vyxnull::lists().empty());
    for (const vyxnull::SListCall& list : vyxnull::lists()) {
        EXPECT_NE(list.name, "polyListD3DL") << "no tracer for a missile";
    }
}

}  // namespace
