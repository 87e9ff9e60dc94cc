// The heroine's weapon-hand actions on the generated heroes' rig: holster actions by attach point,
// the desired arm action, what a reached action does (drop, holster, draw, fire), the weapon modes
// and their buttons, which guns fit a mode, the arm gun poses' weights and bones, and a draw, a
// shot and a drop played through the arm layers frame by frame.
#include "tests/core/characters/heroine/HeroineRigFixture.h"
#include "tests/core/characters/OverlayLog.h"
#include "TestSounds.h"
#include "core/characters/gun.h"
#include "core/characters/heroine/mainchar.h"
#include "core/game/game.h"
#include "core/world/portal.h"
#include "tools/heroine/heroinerig.h"
#include "tools/level/levelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// These three index hero.controls.buttons. The desired-action cases hold kWeaponAttack, and the
// mode-cycling cases press the other two.
constexpr int32_t kWeaponAttack = 1;
constexpr int32_t kModeForward = 11;
constexpr int32_t kModeReverse = 12;
// At 30 frames a second, the 60-frame limits in the arm-layer playthrough allow two seconds for an
// action to finish.
constexpr float kDt = 1.0f / 30.0f;

// A gun that answers as told and records its shots and where it was when it fired.
class TestGun : public CGun {
public:
    // carryKind decides which weapon modes the gun suits: 0 and 1 go with modes 0 and 1, 2 with
    // mode 2, 3 with mode 3. The ammo starts at 10 so that a gun is not taken for empty unless a
    // case sets it so.
    TestGun(const int32_t kind, const float damage, const int32_t type = 0) {
        carryKind = kind;
        maxDamage = damage;
        gunType = type;
        ammoCount = 10;
    }
    // The call is counted and the pose copied before the answer is given, so a shot refused with
    // fires = false still shows up in fired. The copies matter because the gun may be moved only
    // for the duration of the shot.
    bool fire() override {
        ++fired;
        firedAt.push_back(position);
        firedAngles.push_back(angles);
        return fires;
    }
    bool isReadyToFire() override { return ready; }
    void stopFiring() override { ++stopped; }
    // A mode outside 0 to 3 gets no share instead of reading past the array. The shares start at
    // zero, so a gun supports no mode in the cycling cases until its shares are filled in.
    int32_t getWeaponModeShare(const int32_t mode) override { return mode >= 0 && mode <= 3 ? shares[mode] : 0; }
    CVector& getMuzzleOffset(CVector& out) override { return out.set(0.0f, 0.5f, 3.0f); }
    bool fires = true;
    bool ready = true;
    int32_t fired = 0;
    int32_t stopped = 0;
    int32_t shares[4] = {};
    std::vector<CVector> firedAt;
    std::vector<CVector> firedAngles;
};

// The heroine with her scripted-fight requests recorded.
class Heroine : public CMainCharacter {
public:
    // The request is only noted and answered with true. The base class does not run, so a hero
    // asked to fall back stays in her present state and can be asked again by the next case.
    bool setFightState(const int32_t state) override {
        fightRequests.push_back(state);
        return true;
    }
    std::vector<int32_t> fightRequests;
};


// A living foe: target kind 2 for the heroine.
class Foe : public CEnemy {
public:
    int32_t deathState() override { return 0; }
};

class GunHandsTest : public HeroineRigFixture {
protected:
    void SetUp() override {
        HeroineRigFixture::SetUp();
        // The whole global game is copied after the base fixture has set it up, so a test may
        // change letterboxMode or the controls freely, and TearDown puts them back even when an
        // ASSERT leaves the test early.
        savedGame = *gGame;
        gGame->playerControl.character = nullptr;
        // Zero means no cinematic. Any other value makes the hands put their guns away, which
        // would upset nearly every expectation below.
        gGame->letterboxMode = 0;
    }
    void TearDown() override {
        *gGame = savedGame;
        gPortalSet.free();
        HeroineRigFixture::TearDown();
    }

    // The heroine on the state-machine rig; gunMotions writes gun-pose transitions that scale
    // every bone by 2 so that their blend shows on the pose.
    void setUpHero(Heroine& hero, const bool gunMotions = false) {
        // The order matters: the hero files are written first, the skeleton is then replaced if
        // gunMotions asks for it, and setup() comes last so that it finds the final files. Type
        // and position are also set before setup().
        heroinerig::SHeroRigOptions options;
        options.stateMachine = true;
        writeHeroes(options);
        if (gunMotions) {
            skeletonwriter::SSkeletonDesc s = heroinerig::heroSkeleton(options);
            for (skeletonwriter::SAnimationDesc& a : s.motions) {
                // rfind with position 0 can match only at the start of the name, so this is a
                // prefix test for the gun poses. The body states keep their own tracks.
                if (a.motion.name.rfind("gun_", 0) == 0 || a.motion.name.rfind("biggun_", 0) == 0) {
                    // Each bone gets one track with a scale of 2 on the three axes. Blended over a
                    // body pose of scale 1, a gun pose of weight w gives 1 + w, so a weight of 0.7
                    // reads as 1.7.
                    a.tracks.assign(s.bones.size(), skeletonwriter::STrackDesc{});
                    for (skeletonwriter::STrackDesc& track : a.tracks) {
                        track.scale = {{0, 2.0f, 2.0f, 2.0f}};
                    }
                }
            }
            const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(s);
            folder.write("data/kessa.skb", std::string(skb.begin(), skb.end()));
        }
        hero.heroType = kHeroHeroine;
        hero.position = kHeroAt;
        hero.setup();
    }

    // ASSERT_EQ needs a function that returns void, and its failure leaves only this helper. The
    // calling test goes on, in the wrong state, with the failure already recorded.
    static void enterState(CMainCharacter& hero, const int32_t state) {
        hero.motion.setDesiredState(state);
        ASSERT_EQ(hero.currentMotionState(), state);
    }
    // The attach point is turned into an index into carryHands. A missing point is reported but
    // still returned as a negative number, since a fatal assertion cannot be used in a function
    // that returns a value.
    static int32_t point(CMainCharacter& hero, const EAttachPoint p) {
        const int32_t hand = hero.attachHand(p);
        EXPECT_GE(hand, 0);
        return hand;
    }
    // The slot is written directly, without moveCarriedGun. The hand's reservedHand and
    // wieldedHand therefore stay as they were, and a case must set them itself when they matter.
    static void put(CMainCharacter& hero, const int32_t hand, CBraskActor* const item) {
        hero.carryHands[hand].carried = item;
    }
    // The guns are locals declared after the hero, so they are destroyed before her. Tests clear
    // the slots before they end so that she is not left holding pointers to dead guns.
    static void emptyHands(CMainCharacter& hero) {
        for (int32_t i = 0; i < hero.numCarryHands; ++i) {
            hero.carryHands[i].carried = nullptr;
        }
    }
    // The arm control at rest at the end of the transition.
    static void restAt(SLayerActionControl& control, const CMainCharacter& hero, const int32_t transition) {
        // The transition number is looked up in gunLayerActions to get the layer's own index. With
        // t at 1 the transition is over, and the arm counts as being in the state where it ends.
        control.index = hero.gunLayerActions[transition];
        control.t = 1.0f;
    }

    static inline const CVector kHeroAt = {32.0f, 0.0f, 32.0f};
    CSoundCallLog sounds;
    CGame savedGame;
};

}  // namespace

TEST_F(GunHandsTest, HolsterActionByAttachPointAndSide) {
    Heroine hero;
    setUpHero(hero);
    struct SCase {
        EAttachPoint point;
        int32_t left;
        int32_t right;
    };
    // A hand reaching across the body gets 11 and one reaching down its own side gets 12, so the
    // right hip is 11 for the left hand and 12 for the right. The back and grenade points give 13
    // and the top of the back 14, whichever hand asks.
    const SCase cases[] = {
        {kAttachRightHip, 11, 12},    {kAttachRightThigh, 11, 12},  {kAttachLeftHip, 12, 11},
        {kAttachLeftThigh, 12, 11},   {kAttachBackRight, 13, 13},   {kAttachBackLeft, 13, 13},
        {kAttachLeftGrenade, 13, 13}, {kAttachRightGrenade, 13, 13}, {kAttachBackTop, 14, 14},
        {kAttachRightHand, 12, 12},   {kAttachLeftHand, 12, 12},
    };
    for (const SCase& c : cases) {
        const int32_t hand = point(hero, c.point);
        EXPECT_EQ(hero.holsterAction(hero.leftWeaponHand, hand), c.left) << hero.carryHands[hand].name;
        EXPECT_EQ(hero.holsterAction(hero.rightWeaponHand, hand), c.right) << hero.carryHands[hand].name;
    }
    // The two indices just outside the valid range, one below and one past the end, fall back to
    // 12 instead of reading a carry hand that does not exist.
    EXPECT_EQ(hero.holsterAction(hero.rightWeaponHand, -1), 12);
    EXPECT_EQ(hero.holsterAction(hero.rightWeaponHand, hero.numCarryHands), 12);
}

TEST_F(GunHandsTest, DesiredActionByHandGunModeAndRequests) {
    Heroine hero;
    setUpHero(hero);
    Foe foe;
    TestGun pistol(1, 10.0f);
    TestGun rifle(0, 20.0f);
    TestGun grenade(2, 5.0f);
    TestGun heavy(3, 50.0f, 5);
    TestGun rocket(3, 60.0f, 32);
    TestGun otherRocket(3, 60.0f, 11);
    enum EGun { kNone, kPistol, kRifle, kGrenade, kHeavy, kRocket, kOtherRocket };
    // The order must match EGun, since a row's gun value indexes this array. kNone gives the null
    // entry, which stands for an empty hand.
    CGun* const guns[] = {nullptr, &pistol, &rifle, &grenade, &heavy, &rocket, &otherRocket};
    struct SCase {
        const char* name;
        bool left;
        EGun gun;
        int32_t ammo;
        int32_t mode;
        bool wield;           // a pistol waits in the right hip holster to be drawn
        bool reserved;        // the held gun goes back to the left hip holster
        int32_t fireRequest;
        bool button;
        bool foeTarget;
        bool bigGunRight;     // the right arm is in a big-gun pose
        bool cinematic;
        int32_t expected;
        // The request expected after the call. Choosing to fire leaves a request of 1 in place,
        // because it is cleared only when the arm reaches the fire code; choosing to drop, put
        // away or draw clears it at once.
        int32_t fireAfter;
        bool stillHeld;
    };
    // The rows show which reason wins. A hold request of 2 beats a pressed button, a pending draw
    // beats a gun that suits the mode, and an empty gun is dropped with 1, 15 or 18 depending on
    // its kind and type. A gun that must go but has no reserved holster is released during the
    // call itself, which is why that row expects action 0 and an empty hand.
    const SCase cases[] = {
        {"thrown that suits mode 2", false, kGrenade, 1, 2, false, false, 1, true, false, false, false, 0, 1, true},
        {"left waits for a big gun", true, kPistol, 1, 0, false, false, 0, true, false, true, false, 0, 0, true},
        {"empty pistol", false, kPistol, 0, 0, false, false, 1, false, false, false, false, 1, 0, true},
        {"empty heavy", false, kHeavy, 0, 3, false, false, 1, false, false, false, false, 15, 0, true},
        {"empty rocket", false, kRocket, -3, 3, false, false, 0, false, false, false, false, 18, 0, true},
        {"put away to its holster", false, kRifle, 1, 2, false, true, 0, false, false, false, false, 11, 0, true},
        {"put away without holster drops", false, kRifle, 1, 2, false, false, 1, false, false, false, false, 0, 0,
         false},
        {"cinematic puts away", true, kPistol, 1, 0, false, true, 0, false, false, false, true, 12, 0, true},
        {"another gun to draw first", false, kPistol, 1, 0, true, true, 0, false, false, false, false, 11, 0, true},
        {"hold request", false, kPistol, 1, 0, false, false, 2, true, false, false, false, 0, 2, true},
        {"empty hand draws", false, kNone, 0, 0, true, false, 1, false, false, false, false, 12, 0, true},
        {"empty left hand draws across", true, kNone, 0, 0, true, false, 0, false, false, false, false, 11, 0, true},
        {"empty hand, nothing to draw", false, kNone, 0, 0, false, false, 1, true, false, false, false, 0, 0, true},
        {"button fires", false, kPistol, 1, 0, false, false, 0, true, true, false, false, 3, 0, true},
        {"request fires", false, kRifle, 1, 1, false, false, 1, false, false, false, false, 3, 1, true},
        {"heavy fires", false, kHeavy, 1, 3, false, false, 0, true, false, false, false, 16, 0, true},
        {"rocket fires", false, kRocket, 1, 3, false, false, 1, false, false, false, false, 19, 1, true},
        {"aims at a foe", false, kPistol, 1, 0, false, false, 0, false, true, false, false, 2, 0, true},
        {"heavy at a foe", false, kHeavy, 1, 3, false, false, 0, false, true, false, false, 16, 0, true},
        {"rocket idle", false, kOtherRocket, 1, 3, false, false, 0, false, false, false, false, 19, 0, true},
        {"heavy idle", false, kHeavy, 1, 3, false, false, 0, false, false, false, false, 17, 0, true},
        {"pistol idle", false, kPistol, 1, 0, false, false, 0, false, false, false, false, 0, 0, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        emptyHands(hero);
        SWeaponHand& hand = c.left ? hero.leftWeaponHand : hero.rightWeaponHand;
        // Rows alternate between the two hands, so both are cleared. Otherwise a target or a
        // pending draw from an earlier row would still be seen in a later one.
        hero.leftWeaponHand.target = nullptr;
        hero.rightWeaponHand.target = nullptr;
        for (SWeaponHand* const h : {&hero.leftWeaponHand, &hero.rightWeaponHand}) {
            h->wieldedHand = -1;
            h->reservedHand = -1;
        }
        CGun* const gun = guns[c.gun];
        if (gun != nullptr) {
            gun->ammoCount = c.ammo;
            put(hero, hand.carryHand, gun);
        }
        // This gun lives for one row only, so the hands are emptied again at the bottom of the
        // loop before it is destroyed.
        TestGun spare(1, 1.0f);
        if (c.wield) {
            put(hero, point(hero, kAttachRightHip), &spare);
            hand.wieldedHand = point(hero, kAttachRightHip);
        }
        if (c.reserved) {
            hand.reservedHand = point(hero, kAttachLeftHip);
        }
        hand.fireRequest = c.fireRequest;
        hero.controls.buttons[kWeaponAttack].state = c.button ? 1 : 0;
        hand.target = c.foeTarget ? &foe : nullptr;
        hero.weaponMode = c.mode;
        // The right arm goes back to the start of its first action before the row's own pose is
        // applied. Otherwise the big-gun pose would carry over and make the left hand wait in
        // later rows too.
        hero.rightArmLayer.index = 0;
        hero.rightArmLayer.t = 0.0f;
        if (c.bigGunRight) {
            restAt(hero.rightArmLayer, hero, 19);  // "biggun_main2behindB" ends in state 14
        }
        gGame->letterboxMode = c.cinematic ? 1 : 0;
        EXPECT_EQ(hero.desiredHandAction(hand), c.expected);
        EXPECT_EQ(hand.fireRequest, c.fireAfter);
        // For a row without a gun both sides are null, so stillHeld is true there and means that
        // the hand stayed empty.
        EXPECT_EQ(hero.handItem(hand.carryHand) == gun, c.stillHeld);
        emptyHands(hero);
    }
    gGame->letterboxMode = 0;
}

TEST_F(GunHandsTest, MustPutAwayByModeCinematicAndDraw) {
    Heroine hero;
    setUpHero(hero);
    // One gun for each carry kind, with the array index equal to the kind. Kinds 0 and 1 share
    // modes 0 and 1, kinds 2 and 3 each suit only the mode of their own number, and mode 9 suits
    // none.
    TestGun guns[] = {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}};
    // Rows: carry kind 0..3; columns: modes 0..3, then mode 9.
    const bool expected[4][5] = {
        {false, false, true, true, true},
        {false, false, true, true, true},
        {true, true, false, true, true},
        {true, true, true, false, true},
    };
    SWeaponHand& hand = hero.rightWeaponHand;
    EXPECT_FALSE(hero.mustPutAway(hand)) << "nothing in the hand";
    for (int32_t kind = 0; kind < 4; ++kind) {
        put(hero, hand.carryHand, &guns[kind]);
        const int32_t modes[] = {0, 1, 2, 3, 9};
        for (int32_t m = 0; m < 5; ++m) {
            hero.weaponMode = modes[m];
            EXPECT_EQ(hero.mustPutAway(hand), expected[kind][m]) << "kind " << kind << " mode " << modes[m];
        }
        // This picks a mode the gun suits, for example 0 for kind 1 and 3 for kind 3. The next two
        // checks can then be true only because of the pending draw and the cinematic.
        hero.weaponMode = kind < 2 ? 0 : kind;
        hand.wieldedHand = point(hero, kAttachLeftHip);
        EXPECT_TRUE(hero.mustPutAway(hand)) << "another gun is to be drawn";
        hand.wieldedHand = -1;
        // The value is 2 where other tests use 1, which shows that any of these nonzero letterbox
        // modes counts as a cinematic.
        gGame->letterboxMode = 2;
        EXPECT_TRUE(hero.mustPutAway(hand)) << "cinematic";
        gGame->letterboxMode = 0;
    }
    emptyHands(hero);
}

TEST_F(GunHandsTest, ReachedActionsDropHolsterAndDraw) {
    Heroine hero;
    setUpHero(hero);
    OverlayLog overlay;
    TestGun pistol(1, 10.0f);
    TestGun rifle(0, 20.0f);
    const int32_t rightHip = point(hero, kAttachRightHip);
    const int32_t leftHip = point(hero, kAttachLeftHip);
    SWeaponHand& right = hero.rightWeaponHand;

    // Dropping (every drop code) lets the gun go with the right blade tip's speed in her frame,
    // stops a gun that fired and reassigns without notice.
    for (const int32_t code : {1, 15, 18}) {
        SCOPED_TRACE(code);
        put(hero, right.carryHand, &pistol);
        right.reservedHand = leftHip;
        // gunFired is indexed by side, 0 for left and 1 for right. Setting it makes the gun look
        // as if it had just fired, so the drop has to stop it and clear the flag.
        hero.gunFired[1] = 1;
        pistol.stopped = 0;
        hero.bladeTipVelocity[1] = {3.0f, 4.0f, 5.0f};
        hero.onHandActionReached(right, code);
        EXPECT_EQ(hero.handItem(right.carryHand), nullptr);
        EXPECT_EQ(right.reservedHand, -1);
        EXPECT_EQ(hero.gunFired[1], 0);
        EXPECT_GE(pistol.stopped, 1);
        EXPECT_TRUE(overlay.results.empty()) << "no notice";
    }

    // Holstering: only when the code is the reserved holster's and the gun must go.
    hero.weaponMode = 0;
    put(hero, right.carryHand, &rifle);
    right.reservedHand = leftHip;  // the right hand reaches a left hip with 11
    // A rifle does not suit mode 2, so it must be put away. In mode 0 it would stay in the hand
    // whatever code was reached.
    hero.weaponMode = 2;
    // The wrong code is tried first because the right one empties the hand. The reserved left hip
    // answers to 11 for the right hand, so 12 leaves the rifle where it is.
    hero.onHandActionReached(right, 12);
    EXPECT_EQ(hero.handItem(right.carryHand), &rifle) << "not the holster's code";
    hero.onHandActionReached(right, 11);
    EXPECT_EQ(hero.handItem(leftHip), &rifle);
    EXPECT_EQ(hero.handItem(right.carryHand), nullptr);
    EXPECT_EQ(right.reservedHand, -1);

    // Drawing: the wielded holster's gun comes into the empty hand, which reserves that holster.
    hero.weaponMode = 0;
    // The draw relies on the rifle that the step above left in the left hip. Mode 0 suits it, so
    // nothing asks for it to be put away again.
    right.wieldedHand = leftHip;
    hero.onHandActionReached(right, 11);
    EXPECT_EQ(hero.handItem(right.carryHand), &rifle);
    EXPECT_EQ(hero.handItem(leftHip), nullptr);
    EXPECT_EQ(right.wieldedHand, -1);
    EXPECT_EQ(right.reservedHand, leftHip);

    // A draw into a hand that holds something is forgotten, and so is one from an empty holster.
    put(hero, rightHip, &pistol);
    // The pending draw means the rifle must go, but its reserved holster is the left hip with code
    // 11. Code 12 therefore does not holster it, the hand is still full when the draw is tried,
    // and the draw is given up.
    right.wieldedHand = rightHip;
    hero.onHandActionReached(right, 12);
    EXPECT_EQ(hero.handItem(rightHip), &pistol);
    EXPECT_EQ(hero.handItem(right.carryHand), &rifle);
    EXPECT_EQ(right.wieldedHand, -1);
    put(hero, rightHip, nullptr);
    put(hero, right.carryHand, nullptr);
    right.wieldedHand = rightHip;
    hero.onHandActionReached(right, 12);
    EXPECT_EQ(right.wieldedHand, -1);
    EXPECT_EQ(hero.handItem(right.carryHand), nullptr);
    emptyHands(hero);
}

TEST_F(GunHandsTest, DroppedGunLeavesWithTheBladeTipSpeed) {
    Heroine hero;
    setUpHero(hero);
    // Turned a quarter, her frame differs from the world's.
    hero.setPositionAndOrientation(hero.position, CVector{0.0f, kPi * 0.5f, 0.0f});
    // The override notes what it was given and does not call the base class. The vector is copied
    // because the pointer need not stay valid after the call, and given tells a null velocity from
    // a zero one.
    class Dropped : public TestGun {
    public:
        Dropped() : TestGun(1, 1.0f) {}
        void onDropped(const CVector* const v) override {
            given = v != nullptr;
            if (given) {
                velocity = *v;
            }
        }
        bool given = false;
        CVector velocity = {0.0f, 0.0f, 0.0f};
    };
    struct SCase {
        int32_t side;
        CVector expected;
    };
    const CVector tips[2] = {{1.0f, 2.0f, 3.0f}, {-4.0f, 5.0f, 6.0f}};
    // Side 1 takes the first tip and side 2 the second, so the index is the side less one. Any
    // other side, here 7, has no tip and the gun falls straight down at 20.
    const SCase cases[] = {{1, tips[0]}, {2, tips[1]}, {7, {0.0f, -20.0f, 0.0f}}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.side);
        // A new gun for each row makes given start as false, so a drop that passes no velocity
        // cannot hide behind an earlier row's result.
        Dropped gun;
        hero.bladeTipVelocity[0] = tips[0];
        hero.bladeTipVelocity[1] = tips[1];
        put(hero, hero.rightWeaponHand.carryHand, &gun);
        // The side is changed on the right hand itself, so one carry hand serves the three rows.
        // It is set back to 2 after the loop.
        hero.rightWeaponHand.side = c.side;
        hero.dropHandWeapon(hero.rightWeaponHand);
        ASSERT_TRUE(gun.given);
        // The world velocity is the tip's, not the tip's turned once more.
        EXPECT_NEAR(gun.velocity.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(gun.velocity.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(gun.velocity.z, c.expected.z, 1e-4f);
    }
    hero.rightWeaponHand.side = 2;
    emptyHands(hero);
}

TEST_F(GunHandsTest, FireAtReadinessAimModeAndState) {
    Heroine hero;
    setUpHero(hero);
    TestGun pistol(1, 10.0f);
    TestGun rocket(3, 60.0f, 32);
    struct SCase {
        const char* name;
        bool left;
        TestGun* gun;
        int32_t code;
        int32_t fireRequest;
        float readiness;
        int32_t aimMode;
        int32_t state;
        bool ready;
        bool fires;
        // Calling fire() and having fired are separate. In the dry row the gun is asked and
        // refuses, so the count is 1 while gunFired stays 0 and the arm does not recoil.
        bool shot;     // fire() was called
        bool recoil;   // the arm jumped to the firing action
    };
    // Code 3 fires without a request and ignores arm readiness. Codes 16 and 19 need both: 0.9 is
    // enough and 0.85 is not, so the limit lies between them. Code 17 only holds, yet it still
    // clears the request. In state 75 the right hand may not fire but the left may.
    const SCase cases[] = {
        {"pistol fires", false, &pistol, 3, 0, 0.0f, 0, 9, true, true, true, true},
        {"left fires", true, &pistol, 3, 1, 0.0f, 0, 9, true, true, true, true},
        {"not ready", false, &pistol, 3, 1, 0.0f, 0, 9, false, true, false, false},
        {"aim mode 3 holds fire", false, &pistol, 3, 1, 0.0f, 3, 9, true, true, false, false},
        {"right hand while feeding off the ground", false, &pistol, 3, 1, 0.0f, 0, 75, true, true, false, false},
        {"left hand while feeding off the ground", true, &pistol, 3, 1, 0.0f, 0, 75, true, true, true, true},
        {"dry", false, &pistol, 3, 1, 0.0f, 0, 9, true, false, true, false},
        {"rocket ready", false, &rocket, 19, 1, 0.9f, 0, 9, true, true, true, false},
        {"rocket arms not ready", false, &rocket, 19, 1, 0.85f, 0, 9, true, true, false, false},
        {"rocket without request", false, &rocket, 19, 0, 1.0f, 0, 9, true, true, false, false},
        {"heavy ready", false, &rocket, 16, 1, 0.95f, 0, 9, true, true, true, false},
        {"hold", false, &rocket, 17, 1, 1.0f, 0, 9, true, true, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        emptyHands(hero);
        enterState(hero, c.state);
        SWeaponHand& hand = c.left ? hero.leftWeaponHand : hero.rightWeaponHand;
        SLayerActionControl& arm = c.left ? hero.leftArmLayer : hero.rightArmLayer;
        restAt(arm, hero, 1);  // "gun_poise2fire" ends in the firing state
        put(hero, hand.carryHand, c.gun);
        c.gun->fired = 0;
        c.gun->ready = c.ready;
        c.gun->fires = c.fires;
        hand.fireRequest = c.fireRequest;
        hand.aimMode = c.aimMode;
        // The readiness column is the blend of the two-handed aim, which tells how far both arms
        // have come to the big gun's pose.
        hero.twoHandAimBlend = c.readiness;
        hero.gunFired[0] = hero.gunFired[1] = 0;
        hero.onHandActionReached(hand, c.code);
        EXPECT_EQ(c.gun->fired, c.shot ? 1 : 0);
        EXPECT_EQ(hero.gunFired[c.left ? 0 : 1], c.shot && c.fires ? 1 : 0);
        EXPECT_EQ(hand.fireRequest, 0) << "cleared by the fire codes";
        // Recoil means the arm jumped from transition 1 to the start of transition 2, so t is 0
        // again. Without recoil it stays at the end of transition 1, where the row put it. Big
        // guns fire without this jump.
        EXPECT_EQ(arm.index, hero.gunLayerActions[c.recoil ? 2 : 1]);
        EXPECT_EQ(arm.t, c.recoil ? 0.0f : 1.0f);
        hand.aimMode = 0;
    }
    emptyHands(hero);
}

TEST_F(GunHandsTest, ZoomShotLeavesAlongTheCameraAndGunReturns) {
    Heroine hero;
    setUpHero(hero);
    TestGun pistol(1, 10.0f);
    // The gun starts well away from the camera and turned differently, so firing from the hand and
    // firing from the eye cannot give the same result.
    pistol.position = {1.0f, 2.0f, 3.0f};
    pistol.angles = {0.0f, 0.25f, 0.0f};
    // The angles were written directly, so the orientation has to be brought into line with them
    // before the gun is used.
    pistol.applyOrientation();
    SGameCameraView view;
    // View mode 2 is the zoom. In it the gun is moved for the shot so that its shot origin, not
    // its own position, lies on the camera.
    view.viewMode = 2;
    const CVector eye = {10.0f, 20.0f, 30.0f};
    const CVector look = {0.1f, kPi * 0.5f, 0.0f};
    view.position[0] = eye.x;
    view.position[1] = eye.y;
    view.position[2] = eye.z;
    view.angles[0] = look.x;
    view.angles[1] = look.y;
    hero.camera = &view;
    put(hero, hero.rightWeaponHand.carryHand, &pistol);
    hero.onHandActionReached(hero.rightWeaponHand, 3);
    ASSERT_EQ(pistol.fired, 1);
    EXPECT_NEAR(pistol.firedAngles[0].x, look.x, 1e-5f);
    EXPECT_NEAR(pistol.firedAngles[0].y, look.y, 1e-5f);
    // Where the gun was when it fired, its shot origin lay on the eye.
    CVector origin;
    // The gun is back in her hand by now, but the origin is in the gun's own frame and does not
    // depend on where it is. Placing a probe at the recorded pose and turning the origin into
    // world space shows where the shot left from.
    pistol.getShotOrigin(origin);
    TestGun probe(1, 1.0f);
    probe.setPositionAndOrientation(pistol.firedAt[0], pistol.firedAngles[0]);
    CVector shotFrom;
    probe.localToWorld(shotFrom, origin);
    EXPECT_NEAR(shotFrom.x, eye.x, 1e-4f);
    EXPECT_NEAR(shotFrom.y, eye.y, 1e-4f);
    EXPECT_NEAR(shotFrom.z, eye.z, 1e-4f);
    EXPECT_FLOAT_EQ(pistol.position.x, 1.0f) << "back in her hand";
    EXPECT_FLOAT_EQ(pistol.angles.y, 0.25f);

    // Outside the zoom the gun fires where it is.
    view.viewMode = 0;
    hero.onHandActionReached(hero.rightWeaponHand, 3);
    ASSERT_EQ(pistol.fired, 2);
    EXPECT_FLOAT_EQ(pistol.firedAt[1].z, 3.0f);
    hero.camera = nullptr;
    emptyHands(hero);
}

TEST_F(GunHandsTest, ShotAsksNearbyHeroesToFallBack) {
    levelwriter::SGridOptions grid;
    grid.rooms = 1;
    // The search for nearby heroes works on actors linked into the world, so a small level of one
    // room has to be loaded before the heroes are linked.
    loadHeroLevel(levelwriter::generateGridLevel(grid));
    Heroine hero;
    setUpHero(hero);
    hero.updateBounds();
    hero.linkIntoWorld();
    Heroine nearHero;
    // Ten units away, inside the search distance of 25. She needs only bounds and a link into the
    // world, because her override just records the request.
    nearHero.position = {kHeroAt.x + 10.0f, kHeroAt.y, kHeroAt.z};
    nearHero.updateBounds();
    nearHero.linkIntoWorld();
    Heroine farHero;
    farHero.position = {kHeroAt.x, kHeroAt.y, kHeroAt.z + 30.0f};
    // A small body: the search reaches actors whose bounding sphere it touches.
    farHero.box = {{-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}};
    farHero.updateBounds();
    farHero.linkIntoWorld();
    TestGun pistol(1, 10.0f);
    TestGun rifle(0, 20.0f);
    struct SCase {
        int32_t heroType;
        TestGun* gun;
        int32_t state;
    };
    // The state asked for depends on both shooter and gun: the heroine's pistol asks for 2 and her
    // rifle for 3, while the mentor's rifle asks for 2.
    const SCase cases[] = {{kHeroHeroine, &pistol, 2}, {kHeroHeroine, &rifle, 3}, {kHeroMentor, &rifle, 2}};
    for (const SCase& c : cases) {
        nearHero.fightRequests.clear();
        hero.heroType = c.heroType;
        put(hero, hero.rightWeaponHand.carryHand, c.gun);
        hero.onHandActionReached(hero.rightWeaponHand, 3);
        // Comparing the whole list also proves that one shot asks a nearby hero only once.
        EXPECT_EQ(nearHero.fightRequests, std::vector<int32_t>{c.state}) << "hero type " << c.heroType;
    }
    EXPECT_TRUE(hero.fightRequests.empty()) << "the shooter is not asked";
    EXPECT_TRUE(farHero.fightRequests.empty()) << "beyond 25";
    // A gun that does not fire asks no one.
    nearHero.fightRequests.clear();
    pistol.fires = false;
    put(hero, hero.rightWeaponHand.carryHand, &pistol);
    hero.onHandActionReached(hero.rightWeaponHand, 3);
    EXPECT_TRUE(nearHero.fightRequests.empty());
    hero.heroType = kHeroHeroine;
    emptyHands(hero);
    // The heroes are locals, so they are unlinked before they go out of scope and the world is not
    // left pointing at them.
    farHero.unlinkFromWorld();
    nearHero.unlinkFromWorld();
    hero.unlinkFromWorld();
}

TEST_F(GunHandsTest, GunFitsModeAndPickForMode) {
    Heroine hero;
    setUpHero(hero);
    // The gun group in rank order: weak pistol, strong pistol, weak rifle, strong rifle.
    TestGun weakPistol(1, 5.0f);
    // The ranking goes by maxDamage, so 5, 8, 12 and 30 put both pistols below both rifles.
    // Changing these numbers can change what modes 0 and 1 pick.
    TestGun strongPistol(1, 8.0f);
    TestGun weakRifle(0, 12.0f);
    TestGun strongRifle(0, 30.0f);
    TestGun grenade(2, 1.0f);
    TestGun dynamite(2, 2.0f);
    TestGun heavy(3, 40.0f);
    SWeaponHand& left = hero.leftWeaponHand;
    SWeaponHand& right = hero.rightWeaponHand;

    // With nothing carried every hand fits.
    for (int32_t mode = 0; mode <= 3; ++mode) {
        hero.weaponMode = mode;
        EXPECT_TRUE(hero.gunFitsMode(left, true));
        EXPECT_TRUE(hero.gunFitsMode(right, false));
        EXPECT_EQ(hero.pickGunForMode(mode, nullptr), nullptr);
    }

    put(hero, point(hero, kAttachLeftHip), &weakPistol);
    put(hero, point(hero, kAttachRightHip), &strongPistol);
    put(hero, point(hero, kAttachBackLeft), &weakRifle);
    put(hero, point(hero, kAttachBackRight), &strongRifle);
    // The thrown group lists in carry-hand order.
    ASSERT_LT(point(hero, kAttachRightGrenade), point(hero, kAttachLeftGrenade));
    put(hero, point(hero, kAttachRightGrenade), &grenade);
    put(hero, point(hero, kAttachLeftGrenade), &dynamite);
    put(hero, point(hero, kAttachBackTop), &heavy);

    struct SPick {
        int32_t mode;
        CBraskActor* excluded;
        CBraskActor* expected;
    };
    // Mode 0 picks from the two strongest guns and mode 1 from the two weakest, the weaker of the
    // pair first. Excluding that one gives the other, which is how two hands get different guns.
    // Mode 3 has a single heavy gun here, so excluding it leaves nothing, and mode 7 does not
    // exist.
    const SPick picks[] = {
        {0, nullptr, &weakRifle},     {0, &weakRifle, &strongRifle}, {1, nullptr, &weakPistol},
        {1, &weakPistol, &strongPistol}, {2, nullptr, &grenade},    {2, &grenade, &dynamite},
        {3, nullptr, &heavy},         {3, &heavy, nullptr},          {7, nullptr, nullptr},
    };
    for (const SPick& p : picks) {
        EXPECT_EQ(hero.pickGunForMode(p.mode, p.excluded), p.expected) << "mode " << p.mode;
    }

    struct SFit {
        const char* name;
        bool left;
        CBraskActor* held;
        // Despite the name this holds a carry-hand index, as returned by point(), and is copied
        // unchanged into wieldedHand.
        int32_t wieldPoint;  // -1 none
        int32_t mode;
        bool strict;
        bool fits;
    };
    const int32_t backTop = point(hero, kAttachBackTop);
    // Strict asks whether the gun is among the mode's best two, loose only whether its kind suits
    // the mode. So the strong pistol, second weakest of the four, fails strict mode 0 and passes
    // the loose check. In mode 2 the left hand fits as long as it holds nothing, even with a draw
    // pending.
    const SFit fits[] = {
        {"empty hand, nothing to draw", false, nullptr, -1, 0, false, false},
        {"strict mode 0 takes the strongest two", false, &strongRifle, -1, 0, true, true},
        {"strict mode 0 refuses a pistol", false, &strongPistol, -1, 0, true, false},
        {"loose mode 0 takes any pistol", false, &strongPistol, -1, 0, false, true},
        {"strict mode 1 takes the weakest two", true, &strongPistol, -1, 1, true, true},
        {"loose mode 1 refuses a grenade", true, &grenade, -1, 1, false, false},
        {"the gun to draw counts", false, nullptr, backTop, 3, true, true},
        {"mode 3 right takes heavy", false, &heavy, -1, 3, true, true},
        {"mode 2 right refuses heavy", false, &heavy, -1, 2, false, false},
        {"mode 2 left must be empty", true, &grenade, -1, 2, false, false},
        {"mode 2 left drawing nothing yet holds nothing", true, nullptr, backTop, 2, false, true},
        {"unknown mode", false, &strongRifle, -1, 9, false, false},
    };
    for (const SFit& f : fits) {
        SCOPED_TRACE(f.name);
        SWeaponHand& hand = f.left ? left : right;
        put(hero, hand.carryHand, f.held);
        hand.wieldedHand = f.wieldPoint;
        hero.weaponMode = f.mode;
        EXPECT_EQ(hero.gunFitsMode(hand, f.strict), f.fits);
        put(hero, hand.carryHand, nullptr);
        hand.wieldedHand = -1;
    }

    // During a cinematic only an empty hand fits, and nothing is picked.
    gGame->letterboxMode = 1;
    hero.weaponMode = 0;
    // Outside a cinematic the gun waiting to be drawn would be judged in place of the empty hand.
    // Here it is ignored and only what the hand holds counts.
    right.wieldedHand = point(hero, kAttachBackRight);
    EXPECT_TRUE(hero.gunFitsMode(right, true));
    right.wieldedHand = -1;
    put(hero, right.carryHand, &strongPistol);
    EXPECT_FALSE(hero.gunFitsMode(right, false));
    EXPECT_EQ(hero.pickGunForMode(0, nullptr), nullptr);
    gGame->letterboxMode = 0;
    emptyHands(hero);
}

TEST_F(GunHandsTest, AssignHandsForModeWithNotice) {
    Heroine hero;
    setUpHero(hero);
    OverlayLog overlay;
    TestGun weakPistol(1, 5.0f);
    TestGun strongPistol(1, 8.0f);
    TestGun grenade(2, 1.0f);
    const int32_t leftHip = point(hero, kAttachLeftHip);
    const int32_t rightHip = point(hero, kAttachRightHip);
    const int32_t belt = point(hero, kAttachRightGrenade);
    SWeaponHand& left = hero.leftWeaponHand;
    SWeaponHand& right = hero.rightWeaponHand;

    // Mode 0 with two pistols holstered: each empty hand is to draw one.
    put(hero, leftHip, &weakPistol);
    put(hero, rightHip, &strongPistol);
    put(hero, belt, &grenade);
    hero.weaponMode = 0;
    // The left hand picks first and gets the weaker pistol; the right hand gets the other. With
    // notice on, the overlay is told once, with result 2 and no weapon.
    hero.assignHandWeapons(true);
    EXPECT_EQ(overlay.results, std::vector<int32_t>{2});
    EXPECT_EQ(overlay.weapons, std::vector<CBraskActor*>{nullptr});
    EXPECT_EQ(left.wieldedHand, leftHip);
    EXPECT_EQ(right.wieldedHand, rightHip);

    // Both pistols drawn, then mode 2: the left puts its pistol away at once and stays empty; the
    // right does the same and is to draw the grenade.
    left.wieldedHand = right.wieldedHand = -1;
    hero.moveCarriedGun(leftHip, left.carryHand);
    left.reservedHand = leftHip;
    hero.moveCarriedGun(rightHip, right.carryHand);
    right.reservedHand = rightHip;
    hero.weaponMode = 2;
    hero.assignHandWeapons(false);
    // The log still holds the single entry from the first assignment, so the size stays 1.
    EXPECT_EQ(overlay.results.size(), 1u) << "no notice";
    EXPECT_EQ(hero.handItem(left.carryHand), nullptr);
    EXPECT_EQ(hero.handItem(leftHip), &weakPistol);
    EXPECT_EQ(hero.handItem(rightHip), &strongPistol);
    EXPECT_EQ(left.wieldedHand, -1);
    EXPECT_EQ(right.wieldedHand, belt);

    // A draw still pending from mode 0 is forgotten: the left hand stays empty.
    left.wieldedHand = leftHip;
    hero.assignHandWeapons(false);
    EXPECT_EQ(left.wieldedHand, -1);
    emptyHands(hero);
}

TEST_F(GunHandsTest, ModeButtonsCycleByShares) {
    Heroine hero;
    setUpHero(hero);
    OverlayLog overlay;
    TestGun pistol(1, 5.0f);
    TestGun grenade(2, 1.0f);
    TestGun heavy(3, 40.0f);
    // The pistol counts for modes 0 and 1, the grenade for mode 2 and the heavy gun for mode 3.
    // Cycling stops at a mode in which some carried gun has a share.
    pistol.shares[0] = pistol.shares[1] = 50;
    grenade.shares[2] = 100;
    heavy.shares[3] = 100;
    struct SCase {
        const char* name;
        bool pistol;
        bool grenade;
        bool heavy;
        int32_t from;
        int32_t button;
        int32_t to;
    };
    // Mode 0 is accepted without looking at shares. Forward from 1 with nothing carried tries 2
    // and 3 and ends at 0. Reverse from 0 wraps to 3 first, so with only a grenade it passes 3 and
    // stops at 2, and from 2 with nothing carried it passes 1 and stops at 0.
    const SCase cases[] = {
        {"forward to the next share", true, true, true, 0, kModeForward, 1},
        {"forward skips modes without shares", true, false, true, 1, kModeForward, 3},
        {"forward from 3 wraps to 0 untested", false, false, true, 3, kModeForward, 0},
        {"forward without shares ends at 0", false, false, false, 1, kModeForward, 0},
        {"reverse wraps below 0 to 3", false, false, true, 0, kModeReverse, 3},
        {"reverse skips to a share", false, true, false, 0, kModeReverse, 2},
        {"reverse reaching 0 stops", false, false, false, 2, kModeReverse, 0},
        {"reverse to 1", true, false, false, 3, kModeReverse, 1},
        {"no button keeps a mode with a share", true, true, false, 2, -1, 2},
        {"no button leaves mode 3 without a share", true, false, false, 3, -1, 0},
        {"no button mends a mode out of range", true, false, false, 6, -1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        emptyHands(hero);
        put(hero, point(hero, kAttachRightHip), c.pistol ? &pistol : nullptr);
        put(hero, point(hero, kAttachRightGrenade), c.grenade ? &grenade : nullptr);
        put(hero, point(hero, kAttachBackTop), c.heavy ? &heavy : nullptr);
        hero.weaponMode = c.from;
        // A button of -1 means that nothing is pressed. The call then only checks whether the
        // present mode is still valid.
        if (c.button >= 0) {
            hero.controls.buttons[c.button].state = 1;
        }
        overlay.results.clear();
        hero.cycleWeaponMode();
        EXPECT_EQ(hero.weaponMode, c.to);
        // The condition covers both parts of the or: one notice is due when a button was pressed
        // or when a mode had to be mended, and none when nothing changed.
        EXPECT_EQ(overlay.results.size(), c.button >= 0 || c.from != c.to ? 1u : 0u) << "one notice";
        EXPECT_EQ(hero.controls.buttons[kModeForward].state, 0);
        EXPECT_EQ(hero.controls.buttons[kModeReverse].state, 0);
    }

    // A held button steps once; standing states ask for the ready stance, running does not.
    emptyHands(hero);
    put(hero, point(hero, kAttachRightHip), &pistol);
    hero.weaponMode = 0;
    struct SStance {
        int32_t state;
        int32_t after;
    };
    // With only the pistol carried, the three reverse presses move the mode from 0 to 1, to 0 and
    // to 1 again. The stance is a separate effect of the press: states 4 and 51 change to 9, while
    // 81 is kept.
    for (const SStance& s : {SStance{4, 9}, SStance{51, 9}, SStance{81, 81}}) {
        enterState(hero, s.state);
        hero.controls.buttons[kModeReverse].state = 1;
        hero.cycleWeaponMode();
        EXPECT_EQ(hero.currentMotionState(), s.after) << "from state " << s.state;
    }
    const int32_t mode = hero.weaponMode;
    // Nothing is pressed again before this call. If the earlier press were still standing, the
    // mode would move on from 1.
    hero.cycleWeaponMode();
    EXPECT_EQ(hero.weaponMode, mode) << "the press was taken";
    emptyHands(hero);
}

TEST_F(GunHandsTest, ArmGunPoseWeightsAndBones) {
    Heroine hero;
    // The gun poses are written with a scale of 2 while the body states stay at 1, so the scale
    // read from a bone is 1 plus the weight of the gun pose on it.
    setUpHero(hero, true);
    const int32_t rightArm = hero.bodyBones[4];
    const int32_t leftArm = hero.bodyBones[3];
    const int32_t spine2 = hero.bodyBones[17];
    const int32_t thigh = hero.bodyBones[11];
    struct SCase {
        const char* name;
        int32_t state;          // body motion state
        int32_t previous;       // the state blended from, -1 none
        float tween;            // the previous state's share
        int32_t leftAction;     // gun-layer transition
        float leftT;
        int32_t rightAction;
        float rightT;
        bool posesOn;
        float leftScale;        // scale of L UpperArm after the poses
        float rightScale;
        float spineScale;
    };
    // The early fade gives 0.2 x 1.75 = 0.35 on the left and 0.4 x 1.75 = 0.7 on the right. While
    // states blend, the weight is the share held by the gun-friendly state: a quarter of state 0
    // leaves 0.75, a quarter of state 9 gives 0.25. The big gun reaches 0.5 x 1.75 = 0.875 from
    // Spine2 up, but the left arm keeps its own full pose.
    const SCase cases[] = {
        // "gun_poise2fire" (2 to 3) weighs 1; "gun_main2poiseB" (0 to 2) fades in at t x 1.75.
        {"both arms full", 9, -1, 0.0f, 1, 0.5f, 1, 0.5f, true, 2.0f, 2.0f, 1.0f},
        {"leaving the body pose", 9, -1, 0.0f, 0, 0.2f, 0, 0.4f, true, 1.35f, 1.7f, 1.0f},
        {"not gun friendly", 0, -1, 0.0f, 1, 0.5f, 1, 0.5f, true, 1.0f, 1.0f, 1.0f},
        {"into a gun state from a stand", 9, 0, 0.25f, 1, 0.5f, 1, 0.5f, true, 1.75f, 1.75f, 1.0f},
        {"out of a gun state into a stand", 0, 9, 0.25f, 1, 0.5f, 1, 0.5f, true, 1.25f, 1.25f, 1.0f},
        {"between two other states", 0, 4, 0.5f, 1, 0.5f, 1, 0.5f, true, 1.0f, 1.0f, 1.0f},
        {"poses off", 9, -1, 0.0f, 1, 0.5f, 1, 0.5f, false, 1.0f, 1.0f, 1.0f},
        // "biggun_main2behindB" (0 to 14) at t 0.5: the right arm moves the upper body from Spine2.
        {"big gun", 90, -1, 0.0f, 1, 0.5f, 19, 0.5f, true, 2.0f, 1.875f, 1.875f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        enterState(hero, c.state);
        // The pose is rebuilt from the body motion for each row, so scales left by the previous
        // row's gun poses do not add up.
        hero.motion.updatePose();
        if (c.previous >= 0) {
            char name[32];
            std::snprintf(name, sizeof name, "state_%03d", static_cast<int>(c.previous));
            // The previous motion is set by hand after updatePose, so the body pose is left
            // unblended and only applyArmGunPoses sees the tween. State 9, for instance, is looked
            // up as "state_009".
            hero.motion.prevMotion = hero.motion.getMotionList()->findMotion(name, 0);
            hero.motion.tweenWeight = c.tween;
        }
        hero.posesEnabled = c.posesOn ? 1 : 0;
        hero.leftArmLayer.index = hero.gunLayerActions[c.leftAction];
        hero.leftArmLayer.t = c.leftT;
        hero.rightArmLayer.index = hero.gunLayerActions[c.rightAction];
        hero.rightArmLayer.t = c.rightT;
        hero.applyArmGunPoses();
        EXPECT_NEAR(hero.motion.pose[leftArm].scale.x, c.leftScale, 1e-4f);
        EXPECT_NEAR(hero.motion.pose[rightArm].scale.x, c.rightScale, 1e-4f);
        EXPECT_NEAR(hero.motion.pose[spine2].scale.x, c.spineScale, 1e-4f);
        // The thigh lies below Spine2 and outside both arms, so it has to keep the body's scale
        // even in the big-gun row.
        EXPECT_NEAR(hero.motion.pose[thigh].scale.x, 1.0f, 1e-4f) << "outside the arm layers";
        // The blend is cleared so that the next row's updatePose does not mix in this row's
        // previous motion.
        hero.motion.tweenWeight = 0.0f;
    }
    hero.posesEnabled = 1;
}

TEST_F(GunHandsTest, DrawFireAndDropThroughTheArmLayers) {
    Heroine hero;
    setUpHero(hero);
    OverlayLog overlay;
    TestGun pistol(1, 10.0f);
    const int32_t rightHip = point(hero, kAttachRightHip);
    put(hero, rightHip, &pistol);
    hero.weaponMode = 0;
    hero.assignHandWeapons(false);
    // The left hand chooses first.
    SWeaponHand& hand = hero.leftWeaponHand;
    // With a single pistol the hand that chooses first takes it and the other is left without a
    // draw. The rest of the test follows the left hand for that reason.
    ASSERT_EQ(hand.wieldedHand, rightHip);
    ASSERT_EQ(hero.rightWeaponHand.wieldedHand, -1);

    // The left arm reaches across to the right hip (11) and comes back with the pistol.
    for (int32_t frame = 0; frame < 60 && hero.handItem(hand.carryHand) == nullptr; ++frame) {
        hero.updateWeaponHands(kDt);
    }
    EXPECT_EQ(hero.handItem(hand.carryHand), &pistol);
    EXPECT_EQ(hand.reservedHand, rightHip);
    EXPECT_EQ(hand.wieldedHand, -1);

    // A fire request carries the arm to the firing pose, the pistol fires once and the arm recoils.
    hand.fireRequest = 1;
    for (int32_t frame = 0; frame < 60 && pistol.fired == 0; ++frame) {
        hero.updateWeaponHands(kDt);
    }
    EXPECT_EQ(pistol.fired, 1);
    EXPECT_EQ(hero.gunFired[0], 1);
    EXPECT_EQ(hand.fireRequest, 0);
    // One more second of frames lets the recoil play out and gives the arm time to fire again if
    // the request had not been cleared.
    for (int32_t frame = 0; frame < 30; ++frame) {
        hero.updateWeaponHands(kDt);
    }
    EXPECT_EQ(pistol.fired, 1) << "no more without a request";

    // Empty, the pistol is dropped rather than holstered.
    pistol.ammoCount = 0;
    for (int32_t frame = 0; frame < 60 && hero.handItem(hand.carryHand) != nullptr; ++frame) {
        hero.updateWeaponHands(kDt);
    }
    EXPECT_EQ(hero.handItem(hand.carryHand), nullptr);
    EXPECT_EQ(hero.handItem(rightHip), nullptr);
    EXPECT_EQ(hand.reservedHand, -1);
    EXPECT_TRUE(overlay.results.empty());
    emptyHands(hero);
}

TEST_F(GunHandsTest, MoveKeepsTheGunWhenTheHolsterHasNoBone) {
    Heroine hero;
    setUpHero(hero);
    TestGun pistol(1, 10.0f);
    const int32_t rightHip = point(hero, kAttachRightHip);
    const int32_t hand = hero.rightWeaponHand.carryHand;
    put(hero, hand, &pistol);
    // The index points past the last bone of the rig, so the holster has nothing to hang a gun on.
    // The move must then leave the gun in the hand instead of losing it.
    hero.carryHands[rightHip].bone = hero.motion.boneCount + 5;
    hero.moveCarriedGun(hand, rightHip);
    EXPECT_EQ(hero.handItem(hand), &pistol);
    EXPECT_EQ(hero.handItem(rightHip), nullptr);
    // Without a valid target hand the gun is let go.
    hero.moveCarriedGun(hand, -1);
    EXPECT_EQ(hero.handItem(hand), nullptr);
    // An invalid source must simply be ignored. Nothing is compared after it; the call only has to
    // return without touching a slot outside the array.
    hero.moveCarriedGun(-1, rightHip);
    emptyHands(hero);
}

TEST_F(GunHandsTest, WeaponDrawnOnlyInTheHands) {
    Heroine hero;
    setUpHero(hero);
    TestGun pistol(1, 10.0f);
    // A foe serves as an item that is an actor but no weapon, so a full hand alone is not enough
    // to count as drawn.
    Foe crate;
    EXPECT_FALSE(hero.isWeaponDrawn());
    put(hero, point(hero, kAttachRightHip), &pistol);
    EXPECT_FALSE(hero.isWeaponDrawn()) << "holstered";
    put(hero, hero.leftWeaponHand.carryHand, &crate);
    EXPECT_FALSE(hero.isWeaponDrawn()) << "not a weapon";
    put(hero, hero.rightWeaponHand.carryHand, &pistol);
    EXPECT_TRUE(hero.isWeaponDrawn());
    hero.holsterWeapon(true);
    EXPECT_EQ(hero.handItem(hero.rightWeaponHand.carryHand), &pistol) << "holsterWeapon does nothing";
    emptyHands(hero);
}
