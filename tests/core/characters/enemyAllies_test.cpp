// Enemies asking their allies by purpose, and the patrol route they collect.
#include "tests/core/characters/EnemyFixture.h"
#include "TestActors.h"
#include "core/game/sound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// Coordinate value that stands for "no point". The checks compare it with EXPECT_EQ, so the code
// under test has to store this very float in unused patrol slots, cleared points and failed
// choices. A filled slot is recognised by a coordinate below it.
constexpr float kNone = 99999.9f;

// A creature of the class the allies' purpose 10 widens the reach for.
const SActorType thuleType = unregisteredTypeRecord("CThule", &CEnemy::actorType);
// Differs from TestStalker only in the type record it returns, whose parent is CEnemy's. A
// different result from the same position therefore comes from the type alone.
class TestThule : public TestStalker {
public:
    const SActorType* getActorType() const override { return &thuleType; }
};

// The enemy "e" at (32, 0, 10) looking along +z in the walled room; its allies are listed by hand.
class EnemyAlliesTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // Registered after the base set-up and cleared before the base tear-down, so both run
        // without it. The listener is a member of the fixture and dies with it, so the global
        // pointer must not outlive the test.
        setSoundCallListener(&listener);
    }
    void TearDown() override {
        setSoundCallListener(nullptr);
        EnemyFixture::TearDown();
    }
    // Creates the enemy on first use and returns the same one afterwards. A test may therefore
    // list allies before it mentions the enemy.
    TestStalker& enemy() {
        if (e == nullptr) {
            e = &stalker({32.0f, 0.0f, 10.0f});
        }
        return *e;
    }
    // Places a stalker and enters it in the first empty slot of the enemy's list, so slots follow
    // the order of the calls. After a test nulls slot 0, the next ally lands there again.
    TestStalker& ally(const CVector& at) {
        TestStalker& a = stalker(at);
        TestStalker& self = enemy();
        int32_t i = 0;
        while (i < kMaxAllies && self.allies[i] != nullptr) {
            ++i;
        }
        self.allies[i] = &a;
        return a;
    }

    TestPlayingListener listener;
    // Null until enemy() is first called. It only refers to the creature the fixture made and is
    // not deleted here.
    TestStalker* e = nullptr;
};

// Distances from (32, 10) in x and z: near is about 41 away, other 50, and the third stalker 130.
// The two hits are looked up with count because their order in the list is not part of the check.
TEST_F(EnemyAlliesTest, GathersTheEnemiesOfTheFilterWithinReach) {
    TestStalker& self = enemy();
    TestStalker& near = stalker({60.0f, 0.0f, 40.0f});
    TestStalker& other = stalker({32.0f, 0.0f, 60.0f});
    stalker({32.0f, 0.0f, 140.0f});
    prey({30.0f, 0.0f, 12.0f});
    // A leftover entry from before the call. If gathering added to the old list instead of
    // rebuilding it, near would be counted twice.
    self.allies[5] = &near;
    self.gatherAllies("TestStalker");
    std::vector<CEnemy*> found(self.allies, self.allies + kMaxAllies);
    EXPECT_EQ(std::count(found.begin(), found.end(), &near), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), &other), 1);
    EXPECT_EQ(self.allies[2], nullptr) << "not itself, not the walker, not the one 130 away";
    // A filter that matches nobody must still empty the list, not leave the former allies in it.
    self.gatherAllies("CSoldier");
    EXPECT_EQ(self.allies[0], nullptr);
}

// Every purpose first passes the enemy's call on; only allies within 200 are asked.
TEST_F(EnemyAlliesTest, TheCallIsPassedOnBeforeEveryPurpose) {
    // The four allies stand about 8, 100, 3 and 250 away, in that order. They separate the full
    // call (within 60), the mere alert (middle and far) and the purpose itself (within 200).
    TestStalker& self = enemy();
    TestWalker& hunted = prey({32.0f, 0.0f, 50.0f});
    self.victimInfo.victim = &hunted;
    self.alertInfo.shoutState = 1;
    TestStalker& close = ally({40.0f, 0.0f, 10.0f});
    TestStalker& middle = ally({32.0f, 0.0f, 110.0f});
    TestStalker& busy = ally({34.0f, 0.0f, 12.0f});
    TestStalker& far = ally({32.0f, 0.0f, 260.0f});
    TestWalker& other = prey({0.0f, 0.0f, 0.0f});
    busy.victimInfo.victim = &other;
    // Puts the danger right on the far ally, so its distance from the danger cannot be what keeps
    // it from taking cover. Only the reach of 200 is left as the reason.
    self.dangerPoint = far.position;
    EXPECT_EQ(self.checkAllies(14, nullptr), 0);
    EXPECT_EQ(close.alertInfo.heardState, 1);
    EXPECT_EQ(close.alertInfo.point.z, 10.0f);
    EXPECT_GE(close.alertInfo.heardTimer, 0.5f);
    EXPECT_LE(close.alertInfo.heardTimer, 2.0f);
    EXPECT_EQ(close.victimInfo.victim, &hunted);
    EXPECT_GE(close.alertTimer, 10.0f);
    EXPECT_EQ(middle.alertInfo.heardState, 2) << "beyond 60 only the alert timer";
    EXPECT_EQ(middle.victimInfo.victim, nullptr);
    EXPECT_GE(middle.alertTimer, 10.0f);
    EXPECT_EQ(busy.alertTimer, 0.0f) << "an ally with a victim is not called";
    EXPECT_GE(far.alertTimer, 10.0f);
    EXPECT_NE(far.goal, kGoalTakeCover) << "beyond 200 the purpose itself does not reach";
}

// One group of allies serves all the rows: a is alive and talking, b is dead, c is alive behind
// the wall with the victim out of sight, and d is alive and in range. The fields are set so that
// neighbouring purposes give different counts or pick different allies.
TEST_F(EnemyAlliesTest, CountingPurposes) {
    TestStalker& self = enemy();
    TestWalker& hunted = prey({50.0f, 0.0f, 12.0f});
    self.victimInfo.victim = &hunted;
    TestStalker& a = ally({30.0f, 0.0f, 14.0f});
    a.voiceHandle = 5;
    a.victimInfo.victim = &hunted;
    a.victimInfo.sightState = 1;
    TestStalker& b = ally({40.0f, 0.0f, 12.0f});
    b.dying = 2;
    b.victimInfo.victim = &hunted;
    b.victimInfo.sightState = 1;
    // Behind the wall, 50.04 away.
    TestStalker& c = ally({34.0f, 0.0f, 60.0f});
    c.urgentSpeechHandle = 7;
    c.inRange = true;
    c.extraSoundHandle = 9;
    c.victimInfo.victim = &hunted;
    c.victimInfo.sightState = 2;
    TestStalker& d = ally({10.0f, 0.0f, 20.0f});
    d.inRange = true;
    d.extraSoundHandle = 3;
    d.victimInfo.victim = &hunted;
    d.victimInfo.sightState = 1;
    struct Case {
        int32_t purpose;
        int32_t count;
        const char* what;
    };
    // Traced by ally: purpose 0 counts a, c and d; 1 counts a and c, through different voice
    // handles; 2 counts b and d, as the wall hides c; 11 counts a, b and d, since c has sight
    // state 2; 15 leaves only d; 18 counts c and d.
    const Case cases[] = {
        {0, 3, "alive"},
        {1, 2, "talking within 60"},
        {2, 2, "dead or in range, within the scan range and seen"},
        {11, 3, "on the same victim and seeing it (the dead one counts too)"},
        {15, 1, "alive, in range and seen"},
        {18, 2, "alive with the extra sound playing"},
        {12, 0, "asks and ignores"},
        {13, 0, "only passes the call on"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(self.checkAllies(k.purpose, nullptr), k.count) << "purpose " << k.purpose << ": " << k.what;
    }
    // Slot 1 held the dead b, which purpose 0 did not count anyway. The drop from 3 to 1 comes
    // from c and d behind the gap: the list ends at its first null.
    self.allies[1] = nullptr;
    EXPECT_EQ(self.checkAllies(0, nullptr), 1) << "a gap in the list hides the allies after it";
}

// The enemy looks along +z from (32, 10), so inLine at (33, 20) is 10 ahead and 1 to the side. The
// victim at z = 50 is 40 away, and inLine stands between the two.
TEST_F(EnemyAlliesTest, LineOfFireAndBackingPurposes) {
    TestStalker& self = enemy();
    TestWalker& hunted = prey({32.0f, 0.0f, 50.0f});
    TestStalker& inLine = ally({33.0f, 0.0f, 20.0f});
    EXPECT_EQ(self.checkAllies(4, nullptr), 1) << "in front within 2.5 of the line";
    self.victimInfo.victim = &hunted;
    EXPECT_EQ(self.checkAllies(4, nullptr), 1);
    inLine.aiWordB = 1;
    EXPECT_EQ(self.checkAllies(4, nullptr), 0) << "a leaping ally is out of the line";
    inLine.aiWordB = 2;
    inLine.inRange = true;
    EXPECT_EQ(self.checkAllies(4, nullptr), 0);
    inLine.inRange = false;
    // This ally is about 59 away, beyond the victim at 40. It has to sit in the slot before
    // inLine, because the check is about the walk through the list stopping there.
    self.allies[0] = &stalker({0.0f, 0.0f, 60.0f});
    self.allies[1] = &inLine;
    EXPECT_EQ(self.checkAllies(4, nullptr), 0) << "the first ally beyond the victim ends the test";

    // Both slots are cleared so that ally() puts the next one into slot 0 and the list holds
    // nothing else.
    self.allies[0] = nullptr;
    self.allies[1] = nullptr;
    TestStalker& behind = ally({33.0f, 0.0f, 5.0f});
    EXPECT_EQ(self.checkAllies(3, nullptr), 0) << "behind, but after another victim";
    behind.victimInfo.victim = &hunted;
    EXPECT_EQ(self.checkAllies(3, nullptr), 1);
    // Still 5 behind, but now 6 to the side instead of 1, so only the sideways offset has changed
    // between the two results.
    behind.setPositionAndOrientation({38.0f, 0.0f, 5.0f}, behind.angles);
    EXPECT_EQ(self.checkAllies(3, nullptr), 0) << "6 to the side";
}

// The enemy is 10 from the victim, atVictim 2 and away about 21.5. Purpose 5 therefore counts only
// away and remembers its position.
TEST_F(EnemyAlliesTest, RememberedPointNearRAndSharedTargets) {
    TestStalker& self = enemy();
    TestWalker& hunted = prey({32.0f, 0.0f, 20.0f});
    self.victimInfo.victim = &hunted;
    TestStalker& atVictim = ally({32.0f, 0.0f, 22.0f});
    TestStalker& away = ally({40.0f, 0.0f, 40.0f});
    self.clearRememberedPoint();
    EXPECT_EQ(self.rememberedPoint.y, kNone);
    EXPECT_EQ(self.checkAllies(5, nullptr), 1);
    EXPECT_EQ(self.rememberedPoint.x, 40.0f) << "the ally farther from the victim than the enemy";
    // The ally is still counted, but the remembered point changes only for one nearer to the world
    // origin: (50, 50) is about 70.7 from it, the stored (40, 40) about 56.6.
    away.setPositionAndOrientation({50.0f, 0.0f, 50.0f}, away.angles);
    EXPECT_EQ(self.checkAllies(5, nullptr), 1);
    EXPECT_EQ(self.rememberedPoint.x, 40.0f) << "farther from the world origin: not taken";

    // After the move, away is about 35 from the victim, so atVictim is the only one within 20.
    // Marking it as in range then brings the count to 0.
    EXPECT_EQ(self.checkAllies(7, nullptr), 1) << "an ally within 20 of the victim";
    atVictim.inRange = true;
    EXPECT_EQ(self.checkAllies(7, nullptr), 0);

    const CVector point{40.0f, 1.0f, 8.0f};
    // The enemy keeps only the address, so the point has to live as long as the checks that use
    // it. Purpose 8 looks for an ally whose destination has the same coordinates.
    self.currentPathPoint = &point;
    EXPECT_EQ(self.checkAllies(8, nullptr), 0);
    away.destination = point;
    EXPECT_EQ(self.checkAllies(8, nullptr), 1) << "an ally goes there";

    TestWalker crate;
    self.targetObject = &crate;
    EXPECT_EQ(self.checkAllies(9, nullptr), 0);
    // The match is made on the same object: the count turns to 1 once both creatures point to this
    // crate.
    atVictim.targetObject = &crate;
    EXPECT_EQ(self.checkAllies(9, nullptr), 1);
}

// From the enemy, near is about 19 away, searching 12 and distant 40. The purpose returns 0 even
// when it acts, so its effect has to be read from the allies' own fields.
TEST_F(EnemyAlliesTest, AlliesNearByTakeTheVictimOrSearchForIt) {
    TestStalker& self = enemy();
    TestWalker& hunted = prey({10.0f, 0.0f, 40.0f});
    TestStalker& near = ally({16.0f, 0.0f, 20.0f});
    TestStalker& searching = ally({20.0f, 0.0f, 10.0f});
    TestStalker& distant = ally({32.0f, 0.0f, 50.0f});
    EXPECT_EQ(self.checkAllies(10, nullptr), 0);
    EXPECT_EQ(near.victimInfo.victim, nullptr) << "no victim to hand over";
    self.victimInfo.victim = &hunted;
    searching.victimInfo.victim = &hunted;
    // This ally already has the victim but is only searching the area. The call gives it the
    // victim's position and turns its goal into a search for the victim.
    searching.goal = kGoalSearchArea;
    EXPECT_EQ(self.checkAllies(10, nullptr), 0);
    EXPECT_EQ(near.victimInfo.victim, &hunted);
    EXPECT_EQ(near.victimInfo.lastKnownPosition.x, 10.0f);
    EXPECT_EQ(near.victimInfo.sightState, 1);
    EXPECT_EQ(searching.goal, kGoalSearch);
    EXPECT_EQ(searching.victimInfo.lastKnownPosition.z, 40.0f);
    EXPECT_EQ(distant.victimInfo.victim, nullptr) << "40 away";

    TestThule& thule = place(std::make_unique<TestThule>());
    // Same place as the enemy, so distant is again 40 away. It was out of reach for the stalker
    // and is within reach here, which leaves the type as the cause.
    thule.setPositionAndOrientation({32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    thule.victimInfo.victim = &hunted;
    thule.allies[0] = &distant;
    EXPECT_EQ(thule.checkAllies(10, nullptr), 0);
    EXPECT_EQ(distant.victimInfo.victim, &hunted) << "a thule reaches 130";
    EXPECT_EQ(distant.victimInfo.sightState, 1);
}

// From the danger at the origin, a is about 28 away, ranged 30 and outside 85. Ranged is near
// enough but stays relaxed because it is in range, while outside fails on distance.
TEST_F(EnemyAlliesTest, TakeCoverAndOnVictimCount) {
    TestStalker& self = enemy();
    TestStalker& a = ally({20.0f, 0.0f, 20.0f});
    TestStalker& ranged = ally({22.0f, 0.0f, 20.0f});
    TestStalker& outside = ally({60.0f, 0.0f, 60.0f});
    ranged.inRange = true;
    // Any destination other than kNone will do here. It shows that the order to take cover drops
    // the old one.
    a.destination = CVector{1.0f, 2.0f, 3.0f};
    self.dangerPoint = CVector{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(self.checkAllies(14, nullptr), 0);
    EXPECT_EQ(a.goal, kGoalTakeCover);
    EXPECT_EQ(a.destination.x, kNone);
    EXPECT_GE(a.coverTimer, 4.0f);
    EXPECT_LE(a.coverTimer, 7.0f);
    EXPECT_EQ(ranged.goal, kGoalRelaxed);
    EXPECT_EQ(outside.goal, kGoalRelaxed) << "more than 52 from the danger";
    EXPECT_EQ(self.coverWarned, 1);

    TestWalker& hunted = prey({32.0f, 0.0f, 26.0f});
    // With no victim the answer must be false before anything is counted, since a count of 0 would
    // already exceed -1.
    EXPECT_FALSE(self.countAlliesOnVictim(-1)) << "no victim";
    self.victimInfo.victim = &hunted;
    // Matches the true distance, z = 10 to z = 26. From the victim, a is about 13.4 away, ranged
    // 11.7 and outside 44, so two allies are nearer than the enemy.
    self.victimInfo.distance = 16.0f;
    for (TestStalker* const x : {&a, &ranged, &outside}) {
        x->victimInfo.victim = &hunted;
        x->victimInfo.sightState = 1;
    }
    EXPECT_TRUE(self.countAlliesOnVictim(1)) << "two stand nearer than 16";
    // The count has to be greater than the argument: 2 exceeds 1 but not 2. When ranged loses
    // sight of the victim the count falls to 1, and even an argument of 1 fails.
    EXPECT_FALSE(self.countAlliesOnVictim(2));
    ranged.victimInfo.sightState = 2;
    EXPECT_FALSE(self.countAlliesOnVictim(1));
}

TEST_F(EnemyAlliesTest, ASoldierAnswersTheCallForHelp) {
    TestStalker& self = enemy();
    EXPECT_EQ(self.checkAllies(16, nullptr), 1) << "1 also when nobody answers";
    ally({40.0f, 0.0f, 10.0f});
    TestAnswerer& dead = place(std::make_unique<TestAnswerer>());
    TestAnswerer& first = place(std::make_unique<TestAnswerer>());
    TestAnswerer& second = place(std::make_unique<TestAnswerer>());
    dead.dying = 2;
    for (TestAnswerer* const s : {&dead, &first, &second}) {
        s->setPositionAndOrientation({30.0f, 0.0f, 12.0f}, CVector{0.0f, 0.0f, 0.0f});
    }
    // Entered by hand, since ally() makes plain stalkers. Slot 0 already holds one, so the search
    // has to pass a creature that is no soldier and then a dead soldier before it reaches first.
    self.allies[1] = &dead;
    self.allies[2] = &first;
    self.allies[3] = &second;
    EXPECT_EQ(self.checkAllies(16, nullptr), 1);
    EXPECT_EQ(self.checkAllies(17, nullptr), 1);
    EXPECT_TRUE(dead.answers.empty());
    // Purpose 16 leaves the answer 10 and purpose 17 the answer 16. Both calls reach the same
    // soldier, so having answered once does not pass the turn to the next.
    EXPECT_EQ(first.answers, (std::vector<int32_t>{10, 16}));
    EXPECT_TRUE(second.answers.empty()) << "only the first living soldier answers";
}

TEST_F(EnemyAlliesTest, APurposeOutsideTheTableIsFatal) {
    // 6 is a hole inside the table, 19 lies just past its end and -1 before its start. The tests
    // above use all the other values from 0 to 18.
    for (const int32_t purpose : {6, 19, -1}) {
        // The statement runs in a child process, so the exit ends only the child and the loop goes
        // on. The enemy is created inside that statement too.
        EXPECT_EXIT(enemy().checkAllies(purpose, nullptr), ExitedWithCode(1),
                    HasSubstr("CEnemy::checkAllies - No purpose defined!"))
            << purpose;
    }
}

// ---------------------------------------------------------------------------------------------
// Patrol routes and chosen points

// One room of 4 x 4 navigation points 16 apart (8, 24, 40, 56 in x and z, 1 above the floor), a
// wall at x = 32 from z = 0 to 48. Patrol points "wpA" (8, 1, 56), "wpB" (40, 1, 40), "wpC"
// (56, 1, 8); "wpD" at (24, 1, 24) has flag 0x02 only; the others are named "c<n>".
class PatrolTest : public EnemyFixture {
protected:
    // Loads its own level after the base set-up. Cells are recognised by position, so the names do
    // not depend on the order in which the level is generated.
    void SetUp() override {
        EnemyFixture::SetUp();
        levelwriter::SPathLevelOptions options;
        options.grid.rooms = 1;
        options.wallRooms = {0};
        levelwriter::SLevelDesc level = levelwriter::generatePathLevel(options);
        int32_t n = 0;
        for (levelwriter::SPathCellDesc& cell : level.cells) {
            // The counter also advances for the four cells renamed below, so the "c" numbers have
            // gaps and twelve of the sixteen cells keep such a name.
            cell.name = "c" + std::to_string(n++);
            const auto at = [&](const float x, const float z) {
                return cell.position[0] == x && cell.position[2] == z;
            };
            if (at(8.0f, 56.0f)) {
                cell.name = "wpA";
            } else if (at(40.0f, 40.0f)) {
                cell.name = "wpB";
            } else if (at(56.0f, 8.0f)) {
                cell.name = "wpC";
            } else if (at(24.0f, 24.0f)) {
                cell.name = "wpD";
                // Replaces the flags instead of adding to them. A mask of 0x40 misses this point,
                // while 0x42 finds it, because one shared bit is enough.
                cell.flags = 0x02;
            }
        }
        loadLevel(level);
    }
};

// Setting the pattern does not collect anything by itself, so collectPatrolPoints has to follow
// each change. Each collection replaces the previous route.
TEST_F(PatrolTest, CollectsTheRouteByPatternAndFlags) {
    TestStalker& s = stalker({36.0f, 0.0f, 36.0f});
    EXPECT_FALSE(s.hasPatrolPattern());
    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "wp*");
    EXPECT_TRUE(s.hasPatrolPattern());
    s.collectPatrolPoints(0x40);
    EXPECT_EQ(s.patrolPoints[0].x, 8.0f) << "sorted by name";
    EXPECT_EQ(s.patrolPoints[1].x, 40.0f);
    EXPECT_EQ(s.patrolPoints[2].x, 56.0f);
    EXPECT_EQ(s.patrolPoints[3].x, kNone) << "wpD lacks the flag";
    s.collectPatrolPoints(0x42);
    EXPECT_EQ(s.patrolPoints[3].x, 24.0f);

    // From (36, 36), wpB at (40, 40) is nearest, so the walk starts at index 1 and goes on by
    // name: wpC, wpD, then round to wpA.
    EXPECT_EQ(s.nextPatrolPoint().x, 40.0f) << "the nearest first";
    EXPECT_EQ(s.currentPatrolPointIndex, 1);
    EXPECT_EQ(s.nextPatrolPoint().x, 56.0f);
    EXPECT_EQ(s.nextPatrolPoint().x, 24.0f);
    EXPECT_EQ(s.nextPatrolPoint().x, 8.0f) << "round to the first";
    s.forgetPatrolRoute();
    EXPECT_EQ(s.currentPatrolPointIndex, -1);

    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "c*");
    s.collectPatrolPoints(0x40);
    for (const CVector& p : s.patrolPoints) {
        EXPECT_LT(p.x, kNone) << "twelve match: the first ten are kept";
    }

    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "wpB");
    s.collectPatrolPoints(0x40);
    EXPECT_EQ(s.nextPatrolPoint().x, 40.0f);
    EXPECT_EQ(s.nextPatrolPoint().x, 40.0f) << "a single point again and again";
    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "nothing*");
    s.collectPatrolPoints(0x40);
    // Clears the index left by the single-point route. With no points collected, the next call
    // must return kNone and leave the index at -1.
    s.forgetPatrolRoute();
    EXPECT_EQ(s.nextPatrolPoint().x, kNone);
    EXPECT_EQ(s.currentPatrolPointIndex, -1);
}

// From (28, 8), the point (24, 8) is only about 4 away and fails the minimum of 5. (40, 8) is 12
// away in a straight line, with the wall in between.
TEST_F(PatrolTest, ChoosesTheNearestReachableFreePoint) {
    TestStalker& s = stalker({28.0f, 0.0f, 8.0f});
    CVector p = s.choosePatrolPoint(0, nullptr, 5.0f, 100.0f, 0x40);
    EXPECT_EQ(p.x, 40.0f) << "(40, 8) is the nearest beyond 5; the graph leads round the wall";
    EXPECT_EQ(p.z, 8.0f);
    ASSERT_NE(s.currentPathPoint, nullptr);

    TestStalker& mate = stalker({60.0f, 0.0f, 60.0f});
    // What counts is where the ally is going, not where it stands, (60, 60). The destination
    // equals the point in all three coordinates, including the height of 1.
    mate.destination = CVector{40.0f, 1.0f, 8.0f};
    s.allies[0] = &mate;
    p = s.choosePatrolPoint(0, nullptr, 5.0f, 100.0f, 0x40);
    EXPECT_EQ(p.x, 40.0f) << "an ally goes to (40, 8): the next one out";
    EXPECT_EQ(p.z, 24.0f);
    s.allies[0] = nullptr;

    s.pathRequest.init();
    s.pathRequest.setCellMask(0x100);
    p = s.choosePatrolPoint(0, nullptr, 5.0f, 100.0f, 0x40);
    EXPECT_EQ(p.x, 8.0f) << "no path through the graph: the points behind the wall are rejected";
    EXPECT_EQ(p.z, 24.0f);

    // The room's points are at most about 68 apart, so a minimum of 200 leaves no candidate and
    // the result is kNone.
    p = s.choosePatrolPoint(0, nullptr, 200.0f, 300.0f, 0x40);
    EXPECT_EQ(p.x, kNone);
}

TEST_F(PatrolTest, CoverRetreatAndSearchRules) {
    TestStalker& s = stalker({24.0f, 0.0f, 28.0f});
    TestWalker& hunted = prey({56.0f, 0.0f, 56.0f});
    s.goal = kGoalTakeCover;
    // The danger is 6 from the enemy. The chosen (24, 40) is 12 from the enemy and 18 from the
    // danger, so the enemy gets there first.
    s.dangerPoint = CVector{24.0f, 0.0f, 22.0f};
    CVector p = s.choosePatrolPoint(0, nullptr, 0.0f, 100.0f, 0x40);
    EXPECT_EQ(p.x, 24.0f);
    EXPECT_EQ(p.z, 40.0f) << "(24, 24) is nearer to the danger than to the enemy";

    // Kind 1 asks for the flag only (8, 1, 8) has.
    s.goal = kGoalRetreat;
    s.victimInfo.victim = &hunted;
    p = s.choosePatrolPoint(1, nullptr, 0.0f, 100.0f, 0x40);
    EXPECT_EQ(p.x, 8.0f);
    EXPECT_EQ(p.z, 8.0f);
    // The enemy is about 25.6 from (8, 8). The victim was about 68 from it and is now 12, so the
    // point no longer serves a retreat.
    hunted.setPositionAndOrientation({8.0f, 0.0f, 20.0f}, hunted.angles);
    p = s.choosePatrolPoint(1, nullptr, 0.0f, 100.0f, 0x40);
    EXPECT_EQ(p.x, kNone) << "the only point lies nearer to the victim";

    s.goal = kGoalSearchArea;
    s.victimInfo.distance = 1000.0f;
    // Starts from an empty memory, so the points chosen above cannot influence the search. The
    // newest choice goes to index 0 and pushes the older one to index 1.
    s.clearRecentPoints();
    const CVector first = s.choosePatrolPoint(0, nullptr, 0.0f, 100.0f, 0x40);
    EXPECT_EQ(s.recentPoints[0].x, first.x) << "pushed onto the recent points";
    const CVector second = s.choosePatrolPoint(0, nullptr, 0.0f, 100.0f, 0x40);
    EXPECT_FALSE(second.x == first.x && second.z == first.z) << "a recent point is not taken again";
    EXPECT_EQ(s.recentPoints[1].x, first.x);
}

// On the level the creature hunts by sight, shouts, hands its victim to the allies, and without
// one walks its route.
TEST_F(PatrolTest, TheCreatureHuntsAlertsAndPatrols) {
    TestStalker& s = stalker({20.0f, 0.0f, 36.0f});
    TestStalker& mate = stalker({24.0f, 0.0f, 40.0f});
    std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "wp*");
    s.collectPatrolPoints(0x40);
    s.process(1.0f / 30.0f);
    EXPECT_EQ(s.goal, kGoalPatrol);
    EXPECT_EQ(s.destination.x, 40.0f) << "wpB is the nearest";
    // Placing the creature on its destination stands in for the walk. The order is wpC, wpA and
    // back to wpB, as the mask 0x40 left wpD out of the route.
    for (const float x : {56.0f, 8.0f, 40.0f}) {
        s.setPositionAndOrientation(s.destination, s.angles);
        s.process(1.0f / 30.0f);
        EXPECT_EQ(s.destination.x, x) << "on arrival the next point of the route";
    }

    s.setPositionAndOrientation({20.0f, 0.0f, 36.0f}, CVector{0.0f, 0.0f, 0.0f});
    TestWalker& hunted = prey({20.0f, 0.0f, 56.0f});
    // Makes the search for a victim due, so that the single step below performs it. The prey
    // stands 20 straight ahead along z.
    s.victimScanTimer = 0.0f;
    s.process(1.0f / 30.0f);
    EXPECT_EQ(s.victimInfo.victim, &hunted);
    EXPECT_EQ(s.victimInfo.sightState, 1);
    EXPECT_EQ(s.goal, kGoalChase);
    EXPECT_EQ(s.allies[0], &mate) << "the scan lists its friend";
    // Only s is processed here, so the mate's victim and alert timer can come from nothing but the
    // step of s.
    EXPECT_EQ(mate.victimInfo.victim, &hunted) << "and hands it the victim";
    EXPECT_GE(mate.alertTimer, 10.0f);
}

}  // namespace
