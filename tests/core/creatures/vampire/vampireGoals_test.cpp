// The vampire's goals: frenzy, noticing, searching, shared victims and destinations by goal.
#include "VampireArena.h"
#include "core/characters/enemyNames.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {


// The point the distance from the vampire at (32, 0, 10) facing +z, the bearing to the right.
CVector ahead(const float distance, const float bearingDegrees = 0.0f, const float rise = 0.0f) {
    // Sine goes to x and cosine to z, so bearing 0 lies straight along +z. A distance of 20 at
    // bearing 0 gives (32, rise, 30); a distance of 10 at 90 degrees gives (42, rise, 10). The
    // rise is the height itself, not an offset.
    return CVector{32.0f + distance * std::sin(bearingDegrees * kDegreesToRadians), rise,
                   10.0f + distance * std::cos(bearingDegrees * kDegreesToRadians)};
}

// Adds nothing to the arena fixture. It gives these tests a suite name of their own, and
// GoogleTest builds a fresh fixture object for each TEST_F.
class VampireGoalsTest : public VampireArena {};

// ---------------------------------------------------------------------------------------------
// Goal choice

TEST_F(VampireGoalsTest, EachGoalFollowsItsRule) {
    // Where the destination lies when the goal is chosen: unset, at the vampire's own position
    // (arrived), or 30 ahead of it (still on the way).
    enum EDestination { kNone, kHere, kAway };
    struct SCase {
        const char* what;
        int32_t goal;
        // Written to victimInfo.sightState: 1 for a victim in sight, 2 for one lost from sight, 0
        // for none.
        int32_t sight;
        // A victim this far ahead (negative: none), at the bearing.
        float distance;
        // Degrees, as ahead() takes them; a negative value puts the victim on the -x side.
        float bearing;
        int32_t stance;
        EDestination destination;
        bool pattern;
        // Copied to holdPosFlag. When it is set, a search that sees nobody ends in kGoalRelaxed
        // instead of going on.
        int32_t hold;
        float cover;
        int32_t expected;
    };
    // Several rows sit close to a limit on purpose. A chase turns into an attack at 16.9 and 2
    // degrees, but not at 18, not at 3 degrees and not in stance 1. An attack holds at 16 and
    // falls back to a chase at exactly 17. Change a limit in the goal rules and these are the rows
    // to move with it.
    const SCase cases[] = {
        {"search: seen", kGoalSearch, 1, 30.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalChase},
        {"search: holding", kGoalSearch, 0, -1.0f, 0.0f, 2, kAway, false, 1, 0.0f, kGoalRelaxed},
        {"search: goes on", kGoalSearch, 0, -1.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalSearch},
        {"retreat: arrived", kGoalRetreat, 0, -1.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalRelaxed},
        {"retreat: on the way", kGoalRetreat, 0, -1.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalRetreat},
        {"retreat: nowhere", kGoalRetreat, 0, -1.0f, 0.0f, 2, kNone, false, 0, 0.0f, kGoalRetreat},
        {"relaxed: seen", kGoalRelaxed, 1, 30.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalChase},
        {"relaxed: lost", kGoalRelaxed, 2, 30.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalSearch},
        {"relaxed: a route", kGoalRelaxed, 0, -1.0f, 0.0f, 2, kHere, true, 0, 0.0f, kGoalPatrol},
        {"relaxed: idle", kGoalRelaxed, 0, -1.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalRelaxed},
        {"patrol: lost victim", kGoalPatrol, 2, 30.0f, 0.0f, 2, kAway, true, 0, 0.0f, kGoalChase},
        {"patrol: arrived", kGoalPatrol, 0, -1.0f, 0.0f, 2, kHere, true, 0, 0.0f, kGoalRelaxed},
        {"patrol: walking", kGoalPatrol, 0, -1.0f, 0.0f, 2, kAway, true, 0, 0.0f, kGoalPatrol},
        {"search area: seen", kGoalSearchArea, 1, 30.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalChase},
        {"search area: lost", kGoalSearchArea, 2, 30.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalSearchArea},
        {"chase: lost", kGoalChase, 2, 30.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalSearch},
        {"chase: gone", kGoalChase, 0, 30.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalRelaxed},
        {"chase: near, ahead", kGoalChase, 1, 16.9f, 2.0f, 2, kAway, false, 0, 0.0f, kGoalAttack},
        {"chase: near, crouched", kGoalChase, 1, 10.0f, 0.0f, 1, kAway, false, 0, 0.0f, kGoalChase},
        {"chase: near, 3 degrees off", kGoalChase, 1, 10.0f, 3.0f, 2, kAway, false, 0, 0.0f, kGoalChase},
        {"chase: far", kGoalChase, 1, 18.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalChase},
        {"attack: in reach", kGoalAttack, 1, 16.0f, -2.0f, 0, kAway, false, 0, 0.0f, kGoalAttack},
        {"attack: at 17", kGoalAttack, 1, 17.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalChase},
        {"attack: off to the side", kGoalAttack, 1, 8.0f, 10.0f, 2, kAway, false, 0, 0.0f, kGoalChase},
        {"attack: no victim", kGoalAttack, 0, -1.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalRelaxed},
        {"evading: arrived", kGoalEvading, 0, -1.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalRelaxed},
        {"evading: running", kGoalEvading, 0, -1.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalEvading},
        {"flee", kGoalFlee, 1, 30.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalFlee},
        {"assistance: seen", kGoalComeToAssistance, 1, 30.0f, 0.0f, 2, kAway, false, 0, 0.0f, kGoalChase},
        {"assistance: on the way", kGoalComeToAssistance, 2, 30.0f, 0.0f, 2, kAway, false, 0, 0.0f,
         kGoalComeToAssistance},
        {"assistance: arrived", kGoalComeToAssistance, 2, 30.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalSearchArea},
        {"cover: hiding", kGoalTakeCover, 0, -1.0f, 0.0f, 2, kHere, false, 0, 2.0f, kGoalTakeCover},
        {"cover: over", kGoalTakeCover, 0, -1.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalRelaxed},
        {"unevading", kGoalUnEvading, 0, -1.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalNone},
        {"none", kGoalNone, 0, -1.0f, 0.0f, 2, kHere, false, 0, 0.0f, kGoalNone},
    };
    for (const SCase& c : cases) {
        V& v = arenaVampire();
        // A negative distance leaves the vampire with no victim at all. That differs from "chase:
        // gone", which has a victim 30 ahead but a sight state of 0.
        if (c.distance >= 0.0f) {
            TestVictim& victim = victimAt(ahead(c.distance, c.bearing));
            hunt(v, victim);
            // Set after hunt(), so the row's sight state is the one chooseGoal() reads.
            v.victimInfo.sightState = c.sight;
        }
        v.goal = c.goal;
        v.stance = c.stance;
        // kAway resolves to (32, 0, 40), well short of arrival; kHere makes the destination equal
        // the position, which counts as arrived.
        v.destination = c.destination == kNone ? nonePoint() : (c.destination == kHere ? v.position : ahead(30.0f));
        if (c.pattern) {
            std::snprintf(v.patrolNamePattern, sizeof(v.patrolNamePattern), "vp*");
        }
        v.holdPosFlag = c.hold;
        v.coverTimer = c.cover;
        // Kind 2 is the quiet one here. Kind 1 would start a search and kind 0 with an actor would
        // call the vampire to help, and either would override the rule under test.
        v.alertInfo.heardState = 2;
        // Remembered before the call because arriving from a retreat raises courage by 0.2, while
        // the other rows must leave it as it was.
        const float courage = v.courage;
        // Any non-null actor will do as a marker. The check further down needs it to tell an alarm
        // that was cleared from one that was never set.
        v.alertInfo.actor = &v;
        EXPECT_EQ(v.chooseGoal(0.1f), c.expected) << c.what;
        // A victim in sight has its distance measured anew by chooseGoal(). The tolerance covers
        // the rounding of placing it by sine and cosine and taking the length back.
        if (c.distance >= 0.0f && c.sight == 1) {
            EXPECT_NEAR(v.victimInfo.distance, c.distance, 1e-3f) << c.what << ": the seen victim is measured";
        }
        // The row began with the destination at the vampire's feet. Were it left there, the new
        // patrol would count as arrived at once.
        if (c.goal == kGoalRelaxed && c.expected == kGoalPatrol) {
            EXPECT_FALSE(isSetPoint(v.destination)) << "a patrol starts without a point";
        }
        // Wrapping the literal in std::string compares the text; comparing two const char pointers
        // would compare addresses.
        EXPECT_FLOAT_EQ(v.courage, courage + (c.what == std::string("retreat: arrived") ? 0.2f : 0.0f)) << c.what;
        // Holds for the two rows that leave the goal, "seen" and "arrived". While the vampire is
        // still on the way the actor is not checked.
        if (c.goal == kGoalComeToAssistance && c.expected != kGoalComeToAssistance) {
            EXPECT_EQ(v.alertInfo.actor, nullptr) << c.what << ": the alarm is over";
        }
        // Empties the arena so that the next row meets no vampire or victim from this one. Do not
        // use v beyond this point.
        actors.clear();
    }
}

// The goal is forced to a chase without a call to hunt(), a combination the goal rules have to
// survive by reporting it and falling back to kGoalRelaxed.
TEST_F(VampireGoalsTest, ChasingWithoutAVictimSaysSoAndRelaxes) {
    V& v = arenaVampire();
    v.goal = kGoalChase;
    EXPECT_EQ(v.chooseGoal(0.1f), kGoalRelaxed);
    // Searches for the message inside the console text, so other output before or after it does
    // not matter.
    EXPECT_NE(consoleText().find("Vampire is chasing, but he's got no victimInfo.victim!"), std::string::npos)
        << consoleText();
}

TEST_F(VampireGoalsTest, RageAboveTenStartsAFrenzyOfTenToTwentySeconds) {
    struct SCase {
        float rage;
        float timer;
        bool starts;
    };
    // The limit is strict: a rage of 10.5 starts a frenzy and exactly 10.0 does not. In the third
    // row the rage of 30 would be enough, but a timer still at 4 blocks a new start.
    for (const SCase c : {SCase{10.5f, 0.0f, true}, SCase{10.0f, 0.0f, false}, SCase{30.0f, 4.0f, false}}) {
        V& v = arenaVampire();
        v.rageMeter = c.rage;
        v.frenzyTimer = c.timer;
        v.chooseGoal(0.1f);
        EXPECT_EQ(v.frenzied, c.starts ? 1 : 0) << c.rage << " " << c.timer;
        if (c.starts) {
            // The test does not fix the length, so it can check just the range, both ends
            // included.
            EXPECT_GE(v.frenzyTimer, 10.0f);
            EXPECT_LE(v.frenzyTimer, 20.0f);
        } else {
            // This also shows that chooseGoal() does not count the timer down by the 0.1 it is
            // passed: 4.0 must come out as 4.0.
            EXPECT_FLOAT_EQ(v.frenzyTimer, c.timer) << "a running frenzy is not restarted";
        }
    }
}

TEST_F(VampireGoalsTest, ADormantVampireNoticesTheHeroineOnlyWithinForty) {
    struct SCase {
        bool dormant;
        float guard;
        float distance;
        int32_t sight;
    };
    // At 45 the heroine is well inside the guard distance of 100, so dormancy alone keeps her
    // unnoticed in the first row; awake, the same distance is enough. The last row shows the guard
    // distance limiting an awake vampire too: 38 is beyond 30.
    const SCase cases[] = {
        {true, 100.0f, 45.0f, 0}, {true, 100.0f, 38.0f, 1}, {false, 100.0f, 45.0f, 1}, {false, 30.0f, 38.0f, 0}};
    for (const SCase& c : cases) {
        V& v = arenaVampire({32.0f, 0.0f, 2.0f});
        v.guardDistance = c.guard;
        v.perception = 1.0f;
        v.awareness = 1.0f;
        if (c.dormant) {
            // State 22 is the dormant one; the steering test passes the same number to steer().
            putInState(v, 22);
        }
        victimAt({32.0f, 0.0f, 2.0f + c.distance}, true);
        v.chooseGoal(0.1f);
        EXPECT_EQ(v.victimInfo.sightState, c.sight) << c.dormant << " " << c.distance;
        // Dormancy halves the perception from 1.0 to 0.5, whether or not the heroine was noticed.
        EXPECT_FLOAT_EQ(v.perception, c.dormant ? 0.5f : 1.0f);
        actors.clear();
        // The hero table is global and is not emptied along with the actors. Without this reset
        // the next case would start with the heroine of the previous one still entered.
        gHeroes[0] = nullptr;
        gNumHeroes = 0;
    }
}

TEST_F(VampireGoalsTest, AlarmsOfAlliesAndUnseenHitsStartASearch) {
    // Heard something: search.
    V& heard = arenaVampire();
    heard.alertInfo.heardState = 1;
    // A patrol in progress, so that the check for -1 can show the alert drops the vampire's place
    // on its route.
    heard.currentPatrolPointIndex = 2;
    EXPECT_EQ(heard.chooseGoal(0.1f), kGoalSearch);
    EXPECT_EQ(heard.victimInfo.sightState, 2);
    EXPECT_EQ(heard.currentPatrolPointIndex, -1);
    // The count covers the whole test rather than one vampire, which is why the later checks
    // expect 2 and then still 2.
    EXPECT_EQ(playedCount("vampire-alert-a-01"), 1);

    // Called to help: the ally's alarm actor becomes the victim.
    TestVictim& foe = victimAt({50.0f, 0.0f, 40.0f});
    V& called = arenaVampire({20.0f, 0.0f, 10.0f});
    // Kind 0 together with an actor is the call for help; kind 1 above needs no actor.
    called.alertInfo.heardState = 0;
    called.alertInfo.actor = &foe;
    EXPECT_EQ(called.chooseGoal(0.1f), kGoalComeToAssistance);
    EXPECT_EQ(called.victimInfo.victim, &foe);
    EXPECT_EQ(called.victimInfo.sightState, 2);
    EXPECT_EQ(playedCount("vampire-alert-a-01"), 2);

    // Without a head nothing is said; a retreating vampire does not answer.
    V& headless = arenaVampire({10.0f, 0.0f, 10.0f});
    // Hiding the head slot silences the alert but not the reaction: the search still starts.
    headless.showSlot(V::kPartHead, false);
    headless.alertInfo.heardState = 1;
    EXPECT_EQ(headless.chooseGoal(0.1f), kGoalSearch);
    EXPECT_EQ(playedCount("vampire-alert-a-01"), 2);
    V& retreating = arenaVampire({50.0f, 0.0f, 10.0f});
    retreating.goal = kGoalRetreat;
    retreating.alertInfo.heardState = 1;
    // Both triggers are set at once, the noise and the hit, and a retreat must ignore the two of
    // them.
    retreating.recentlyHit = 1;
    // With no destination the retreat cannot count as arrived, which would turn it into
    // kGoalRelaxed and hide the result.
    retreating.destination = nonePoint();
    EXPECT_EQ(retreating.chooseGoal(0.1f), kGoalRetreat);

    // Hit by something unseen: a search, answered once.
    V& hit = arenaVampire({32.0f, 0.0f, 30.0f});
    hit.goal = kGoalSearchArea;
    hit.recentlyHit = 1;
    EXPECT_EQ(hit.chooseGoal(0.1f), kGoalSearch);
    EXPECT_EQ(hit.recentlyHit, 0);
    // The second call starts from the same goal as the first. If the hit flag were still set, it
    // would answer kGoalSearch again.
    hit.goal = kGoalSearchArea;
    EXPECT_EQ(hit.chooseGoal(0.1f), kGoalSearchArea) << "the hit does not restart the search every frame";
}

TEST_F(VampireGoalsTest, ASeenVictimIsSharedAndAFeedingAllyAnswered) {
    V& v = arenaVampire();
    TestVictim& victim = victimAt(ahead(20.0f));
    // At (36, 14) this ally stands about 5.7 from the vampire and has no victim of its own yet.
    V& ally = arenaVampire({36.0f, 0.0f, 14.0f});
    V& feeding = arenaVampire({28.0f, 0.0f, 14.0f});
    // State 103 is the feeding one, which draws the spoken response checked below.
    putInState(feeding, 103);
    v.allies[0] = &ally;
    v.allies[1] = &feeding;
    // Only v is given the victim. The ally's pointer can therefore have come from nowhere but
    // chooseGoal() sharing it.
    hunt(v, victim);
    v.goal = kGoalRelaxed;
    EXPECT_EQ(v.chooseGoal(0.1f), kGoalChase);
    EXPECT_EQ(ally.victimInfo.victim, &victim) << "handed to the ally near by";
    EXPECT_EQ(playedCount("vampire-feedresponse-a-01"), 1);
}

TEST_F(VampireGoalsTest, AVictimMadeDormantOrRemovedIsDropped) {
    V& v = arenaVampire();
    TestVictim& victim = victimAt(ahead(30.0f));
    hunt(v, victim);
    v.goal = kGoalChase;
    // The victim object still exists here; a create status of 0 is enough for it to be dropped,
    // and the sight state goes back to 0 with it.
    victim.createStatus = 0;
    EXPECT_EQ(v.chooseGoal(0.1f), kGoalRelaxed);
    EXPECT_EQ(v.victimInfo.victim, nullptr);
    EXPECT_EQ(v.victimInfo.sightState, 0);

    // Removed between frames: neither the leap nor the blows reach for it.
    V& w = arenaVampire();
    // Held by a unique_ptr in the test and not placed through victimAt(), so that the test decides
    // when the object is destroyed.
    auto gone = std::make_unique<TestVictim>();
    gone->setPositionAndOrientation(ahead(20.0f), CVector{0.0f, 0.0f, 0.0f});
    hunt(w, *gone);
    // Keeps the address for the second half of the test. It is put back into victimInfo and must
    // not be dereferenced here.
    CCharacter* const stale = gone.get();
    gone.reset();
    EXPECT_FALSE(w.tryLeap());
    EXPECT_EQ(w.victimInfo.victim, nullptr);
    // A leap would have set stance 3, as the chaser's leap in the steering tests does.
    EXPECT_EQ(w.stance, 2);
    // tryLeap() has just cleared the pointer, so it is put back to make chooseAttack() meet the
    // removed victim by itself.
    w.victimInfo.victim = stale;
    EXPECT_FALSE(w.chooseAttack());
    EXPECT_EQ(w.victimInfo.victim, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Destinations

TEST_F(VampireGoalsTest, DestinationsByGoal) {
    // Says which of the vampire's own values the answer must equal. The switch in the loop turns
    // it into a point after the call, from the same case data.
    enum EExpect { kOwnPosition, kKept, kVictim, kAlertPoint, kLastKnown, kNamed, kNoneLeft };
    struct SCase {
        const char* what;
        int32_t goal;
        CVector at;
        bool victim;
        CVector destination;
        // Copied to alertInfo.heardState. Kind 1 sends a search to the alert point; with kind 2
        // the search goes to where the victim was last known to be.
        int32_t alertKind;
        float searchTimer;
        EExpect expect;
        // For kNamed: the point's x and z.
        float x;
        float z;
        // chooseDestination() can change the goal as well as return a point: a search of the area
        // whose timer has run out leaves kGoalRelaxed behind.
        int32_t goalAfter;
    };
    const CVector none = nonePoint();
    const CVector here = {30.0f, 0.0f, 10.0f};
    // The named points follow from the distances. Retreat goes from (30, 10) to (28, 36), about 26
    // away and inside 5 to 300. Evasion goes from (22, 12) to (12, 12), 10 away. Cover goes from
    // (28, 30) to (28, 36), 6 away and just beyond the lower limit of 5.
    const SCase cases[] = {
        {"relaxed", kGoalRelaxed, here, true, none, 2, 0.0f, kOwnPosition, 0, 0, kGoalRelaxed},
        {"flee", kGoalFlee, here, true, none, 2, 0.0f, kOwnPosition, 0, 0, kGoalFlee},
        {"unevading", kGoalUnEvading, here, true, none, 2, 0.0f, kOwnPosition, 0, 0, kGoalUnEvading},
        {"chase", kGoalChase, here, true, none, 2, 0.0f, kVictim, 0, 0, kGoalChase},
        {"attack without a victim", kGoalAttack, here, false, none, 2, 0.0f, kOwnPosition, 0, 0, kGoalAttack},
        {"assistance", kGoalComeToAssistance, here, false, none, 0, 0.0f, kAlertPoint, 0, 0, kGoalComeToAssistance},
        {"retreat keeps its point", kGoalRetreat, here, true, {4, 0, 4}, 2, 0.0f, kKept, 0, 0, kGoalRetreat},
        // Kind 2 between 5 and 300: the one such point.
        {"retreat", kGoalRetreat, here, true, none, 2, 0.0f, kNamed, 28, 36, kGoalRetreat},
        // Kind 1 between 5 and 30, not nearer the victim: vp1 is nearer than vp2.
        {"evading", kGoalEvading, {22, 0, 12}, false, none, 2, 0.0f, kNamed, 12, 12, kGoalEvading},
        {"evading keeps its point", kGoalEvading, here, false, {4, 0, 4}, 2, 0.0f, kKept, 0, 0, kGoalEvading},
        // Any ground point between 5 and 30: the nearest.
        {"cover", kGoalTakeCover, {28, 0, 30}, false, none, 2, 0.0f, kNamed, 28, 36, kGoalTakeCover},
        {"search area over", kGoalSearchArea, here, true, none, 2, 0.0f, kOwnPosition, 0, 0, kGoalRelaxed},
        {"search area walking", kGoalSearchArea, here, true, {4, 0, 4}, 2, 5.0f, kKept, 0, 0, kGoalSearchArea},
        {"search area: the victim near", kGoalSearchArea, here, true, here, 2, 2.0f, kVictim, 0, 0,
         kGoalSearchArea},
        {"search toward the alert", kGoalSearch, here, false, none, 1, 0.0f, kAlertPoint, 0, 0, kGoalSearch},
        {"search toward the last seen", kGoalSearch, here, true, none, 2, 0.0f, kLastKnown, 0, 0, kGoalSearch},
    };
    for (const SCase& c : cases) {
        V& v = arenaVampire(c.at);
        if (c.victim) {
            // Victim, last known position and alert point get different offsets, so no two answers
            // can be confused. For a vampire at (30, 10) they are (38, 22), (34, 30) and (20, 26).
            TestVictim& victim = victimAt({c.at.x + 8.0f, 0.0f, c.at.z + 12.0f});
            hunt(v, victim);
            v.victimInfo.lastKnownPosition = CVector{c.at.x + 4.0f, 0.0f, c.at.z + 20.0f};
        }
        v.goal = c.goal;
        v.destination = c.destination;
        v.alertInfo.heardState = c.alertKind;
        v.alertInfo.point = CVector{c.at.x - 10.0f, 0.0f, c.at.z + 16.0f};
        v.searchAreaTimer = c.searchTimer;
        // The start value that the search timer is held against. The walking row has 5 of 10 left
        // and the row with the victim near has 2 of 10.
        v.stateValue = 10.0f;
        const CVector got = v.chooseDestination();
        // The vampire's own position is the default answer, so kOwnPosition needs no assignment
        // below.
        CVector want = v.position;
        switch (c.expect) {
            case kOwnPosition:
                break;
            case kKept:
                want = c.destination;
                break;
            case kVictim:
                // A row that expects kVictim must also set victim to true, or this pointer is
                // null.
                want = v.victimInfo.victim->position;
                break;
            case kAlertPoint:
                want = v.alertInfo.point;
                break;
            case kLastKnown:
                want = v.victimInfo.lastKnownPosition;
                break;
            case kNamed:
                want = CVector{c.x, 0.0f, c.z};
                break;
            case kNoneLeft:
                want = nonePoint();
                break;
        }
        // Height is left out: x and z are enough to tell the candidate points apart.
        EXPECT_FLOAT_EQ(got.x, want.x) << c.what;
        EXPECT_FLOAT_EQ(got.z, want.z) << c.what;
        EXPECT_EQ(v.goal, c.goalAfter) << c.what;
        actors.clear();
    }
}

TEST_F(VampireGoalsTest, ASearchThatArrivesSearchesTheAreaForFiveToTenSeconds) {
    V& v = arenaVampire();
    v.goal = kGoalSearch;
    v.alertInfo.heardState = 1;
    // The alert point is where the vampire already stands, so the search arrives on its first
    // call.
    v.alertInfo.point = v.position;
    // A marker value. Starting to search the area must wipe the list of recent points, which the
    // check for 0 at the end shows.
    v.recentPoints[0] = CVector{1.0f, 2.0f, 3.0f};
    const CVector got = v.chooseDestination();
    EXPECT_FLOAT_EQ(got.x, v.position.x);
    EXPECT_EQ(v.goal, kGoalSearchArea);
    EXPECT_GE(v.searchAreaTimer, 5.0f);
    EXPECT_LE(v.searchAreaTimer, 10.0f);
    // The full length is copied to stateValue when the search of the area begins, so later calls
    // can compare the time left with it.
    EXPECT_FLOAT_EQ(v.stateValue, v.searchAreaTimer) << "the start value is kept";
    EXPECT_FLOAT_EQ(v.recentPoints[0].x, 0.0f);

    // A point no path reaches, or none at all: relaxed where it stands.
    for (const CVector& point : {CVector{28.0f, kLedgeHeight, 60.0f}, nonePoint()}) {
        V& w = arenaVampire();
        w.goal = kGoalSearch;
        w.alertInfo.heardState = 1;
        w.alertInfo.point = point;
        const CVector stay = w.chooseDestination();
        EXPECT_FLOAT_EQ(stay.z, w.position.z);
        EXPECT_EQ(w.goal, kGoalRelaxed);
    }
}

TEST_F(VampireGoalsTest, ASearchOfTheAreaWithNoPointLeftForgetsTheVictim) {
    // No navigation point carries the mask: none is found.
    V& v = arenaVampire({60.0f, 0.0f, 4.0f});
    // About 69 away from the vampire, much farther than the victim 14 away that a search of the
    // area walks to in the destination table.
    TestVictim& victim = victimAt({4.0f, 0.0f, 44.0f});
    hunt(v, victim);
    v.pathRequest.setCellMask(0x800);
    v.goal = kGoalSearchArea;
    v.searchAreaTimer = 8.0f;
    v.stateValue = 10.0f;
    // The destination equals the position, so the vampire has arrived and needs a new point, which
    // the mask then denies it.
    v.destination = v.position;
    const CVector got = v.chooseDestination();
    EXPECT_FLOAT_EQ(got.x, 60.0f);
    EXPECT_EQ(v.victimInfo.victim, nullptr);
    EXPECT_EQ(v.victimInfo.sightState, 0);
    EXPECT_FLOAT_EQ(v.searchAreaTimer, 0.0f);
    EXPECT_EQ(v.goal, kGoalRelaxed);

    // Retreat, evasion and cover with nowhere to go.
    for (const int32_t goal : {kGoalRetreat, kGoalEvading, kGoalTakeCover}) {
        V& w = arenaVampire({60.0f, 0.0f, 4.0f});
        w.pathRequest.setCellMask(0x800);
        w.goal = goal;
        w.destination = nonePoint();
        const CVector stay = w.chooseDestination();
        EXPECT_FLOAT_EQ(stay.x, 60.0f) << goal;
        // Retreat is the exception: it stays the goal though there is nowhere to go. Evasion and
        // cover give up and set a timer of 4 to 6 before evasion is wanted again.
        if (goal == kGoalRetreat) {
            EXPECT_EQ(w.goal, kGoalRetreat);
        } else {
            EXPECT_EQ(w.goal, kGoalRelaxed) << goal;
            EXPECT_GE(w.wantToEvadeTimer, 4.0f);
            EXPECT_LE(w.wantToEvadeTimer, 6.0f);
        }
    }
}

TEST_F(VampireGoalsTest, APatrolWalksTheNamedPointsInTurn) {
    V& v = arenaVampire({40.0f, 0.0f, 16.0f});
    std::snprintf(v.patrolNamePattern, sizeof(v.patrolNamePattern), "vp*");
    v.enterSet();
    v.goal = kGoalPatrol;
    v.destination = nonePoint();
    CVector p = v.chooseDestination();
    EXPECT_FLOAT_EQ(p.x, 44.0f) << "vp2 is the nearest";
    // The test stores the returned point itself, so the next call sees a destination that is set
    // but not yet reached.
    v.destination = p;
    EXPECT_FLOAT_EQ(v.chooseDestination().x, 44.0f) << "kept until arrived";
    // Moving the vampire onto the point stands in for the walk; arrival is what advances the
    // route.
    v.setPositionAndOrientation(p, v.angles);
    p = v.chooseDestination();
    EXPECT_FLOAT_EQ(p.x, 28.0f) << "then vp3";
    v.destination = p;
    v.setPositionAndOrientation(p, v.angles);
    EXPECT_FLOAT_EQ(v.chooseDestination().x, 28.0f) << "vpLedge, then round to vp1";

    V& lost = arenaVampire();
    lost.goal = kGoalPatrol;
    lost.destination = nonePoint();
    EXPECT_FLOAT_EQ(lost.chooseDestination().x, lost.position.x) << "no route: stays";
}

TEST_F(VampireGoalsTest, AlliesCrowdingTheVictimHoldTheVampireBack) {
    V& v = arenaVampire();
    TestVictim& victim = victimAt(ahead(30.0f));
    hunt(v, victim);
    v.goal = kGoalChase;
    int32_t placed = 0;
    // The victim is at (32, 40), 30 from the vampire. The allies at z 30 are about 10.8, 10 and
    // 10.8 away from it, so each one is nearer than the vampire.
    for (const float x : {28.0f, 32.0f, 36.0f}) {
        V& ally = arenaVampire({x, 0.0f, 30.0f});
        // The allies hunt the same victim as the vampire, which makes them a crowd around it.
        hunt(ally, victim);
        v.allies[placed++] = &ally;
        const CVector got = v.chooseDestination();
        // The counter has already been raised, so it holds the number of allies in place: with one
        // or two the chase goes on, with the third it stops.
        if (placed < 3) {
            EXPECT_FLOAT_EQ(got.z, victim.position.z) << placed;
            EXPECT_EQ(v.leapWanted, 1);
        } else {
            EXPECT_FLOAT_EQ(got.z, v.position.z) << "three allies nearer than it";
            EXPECT_EQ(v.leapWanted, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Steering

TEST_F(VampireGoalsTest, SteeringWritesTheControlBlock) {
    // Relaxed or dormant: a clean block only.
    V& idle = arenaVampire();
    // The block is dirtied first, with an axis and a button, so that the zeros afterwards prove it
    // was cleared.
    idle.controls.forward = 1.0f;
    buttonStatePress(idle.controls.buttons[4]);
    idle.goal = kGoalRelaxed;
    idle.steer(0.1f, 0);
    EXPECT_FLOAT_EQ(idle.controls.forward, 0.0f);
    EXPECT_FALSE(pressed(idle, 4));
    TestVictim& victim = victimAt(ahead(30.0f));
    hunt(idle, victim);
    idle.goal = kGoalChase;
    idle.destination = victim.position;
    // The same vampire now has a victim, a chase and a destination, all it needs to move. The
    // state number 22 alone must keep it still.
    idle.steer(0.1f, 22);
    EXPECT_FLOAT_EQ(idle.controls.forward, 0.0f) << "dormant";

    // Chasing along the path toward the victim.
    V& chaser = arenaVampire({16.0f, 0.0f, 10.0f});
    hunt(chaser, victim);
    chaser.goal = kGoalChase;
    chaser.destination = victim.position;
    // A cool-down still running rules out the leap, which would leave forward at 0 and spoil the
    // next check.
    chaser.leapCoolDown = 1.0f;
    chaser.steer(0.1f, 23);
    EXPECT_GT(chaser.controls.forward, 0.0f);
    EXPECT_FALSE(pressed(chaser, 5));
    EXPECT_FLOAT_EQ(chaser.pathRequest.destination.z, victim.position.z);

    // Evading strafes with the eight-way button; the victim in view, it does not turn.
    V& evader = arenaVampire({32.0f, 0.0f, 20.0f});
    hunt(evader, victim);
    evader.goal = kGoalEvading;
    // The point lies 20 to the side and 8 behind, while the victim is 20 straight ahead. It can be
    // reached without turning only by strafing.
    evader.destination = CVector{12.0f, 0.0f, 12.0f};
    evader.steer(0.1f, 23);
    EXPECT_TRUE(pressed(evader, 5));
    EXPECT_NE(evader.controls.strafe, 0.0f);
    EXPECT_FLOAT_EQ(evader.yawDelta, 0.0f) << "the victim ahead: no turn";
    // Frenzied it runs normally.
    V& mad = arenaVampire({32.0f, 0.0f, 20.0f}, kPi);
    hunt(mad, victim);
    mad.goal = kGoalEvading;
    mad.frenzied = 1;
    mad.destination = CVector{12.0f, 0.0f, 12.0f};
    mad.steer(0.1f, 23);
    EXPECT_FALSE(pressed(mad, 5));
    // With the victim behind it, it turns back to it.
    V& away = arenaVampire({32.0f, 0.0f, 20.0f}, kPi);
    hunt(away, victim);
    away.goal = kGoalEvading;
    // With the destination at its own feet there is nowhere to walk, so the turn can only be due
    // to the victim behind it.
    away.destination = away.position;
    away.steer(0.1f, 23);
    EXPECT_NE(away.yawDelta, 0.0f);
}

TEST_F(VampireGoalsTest, NoWayToTheDestinationGivesUp) {
    struct SCase {
        int32_t goal;
        const char* model;
        int32_t after;
    };
    // Failing to find a path sends a fighting vampire into retreat, but the hedrox model and a
    // patrol go to kGoalRelaxed instead.
    const SCase cases[] = {
        {kGoalAttack, "vamp.dfm", kGoalRetreat},
        {kGoalChase, "vamp.dfm", kGoalRetreat},
        {kGoalChase, "hedrox.dfm", kGoalRelaxed},
        {kGoalPatrol, "vamp.dfm", kGoalRelaxed},
    };
    for (const SCase& c : cases) {
        V& v = arenaVampire({32.0f, 0.0f, 10.0f}, kPi, c.model);
        // The ledge at this height is out of reach on foot, so the path to the victim fails.
        TestVictim& victim = victimAt({32.0f, kLedgeHeight, 60.0f});
        hunt(v, victim);
        v.goal = c.goal;
        // The leap is on cool-down, and the attack timer is out while the wait still runs. With
        // neither a leap nor a blow possible, steering has to follow the path.
        v.leapCoolDown = 1.0f;
        v.attackTimer = 0.0f;
        v.waitToAttackTimer = 5.0f;
        v.destination = victim.position;
        v.steer(0.1f, 23);
        EXPECT_EQ(v.goal, c.after) << c.goal << " " << c.model;
        EXPECT_FALSE(isSetPoint(v.destination));
        actors.clear();
    }
}

TEST_F(VampireGoalsTest, WithoutTheHuntingSwitchOnlyAScriptVictimIsChased) {
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    struct SCase {
        int32_t goal;
        bool pattern;
        int32_t after;
    };
    // Goals that hunt or search end in a patrol if there is a name pattern and in kGoalRelaxed if
    // there is none. Cover, patrol and relaxed stay as they are, though these too lose the victim.
    const SCase cases[] = {{kGoalChase, false, kGoalRelaxed},
                           {kGoalSearch, true, kGoalPatrol},
                           {kGoalTakeCover, false, kGoalTakeCover},
                           {kGoalAttack, false, kGoalRelaxed},
                           {kGoalEvading, true, kGoalPatrol},
                           {kGoalPatrol, false, kGoalPatrol},
                           {kGoalRelaxed, false, kGoalRelaxed}};
    for (const SCase& c : cases) {
        V& v = arenaVampire();
        TestVictim& victim = victimAt(ahead(30.0f));
        hunt(v, victim);
        if (c.pattern) {
            std::snprintf(v.patrolNamePattern, sizeof(v.patrolNamePattern), "vp*");
        }
        v.goal = c.goal;
        // Set 20 ahead, at z 30, so that a destination moved back to the vampire's own z of 10 can
        // be told from one left alone.
        v.destination = ahead(20.0f);
        v.leapCoolDown = 1.0f;
        v.steer(0.1f, 0);
        EXPECT_EQ(v.goal, c.after) << c.goal;
        EXPECT_EQ(v.victimInfo.victim, nullptr);
        if (c.after == kGoalRelaxed && c.goal != kGoalRelaxed) {
            EXPECT_FLOAT_EQ(v.destination.z, v.position.z);
        }
        actors.clear();
    }
    V& scripted = arenaVampire();
    TestVictim& victim = victimAt(ahead(30.0f));
    hunt(scripted, victim);
    // The one difference from the first row of the table: the victim is also the script's victim,
    // and so both goal and victim survive.
    scripted.scriptVictim = &victim;
    scripted.goal = kGoalChase;
    scripted.leapCoolDown = 1.0f;
    scripted.steer(0.1f, 0);
    EXPECT_EQ(scripted.goal, kGoalChase);
    EXPECT_EQ(scripted.victimInfo.victim, &victim);
}

TEST_F(VampireGoalsTest, AttackersPressTheirBlowsAndChasersLeap) {
    // A chaser 30 ahead leaps; in its cool-down it runs instead.
    V& v = arenaVampire();
    TestVictim& victim = victimAt(ahead(30.0f));
    hunt(v, victim);
    v.goal = kGoalChase;
    v.destination = victim.position;
    v.steer(0.1f, 23);
    EXPECT_TRUE(pressed(v, 3));
    // Stance 3 is the leap; the button alone would not show that it had begun.
    EXPECT_EQ(v.stance, 3);
    EXPECT_FLOAT_EQ(v.controls.forward, 0.0f) << "a leap does not steer";

    // An attacker at 4: the claw, and no leap.
    V& a = arenaVampire({32.0f, 0.0f, 36.0f});
    TestVictim& near = victimAt({32.0f, 0.0f, 40.0f});
    hunt(a, near);
    a.goal = kGoalAttack;
    // The destination is its own position, so no walking is mixed into the check of the buttons.
    a.destination = a.position;
    a.steer(0.1f, 23);
    EXPECT_TRUE(pressed(a, 0));
    EXPECT_FALSE(pressed(a, 3));

    // Attack without leapWanted does not leap.
    V& b = arenaVampire();
    hunt(b, victim);
    b.goal = kGoalAttack;
    b.leapWanted = 0;
    // With the attack timer out and the wait running, no blow is possible. The two calls to
    // steer() then differ only in leapWanted.
    b.attackTimer = 0.0f;
    b.waitToAttackTimer = 3.0f;
    b.destination = b.position;
    b.steer(0.1f, 23);
    EXPECT_FALSE(pressed(b, 3));
    b.leapWanted = 1;
    b.steer(0.1f, 23);
    EXPECT_TRUE(pressed(b, 3));

    // In a frenzy it drains at 17 or less and may leap in the same frame.
    V& mad = arenaVampire({32.0f, 0.0f, 28.0f});
    hunt(mad, near);
    mad.goal = kGoalAttack;
    mad.frenzied = 1;
    mad.destination = mad.position;
    // The victim is 12 away, within the limit of 17 for the drain on button 1.
    mad.steer(0.1f, 23);
    EXPECT_TRUE(pressed(mad, 1));
    EXPECT_TRUE(pressed(mad, 3));
}

TEST_F(VampireGoalsTest, AttackChoiceByDistanceFacingAndFrenzy) {
    struct SCase {
        float distance;
        float bearing;
        int32_t frenzied;
        float attackTimer;
        int32_t button;
        bool answer;
    };
    // Button -1 means none. Normally 6.0 gives the claw on button 0, while 6.5 and 17.0 give
    // button 2; 17.5 or a bearing of 6 degrees gives nothing. In a frenzy button 1 is pressed up
    // to 17, yet the answer is false, and this is what lets a leap follow in the same frame.
    const SCase cases[] = {
        {17.0f, 0.0f, 0, 1.0f, 2, true},  {6.5f, 4.0f, 0, 1.0f, 2, true},   {6.0f, 0.0f, 0, 1.0f, 0, true},
        {17.5f, 0.0f, 0, 1.0f, -1, false}, {10.0f, 6.0f, 0, 1.0f, -1, false}, {17.0f, 0.0f, 1, 0.0f, 1, false},
        {3.0f, 0.0f, 1, 0.0f, 1, false},   {18.0f, 0.0f, 1, 0.0f, -1, false},
    };
    for (const SCase& c : cases) {
        V& v = arenaVampire();
        TestVictim& victim = victimAt(ahead(c.distance, c.bearing));
        hunt(v, victim);
        v.frenzied = c.frenzied;
        // A value above 0 means an attack time is running, in which blows are allowed; the
        // frenzied rows press their button even at 0.
        v.attackTimer = c.attackTimer;
        v.waitToAttackTimer = 2.0f;
        EXPECT_EQ(v.chooseAttack(), c.answer) << c.distance << " " << c.bearing;
        // Checks all three attack buttons, so a second one pressed by mistake fails too. A case
        // with -1 matches none of them and needs all three up.
        for (int32_t button = 0; button < 3; ++button) {
            EXPECT_EQ(pressed(v, button), button == c.button) << c.distance << " button " << button;
        }
        actors.clear();
    }
    // Both timers out: a new attack time of 0.5..3.5 and a wait 0.75..1 longer.
    V& v = arenaVampire();
    TestVictim& victim = victimAt(ahead(4.0f));
    hunt(v, victim);
    EXPECT_TRUE(v.chooseAttack());
    EXPECT_GE(v.attackTimer, 0.5f);
    EXPECT_LE(v.attackTimer, 3.5f);
    // The small margin allows for float rounding in the difference of two timers.
    EXPECT_GE(v.waitToAttackTimer - v.attackTimer, 0.75f - 1e-4f);
    EXPECT_LE(v.waitToAttackTimer - v.attackTimer, 1.0f + 1e-4f);
    // Waiting: no blow.
    v.attackTimer = 0.0f;
    v.waitToAttackTimer = 0.5f;
    // The blow just struck left its button pressed. Without clearing it, the check that button 0
    // is up would fail for the wrong reason.
    v.clearControls();
    EXPECT_FALSE(v.chooseAttack());
    EXPECT_FALSE(pressed(v, 0));
    // No victim: nothing.
    v.victimInfo.victim = nullptr;
    // Opens the attack time again, so the missing victim is the one thing left to stop the blow.
    v.attackTimer = 1.0f;
    EXPECT_FALSE(v.chooseAttack());
}

}  // namespace
