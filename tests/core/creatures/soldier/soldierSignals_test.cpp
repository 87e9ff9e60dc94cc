// The soldier's dispositions, awareness, hand matrix, timers, motion signals and grenade throws.
#include "tests/core/creatures/soldier/SoldierGoalsFixture.h"
#include "core/actors/damage.h"
#include "core/characters/heroine/mainchar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using S = CSoldier;

// Writes a soldier's fields and parts by hand, makes a direct call and reads back what changed, so
// no whole frame has to run. The soldiers come from hooked(), and what a call would send out into
// the world (footsteps, guards, sounds, grenades) is collected in lists the tests can compare.
// Steps inside a test build on one another: the soldier keeps its victim, its hands and its timers
// from one call to the next, so changing their order changes what is tested.
class SoldierSignalsTest : public SoldierGoalsFixture {};

// ---------------------------------------------------------------------------------------------
// Dispositions

TEST_F(SoldierSignalsTest, DispositionsFollowTheTableByClassAndRider) {
    HookedSoldier& free = hooked();
    HookedSoldier& ridden = hooked("soldier.dfm", {40.0f, 0.0f, 10.0f});
    NamedEnemy rider("CDaemite");
    // The pointer to the rider is all that makes this soldier a ridden one; its model is the plain
    // one.
    ridden.whoIsControllingMe = &rider;

    struct SCase {
        const char* className;
        int32_t toFree;
        int32_t toRidden;
    };
    // The two columns differ only for CDaemite (-60 against 100) and CDaemWar (-70 against 100): a
    // ridden soldier sides with those two and otherwise keeps the likings of a free one.
    const SCase cases[] = {
        {"CQueen", -50, -50},   {"CMaraisreq", -60, -60}, {"CMutate", -60, -60},  {"CNest", 100, 100},
        {"CDaemite", -60, 100}, {"CBatCreature", -60, -60}, {"CDaemWar", -70, 100}, {"CThule", 100, 100},
        {"CMauler", 100, 100},  {"CGemini", 100, 100},    {"CVampire", -60, -60}, {"CHeinrich", 0, 0},
        {"CNPC", 0, 0},
    };
    for (const SCase& c : cases) {
        NamedEnemy other(c.className);
        EXPECT_EQ(free.dispositionToward(&other), c.toFree) << c.className;
        EXPECT_EQ(ridden.dispositionToward(&other), c.toRidden) << c.className;
    }

    // Soldiers: a ridden one is an enemy to free ones; two ridden ones are friends.
    HookedSoldier& alsoRidden = hooked("soldier.dfm", {48.0f, 0.0f, 10.0f});
    alsoRidden.whoIsControllingMe = &rider;
    EXPECT_EQ(free.dispositionToward(&ridden), -80);
    // The liking is not mutual: the free soldier holds -80 against the ridden one, which still
    // answers with 100.
    EXPECT_EQ(ridden.dispositionToward(&free), 100);
    EXPECT_EQ(ridden.dispositionToward(&alsoRidden), 100);
    EXPECT_EQ(free.dispositionToward(&free), 100);

    // The mech by its AI-active byte.
    NamedEnemy mech("CMech");
    mech.aiInControl = 1;
    EXPECT_EQ(free.dispositionToward(&mech), 100);
    // The same object is asked again after the byte flips, so the answer has to be read afresh at
    // the call: 100 becomes -100.
    mech.aiInControl = 0;
    EXPECT_EQ(free.dispositionToward(&mech), -100);

    // The heroine by hero type; a stand-in that only carries the name counts as the enemy kind.
    auto heroine = std::make_unique<CMainCharacter>();
    // Types 1 and 4 are enemies and 2 and 3 friends, so the rule is not a simple threshold on the
    // number.
    for (const auto& [type, liking] : std::vector<std::pair<int32_t, int32_t>>{{1, -90}, {2, 100}, {3, 100}, {4, -90}}) {
        heroine->heroType = type;
        EXPECT_EQ(free.dispositionToward(heroine.get()), liking) << type;
    }
    // This walker is no CMainCharacter, so there is no hero type to read from it; the name alone
    // has to lead to -90.
    NamedWalker pretender("CMainCharacter");
    EXPECT_EQ(free.dispositionToward(&pretender), -90);
    EXPECT_EQ(free.dispositionToward(nullptr), 0);
}

TEST_F(SoldierSignalsTest, AStalkerAndTheStatesOfTheAmbushAreNeverTakenUnawares) {
    HookedSoldier& s = hooked();
    TestWalker& behind = prey(CVector{32.0f, 0.0f, 2.0f});
    EXPECT_TRUE(s.isUnawareOf(&behind)) << "a plain soldier without a victim";
    // State 333 alone changes the answer here; the type and the place of the other stay as they
    // were.
    s.motion.setMotion(333, 0.0f);
    EXPECT_FALSE(s.isUnawareOf(&behind));
    // The motion leaves 333 before the type is set, so that the second refusal can come from type
    // 9 alone.
    s.motion.setMotion(1, 0.0f);
    s.soldierType = 9;
    EXPECT_FALSE(s.isUnawareOf(&behind));
}

TEST_F(SoldierSignalsTest, TheHeroinesGrabIsMetByTheGuardWithoutHold) {
    HookedSoldier& s = hooked();
    s.reactToHeroGrab(3);
    ASSERT_EQ(s.guards.size(), 1u);
    // The pair holds the number passed to the grab, 3, and then the hold flag, which has to be 0.
    EXPECT_EQ(s.guards[0], (std::pair<int32_t, int32_t>{3, 0}));
}

TEST_F(SoldierSignalsTest, TheHandMatrixIsTheHandsOwnPlacementOnItsBone) {
    HookedSoldier& s = hooked();
    // The hand gets its bone by hand here, as nothing is picked up; without a bone there is no
    // placement to compare.
    s.carryHands[1].bone = s.soldierBones[S::kBoneRHand];
    // A grip recorded at pick-up must not be used.
    s.carryHands[1].pickupRelative.m[0][3] = 50.0f;
    SXform out;
    s.getHandMatrix(&out, 1);
    const SXform expected = s.getCarryHandTransform(1);
    // Three rows of four columns take in the rotation and the offset, so the 50 planted in the
    // grip would show in the last column of row 0.
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(out.m[r][c], expected.m[r][c]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Timers

TEST_F(SoldierSignalsTest, TimersCountDownToZeroAndTheClocksCountUp) {
    HookedSoldier& s = hooked();
    s.stalkerDropTimer = 0.5f;
    s.controlledSeverTimer = 2.0f;
    s.grenadeCooldown = 0.1f;
    s.searchTimer = 3.0f;
    s.ambushTimer = 0.2f;
    s.allyCountTimer = 1.0f;
    s.explosiveReadyTimer = 3.0f;
    s.alertTimer = 0.3f;
    // The test does not set this clock itself, so its value is kept beforehand and the check is
    // made against the difference.
    const float lastSever = s.sinceLastSever;
    // A step of 0.4 is longer than three of the timers (0.1, 0.2 and 0.3) and shorter than the
    // rest, so one call shows both the clamp and the plain subtraction, such as 0.5 - 0.4 = 0.1.
    s.updateTimers(0.4f);
    EXPECT_NEAR(s.stalkerDropTimer, 0.1f, 1e-6f);
    EXPECT_NEAR(s.controlledSeverTimer, 1.6f, 1e-6f);
    EXPECT_EQ(s.grenadeCooldown, 0.0f) << "clamped at 0";
    EXPECT_NEAR(s.searchTimer, 2.6f, 1e-6f);
    EXPECT_EQ(s.ambushTimer, 0.0f);
    EXPECT_NEAR(s.allyCountTimer, 0.6f, 1e-6f);
    EXPECT_NEAR(s.explosiveReadyTimer, 2.6f, 1e-6f);
    EXPECT_EQ(s.alertTimer, 0.0f) << "the enemy's timers follow";
    // Unlike the timers this one grows with the step and has no end to be clamped at.
    EXPECT_NEAR(s.sinceLastSever, lastSever + 0.4f, 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// The motions' signals

TEST_F(SoldierSignalsTest, SignalTable) {
    HookedSoldier& s = hooked("ggg_elite.dfm");
    const auto show = [&](const int32_t slot, const bool on) { s.motion.setPartStatus(s.soldierParts[slot], on); };

    // Footsteps by default, 3000 too after the push.
    for (const int32_t signal : {0, 1, 4, 11, 13, 2009, 2016, 2999, 4000}) {
        // The list is emptied for each signal, so the comparison also fails when a signal leaves
        // two footsteps.
        s.footsteps.clear();
        s.handleMotionSignal(signal, 1);
        EXPECT_EQ(s.footsteps, std::vector<int32_t>{signal}) << signal;
    }
    s.footsteps.clear();
    s.handleMotionSignal(3000, 1);
    EXPECT_EQ(s.footsteps, std::vector<int32_t>{3000});
    // The push is checked by its limits rather than by a fixed value: 0 to 10 upwards, and at most
    // 6 either way along x and z.
    EXPECT_GE(s.velocity.y, 0.0f);
    EXPECT_LE(s.velocity.y, 10.0f);
    EXPECT_LE(std::fabs(s.velocity.x), 6.0f);
    EXPECT_LE(std::fabs(s.velocity.z), 6.0f);

    // 3: the hit is answered and the stalk restarts.
    s.recentlyHit = 1;
    s.handleMotionSignal(3, 1);
    EXPECT_EQ(s.recentlyHit, 0);
    // The restarted timer may fall anywhere from 10 to 20 seconds, so a range is asked for.
    EXPECT_GE(s.stalkerDropTimer, 10.0f);
    EXPECT_LE(s.stalkerDropTimer, 20.0f);

    // The knife.
    ASSERT_GE(s.soldierParts[S::kPartKnifeDrawn], 0);
    // 2011 and 2012 are a pair: one shows the drawn knife and hides the sheathed one, the other
    // swaps them back. Each also sets the goal, relaxed after drawing and 15 after putting away,
    // so parts and goal have to change together.
    s.handleMotionSignal(2011, 1);
    EXPECT_TRUE(s.hasPart(S::kPartKnifeDrawn));
    EXPECT_FALSE(s.hasPart(S::kPartKnifeSheathed));
    EXPECT_EQ(s.goal, kGoalRelaxed);
    s.handleMotionSignal(2012, 1);
    EXPECT_FALSE(s.hasPart(S::kPartKnifeDrawn));
    EXPECT_TRUE(s.hasPart(S::kPartKnifeSheathed));
    EXPECT_EQ(s.goal, 15);

    // The jump's take-off.
    s.velocity = CVector{0.0f, 1.0f, 0.0f};
    // The leap is added to the speed the soldier already has, 1 + 12 = 13 upwards, and does not
    // replace it. The leap vector keeps the z part with its sign turned, 7 from -7.
    s.leapVelocity = CVector{0.0f, 12.0f, -7.0f};
    s.handleMotionSignal(2013, 1);
    EXPECT_FLOAT_EQ(s.velocity.y, 13.0f);
    EXPECT_FLOAT_EQ(s.leapVector.z, 7.0f);

    // The swing sound replaces the attack sound.
    sounds.played.clear();
    s.handleMotionSignal(2014, 1);
    // Exactly one swing is expected since the list was cleared, so a sound played twice fails as
    // well.
    ASSERT_EQ(playedCount("swing"), 1);

    // The head.
    s.handleMotionSignal(2015, 1);
    // Losing the head takes seven slots at once: the three head pieces, the bone and whatever is
    // worn on the face. One left out would float where the head was.
    for (const int32_t slot : {S::kPartHead1, S::kPartHead2, S::kPartHead3, S::kPartHeadBone, S::kPartEyewear,
                               S::kPartGoatee, S::kPartMoustache}) {
        EXPECT_FALSE(s.hasPart(slot)) << slot;
    }
    (void)show;
}

TEST_F(SoldierSignalsTest, ThePullTakesTheNextBeltGrenadeIntoTheHand) {
    HookedSoldier& s = hooked();
    // The dress may leave the belt empty: the three grenades are hung on by hand.
    fillSlot(s, S::kPartGrenade1, "grenade1");
    fillSlot(s, S::kPartGrenade2, "grenade2");
    fillSlot(s, S::kPartGrenade3, "grenade3");
    const auto set = [&](const int32_t slot, const bool on) { s.motion.setPartStatus(s.soldierParts[slot], on); };
    struct SCase {
        bool g1, g2, g3;
        bool after1, after2;
    };
    // Slots 1 and 2 are the belt and slot 3 is the hand. In the first row both belt grenades hang
    // there: the signal hides the second, shows the one in the hand and leaves the first. The last
    // row starts with a full hand, so the belt stays untouched.
    const SCase cases[] = {
        {true, true, false, true, false},   // the second goes first
        {true, false, false, false, false}, // only the first
        {false, false, false, false, false},
        {true, true, true, true, true},     // one already in the hand: nothing
    };
    for (const SCase& c : cases) {
        set(S::kPartGrenade1, c.g1);
        set(S::kPartGrenade2, c.g2);
        set(S::kPartGrenade3, c.g3);
        s.handleMotionSignal(2010, 1);
        EXPECT_EQ(s.hasPart(S::kPartGrenade1), c.after1);
        EXPECT_EQ(s.hasPart(S::kPartGrenade2), c.after2);
        // The hand shows a grenade in all four rows, even in the third, where the belt was empty
        // before the pull.
        EXPECT_TRUE(s.hasPart(S::kPartGrenade3));
    }
}

TEST_F(SoldierSignalsTest, TheReleaseThrowsAGrenadeOnlyInTheThrowState) {
    HookedSoldier& s = hooked();
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 40.0f});
    // Two grenades are given so that the count of 1 at the end shows one spent, not a count reset
    // to zero.
    s.grenadeCount = 2;
    s.grenadeArmed = 1;
    s.grenadeVelocity = CVector{0.0f, 10.0f, 20.0f};
    s.motion.setPartStatus(s.soldierParts[S::kPartGrenade3], 1);

    // The second argument is the motion state the signal comes from. The release needs both 155
    // and a victim; each refusal lacks just one of them. Both refusals come before the real throw,
    // because that throw spends the grenade, empties the hand and clears the armed flag.
    s.handleMotionSignal(12, 155);
    EXPECT_TRUE(fire.grenades.empty()) << "no victim";
    sees(s, victim);
    s.handleMotionSignal(12, 154);
    EXPECT_TRUE(fire.grenades.empty()) << "not the throw";

    s.handleMotionSignal(12, 155);
    ASSERT_EQ(fire.grenades.size(), 1u);
    const DebrisRecorder::SGrenade& g = fire.grenades[0];
    EXPECT_FLOAT_EQ(g.fuse, 3.0f);
    EXPECT_EQ(g.kind, 0) << "a grenade, not dynamite";
    EXPECT_EQ(g.hit.damageType, 101);
    EXPECT_FLOAT_EQ(g.hit.amount, 100.0f);
    EXPECT_FLOAT_EQ(g.hit.bloodFactor, 0.4f);
    EXPECT_FLOAT_EQ(g.hit.severChance, 1.0f);
    EXPECT_EQ(g.hit.source, &s);
    EXPECT_FLOAT_EQ(g.velocity.z, 20.0f);
    // The expected start is the release point in the soldier's own space, turned into world space
    // with his present placement.
    CVector start;
    s.localToWorld(start, s.grenadeReleasePoint);
    EXPECT_NEAR((g.position - start).length(), 0.0f, 1e-4f);
    EXPECT_EQ(s.grenadeCount, 1);
    EXPECT_FALSE(s.hasPart(S::kPartGrenade3));
    EXPECT_EQ(s.grenadeArmed, 0);
}

TEST_F(SoldierSignalsTest, TheDiseasedThrowDynamiteSomeOfItWithAShortFuse) {
    HookedSoldier& s = hooked();
    s.soldierType = 10;
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 40.0f});
    sees(s, victim);
    // The stock is far above the 200 throws made below, so it cannot run out and cut the sample
    // short.
    s.grenadeCount = 1000;
    for (int32_t i = 0; i < 200; ++i) {
        s.handleMotionSignal(12, 155);
    }
    int32_t shortFuses = 0;
    for (const DebrisRecorder::SGrenade& g : fire.grenades) {
        EXPECT_EQ(g.kind, 1);
        EXPECT_TRUE(g.fuse == 3.0f || g.fuse == 0.1f) << g.fuse;
        shortFuses += g.fuse == 0.1f ? 1 : 0;
    }
    // The choice of fuse is random, so the share is held within wide limits: more than 5 and fewer
    // than 50 of 200 throws, that is between 2.5 and 25 per cent.
    EXPECT_GT(shortFuses, 5);
    EXPECT_LT(shortFuses, 50);
}

TEST_F(SoldierSignalsTest, ARiddenSoldierThrowsHisGunAwayAtTheRelease) {
    HookedSoldier& s = hooked();
    NamedEnemy rider("CDaemite");
    s.whoIsControllingMe = &rider;
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 40.0f});
    sees(s, victim);
    CountingGun& gun = arm(s, 2);
    // The same signal 12 is sent with state 1, which throws no grenade for a free soldier; being
    // ridden is what makes it throw the gun.
    s.handleMotionSignal(12, 1);
    EXPECT_EQ(gun.ammoCount, 0);
    EXPECT_EQ(s.carryHands[1].carried, nullptr);
    // Both ends of the hold have to be undone, the hand's pointer and the gun's carrier, or one
    // would still point at the other.
    EXPECT_EQ(gun.getCarrier(), nullptr);
    EXPECT_TRUE(fire.grenades.empty());
}

TEST_F(SoldierSignalsTest, ThePickUpSignalTakesTheTargetGun) {
    HookedSoldier& s = hooked();
    // The hand is prepared without arming the soldier, since the pick-up needs an empty right hand
    // with a bone.
    s.rightHand = 1;
    s.carryHands[1].bone = s.soldierBones[S::kBoneRHand];
    s.handleMotionSignal(2, 1);
    EXPECT_EQ(s.carryHands[1].carried, nullptr) << "no target: nothing";

    // Carried by another: kept as the target, no destination.
    HookedSoldier& other = hooked("soldier.dfm", {40.0f, 0.0f, 10.0f});
    CountingGun& held = arm(other, 2);
    s.targetObject = &held;
    s.destination = CVector{1.0f, 0.0f, 1.0f};
    s.handleMotionSignal(2, 1);
    EXPECT_EQ(s.targetObject, &held);
    // Clearing the destination stops the walk to a gun that is now in other hands, while the
    // target itself is kept.
    EXPECT_FALSE(isSetPoint(s.destination));

    // A two-handed carry gun is dropped as target and not taken.
    CountingGun& carry = lyingGun(8, s.position, 2);
    // Makes sure of the premise: the gun must report carry type 8, or the refusal below would
    // prove nothing.
    ASSERT_EQ(carry.getCarryType(), 8);
    s.targetObject = &carry;
    s.handleMotionSignal(2, 1);
    EXPECT_EQ(s.targetObject, nullptr);
    EXPECT_EQ(s.carryHands[1].carried, nullptr);

    CountingGun& rifle = lyingGun(13, s.position);
    s.targetObject = &rifle;
    s.destination = CVector{1.0f, 0.0f, 1.0f};
    s.handleMotionSignal(2, 1);
    EXPECT_EQ(s.targetObject, nullptr);
    // The earlier steps left this hand empty, so the rifle can only have come from the last
    // signal.
    EXPECT_EQ(s.carryHands[1].carried, &rifle);
    EXPECT_FALSE(isSetPoint(s.destination));
}

// A one-frame loop whose fifteen signals all sit on its one frame: a long advance hands them over
// again and again, most of them without using time; the advance still ends.
TEST_F(SoldierSignalsTest, AnAdvanceOfSignalsThatUseNoTimeEnds) {
    creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig();
    creaturerig::SStateMotion stacked;
    stacked.state = 160;
    stacked.frames = 1;
    for (int32_t i = 0; i < 15; ++i) {
        stacked.events.push_back({0, 1});
    }
    // The rig's own motion for the state (a strike) gives way to the stacked one.
    std::erase_if(rig.motions, [](const creaturerig::SStateMotion& m) { return m.state == 160; });
    // The new motion goes in after the erase, which removes every motion of state 160 and would
    // take this one too.
    rig.motions.push_back(stacked);
    writeSoldierModel("stacked", rig, "stacked");
    HookedSoldier& s = soldier<HookedSoldier>("stacked.dfm");
    s.motion.setMotion(160, 0.0f);
    ASSERT_EQ(s.currentState(), 160);
    s.advanceMotion(100.0f);
    EXPECT_FALSE(s.footsteps.empty());
    // With fifteen signals to a loop, 64 leaves room for four whole loops and four more signals.
    // The bound is on signals handled in one advance, not on the 100 seconds asked for.
    EXPECT_LE(s.footsteps.size(), 64u);
    // Neither a NaN step nor a zero step has a result to compare; the check is that both calls
    // come back.
    s.advanceMotion(std::nanf(""));
    s.advanceMotion(0.0f);
}

// ---------------------------------------------------------------------------------------------
// The toss command and the knife

TEST_F(SoldierSignalsTest, TossGrenadeTakesTheTargetAndStartsTheThrowWhenTheDecisionAgrees) {
    HookedSoldier& s = hooked();
    TestWalker& target = prey(CVector{32.0f, 0.0f, 40.0f});
    s.tossGrenade(nullptr);
    EXPECT_EQ(s.victimInfo.victim, nullptr);
    // Without a target the decision whether to throw must not even be asked for.
    EXPECT_EQ(s.throwDecisions, 0);

    // A negative count and a running cooldown would each forbid a throw. The command overrides
    // both, to 1 and 0, before the decision is made, and they stay that way when the answer is no.
    s.grenadeCount = -2;
    s.grenadeCooldown = 4.0f;
    s.tossGrenade(&target);
    EXPECT_EQ(s.victimInfo.victim, &target);
    EXPECT_EQ(s.victimInfo.sightState, 1);
    // The soldier stands at z 10 and the target at z 40 on the same x, which gives 30.
    EXPECT_FLOAT_EQ(s.victimInfo.distance, 30.0f);
    EXPECT_EQ(s.grenadeCooldown, 0.0f);
    EXPECT_EQ(s.grenadeCount, 1);
    EXPECT_EQ(s.grenadeArmed, 0) << "the decision said no";

    s.throwAnswer = true;
    s.tossGrenade(&target);
    EXPECT_EQ(s.grenadeArmed, 1);
    EXPECT_EQ(s.desiredState, 155);
    // 155 is the state in which signal 12 lets the grenade go, so the motion has to be asked for
    // it too and not just the soldier.
    EXPECT_EQ(s.motion.desiredState, 155);
}

TEST_F(SoldierSignalsTest, KnifeMovesByTypeAndParts) {
    struct SCase {
        const char* model;
        bool draw;
        bool drawn;
        bool leftHand;
        bool started;
        int32_t state;
    };
    // Elite soldiers draw with 184 and put away with 185, officers use 182 and 183. Refused are a
    // knife already where it should go, a type without these moves, and an elite's draw without
    // the left hand. The ss_officer row shows that an officer can put the knife away without that
    // hand.
    const SCase cases[] = {
        {"ggg_elite.dfm", true, false, true, true, 184},   {"ggg_elite.dfm", false, true, true, true, 185},
        {"ggg_officer.dfm", true, false, true, true, 182}, {"ss_officer.dfm", false, true, false, true, 183},
        {"ggg_elite.dfm", true, false, false, false, -1},  {"ggg_elite.dfm", true, true, true, false, -1},
        {"ggg_elite.dfm", false, false, true, false, -1},  {"ss_soldier.dfm", true, false, true, false, -1},
        {"soldier.dfm", true, false, true, false, -1},
    };
    for (const SCase& c : cases) {
        HookedSoldier& s = hooked(c.model);
        // A refused move must leave this -1 alone, which is what the -1 in the state column stands
        // for.
        s.desiredState = -1;
        s.motion.setPartStatus(s.soldierParts[S::kPartKnifeDrawn], c.drawn);
        s.motion.setPartStatus(s.soldierParts[S::kPartLHand], c.leftHand);
        EXPECT_EQ(s.startKnifeMove(c.draw), c.started) << c.model << " " << c.draw;
        EXPECT_EQ(s.desiredState, c.state) << c.model;
    }
    HookedSoldier& stalker = hooked("stalker.dfm");
    // A part index of -1 means the model has no such part, so there is nothing to draw.
    stalker.soldierParts[S::kPartKnifeDrawn] = -1;
    EXPECT_FALSE(stalker.startKnifeMove(true)) << "no knife part";
}

// ---------------------------------------------------------------------------------------------
// The weapon search

TEST_F(SoldierSignalsTest, TheWeaponSearchPicksAReachableGunNoAllyWants) {
    HookedSoldier& s = hooked("soldier.dfm", {8.0f, 0.0f, 8.0f});
    s.rightHand = 1;
    // Guns it never takes: machine guns, launchers, one held, one too high, one far away.
    for (const int32_t type : {6, 12, 15, 30, 31}) {
        lyingGun(type, CVector{12.0f, 0.0f, 12.0f});
    }
    HookedSoldier& other = hooked("soldier.dfm", {14.0f, 0.0f, 8.0f});
    arm(other, 2);
    other.rightHand = 1;
    // This one is close by on the floor plan, 2 off in x and z, so its height of 3.5 is what rules
    // it out.
    lyingGun(2, CVector{10.0f, 3.5f, 10.0f});
    lyingGun(2, CVector{8.0f, 0.0f, 40.0f});
    // The results read: 1 for nothing to go after, 3 for a target still to be reached, 2 for
    // having arrived at it.
    EXPECT_EQ(s.seekWeapon("CWeapon"), 1);
    EXPECT_EQ(s.targetObject, nullptr);

    // A gun of a type outside the table is weighed as a heavy piece and still taken.
    CountingGun& odd = lyingGun(99, CVector{16.0f, 0.0f, 12.0f});
    EXPECT_EQ(s.seekWeapon("CWeapon"), 3);
    EXPECT_EQ(s.targetObject, &odd);
    s.targetObject = nullptr;
    // The odd gun leaves the world, so that the rifle placed next is the only one fit to be
    // chosen.
    odd.unlinkFromWorld();

    CountingGun& rifle = lyingGun(13, CVector{16.0f, 0.0f, 16.0f});
    EXPECT_EQ(s.seekWeapon("CWeapon"), 3);
    EXPECT_EQ(s.targetObject, &rifle);
    // Walking to it: still 3; standing at it: 2.
    s.destination = CVector{60.0f, 0.0f, 60.0f};
    s.goal = kGoalFindWeapon;
    EXPECT_EQ(s.seekWeapon("CWeapon"), 3);
    // Arrival is judged by the destination and not by the gun: the rifle still lies 8 off in x and
    // z, yet the result turns to 2.
    s.destination = s.position;
    EXPECT_EQ(s.seekWeapon("CWeapon"), 2);

    // Taken by someone else meanwhile: dropped.
    other.releaseHand(1, nullptr);
    other.pickupObjectNow(1, &rifle, 0.0f, nullptr);
    EXPECT_EQ(s.seekWeapon("CWeapon"), 1);
    EXPECT_EQ(s.targetObject, nullptr);

    // An ally already going for a gun keeps the soldier off it.
    other.releaseHand(1, nullptr);
    CountingGun& pistol = lyingGun(2, CVector{12.0f, 0.0f, 8.0f});
    other.targetObject = &pistol;
    // The claim is found through the ally list, by the ally's own target. The pistol is just 4
    // away, but the search settles on another gun and still returns 3.
    s.allies[0] = &other;
    EXPECT_EQ(s.seekWeapon("CWeapon"), 3);
    EXPECT_NE(s.targetObject, &pistol);
    s.targetObject = nullptr;

    // A full hand or a lost hand: nothing to do.
    CountingGun& own = arm(s, 2);
    EXPECT_EQ(s.seekWeapon("CWeapon"), 1);
    // The gun is let go before the hand is hidden, so that the last result comes from the lost
    // hand and not from a full one.
    s.releaseHand(1, nullptr);
    (void)own;
    s.motion.setPartStatus(s.soldierParts[S::kPartRHand], 0);
    EXPECT_EQ(s.seekWeapon("CWeapon"), 1);
}

// ---------------------------------------------------------------------------------------------
// The combat checks

TEST_F(SoldierSignalsTest, TheAttackRangeScalesTheHeldGunsReachByPersona) {
    HookedSoldier& s = hooked();
    s.updateAttackRange();
    EXPECT_FLOAT_EQ(s.attackRange, 6.0f) << "bare hands";
    CountingGun& gun = arm(s, 2);
    gun.effectiveRange = 60.0f;
    s.perception = 0.5f;
    s.marksmanship = 1.0f;
    s.aggression = 0.0f;
    s.updateAttackRange();
    // With marksmanship 1 and aggression 0 the perception alone scales the reach: 60 * 0.5 = 30.
    EXPECT_FLOAT_EQ(s.attackRange, 30.0f);
    s.perception = std::nanf("");
    s.updateAttackRange();
    EXPECT_FLOAT_EQ(s.attackRange, 6.0f) << "unreadable persona: never NaN, never below bare hands";
    // The gun's own reach is read without the persona, so the NaN does not touch it.
    EXPECT_FLOAT_EQ(getHeldWeaponRange(&s), 60.0f);

    // Something that is not a weapon in the weapon hand counts as none.
    s.releaseHand(1, nullptr);
    TestWalker& thing = prey(s.position);
    s.carryHands[1].carried = &thing;
    EXPECT_EQ(getHeldWeapon(&s), nullptr);
    EXPECT_FLOAT_EQ(getHeldWeaponRange(&s), 0.0f);
    // The walker was put in the hand without a pick-up, so the pointer is cleared directly instead
    // of being released.
    s.carryHands[1].carried = nullptr;
}

// The soldier at (32, 0, z) faces the wall at z = 30; the victim stands behind it.
TEST_F(SoldierSignalsTest, TheExplosiveLineOfFireTest) {
    HookedSoldier& s = hooked("soldier.dfm", {32.0f, 0.0f, 10.0f});
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 50.0f});
    victim.onGround = 1;
    sees(s, victim);
    EXPECT_TRUE(s.canFireAtVictim()) << "no gun: no wall test";
    arm(s, 11);
    EXPECT_FALSE(s.canFireAtVictim()) << "the wall 20 ahead";

    // From z 10 the wall at z 30 is 20 away and the shot is refused; from z 7 it is 23 away and
    // allowed. The limit lies between the two.
    s.setPositionAndOrientation(CVector{32.0f, 0.0f, 7.0f}, s.angles);
    EXPECT_TRUE(s.canFireAtVictim()) << "the wall 23 ahead and no ally near where the shot strikes";
    HookedSoldier& ally = hooked("soldier.dfm", {40.0f, 0.0f, 24.0f});
    s.allies[0] = &ally;
    EXPECT_FALSE(s.canFireAtVictim()) << "an ally 20 from where it strikes";
    // The comparison is exact: the check moves the victim for its trace and must restore the very
    // same value.
    EXPECT_EQ(victim.position.z, 50.0f) << "the victim is put back";

    // Crouched, the muzzle is lower: the same answers.
    s.allies[0] = nullptr;
    // The ally is gone before the crouch, so the stance is the one thing that differs from the
    // shot allowed above.
    s.stance = 1;
    EXPECT_TRUE(s.canFireAtVictim());

    victim.onGround = 0;
    EXPECT_FALSE(s.canFireAtVictim()) << "off the ground";
}

TEST_F(SoldierSignalsTest, TheHeroineIsNotFiredOnWithin50AndAlliesTakeCover) {
    HookedSoldier& s = hooked("soldier.dfm", {10.0f, 0.0f, 4.0f});
    TestWalker& her = prey(CVector{10.0f, 0.0f, 53.9f});
    her.onGround = 1;
    makeHeroine(her);
    sees(s, her);
    // The soldier at z 4 sees her at 53.9 and then at 54.0, so the two calls stand on either side
    // of the limit, and 50 itself is already allowed. No gun is armed, which keeps the wall test
    // out of it.
    EXPECT_FALSE(s.canFireAtVictim()) << "49.9 away";
    her.setPositionAndOrientation(CVector{10.0f, 0.0f, 54.0f}, her.angles);
    HookedSoldier& ally = hooked("soldier.dfm", {4.0f, 0.0f, 30.0f});
    ally.goal = kGoalChase;
    s.allies[0] = &ally;
    EXPECT_TRUE(s.canFireAtVictim()) << "50.0 away";
    EXPECT_EQ(ally.goal, kGoalTakeCover) << "allies near where it lands take cover";
    // The point the allies flee from is the heroine's place, stored when the answer is yes.
    EXPECT_EQ(s.dangerPoint.z, 54.0f);
}

}  // namespace
