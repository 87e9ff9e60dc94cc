// The soldier's motion states from stick and buttons: weapons, falls, crawls, fidgets, the jetpack.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/mission.h"
#include "core/anim/motionController.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/props/barrier.h"
#include "core/world/set.h"
#include "support/angles.h"
#include "tools/creatures/soldierrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <set>
#include <vector>

namespace {

using S = CSoldier;

// The step for almost all tests here. Tolerances below are given as multiples of it, because a
// timer can be seen to run out only at a frame's end.
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A soldier whose thinking, speech, strikes and dodges are recorded; each may be let through.
class MotionSoldier : public CSoldier {
public:
    using CSoldier::playSpeech;
    // Categories are recorded and nothing is spoken, so speech does not add to the sound log. The
    // using line above keeps any other overloads of the base callable, which this override would
    // otherwise hide.
    void playSpeech(const int32_t category) override { categories.push_back(category); }
    int32_t chooseGoal(float) override {
        // The goal is handed back unchanged, so a goal set by a test holds while the handler
        // thinks. The counter shows whether the handler thought at all.
        ++thoughts;
        return goal;
    }
    void steer(float) override { ++steerings; }
    bool meleeStrike(const int32_t state, const int32_t window) override {
        // State and window are packed into one number: window 1 of state 137 becomes 1371. The
        // entry is made before realStrikes is looked at, so a strike that is held back is still
        // recorded and simply reports a miss.
        strikes.push_back(state * 10 + window);
        return realStrikes && CSoldier::meleeStrike(state, window);
    }
    bool dodge() override {
        ++dodges;
        // With realDodge off, the call is counted and answered with false, which lets the guard
        // tests see that a dodge was wanted without the soldier moving into one.
        return realDodge && CSoldier::dodge();
    }
    // 0 the real arc check, 1 a clear arc, 2 a blocked one.
    bool checkGrenadeArc() override {
        ++arcs;
        return arcMode == 0 ? CSoldier::checkGrenadeArc() : arcMode == 1;
    }
    int32_t arcs = 0;
    int32_t arcMode = 0;
    // The carrier is whatever the test puts here, so a carried body can be tried without a real
    // pick-up. The pointer is not owned and has to be cleared before its actor goes.
    CBraskActor* getCarrier() const override { return carriedBy; }
    CBraskActor* carriedBy = nullptr;
    std::vector<int32_t> categories;
    std::vector<int32_t> strikes;
    int32_t thoughts = 0;
    int32_t steerings = 0;
    int32_t dodges = 0;
    bool realStrikes = true;
    bool realDodge = true;
};

// Fades recorded beside the plays.
class FadingSounds : public CSoundCallLog {
public:
    // The four arguments are kept as they came, so a test can check which voice fades, how long it
    // takes and whether it is killed at the end.
    void fadeSfx(const int32_t handle, const float target, const float seconds, const bool kill) override {
        fades.push_back({handle, target, seconds, kill});
    }
    struct SFade {
        int32_t handle;
        float target;
        float seconds;
        bool kill;
    };
    std::vector<SFade> fades;
};

class SoldierMotionTest : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        // Gravity and the cinematic flag belong to the global game object. They are saved here and
        // put back in TearDown, since some tests change them and later tests would inherit the
        // change.
        savedGravity = gGame->gravity;
        savedCinematic = gGame->cinematicCameraFlag;
    }
    void TearDown() override {
        // The actors go first, while the globals and the fixture they were made under still stand.
        actors.clear();
        gGame->gravity = savedGravity;
        gGame->cinematicCameraFlag = savedCinematic;
        // The guard tests point this at an actor of their own. That actor is gone once the list is
        // cleared, so the pointer must not outlive the test.
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
        SoldierFixture::TearDown();
    }

    // A standing soldier of the model in the state, every body part shown, the AI in control.
    // Grenades at set-up: three or more dress the plain soldier with the pouch.
    MotionSoldier& ready(const char* const model = "soldier.dfm", const int32_t state = 1,
                         const CVector& at = {32.0f, 0.0f, 10.0f}, const float yaw = 0.0f,
                         const int32_t grenades = 2) {
        auto made = std::make_unique<MotionSoldier>();
        std::snprintf(made->name, sizeof(made->name), "Soldier");
        made->motion.setModelName(model);
        // The grenade count and the model are given before setup, because set-up dresses the
        // soldier by them. A count changed afterward leaves the pouch as it is.
        made->grenadeCount = grenades;
        made->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        made->setup();
        // The pose comes before the bounding box, so that the box is worked out from a soldier
        // already put in place and posed.
        made->motion.updatePose();
        made->updateBoundingBox();
        MotionSoldier& s = place(std::move(made));
        for (int32_t slot = 0; slot <= S::kPartTorso3; ++slot) {
            s.motion.setPartStatus(s.soldierParts[slot], 1);
        }
        s.motion.setMotion(state, 0.0f);
        s.stance = 2;
        s.bodyState = 0;
        s.aiInControl = 1;
        s.groundHeight = 0.0f;
        // No motion state is negative, and -7 is used here as the mark for no request. A test that
        // still finds it knows that nothing was asked for.
        s.desiredState = -7;
        return s;
    }
    // A gun of the type in the soldier's weapon hand.
    CGun& arm(CSoldier& s, const int32_t gunType) {
        auto gun = std::make_unique<CGun>();
        gun->gunType = gunType;
        // The hold styles of the gun table (set-up would load the gun's model).
        gun->gunClass = gunType == 1 ? 1 : gunType == 5 || gunType == 11 ? 3 : 4;
        CGun& g = place(std::move(gun));
        // The hand used, the bone it carries at and the index passed to the pick-up must all name
        // hand 1. Otherwise the gun would not be the one the selection finds in the weapon hand.
        s.rightHand = 1;
        s.carryHands[1].bone = s.soldierBones[S::kBoneRHand];
        s.pickupObjectNow(1, &g, 0.0f, nullptr);
        return g;
    }
    static void press(CSoldier& s, const int32_t button) { buttonStatePress(s.controls.buttons[button]); }
    // The state selectMotion asks for from the state, or -7 when it asks for none.
    static int32_t selected(CSoldier& s, const int32_t state) {
        // The state is set both as the current motion and as the argument, so the two agree.
        // Clearing desiredState just before the call makes the returned value the work of this one
        // selection.
        s.motion.setMotion(state, 0.0f);
        s.desiredState = -7;
        s.selectMotion(state, kFrame);
        return s.desiredState;
    }

    float savedGravity = 32.0f;
    int32_t savedCinematic = 0;
    GoreRecorder gore;
};

// ---------------------------------------------------------------------------------------------
// Motion selection

TEST_F(SoldierMotionTest, TheStickAndButtonsChooseTheMotionByWeaponTypeAndGoal) {
    enum : int32_t { kNoGun = -1 };
    // Goal, model and weapon together pick the walking family. With forward pressed, gun 5 gives
    // 34 on patrol, 31 while searching and 74 in a chase. Gun 1 gives 66 in a chase, and the elite
    // gets 82 with gun 5 or without one. Where a button and the stick compete, the button wins:
    // forward with reload still gives 176.
    const struct {
        const char* model;
        int32_t gunType;
        int32_t goal;
        float forward;
        float strafe;
        float turn;
        std::vector<int32_t> buttons;
        int32_t from;
        int32_t expected;
    } cases[] = {
        // Turning on the spot.
        {"soldier.dfm", kNoGun, kGoalPatrol, 0.0f, 0.0f, 0.5f, {}, 0, 34},
        {"soldier.dfm", kNoGun, kGoalSearchArea, 0.0f, 0.0f, -0.5f, {}, 0, 31},
        {"soldier.dfm", kNoGun, kGoalChase, 0.0f, 0.0f, 0.5f, {}, 0, 65},
        {"ggg_elite.dfm", kNoGun, kGoalChase, 0.0f, 0.0f, 0.5f, {}, 0, 82},
        {"ggg_elite.dfm", kNoGun, kGoalReturnToPost, 0.0f, 0.0f, 0.5f, {}, 0, 31},
        {"soldier.dfm", 1, kGoalChase, 0.0f, 0.0f, 0.5f, {}, 0, 66},
        {"soldier.dfm", 5, kGoalChase, 0.0f, 0.0f, 0.5f, {}, 0, 74},
        {"soldier.dfm", 5, kGoalChase, 0.0f, 0.0f, 0.5f, {S::kButtonCrouch}, 0, 30},
        // Forward.
        {"soldier.dfm", 5, kGoalPatrol, 1.0f, 0.0f, 0.0f, {}, 0, 34},
        {"soldier.dfm", 1, kGoalChase, 1.0f, 0.0f, 0.0f, {}, 0, 66},
        {"soldier.dfm", 5, kGoalChase, 1.0f, 0.0f, 0.0f, {}, 0, 74},
        {"ggg_elite.dfm", 5, kGoalChase, 1.0f, 0.0f, 0.0f, {}, 0, 82},
        {"soldier.dfm", 1, kGoalChase, 1.0f, 0.0f, 0.0f, {S::kButtonRun}, 0, 66},
        {"soldier.dfm", 5, kGoalChase, 1.0f, 0.0f, 0.0f, {S::kButtonRun}, 0, 74},
        {"diseased.dfm", kNoGun, kGoalChase, 1.0f, 0.0f, 0.0f, {}, 0, 65},
        {"soldier.dfm", 5, kGoalSearchArea, 1.0f, 0.0f, 0.0f, {}, 0, 31},
        // The other ways, with run held (eight ways).
        {"soldier.dfm", 5, kGoalEvading, 0.0f, 1.0f, 0.0f, {S::kButtonRun}, 0, 74},
        {"soldier.dfm", 1, kGoalEvading, -1.0f, 0.0f, 0.0f, {S::kButtonRun}, 0, 66},
        {"ggg_elite.dfm", 5, kGoalEvading, 0.0f, -1.0f, 0.0f, {S::kButtonRun}, 0, 82},
        {"diseased.dfm", kNoGun, kGoalEvading, -1.0f, 0.0f, 0.0f, {S::kButtonRun}, 0, 70},
        {"diseased.dfm", kNoGun, kGoalEvading, 0.0f, 1.0f, 0.0f, {S::kButtonRun}, 0, 68},
        // Buttons before the stick.
        {"soldier.dfm", 1, kGoalChase, 1.0f, 0.0f, 0.0f, {S::kButtonReload}, 0, 176},
        {"soldier.dfm", 5, kGoalChase, 0.0f, 0.0f, 0.0f, {S::kButtonReload}, 0, 175},
        {"soldier.dfm", 0, kGoalChase, 0.0f, 0.0f, 0.0f, {S::kButtonReload}, 0, 177},
        {"soldier.dfm", 5, kGoalChase, 1.0f, 0.0f, 0.0f, {S::kButtonPickUp}, 0, 180},
        {"soldier.dfm", 5, kGoalChase, 0.0f, 0.0f, 0.0f, {S::kButtonJump}, 0, 92},
        {"soldier.dfm", 5, kGoalChase, 0.0f, 0.0f, 0.0f, {S::kButtonJump}, 92, 93},
        // Fire from the stand, by hold style, and not while walking.
        {"soldier.dfm", 5, kGoalAttack, 0.0f, 0.0f, 0.0f, {S::kButtonFire}, 0, 147},
        {"soldier.dfm", 1, kGoalAttack, 0.0f, 0.0f, 0.0f, {S::kButtonFire}, 0, 146},
        {"soldier.dfm", 0, kGoalAttack, 0.0f, 0.0f, 0.0f, {S::kButtonFire}, 0, 148},
        {"soldier.dfm", 5, kGoalAttack, 0.0f, 0.0f, 0.0f, {S::kButtonFire}, 150, 153},
        {"soldier.dfm", 1, kGoalAttack, 0.0f, 0.0f, 0.0f, {S::kButtonFire}, 149, 152},
        {"soldier.dfm", 0, kGoalAttack, 0.0f, 0.0f, 0.0f, {S::kButtonFire}, 151, 154},
        {"soldier.dfm", 5, kGoalAttack, 0.0f, 1.0f, 0.0f, {S::kButtonFire, S::kButtonRun}, 0, 74},
        // Throws.
        {"soldier.dfm", 5, kGoalTakeCover, 0.0f, 0.0f, 0.0f, {S::kButtonThrow}, 0, 155},
        {"soldier.dfm", 5, kGoalTakeCover, 0.0f, 0.0f, 0.0f, {S::kButtonHostThrow}, 0, 159},
        // Frozen: the knife button and the dodge rolls.
        {"soldier.dfm", 5, kGoalChase, 1.0f, 0.0f, 0.0f, {S::kButtonKnife}, 0, -7},
        {"soldier.dfm", 5, kGoalChase, 1.0f, 0.0f, 0.0f, {}, 63, -7},
        {"soldier.dfm", 5, kGoalChase, 1.0f, 0.0f, 0.0f, {}, 108, -7},
    };
    for (const auto& c : cases) {
        // Each row starts from an empty world and a new soldier, so no gun, button or timer
        // carries over from the row before.
        actors.clear();
        MotionSoldier& s = ready(c.model);
        if (c.gunType != kNoGun) {
            arm(s, c.gunType);
        }
        s.goal = c.goal;
        CCharacter::clearControls(s.controls);
        s.controls.forward = c.forward;
        s.controls.strafe = c.strafe;
        s.controls.turn = c.turn;
        for (const int32_t button : c.buttons) {
            press(s, button);
        }
        // The stand timers get the same values for each row, so the result rests on what the row
        // itself sets: stick, buttons, goal, weapon and starting state.
        s.standAmbientTimer = 10.0f;
        s.standRegularTimer = 10.0f;
        s.standWalkTimer[0] = 3.0f;
        s.standWalkTimer[1] = 30.0f;
        // An expected -7 means that the selection must ask for nothing, as when the soldier is
        // frozen by the knife button or is already in state 63 or 108.
        EXPECT_EQ(selected(s, c.from), c.expected)
            << c.model << " gun " << c.gunType << " goal " << c.goal << " from " << c.from;
    }
}

TEST_F(SoldierMotionTest, AFallOverNineAndAHalfWinsOverTheButtonsButNotForTheJetpack) {
    for (const char* const model : {"soldier.dfm", "ggg_jetpack.dfm"}) {
        actors.clear();
        // ready() puts the ground at 0, so a soldier at 12 is 12 above it, past the limit of nine
        // and a half.
        MotionSoldier& s = ready(model, 1, CVector{32.0f, 12.0f, 10.0f});
        // The knife button alone freezes the selection and yields no request. A result of 95
        // therefore shows that the fall is examined before the buttons.
        press(s, S::kButtonKnife);
        const int32_t chosen = selected(s, 1);
        if (s.soldierType == kTypeJetpack) {
            EXPECT_NE(chosen, 95);
        } else {
            EXPECT_EQ(chosen, 95);
            // The height where the fall began has to be stored now. The landing compares it with
            // the ground to choose between a death and a plain landing.
            EXPECT_FLOAT_EQ(s.fallStartHeight, 12.0f);
        }
    }
}

TEST_F(SoldierMotionTest, ALostLegCrawlsAndDropsTheHeavyGunALostArmCrawlsOnItsBelly) {
    // Body states 2 and 5 lead to crawl 91, and body state 1 leads to 90. All three drop the gun.
    for (const int32_t body : {2, 5, 1}) {
        actors.clear();
        MotionSoldier& s = ready();
        CGun& gun = arm(s, 6);
        s.holdingHeavyGun = 1;
        s.bodyState = body;
        // Fire is held to show that a crawl goes first. With the body whole, the same button would
        // lead to a firing state.
        press(s, S::kButtonFire);
        EXPECT_EQ(selected(s, 1), body == 1 ? 90 : 91) << body;
        EXPECT_EQ(s.heldGun(), nullptr) << body;
        EXPECT_EQ(s.holdingHeavyGun, 0);
        // The link has two ends. The soldier must forget the gun, and the gun must forget its
        // carrier, or it would still count as held after falling.
        EXPECT_EQ(gun.getCarrier(), nullptr);
    }
}

TEST_F(SoldierMotionTest, IdleFidgetsStopUnderTheCinematicCameraAndWithAVictim) {
    MotionSoldier& s = ready();
    s.standAmbientTimer = 10.0f;
    s.standRegularTimer = 15.0f;
    std::vector<int32_t> seen;
    // A fidget is chosen by chance, so a single call may ask for nothing. Forty calls have to
    // yield at least one, and whatever comes up must belong to the five listed states.
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t chosen = selected(s, 0);
        if (chosen != -7) {
            seen.push_back(chosen);
        }
    }
    ASSERT_FALSE(seen.empty());
    for (const int32_t state : seen) {
        EXPECT_TRUE(state == 305 || state == 306 || state == 309 || state == 299 || state == 311) << state;
    }
    gGame->cinematicCameraFlag = 1;
    // The setting matches the loop above except for the camera flag, and now all twenty calls must
    // ask for nothing.
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(selected(s, 0), -7);
    }
    gGame->cinematicCameraFlag = 0;
    TestVictim& her = prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
    s.victimInfo.victim = &her;
    EXPECT_EQ(selected(s, 1), 0) << "a victim calls for the stand";
    EXPECT_EQ(selected(s, 305), -7) << "under the AI a fidget plays on";
    // Who is in control decides here. With the victim unchanged, fidget 305 plays on under the AI
    // but is broken off for state 0 when the AI is not in control.
    s.aiInControl = 0;
    EXPECT_EQ(selected(s, 305), 0);
    s.aiInControl = 1;
    // Both stand timers run out without a patrol: they restart, ambient 20..30, regular 5..10 later.
    s.standAmbientTimer = 0.0f;
    s.standRegularTimer = 0.0f;
    selected(s, 0);
    EXPECT_GE(s.standAmbientTimer, 20.0f);
    EXPECT_LE(s.standAmbientTimer, 30.0f);
    // The regular timer is set from the new ambient one plus 5 to 10, which puts it between 25 and
    // 40. The ambient timer therefore runs out first after each restart.
    EXPECT_GE(s.standRegularTimer - s.standAmbientTimer, 5.0f);
    EXPECT_LE(s.standRegularTimer - s.standAmbientTimer, 10.0f);
}

TEST_F(SoldierMotionTest, StrikesTakeAFreshSerialAndFollowTheSoldiersGroup) {
    TestVictim& her = prey<TestVictim>(CVector{32.0f, 0.0f, 13.0f});
    const struct {
        const char* model;
        int32_t gunType;
        int32_t lo;
        int32_t hi;
    } cases[] = {{"soldier.dfm", -1, 128, 133}, {"soldier.dfm", 5, 128, 135}};
    // The world is not emptied between these rows, because the victim made above is used by both
    // of them and again by the elite.
    for (const auto& c : cases) {
        MotionSoldier& s = ready(c.model);
        if (c.gunType >= 0) {
            arm(s, c.gunType);
        }
        s.victimInfo.victim = &her;
        for (int32_t i = 0; i < 20; ++i) {
            // A target is hurt once for each serial. A strike that kept the old serial would do no
            // damage to someone already hit, so each new strike has to take another one.
            const uint32_t before = s.attackSerial;
            press(s, S::kButtonStrike);
            const int32_t chosen = selected(s, 1);
            EXPECT_GE(chosen, c.lo);
            // The upper bound depends on the weapon: without a gun the choice ends at 133, and
            // with gun 5 it reaches 135.
            EXPECT_LE(chosen, c.hi);
            EXPECT_NE(s.attackSerial, before);
        }
    }
    // The elite far from its victim leaps into a flying strike with its sound; near, a close one.
    MotionSoldier& elite = ready("ggg_elite.dfm");
    elite.victimInfo.victim = &her;
    // This moves the victim from 3 to 10 away, which is out of reach for a close strike and so
    // calls for a leap.
    her.setPositionAndOrientation(CVector{32.0f, 0.0f, 20.0f}, CVector{});
    press(elite, S::kButtonStrike);
    const int32_t flying = selected(elite, 1);
    EXPECT_GE(flying, 140);
    EXPECT_LE(flying, 142);
    const char* const names[] = {"flipsmash_lev3H_N.wav", "kickpunch_lev3_N.wav", "flipleg_lev2_N.wav"};
    // The sound belongs to the chosen strike: state 140 takes the first name, 141 the second and
    // 142 the third.
    EXPECT_EQ(sounds.played.back(), names[flying - 140]);
    // The victim has not moved and is still 10 away. What changes the choice is the running
    // cooldown, which holds the flying strikes back and leaves the close ones.
    elite.strikeCooldown = 2.0f;
    press(elite, S::kButtonStrike);
    const int32_t close = selected(elite, 1);
    EXPECT_TRUE(close == 131 || close == 132 || close == 137 || close == 138) << close;
    // No victim: stand ready.
    elite.victimInfo.victim = nullptr;
    press(elite, S::kButtonStrike);
    EXPECT_EQ(selected(elite, 0), 1);
}

TEST_F(SoldierMotionTest, NotANumberOnTheStickAndRatesChoosesAsIfCentred) {
    MotionSoldier& s = ready();
    arm(s, 5);
    s.goal = kGoalAttack;
    s.controls.forward = kNaN;
    s.controls.strafe = kNaN;
    s.controls.turn = kNaN;
    s.velocity = CVector{kNaN, kNaN, kNaN};
    press(s, S::kButtonFire);
    press(s, S::kButtonRun);
    // This is the answer for gun 5 with fire pressed and the stick at rest. Run is held too, yet a
    // stick that is not a number must not count as a direction.
    EXPECT_EQ(selected(s, 0), 147);
    // The bad velocity must not survive the selection, since movement would carry it into the
    // soldier's position.
    EXPECT_TRUE(std::isfinite(s.velocity.x) && std::isfinite(s.velocity.y) && std::isfinite(s.velocity.z));
    // A non-gun in the weapon hand counts as a weapon without hold style or rounds.
    actors.clear();
    MotionSoldier& t = ready();
    auto crate = std::make_unique<CWeapon>();
    CWeapon& w = place(std::move(crate));
    // The hand is filled by hand here because arm() makes a CGun, and this case needs a weapon of
    // the base class. State 177 is what gun type 0 gets in the table above as well.
    t.rightHand = 1;
    t.carryHands[1].bone = t.soldierBones[S::kBoneRHand];
    t.pickupObjectNow(1, &w, 0.0f, nullptr);
    press(t, S::kButtonReload);
    EXPECT_EQ(selected(t, 0), 177);
}

// ---------------------------------------------------------------------------------------------
// The jetpack

TEST_F(SoldierMotionTest, TheJetpackTakesOffHoversAndLandsNoSoonerThanFiveSeconds) {
    MotionSoldier& s = ready("ggg_jetpack.dfm");
    // With the AI out of control the climb follows the jet button. Under the AI it would follow
    // the waypoint instead.
    s.aiInControl = 0;
    press(s, S::kButtonJet);
    EXPECT_EQ(selected(s, 1), 111);
    // The timer starts with the request to take off, not with the first frame in the air.
    EXPECT_FLOAT_EQ(s.jetTakeOffTimer, 5.0f);
    s.motion.setMotion(111, 0.0f);
    s.handleMotionState(111, kFrame);
    EXPECT_EQ(s.flying, 1);
    EXPECT_EQ(s.stance, 3);
    EXPECT_GT(s.velocity.y, 0.0f) << "the jet button climbs at 16";
    EXPECT_EQ(sounds.played.back(), "jet_start.wav");

    // Hovering near the ground with the jet released: no landing before five seconds.
    s.motion.setMotion(114, 0.0f);
    // One frame has already been spent in the take-off state above, so the clock starts at one
    // frame and not at zero.
    float t = kFrame;
    int32_t landedAt = -1;
    // The bound of 240 frames is 8 seconds, so a soldier who never lands ends the loop and fails
    // the check after it.
    for (int32_t frame = 0; frame < 240 && landedAt < 0; ++frame) {
        CCharacter::clearControls(s.controls);
        // With the jet released the soldier gathers sinking speed. Setting it to zero each frame
        // keeps that from building up, so the timer remains what holds the landing back.
        s.velocity.y = 0.0f;
        s.desiredState = -7;
        s.handleMotionState(114, kFrame);
        t += kFrame;
        if (s.desiredState == 112) {
            landedAt = frame;
        }
    }
    ASSERT_GE(landedAt, 0);
    // The lower bound gives way by a thousandth for rounding, as some 150 steps of 1/30 are added
    // up. The upper bound allows two frames, since the timer is read once each frame.
    EXPECT_GE(t, 5.0f - 1e-3f);
    EXPECT_LE(t, 5.0f + 2.0f * kFrame);
    EXPECT_EQ(s.flying, 0);
    s.motion.setMotion(112, 0.0f);
    s.velocity = CVector{3.0f, 2.0f, 1.0f};
    s.handleMotionState(112, kFrame);
    EXPECT_EQ(sounds.played.back(), "jet_off.wav");
    // All three parts of the velocity must go, not just the climb, so that the soldier does not
    // drift on with the jets off.
    EXPECT_FLOAT_EQ(s.velocity.length(), 0.0f);
}

TEST_F(SoldierMotionTest, HoverRatesFollowTheWaypointUnderAiAndTheStickOtherwise) {
    MotionSoldier& s = ready("ggg_jetpack.dfm", 114, CVector{32.0f, 8.0f, 10.0f});
    s.flying = 1;
    s.pathRequest.nextWaypoint = CVector{32.0f + 100.0f, 8.0f, 10.0f - 5.0f};
    CCharacter::clearControls(s.controls);
    // The stick is pushed fully forward on purpose. Under the AI it must have no effect, and the
    // result of -5 along z shows that the waypoint alone was followed.
    s.controls.forward = 1.0f;
    s.selectMotion(114, kFrame);
    // Facing +z, the waypoint 100 along x and 5 back: clamped to 24 sideways, -5 ahead.
    EXPECT_FLOAT_EQ(std::fabs(s.velocity.x), 24.0f);
    EXPECT_FLOAT_EQ(s.velocity.z, -5.0f);
    s.aiInControl = 0;
    s.controls.forward = 0.5f;
    s.controls.strafe = -1.0f;
    s.selectMotion(114, kFrame);
    // The stick scales the same limit of 24: half forward gives 0.5 * 24 = 12, and full strafe to
    // the other side gives -24.
    EXPECT_FLOAT_EQ(s.velocity.z, 12.0f);
    EXPECT_FLOAT_EQ(s.velocity.x, -24.0f);
    // The AI climbs toward the waypoint at most 25 per second per second, a driven one sinks at 10.
    s.aiInControl = 1;
    s.velocity.y = 0.0f;
    s.pathRequest.nextWaypoint.y = 200.0f;
    // Half a second at the AI's limit of 25 gives 12.5, although the waypoint is 192 above. The
    // driven case below gives -10 * 0.5 = -5.
    s.climb(0.5f);
    EXPECT_FLOAT_EQ(s.velocity.y, 12.5f);
    s.aiInControl = 0;
    s.velocity.y = 0.0f;
    CCharacter::clearControls(s.controls);
    s.climb(0.5f);
    EXPECT_FLOAT_EQ(s.velocity.y, -5.0f);
}

// ---------------------------------------------------------------------------------------------
// The motion-state handler

TEST_F(SoldierMotionTest, EachStateRowSetsStanceLookAndThinking) {
    const struct {
        int32_t state;
        int32_t stance;
        int32_t lookOff;
        bool thinks;
    } rows[] = {
        {0, 2, 0, true},    {20, 2, 0, true},   {29, 1, 0, true},    {290, 1, 0, true},  {31, 2, 1, true},
        {34, 2, 0, true},   {70, 2, 0, true},   {100, 2, 0, true},   {107, 1, 0, true},  {114, 3, 0, true},
        {123, 3, 0, true},  {125, 3, 1, false}, {151, 2, 0, true},   {169, 2, 0, true},  {176, 2, 0, false},
        {178, 1, 0, false}, {180, 2, 1, false}, {190, 2, 1, false},  {207, 1, 1, false}, {215, 2, 0, false},
        {233, 0, 0, false}, {312, 2, 1, false}, {317, 0, 1, false},  {330, 2, 1, true},  {300, 2, 1, true},
    };
    for (const auto& row : rows) {
        actors.clear();
        MotionSoldier& s = ready("soldier.dfm", row.state);
        // Neither -1 nor 7 appears in the table, so a row can pass only if the handler writes both
        // fields. Leaving one unset would show as the old mark.
        s.stance = -1;
        s.headLookOff = 7;
        s.searchAreaTimer = 0.0f;
        s.realStrikes = false;
        s.handleMotionState(row.state, kFrame);
        EXPECT_EQ(s.stance, row.stance) << row.state;
        EXPECT_EQ(s.headLookOff, row.lookOff) << row.state;
        EXPECT_EQ(s.thoughts > 0, row.thinks) << row.state;
        // Thinking and steering go together. A state that thinks also steers, and a state that
        // does not think leaves the controls as they were.
        EXPECT_EQ(s.steerings, s.thoughts) << row.state;
    }
}

TEST_F(SoldierMotionTest, FrameTimesOfZeroHugeOrNotANumberLeaveEverythingFinite) {
    // Zero tries a frame in which no time passes, a million a very long stall, and the last a
    // value that fails each comparison and would spread through sums.
    for (const float dt : {0.0f, 1.0e6f, kNaN}) {
        for (const int32_t state : {1, 38, 95, 111, 114, 130, 137, 155, 257, 313, 329}) {
            actors.clear();
            MotionSoldier& s = ready("ggg_jetpack.dfm", state);
            s.realStrikes = false;
            // The timers start above zero so that the countdown has something to work on. A timer
            // already at rest might never touch the frame time.
            s.blockTimer = 1.0f;
            s.jetTakeOffTimer = 5.0f;
            s.handleMotionState(state, dt);
            s.updateTimers(dt);
            EXPECT_TRUE(std::isfinite(s.velocity.x) && std::isfinite(s.velocity.y) && std::isfinite(s.velocity.z))
                << state << " " << dt;
            // The velocity has to be finite, but a timer just has to be a number. After a very
            // long frame it may hold any value that can still be compared.
            EXPECT_FALSE(std::isnan(s.jetTakeOffTimer)) << state << " " << dt;
            EXPECT_FALSE(std::isnan(s.blockTimer)) << state << " " << dt;
            EXPECT_FALSE(std::isnan(s.grenadeCooldown)) << state << " " << dt;
        }
    }
}

TEST_F(SoldierMotionTest, BlockPairsAlternateEveryThreeHundredTwentyFiveMillisecondsAndLeaveThroughTheLead) {
    // The six pairs start 4 apart. In each, the state before the first is the lead: pair 38 and 39
    // belongs to lead 37.
    for (const int32_t first : {38, 42, 46, 50, 54, 58}) {
        actors.clear();
        MotionSoldier& s = ready("ggg_elite.dfm", first);
        // 1.3 seconds hold four spans of 0.325. Three switches fall inside the block, and the
        // fourth would come as the block ends, which is why three are expected below.
        s.blockTimer = 1.3f;
        s.blockSwitchTimer = 0.325f;
        int32_t state = first;
        std::vector<float> switches;
        float t = 0.0f;
        int32_t left = -1;
        for (int32_t frame = 0; frame < 200 && left < 0; ++frame) {
            s.desiredState = -7;
            s.handleMotionState(state, kFrame);
            s.updateTimers(kFrame);
            t += kFrame;
            // This is checked first because the lead is also a valid state number. Taken as a
            // switch it would fail the alternation check below.
            if (s.desiredState == first - 1) {
                left = frame;
            } else if (s.desiredState >= 0) {
                EXPECT_EQ(s.desiredState, state == first ? first + 1 : first);
                // Nothing in this test changes states by itself, so the test has to start the
                // requested one. Otherwise the handler would see the old state and ask for the
                // same partner again.
                state = s.desiredState;
                s.motion.setMotion(state, 0.0f);
                switches.push_back(t);
            }
        }
        ASSERT_GE(left, 0) << first;
        // The end may come a few frames late, because both timers are counted in whole frames:
        // 0.325 seconds already takes 10 frames, or 0.333.
        EXPECT_NEAR(t, 1.3f, 3.0f * kFrame) << first;
        ASSERT_EQ(switches.size(), 3u) << first;
        EXPECT_NEAR(switches[1] - switches[0], 0.325f, 1.5f * kFrame);
        EXPECT_NEAR(switches[2] - switches[1], 0.325f, 1.5f * kFrame);
    }
}

TEST_F(SoldierMotionTest, ADeathAskedForThisFrameIsNotReplacedByALivingState) {
    MotionSoldier& s = ready("soldier.dfm", 1);
    // This body state makes the selection ask for 90. It gives the handler a reason to replace the
    // death, which is what must not happen at zero hit points.
    s.bodyState = 1;
    s.hitPoints = 0.0f;
    s.desiredState = 240;
    s.handleMotionState(1, kFrame);
    EXPECT_EQ(s.desiredState, 240);
    // The handler has to stop before thinking as well, not merely put the old request back.
    EXPECT_EQ(s.thoughts, 0);
    // Alive, the same request is the selection's to change.
    s.hitPoints = 10.0f;
    s.handleMotionState(1, kFrame);
    EXPECT_EQ(s.desiredState, 90);
}

TEST_F(SoldierMotionTest, AFallOfMoreThanTwentyKillsOnLandingAShortOneLands) {
    // The fall is measured from where it began to the ground at 0. From 25 it is deadly, from 15
    // it is not, and an invulnerable soldier lands normally even from 25.
    const struct {
        float startHeight;
        int32_t invulnerable;
        int32_t expected;
    } cases[] = {{25.0f, 0, 255}, {25.0f, 1, 96}, {15.0f, 0, 96}};
    for (const auto& c : cases) {
        actors.clear();
        MotionSoldier& s = ready("soldier.dfm", 95);
        // The soldier already stands at ground height and only the stored start says that he fell.
        // The landing is therefore decided in this one call.
        s.fallStartHeight = c.startHeight;
        s.invulnerableFlag = c.invulnerable;
        s.handleMotionState(95, kFrame);
        EXPECT_EQ(s.desiredState, c.expected) << c.startHeight;
    }
    MotionSoldier& s = ready("soldier.dfm", 255);
    s.handleMotionState(255, kFrame);
    EXPECT_EQ(s.desiredState, 256);
    EXPECT_EQ(sounds.played.back(), "bodyfall-conc.wav @ 1");
    ASSERT_FALSE(s.categories.empty());
    EXPECT_EQ(s.categories.back(), 17);
    s.motion.setMotion(256, 0.0f);
    // State 255 only leads on to 256, and the hit points go to zero in 256. Giving him 50 first
    // shows that this state takes whatever is left.
    s.hitPoints = 50.0f;
    s.handleMotionState(256, kFrame);
    EXPECT_FLOAT_EQ(s.hitPoints, 0.0f);
}

TEST_F(SoldierMotionTest, ADeadSoldierLeavesExactlyOneBloodPoolUnlessBlownApartOrCarried) {
    // poolMe says that the matter is settled, not that a pool exists. A body blown apart leaves no
    // pool but still sets it. A barrier as the carrier counts like none, while any other carrier
    // puts the pool off and leaves the field at 0.
    const struct {
        bool blownApart;
        int carrier;  // 0 none, 1 a barrier, 2 another actor
        int32_t pools;
        int32_t poolMe;
    } cases[] = {{false, 0, 1, 1}, {true, 0, 0, 1}, {false, 1, 1, 1}, {false, 2, 0, 0}};
    for (const auto& c : cases) {
        actors.clear();
        gore.pools.clear();
        // Declared first, so that it puts the fixture's log back after the fading one is gone.
        struct SRestore {
            CSoundCallListener* back;
            ~SRestore() { setSoundCallListener(back); }
        } restore{&sounds};
        // Nothing else installs this log, so making it is what puts it in place of the fixture's.
        // It has to exist before the dead soldier is handled, or the fade would go unrecorded.
        auto fading = std::make_unique<FadingSounds>();
        MotionSoldier& s = ready("soldier.dfm", 262);
        s.blownApart = c.blownApart ? 1 : 0;
        s.poolMe = 0;
        s.voiceHandle = 41;
        TestVictim& her = prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
        s.victimInfo.victim = &her;
        s.victimInfo.sightState = 1;
        CBraskActor* carrier = nullptr;
        if (c.carrier == 1) {
            carrier = &place(std::make_unique<CBarrier>());
        } else if (c.carrier == 2) {
            carrier = &prey<TestWalker>(CVector{40.0f, 0.0f, 10.0f});
        }
        s.carriedBy = carrier;
        // Five frames are run because the work must be done once. One pool and one fade after
        // several frames show that poolMe stops the repetition.
        for (int32_t frame = 0; frame < 5; ++frame) {
            s.handleMotionState(262, kFrame);
        }
        EXPECT_EQ(static_cast<int32_t>(gore.pools.size()), c.pools) << c.blownApart << " " << c.carrier;
        EXPECT_EQ(s.poolMe, c.poolMe);
        EXPECT_EQ(s.headLookOff, 1);
        // Letting go of the victim and fading the voice belong to the same step as the pool. While
        // the body is carried by another actor none of it is expected, so the checks are skipped.
        if (c.poolMe != 0) {
            EXPECT_EQ(s.victimInfo.victim, nullptr);
            ASSERT_EQ(fading->fades.size(), 1u);
            EXPECT_EQ(fading->fades[0].handle, 41);
            EXPECT_FLOAT_EQ(fading->fades[0].seconds, 0.5f);
            EXPECT_TRUE(fading->fades[0].kill);
        }
        // The carrier is one of the actors and is destroyed when the next row clears them, so the
        // soldier must not still point at it.
        s.carriedBy = nullptr;
    }
}

TEST_F(SoldierMotionTest, TheFedOnSoldierStopsCoweringStillsAndAnswersWhileHeadOn) {
    MotionSoldier& s = ready("soldier.dfm", 313);
    CGun& gun = arm(s, 5);
    s.cowering = 1;
    // The velocity is given three parts so that its length can reach zero only if the handler
    // stops all of them.
    s.velocity = CVector{1.0f, 2.0f, 3.0f};
    s.morale = 1.0f;
    s.courage = 0.5f;
    s.loyalty = 0.5f;
    s.handleMotionState(313, kFrame);
    EXPECT_EQ(s.cowering, 0);
    EXPECT_FLOAT_EQ(s.velocity.length(), 0.0f);
    // One call costs 0.005 of morale with courage and loyalty at one half, so the loss is small
    // for a frame and builds up while he is fed on.
    EXPECT_FLOAT_EQ(s.morale, 1.0f - 0.005f);
    EXPECT_EQ(gun.triggerHeld, 0);
    ASSERT_FALSE(s.categories.empty());
    EXPECT_EQ(s.categories.back(), 18);
    // After an answer the next one is put off by half a second to two seconds, so he does not cry
    // out on each frame.
    EXPECT_GE(s.noiseTimer, 0.5f);
    EXPECT_LE(s.noiseTimer, 2.0f);
    s.categories.clear();
    s.motion.setPartStatus(s.soldierParts[S::kPartHead1], 0);
    s.handleMotionState(313, kFrame);
    EXPECT_TRUE(s.categories.empty());
}

TEST_F(SoldierMotionTest, InfestationStatesReturnAFreeSoldierAndReadyTheBurst) {
    MotionSoldier& s = ready("soldier.dfm", 336);
    // With nobody riding him, one call does two things: it marks the burst as ready, and it sends
    // him back to state 1.
    s.handleMotionState(336, kFrame);
    EXPECT_EQ(s.burstReady, 1);
    EXPECT_EQ(s.desiredState, 1);
    TestWalker& rider = prey<TestWalker>(CVector{32.0f, 0.0f, 10.0f});
    s.whoIsControllingMe = &rider;
    // The mark is restored so that the second half can show that a ridden soldier stays in 333
    // without any request.
    s.desiredState = -7;
    s.handleMotionState(333, kFrame);
    EXPECT_EQ(s.desiredState, -7);
    s.whoIsControllingMe = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Strikes

TEST_F(SoldierMotionTest, EachStrikeRowDealsItsDamageOnceAndEndsTheMotion) {
    // Most rows return to the stand in state 1. States 157, 158 and 162 end in 24, 165 in 25 and
    // 329 in 330, while 217 is silent and asks for nothing. Window 1 is tried where a strike has a
    // second hit, as in 137.
    const struct {
        int32_t state;
        int32_t window;
        float lo;
        float hi;
        const char* sound;
        int32_t next;
    } rows[] = {
        {128, 0, 30, 50, "kick.wav @ 3", 1},          {130, 0, 20, 30, "soldier-punch?.wav @ 3", 1},
        {131, 0, 50, 70, "soldier-punch?.wav @ 3", 1}, {135, 0, 50, 80, "soldier-punch?.wav @ 3", 1},
        {137, 1, 100, 120, "kick.wav @ 3", 1},         {140, 0, 120, 150, "soldier-punch?.wav @ 3", 1},
        {142, 1, 180, 220, "kick.wav @ 3", 1},         {143, 0, 220, 240, "soldier-punch?.wav @ 3", 1},
        {157, 0, 70, 75, "soldier-punch?.wav @ 3", 24}, {158, 0, 7, 15, "kick.wav @ 3", 24},
        {165, 0, 90, 120, "soldier-punch?.wav @ 3", 25}, {162, 0, 120, 150, "kick.wav @ 3", 24},
        {217, 0, 25, 45, nullptr, -7},                 {329, 0, 10, 15, "kick.wav @ 3", 330},
    };
    for (const auto& row : rows) {
        actors.clear();
        MotionSoldier& s = ready("soldier.dfm", row.state);
        // Strikes are called directly here, without the selection that normally takes a new
        // serial, so the test has to supply one.
        s.attackSerial = newDamageSerial();
        // The victim stands on the soldier's spot, inside every bone's sphere.
        TestVictim& her = prey<TestVictim>(s.position);
        // The log grows over all rows. Its length before the strike is the index at which this
        // strike's first sound must stand.
        const size_t played = sounds.played.size();
        EXPECT_TRUE(s.meleeStrike(row.state, row.window)) << row.state;
        // The same strike serial hurts once.
        EXPECT_FALSE(s.meleeStrike(row.state, row.window)) << row.state;
        // One blow after two calls shows that the serial, and not the distance, turned the second
        // one away.
        ASSERT_EQ(her.blows.size(), 1u) << row.state;
        EXPECT_GE(her.blows[0].amount, row.lo) << row.state;
        EXPECT_LE(her.blows[0].amount, row.hi) << row.state;
        EXPECT_EQ(her.blows[0].source, &s);
        EXPECT_EQ(s.desiredState, row.next) << row.state;
        if (row.sound != nullptr) {
            ASSERT_GT(sounds.played.size(), played);
            EXPECT_EQ(sounds.played[played], row.sound) << row.state;
        }
    }
}

// The SS soldier and officer leap at a victim out of reach in any of their three flying strikes;
// in its window each one hurts what it lands on.
TEST_F(SoldierMotionTest, EveryFlyingStrikeOfTheSsTroopsHurts) {
    for (const char* const model : {"ss_soldier.dfm", "ss_officer.dfm"}) {
        SCOPED_TRACE(model);
        std::set<int32_t> landed;
        // Which of the three strikes comes up is left to chance, so the loop goes on until all
        // have been seen. Forty tries are enough for a miss to be very unlikely if the three are
        // about equally common.
        for (int32_t i = 0; i < 40 && landed.size() < 3; ++i) {
            actors.clear();
            MotionSoldier& s = ready(model);
            // At 10 away she is out of reach of a close strike, so the selection has to choose a
            // leap.
            TestVictim& far = prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
            s.victimInfo.victim = &far;
            press(s, S::kButtonStrike);
            const int32_t chosen = selected(s, 1);
            ASSERT_GE(chosen, 143);
            ASSERT_LE(chosen, 145);
            // Where it lands, halfway through its strike window.
            TestVictim& her = prey<TestVictim>(s.position);
            // A phase mark lies at each step, so 1.5 steps is the middle of the stretch between
            // marks 1 and 2, where these strikes hit.
            s.motion.setMotion(chosen, 1.5f * creaturerig::kSoldierStrikePhaseStep);
            // The whole handler runs here, not meleeStrike alone, so the window of each flying
            // strike is tested along with its damage.
            s.handleMotionState(chosen, kFrame);
            ASSERT_EQ(her.blows.size(), 1u) << chosen;
            EXPECT_GE(her.blows[0].amount, 220.0f) << chosen;
            EXPECT_LE(her.blows[0].amount, 240.0f) << chosen;
            // A flying strike that lands has to start the cooldown, which keeps the soldier from
            // leaping again at once.
            EXPECT_GT(s.strikeCooldown, 0.0f) << chosen;
            landed.insert(chosen);
        }
        EXPECT_EQ(landed.size(), 3u) << "all three were chosen";
    }
}

TEST_F(SoldierMotionTest, StrikesOutsideTheTableOrWithoutATargetHitNothing) {
    MotionSoldier& s = ready("soldier.dfm", 128);
    // States 1, 146 and -3 are not strikes. They must be answered with false before they can be
    // used to look up a row.
    EXPECT_FALSE(s.meleeStrike(1, 0));
    EXPECT_FALSE(s.meleeStrike(146, 0));
    EXPECT_FALSE(s.meleeStrike(-3, 1));
    EXPECT_FALSE(s.meleeStrike(128, 0)) << "nobody in reach";
    // A strike that hits nobody also asks for no state, so the motion plays on to its own end.
    EXPECT_EQ(s.desiredState, -7);
    // A victim removed mid-strike is no longer struck.
    TestVictim& her = prey<TestVictim>(s.position);
    // The actor still exists and stands in reach, but it is no longer in the world. The search for
    // targets must not find it.
    her.unlinkFromWorld();
    EXPECT_FALSE(s.meleeStrike(128, 0));
    EXPECT_TRUE(her.blows.empty());
}

TEST_F(SoldierMotionTest, TheHandlerStrikesInTheWindowsAndSaysMissedAfterward) {
    // Where in the motion: its normalised frame (a strike's phase marks lie every
    // kSoldierStrikePhaseStep frames, the knock-down's at its own frames).
    const struct {
        int32_t state;
        float normalized;
        int32_t strike;
        bool missed;
    } cases[] = {
        {130, 0.5f, -1, false}, {130, 1.5f, 1300, false}, {130, 2.5f, -1, true},
        {137, 1.5f, 1370, false}, {137, 3.5f, 1371, false}, {137, 4.5f, -1, true},
        {136, 2.5f, -1, true}, {221, 1.67f, 2210, false},
    };
    for (const auto& c : cases) {
        actors.clear();
        MotionSoldier& s = ready("soldier.dfm", c.state);
        // Each strike is recorded and answered as a miss, so the handler goes on to the missed
        // line as it would with nobody in reach.
        s.realStrikes = false;
        // State 221 is placed by a frame of its own, so its normalised value in the table serves
        // only to describe the row.
        const float frame = c.state == 221 ? 5.0f : c.normalized * creaturerig::kSoldierStrikePhaseStep;
        s.motion.setMotion(c.state, frame);
        s.handleMotionState(c.state, kFrame);
        if (c.strike < 0) {
            EXPECT_TRUE(s.strikes.empty()) << c.state << " " << c.normalized;
        } else {
            ASSERT_EQ(s.strikes.size(), 1u) << c.state << " " << c.normalized;
            EXPECT_EQ(s.strikes[0], c.strike);
        }
        // Category 7 is the missed line. The list has to be checked for emptiness first, as rows
        // without a miss may say nothing at all.
        EXPECT_EQ(!s.categories.empty() && s.categories.back() == 7, c.missed) << c.state << " " << c.normalized;
    }
}

// ---------------------------------------------------------------------------------------------
// Guard and dodge

TEST_F(SoldierMotionTest, GuardChoosesTheQuadrantStateArmedAndUnarmed) {
    // The heroine's bearing from the soldier, degrees; the heroine stands 10 away.
    const struct {
        float bearing;
        int32_t mode;
        bool armed;
        int32_t expected;
    } cases[] = {
        {0.0f, 2, true, 36},   {0.0f, 2, false, 48},  {0.0f, 1, true, 40},  {0.0f, 1, false, 52},
        {0.0f, 3, true, 44},   {0.0f, 3, false, 56},  {0.0f, 5, true, 36},  {70.0f, 2, true, 40},
        {70.0f, 2, false, 52}, {70.0f, 3, true, 36},  {-70.0f, 2, true, 44}, {-70.0f, 2, false, 56},
        {-70.0f, 3, false, 48}, {70.0f, 1, true, -1}, {150.0f, 2, true, -1},
    };
    for (const auto& c : cases) {
        actors.clear();
        MotionSoldier& s = ready("ggg_elite.dfm");
        s.realDodge = false;
        if (c.armed) {
            arm(s, 5);
        }
        // The soldier faces +z, so bearing 0 puts her at (0, 10) in x and z, and 70 degrees at
        // about (9.4, 3.4).
        const float a = c.bearing * kPi / 180.0f;
        TestWalker& her = prey<TestWalker>(s.position + CVector{10.0f * std::sin(a), 0.0f, 10.0f * std::cos(a)});
        gHeroes[0] = &her;
        // The cooldown is started here so that the zero below has to come from the guard. A block
        // clears it, which lets the soldier strike back.
        s.strikeCooldown = 3.0f;
        s.guard(c.mode, 0);
        if (c.expected < 0) {
            EXPECT_EQ(s.desiredState, -7) << c.bearing << " " << c.mode;
            EXPECT_EQ(s.dodges, 1) << c.bearing << " " << c.mode;
        } else {
            EXPECT_EQ(s.desiredState, c.expected) << c.bearing << " " << c.mode << " " << c.armed;
            EXPECT_FLOAT_EQ(s.strikeCooldown, 0.0f);
            EXPECT_FLOAT_EQ(s.blockTimer, 1.3f);
        }
        // Mode 5 picks the same block as mode 2, 36 when armed and straight ahead, but leaves
        // heroGuard at 0.
        EXPECT_EQ(s.heroGuard, c.mode == 5 ? 0 : 1);
    }
}

TEST_F(SoldierMotionTest, GuardIsRefusedOrTurnedIntoADodge) {
    // A plain soldier, a missing shin and a panic refuse the guard outright. An elite with gun 1
    // and the two unarmed SS soldiers answer with a dodge, and the stalker does neither a dodge
    // nor gets checked for its state.
    const struct {
        const char* model;
        int32_t gunType;
        bool shinLost;
        int32_t goal;
        bool dodges;
    } cases[] = {
        {"soldier.dfm", 5, false, kGoalChase, false},     {"ggg_elite.dfm", 5, true, kGoalChase, false},
        {"ggg_elite.dfm", 5, false, kGoalPanic, false},   {"ss_officer.dfm", -1, false, kGoalChase, true},
        {"ss_soldier.dfm", -1, false, kGoalChase, true},  {"ggg_elite.dfm", 1, false, kGoalChase, true},
        {"stalker.dfm", 5, false, kGoalChase, false},
    };
    for (const auto& c : cases) {
        actors.clear();
        MotionSoldier& s = ready(c.model);
        s.realDodge = false;
        if (c.gunType >= 0) {
            arm(s, c.gunType);
        }
        if (c.shinLost) {
            s.motion.setPartStatus(s.soldierParts[S::kPartRShin], 0);
        }
        s.goal = c.goal;
        TestWalker& her = prey<TestWalker>(s.position + CVector{0.0f, 0.0f, 8.0f});
        gHeroes[0] = &her;
        s.guard(2, 0);
        EXPECT_EQ(s.dodges, c.dodges ? 1 : 0) << c.model << " " << c.gunType;
        // The state is checked for outright refusals. For the stalker the row asserts only that no
        // dodge was tried.
        if (!c.dodges && (c.shinLost || c.goal == kGoalPanic || std::string(c.model) == "soldier.dfm")) {
            EXPECT_EQ(s.desiredState, -7) << c.model;
        }
    }
}

TEST_F(SoldierMotionTest, AGuardWithTheLongHoldLastsHalfAndHoldsInABlock) {
    MotionSoldier& s = ready("ggg_elite.dfm");
    arm(s, 5);
    TestWalker& her = prey<TestWalker>(s.position + CVector{0.0f, 0.0f, 8.0f});
    gHeroes[0] = &her;
    s.guard(2, 1);
    EXPECT_EQ(s.desiredState, 36);
    EXPECT_EQ(s.longHoldGuard, 1);
    // The long hold halves the usual block time: 1.3 / 2 = 0.65.
    EXPECT_FLOAT_EQ(s.blockTimer, 0.65f);
    // In a block the long hold changes nothing; a short blow continues with the pair.
    s.motion.setMotion(36, 0.0f);
    s.desiredState = -7;
    s.guard(2, 1);
    EXPECT_EQ(s.desiredState, -7);
    // With the switch timer at zero the pair may move on. Lead 36 goes to 38, the first state of
    // its pair, and the timer starts again at 0.325.
    s.blockSwitchTimer = 0.0f;
    s.guard(2, 0);
    EXPECT_EQ(s.desiredState, 38);
    EXPECT_FLOAT_EQ(s.blockSwitchTimer, 0.325f);
}

TEST_F(SoldierMotionTest, ContinueBlockPairsBySideAndMode) {
    // Sides 0, 1 and 2 match bearings of -70, 0 and 70 degrees in the guard test, and side 3 has
    // no block. The first state is the guard's lead plus 2, so side 1 with mode 2 gives 38 from
    // lead 36. Unarmed pairs again lie 12 higher.
    const struct {
        int32_t side;
        int32_t mode;
        bool armed;
        int32_t first;
    } cases[] = {
        {0, 1, true, 38}, {0, 1, false, 50}, {0, 2, true, 46}, {0, 2, false, 58}, {0, 3, true, -1},
        {1, 1, true, 42}, {1, 1, false, 54}, {1, 2, true, 38}, {1, 2, false, 50}, {1, 3, true, 46},
        {1, 3, false, 58}, {2, 1, true, -1}, {2, 2, true, 42}, {2, 2, false, 54}, {2, 3, true, 38},
        {2, 3, false, 50}, {3, 1, true, -1}, {1, 0, true, -1},
    };
    for (const auto& c : cases) {
        actors.clear();
        MotionSoldier& s = ready("ggg_elite.dfm", 36);
        if (c.armed) {
            arm(s, 5);
        }
        // The table lists the side before the mode, but the function takes the mode first. Both
        // are plain integers, so swapping them would compile without a word.
        EXPECT_EQ(s.continueBlock(c.mode, c.side), c.first) << c.side << " " << c.mode;
        if (c.first < 0) {
            continue;
        }
        EXPECT_FLOAT_EQ(s.blockTimer, 1.3f);
        // While the switch runs the second comes from elsewhere, the current one in the first.
        EXPECT_EQ(s.continueBlock(c.mode, c.side), c.first + 1);
        // With the first state now playing and the switch timer still running, the answer has to
        // stay the same. Once the timer is at zero, the partner is due.
        s.motion.setMotion(c.first, 0.0f);
        EXPECT_EQ(s.continueBlock(c.mode, c.side), c.first);
        s.blockSwitchTimer = 0.0f;
        EXPECT_EQ(s.continueBlock(c.mode, c.side), c.first + 1);
    }
}

TEST_F(SoldierMotionTest, ADodgeIsRefusedTowardAWallAndWaitsFiveToTenSeconds) {
    // Facing +x beside the wall at z = 30: one side is clear, the other meets the wall 5 away.
    int32_t clear = 0;
    int32_t refused = 0;
    // The side is drawn at random. Fixed seeds make the run repeatable, and 24 of them have to
    // bring up both the clear side and the blocked one.
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        actors.clear();
        MotionSoldier& s = ready("ggg_elite.dfm", 1, CVector{32.0f, 0.0f, 25.0f}, kPi / 2.0f);
        seedRandom(seed);
        const bool moved = s.dodge();
        // The wait starts on a refusal too, so a soldier beside a wall does not try again on the
        // next frame.
        EXPECT_GE(s.dodgeTimer, 5.0f);
        EXPECT_LE(s.dodgeTimer, 10.0f);
        if (moved) {
            ++clear;
            CVector side;
            // State 63 rolls along the soldier's own +x and the other roll along -x. Turned into
            // world axes, the way must point to lower z, since the wall stands at higher z.
            s.rotation.transform(side, CVector{s.desiredState == 63 ? 1.0f : -1.0f, 0.0f, 0.0f});
            EXPECT_LT(side.z, 0.0f) << "rolled toward the wall";
        } else {
            ++refused;
            EXPECT_EQ(s.desiredState, -7);
        }
        // While the timer runs, only the crouched shuffle remains.
        EXPECT_FALSE(s.dodge());
    }
    EXPECT_GT(clear, 0);
    EXPECT_GT(refused, 0);
    // Off the floor: at the room's edge the far side has no floor 5 below.
    MotionSoldier& edge = ready("ggg_elite.dfm", 1, CVector{32.0f, 0.0f, 2.0f}, kPi / 2.0f);
    int32_t edgeMoves = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Without this reset the timer from the first try would refuse the rest, and the count
        // would say nothing about the floor.
        edge.dodgeTimer = 0.0f;
        seedRandom(seed);
        edgeMoves += edge.dodge() ? 1 : 0;
    }
    // At least one of the twelve tries has to be refused, namely one that rolls toward the edge at
    // z = 0, just 2 away.
    EXPECT_LT(edgeMoves, 12);
    // Other soldiers shuffle when crouched with a gun.
    MotionSoldier& plain = ready("soldier.dfm");
    // Standing and unarmed he has no dodge. The gun and stance 1 are then added together, and the
    // shuffle answers with 107 or 108.
    EXPECT_FALSE(plain.dodge());
    arm(plain, 1);
    plain.stance = 1;
    EXPECT_TRUE(plain.dodge());
    EXPECT_TRUE(plain.desiredState == 107 || plain.desiredState == 108);
}

TEST_F(SoldierMotionTest, AnEliteDodgesOnlyWhenFacingItsVictim) {
    MotionSoldier& s = ready("ggg_elite.dfm", 1, CVector{32.0f, 0.0f, 10.0f}, kPi / 2.0f);
    // The soldier at x = 32 faces +x and the victim is at x = 20, right behind his back.
    TestWalker& behind = prey<TestWalker>(CVector{20.0f, 0.0f, 10.0f});
    s.victimInfo.victim = &behind;
    EXPECT_FALSE(s.dodge());
    // Unlike a refusal at a wall, this one comes before the timer is set, so he may dodge as soon
    // as he has turned.
    EXPECT_FLOAT_EQ(s.dodgeTimer, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Grenades

class SoldierGrenadeTest : public SoldierMotionTest {
protected:
    // A standing soldier with two grenades and its victim the distance ahead.
    // Clear of the wall, which spans x 20..44.
    MotionSoldier& thrower(const float range, const char* const model = "soldier.dfm") {
        // Three grenades at set-up bring the pouch, and the count is then lowered to 2. Starting
        // with 2 would give a plain soldier without one.
        MotionSoldier& s = ready(model, 1, CVector{10.0f, 0.0f, 2.0f}, 0.0f, 3);
        s.grenadeCount = 2;
        s.aggression = 1.0f;
        s.motion.setPartStatus(s.soldierParts[S::kPartGrenadePouch], 1);
        TestVictim& her = prey<TestVictim>(CVector{10.0f, 0.0f, 2.0f + range});
        s.victimInfo.victim = &her;
        s.victimInfo.sightState = 1;
        return s;
    }
};

TEST_F(SoldierGrenadeTest, TheChecksRefuseInOrder) {
    // The arc is answered clear; its own test follows. Bias 1 passes every roll above 0.
    const struct {
        const char* what;
        float range;
        bool force;
        float bias;
        int32_t setup;
        bool passes;
        bool coolsDown;
    } cases[] = {
        {"plain", 25.0f, false, 1.0f, 0, true, true},
        {"left hand lost", 25.0f, true, 1.0f, 1, false, false},
        {"no grenades", 25.0f, false, 1.0f, 2, false, false},
        {"pouch lost", 25.0f, false, 1.0f, 3, false, false},
        {"pouch lost, forced", 25.0f, true, 1.0f, 3, true, true},
        {"crouched", 25.0f, true, 1.0f, 4, false, false},
        {"explosive in hand", 25.0f, true, 1.0f, 5, false, false},
        {"cooling down", 25.0f, false, 1.0f, 6, false, false},
        {"cooling down, forced", 25.0f, true, 1.0f, 6, true, true},
        {"no victim", 25.0f, true, 1.0f, 7, false, true},
        {"just 60", 60.0f, false, 1.0f, 0, true, true},
        {"past 60", 60.05f, true, 1.0f, 0, false, true},
        {"under 15", 14.0f, true, 1.0f, 0, false, true},
        {"timid", 25.0f, false, 0.0f, 8, false, true},
        {"timid, forced", 25.0f, true, 0.0f, 8, true, true},
        {"aggression not a number", 25.0f, false, 1.0f, 9, false, true},
        {"arc blocked, forced", 25.0f, true, 1.0f, 10, false, true},
        {"controlled without grenades but a pouch", 25.0f, false, 1.0f, 11, true, true},
    };
    for (const auto& c : cases) {
        actors.clear();
        MotionSoldier& s = thrower(c.range);
        s.arcMode = 1;
        switch (c.setup) {
            case 1: s.motion.setPartStatus(s.soldierParts[S::kPartLHand], 0); break;
            case 2: s.grenadeCount = 0; break;
            case 3: s.motion.setPartStatus(s.soldierParts[S::kPartGrenadePouch], 0); break;
            case 4: s.stance = 1; break;
            // Gun type 11 stands for the explosive. It shares hold class 3 with type 5, so the
            // refusal has to go by the type.
            case 5: arm(s, 11); break;
            case 6: s.grenadeCooldown = 1.0f; break;
            case 7: s.victimInfo.victim = nullptr; break;
            case 8: s.aggression = 0.0f; break;
            // A comparison with this value is false, and the roll must be written so that false
            // means no throw.
            case 9: s.aggression = kNaN; break;
            case 10: s.arcMode = 2; break;
            case 11: {
                // No grenades are left, but someone controls him and the pouch is shown, and that
                // is enough for the throw to pass.
                s.grenadeCount = 0;
                s.whoIsControllingMe = &prey<TestWalker>(CVector{40.0f, 0.0f, 2.0f});
                break;
            }
            default: break;
        }
        if (c.setup == 3) {
            // If the model had no pouch, the index would be -1 and hiding the part would change
            // nothing. The row would then say nothing about a lost pouch.
            ASSERT_NE(s.soldierParts[S::kPartGrenadePouch], -1) << "the soldier model wears a pouch";
        }
        // A cooldown of exactly 0 makes an untouched one recognisable below. Setup 6 is left out
        // because its cooldown of 1 is the point of the row.
        if (c.setup != 6) {
            s.grenadeCooldown = 0.0f;
        }
        const bool passed = s.decideGrenadeThrow(c.bias, c.force);
        EXPECT_EQ(passed, c.passes) << c.what;
        EXPECT_EQ(s.goal == kGoalTakeCover, c.passes) << c.what;
        EXPECT_EQ(buttonStateIsHeld(s.controls.buttons[S::kButtonThrow]), c.passes) << c.what;
        // A started cooldown lies between 2 and 5. That also covers the forced throw with a
        // cooldown of 1 still running, which has to be replaced and not kept.
        if (c.coolsDown && c.setup != 11) {
            EXPECT_GE(s.grenadeCooldown, 2.0f) << c.what;
            EXPECT_LE(s.grenadeCooldown, 5.0f) << c.what;
        } else if (c.setup != 6 && c.setup != 11) {
            EXPECT_FLOAT_EQ(s.grenadeCooldown, 0.0f) << c.what;
        }
        // The controlling actor is destroyed with the others when the next row begins.
        s.whoIsControllingMe = nullptr;
    }
}

TEST_F(SoldierGrenadeTest, APassedThrowPressesTheThrowWarnsAndTakesCover) {
    MotionSoldier& s = thrower(25.0f);
    MotionSoldier& ally = ready("soldier.dfm", 1, CVector{40.0f, 0.0f, 10.0f});
    ally.goal = kGoalChase;
    s.goal = kGoalAttack;
    // The allies have to be gathered beforehand, since the warning reaches those already on the
    // soldier's list.
    s.gatherAllies("CSoldier");
    // The arc is not faked here as it is in the table test, so the real check has to pass and
    // leaves the grenade's velocity, which is looked at below.
    ASSERT_TRUE(s.decideGrenadeThrow(1.0f, false));
    EXPECT_TRUE(buttonStateIsHeld(s.controls.buttons[S::kButtonThrow]));
    EXPECT_EQ(s.goal, kGoalTakeCover);
    EXPECT_GE(s.coverTimer, 5.0f);
    EXPECT_LE(s.coverTimer, 6.0f);
    // The old destination is given up, so that a place of cover can be looked for afresh.
    EXPECT_FALSE(isSetPoint(s.destination));
    EXPECT_EQ(s.explosiveThrowPending, 0);
    EXPECT_EQ(sounds.played.back(), "soldier-grenade-?.wav @ 3");
    EXPECT_EQ(s.voiceHandle, sounds.lastHandle);
    EXPECT_EQ(ally.goal, kGoalTakeCover) << "the ally near the target takes cover";
    EXPECT_GT(std::fabs(s.grenadeVelocity.y) + std::fabs(s.grenadeVelocity.z), 0.0f);
    // The selection turns the request into the throw.
    EXPECT_EQ(selected(s, 1), 155);
    EXPECT_EQ(s.grenadeArmed, 1);

    // Masked soldiers warn with the other line; the controlled and the mutant say nothing.
    actors.clear();
    MotionSoldier& elite = thrower(25.0f, "ggg_elite.dfm");
    // The arc is answered clear, because this part is about the spoken line and not the flight.
    elite.arcMode = 1;
    elite.goal = 12;
    ASSERT_TRUE(elite.decideGrenadeThrow(0.0f, true));
    EXPECT_EQ(sounds.played.back(), "soldier-ggrenade-?.wav @ 3");
    EXPECT_EQ(elite.explosiveThrowPending, 1);
    actors.clear();
    // At 10 a plain soldier would be refused, as the row at 14 above shows. The lower limit does
    // not hold for this type.
    MotionSoldier& mutant = thrower(10.0f, "diseased.dfm");
    mutant.arcMode = 1;
    // A silent throw adds nothing to the log, so the length before and after has to be the same.
    const size_t before = sounds.played.size();
    EXPECT_TRUE(mutant.decideGrenadeThrow(0.0f, true)) << "the mutant throws within 15";
    EXPECT_EQ(sounds.played.size(), before);
}

TEST_F(SoldierGrenadeTest, TheArcIsRefusedWhenBlockedShortOrWithoutGravity) {
    // Clear hall: an arc lands on the target.
    MotionSoldier& s = thrower(25.0f);
    EXPECT_TRUE(s.checkGrenadeArc());
    const float speed = s.grenadeVelocity.length();
    // The speed must lie from 2 up to, but not including, 30 for a throw over 25.
    EXPECT_GE(speed, 2.0f);
    EXPECT_LT(speed, 30.0f);
    // The same throw with gravity of zero, below zero or not a number: no arc, and an answer.
    for (const float g : {0.0f, -32.0f, kNaN}) {
        gGame->gravity = g;
        EXPECT_FALSE(s.checkGrenadeArc()) << g;
    }
    // The rest of the test needs grenades that fall again, so gravity cannot wait for TearDown.
    gGame->gravity = savedGravity;
    // Through the wall at z = 30 to a target beyond it: blocked short of it.
    actors.clear();
    // The target is 24 away, inside the allowed 15 to 60, so the distance is no reason to refuse.
    // The wall, 4 ahead, is what can stop the throw.
    MotionSoldier& walled = ready("soldier.dfm", 1, CVector{32.0f, 0.0f, 26.0f});
    TestVictim& beyond = prey<TestVictim>(CVector{32.0f, 0.0f, 50.0f});
    walled.victimInfo.victim = &beyond;
    int32_t passes = 0;
    // The arc can differ from try to try, so one call would not settle it. At least one of ten has
    // to be blocked.
    for (int32_t i = 0; i < 10; ++i) {
        passes += walled.checkGrenadeArc() ? 1 : 0;
    }
    EXPECT_LT(passes, 10);
    // Only the type is changed. Soldier, target and wall stay the same, so any further passes come
    // from the mutant's rule.
    walled.soldierType = kTypeDiseased;
    int32_t mutantPasses = 0;
    for (int32_t i = 0; i < 10; ++i) {
        mutantPasses += walled.checkGrenadeArc() ? 1 : 0;
    }
    EXPECT_GE(mutantPasses, passes) << "the mutant ignores what the arc meets";
}

// ---------------------------------------------------------------------------------------------
// Soldiers in a level, frame by frame

// A soldier whose steering is the test's: the control block the test writes each frame.
class DrivenSoldier : public MotionSoldier {
public:
    void steer(float) override {
        // The block is cleared and filled again on each steering, so a button stays held for as
        // long as it is in the list. A test lets go of it by clearing the list.
        CCharacter::clearControls(controls);
        for (const int32_t button : pressed) {
            buttonStatePress(controls.buttons[button]);
        }
    }
    std::vector<int32_t> pressed;
};

// The hall of the soldier missions, 96 by 64 with a ledge 40 up along its far side (z 48..64).
// The stand-in rig has no transitions: the scene moves each soldier into the state it asks for.
class SoldierMotionSceneTest : public SoldierMotionTest {
protected:
    void SetUp() override {
        SoldierMotionTest::SetUp();
        gGame->letterboxMode = 0;
        // The mission is loaded for its hall alone. The list is empty so that the soldiers in the
        // scene are those the test adds.
        std::vector<SMissionSoldier> none;
        loadSoldierMission(none, 40.0f);
    }
    void TearDown() override {
        // The soldiers stand in the loaded level, so they go before its memory does. The base
        // tear-down comes last and restores the globals.
        actors.clear();
        gMission.freeMemory();
        resetLoadedVersions();
        SoldierMotionTest::TearDown();
    }
    DrivenSoldier& driven(const char* const model, const CVector& at, const float yaw = 0.0f) {
        // Much like ready(), but stance, control and ground height stay as set-up left them,
        // because here the real frame processing keeps them up to date.
        auto made = std::make_unique<DrivenSoldier>();
        std::snprintf(made->name, sizeof(made->name), "Soldier");
        made->motion.setModelName(model);
        made->setPositionAndOrientation(at, CVector{0.0f, yaw, 0.0f});
        made->setup();
        made->motion.updatePose();
        made->updateBoundingBox();
        DrivenSoldier& s = place(std::move(made));
        for (int32_t slot = 0; slot <= S::kPartTorso3; ++slot) {
            s.motion.setPartStatus(s.soldierParts[slot], 1);
        }
        s.motion.setMotion(1, 0.0f);
        return s;
    }
    // One frame of the soldier; then the state it asked for starts.
    static void step(CSoldier& s) {
        s.process(kFrame);
        const int32_t wanted = s.motion.desiredState;
        // A negative value asks for nothing. The test against the current state matters too:
        // starting the same motion again on each frame would hold it at frame 0, and a strike
        // would never reach its window.
        if (wanted >= 0 && wanted != s.currentState()) {
            s.motion.setMotion(wanted, 0.0f);
        }
    }
};

TEST_F(SoldierMotionSceneTest, AStrikeAtCloseRangeHurtsOnceWithinItsRowAndEndsInTheStand) {
    DrivenSoldier& s = driven("soldier.dfm", CVector{30.0f, 0.0f, 20.0f});
    TestVictim& her = prey<TestVictim>(CVector{30.0f, 0.0f, 21.0f});
    s.victimInfo.victim = &her;
    s.victimInfo.sightState = 1;
    s.pressed = {S::kButtonStrike};
    // One frame is enough to choose the strike and start it, so the current state afterward is the
    // strike itself.
    step(s);
    const int32_t strike = s.currentState();
    ASSERT_GE(strike, 128);
    ASSERT_LE(strike, 135);
    // The button is let go at once, or the soldier would strike again on reaching the stand and
    // the single blow could not be counted.
    s.pressed.clear();
    for (int32_t frame = 0; frame < 60 && s.currentState() != 1; ++frame) {
        step(s);
    }
    ASSERT_EQ(her.blows.size(), 1u) << strike;
    // The index is the strike less 128, so strike 131 reads entry 3 and must deal 50 to 70. These
    // bounds repeat those of the strike rows and have to change along with them.
    static constexpr float kLow[8] = {30, 30, 20, 50, 50, 20, 30, 50};
    static constexpr float kHigh[8] = {50, 50, 30, 70, 70, 30, 50, 80};
    EXPECT_GE(her.blows[0].amount, kLow[strike - 128]);
    EXPECT_LE(her.blows[0].amount, kHigh[strike - 128]);
    EXPECT_EQ(s.currentState(), 1);
    // Ending a strike also starts the wait before the next attack, of at least one second.
    EXPECT_GE(s.attackTimer, 1.0f);
}

TEST_F(SoldierMotionSceneTest, AJetpackSoldierTakesOffHoversAndLandsNoSoonerThanFiveSecondsLater) {
    DrivenSoldier& s = driven("ggg_jetpack.dfm", CVector{30.0f, 0.0f, 20.0f});
    TestVictim& her = prey<TestVictim>(CVector{60.0f, 0.0f, 20.0f});
    s.victimInfo.victim = &her;
    s.aiInControl = 1;
    s.pressed = {S::kButtonJet};
    float tookOff = -1.0f;
    float landed = -1.0f;
    float highest = 0.0f;
    float t = 0.0f;
    // The bound of 400 frames is about 13 seconds, which leaves ample time for the climb, the five
    // seconds and the way down.
    for (int32_t frame = 0; frame < 400 && landed < 0.0f; ++frame) {
        // The waypoint lies 8 up for a second, then on the floor.
        s.pathRequest.nextWaypoint = CVector{30.0f, t < 1.0f ? 8.0f : 0.0f, 20.0f};
        // The jet button is held for the first half second. After that the AI follows the
        // waypoint, which comes down to the floor at one second.
        if (t > 0.5f) {
            s.pressed.clear();
        }
        step(s);
        t += kFrame;
        // The time is taken at the first frame of the state. The check for a negative value keeps
        // later frames in the same state from moving it.
        if (tookOff < 0.0f && s.currentState() == 111) {
            tookOff = t;
        }
        if (landed < 0.0f && s.currentState() == 112) {
            landed = t;
        }
        highest = std::max(highest, s.position.y);
    }
    ASSERT_GE(tookOff, 0.0f);
    ASSERT_GE(landed, 0.0f);
    // One frame of the jets-off.
    step(s);
    // The take-off timer starts with the request, a frame before the state is seen, so the
    // measured span may fall one frame short of five seconds.
    EXPECT_GE(landed - tookOff, 5.0f - kFrame);
    EXPECT_GT(highest, 1.0f) << "it flew";
    EXPECT_EQ(s.flying, 0);
    // The fixture's sounds end at once, so each jet sound starts again while its state lasts.
    EXPECT_GE(playedCount("jet_start.wav"), 1);
    EXPECT_GE(playedCount("jet_loop.wav"), 1);
    EXPECT_GE(playedCount("jet_off.wav"), 1);
}

TEST_F(SoldierMotionSceneTest, OnePushedOffTheLedgeFallsToItsDeathInTheDeadlyFall) {
    // The ledge reaches from z = 48 to 64. At 49 he stands on it, one step from the drop.
    DrivenSoldier& s = driven("soldier.dfm", CVector{30.0f, 40.0f, 49.0f});
    TestVictim& her = prey<TestVictim>(CVector{30.0f, 0.0f, 20.0f});
    s.victimInfo.victim = &her;
    // Ten frames let him settle on the ledge. The check after them makes sure that the fall comes
    // from the push and not from a bad start.
    for (int32_t frame = 0; frame < 10; ++frame) {
        step(s);
    }
    ASSERT_NEAR(s.position.y, 40.0f, 0.5f) << "standing on the ledge";
    std::vector<int32_t> states;
    // The push points toward lower z, over the edge. The drop of 40 is twice the deadly limit of
    // 20.
    s.pushVelocity = CVector{0.0f, 0.0f, -30.0f};
    for (int32_t frame = 0; frame < 240; ++frame) {
        step(s);
        // A state is noted when it changes, so the list holds the order of the fall and not 240
        // entries.
        if (states.empty() || states.back() != s.currentState()) {
            states.push_back(s.currentState());
        }
    }
    const auto seen = [&](const int32_t state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    EXPECT_TRUE(seen(95));
    EXPECT_TRUE(seen(255));
    EXPECT_TRUE(seen(256));
    // The health is full before the push, so zero here is the work of state 256 at the end of the
    // fall.
    EXPECT_FLOAT_EQ(s.hitPoints, 0.0f);
    EXPECT_LT(s.position.y, 3.0f);
}

TEST_F(SoldierMotionSceneTest, ADeadSoldierLeavesExactlyOneBloodPoolOverManyFrames) {
    DrivenSoldier& s = driven("soldier.dfm", CVector{30.0f, 0.0f, 20.0f});
    TestVictim& her = prey<TestVictim>(CVector{30.0f, 0.0f, 30.0f});
    s.victimInfo.victim = &her;
    s.motion.setMotion(262, 0.0f);
    s.hitPoints = 0.0f;
    s.poolMe = 0;
    for (int32_t frame = 0; frame < 90; ++frame) {
        // The handler is called directly and not through step(), so he stays in state 262 for all
        // 90 frames, and poolMe alone keeps a second pool from appearing.
        s.handleMotionState(262, kFrame);
    }
    EXPECT_EQ(gore.pools.size(), 1u);
}

}  // namespace
