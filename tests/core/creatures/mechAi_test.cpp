// The mech's AI: transitions by sight and distance, the victim search, destinations and hardening.
#include "tests/core/creatures/MechFixture.h"
#include "TestActors.h"
#include "core/actors/event.h"
#include "core/game/game.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using M = CMech;
// The one step handed to every timed call. At about 0.033 a timer set to 0 is due in the call
// under test, and one set to 3 or 5 is still running after it.
constexpr float kFrame = 1.0f / 30.0f;

// Bearings and forced scans shared by the tests below; actors, the console, sounds and fired shots
// come from the fixture.
class MechAiTest : public MechFixture {
protected:
    // A point at the yaw (degrees, 0 straight ahead, positive toward +x) and distance from the mech.
    static CVector atYaw(const CMech& m, const float degrees, const float distance, const float height = 0.0f) {
        // Sine goes to x and cosine to z because yaw 0 lies along +z. From a mech at z 30, yaw 180
        // and distance 20 give z 10. The mech's own yaw is not added, so the bearing holds only
        // for a mech facing +z.
        const float a = degrees * kPi / 180.0f;
        return m.position + CVector{std::sin(a) * distance, height, std::cos(a) * distance};
    }
    // A scan now: the re-scan timer run out.
    static int32_t scan(CMech& m) {
        // Without this a second scan in the same test could be put off by the timer. The result is
        // the sight: 1 seen, 2 kept but unseen, 0 nobody.
        m.victimScanTimer = 0.0f;
        return m.lookForVictim(kFrame);
    }
};

// ---------------------------------------------------------------------------------------------
// Goals

TEST_F(MechAiTest, TransitionsFollowSightAndDistance) {
    // One row of the transition table: the goal and sight before the call, whether the mech holds
    // a victim, how far ahead the body stands, and the goal expected back.
    struct Case {
        int32_t from;
        int32_t sight;
        bool victim;
        float distance;
        int32_t to;
    };
    // With a victim in sight, goal 6 holds at 150 and becomes 8 at 99 and at 11, while 8 becomes 9
    // at both 100 and 10. Losing sight sends 6 and 8 to 3. Goals 0, 7 and 12 stay put even with a
    // victim in sight.
    const Case cases[] = {
        {6, 1, true, 150.0f, 6},  {6, 1, true, 99.0f, 8},  {8, 1, true, 100.0f, 9}, {8, 1, true, 10.0f, 9},
        {6, 1, true, 11.0f, 8},   {6, 2, true, 50.0f, 1},  {8, 0, true, 50.0f, 3},  {6, 0, false, 50.0f, 3},
        {3, 1, true, 50.0f, 6},   {3, 2, true, 50.0f, 1},  {3, 0, false, 0.0f, 3},  {1, 1, true, 50.0f, 6},
        {1, 2, true, 50.0f, 1},   {5, 1, true, 50.0f, 6},  {5, 0, false, 0.0f, 5},  {4, 1, true, 50.0f, 6},
        {18, 2, true, 50.0f, 6},  {20, 0, true, 50.0f, 8}, {20, 0, false, 0.0f, 3}, {0, 1, true, 50.0f, 0},
        {7, 1, true, 50.0f, 7},   {14, 1, true, 50.0f, 3}, {9, 0, false, 0.0f, 9},  {12, 1, true, 50.0f, 12},
    };
    // One mech runs through all the rows, so the loop has to rewrite goal, victim, sight and
    // destination each time, or a row would start from what the last one left.
    CMech& m = mech(CVector{5.0f, 0.0f, 5.0f});
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " sight " << k.sight << " at " << k.distance);
        TestVictim& v = victim(CVector{5.0f, 0.0f, 5.0f + k.distance});
        m.goal = k.from;
        // The body stands there in every row; rows without a victim withhold only the pointer.
        m.victimInfo.victim = k.victim ? &v : nullptr;
        m.victimInfo.sightState = k.sight;
        m.destination = nonePoint();
        // Emptied for each row, so that a message found below was printed by this call.
        gConsole->clear();
        EXPECT_EQ(m.chooseState(kFrame), k.to);
        // Only the row from 6 with no victim gets here: it must complain on the console and still
        // fall back to 3.
        if ((k.from == 6 || k.from == 8) && !k.victim) {
            EXPECT_NE(consoleText().find("is chasing, but he's got no victimInfo.victim!"), std::string::npos);
        }
    }
}

TEST_F(MechAiTest, ItSearchesOnlyWhileTheHeroineIsWithinItsGuardDistance) {
    CMech& m = mech(CVector{5.0f, 0.0f, 5.0f});
    TestVictim& her = victim(CVector{5.0f, 0.0f, 450.0f}, true);
    m.goal = kGoalRelaxed;
    // A marker: a scan that ran would replace it. The timer below is already at 0, so only the
    // distance can hold the scan back.
    m.victimInfo.sightState = 2;
    m.victimScanTimer = 0.0f;
    m.chooseState(kFrame);
    EXPECT_EQ(m.victimInfo.sightState, 2) << "kept while she is 445 away";
    EXPECT_EQ(m.victimScanTimer, 0.0f) << "no scan ran";
    her.position = CVector{5.0f, 0.0f, 25.0f};
    // The position was written directly, so the box and the world link are renewed by hand before
    // the mech looks again, now from 20 away.
    her.updateBoundingBox();
    her.linkIntoWorld();
    m.chooseState(kFrame);
    EXPECT_EQ(m.victimInfo.sightState, 1);
    EXPECT_EQ(m.victimInfo.victim, &her);
}

// Choosing a state also hands the mech's victim to its allies. Each of the three refused here
// differs from the free one in a single respect: it is dying, has a victim of its own, or is under
// a script's order to have none.
TEST_F(MechAiTest, TheVictimGoesToFreeLivingAlliesOnly) {
    CMech& m = mech(CVector{5.0f, 0.0f, 5.0f});
    TestVictim& v = victim(CVector{5.0f, 0.0f, 40.0f});
    TestStalker& free = stalker(CVector{50.0f, 0.0f, 5.0f});
    TestStalker& dying = stalker(CVector{50.0f, 0.0f, 15.0f});
    dying.dying = 1;
    TestStalker& busy = stalker(CVector{50.0f, 0.0f, 25.0f});
    TestVictim& other = victim(CVector{60.0f, 0.0f, 60.0f});
    busy.victimInfo.victim = &other;
    TestStalker& scripted = stalker(CVector{50.0f, 0.0f, 35.0f});
    scripted.scriptVictim = kNoVictim;
    m.allies[0] = &free;
    m.allies[1] = &dying;
    m.allies[2] = &busy;
    m.allies[3] = &scripted;
    m.goal = kGoalChase;
    m.victimInfo.victim = &v;
    m.victimInfo.sightState = 1;
    m.chooseState(kFrame);
    EXPECT_EQ(free.victimInfo.victim, &v);
    // The ally is told of the victim rather than seeing it, so it starts at 2 although the mech
    // itself has sight 1.
    EXPECT_EQ(free.victimInfo.sightState, 2);
    EXPECT_EQ(dying.victimInfo.victim, nullptr);
    EXPECT_EQ(busy.victimInfo.victim, &other);
    EXPECT_EQ(scripted.victimInfo.victim, nullptr);
    // Worked out by chooseState itself, as the test never sets it: 40 less 5.
    EXPECT_FLOAT_EQ(m.victimInfo.distance, 35.0f);
}

TEST_F(MechAiTest, DestinationsStandToFireWithinRangeAndChaseBeyond) {
    CMech& m = mech(CVector{5.0f, 0.0f, 5.0f});
    TestVictim& v = victim(CVector{5.0f, 0.0f, 55.0f});
    m.victimInfo.victim = &v;
    // Set by hand because chooseDestination is called without chooseState, which would have
    // refreshed it.
    m.victimInfo.distance = 50.0f;
    m.goal = kGoalAttack;
    m.weaponReady = 1;
    CVector d = m.chooseDestination();
    EXPECT_FLOAT_EQ(d.z, m.position.z) << "stands and fires";
    m.weaponReady = 0;
    d = m.chooseDestination();
    EXPECT_FLOAT_EQ(d.z, v.position.z) << "closes in while nothing can fire";
    m.weaponReady = 1;
    // Only the stored distance grows; the body is still 50 away. The goal changes with it, and a
    // ready weapon no longer keeps the mech standing.
    m.victimInfo.distance = 150.0f;
    m.goal = kGoalChase;
    d = m.chooseDestination();
    EXPECT_FLOAT_EQ(d.z, v.position.z);
    m.goal = kGoalRelaxed;
    d = m.chooseDestination();
    EXPECT_FLOAT_EQ(d.x, m.position.x);
    m.goal = 14;
    m.searchPoint = CVector{1.0f, 2.0f, 3.0f};
    EXPECT_FLOAT_EQ(m.chooseDestination().z, 3.0f) << "back where it started evading";
    m.goal = kGoalSearchArea;
    // With the timer run out, chooseDestination changes the goal as a side effect. That is what is
    // checked, so the returned point is dropped.
    m.searchAreaTimer = 0.0f;
    m.chooseDestination();
    EXPECT_EQ(m.goal, kGoalRelaxed);
    m.goal = kGoalSearch;
    m.alertInfo.heardState = 2;
    // A search needs a place to go. With no last known position the mech gives up and relaxes,
    // even though it has heard something.
    m.victimInfo.lastKnownPosition = nonePoint();
    m.chooseDestination();
    EXPECT_EQ(m.goal, kGoalRelaxed) << "nothing to search for";
}

// ---------------------------------------------------------------------------------------------
// The victim search

TEST_F(MechAiTest, CaptureEmptiesTheAiMechsSearchWhileADrivenMechKeepsAiming) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    TestVictim& v = victim(CVector{10.0f, 0.0f, 25.0f});
    ASSERT_EQ(scan(m), 1);
    ASSERT_EQ(m.victimInfo.victim, &v);
    // Nothing moves between the scans, so the flag alone accounts for the lost victim. It stays
    // set for the driven scan below.
    gEventList->setGameFlag("Capture", true);
    EXPECT_EQ(scan(m), 0);
    EXPECT_EQ(m.victimInfo.victim, nullptr);
    drive(m);
    EXPECT_EQ(scan(m), 1);
    EXPECT_EQ(m.victimInfo.victim, &v);
}

TEST_F(MechAiTest, AHardenedMechAlwaysHuntsTheHeroineUnlessTheScriptSaysNoVictim) {
    CMech& m = mech(CVector{32.0f, 0.0f, 8.0f});
    // Mode 1 is the hardened mech. It picks the heroine at 42 units and out of sight, although
    // another candidate stands nearer.
    m.mechMode = 1;
    TestVictim& other = victim(CVector{10.0f, 0.0f, 20.0f});
    TestVictim& her = victim(CVector{32.0f, 0.0f, 50.0f}, true);
    EXPECT_EQ(scan(m), 2) << "behind the wall: kept but unseen";
    EXPECT_EQ(m.victimInfo.victim, &her);
    her.position = CVector{32.0f, 0.0f, 25.0f};
    EXPECT_EQ(scan(m), 1);
    // The order to have no victim outranks the hunt: the scan returns 0 and also clears the victim
    // already held.
    m.scriptVictim = kNoVictim;
    EXPECT_EQ(scan(m), 0);
    EXPECT_EQ(m.victimInfo.victim, nullptr);
    m.scriptVictim = &other;
    EXPECT_EQ(scan(m), 1);
    EXPECT_EQ(m.victimInfo.victim, &her) << "a script victim does not turn it from her";
    // Driving reverses the priority while the mode is still 1: the script's victim now comes
    // before the heroine.
    drive(m);
    EXPECT_EQ(scan(m), 1);
    EXPECT_EQ(m.victimInfo.victim, &other) << "driven, it takes the script's victim";
}

TEST_F(MechAiTest, ACandidateBehindIsNeverPickedAndOnlyMarksAThreat) {
    CMech& m = mech(CVector{10.0f, 0.0f, 30.0f});
    victim(atYaw(m, 180.0f, 20.0f));
    EXPECT_EQ(scan(m), 0);
    EXPECT_EQ(m.victimInfo.victim, nullptr);
    EXPECT_EQ(m.threatBehind, 1);
    // A current yaw different from 0, so that a held torso can be told from one sent back to the
    // middle: the target must copy it.
    m.torsoYaw = 0.4f;
    m.updateTorsoTarget();
    EXPECT_FLOAT_EQ(m.torsoTargetYaw, 0.4f) << "the torso holds while a threat is behind";
    // The candidate behind has not moved, yet the threat mark must be gone once a victim in front
    // is found.
    TestVictim& front = victim(atYaw(m, 10.0f, 20.0f));
    EXPECT_EQ(scan(m), 1);
    EXPECT_EQ(m.victimInfo.victim, &front);
    EXPECT_EQ(m.threatBehind, 0);
    m.victimInfo.sightState = 1;
    m.updateTorsoTarget();
    EXPECT_NEAR(m.torsoTargetYaw, 10.0f * kPi / 180.0f, 1e-3f) << "the torso turns to the victim";
}

TEST_F(MechAiTest, SectorsAndBandsClassifyCandidates) {
    CMech& m = mech(CVector{32.0f, 0.0f, 5.0f});
    struct Sector {
        float yaw;
        int32_t scan;
    };
    // The front sector ends between 27 and 28 degrees and the side sectors between 89 and 91. Side
    // 2 is the negative yaw, side 3 the positive, and 0 means behind.
    const Sector sectors[] = {{0.0f, 1}, {27.0f, 1}, {-28.0f, 2}, {28.0f, 3}, {89.0f, 3}, {-89.0f, 2},
                              {91.0f, 0}, {180.0f, 0}};
    for (const Sector& s : sectors) {
        EXPECT_EQ(m.scanSector(atYaw(m, s.yaw, 20.0f)), s.scan) << s.yaw;
    }
    struct Adjacent {
        float victimYaw;
        float otherYaw;
        bool adjacent;
    };
    // The rows fit an angle measured the short way round: up to 91 degrees apart is adjacent, 100
    // and more is not. By subtraction -170 and 100 are 270 apart, but only 90 across the back.
    const Adjacent pairs[] = {{0.0f, 44.0f, true},   {0.0f, 60.0f, true},     {0.0f, 100.0f, false},
                              {60.0f, 120.0f, true}, {60.0f, 170.0f, false},  {120.0f, 170.0f, true},
                              {170.0f, 10.0f, false}, {-170.0f, 100.0f, true}, {45.0f, -46.0f, true}};
    for (const Adjacent& p : pairs) {
        TestVictim& a = victim(atYaw(m, p.victimYaw, 20.0f));
        TestVictim& b = victim(atYaw(m, p.otherYaw, 20.0f));
        EXPECT_EQ(m.sectorsAdjacent(&a, &b), p.adjacent) << p.victimYaw << " and " << p.otherYaw;
    }
    // Bands by the candidate's height above the mech: level, on a ledge above, in a pit below.
    m.candidateCount = 0;
    // A candidate's place and the band it is tried against, with the band's limits in degrees.
    struct Band {
        float height;
        float distance;
        float upper;
        float lower;
        bool accepted;
    };
    // Height over distance gives the angle: 40 at 30 is about 53 degrees, outside the level band
    // but inside 30 to 90, and -60 at 30 is about -63. At distance 0 the rows pin the outcome
    // directly: 10 below is accepted, 5 above is refused.
    const Band bands[] = {{0.0f, 30.0f, 30.0f, -30.0f, true},   {40.0f, 30.0f, 30.0f, -30.0f, false},
                          {40.0f, 30.0f, 90.0f, 30.0f, true},   {-60.0f, 30.0f, -30.0f, -90.0f, true},
                          {-60.0f, 30.0f, 30.0f, -30.0f, false}, {-10.0f, 0.0f, 30.0f, -30.0f, true},
                          {5.0f, 0.0f, 30.0f, -30.0f, false}};
    for (const Band& b : bands) {
        SCOPED_TRACE(testing::Message() << b.height << " at " << b.distance);
        TestVictim& c = victim(m.position + CVector{0.0f, b.height, b.distance});
        // The list is filled by hand with actor, distance and sector, so the band test runs
        // without a scan. The count must agree, since an index beyond it is refused.
        m.candidates[0] = {&c, b.distance, 1};
        m.candidateCount = 1;
        // Starts at -1 so that a written score of 0, as in the accepted row at distance 0, differs
        // from one left untouched.
        float score = -1.0f;
        const float rad = kPi / 180.0f;
        EXPECT_EQ(m.elevationBandTest(0, b.upper * rad, b.lower * rad, 1, &score), b.accepted);
        if (b.accepted) {
            EXPECT_FLOAT_EQ(score, b.distance) << "liking 0 plus distance";
        }
    }
    // Sector 3 does not match the sector 1 asked for. The null score pointer shows that a caller
    // need not want the score.
    m.candidates[0].sector = 3;
    EXPECT_FALSE(m.elevationBandTest(0, 0.5f, -0.5f, 1, nullptr));
    m.candidates[0].sector = 0;
    // Cleared first, so the 1 expected below can only come from the band test meeting a candidate
    // in sector 0.
    m.threatBehind = 0;
    EXPECT_FALSE(m.elevationBandTest(0, 0.5f, -0.5f, 4, nullptr));
    EXPECT_EQ(m.threatBehind, 1);
    EXPECT_FALSE(m.elevationBandTest(5, 0.5f, -0.5f, 1, nullptr)) << "no such candidate";
}

TEST_F(MechAiTest, ASecondTargetNextToTheVictimIsKeptAndLetGoWhenRemoved) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    TestVictim& v = victim(atYaw(m, 0.0f, 20.0f));
    // Built here and handed over to the fixture, whose actor list then owns it, so the test can
    // destroy it by erasing its entry.
    auto made = std::make_unique<TestVictim>();
    made->setPositionAndOrientation(atYaw(m, 30.0f, 25.0f), CVector{0.0f, 0.0f, 0.0f});
    made->updateBoundingBox();
    TestVictim& second = place(std::move(made));
    ASSERT_EQ(scan(m), 1);
    EXPECT_EQ(m.victimInfo.victim, &v) << "the nearer";
    // At 30 degrees it falls in side sector 3, next to the victim's front sector.
    EXPECT_EQ(m.secondary(), &second);
    for (auto it = actors.begin(); it != actors.end(); ++it) {
        if (it->get() == &second) {
            // Erasing destroys the actor, so neither the iterator nor the reference may be used
            // afterwards; hence the immediate break.
            actors.erase(it);
            break;
        }
    }
    EXPECT_EQ(m.secondary(), nullptr) << "no dangling pointer";
    m.victimInfo.sightState = 1;
    m.updateTorsoTarget();
    // With the second target gone the torso aims at the victim alone, straight ahead.
    EXPECT_NEAR(m.torsoTargetYaw, 0.0f, 1e-3f);
}

TEST_F(MechAiTest, MechsAreFavouredAndTheAbandonedVictimScoresWorse) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    TestVictim& near = victim(atYaw(m, 0.0f, 20.0f));
    CMech& enemyMech = mech(atYaw(m, 10.0f, 60.0f), 0.0f, "Enemy");
    enemyMech.aiInControl = 0;
    // Pins the liking the choice below depends on.
    ASSERT_EQ(m.dispositionToward(&enemyMech), -100);
    // The lower score wins. The mech's 60 less 200 is -140 even before its liking of -100, against
    // a distance of 20 for the nearer candidate.
    ASSERT_EQ(scan(m), 1);
    EXPECT_EQ(m.victimInfo.victim, &enemyMech) << "a driven mech, 200 better";
    (void)near;
}

// ---------------------------------------------------------------------------------------------
// The states' work

TEST_F(MechAiTest, WalkingFeetKickWhatTheyTouchOncePerSerial) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    CVector foot;
    m.motion.getBoneOrigin(foot, m.classBone[M::kBoneLFoot]);
    // The bone's origin is relative to the mech, so adding the position puts the victim right on
    // the left foot.
    TestVictim& v = victim(m.position + foot);
    m.kickTouch(M::kStateWalk);
    ASSERT_EQ(v.blows.size(), 1u);
    EXPECT_EQ(v.blows[0].damageType, 110);
    // The amount is checked as a range, the type and the source exactly.
    EXPECT_GE(v.blows[0].amount, 120.0f);
    EXPECT_LE(v.blows[0].amount, 150.0f);
    EXPECT_EQ(v.blows[0].source, &m);
    EXPECT_EQ(playedCount("kick1.wav @ 3"), 1);
    // The same serial again: the victim is still touching the foot but must not be struck twice.
    m.kickTouch(M::kStateWalk);
    EXPECT_EQ(v.blows.size(), 1u) << "the serial is never renewed";
    m.kickTouch(M::kStateStand);
    EXPECT_EQ(v.blows.size(), 1u);
}

TEST_F(MechAiTest, AiFramesPressTheWeaponsItCanAimAndEvadeWhenNoneCan) {
    loadHall();
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    TestVictim& v = victim(CVector{10.0f, 0.0f, 45.0f}, true);
    m.goal = kGoalAttack;
    m.victimInfo.victim = &v;
    m.victimInfo.sightState = 1;
    // Keeps a scan from running in these frames, so the victim and sight set above stay as given.
    m.victimScanTimer = 5.0f;
    // One frame in the standing state covers the whole chain: a weapon is found ready, its button
    // is pressed and a shot leaves.
    m.thinkInState(M::kStateStand, kFrame);
    EXPECT_EQ(m.goal, kGoalAttack);
    EXPECT_EQ(m.weaponReady, 1);
    EXPECT_EQ(m.controls.buttons[M::kButtonChaingun].state, 1);
    EXPECT_EQ(fire.bullets.size(), 1u) << "the rocket left at once";
    EXPECT_EQ(m.headLookOff, 1);
    // Every weapon out of reach: it goes evading.
    cut(m, M::kPartLForearm);
    // With the forearm cut off and both of these reloading for 3 seconds, nothing is left to fire.
    m.weapons[M::kChaingun].reloadTimer = 3.0f;
    m.weapons[M::kRocketPod].reloadTimer = 3.0f;
    m.thinkInState(M::kStateStand, kFrame);
    EXPECT_EQ(m.weaponReady, 0);
    // Only leaving the attack is required; the goal it takes instead is left open.
    EXPECT_NE(m.goal, kGoalAttack);
}

TEST_F(MechAiTest, HitReactionsAndDeathsDoTheirStatesWork) {
    CMech& m = mech();
    sounds.keepPlaying = true;
    // Values other than 0, so the hit state is seen to wipe both the turn and the waiting request.
    m.yawDelta = 0.3f;
    m.pendingRequest = 5;
    m.thinkInState(M::kStateHit, kFrame);
    EXPECT_EQ(m.yawDelta, 0.0f);
    EXPECT_EQ(m.pendingRequest, 0);
    TestVictim& v = victim(CVector{32.0f, 0.0f, 20.0f});
    m.victimInfo.victim = &v;
    m.secondaryTarget = &v;
    // An invented handle that makes it visible whether a state keeps or clears the sound.
    m.sounds[M::kSoundEngineOff] = 77;
    m.thinkInState(M::kStateDyingFall, kFrame);
    // The second frame in the same state must not set off another blast: one of size 20 is
    // expected in all.
    m.thinkInState(M::kStateDyingFall, kFrame);
    EXPECT_EQ(m.victimInfo.victim, nullptr);
    EXPECT_EQ(m.secondary(), nullptr);
    EXPECT_EQ(fire.blastsOfSize(20.0f), 1);
    EXPECT_EQ(m.sounds[M::kSoundEngineOff], 77) << "the engine-off sound plays on while dying";
    m.thinkInState(M::kStateDeadA, kFrame);
    // Once dead, every handle is cleared, including the engine-off sound that dying had spared.
    for (const int32_t handle : m.sounds) {
        EXPECT_EQ(handle, 0);
    }
}

TEST_F(MechAiTest, AWreckedMechStandingStillFallsInsteadOfWalkingOn) {
    loadHall();
    CMech& m = mech(CVector{32.0f, 0.0f, 10.0f});
    // The heroine 80 ahead and the chase goal give the mech every reason to walk, which is what
    // must not win over the fall.
    victim(CVector{32.0f, 0.0f, 90.0f}, true);
    m.goal = kGoalChase;
    // Set directly, with no blow struck, so process itself has to notice the empty hit points.
    m.hitPoints = 0.0f;
    m.process(kFrame);
    EXPECT_EQ(m.motion.desiredState, M::kStateDyingFall) << "no walk asked for over the fall";
    // The fall is only asked for in the first frame; a few more let the motion reach it before the
    // death state is read.
    for (int32_t frame = 0; frame < 5; ++frame) {
        m.process(kFrame);
    }
    EXPECT_NE(m.deathState(), 0);
}

TEST_F(MechAiTest, AnAllyRemovedFromTheWorldIsPassedOver) {
    CMech& m = mech(CVector{10.0f, 0.0f, 5.0f});
    TestVictim& v = victim(CVector{10.0f, 0.0f, 40.0f});
    // About 2.8 from the victim, so it counts as near that point while it exists.
    TestStalker& ally = stalker(CVector{12.0f, 0.0f, 42.0f});
    m.allies[0] = &ally;
    EXPECT_TRUE(m.alliesNearPoint(v.position));
    for (auto it = actors.begin(); it != actors.end(); ++it) {
        if (it->get() == &ally) {
            actors.erase(it);
            break;
        }
    }
    // The test never clears allies[0], so the mech itself must notice that the actor is gone.
    EXPECT_FALSE(m.alliesNearPoint(v.position));
    m.goal = kGoalChase;
    m.victimInfo.victim = &v;
    m.victimInfo.sightState = 1;
    // Goes through the allies with the removed one still entered, and must get past it to refresh
    // the distance: 40 less 5.
    m.chooseState(kFrame);
    EXPECT_FLOAT_EQ(m.victimInfo.distance, 35.0f);
}

}  // namespace
