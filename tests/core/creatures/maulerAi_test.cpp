// The mauler's AI: its motion states, the transition table, the victim choice and its goals.
#include "tests/core/creatures/MaulerFixture.h"
#include "core/actors/damage.h"
#include "core/characters/enemyNames.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using M = CMauler;
// One step of simulated time, handed to process and to the decision. Thirty steps make one second,
// and a turn rate of kFrame * 1.2 * pi comes to about 0.126 radians, or 7.2 degrees a step.
constexpr float kFrame = 1.0f / 30.0f;

// Gives the tests a victim the AI already has, so that a stage can be run alone: the decision
// returns a goal, the destination follows from the goal, writeControls turns both into stick and
// buttons, and selectMotion turns those into a motion. A test that skips a stage must fill in by
// hand what that stage would have left behind.
class MaulerAiTest : public MaulerFixture {
protected:
    // A victim the mauler already has, seen or just lost, with the sight scan waiting so that the
    // decision keeps what it has.
    static void knows(CMauler& m, TestVictim* const victim, const int32_t sight) {
        // The sight values follow the transition rows below: 1 is seen, 2 is had but out of sight,
        // 0 is gone. The pointer and the sight state are set independently, so a row can pair a
        // null victim with state 1 on purpose.
        m.victimInfo.victim = victim;
        m.victimInfo.sightState = sight;
        // Distance and last known position are copies taken at this moment, so a test that moves
        // the victim must do so before calling this. With a null victim both keep their former
        // values.
        if (victim != nullptr) {
            m.victimInfo.distance = (victim->position - m.position).length();
            m.victimInfo.lastKnownPosition = victim->position;
        }
        // Ten seconds outlasts the tests that use this helper and run whole frames; the longest of
        // them, thirty frames, takes one second.
        m.victimScanTimer = 10.0f;
    }
    // Reads the button as it stands now. selectMotion releases the punch and the bash, so a press
    // has to be looked for between writeControls and selectMotion.
    static bool pressed(const CMauler& m, const int32_t button) {
        return buttonStateIsHeld(m.controls.buttons[button]);
    }
};

// ---------------------------------------------------------------------------------------------
// The frame

// Anything but its own AI driving it (here a player's controller; a follow the same) picks a walk,
// a run or a stand by the scripted walk's state, and the AI waits.
TEST_F(MaulerAiTest, AnythingElseDrivingItPicksAWalkARunOrAStand) {
    struct Case {
        int32_t walkState;
        int32_t desired;
        bool confused;
    };
    // States 1 and 2 give the walk (3) and the run (11); the others stand. State 3 also stands but
    // complains on the console, which 4 and the out-of-range 9 do not.
    const Case cases[] = {{0, 0, false}, {1, 3, false}, {2, 11, false}, {3, 0, true}, {4, 0, false}, {9, 0, false}};
    for (const Case& k : cases) {
        actors.clear();
        // The console text builds up over the rows. Without clearing it, the message of state 3
        // would still be found in the rows for 4 and 9.
        gConsole->clear();
        CMauler& m = mauler();
        TestVictim& v = hero(CVector{32.0f, 0.0f, 25.0f});
        m.playerIndex = 0;
        m.scriptWalkState = k.walkState;
        // The hero stands in plain view, so a decision would turn this goal into a chase. That the
        // goal stays relaxed and the victim stays null proves that no decision ran.
        m.goal = kGoalRelaxed;
        // Starts in a motion other than the expected one: a row that must stand begins walking,
        // the rest begin standing. The result then has to come from this frame and cannot be left
        // over.
        putInState(m, k.desired == 0 ? M::kStateWalk : M::kStateStand);
        m.process(kFrame);
        EXPECT_EQ(m.desiredState, k.desired) << k.walkState;
        EXPECT_EQ(m.motion.desiredState, k.desired) << k.walkState;
        EXPECT_EQ(m.goal, kGoalRelaxed) << k.walkState << ": no decision";
        EXPECT_EQ(m.victimInfo.victim, nullptr) << "no victim scan";
        EXPECT_EQ(consoleText().find("Mauler confused while walking to scriptDest!") != std::string::npos, k.confused)
            << k.walkState;
        (void)v;
    }
}

// The work of each motion state: the swing sound of the swings, the pending request cleared in the
// reactions, nothing in the others.
TEST_F(MaulerAiTest, EachMotionStateDoesItsOwnWork) {
    struct Case {
        int32_t state;
        bool swingSound;
        bool clearsRequest;
    };
    // The rows sit on the edges of the groups. 26 and 28 swing while 27 between them does not, so
    // the swinging motions are no single unbroken range; 34 and 35, then 35 and 36, mark the next
    // changes.
    const Case cases[] = {{1, false, false},  {2, false, false},  {19, true, false}, {22, true, false},
                          {23, true, false},  {26, true, false},  {27, false, false}, {28, true, false},
                          {34, true, false},  {35, false, false}, {36, false, true},  {47, false, true}};
    for (const Case& k : cases) {
        actors.clear();
        sounds.played.clear();
        CMauler& m = mauler();
        putInState(m, k.state);
        // Any nonzero value would do. It has to survive in the motions that leave the request
        // alone and become 0 in the two reaction rows.
        m.pendingRequest = 5;
        // Starts at 0 so that the 2 expected below must be written by the motion's own work. 2 is
        // also the value selectMotion needs before it accepts a punch or a bash.
        m.aiWordB = 0;
        m.process(kFrame);
        EXPECT_EQ(playedCount("slow_attack.wav"), k.swingSound ? 1 : 0) << k.state;
        EXPECT_EQ(m.pendingRequest == 0, k.clearsRequest) << k.state;
        EXPECT_EQ(m.headLookOff, 1) << k.state;
        // The other rows make no claim about this field; a motion missing from this condition is
        // untested for it, not known to leave it alone.
        if (k.clearsRequest || k.state == 19) {
            EXPECT_EQ(m.aiWordB, 2) << k.state;
        }
    }
}

TEST_F(MaulerAiTest, TheSwingSoundIsKeptAliveNotRestarted) {
    // Set before the first frame, because the swing asks for its sound on each frame of the
    // motion. A fresh start per frame would count 5 below instead of 1.
    sounds.keepPlaying = true;
    CMauler& m = mauler();
    putInState(m, 24);
    for (int32_t frame = 0; frame < 5; ++frame) {
        m.process(kFrame);
    }
    EXPECT_EQ(playedCount("slow_attack.wav"), 1);
}

// Turning on the spot walks in place: the walk's root motion is thrown away.
TEST_F(MaulerAiTest, TurningOnTheSpotHoldsTheRootMotion) {
    struct Case {
        const char* what;
        float forward;
        float turn;
        bool moves;
    };
    // The same motion and the same ten frames, with only the stick differing: forward must carry
    // the mauler more than 1 unit, turning must not.
    const Case cases[] = {{"walking", 1.0f, 0.0f, true}, {"turning", 0.0f, 0.5f, false}};
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler();
        // Controls come from outside its decisions.
        m.aiInControl = 0;
        putInState(m, M::kStateWalk);
        const CVector start = m.position;
        for (int32_t frame = 0; frame < 10; ++frame) {
            // Written again before each frame, so the result does not depend on what the previous
            // frame did to the controls.
            m.controls.forward = k.forward;
            m.controls.turn = k.turn;
            m.process(kFrame);
        }
        // Both rows stay in the walk. What tells them apart is holdRootMotion: 1 while turning
        // keeps the body in place although the legs move.
        EXPECT_EQ(m.currentState(), M::kStateWalk) << k.what;
        EXPECT_EQ(m.holdRootMotion, k.moves ? 0 : 1) << k.what;
        EXPECT_EQ(horizontalDistance(m.position, start) > 1.0f, k.moves) << k.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Decisions

TEST_F(MaulerAiTest, EveryRowOfTheTransitionTable) {
    // A row starts from a goal, arranges the actors, runs one decision and compares the returned
    // goal; check then looks at side effects the goal alone does not show. Both functions get the
    // same mauler, victim and way point.
    struct Case {
        const char* what;
        int32_t from;
        std::function<void(CMauler&, TestVictim&, CWayPoint&)> arrange;
        int32_t to;
        std::function<void(CMauler&, TestVictim&, CWayPoint&)> check;
    };
    const auto none = [](CMauler&, TestVictim&, CWayPoint&) {};
    // Entering some goals must wipe the old destination. chooseDestination keeps a point that is
    // already set when evading or patrolling, so a stale one would be walked to instead of a new
    // one being picked.
    const auto noDestination = [](CMauler& m, TestVictim&, CWayPoint&) { EXPECT_FALSE(isSetPoint(m.destination)); };
    const CVector front = {32.0f, 0.0f, 20.0f};
    // The bare numbers are goals: 1 search, 3 relaxed, 4 patrol, 5 search area, 6 chase, 8 attack,
    // 9 evading, 20 take cover and 24 breaking. Goal 2 in the last row is one the decision hands
    // back unchanged, even with a victim in sight.
    const Case cases[] = {
        {"Search, seen", 1, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 1); }, 6, none},
        {"Search, not seen", 1, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 2); }, 1, none},
        {"Relaxed, seen", 3,
         [](CMauler& m, TestVictim& v, CWayPoint&) {
             knows(m, &v, 1);
             // Going after a victim drops the place in the patrol, so the index has to start at
             // something other than -1 for the change to show.
             m.currentPatrolPointIndex = 2;
         },
         6, [](CMauler& m, TestVictim&, CWayPoint&) { EXPECT_EQ(m.currentPatrolPointIndex, -1); }},
        {"Relaxed, near but unseen", 3, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 2); }, 24, none},
        {"Relaxed with a patrol", 3,
         [](CMauler& m, TestVictim&, CWayPoint&) {
             knows(m, nullptr, 0);
             std::snprintf(m.patrolNamePattern, sizeof(m.patrolNamePattern), "route*");
             // A destination is set here only to be wiped: the patrol must begin without one, so
             // that its first point is chosen afresh.
             m.destination = m.position;
             // At 0.5 the patrol starts and at 1.5, in the next row, it waits, so the limit on the
             // ambient timer lies between the two. Both rows carry the same name pattern.
             m.standAmbientTimer = 0.5f;
         },
         4, noDestination},
        {"Relaxed, patrol waits for the ambient timer", 3,
         [](CMauler& m, TestVictim&, CWayPoint&) {
             knows(m, nullptr, 0);
             std::snprintf(m.patrolNamePattern, sizeof(m.patrolNamePattern), "route*");
             m.standAmbientTimer = 1.5f;
         },
         3, none},
        {"Relaxed, nothing", 3, [](CMauler& m, TestVictim&, CWayPoint&) { knows(m, nullptr, 0); }, 3, none},
        {"Patrol, arrived", 4,
         [](CMauler& m, TestVictim&, CWayPoint&) {
             knows(m, nullptr, 0);
             // One unit away counts as arrived, while ten units in the next row does not. Arrival
             // also zeroes the regular idle timer, which is why it starts at 20 here.
             m.destination = m.position + CVector{1.0f, 0.0f, 0.0f};
             m.standRegularTimer = 20.0f;
         },
         3, [](CMauler& m, TestVictim&, CWayPoint&) { EXPECT_EQ(m.standRegularTimer, 0.0f); }},
        {"Patrol, on the way", 4,
         [](CMauler& m, TestVictim&, CWayPoint&) {
             knows(m, nullptr, 0);
             m.destination = m.position + CVector{10.0f, 0.0f, 0.0f};
         },
         4, none},
        {"Patrol, seen", 4, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 1); }, 6, none},
        {"Patrol, unseen", 4, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 2); }, 6, none},
        {"Search Area, seen", 5, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 1); }, 6, none},
        {"Search Area, not seen", 5, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 2); }, 5, none},
        {"Chase, no victim", 6, [](CMauler& m, TestVictim&, CWayPoint&) { knows(m, nullptr, 1); }, 3,
         [](CMauler&, TestVictim&, CWayPoint&) {
             // The sight state says 1 while the victim is null. The decision has to test the
             // pointer before using it; it reports the mismatch and falls back to relaxed.
             EXPECT_NE(consoleText().find("Mauler is chasing, but he's got no victimInfo.victim!"), std::string::npos);
         }},
        {"Chase, just lost", 6, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 2); }, 24, none},
        {"Chase, gone", 6,
         [](CMauler& m, TestVictim& v, CWayPoint&) {
             // The pointer is still set, but sight 0 means the victim is gone, so the chase ends
             // in relaxed. With sight 2, in the row before, it turns to breaking through instead.
             knows(m, &v, 0);
         },
         3, none},
        {"Chase, within 8", 6, [](CMauler& m, TestVictim& v, CWayPoint&) {
             // Exactly 8 is close enough for a chase to become an attack, yet an attack at exactly
             // 8 goes back to the chase, as a later row shows. The chase compares with 8 included
             // and the attack with 8 excluded, so changing either comparison breaks one of these
             // two rows.
             v.position = m.position + CVector{0.0f, 0.0f, 8.0f};
             knows(m, &v, 1);
         }, 8, none},
        {"Chase, farther", 6, [](CMauler& m, TestVictim& v, CWayPoint&) {
             v.position = m.position + CVector{0.0f, 0.0f, 8.5f};
             knows(m, &v, 1);
         }, 6, none},
        {"Attack, no victim", 8, [](CMauler& m, TestVictim&, CWayPoint&) { knows(m, nullptr, 0); }, 3, none},
        {"Attack, the victim on a ledge above", 8,
         [](CMauler& m, TestVictim& v, CWayPoint&) {
             // The straight distance is about 6.75, inside the attack range of 8, so it is the
             // height of 6.5 and not the distance that ends the attack.
             v.position = m.position + CVector{1.5f, 6.5f, -1.0f};
             knows(m, &v, 1);
         },
         9, noDestination},
        {"Attack, the victim in a pit below", 8,
         [](CMauler& m, TestVictim& v, CWayPoint&) {
             // 3.5 below gives up the attack and 2.5 below, in the next row, keeps it; the limit
             // lies between. The distance here is about 4, so range plays no part.
             v.position = m.position + CVector{0.0f, -3.5f, 2.0f};
             knows(m, &v, 2);
         },
         9, noDestination},
        {"Attack, below but not far", 8,
         [](CMauler& m, TestVictim& v, CWayPoint&) {
             v.position = m.position + CVector{0.0f, -2.5f, 2.0f};
             knows(m, &v, 1);
         },
         8, none},
        {"Attack, near", 8, [](CMauler& m, TestVictim& v, CWayPoint&) {
             v.position = m.position + CVector{0.0f, 0.0f, 7.9f};
             knows(m, &v, 1);
         }, 8, none},
        {"Attack, at 8", 8, [](CMauler& m, TestVictim& v, CWayPoint&) {
             v.position = m.position + CVector{0.0f, 0.0f, 8.0f};
             knows(m, &v, 1);
         }, 6, none},
        {"Evading, arrived", 9,
         [](CMauler& m, TestVictim&, CWayPoint&) {
             knows(m, nullptr, 0);
             // About 1.4 away counts as arrived and ends the evasion; about 6.1 in the next row
             // does not. The row after that has no point at all and must not be taken for arrived,
             // because the decision comes before the destination is picked.
             m.destination = m.position + CVector{1.0f, 0.0f, 1.0f};
         },
         3, none},
        {"Evading, on the way", 9,
         [](CMauler& m, TestVictim&, CWayPoint&) {
             knows(m, nullptr, 0);
             m.destination = m.position + CVector{6.0f, 0.0f, 1.0f};
         },
         9, none},
        {"Evading, no point yet", 9, [](CMauler& m, TestVictim&, CWayPoint&) { knows(m, nullptr, 0); }, 9, none},
        {"Take Cover, run out", 20, [](CMauler& m, TestVictim&, CWayPoint&) { knows(m, nullptr, 0); }, 3, none},
        {"Take Cover, running", 20,
         [](CMauler& m, TestVictim&, CWayPoint&) {
             knows(m, nullptr, 0);
             // Time left on the timer keeps the mauler in cover. The row before leaves the timer
             // untouched on a new mauler and goes straight to relaxed.
             m.coverTimer = 2.0f;
         },
         20, none},
        {"Breaking, a way point found", 24, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 2); }, 24,
         [](CMauler& m, TestVictim&, CWayPoint& w) { EXPECT_EQ(m.bashWayPoint(), &w); }},
        {"Breaking, none found", 24,
         [](CMauler& m, TestVictim& v, CWayPoint& w) {
             knows(m, &v, 2);
             // One unit past the search range of 25, so the search comes back empty and the goal
             // becomes evading. The way point is unlinked and linked again after the move so that
             // the search meets it at its new place; rows that set bashTarget directly need no
             // search and skip this.
             w.position = m.position + CVector{0.0f, 0.0f, 26.0f};
             w.unlinkFromWorld();
             w.linkIntoWorld();
         },
         9, noDestination},
        {"Breaking, walking to it", 24,
         [](CMauler& m, TestVictim& v, CWayPoint& w) {
             knows(m, &v, 2);
             // The way point is about 7.2 away: the destination follows it, and bashReady stays 0
             // until the mauler has arrived and faces it.
             m.bashTarget = &w;
         },
         24,
         [](CMauler& m, TestVictim&, CWayPoint& w) {
             EXPECT_FLOAT_EQ(m.destination.z, w.position.z);
             EXPECT_EQ(m.bashReady, 0);
         }},
        {"Breaking, at it and facing it", 24,
         [](CMauler& m, TestVictim& v, CWayPoint& w) {
             knows(m, &v, 2);
             // Straight ahead along +z, the way a new mauler faces. Near and faced together make
             // bashReady 1.
             w.position = m.position + CVector{0.0f, 0.0f, 1.5f};
             m.bashTarget = &w;
         },
         24, [](CMauler& m, TestVictim&, CWayPoint&) { EXPECT_EQ(m.bashReady, 1); }},
        {"Breaking, at it but facing away", 24,
         [](CMauler& m, TestVictim& v, CWayPoint& w) {
             knows(m, &v, 2);
             // About 1.6 away, close to the distance of the row before, but some 72 degrees to the
             // side. Nearness alone must not set bashReady.
             w.position = m.position + CVector{1.5f, 0.0f, 0.5f};
             m.bashTarget = &w;
         },
         24, [](CMauler& m, TestVictim&, CWayPoint&) { EXPECT_EQ(m.bashReady, 0); }},
        {"Breaking, the victim in sight on its level", 24,
         [](CMauler& m, TestVictim& v, CWayPoint& w) {
             // A victim in sight 4.5 above still counts as on its level: the chase resumes and the
             // way point is forgotten. At 5.0, in the next row, seeing it is not enough and the
             // breaking goes on.
             v.position.y = m.position.y + 4.5f;
             knows(m, &v, 1);
             m.bashTarget = &w;
         },
         6, [](CMauler& m, TestVictim&, CWayPoint&) { EXPECT_EQ(m.bashWayPoint(), nullptr); }},
        {"Breaking, the victim in sight above", 24,
         [](CMauler& m, TestVictim& v, CWayPoint& w) {
             v.position.y = m.position.y + 5.0f;
             knows(m, &v, 1);
             m.bashTarget = &w;
         },
         24, none},
        {"a goal of another class", 2, [](CMauler& m, TestVictim& v, CWayPoint&) { knows(m, &v, 1); }, 2, none},
    };
    for (const Case& k : cases) {
        actors.clear();
        gConsole->clear();
        CMauler& m = mauler();
        TestVictim& v = hero(front);
        CWayPoint& w = wayPoint("WayPoint1", m.position + CVector{6.0f, 0.0f, 4.0f});
        m.goal = k.from;
        // Runs after the goal is set and the three actors exist, since the rows place things
        // relative to the mauler and may overwrite what the setup chose.
        k.arrange(m, v, w);
        // The next goal is the return value, so it has to be stored before chooseDestination or
        // writeControls is called, as both act on m.goal.
        m.goal = m.decideAiState(kFrame);
        EXPECT_EQ(m.goal, k.to) << k.what;
        k.check(m, v, w);
    }
}

// The switches that take the victims away: enemies frozen, enemy attacks off, the "Capture"
// condition. With none of them the hero in sight becomes the victim.
TEST_F(MaulerAiTest, TheAiSwitchesDropTheVictimAndOtherwiseTheHeroIsTaken) {
    struct Case {
        const char* what;
        int32_t frozen;
        int32_t attacks;
        bool capture;
        bool hunts;
    };
    // The first row proves that the scene does give a victim; without it the three rows that
    // expect none could pass for the wrong reason.
    const Case cases[] = {{"nothing holds it back", 0, 1, false, true},
                          {"enemies frozen", 1, 1, false, false},
                          {"enemy attacks off", 0, 0, false, false},
                          {"captured", 0, 1, true, false}};
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler();
        TestVictim& v = hero(CVector{32.0f, 0.0f, 25.0f});
        gGame->enemiesFrozen = k.frozen;
        gGame->allowEnemyAttackFlag = k.attacks;
        gEventList->setGameFlag("Capture", k.capture);
        // A victim it had is dropped too.
        m.victimInfo.victim = &v;
        m.victimInfo.sightState = 1;
        m.decideAiState(kFrame);
        EXPECT_EQ(m.victimInfo.victim, k.hunts ? &v : nullptr) << k.what;
        EXPECT_EQ(m.victimInfo.sightState, k.hunts ? 1 : 0) << k.what;
        // The switches live in globals and would leak into the next row. The checks above are
        // EXPECTs, which do not leave the function, so this reset still runs after a failed row.
        gGame->enemiesFrozen = 0;
        gGame->allowEnemyAttackFlag = 1;
        gEventList->setGameFlag("Capture", false);
    }
}

TEST_F(MaulerAiTest, TheScriptsVictimOrItsNoneMarkerHoldOverTheHero) {
    struct Case {
        const char* what;
        int32_t script;
        int32_t victim;
        int32_t sight;
    };
    // script: 0 none set, 1 the no-victim marker, 2 a living character, 3 a dead one.
    // victim: 0 none, 1 the hero, 2 the script's character.
    const Case cases[] = {{"no script victim", 0, 1, 1},
                          {"the no-victim marker", 1, 0, 0},
                          {"a living script victim", 2, 2, 1},
                          {"a dead script victim", 3, 1, 1}};
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler();
        TestVictim& h = hero(CVector{32.0f, 0.0f, 25.0f});
        TestVictim& other = prey<TestVictim>(CVector{40.0f, 0.0f, 40.0f});
        other.hitPoints = k.script == 3 ? 0.0f : 50.0f;
        m.setScriptVictim(k.script == 0 ? nullptr : k.script == 1 ? kNoVictim : static_cast<CBraskActor*>(&other));
        // Set in each row so that its clearing can be seen. Any script setting wipes it, the
        // marker and a dead character included.
        m.lastAttacker = &other;
        // Three decisions instead of one, so the outcome must also hold once the first choice has
        // been made.
        for (int32_t frame = 0; frame < 3; ++frame) {
            m.decideAiState(kFrame);
        }
        CCharacter* const expected = k.victim == 0 ? nullptr : k.victim == 1 ? static_cast<CCharacter*>(&h) : &other;
        EXPECT_EQ(m.victimInfo.victim, expected) << k.what;
        EXPECT_EQ(m.victimInfo.sightState, k.sight) << k.what;
        if (k.script != 0) {
            EXPECT_EQ(m.lastAttacker, nullptr) << k.what;
        }
        if (k.victim == 2) {
            EXPECT_FLOAT_EQ(m.victimInfo.lastKnownPosition.z, other.position.z);
        }
    }
}

// Only the first hero within its guard distance is hunted: seen, or known near and unseen behind
// the wall; one beyond it is neither taken nor kept.
TEST_F(MaulerAiTest, OnlyTheFirstHeroWithinItsGuardDistanceIsHunted) {
    struct Case {
        const char* what;
        CVector at;
        bool taken;
        int32_t sight;
    };
    // The mauler stands at z 10, so the rows are 15, 40, 300 and 301 away. 300 is still within the
    // guard distance and 301 is not; a hero that is taken but out of view gets sight 2.
    const Case cases[] = {{"in sight", {32.0f, 0.0f, 25.0f}, true, 1},
                          {"behind the wall", {32.0f, 0.0f, 50.0f}, true, 2},
                          {"at 300", {32.0f, 0.0f, 310.0f}, true, 2},
                          {"at 301", {32.0f, 0.0f, 311.0f}, false, 0}};
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler(CVector{32.0f, 0.0f, 10.0f});
        TestVictim& h = hero(k.at);
        m.decideAiState(kFrame);
        EXPECT_EQ(m.victimInfo.victim, k.taken ? &h : nullptr) << k.what;
        EXPECT_EQ(m.victimInfo.sightState, k.sight) << k.what;
        // Taking a victim starts the wait before the next scan. The bound allows for one frame
        // already counted off: 0.5 - 0.033 is about 0.467.
        EXPECT_GE(m.victimScanTimer, k.taken ? 0.5f - kFrame : 0.0f) << k.what;
    }
    // A victim it has is let go once the hero is beyond the guard distance.
    actors.clear();
    CMauler& m = mauler(CVector{32.0f, 0.0f, 10.0f});
    TestVictim& h = hero(CVector{32.0f, 0.0f, 25.0f});
    m.decideAiState(kFrame);
    ASSERT_EQ(m.victimInfo.victim, &h);
    // Now 310 away. The very next decision lets the hero go although the scan wait started by the
    // first decision is still running, so the guard distance is checked apart from the scan.
    h.position.z = 320.0f;
    m.decideAiState(kFrame);
    EXPECT_EQ(m.victimInfo.victim, nullptr);
}

TEST_F(MaulerAiTest, AHeardCallWithoutAVictimSendsItSearchingTowardTheCall) {
    CMauler& m = mauler();
    m.goal = kGoalRelaxed;
    // No hero is placed, so no victim can take precedence over the call.
    m.alertInfo.heardState = 1;
    m.alertInfo.point = m.position + CVector{0.0f, 0.0f, 12.0f};
    m.currentPatrolPointIndex = 3;
    m.goal = m.decideAiState(kFrame);
    EXPECT_EQ(m.goal, kGoalSearch);
    EXPECT_EQ(m.currentPatrolPointIndex, -1);
    // The goal must still be search afterwards: picking the destination reads the alert point
    // without ending the search. The point lies 12 ahead, clearly apart from the mauler's own
    // position.
    const CVector to = m.chooseDestination(kFrame);
    EXPECT_FLOAT_EQ(to.z, m.alertInfo.point.z);
    EXPECT_EQ(m.goal, kGoalSearch);
}

// ---------------------------------------------------------------------------------------------
// Destinations

TEST_F(MaulerAiTest, WhereEachGoalGoes) {
    CMauler& m = mauler();
    TestVictim& v = hero(CVector{32.0f, 0.0f, 25.0f});
    CWayPoint& w = wayPoint("WayPoint7", m.position + CVector{4.0f, 0.0f, 4.0f});
    struct Case {
        const char* what;
        int32_t goal;
        CVector victimAt;
        bool bash;
        CVector destination;
        // 0 own position, 1 the victim, 2 the way point, 3 the destination kept.
        int32_t expected;
    };
    const CVector none = nonePoint();
    // A point that matches none of the other candidates, so a kept destination cannot be confused
    // with the mauler, the victim or the way point.
    const CVector kept = {20.0f, 0.0f, 30.0f};
    const Case cases[] = {
        {"Relaxed", kGoalRelaxed, {32.0f, 0.0f, 25.0f}, false, kept, 0},
        {"Chase", kGoalChase, {32.0f, 0.0f, 25.0f}, false, none, 1},
        {"Attack", kGoalAttack, {32.0f, 0.0f, 18.0f}, false, none, 1},
        {"Attack within 3.3", kGoalAttack, {34.0f, 0.0f, 13.2f}, false, none, 0},
        {"Breaking", kGoalBreaking, {32.0f, 0.0f, 25.0f}, true, none, 2},
        {"Breaking without a way point", kGoalBreaking, {32.0f, 0.0f, 25.0f}, false, none, 0},
        {"Evading with its point", kGoalEvading, {32.0f, 0.0f, 25.0f}, false, kept, 3},
        {"Take Cover with its point", kGoalTakeCover, {32.0f, 0.0f, 25.0f}, false, kept, 3},
        {"Patrol on the way", kGoalPatrol, {32.0f, 0.0f, 25.0f}, false, kept, 3},
    };
    // One mauler serves all rows, so each field the choice depends on is written again here: goal,
    // victim, way point and destination.
    for (const Case& k : cases) {
        m.goal = k.goal;
        v.position = k.victimAt;
        knows(m, &v, 1);
        m.bashTarget = k.bash ? &w : nullptr;
        m.destination = k.destination;
        const CVector to = m.chooseDestination(kFrame);
        // Indexed by the row's expected value, so the order must match the list in the struct. The
        // fourth entry is the row's own destination, not the mauler's, because chooseDestination
        // may have overwritten that.
        const CVector expected[] = {m.position, v.position, w.position, k.destination};
        EXPECT_FLOAT_EQ(to.x, expected[k.expected].x) << k.what;
        EXPECT_FLOAT_EQ(to.z, expected[k.expected].z) << k.what;
        // The returned point and m.destination can differ. In the close attack row the mauler is
        // told to stay where it is, yet m.destination already holds the victim's position.
        if (k.goal == kGoalChase || k.goal == kGoalAttack) {
            EXPECT_FLOAT_EQ(m.destination.z, v.position.z) << k.what << ": the victim noted at once";
        }
    }
    // Chase without a victim stays put.
    m.goal = kGoalChase;
    knows(m, nullptr, 0);
    EXPECT_FLOAT_EQ(m.chooseDestination(kFrame).z, m.position.z);
}

// Evading walks to a point near soldiers; where none is to be found it relaxes a while.
TEST_F(MaulerAiTest, EvadingWithNowhereToGoRelaxes) {
    CMauler& m = mauler();
    m.goal = kGoalEvading;
    // An unset point makes chooseDestination look for one, and no soldier has been placed for it
    // to find. The goal changes inside that call, without a decision.
    m.destination = nonePoint();
    const CVector to = m.chooseDestination(kFrame);
    EXPECT_EQ(m.goal, kGoalRelaxed);
    EXPECT_FLOAT_EQ(to.x, m.position.x);
    // The wait is drawn between 4 and 6 seconds, so the test can check bounds but no exact value.
    EXPECT_GE(m.wantToEvadeTimer, 4.0f);
    EXPECT_LE(m.wantToEvadeTimer, 6.0f);
}

// ---------------------------------------------------------------------------------------------
// Controls

TEST_F(MaulerAiTest, ThePunchWaitsForReachFacingAndTheAttackTimer) {
    struct Case {
        const char* what;
        float distance;
        float yawDegrees;
        float attackTimer;
        bool punches;
    };
    // Rows come in pairs around each limit: 2.5 is too near and 3.3 is not, 8 reaches and 8.5 does
    // not, 9 degrees off is accepted and 12 is not.
    const Case cases[] = {{"at 2.5", 2.5f, 0.0f, 0.0f, false},
                          {"at 3.3", 3.3f, 0.0f, 0.0f, true},
                          {"at 5, facing", 5.0f, 0.0f, 0.0f, true},
                          {"at 5, within 10 degrees", 5.0f, 9.0f, 0.0f, true},
                          {"at 5, 12 degrees off", 5.0f, 12.0f, 0.0f, false},
                          {"at 8", 8.0f, 0.0f, 0.0f, true},
                          {"at 8.5", 8.5f, 0.0f, 0.0f, false},
                          {"the attack timer running", 5.0f, 0.0f, 0.5f, false}};
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler(CVector{32.0f, 0.0f, 10.0f});
        const float yaw = k.yawDegrees * kPi / 180.0f;
        // Sine goes to x and cosine to z, so yaw 0 is straight ahead along +z. At 12 degrees and
        // distance 5 the victim stands about 1.04 to the side and 4.89 ahead.
        TestVictim& v = hero(m.position + CVector{std::sin(yaw) * k.distance, 0.0f, std::cos(yaw) * k.distance});
        knows(m, &v, 1);
        m.goal = kGoalAttack;
        m.attackTimer = k.attackTimer;
        // The rows without a punch go on to steer, which needs a destination; chooseDestination
        // would normally have set it.
        m.destination = v.position;
        m.clearControls();
        m.writeControls();
        EXPECT_EQ(pressed(m, M::kButtonPunch), k.punches) << k.what;
        if (k.punches) {
            // A fresh press has no held time yet. The punch also takes the place of steering in
            // that frame, hence the forward stick at 0.
            EXPECT_EQ(m.controls.buttons[M::kButtonPunch].heldTime, 0.0f);
            EXPECT_EQ(m.controls.forward, 0.0f) << k.what << ": no steering";
        }
    }
}

TEST_F(MaulerAiTest, ReadyAtItsWayPointItPressesTheBashAndRelaxes) {
    CMauler& m = mauler();
    TestVictim& v = hero(CVector{32.0f, 0.0f, 50.0f});
    CWayPoint& w = wayPoint("WayPoint1", m.position + CVector{0.0f, 0.0f, 1.0f});
    knows(m, &v, 2);
    m.goal = kGoalBreaking;
    m.bashTarget = &w;
    // Set by hand, since it is the decision that raises it once the mauler is at the way point and
    // facing it.
    m.bashReady = 1;
    m.clearControls();
    m.writeControls();
    EXPECT_TRUE(pressed(m, M::kButtonBash));
    // One press uses everything up: readiness, target and goal go together, so the next frame
    // cannot press the bash again for the same way point.
    EXPECT_EQ(m.bashReady, 0);
    EXPECT_EQ(m.bashWayPoint(), nullptr);
    EXPECT_EQ(m.goal, kGoalRelaxed);
    // selectMotion accepts the button only with this value; with 0 or 3 the press is dropped and
    // the stick decides.
    m.aiWordB = 2;
    m.selectMotion();
    EXPECT_EQ(m.desiredState, M::kStatePunchBoth);
    EXPECT_EQ(m.motion.desiredState, M::kStatePunchBoth);
    EXPECT_FALSE(pressed(m, M::kButtonBash)) << "read and released";
}

TEST_F(MaulerAiTest, TheStickAndButtonsChooseTheMotion) {
    struct Case {
        const char* what;
        float forward;
        float strafe;
        float turn;
        // Chasing here means a victim in sight, not a goal. It shifts the motions from walk to
        // run: forward from 3 to 11, back from 7 to 15. Sideways has its own motion, 13, only when
        // chasing.
        bool chasing;
        int32_t punchOrBash;
        int32_t ready;
        // First and last bound the accepted motion. A punch picks one of several, so any of 19 to
        // 23 passes; elsewhere both are equal and the motion is exact.
        int32_t first;
        int32_t last;
        int32_t hold;
    };
    const Case cases[] = {
        {"centred", 0.0f, 0.0f, 0.0f, false, -1, 2, 0, 0, 0},
        {"turning left", 0.0f, 0.0f, -0.5f, false, -1, 2, 3, 3, 1},
        {"turning right, chasing", 0.0f, 0.0f, 0.5f, true, -1, 2, 11, 11, 1},
        {"forward", 1.0f, 0.0f, 0.0f, false, -1, 2, 3, 3, 0},
        {"forward, chasing", 1.0f, 0.0f, 0.0f, true, -1, 2, 11, 11, 0},
        {"back", -1.0f, 0.0f, 0.0f, false, -1, 2, 7, 7, 0},
        {"back, chasing", -1.0f, 0.0f, 0.0f, true, -1, 2, 15, 15, 0},
        {"sideways, chasing", 0.0f, 1.0f, 0.0f, true, -1, 2, 13, 13, 0},
        {"sideways", 0.0f, 1.0f, 0.0f, false, -1, 2, 3, 3, 0},
        {"punch", 0.0f, 0.0f, 0.0f, false, M::kButtonPunch, 2, 19, 23, 0},
        {"punch while walking", 1.0f, 0.0f, 0.0f, true, M::kButtonPunch, 2, 19, 23, 0},
        {"punch not ready", 0.0f, 0.0f, 0.0f, false, M::kButtonPunch, 0, 0, 0, 0},
        {"bash", 0.0f, 0.0f, 0.0f, false, M::kButtonBash, 2, 21, 21, 0},
        {"bash not ready", 1.0f, 0.0f, 0.0f, false, M::kButtonBash, 3, 3, 3, 0},
    };
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler();
        TestVictim& v = hero(CVector{32.0f, 0.0f, 25.0f});
        knows(m, k.chasing ? &v : nullptr, k.chasing ? 1 : 0);
        m.clearControls();
        m.controls.forward = k.forward;
        m.controls.strafe = k.strafe;
        m.controls.turn = k.turn;
        if (k.punchOrBash >= 0) {
            // A ready button wins over the stick, as the punch while walking shows. A refused one
            // falls through to it: the bash that is not ready ends in the forward walk, 3.
            buttonStatePress(m.controls.buttons[k.punchOrBash]);
        }
        m.aiWordB = k.ready;
        m.selectMotion();
        EXPECT_GE(m.desiredState, k.first) << k.what;
        EXPECT_LE(m.desiredState, k.last) << k.what;
        EXPECT_EQ(m.holdRootMotion, k.hold) << k.what;
        // Standing was chosen for a mauler not moved into another motion beforehand, so there is
        // nothing to change and the motion's request stays at -1.
        EXPECT_EQ(m.motion.desiredState, m.desiredState != 0 ? m.desiredState : -1) << k.what;
        // Released even when the press was refused. Left held, it would start a swing later, once
        // the mauler became ready.
        EXPECT_FALSE(pressed(m, M::kButtonPunch)) << k.what;
        EXPECT_FALSE(pressed(m, M::kButtonBash)) << k.what;
    }
}

// The idle timers restart together once both have run out; a centred stick stands.
TEST_F(MaulerAiTest, ACentredStickRestartsTheIdleTimersAndStands) {
    CMauler& m = mauler();
    putInState(m, M::kStateWalk);
    m.clearControls();
    m.selectMotion();
    EXPECT_GE(m.standAmbientTimer, 5.0f);
    EXPECT_LE(m.standAmbientTimer, 10.0f);
    EXPECT_GE(m.standRegularTimer, 35.0f);
    EXPECT_LE(m.standRegularTimer, 70.0f);
    // The bounds fit a regular timer that is the ambient one plus 30 to 60 seconds: 5 + 30 = 35
    // and 10 + 60 = 70. The ambient idle thus comes well before the regular one.
    EXPECT_GE(m.standRegularTimer - m.standAmbientTimer, 30.0f);
    EXPECT_EQ(m.desiredState, M::kStateStand) << "a walk with nowhere to go stands";
    const float ambient = m.standAmbientTimer;
    // One timer still running is enough to block the restart, so the ambient value must stay
    // exactly as it was.
    m.standRegularTimer = 1.0f;
    m.selectMotion();
    EXPECT_EQ(m.standAmbientTimer, ambient) << "not while one runs";
}

TEST_F(MaulerAiTest, SteeringWithoutAPathBreaksThroughOrGivesUpTheChase) {
    struct Case {
        const char* what;
        bool wayPoint;
        int32_t goal;
        int32_t after;
        bool keepsVictim;
    };
    // A way point about 7.3 away turns the chase into breaking and keeps the victim. With none,
    // chase and attack both give up: victim, sight and destination are cleared and the goal
    // becomes evading. A patrol has no victim to reach, so a missing path changes nothing.
    const Case cases[] = {{"chasing, a way point near", true, kGoalChase, kGoalBreaking, true},
                          {"chasing, none", false, kGoalChase, kGoalEvading, false},
                          {"attacking, none", false, kGoalAttack, kGoalEvading, false},
                          {"patrolling, none", false, kGoalPatrol, kGoalPatrol, true}};
    for (const Case& k : cases) {
        // Puts a wall without a way through between the mauler at z 30 and the hero at z 50; with
        // an open path steer would have no reason to change the goal.
        loadRooms(true);
        CMauler& m = mauler(CVector{32.0f, 0.0f, 30.0f});
        TestVictim& v = hero(CVector{32.0f, 0.0f, 50.0f});
        if (k.wayPoint) {
            wayPoint("WayPoint1", CVector{30.0f, 0.0f, 37.0f});
        }
        knows(m, &v, 1);
        m.goal = k.goal;
        m.destination = v.position;
        m.steer();
        EXPECT_EQ(m.goal, k.after) << k.what;
        EXPECT_EQ(m.victimInfo.victim != nullptr, k.keepsVictim) << k.what;
        if (k.after == kGoalEvading) {
            EXPECT_FALSE(isSetPoint(m.destination)) << k.what;
            EXPECT_EQ(m.victimInfo.sightState, 0);
        }
    }
}

TEST_F(MaulerAiTest, SteeringWalksTowardTheDestinationAndTurnsAtIt) {
    loadRooms(false);
    struct Case {
        const char* what;
        int32_t goal;
        CVector destination;
        bool walks;
    };
    // The breaking and searching rows use the same point, so the stopping distance belongs to the
    // goal: breaking turns on the spot there while a search still walks.
    const Case cases[] = {{"chasing far", kGoalChase, {36.0f, 0.0f, 40.0f}, true},
                          {"attacking within 3.3", kGoalAttack, {33.0f, 0.0f, 13.0f}, false},
                          {"breaking within 2", kGoalBreaking, {33.5f, 0.0f, 11.5f}, false},
                          {"searching 2 away", kGoalSearch, {33.5f, 0.0f, 11.5f}, true}};
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler(CVector{32.0f, 0.0f, 10.0f});
        // Straight to the side, a right angle from where the mauler faces, so the rows that stop
        // to look at the victim must turn by a clear amount.
        TestVictim& v = hero(CVector{40.0f, 0.0f, 10.0f});
        knows(m, &v, 1);
        m.goal = k.goal;
        m.destination = k.destination;
        m.clearControls();
        // steer is called on its own here, so the turn allowed for one frame has to be supplied.
        m.turnRate = kFrame * 1.2f * kPi;
        m.steer();
        EXPECT_EQ(m.controls.forward > 0.0f, k.walks) << k.what;
        EXPECT_NE(m.controls.turn, 0.0f) << k.what << ": toward the victim or the way point";
        // The path is requested in the rows that stand still as well as in those that walk.
        EXPECT_FLOAT_EQ(m.pathRequest.destination.z, k.destination.z) << k.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Punches

TEST_F(MaulerAiTest, EachPunchStrikesWithItsHandsInItsWindows) {
    struct Case {
        int32_t state;
        // Which strike window of the swing is meant. The hands may differ between windows: motion
        // 20 uses the right fist in window 0, but its window 1 reaches both distances.
        int32_t index;
        // The victim's distance ahead: 7.5 only the right fist reaches, 3.5 only the left.
        float distance;
        bool hits;
    };
    // Motion 21 is the mirrored case, left in window 0 and right in window 1. Motions 19 and 22
    // reach both distances in window 0. Motion 23 and the stand hit nobody at 5, and so does the
    // second window of 19 at 7.5.
    const Case cases[] = {{19, 0, 7.5f, true},  {19, 0, 3.5f, true},  {19, 1, 7.5f, false}, {22, 0, 7.5f, true},
                          {22, 0, 3.5f, true},  {20, 0, 7.5f, true},  {20, 0, 3.5f, false}, {20, 1, 3.5f, true},
                          {20, 1, 7.5f, true},  {21, 0, 7.5f, false}, {21, 0, 3.5f, true},  {21, 1, 7.5f, true},
                          {21, 1, 3.5f, false}, {23, 0, 5.0f, false}, {23, 1, 5.0f, false}, {0, 0, 5.0f, false}};
    for (const Case& k : cases) {
        actors.clear();
        sounds.played.clear();
        CMauler& m = mauler();
        TestVictim& v = hero(m.position + CVector{0.0f, 0.0f, k.distance});
        putInState(m, k.state);
        m.strikeHit(k.state, k.index);
        // An ASSERT because the first blow is read further down; with an empty list that read
        // would be out of bounds.
        ASSERT_EQ(v.blows.size(), k.hits ? 1u : 0u) << k.state << "/" << k.index << " at " << k.distance;
        EXPECT_EQ(playedCount("soldier-punch?.wav @ 6 * .5"), k.hits ? 1 : 0) << k.state;
        if (!k.hits) {
            continue;
        }
        const SDamageInfo& b = v.blows[0];
        EXPECT_EQ(b.damageType, 110);
        // The amount is drawn for each blow, so only its limits can be checked.
        EXPECT_GE(b.amount, 200.0f);
        EXPECT_LE(b.amount, 300.0f);
        EXPECT_EQ(b.source, &m);
        EXPECT_EQ(b.owner, &m);
        EXPECT_TRUE(m.desiredState == M::kStateStand || m.desiredState == M::kStateLaugh) << k.state;
        EXPECT_EQ(m.motion.desiredState, m.desiredState);
    }
}

// A swing is one serial: the two windows of a swing hit a victim once, the next swing again.
TEST_F(MaulerAiTest, ASwingHitsAVictimOnce) {
    CMauler& m = mauler();
    TestVictim& v = hero(m.position + CVector{0.0f, 0.0f, 7.0f});
    knows(m, &v, 1);
    for (int32_t swing = 0; swing < 2; ++swing) {
        putInState(m, M::kStatePunchRight);
        // Through both windows; a hit asks for the stand at once, so the motion is held.
        for (int32_t frame = 0; frame < 14; ++frame) {
            // Sets the motion's time to the frame number, 0 to 13, which passes through both
            // windows. The blows come from process itself here, not from a direct strikeHit call.
            m.motion.setMotion(M::kStatePunchRight, static_cast<float>(frame));
            m.motion.setDesiredState(M::kStatePunchRight);
            m.process(kFrame);
        }
    }
    EXPECT_EQ(v.blows.size(), 2u);
    // Two blows over two swings means one per swing. The ASSERT repeats the check only to guard
    // the two reads below it.
    ASSERT_GE(v.blows.size(), 2u);
    EXPECT_NE(v.blows[0].serial, v.blows[1].serial);
    EXPECT_GE(playedCount("slow_attack.wav"), 1);
}

// After a hit it stands, or laughs with chance 0.3 unless it speaks already; a right hook of
// motions 19 and 22 next to never laughs.
TEST_F(MaulerAiTest, AfterAHitItStandsOrLaughs) {
    struct Case {
        int32_t state;
        float distance;
        bool laughs;
    };
    // The same motion 19 laughs at 3.5, where the left fist lands, and not at 7.5, where the right
    // one does. The hand that hit decides, not the motion alone.
    const Case cases[] = {{20, 7.0f, true}, {21, 3.5f, true}, {19, 3.5f, true}, {19, 7.5f, false}, {22, 7.5f, false}};
    for (const Case& k : cases) {
        actors.clear();
        sounds.played.clear();
        CMauler& m = mauler();
        TestVictim& v = hero(m.position + CVector{0.0f, 0.0f, k.distance});
        int32_t laughs = 0;
        const int32_t swings = 100;
        for (int32_t swing = 0; swing < swings; ++swing) {
            putInState(m, k.state);
            // The victim ignores a serial it has already seen. Clearing it lets each of the 100
            // strikes land, which the blow count below requires.
            v.lastDamageSerialSeen = 0;
            // Silent before each strike, so a laugh from the previous round cannot hold back the
            // next one's sound.
            m.speechTimer = 0.0f;
            m.strikeHit(k.state, 0);
            laughs += m.desiredState == M::kStateLaugh ? 1 : 0;
        }
        ASSERT_EQ(v.blows.size(), static_cast<size_t>(swings)) << k.state;
        // At a chance of 0.3 about 30 laughs in 100 are expected, with a spread of roughly 4.6, so
        // 10 and 50 lie more than four spreads away and a chance failure is very rare.
        EXPECT_EQ(laughs > 10 && laughs < 50, k.laughs) << k.state << " laughed " << laughs;
        EXPECT_EQ(playedCount("mauler_laugh.wav @ 3"), laughs) << k.state;
    }

    // Speaking already, it laughs without a word.
    CMauler& m = mauler();
    TestVictim& v = hero(m.position + CVector{0.0f, 0.0f, 7.0f});
    sounds.played.clear();
    int32_t laughs = 0;
    for (int32_t swing = 0; swing < 40; ++swing) {
        putInState(m, 20);
        v.lastDamageSerialSeen = 0;
        // Renewed before each strike so the mauler counts as speaking throughout. The laughing
        // motion is still chosen; only the sound is left out. Forty strikes without one laugh
        // would happen less than once in a million runs at 0.3.
        m.speechTimer = 5.0f;
        m.strikeHit(20, 0);
        laughs += m.desiredState == M::kStateLaugh ? 1 : 0;
    }
    EXPECT_GT(laughs, 0);
    EXPECT_EQ(playedCount("mauler_laugh"), 0);
}

// ---------------------------------------------------------------------------------------------
// Breaking through

TEST_F(MaulerAiTest, TheBashWayPointIsTheMatchingReachableOneNearestTheVictim) {
    loadRooms(true);
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, CVector>> points;
        // Index of the expected one, -1 none.
        int32_t chosen;
    };
    const CVector at = {32.0f, 0.0f, 30.0f};
    // In the first row the points are about 18.4 and 13.0 from the victim, so the second wins.
    // WayPoint1 at z 4 is 26 from the mauler, just past 25. The one at z 44 is only 6 from the
    // victim but no path leads there, so the farther reachable one is taken.
    const Case cases[] = {
        {"the nearer of two to the victim", {{"WayPoint1", {20.0f, 0.0f, 36.0f}}, {"waypoint2", {31.0f, 0.0f, 37.0f}}},
         1},
        {"letter case is ignored", {{"WAYPOINT9", {31.0f, 0.0f, 37.0f}}, {"WayPoint1", {20.0f, 0.0f, 36.0f}}}, 0},
        {"another name is not one", {{"Marker1", {32.0f, 0.0f, 38.0f}}, {"WayPoint1", {20.0f, 0.0f, 36.0f}}}, 1},
        {"the name must start with it", {{"MyWayPoint", {32.0f, 0.0f, 38.0f}}}, -1},
        {"beyond 25", {{"WayPoint1", {32.0f, 0.0f, 4.0f}}}, -1},
        {"more than 3 up", {{"WayPoint1", {32.0f, 3.5f, 36.0f}}}, -1},
        {"up to 3 up", {{"WayPoint1", {32.0f, 3.0f, 36.0f}}}, 0},
        {"beyond the wall, no path", {{"WayPoint1", {32.0f, 0.0f, 44.0f}}, {"WayPoint2", {20.0f, 0.0f, 36.0f}}}, 1},
        {"none at all", {}, -1},
    };
    for (const Case& k : cases) {
        actors.clear();
        CMauler& m = mauler(at);
        TestVictim& v = hero(CVector{32.0f, 0.0f, 50.0f});
        std::vector<CWayPoint*> placed;
        for (const auto& [name, where] : k.points) {
            // Kept in row order, so that the chosen index picks the same way point from this list
            // as from the row.
            placed.push_back(&wayPoint(name, where));
        }
        knows(m, &v, 2);
        EXPECT_EQ(m.findBashWaypoint(), k.chosen >= 0) << k.what;
        EXPECT_EQ(m.bashWayPoint(), k.chosen >= 0 ? placed[static_cast<size_t>(k.chosen)] : nullptr) << k.what;
    }
}

TEST_F(MaulerAiTest, NoVictimNoWayPointAndAChosenOneStands) {
    CMauler& m = mauler();
    CWayPoint& near = wayPoint("WayPoint1", m.position + CVector{2.0f, 0.0f, 2.0f});
    // The way point is close by, but the choice is measured against a victim, so without one the
    // search gives up at once.
    EXPECT_FALSE(m.findBashWaypoint()) << "without a victim";
    TestVictim& v = hero(CVector{32.0f, 0.0f, 50.0f});
    knows(m, &v, 2);
    CWayPoint& far = wayPoint("WayPoint2", m.position + CVector{20.0f, 0.0f, 0.0f});
    // A target already held is confirmed without a new search, so the mauler does not switch way
    // points halfway.
    m.bashTarget = &far;
    EXPECT_TRUE(m.findBashWaypoint());
    EXPECT_EQ(m.bashWayPoint(), &far) << "kept while it lasts";
    (void)near;
}

// A way point that leaves the mission while the mauler walks to it is no target; the next
// decision looks for another.
TEST_F(MaulerAiTest, AWayPointDeletedWhileItIsTheTargetLeavesNoDanglingTarget) {
    CMauler& m = mauler();
    TestVictim& v = hero(CVector{32.0f, 0.0f, 50.0f});
    CWayPoint& other = wayPoint("WayPoint2", m.position + CVector{-6.0f, 0.0f, 2.0f});
    // Owned by the test and not by the fixture's actors, so that it can be destroyed alone while
    // the mauler still aims at it. It is named, placed, set up and linked by hand for the same
    // reason.
    auto doomed = std::make_unique<CWayPoint>();
    std::snprintf(doomed->name, sizeof(doomed->name), "WayPoint1");
    doomed->setPositionAndOrientation(m.position + CVector{4.0f, 0.0f, 6.0f}, CVector{0.0f, 0.0f, 0.0f});
    doomed->setup();
    doomed->linkIntoWorld();
    knows(m, &v, 2);
    m.goal = kGoalBreaking;
    m.bashTarget = doomed.get();
    ASSERT_EQ(m.bashWayPoint(), doomed.get());
    doomed.reset();
    // The target must read as null once the object is gone; comparing with a kept address would
    // not show whether the mauler had let go of it.
    EXPECT_EQ(m.bashWayPoint(), nullptr);
    // An empty target with the victim out of sight starts the search again within the same
    // decision, so the goal stays breaking and only the way point changes.
    m.goal = m.decideAiState(kFrame);
    EXPECT_EQ(m.goal, kGoalBreaking);
    EXPECT_EQ(m.bashWayPoint(), &other);
    EXPECT_FLOAT_EQ(m.chooseDestination(kFrame).x, other.position.x);
}

// A level without navigation: the way point's path test finds no way (or a straight one), and
// nothing breaks.
TEST_F(MaulerAiTest, ALevelWithoutNavigationDoesNotBreakTheSearch) {
    levelwriter::SGridOptions options;
    options.rooms = 1;
    levelwriter::SLevelDesc level = levelwriter::generateGridLevel(options);
    // Must happen before loading: the level then has rooms to stand in but no cells to find a path
    // through.
    level.cells.clear();
    loadLevel(level);
    addColourTexture("white", 0xFFFFFFFF);
    CMauler& m = mauler();
    TestVictim& v = hero(CVector{32.0f, 0.0f, 50.0f});
    wayPoint("WayPoint1", m.position + CVector{2.0f, 0.0f, 2.0f});
    knows(m, &v, 2);
    m.goal = kGoalBreaking;
    // One second of whole frames, so that decision, destination, steering and motion all meet the
    // missing navigation.
    for (int32_t frame = 0; frame < 30; ++frame) {
        m.process(kFrame);
    }
    // More than one goal is accepted, since the path test may go either way: with a way the mauler
    // breaks through and then relaxes, without one it evades, and evading with nowhere to go also
    // relaxes.
    EXPECT_TRUE(m.goal == kGoalBreaking || m.goal == kGoalEvading || m.goal == kGoalRelaxed) << m.goal;
}

}  // namespace
