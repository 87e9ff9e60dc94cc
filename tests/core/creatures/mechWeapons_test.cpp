// The mech's weapons: aim limits, the chaingun's spin and barrels, rockets and grenade arcs.
#include "tests/core/creatures/MechFixture.h"
#include "core/game/game.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using M = CMech;
// The frame counts below are worked out from this step: 30 frames make a second, 15 half a second.
constexpr float kFrame = 1.0f / 30.0f;

bool isFiniteVector(const CVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A target that offers no aim points.
class PointlessVictim : public TestVictim {
public:
    // Leaves the array unwritten and reports no points, which forces aimWeapon() to fall back on
    // the victim's box.
    int32_t getTargetPoints(CVector*) override { return 0; }
};

// The tests follow the order the mech's weapons need: aimWeapon() sets the aim point, the arm's
// target and the launch velocity, fireWeapon() then adds to the recorder named fire,
// updateTimers() runs the refire and reload delays down, and weaponUpkeep() starts reloads and
// turns the arms. The chaingun also needs chaingunSpinUpkeep() to bring it to full spin, or a spin
// set by hand.
class MechWeaponsTest : public MechFixture {
protected:
    void TearDown() override {
        // One test sets the shared gravity to 0 and to NaN. TearDown() runs even when an ASSERT
        // ends a test early, so neither value can reach the next test.
        gGame->gravity = 32.0f;
        MechFixture::TearDown();
    }
    // A point on the mech's own ground level at the yaw (0 straight ahead, positive toward +x).
    static CVector atYaw(const CMech& m, const float degrees, const float distance) {
        // Sine goes to x and cosine to z, so -30 degrees at distance 30 gives x -15 and z about
        // 26. The mech's own heading is not added, so the angle is right only for a mech that
        // faces +z.
        const float a = degrees * kPi / 180.0f;
        return m.position + CVector{std::sin(a) * distance, 0.0f, std::cos(a) * distance};
    }
    // Frames of the chaingun spin with the trigger held or not, firing as the controls do.
    int32_t spin(CMech& m, const int32_t frames, const bool held) {
        int32_t shots = 0;
        for (int32_t i = 0; i < frames; ++i) {
            m.controls.buttons[M::kButtonChaingun].state = held ? 1 : 0;
            // The spin is brought up to date before the shot, so the frame that reaches full spin
            // can already fire. The timers run last, which counts this frame against the delay a
            // shot has just set.
            m.chaingunSpinUpkeep(kFrame);
            const size_t before = fire.bullets.size();
            if (held) {
                m.fireWeapon(M::kChaingun);
            }
            m.updateTimers(kFrame);
            // Counts frames in which a bullet was added, found by comparing the recorder's size
            // around the shot.
            shots += fire.bullets.size() > before ? 1 : 0;
        }
        return shots;
    }
};

// ---------------------------------------------------------------------------------------------
// Aiming

TEST_F(MechWeaponsTest, EachWeaponBoneAimsOnlyWithinItsLimits) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    struct Case {
        int32_t weapon;
        float yaw;
        bool aims;
    };
    // The chaingun's yaw runs from -160 to 20 degrees, so 19 and -159 pass while 30 and -165 fail.
    // The rocket pod on the other side mirrors it, and the grenade launcher's limit lies between 4
    // and 6.
    const Case cases[] = {{M::kChaingun, 30.0f, false}, {M::kChaingun, -30.0f, true},  {M::kChaingun, 19.0f, true},
                          {M::kChaingun, -159.0f, true}, {M::kChaingun, -165.0f, false},
                          {M::kRocketPod, 30.0f, true},  {M::kRocketPod, -30.0f, false}, {M::kRocketPod, 159.0f, true},
                          {M::kGrenadeLauncher, 4.0f, true}, {M::kGrenadeLauncher, 6.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.weapon << " at " << k.yaw);
        // All zeros is no valid rotation, so the angle check below passes only if aimBoneAt() has
        // written its result.
        SQuat rotation{0.0f, 0.0f, 0.0f, 0.0f};
        const int32_t bone = m.weapons[k.weapon].soundPoint.influences[0].bone;
        EXPECT_EQ(m.aimBoneAt(rotation, bone, k.weapon, atYaw(m, k.yaw, 30.0f), m.weaponLimits(k.weapon)), k.aims);
        if (k.aims) {
            CVector angles;
            quatToAngles(angles, rotation);
            EXPECT_NEAR(angles.y, k.yaw * kPi / 180.0f, 1e-3f);
        }
    }
    // Pitch: the chaingun may look 85 degrees down but only 70 up.
    const CBoundingBox3D limits = m.weaponLimits(M::kChaingun);
    // Limits are in radians and pitch is positive downward, so min.x is the upward limit: 70 x pi
    // / 180 = 1.2217.
    EXPECT_NEAR(limits.min.x, -1.2217f, 1e-5f);
    EXPECT_NEAR(limits.max.x, 1.4835f, 1e-5f);
    EXPECT_NEAR(limits.min.y, -2.7925f, 1e-5f);
    EXPECT_NEAR(limits.max.y, 0.3491f, 1e-5f);
    SQuat rotation;
    const int32_t bone = m.weapons[M::kChaingun].soundPoint.influences[0].bone;
    // 100 up and 1 ahead is nearly 90 degrees, far beyond the 70 allowed.
    EXPECT_FALSE(m.aimBoneAt(rotation, bone, 0, m.position + CVector{0.0f, 100.0f, 1.0f}, limits)) << "straight up";
}

TEST_F(MechWeaponsTest, ATargetWithoutAimPointsIsAimedAtItsRaisedBoxMiddle) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    PointlessVictim& v = prey<PointlessVictim>(CVector{10.0f, 0.0f, 28.0f});
    // The box is relative to the victim. Its middle is (1, 5, 0) and the aim is raised by 3, so a
    // victim at (10, 0, 28) is aimed at in (11, 8, 28).
    v.box = {{-1.0f, 0.0f, -2.0f}, {3.0f, 10.0f, 2.0f}};
    ASSERT_TRUE(m.aimWeapon(M::kChaingun, &v));
    EXPECT_NEAR(m.aimPoint.x, 11.0f, 1e-4f);
    EXPECT_NEAR(m.aimPoint.y, 5.0f + 3.0f, 1e-4f);
    EXPECT_NEAR(m.aimPoint.z, 28.0f, 1e-4f);
    // An empty box still gives a finite point, and a null target nothing.
    v.box = {{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    // The return value is left unchecked on purpose of the case: with min above max, only a finite
    // aim point is required.
    m.aimWeapon(M::kChaingun, &v);
    EXPECT_TRUE(isFiniteVector(m.aimPoint));
    EXPECT_FALSE(m.aimWeapon(M::kChaingun, nullptr));
    EXPECT_FALSE(m.aimWeapon(M::kRocketPod, nullptr));
}

TEST_F(MechWeaponsTest, NearTargetsGetNoRocketAndNoGrenadeAndWallsBlockTheChaingun) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    TestVictim& near = victim(CVector{10.0f, 0.0f, 19.0f});
    EXPECT_FALSE(m.aimWeapon(M::kRocketPod, &near)) << "14 away";
    EXPECT_FALSE(m.aimWeapon(M::kGrenadeLauncher, &near));
    EXPECT_TRUE(m.aimWeapon(M::kChaingun, &near));
    TestVictim& far = victim(CVector{10.0f, 0.0f, 28.0f});
    EXPECT_TRUE(m.aimWeapon(M::kRocketPod, &far)) << "23 away in the open";
    // An ally near the target holds the rocket back.
    TestStalker& ally = stalker(CVector{12.0f, 0.0f, 30.0f});
    m.allies[0] = &ally;
    EXPECT_FALSE(m.aimWeapon(M::kRocketPod, &far));
    m.allies[0] = nullptr;
    EXPECT_TRUE(m.aimWeapon(M::kRocketPod, &far));

    CMech& walled = mech(CVector{32.0f, 0.0f, 8.0f}, 0.0f, "Walled");
    // The target is 32 away, farther than the 24 at which the launcher aims in the next test, so
    // the refusal comes from the wall and not from the distance.
    TestVictim& hidden = victim(CVector{32.0f, 0.0f, 40.0f});
    EXPECT_FALSE(walled.aimWeapon(M::kChaingun, &hidden)) << "the wall at z 30 stands between";
    EXPECT_FALSE(walled.aimWeapon(M::kGrenadeLauncher, &hidden)) << "no arc clears the wall under the ceiling";
}

TEST_F(MechWeaponsTest, AGrenadeArcEndingNearTheAimPointCountsAsClear) {
    CMech& m = mech(CVector{32.0f, 0.0f, 5.0f});
    // The victim stands 1 short of the wall at z 30, so an arc that runs into the wall still ends
    // close to the aim point.
    TestVictim& v = victim(CVector{32.0f, 0.0f, 29.0f});
    int32_t clear = 0;
    for (int32_t i = 0; i < 10; ++i) {
        if (m.aimWeapon(M::kGrenadeLauncher, &v)) {
            ++clear;
            EXPECT_TRUE(isFiniteVector(m.launchVelocity));
            EXPECT_GT(m.launchVelocity.z, 0.0f);
        }
    }
    EXPECT_EQ(clear, 10) << "a target against the wall: what the arc strikes lies within 2 of the aim";
}

// ---------------------------------------------------------------------------------------------
// Firing

TEST_F(MechWeaponsTest, TheChaingunFiresOnlyAtFullSpinAndResumesFromTheFallenSpin) {
    CMech& m = mech();
    sounds.keepPlaying = true;
    // The spin gains 10 a frame, which makes 290 after 29 frames; the next frame reaches 300 and
    // the gun may fire.
    EXPECT_EQ(spin(m, 29, true), 0) << "not yet at 300";
    EXPECT_GT(playedCount("chaingun-start.wav"), 0);
    EXPECT_GT(spin(m, 5, true), 0);
    // 34 held frames would add up to 340, so this also checks the cap.
    EXPECT_FLOAT_EQ(m.chaingunSpin, 300.0f);
    EXPECT_GT(playedCount("chaingun-loop.wav"), 0);
    spin(m, 15, false);
    EXPECT_NEAR(m.chaingunSpin, 300.0f - 15.0f * 2.0f, 1e-3f) << "down in five seconds";
    EXPECT_GT(playedCount("chaingun-end.wav"), 0);
    // Two frames lift 270 only to 290 and the third reaches 300. A gun that started again from 0
    // would not fire within these four frames.
    EXPECT_EQ(spin(m, 2, true), 0) << "resumes from 270";
    EXPECT_GT(spin(m, 2, true), 0);
    // A cut-off left forearm ends the chaingun for good.
    cut(m, M::kPartLForearm);
    EXPECT_EQ(spin(m, 30, true), 0);
}

TEST_F(MechWeaponsTest, ChaingunShotsCycleBarrelsWithTheirRecordFlashAndShell) {
    CMech& m = mech();
    m.chaingunSpin = M::kFullSpin;
    for (int32_t shot = 0; shot < 7; ++shot) {
        // Clearing the delay allows seven shots in a row without any frame passing.
        m.weapons[M::kChaingun].refireTimer = 0.0f;
        m.fireWeapon(M::kChaingun);
    }
    ASSERT_EQ(fire.bullets.size(), 7u);
    // Seven shots from barrel 0 would leave 7 if the index did not wrap.
    EXPECT_EQ(m.chaingunBarrel, 1);
    EXPECT_EQ(m.weapons[M::kChaingun].rounds, 193);
    EXPECT_NEAR(m.weapons[M::kChaingun].refireTimer, 1.0f / 15.0f, 1e-6f);
    for (const MechFireRecorder::SShot& shot : fire.bullets) {
        EXPECT_NEAR(shot.direction.length(), 1.0f, 1e-4f);
        EXPECT_GE(shot.hit.amount, 40.0f);
        EXPECT_LE(shot.hit.amount, 50.0f);
        EXPECT_EQ(shot.hit.damageCode, 11);
        EXPECT_EQ(shot.hit.damageType, 101);
        EXPECT_FLOAT_EQ(shot.hit.severChance, 0.7f);
        EXPECT_FLOAT_EQ(shot.hit.bloodFactor, 0.4f);
        // The shot's own direction has length 1, while the one in the hit record has length 10.
        EXPECT_NEAR(shot.hit.direction.length(), 10.0f, 1e-3f);
        EXPECT_EQ(shot.hit.source, &m);
    }
    EXPECT_NE(fire.bullets[0].position.x, fire.bullets[1].position.x) << "each barrel its own muzzle";
    EXPECT_EQ(fire.flashes.size(), 7u);
    EXPECT_EQ(fire.shells.size(), 7u);
    EXPECT_TRUE(sounds.played.empty()) << "the spin sounds carry the chaingun";
    EXPECT_TRUE(rumbles().empty()) << "no rumble for an enemy's mech";
}

TEST_F(MechWeaponsTest, TheRocketPodFiresOnceThenRestsForAFourSecondReload) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    TestVictim& v = victim(CVector{10.0f, 0.0f, 40.0f});
    ASSERT_TRUE(m.aimWeapon(M::kRocketPod, &v));
    m.fireWeapon(M::kRocketPod);
    ASSERT_EQ(fire.bullets.size(), 1u);
    EXPECT_EQ(fire.bullets[0].hit.damageType, 111);
    EXPECT_EQ(fire.bullets[0].hit.damageCode, 10);
    EXPECT_EQ(playedCount("rocket2-single.wav"), 1);
    EXPECT_EQ(m.rocketTube, 1);
    // The upkeep finds the pod empty, starts the reload and puts the round back at once. From here
    // the reload timer holds the fire, not the round count.
    m.weaponUpkeep(kFrame);
    EXPECT_FLOAT_EQ(m.weapons[M::kRocketPod].reloadTimer, 4.0f);
    EXPECT_EQ(m.weapons[M::kRocketPod].rounds, 1);
    EXPECT_EQ(playedCount("rocket-load"), 0) << "the reload is silent";
    float waited = 0.0f;
    // The loop stops just short of the 4 seconds; the ten frames after it add a third of a second
    // and carry the timer past its end.
    while (waited < 3.9f) {
        m.updateTimers(kFrame);
        m.weaponUpkeep(kFrame);
        waited += kFrame;
        EXPECT_FALSE(m.aimWeapon(M::kRocketPod, &v));
        const SQuat& target = m.weapons[M::kRocketPod].targetRotation;
        const SQuat& rest = m.weapons[M::kRocketPod].restRotation;
        ASSERT_FLOAT_EQ(target.w, rest.w) << "rests while reloading";
        ASSERT_FLOAT_EQ(target.x, rest.x);
        // With the refire delay cleared, only the running reload can stop this shot.
        m.weapons[M::kRocketPod].refireTimer = 0.0f;
        m.fireWeapon(M::kRocketPod);
    }
    EXPECT_EQ(fire.bullets.size(), 1u);
    EXPECT_GT(playedCount("rocketarm-down.wav"), 0) << "the arm lowers to rest";
    for (int32_t i = 0; i < 10; ++i) {
        m.updateTimers(kFrame);
    }
    m.weapons[M::kRocketPod].refireTimer = 0.0f;
    EXPECT_TRUE(m.aimWeapon(M::kRocketPod, &v));
    m.fireWeapon(M::kRocketPod);
    EXPECT_EQ(fire.bullets.size(), 2u);
}

TEST_F(MechWeaponsTest, TheAiLobsGrenadesWithTheirRecordWhileThePlayersMechRumbles) {
    CMech& m = mech(CVector{32.0f, 0.0f, 5.0f});
    gHeroes[0] = &m;
    gNumHeroes = 1;
    TestVictim& v = victim(CVector{32.0f, 0.0f, 29.0f});
    // The aim has to come first, because the launcher of a mech that is not driven throws with the
    // launchVelocity found here.
    ASSERT_TRUE(m.aimWeapon(M::kGrenadeLauncher, &v));
    m.fireWeapon(M::kGrenadeLauncher);
    ASSERT_EQ(fire.grenades.size(), 1u);
    const DebrisRecorder::SGrenade& g = fire.grenades[0];
    EXPECT_EQ(g.hit.damageType, 101);
    EXPECT_FLOAT_EQ(g.hit.amount, 100.0f);
    EXPECT_FLOAT_EQ(g.hit.bloodFactor, 0.4f);
    EXPECT_FLOAT_EQ(g.hit.severChance, 1.0f);
    EXPECT_FLOAT_EQ(g.fuse, 3.0f);
    EXPECT_EQ(m.grenadeMuzzle, 1);
    EXPECT_EQ(m.weapons[M::kGrenadeLauncher].rounds, 2);
    EXPECT_EQ(sounds.unplaced.size(), 0u) << "firing sounds play at the weapon";
    EXPECT_EQ(playedCount("mech-grenade-launcher.wav"), 1);
    // The chaingun does not fire below full spin, and its rumble would then be missing from the
    // three.
    m.chaingunSpin = M::kFullSpin;
    m.fireWeapon(M::kChaingun);
    m.fireWeapon(M::kRocketPod);
    // Rumbles are kept in firing order: grenade 16, chaingun 15, rocket 18.
    ASSERT_EQ(rumbles().size(), 3u);
    EXPECT_EQ(rumbles()[0].type, 16);
    EXPECT_EQ(rumbles()[1].type, 15);
    EXPECT_EQ(rumbles()[2].type, 18);
}

TEST_F(MechWeaponsTest, ADrivenTossWithoutAFiniteSolutionSpendsNothing) {
    CMech& m = mech(CVector{32.0f, 0.0f, 5.0f});
    // A driven mech works out its toss inside fireWeapon(), so no aimWeapon() call comes before
    // it.
    drive(m);
    struct Case {
        const char* what;
        float gravity;
        CVector victimAt;
    };
    // Without gravity no arc comes down again. The second victim is 1 ahead and 300 up, which a
    // toss near 45 degrees cannot reach, since its height never exceeds the distance covered.
    const Case cases[] = {{"no gravity", 0.0f, {32.0f, 0.0f, 25.0f}},
                          {"straight above, closer than high", 32.0f, {32.0f, 300.0f, 6.0f}},
                          {"NaN gravity", std::nanf(""), {32.0f, 0.0f, 25.0f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gGame->gravity = k.gravity;
        TestVictim& v = victim(k.victimAt);
        m.victimInfo.victim = &v;
        const int32_t rounds = m.weapons[M::kGrenadeLauncher].rounds;
        // Rules out the refire delay as the reason that no grenade appears.
        m.weapons[M::kGrenadeLauncher].refireTimer = 0.0f;
        m.fireWeapon(M::kGrenadeLauncher);
        EXPECT_TRUE(fire.grenades.empty());
        EXPECT_EQ(m.weapons[M::kGrenadeLauncher].rounds, rounds);
    }
    gGame->gravity = 32.0f;
    m.victimInfo.victim = nullptr;
    // The timer is not cleared here, so this toss also shows that the refused ones left no refire
    // delay behind.
    m.fireWeapon(M::kGrenadeLauncher);
    ASSERT_EQ(fire.grenades.size(), 1u) << "50 ahead of the torso";
    const CVector& v = fire.grenades[0].velocity;
    EXPECT_TRUE(isFiniteVector(v));
    EXPECT_GT(v.z, 0.0f);
    // The tolerance is half of v.y, so the speed along the ground may be 0.5 to 1.5 times v.y, an
    // angle of roughly 34 to 63 degrees.
    EXPECT_NEAR(v.y, std::sqrt(v.x * v.x + v.z * v.z) * (1.0f - 0.0f), v.y * 0.5f) << "a steep toss";
}

// ---------------------------------------------------------------------------------------------
// Controls

TEST_F(MechWeaponsTest, DrivenControlsTiltTheGunsTurnTheTorsoWalkAndFireByButtons) {
    CMech& m = mech();
    drive(m);
    m.controls.look = 1.0f;
    for (int32_t i = 0; i < 30; ++i) {
        m.applyControls(kFrame);
    }
    EXPECT_FLOAT_EQ(m.viewPitch, 1.0472f) << "tilted down at most 60 degrees";
    m.controls.look = -1.0f;
    for (int32_t i = 0; i < 30; ++i) {
        m.applyControls(kFrame);
    }
    // The limits are 60 degrees down and 50 up. One second of opposite look covers all 110 degrees
    // between them.
    EXPECT_FLOAT_EQ(m.viewPitch, -0.8727f);
    m.controls.look = 0.0f;
    m.controls.buttons[M::kButtonGunReset].state = 1;
    m.applyControls(kFrame);
    EXPECT_EQ(m.viewPitch, 0.0f);
    // The test must release the button itself, as applyControls() clears only the rocket and
    // grenade buttons here.
    m.controls.buttons[M::kButtonGunReset].state = 0;

    m.controls.turn = 1.0f;
    m.applyControls(0.5f);
    // 1.1781 radians a second is 67.5 degrees, so half a second turns the torso 0.589 while the
    // legs stand.
    EXPECT_NEAR(m.torsoTargetYaw, 0.5f * 1.1781f, 1e-5f);
    EXPECT_EQ(m.desiredState, M::kStateStand);
    m.controls.turn = 0.0f;
    m.controls.forward = 1.0f;
    m.applyControls(0.5f);
    EXPECT_NEAR(m.yawDelta, 0.5f * 1.1781f, 1e-5f) << "the legs follow the torso at the turn step";
    // The legs turn by 0.589 and the torso's yaw relative to them drops by the same amount, so the
    // guns keep pointing where they did.
    EXPECT_NEAR(m.torsoTargetYaw, 0.0f, 1e-5f) << "the torso keeps its heading";
    EXPECT_EQ(m.desiredState, M::kStateWalk);

    m.controls.forward = 0.0f;
    m.controls.buttons[M::kButtonRocket].state = 1;
    m.controls.buttons[M::kButtonGrenade].state = 1;
    m.applyControls(kFrame);
    // The press is used up by firing, so holding the state over later frames cannot fire again
    // unless the caller sets it anew.
    EXPECT_EQ(m.controls.buttons[M::kButtonRocket].state, 0);
    EXPECT_EQ(m.controls.buttons[M::kButtonGrenade].state, 0);
    EXPECT_EQ(fire.bullets.size(), 1u) << "one rocket";
    EXPECT_EQ(fire.grenades.size(), 1u);
}

TEST_F(MechWeaponsTest, ArmSoundsFollowTheTurnAndLockWhenItSettles) {
    CMech& m = mech();
    sounds.keepPlaying = true;
    SMechWeapon& gun = m.weapons[M::kChaingun];
    gun.currentRotation = gun.restRotation;
    gun.targetRotation = SQuat{1.0f, 0.0f, 0.0f, 0.0f};
    // Rounds must remain, since the rocket pod test shows an empty weapon going into a reload with
    // its arm sent to rest.
    gun.rounds = 10;
    m.weaponUpkeep(kFrame);
    EXPECT_EQ(m.gunTurning, 1);
    EXPECT_EQ(playedCount("mech-gun-rotate.wav"), 1);
    // A quarter turn at 45 degrees a second takes 60 frames; the other 30 show that the lock sound
    // is not repeated once the arm has settled.
    for (int32_t i = 0; i < 90; ++i) {
        // Set again before each upkeep so that the arm is held to this target throughout.
        gun.targetRotation = SQuat{1.0f, 0.0f, 0.0f, 0.0f};
        m.weaponUpkeep(kFrame);
    }
    EXPECT_EQ(m.gunTurning, 0);
    EXPECT_EQ(playedCount("mech-gun-rotate-lock.wav"), 1);
    EXPECT_NEAR(gun.currentRotation.w, 1.0f, 1e-4f) << "turned a quarter turn at 45 degrees a second";
}

}  // namespace
