// The enemy: its block at every version, the victim choice, liking and the scan.
#include "tests/core/characters/EnemyFixture.h"
#include "TestActors.h"
#include "TestFonts.h"
#include "core/actors/actorProperty.h"
#include "core/effects/gore.h"
#include "core/game/dfont.h"
#include "engine/CMini3D.h"
#include "renderers/null/vyxnull.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// A point whose coordinates hold this value counts as not set. The tests look at x alone to
// recognise one.
constexpr float kNone = 99999.9f;

// Names that a property block may refer to. The pointers lead to actors local to a test body, so
// the map is emptied in TearDown before another test can look up a dead one.
std::map<std::string, CBraskActor*> gNamed;

// An unknown name gives null, which the loader takes as a reference to nobody. It is a plain
// function because it is handed over by its bare name, and so it reads its names from a global.
CBraskActor* findNamed(const char* const name) {
    const auto found = gNamed.find(name);
    return found != gNamed.end() ? found->second : nullptr;
}

// The enemy's lines as the mission writer makes them at the version: the base actor's lines for
// versions 1 to 3, the character's from 4, then the enemy's.
std::string enemyBlockText(const int32_t version, const missionwriter::SEnemyProps& props) {
    missionwriter::CBlock b;
    missionwriter::baseProps(b, kActorVersion, missionwriter::SBaseProps{});
    if (version >= 4) {
        missionwriter::characterProps(b, 16, missionwriter::SCharacterProps{});
    }
    missionwriter::enemyProps(b, version, props);
    return missionwriter::actorBlock("TestStalker", "stalker", b);
}

// The version is a static of CEnemy, not part of the text, so it must be set before the load and
// reset after it, or a later load would be read by the wrong layout. Passing a version that does
// not match the text is how the error test gets a bad block.
void loadEnemy(CBraskActor& actor, const std::string& text, const int32_t version) {
    resetLoadedVersions();
    CEnemy::loadedVersion = version;
    loadActorPropertyText(actor, text);
    resetLoadedVersions();
}

// Stands in for the gore system and only notes the points it is asked to clear, so a test can tell
// which position was passed.
class SplatRecorder : public CGore {
public:
    void clearSplatsNear(const CVector& point) override { cleared.push_back(point); }
    std::vector<CVector> cleared;
};

class EnemyTest : public EnemyFixture {
protected:
    // The name lookup and an empty property state are installed after the base set-up, so each
    // test starts with no reference state left over from an earlier load.
    void SetUp() override {
        EnemyFixture::SetUp();
        setPropertyActorFinder(findNamed);
        setPropertyState(SPropertyState{});
    }
    void TearDown() override {
        setPropertyActorFinder(nullptr);
        gNamed.clear();
        resetLoadedVersions();
        EnemyFixture::TearDown();
    }
};

// ---------------------------------------------------------------------------------------------
// Construction, set-up and properties

TEST_F(EnemyTest, ConstructionThenSetupGiveTheirValues) {
    TestStalker s;
    EXPECT_EQ(s.randomizeMe, 1);
    EXPECT_EQ(s.voiceLetter, 'a');
    EXPECT_EQ(s.stateWordB, 2);
    EXPECT_EQ(s.spawnType, 1);
    EXPECT_EQ(s.guardDistance, 100.0f);
    EXPECT_STREQ(s.postModeCond, "none");
    EXPECT_STREQ(s.holdPosCond, "none");
    EXPECT_STREQ(s.patrolNamePattern, "");
    EXPECT_FLOAT_EQ(s.loquaciousness, 0.2f);
    EXPECT_FLOAT_EQ(s.perception, 0.5f);
    // The speed is drawn at random within a tenth of 1, so only its range can be checked.
    EXPECT_GE(s.speed, 0.9f);
    EXPECT_LE(s.speed, 1.1f);
    // Only the total of the four words is fixed here; the check does not tell which of them are
    // set.
    EXPECT_EQ(s.aiFlagA + s.aiFlagB + s.aiFlagC + s.coverWarned, 2);
    for (const CVector& p : s.patrolPoints) {
        EXPECT_EQ(p.x, kNone) << "patrol points are none points before any collection";
    }

    // Everything below is moved off its default first, so that a reset by setup can be told from a
    // value that was never changed. The stateValue of 7 is the counter-example that has to
    // survive.
    s.goal = kGoalAttack;
    s.victimInfo.victim = &s;
    s.victimInfo.sightState = 1;
    s.attackTimer = 4.0f;
    s.stateValue = 7.0f;
    s.currentPatrolPointIndex = 3;
    s.recentPoints[2] = CVector{1.0f, 2.0f, 3.0f};
    s.courage = 0.75f;
    s.loyalty = 0.5f;
    s.allies[0] = &s;
    s.setup();
    EXPECT_EQ(s.goal, kGoalRelaxed);
    EXPECT_EQ(s.victimInfo.victim, nullptr);
    EXPECT_EQ(s.victimInfo.distance, 1e20f);
    EXPECT_EQ(s.victimInfo.lastKnownPosition.x, kNone);
    EXPECT_EQ(s.victimInfo.sightState, 0);
    EXPECT_EQ(s.attackTimer, 0.0f);
    EXPECT_EQ(s.stateValue, 7.0f) << "row 24 is not reset by set-up";
    EXPECT_EQ(s.currentPatrolPointIndex, -1);
    EXPECT_EQ(s.recentPoints[2].x, 0.0f);
    // Set-up derives morale from the persona: courage 0.75 plus loyalty 0.5 gives 1.25. Both must
    // therefore be in place before setup is called.
    EXPECT_FLOAT_EQ(s.morale, 1.25f);
    EXPECT_EQ(s.allies[0], nullptr);
    EXPECT_EQ(s.destination.x, kNone);
    EXPECT_EQ(s.rememberedPoint.x, kNone);
    EXPECT_EQ(s.victimHeight, 150.0f);
    EXPECT_EQ(s.smellDist, 10.0f);
    EXPECT_FLOAT_EQ(s.turnSpeed, kPi / 2.0f);
    EXPECT_EQ(s.aiWordA, 0);
    EXPECT_EQ(s.scaleFactor, 1.0f);
}

// Each version carries the properties of its time; saving writes the current version, and loading
// what was saved gives the same values.
TEST_F(EnemyTest, PropertiesRoundTripAtEveryVersion) {
    TestWalker target;
    TestStalker post;
    std::snprintf(target.name, sizeof(target.name), "target");
    std::snprintf(post.name, sizeof(post.name), "post");
    gNamed = {{"target", &target}, {"post", &post}};
    missionwriter::SEnemyProps props;
    props.speed = 1.05f;
    props.hitPoints = 40.0f;
    props.poolMe = 1;
    props.randomizeMe = 0;
    props.scriptVictim = "target";
    props.patrolNamePattern = "pt*";
    props.guardDistance = 80.0f;
    props.victimHeight = 12.0f;
    props.victim = "target";
    props.smellDist = 4.0f;
    // The ten persona values run from 0.05 to 0.50 and all differ, so two properties read in the
    // wrong order show up. Index 4 gives 0.25 for marksmanship, and index 6 gives 0.35 for
    // perception.
    for (int32_t i = 0; i < 10; ++i) {
        props.persona[i] = 0.05f * static_cast<float>(i + 1);
    }
    props.ourPost = "post";
    props.postModeFlag = 1;
    props.postModeCond = "guardsUp";
    props.holdPosFlag = 1;
    props.holdPosCond = "holdIt";
    props.largestPatrolPointIndex = 7;
    props.currentPatrolPointIndex = 2;
    props.nextPatrolPoint = "post";
    props.spawnType = 2;

    // The flags say which groups of properties a version carries. A group that is missing must
    // leave the constructor's values alone.
    struct Case {
        int32_t version;
        bool persona;
        bool post;
        bool spawn;
    };
    // The versions sit on both sides of a change: 3 has its own hit points and 4 takes the
    // character's, while 19 adds the spawn type that 18 lacks.
    const Case cases[] = {
        {1, false, false, false}, {3, false, false, false}, {4, false, false, false},
        {18, true, true, false},  {19, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        TestStalker s;
        // The constructor draws the speed at random, so version 1, which has no speed line, can
        // only be compared with what this very object was built with.
        const float builtSpeed = s.speed;
        loadEnemy(s, enemyBlockText(c.version, props), c.version);
        EXPECT_EQ(s.speed, c.version >= 2 ? 1.05f : builtSpeed);
        EXPECT_EQ(s.poolMe, c.version >= 3 ? 1 : 0);
        // The 40 from the enemy's own lines shows up at version 3 alone. In the other rows the
        // value is 100, either the built one or the one in the character's lines.
        EXPECT_EQ(s.hitPoints, c.version == 3 ? 40.0f : 100.0f) << "hit points at 3; the character's from 4";
        EXPECT_EQ(s.randomizeMe, c.persona ? 0 : 1);
        EXPECT_EQ(s.scriptVictim, c.persona ? &target : nullptr);
        EXPECT_STREQ(s.patrolNamePattern, c.persona ? "pt*" : "");
        EXPECT_EQ(s.guardDistance, c.persona ? 80.0f : 100.0f);
        EXPECT_EQ(s.victimInfo.victim, c.persona ? &target : nullptr);
        EXPECT_FLOAT_EQ(s.loquaciousness, c.persona ? 0.05f : 0.2f);
        EXPECT_FLOAT_EQ(s.marksmanship, c.persona ? 0.25f : 0.5f);
        EXPECT_FLOAT_EQ(s.awareness, c.persona ? 0.3f : 0.5f);
        EXPECT_FLOAT_EQ(s.perception, c.persona ? 0.35f : 0.5f);
        EXPECT_FLOAT_EQ(s.intelligence, c.post ? 0.4f : 0.5f);
        EXPECT_EQ(s.ourPost, c.post ? &post : nullptr);
        EXPECT_STREQ(s.holdPosCond, c.post ? "holdIt" : "none");
        EXPECT_EQ(s.postModeFlag, c.post ? 1 : 0);
        EXPECT_EQ(s.currentPatrolPointIndex, c.post ? 2 : -1);
        EXPECT_EQ(s.spawnType, c.spawn ? 2 : 1);

        // The block went in with a largest index of 7 and a next patrol point, yet neither is
        // saved. Both are written as unset whatever was loaded.
        const std::string saved = actorPropertyText(s);
        EXPECT_THAT(saved, HasSubstr("-1    // largestPatrolPointIndex")) << "written as -1";
        EXPECT_THAT(saved, HasSubstr("\"(none)\"\t\t// nextPatrolPoint")) << "written as none";
        // Whatever version was read, the save is in the current layout and so is loaded with
        // kVersion. Comparing the two texts also covers properties that are not checked one by one
        // above.
        TestStalker again;
        loadEnemy(again, saved, CEnemy::kVersion);
        EXPECT_EQ(actorPropertyText(again), saved);
        EXPECT_EQ(again.victimInfo.victim, s.victimInfo.victim);
        EXPECT_EQ(again.currentPatrolPointIndex, s.currentPatrolPointIndex);
    }
}

// References that name no character, the no-victim marker, NaN and negative persona values.
TEST_F(EnemyTest, BadPropertyValuesBecomeUsableOnes) {
    TestWalker target;
    // The thing can be found by name but is not a character, so the lookup succeeds and the victim
    // has to be refused by its type.
    TestThing thing;
    std::snprintf(target.name, sizeof(target.name), "target");
    std::snprintf(thing.name, sizeof(thing.name), "thing");
    gNamed = {{"target", &target}, {"thing", &thing}};
    missionwriter::SEnemyProps props;
    props.victim = "thing";
    props.persona[2] = -0.5f;
    props.persona[6] = -3.0f;
    props.guardDistance = -5.0f;
    props.scriptVictim = "MARKER";
    std::string block = enemyBlockText(19, props);
    // The script victim as the all-ones marker.
    block.replace(block.find("\"MARKER\""), 8, "ffffffff");

    TestStalker s;
    loadEnemy(s, block, 19);
    EXPECT_EQ(s.scriptVictim, kNoVictim) << "the all-ones marker forces no victim";
    EXPECT_EQ(s.victimInfo.victim, nullptr) << "a victim that is not a character is none";
    EXPECT_EQ(s.courage, 0.0f);
    EXPECT_EQ(s.perception, 0.0f);
    EXPECT_EQ(s.guardDistance, 0.0f);
    // Both the perception and the guard distance are now 0, which gives the scan an empty range.
    // The call has to come back with 0 for no victim.
    s.setup();
    EXPECT_EQ(s.chooseVictim(1.0f), 0) << "a scan of range 0 finds nothing, and does not fail";
}

TEST_F(EnemyTest, BadBlocksStopWithAPropertyError) {
    missionwriter::SEnemyProps longPattern;
    longPattern.patrolNamePattern = std::string(120, 'p');
    // EXPECT_EXIT runs the block in a child process, so the exit ends only the child and its
    // half-loaded state never reaches this test. The text is matched against what the child wrote
    // to stderr.
    EXPECT_EXIT(
        {
            TestStalker s;
            loadEnemy(s, enemyBlockText(19, longPattern), 19);
        },
        ExitedWithCode(1), HasSubstr("patrolNamePattern"));
    // The text is a good version 19 block; only the version announced for it, 0, is wrong.
    EXPECT_EXIT(
        {
            TestStalker s;
            loadEnemy(s, enemyBlockText(19, missionwriter::SEnemyProps{}), 0);
        },
        ExitedWithCode(1), HasSubstr("CEnemy"));
    missionwriter::SEnemyProps notANumber;
    // Index 2 is the courage. A negative value there is raised to 0, but NaN stops the load, since
    // it could not be put into any range.
    notANumber.persona[2] = std::nanf("");
    EXPECT_EXIT(
        {
            TestStalker s;
            loadEnemy(s, enemyBlockText(19, notANumber), 19);
        },
        ExitedWithCode(1), HasSubstr("courage"));
}

// The script's no-victim marker goes out as the all-ones reference and comes back as the marker;
// the other markers name nobody.
TEST_F(EnemyTest, TheNoVictimMarkerSurvivesSaveAndLoad) {
    TestStalker s;
    std::snprintf(s.name, sizeof(s.name), "stalker");
    s.setScriptVictim(kNoVictim);
    const std::string saved = actorPropertyText(s);
    EXPECT_THAT(saved, HasSubstr("ffffffff\t\t// scriptVictim"));

    missionwriter::SEnemyProps props;
    props.scriptVictim = "MARKER";
    // Only the all-ones text turns into the kNoVictim pointer. The other two both load as null,
    // yet each is saved again as it was written, so the pointer alone does not decide what a save
    // puts out.
    for (const auto& [text, expected] : std::vector<std::pair<const char*, CBraskActor*>>{
             {"ffffffff", kNoVictim}, {"ff000001", nullptr}, {"\"(none)\"", nullptr}}) {
        std::string block = enemyBlockText(19, props);
        block.replace(block.find("\"MARKER\""), 8, text);
        TestStalker loaded;
        loadEnemy(loaded, block, 19);
        EXPECT_EQ(loaded.scriptVictim, expected) << text;
        EXPECT_THAT(actorPropertyText(loaded), HasSubstr(std::string(text) + "\t\t// scriptVictim"));
    }
}

// A marker in a reference the enemy keeps as a plain pointer names nobody; a save writes it back
// while the pointer stays null, and an actor given later is saved instead.
TEST_F(EnemyTest, MarkersInPlainReferencesAreWrittenBack) {
    TestWalker target;
    std::snprintf(target.name, sizeof(target.name), "target");
    gNamed = {{"target", &target}};
    // The member pointer places the marker in one property per row, and the function later gives
    // that same reference a real actor, so one loop serves all three.
    struct Case {
        const char* description;
        std::string missionwriter::SEnemyProps::*field;
        std::function<void(TestStalker&, TestWalker*)> give;
    };
    const Case cases[] = {
        {"victim", &missionwriter::SEnemyProps::victim, [](TestStalker& s, TestWalker* t) { s.victimInfo.victim = t; }},
        {"scriptVictim", &missionwriter::SEnemyProps::scriptVictim,
         [](TestStalker& s, TestWalker* t) { s.scriptVictim = t; }},
        {"ourPost", &missionwriter::SEnemyProps::ourPost, [](TestStalker& s, TestWalker* t) { s.ourPost = t; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        missionwriter::SEnemyProps props;
        props.*c.field = "MARKER";
        std::string block = enemyBlockText(19, props);
        block.replace(block.find("\"MARKER\""), 8, "ff0000ab");
        TestStalker s;
        loadEnemy(s, block, 19);
        // All three references are checked in every row, so a marker that ended up in the wrong
        // one is noticed too.
        EXPECT_TRUE(s.ourPost == nullptr && s.scriptVictim == nullptr && s.victimInfo.victim == nullptr)
            << "a marker names nobody";
        EXPECT_THAT(actorPropertyText(s), HasSubstr(std::string("ff0000ab\t\t// ") + c.description));
        // Once the pointer is set it takes precedence over the remembered marker, and the save
        // names the actor.
        c.give(s, &target);
        EXPECT_THAT(actorPropertyText(s), HasSubstr(std::string("\"target\"\t\t// ") + c.description));
    }
}

// ---------------------------------------------------------------------------------------------
// Victim choice

TEST_F(EnemyTest, ChoosesTheVisibleVictimOverOneBehindAWall) {
    // The hidden walker is 30 units away, straight behind the wall, and the visible one about 37,
    // so distance alone would pick the wrong one. chooseVictim answers 1 for a victim in sight, 2
    // for one kept out of sight and 0 for none.
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& hidden = prey({32.0f, 0.0f, 40.0f});
    TestWalker& seen = prey({10.0f, 0.0f, 40.0f});
    EXPECT_EQ(s.chooseVictim(0.0f), 1);
    EXPECT_EQ(s.victimInfo.victim, &seen) << "the nearer one is behind the wall";
    EXPECT_EQ(s.victimInfo.lastKnownPosition.z, 40.0f);
    EXPECT_GE(s.alertTimer, 10.0f);
    EXPECT_GE(s.victimScanTimer, 0.5f);
    EXPECT_LE(s.victimScanTimer, 1.5f);
    (void)hidden;

    seen.setPositionAndOrientation({32.0f, 0.0f, 44.0f}, seen.angles);
    // Each scan draws a new wait of 0.5 to 1.5 seconds. Setting it to 0 makes the next call look
    // again instead of repeating the stored answer.
    s.victimScanTimer = 0.0f;
    EXPECT_EQ(s.chooseVictim(0.0f), 2) << "nobody in sight: the old victim is kept, not seen";
    EXPECT_EQ(s.victimInfo.victim, &seen);
}

TEST_F(EnemyTest, LikingWeighsAgainstDistanceAndFriendsBecomeAllies) {
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& near = prey({22.0f, 0.0f, 20.0f});
    TestWalker& disliked = prey({54.0f, 0.0f, 40.0f});
    TestStalker& mate = stalker({30.0f, 0.0f, 12.0f});
    TestWalker& pal = prey({36.0f, 0.0f, 12.0f});
    // The lowest sum of liking and distance wins: 50 + 14 = 64 for the near walker against -50 +
    // 37 = -13 for the disliked one. The mate has no entry and still counts as a friend, because
    // it is a stalker too.
    s.likings = {{&near, 50}, {&disliked, -50}, {&pal, 100}};
    EXPECT_EQ(s.chooseVictim(0.0f), 1);
    EXPECT_EQ(s.victimInfo.victim, &disliked) << "liking + distance: -50 + 37 beats 50 + 14";
    EXPECT_EQ(s.allies[0], &mate);
    EXPECT_EQ(s.allies[1], nullptr) << "a friend that is no enemy is not listed";
}

TEST_F(EnemyTest, ScanSkipsWhatItMayNotChase) {
    struct Case {
        const char* what;
        float preyY;
        int32_t dying;
        float guard;
        float perception;
        int32_t expected;
    };
    // The prey stands 16 units away, and each row changes what one rule sees. The last row raises
    // the perception to 1, so that only the guard distance of 15 can exclude it.
    const Case cases[] = {
        {"in range", 0.0f, 0, 100.0f, 0.5f, 1},
        {"too high", 2.0f, 0, 100.0f, 0.5f, 0},
        {"dying", 0.0f, 1, 100.0f, 0.5f, 0},
        {"beyond the scan range", 0.0f, 0, 100.0f, 0.1f, 0},
        {"beyond the guard distance", 0.0f, 0, 15.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        actors.clear();
        TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
        TestStalker& p = stalker({32.0f, c.preyY, 26.0f});
        s.victimHeight = 1.0f;
        // Without this entry the other stalker would be a friend and never be chased; a liking of
        // 0 makes it fair prey.
        s.likings[&p] = 0;
        p.dying = c.dying;
        s.guardDistance = c.guard;
        s.perception = c.perception;
        EXPECT_EQ(s.chooseVictim(0.0f), c.expected) << c.what;
    }
}

TEST_F(EnemyTest, ScriptVictimAndSwitchesOverrideTheScan) {
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& seen = prey({10.0f, 0.0f, 40.0f});
    TestStalker& forced = stalker({50.0f, 0.0f, 50.0f});
    TestThing thing;

    // An attacker is planted first to show that the no-victim order also wipes the memory of who
    // struck last. Otherwise that attacker could come back as a victim later.
    s.lastAttacker = &seen;
    s.wasAttacked = 1;
    s.setScriptVictim(kNoVictim);
    EXPECT_EQ(s.chooseVictim(0.0f), 0) << "no victim even with one in plain view";
    EXPECT_EQ(s.victimInfo.victim, nullptr);
    EXPECT_EQ(s.lastAttacker, nullptr);
    EXPECT_EQ(s.wasAttacked, 0);

    // The forced victim is a stalker, and so a friend by default, and a visible walker is nearer.
    // The script's choice outranks both the liking and the distance.
    s.setScriptVictim(&forced);
    EXPECT_EQ(s.chooseVictim(0.0f), 1);
    EXPECT_EQ(s.victimInfo.victim, &forced);
    EXPECT_EQ(s.victimInfo.lastKnownPosition.x, 50.0f);

    forced.dying = 2;
    EXPECT_EQ(s.chooseVictim(0.0f), 1) << "a dead script victim falls through to the scan";
    EXPECT_EQ(s.victimInfo.victim, &seen);

    s.setScriptVictim(&thing);
    s.victimScanTimer = 0.0f;
    EXPECT_EQ(s.chooseVictim(0.0f), 1) << "a script victim that is no character counts as none";
    EXPECT_EQ(s.victimInfo.victim, &seen);
    s.setScriptVictim(nullptr);

    // Each switch is tried alone: with it on the victim is dropped, and after the reset the same
    // scan finds one again. The timer is cleared both times so that neither answer is a stored
    // one.
    const auto blocked = [&](const char* what) {
        s.victimScanTimer = 0.0f;
        EXPECT_EQ(s.chooseVictim(0.0f), 0) << what;
        EXPECT_EQ(s.victimInfo.victim, nullptr) << what;
        resetGameSwitches();
        s.victimScanTimer = 0.0f;
        EXPECT_EQ(s.chooseVictim(0.0f), 1) << what;
    };
    gGame->enemiesFrozen = 1;
    blocked("enemies frozen");
    gGame->allowEnemyAttackFlag = 0;
    blocked("attacks not allowed");
    gEventList->setGameFlag("Capture", true);
    blocked("Capture");
}

TEST_F(EnemyTest, BetweenScansTheStoredStateHoldsUntilTheVictimDies) {
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestStalker& p = stalker({10.0f, 0.0f, 40.0f});
    s.likings[&p] = 0;
    // The caller has to store the answer in sightState, because between scans chooseVictim hands
    // that stored value back.
    s.victimInfo.sightState = s.chooseVictim(0.0f);
    ASSERT_EQ(s.victimInfo.sightState, 1);
    s.victimScanTimer = 1.0f;
    p.setPositionAndOrientation({32.0f, 0.0f, 44.0f}, p.angles);
    s.victimInfo.sightState = 2;
    EXPECT_EQ(s.chooseVictim(0.25f), 2) << "no new sight test before the scan is due";
    // This is 1.0 less the 0.25 that was passed in. A scan would have drawn a new random wait
    // instead, so the exact value shows that none took place.
    EXPECT_FLOAT_EQ(s.victimScanTimer, 0.75f);
    // A dying victim is dropped at once, although 0.75 seconds were left. The timer falls to 0, so
    // the next call scans without waiting.
    p.dying = 1;
    EXPECT_EQ(s.chooseVictim(0.25f), 0);
    EXPECT_EQ(s.victimInfo.victim, nullptr);
    EXPECT_EQ(s.victimScanTimer, 0.0f);
}

TEST_F(EnemyTest, AFriendsAlarmIsTakenOverInTheScan) {
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestStalker& mate = stalker({30.0f, 0.0f, 20.0f});
    TestWalker& hunted = prey({32.0f, 0.0f, 50.0f});
    // The mate shouts, with state 0, and has a victim that this enemy cannot see. What is taken
    // over is that victim and its position, not the place of the mate.
    mate.victimInfo.victim = &hunted;
    mate.alertInfo.shoutState = 0;
    s.alertInfo.shoutState = 0;
    s.alertInfo.heardTimer = 0.0f;
    EXPECT_EQ(s.chooseVictim(0.0f), 0) << "the hunted one is behind the wall";
    EXPECT_EQ(s.alertInfo.heardState, 0);
    EXPECT_EQ(s.alertInfo.actor, &hunted);
    EXPECT_EQ(s.alertInfo.point.z, 50.0f);
    EXPECT_GE(s.alertInfo.heardTimer, 0.5f);
    EXPECT_GE(s.alertTimer, 10.0f);

    // The fresh alert info has no shout of its own, while the mate is still shouting. The timers
    // are cleared so that nothing but the missing shout can keep the alarm out.
    s.alertInfo = CCharacter::SAlertInfo{};
    s.alertTimer = 0.0f;
    s.victimScanTimer = 0.0f;
    s.chooseVictim(0.0f);
    EXPECT_EQ(s.alertInfo.heardState, 2) << "an enemy that is not shouting itself hears nothing";
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(EnemyTest, DamageMakesTheAttackerTheVictimUnlessItIsAFriend) {
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& shooter = prey({10.0f, 0.0f, 40.0f});
    TestWalker& worse = prey({12.0f, 0.0f, 40.0f});
    TestStalker& mate = stalker({30.0f, 0.0f, 20.0f});

    // The mate has no liking entry and is a friend by default. Its hit raises the alert timer but
    // leaves both the attacker and the victim empty.
    SDamageInfo friendly;
    friendly.amount = 5.0f;
    friendly.source = &mate;
    s.takeDamage(friendly);
    EXPECT_EQ(s.lastAttacker, nullptr) << "a friend is not recorded";
    EXPECT_EQ(s.victimInfo.victim, nullptr);
    EXPECT_GE(s.alertTimer, 10.0f) << "but the enemy is alerted";

    SDamageInfo shot;
    shot.amount = 5.0f;
    shot.source = &shooter;
    s.takeDamage(shot);
    EXPECT_EQ(s.lastAttacker, &shooter);
    EXPECT_EQ(s.wasAttacked, 1);
    EXPECT_LE(s.attackerTimer, 5.0f);
    EXPECT_EQ(s.victimInfo.victim, &shooter);
    EXPECT_EQ(s.victimInfo.sightState, 1);

    // A seen victim is kept unless the new attacker is liked less.
    s.likings = {{&shooter, 0}, {&worse, -80}};
    // The mate's victim is cleared first, so that afterwards it can only have come from the
    // warning. The mate stands about 10 units away, well inside the 30.
    mate.victimInfo.victim = nullptr;
    s.allies[0] = &mate;
    SDamageInfo second;
    second.amount = 5.0f;
    second.source = &worse;
    s.takeDamage(second);
    EXPECT_EQ(s.victimInfo.victim, &worse);
    EXPECT_EQ(mate.victimInfo.victim, &worse) << "allies within 30 units are told";

    s.alertTimer = 0.0f;
    SDamageInfo none;
    none.amount = 0.0f;
    none.source = &shooter;
    s.takeDamage(none);
    EXPECT_EQ(s.alertTimer, 0.0f) << "no amount, no reaction";
}

// A gun's shot names the gun as its source and the one who carries it as the owner: the enemy
// turns on the carrier, and warns its allies of him.
TEST_F(EnemyTest, AShotMakesTheGunsCarrierTheAttacker) {
    // The rows separate source and owner. An owner is taken as the attacker, a source that is
    // itself a character serves when there is no owner, and a gun with neither leaves the present
    // victim alone.
    struct SCase {
        const char* what;
        bool gunIsSource;
        bool carrierIsOwner;
        bool expectCarrier;
    } cases[] = {
        {"a gun carried by the shooter", true, true, true},
        {"the shooter's own blow", false, false, true},
        {"a gun nobody carries", true, false, false},
    };
    for (const SCase& c : cases) {
        TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
        TestWalker& first = prey({12.0f, 0.0f, 40.0f});
        TestWalker& shooter = prey({10.0f, 0.0f, 40.0f});
        TestStalker& mate = stalker({30.0f, 0.0f, 20.0f});
        s.allies[0] = &mate;
        mate.victimInfo.victim = nullptr;
        // The first walker is already a victim in sight, so the shooter must be liked less to
        // replace it. The row without a carrier shows that the first one otherwise stays.
        s.likings = {{&first, 0}, {&shooter, -80}};
        s.victimInfo.victim = &first;
        s.victimInfo.sightState = 1;
        TestDoor gun;
        SDamageInfo shot;
        shot.amount = 5.0f;
        // The cast gives both branches of the conditional one pointer type, since a door and a
        // walker share only a base class.
        shot.source = c.gunIsSource ? static_cast<CBraskActor*>(&gun) : &shooter;
        shot.owner = c.carrierIsOwner ? &shooter : nullptr;
        s.takeDamage(shot);
        EXPECT_EQ(s.lastAttacker, c.expectCarrier ? &shooter : nullptr) << c.what;
        EXPECT_EQ(s.victimInfo.victim, c.expectCarrier ? &shooter : &first) << c.what;
        EXPECT_EQ(mate.victimInfo.victim, c.expectCarrier ? &shooter : nullptr) << c.what << ": the ally";
        EXPECT_GE(s.alertTimer, 10.0f) << c.what;
        actors.clear();
    }
}

TEST_F(EnemyTest, AnInvulnerableEnemyOnlyRunsItsCommand) {
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& shooter = prey({10.0f, 0.0f, 40.0f});
    s.invulnerableFlag = 1;
    SDamageInfo shot;
    shot.amount = 5.0f;
    shot.source = &shooter;
    // The count before the hit is also the index of the next event to be raised, so it is used
    // below to read the one this hit added.
    const int32_t raised = gEventList->raisedEventCount;
    s.takeDamage(shot);
    ASSERT_EQ(gEventList->raisedEventCount, raised + 1);
    EXPECT_STRCASEEQ(gEventList->raisedEvents[raised], "ShotInvulnerable");
    EXPECT_EQ(s.lastAttacker, nullptr);
    EXPECT_EQ(s.victimInfo.victim, nullptr);
    EXPECT_EQ(s.alertTimer, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Sight, arrival and the simple queries

TEST_F(EnemyTest, SightTestsUseTheYawLimitAndTheWorld) {
    // The enemy looks along +z. The walker ahead is 22 to the side and 30 forward, about 36
    // degrees off, and the limit applies to each side: 90 lets it through and 30 does not. Only
    // 180 takes in someone directly behind.
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& ahead = prey({10.0f, 0.0f, 40.0f});
    TestWalker& walled = prey({32.0f, 0.0f, 40.0f});
    TestWalker& behind = prey({32.0f, 0.0f, 2.0f});
    EXPECT_TRUE(s.canSeeActor(&ahead, 90.0f));
    EXPECT_FALSE(s.canSeeActor(&ahead, 30.0f)) << "36 degrees to the side";
    EXPECT_FALSE(s.canSeeActor(&walled, 90.0f));
    EXPECT_FALSE(s.canSeeActor(&behind, 90.0f));
    EXPECT_TRUE(s.canSeeActor(&behind, 180.0f));
    EXPECT_FALSE(s.canSeeActor(nullptr, 180.0f));
    EXPECT_TRUE(ahead.isFacingPoint(s.position, 180.0f)) << "any character answers";
}

TEST_F(EnemyTest, ArrivalAndTauntFollowTheGoal) {
    TestStalker s;
    TestWalker prey;
    prey.radius = 2.5f;
    struct Case {
        int32_t goal;
        int32_t heard;
        bool victim;
        float tolerance;
        int32_t taunt;
    };
    // Goal 1 depends on what was heard: state 1 gives 5 units and state 2 gives 2. For goal 6 the
    // tolerance of 3.5 is the victim's radius of 2.5 plus 1, so it has to follow the victim's
    // size.
    const Case cases[] = {
        {1, 1, false, 5.0f, 0}, {1, 2, false, 2.0f, 0}, {2, 2, false, 1.0f, 1},  {3, 2, false, 1.0f, 7},
        {4, 2, false, 2.0f, 7}, {5, 2, false, 2.0f, 0}, {6, 2, true, 3.5f, 0},   {8, 2, false, 1.0f, 0},
        {7, 2, false, 5.0f, 0}, {9, 2, false, 2.0f, 0}, {10, 2, false, 1.0f, 1}, {11, 2, false, 1.0f, 5},
        {16, 2, false, 3.0f, 0}, {18, 2, false, 2.0f, 0}, {20, 2, false, 1.0f, 0},
    };
    for (const Case& c : cases) {
        s.goal = c.goal;
        s.alertInfo.heardState = c.heard;
        s.victimInfo.victim = c.victim ? &prey : nullptr;
        EXPECT_FLOAT_EQ(s.arrivalTolerance(), c.tolerance) << "goal " << c.goal;
        EXPECT_EQ(s.getTauntKind(), c.taunt) << "goal " << c.goal;
    }

    s.setPositionAndOrientation({10.0f, 0.0f, 10.0f}, s.angles);
    // Even tolerances this large do not accept an unset destination. Its marker coordinates would
    // lie within them, so it has to be recognised before any distance is compared.
    EXPECT_FALSE(s.isAtDestination(1e30f, 1e30f)) << "no destination";
    // The offsets are 1 in x, 0.5 in z and 3 in height. A tolerance of 1 is enough although the
    // flat distance is about 1.12, so x and z are tested separately, and an offset equal to its
    // limit still counts as arrived.
    s.destination = CVector{11.0f, 3.0f, 9.5f};
    EXPECT_TRUE(s.isAtDestination(1.0f, 3.0f));
    EXPECT_FALSE(s.isAtDestination(0.9f, 3.0f));
    EXPECT_FALSE(s.isAtDestination(1.0f, 2.9f));
}

TEST_F(EnemyTest, SurpriseDependsOnGoalVictimAndSide) {
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& v = prey({32.0f, 0.0f, 20.0f});
    TestWalker& other = prey({32.0f, 0.0f, 0.0f});
    EXPECT_FALSE(s.isUnawareOf(nullptr));
    EXPECT_TRUE(s.isUnawareOf(&v)) << "no victim: anyone surprises it";
    s.goal = kGoalFlee;
    EXPECT_FALSE(s.isUnawareOf(&v));
    // A victim lost from sight counts as expected near the place where it was last seen. It stands
    // at z 20, so a memory at 31 is 11 units off and lets it surprise the enemy, while 29 is only
    // 9 off.
    s.goal = kGoalChase;
    s.victimInfo.victim = &v;
    s.victimInfo.sightState = 2;
    s.victimInfo.lastKnownPosition = CVector{32.0f, 0.0f, 31.0f};
    EXPECT_TRUE(s.isUnawareOf(&v)) << "lost, and 11 units from where it was last seen";
    s.victimInfo.lastKnownPosition = CVector{32.0f, 0.0f, 29.0f};
    EXPECT_FALSE(s.isUnawareOf(&v));
    EXPECT_TRUE(s.isUnawareOf(&other)) << "someone behind";
    // The other walker moves from behind the enemy to 5 units in front of it. Only the side has
    // changed, and the surprise is gone.
    other.setPositionAndOrientation({32.0f, 0.0f, 15.0f}, other.angles);
    EXPECT_FALSE(s.isUnawareOf(&other));
}

TEST_F(EnemyTest, PoolingFollowsTheSpawnType) {
    struct Case {
        int32_t spawnType;
        int32_t status;
        int32_t dying;
        bool pooled;
    };
    // Type 0 stays out of the pool even when dead. Type 1 joins once it is dying, and being
    // dormant is not enough for it. Type 2 is pooled while dormant and also when dead.
    const Case cases[] = {
        {0, CREATE_LIVE, 2, false},   {1, CREATE_LIVE, 0, false},    {1, CREATE_LIVE, 1, true},
        {1, CREATE_DORMANT, 0, false}, {2, CREATE_DORMANT, 0, true}, {2, CREATE_LIVE, 2, true},
    };
    for (const Case& c : cases) {
        TestStalker s;
        s.spawnType = c.spawnType;
        s.createStatus = c.status;
        s.dying = c.dying;
        EXPECT_EQ(s.isPooled(), c.pooled) << "spawn type " << c.spawnType << " dying " << c.dying;
        s.createStatus = CREATE_LIVE;
    }
}

TEST_F(EnemyTest, SpawnResetsTheEnemyAndSetsItOnThePlayer) {
    SplatRecorder splats;
    // The recorder is local to this test, so the real pointer is put back straight after the
    // spawn. The ASSERT below can leave the function early and would otherwise leave gGore
    // pointing at a dead object.
    CGore* const savedGore = gGore;
    gGore = &splats;
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    TestWalker& hero = prey({5.0f, 0.0f, 5.0f});
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    s.poolMe = 1;
    s.spawnType = 2;
    s.hitPoints = 3.0f;
    // Spawn refills the hit points from this maximum, so the 3 left over turn into 90.
    s.maxHitPoints = 90.0f;
    s.goal = kGoalAttack;
    s.attackTimer = 2.0f;
    s.coverWarned = 1;
    std::snprintf(s.postModeCond, sizeof(s.postModeCond), "x");
    s.scriptVictim = kNoVictim;
    s.spawn(CVector{40.0f, 0.0f, 40.0f}, CVector{0.0f, 1.0f, 0.0f});
    gGore = savedGore;
    ASSERT_EQ(splats.cleared.size(), 1u);
    // The enemy moves from x 32 to x 40. The recorded 32 shows that the old position was passed,
    // so the clearing must not be given the position after the move.
    EXPECT_EQ(splats.cleared[0].x, 32.0f) << "blood is cleared where the enemy lay";
    EXPECT_EQ(s.position.x, 40.0f);
    EXPECT_EQ(s.poolMe, 0);
    EXPECT_EQ(s.spawnType, 1);
    EXPECT_EQ(s.hitPoints, 90.0f);
    EXPECT_EQ(s.coverWarned, 0);
    EXPECT_STREQ(s.postModeCond, "none");
    EXPECT_EQ(s.scriptVictim, nullptr);
    EXPECT_EQ(s.loquaciousness, 1.0f);
    EXPECT_GE(s.courage, 0.5f);
    EXPECT_EQ(s.victimInfo.victim, &hero);
    // State 2 makes the player a victim that is known but not in sight.
    EXPECT_EQ(s.victimInfo.sightState, 2);
    EXPECT_EQ(s.goal, kGoalAttack) << "spawn does not run set-up";
    EXPECT_EQ(s.attackTimer, 2.0f);
}

TEST_F(EnemyTest, TargetPointIsAboveTheBoxMiddle) {
    TestStalker s;
    // The box runs from -2 to 4 in x and from -1 to 3 in z, so both middles are 1. In height it
    // runs from 0 to 10, and the point at 8 is 3 above the middle and 2 below the top.
    s.box = CBoundingBox3D{{-2.0f, 0.0f, -1.0f}, {4.0f, 10.0f, 3.0f}};
    CVector points[kMaxTargetPoints];
    ASSERT_EQ(s.getTargetPoints(points), 1);
    EXPECT_FLOAT_EQ(points[0].x, 1.0f);
    EXPECT_FLOAT_EQ(points[0].y, 8.0f);
    EXPECT_FLOAT_EQ(points[0].z, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Timers and motion helpers

TEST_F(EnemyTest, TimersCountDownAndTheirRunOutEffectsRepeat) {
    TestStalker s;
    // These timers share one rule, so they are set and checked through pointers. A new timer
    // counted by updateAiTimers belongs in this list.
    float* const timers[] = {&s.alertTimer,        &s.speakTimer,        &s.flagTimer,       &s.searchAreaTimer,
                             &s.standAmbientTimer, &s.standRegularTimer, &s.waitToAttackTimer, &s.attackTimer,
                             &s.alertInfo.heardTimer, &s.alertInfo.shoutTimer, &s.wantToEvadeTimer, &s.stateTimerA,
                             &s.stateTimerB,       &s.attackerTimer,     &s.stateTimerC,     &s.coverTimer,
                             &s.decisionTimer,     &s.stateTimerD};
    for (float* const timer : timers) {
        *timer = 1.0f;
    }
    // The scan timer and stateValue are set to 1 as well but left out of the list, since
    // updateAiTimers must not count them. chooseVictim counts the scan timer itself, and counting
    // it here too would make it run at double speed.
    s.victimScanTimer = 1.0f;
    s.stateValue = 1.0f;
    s.timedFlag = 1;
    s.coverWarned = 1;
    s.alertInfo.heardState = 1;
    s.alertInfo.shoutState = 0;
    s.updateAiTimers(0.25f);
    for (float* const timer : timers) {
        EXPECT_FLOAT_EQ(*timer, 0.75f);
    }
    EXPECT_EQ(s.timedFlag, 1);
    EXPECT_EQ(s.alertInfo.shoutState, 0);
    // The 2 seconds overshoot the 0.75 that is left, so an unclamped timer would end at -1.25.
    s.updateAiTimers(2.0f);
    for (float* const timer : timers) {
        EXPECT_EQ(*timer, 0.0f) << "clamped at 0";
    }
    EXPECT_EQ(s.victimScanTimer, 1.0f) << "the scan timer is not touched";
    EXPECT_EQ(s.stateValue, 1.0f);
    EXPECT_EQ(s.timedFlag, 0);
    EXPECT_EQ(s.coverWarned, 0);
    EXPECT_EQ(s.alertInfo.heardState, 2);
    EXPECT_EQ(s.alertInfo.shoutState, 2);
    // The timers are already at 0 here. A state or flag that is set without its timer therefore
    // lasts only until the next update, so code that raises one must start the timer as well.
    s.alertInfo.shoutState = 1;
    s.coverWarned = 1;
    s.updateAiTimers(0.1f);
    EXPECT_EQ(s.alertInfo.shoutState, 2) << "applied again on every call";
    EXPECT_EQ(s.coverWarned, 0);
}

TEST_F(EnemyTest, DecisionTimerMoraleAndPushVelocity) {
    TestStalker s;
    s.goal = kGoalChase;
    // The timer starts at 0, so the first poll decides and draws the next wait. The wait depends
    // on the goal: 0.1 to 0.3 seconds in a chase, at least 0.3 on patrol. The counting down is
    // left to updateAiTimers.
    EXPECT_TRUE(s.pollDecisionTimer());
    EXPECT_GE(s.decisionTimer, 0.1f);
    EXPECT_LE(s.decisionTimer, 0.3f);
    EXPECT_FALSE(s.pollDecisionTimer()) << "running: no decision, and no count-down here";
    s.goal = kGoalPatrol;
    s.decisionTimer = 0.0f;
    EXPECT_TRUE(s.pollDecisionTimer());
    EXPECT_GE(s.decisionTimer, 0.3f);

    s.courage = 0.5f;
    s.loyalty = 0.25f;
    s.morale = 0.5f;
    // The gain of 0.15 is the 0.2 seconds times 0.75, the sum of courage and loyalty. That same
    // sum is the ceiling, which the 10 second step would overshoot.
    s.recoverMorale(0.2f);
    EXPECT_FLOAT_EQ(s.morale, 0.65f);
    s.recoverMorale(10.0f);
    EXPECT_FLOAT_EQ(s.morale, 0.75f);
    s.morale = -3.0f;
    // A step of no time still applies the limits and lifts a negative morale to 0.
    s.recoverMorale(0.0f);
    EXPECT_EQ(s.morale, 0.0f);

    s.pushVelocity = CVector{20.0f, -10.0f, 4.0f};
    // A quarter second takes off a quarter of each part: 20 becomes 15 and -10 becomes -7.5. The
    // axes are judged separately and by size, so -7.5 goes on while the small z part is set to 0.
    s.decayPushVelocity(0.25f);
    EXPECT_FLOAT_EQ(s.pushVelocity.x, 15.0f);
    EXPECT_FLOAT_EQ(s.pushVelocity.y, -7.5f);
    EXPECT_EQ(s.pushVelocity.z, 0.0f) << "below 5 it stops";

    gGame->gravity = 32.0f;
    s.velocity = CVector{1.0f, 10.0f, 0.0f};
    s.leapVector = CVector{0.0f, 0.0f, 6.0f};
    // Gravity takes 32 * 0.5 = 16 from the upward 10 and leaves -6. The last argument scales the
    // leap vector, so its 6 becomes 12 in z; x keeps its 1 because the leap has no x part.
    s.applyLeapMotion(0.5f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(s.velocity.y, -6.0f);
    EXPECT_FLOAT_EQ(s.velocity.z, 12.0f);
    EXPECT_EQ(s.velocity.x, 1.0f);
}

// The launch velocity found carries the leap to its landing point under the gravity.
TEST_F(EnemyTest, LeapSolverFindsALandingVelocityOrFails) {
    const float g = -32.0f;
    const float degree = kPi / 180.0f;
    const CVector delta{30.0f, 10.0f, 40.0f};
    CVector v;
    bool found = false;
    // The solver tries random launches and may miss even when a solution exists, so it gets up to
    // 20 runs. A caller must be ready for a false result on good input.
    for (int32_t run = 0; run < 20 && !found; ++run) {
        found = CEnemy::solveLeapTrajectory(nullptr, delta, 32.0f, 128.0f, 0.1f, 5.0f, degree, 85.0f * degree, g, &v);
    }
    ASSERT_TRUE(found);
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    // The landing point is 30 and 40 away on the ground, so the flat distance is 50, and dividing
    // it by the flat speed gives the flight time. The check then puts that time into the height
    // formula, independently of the solver. Gravity is negative here, unlike the positive value in
    // gGame.
    const float t = 50.0f / h;
    EXPECT_NEAR(v.x / v.z, 0.75f, 1e-4f) << "straight toward the landing point";
    EXPECT_NEAR(v.y * t + 0.5f * g * t * t, 10.0f, 0.05f) << "lands at the height";
    const float s = std::sqrt(h * h + v.y * v.y);
    EXPECT_GE(s, 32.0f);
    // The speed range includes its lower end and leaves out the upper one.
    EXPECT_LT(s, 128.0f);

    struct Case {
        const char* what;
        CVector delta;
        float minTime;
        float maxTime;
        float minAngle;
        float maxAngle;
        float gravity;
    };
    const float nan = std::nanf("");
    // Each row spoils one thing in a leap that is otherwise solvable. A level leap is refused
    // although its flat distance is the same 50. In the last row the target lies about 89 degrees
    // up, and a falling arc must start steeper than the straight line, so a limit of 45 can never
    // reach it.
    const Case failing[] = {
        {"level leap", {30.0f, 0.0f, 40.0f}, 0.1f, 5.0f, degree, 85.0f * degree, g},
        {"straight up", {0.0f, 10.0f, 0.0f}, 0.1f, 5.0f, degree, 85.0f * degree, g},
        {"no angle range", delta, 0.1f, 5.0f, degree, 0.0f, g},
        {"negative maximum angle", delta, 0.1f, 5.0f, -1.0f, -0.5f, g},
        {"minimum time above maximum", delta, 5.0f, 0.1f, degree, 85.0f * degree, g},
        {"NaN gravity", delta, 0.1f, 5.0f, degree, 85.0f * degree, nan},
        {"NaN delta", {nan, 10.0f, 40.0f}, 0.1f, 5.0f, degree, 85.0f * degree, g},
        {"too steep for the angles", {1.0f, 50.0f, 0.0f}, 0.1f, 5.0f, degree, 45.0f * degree, g},
    };
    for (const Case& c : failing) {
        // The 7s are there to show that a failed search writes nothing, so a caller's old velocity
        // survives.
        CVector out{7.0f, 7.0f, 7.0f};
        EXPECT_FALSE(CEnemy::solveLeapTrajectory(nullptr, c.delta, 32.0f, 128.0f, c.minTime, c.maxTime, c.minAngle,
                                                 c.maxAngle, c.gravity, &out))
            << c.what;
        EXPECT_EQ(out.x, 7.0f) << c.what << ": the output is untouched";
    }
}

// ---------------------------------------------------------------------------------------------
// Debug displays

TEST_F(EnemyTest, DebugMarkerOnlyForTheDebugCharacterColouredByGoal) {
    // The untextured debug shapes draw with the white texture.
    folder.write("art/BBWHITE.RAW", std::string(4096, '\xff'));
    TestStalker& s = stalker({32.0f, 0.0f, 10.0f});
    s.destination = CVector{32.0f, 0.0f, 20.0f};
    struct Case {
        int32_t goal;
        bool pathPoint;
        uint32_t colour;
    };
    // Only its address matters: a path point that is not null changes the colour for goal 9, as
    // the two rows for that goal show.
    const CVector somewhere{0.0f, 0.0f, 0.0f};
    const Case cases[] = {
        {3, false, 0x78143714u}, {4, false, 0x781437C8u}, {1, false, 0x78C805F0u}, {5, false, 0x786405F0u},
        {6, false, 0x78FF0505u}, {9, false, 0x78025502u}, {9, true, 0x7814FF19u},  {14, false, 0x7828377Du},
        {15, false, 0x78143737u}, {16, false, 0x7814379Bu}, {8, false, 0x78000502u},
    };
    vyxnull::clearCalls();
    EXPECT_EQ(s.renderSecondPass(), 1);
    EXPECT_TRUE(vyxnull::lists().empty()) << "not the debug character: nothing is drawn";
    // The marker is tied to this one pointer, so from here on the same call that drew nothing has
    // to draw.
    gGame->debugCharacter = &s;
    for (const Case& c : cases) {
        s.goal = c.goal;
        s.currentPathPoint = c.pathPoint ? &somewhere : nullptr;
        vyxnull::clearCalls();
        EXPECT_EQ(s.renderSecondPass(), 1);
        // Starting from whether anything was drawn keeps an empty list from passing. After that,
        // the first vertex of every list has to carry the colour of the goal.
        bool coloured = !vyxnull::lists().empty();
        for (const vyxnull::SListCall& call : vyxnull::lists()) {
            coloured = coloured && call.vertex<SVertexD3DL>(0).color == c.colour;
        }
        EXPECT_TRUE(coloured) << "goal " << c.goal;
    }
}

// The text block, line by line: the positions follow from the line height of 10.
TEST_F(EnemyTest, DebugTextListsTheEnemysState) {
    CBitFont font;
    auto* const recorder = new RecordingOSFont();  // owned by the font
    font.lineHeight = 10;
    font.shadowDx = 2;
    font.shadowDy = 1;
    font.osFont = recorder;
    font.osFontMode = 1;
    // The global points at a local font, so it is set back to null at the end. The checks in
    // between are EXPECTs, which do not leave the function early.
    gDebugFont = &font;
    TestStalker& s = stalker({30.0f, 0.0f, 10.0f});
    TestWalker& hero = prey({30.0f, 0.0f, 50.0f});
    std::snprintf(s.name, sizeof(s.name), "hunter");
    std::snprintf(hero.name, sizeof(hero.name), "kessa");
    gHeroes[0] = &hero;
    gNumHeroes = 1;
    s.hitPoints = 55.0f;
    hero.hitPoints = 70.0f;
    s.victimInfo.victim = &hero;
    s.victimInfo.sightState = 2;
    s.victimInfo.distance = 12.3f;
    s.destination = CVector{30.0f, 0.0f, 20.0f};
    s.pathRequest.nextWaypoint = CVector{1.0f, 2.0f, 3.0f};
    s.goal = 13;
    s.attackTimer = 1.5f;
    s.speakTimer = 2.0f;
    const auto mainTexts = [&] {
        std::vector<std::string> texts;
        // Every text is drawn twice, first its shadow and then the text itself, so the odd entries
        // are the ones to read.
        for (size_t i = 1; i < recorder->drawn.size(); i += 2) {
            texts.push_back(recorder->drawn[i]);
        }
        return texts;
    };

    s.drawDebugInfo();
    // The hero stands 40 units off, from z 10 to z 50, while the victim distance is the stored
    // 12.3 shown without decimals. Fixed gaps separate the groups: the location comes 60 below the
    // last distance line.
    const std::vector<std::string> expected = {
        "Name: hunter@5,15",
        "Health: 55@5,25",
        "Victim: kessa@5,35",
        "Victim Health: 70@5,45",
        "Victim Status: Just lost@5,55",
        "Distance to Hero: 40@5,65",
        "Distance to current Victim: 12@5,75",
        "Location: 30, 0, 10  @5,135",
        "Dest: 30, 0, 20@5,145",
        "Inter Dest: 1, 2, 3@5,155",
        "Victim: 30, 0, 50@5,165",
        "Goal: Attack Flamable@5,185",
        "Attack timer: 1.50 @5,215",
        "Speak timer: 2.00 @5,225",
    };
    EXPECT_EQ(mainTexts(), expected);

    recorder->drawn.clear();
    // Without a victim its distance line is left out and everything below moves up by 10, so the
    // location goes from 135 to 125. Timers at 0 lose their lines, the note on the last known
    // place takes the line of the victim's position, and goal 40 has no name.
    s.victimInfo.victim = nullptr;
    s.headingToLastKnown = 1;
    s.attackTimer = 0.0f;
    s.speakTimer = 0.0f;
    s.goal = 40;
    s.drawDebugInfo();
    const std::vector<std::string> without = {
        "Name: hunter@5,15",
        "Health: 55@5,25",
        "Victim: ----@5,35",
        "Victim Health: ----@5,45",
        "Victim Status: ----@5,55",
        "Distance to Hero: 40@5,65",
        "Location: 30, 0, 10  @5,125",
        "Dest: 30, 0, 20@5,135",
        "Inter Dest: 1, 2, 3@5,145",
        "(last known victim location)@5,155",
        "Goal: None@5,175",
    };
    EXPECT_EQ(mainTexts(), without);
    gDebugFont = nullptr;
}

TEST_F(EnemyTest, GoalNamesKeepTheirSpellings) {
    // The texts are compared letter by letter. Number 28 is the last one with a name, and 29 and
    // -1 show that a number outside the list on either side gives the None text.
    EXPECT_STREQ(CEnemy::goalName(13), "Goal: Attack Flamable");
    EXPECT_STREQ(CEnemy::goalName(20), "Goal: Take Cover!");
    EXPECT_STREQ(CEnemy::goalName(28), "Goal: Jumping to next floor");
    EXPECT_STREQ(CEnemy::goalName(29), "Goal: None");
    EXPECT_STREQ(CEnemy::goalName(-1), "Goal: None");
}

}  // namespace
