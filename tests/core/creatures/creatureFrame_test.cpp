// The creature frame: registration, set-up, spawning, death states, target points and dispositions.
#include "tests/core/characters/EnemyFixture.h"
#include "tests/core/creatures/RigFatal.h"
#include "ActorSaveText.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "TestCreature.h"
#include "core/actors/actorProperty.h"
#include "core/actors/actorType.h"
#include "core/actors/mission.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"
#include "engine/CConsole.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/creatures/creaturerig.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// The keys a test creature block carries after the enemy's, at a class version.
struct SCreatureKeys {
    // The defaults describe a block that loads, so a test changes just the keys it checks. Which
    // of these keys reach the text depends on the version given to creatureLines; the others are
    // ignored.
    float speed = 1.0f;
    std::string modelName = "testcreature.dfm";
    // A quoted motion name, then the frame to stand at: "state03",4 loads as motionName "state03"
    // and curFrameNumber 4.
    std::string motionLine = "\"stand\",0";
    std::string fleeNamePattern = "flee*";
    float courage = 0.5f;
    std::string postModeCond = "none";
    // Both patrol indices are written for version 2 alone. A current index of -1 means no patrol
    // point.
    int32_t largestPatrolPointIndex = 3;
    int32_t currentPatrolPointIndex = -1;
};

// The enemy's lines come first, then the creature's own in the order its versions stored them.
// Version 1 has fleeNamePattern but no patrol indices, version 2 the reverse, and from version 3
// on just modelName and the motion state are left.
missionwriter::CBlock creatureLines(const int32_t version, const SCreatureKeys& keys) {
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    if (version <= 2) {
        lines.floatValue(keys.speed, "speed");
    }
    lines.string(keys.modelName, "modelName");
    lines.open("motion state").line(keys.motionLine).close();
    if (version == 1) {
        lines.string(keys.fleeNamePattern, "fleeNamePattern");
    }
    if (version <= 2) {
        lines.floatValue(keys.courage, "courage");
        lines.string(keys.postModeCond, "postModeCond");
        lines.actorRef("(none)", "nextPatrolPoint");
    }
    if (version == 2) {
        lines.intValue(keys.largestPatrolPointIndex, "largestPatrolPointIndex");
        lines.intValue(keys.currentPatrolPointIndex, "currentPatrolPointIndex");
    }
    return lines;
}

// The block is named "Crawler", the same name creature() gives, and the mission test finds its
// actor by that name.
std::string creatureBlock(const int32_t version, const SCreatureKeys& keys) {
    return missionwriter::actorBlock("TestCreature", "Crawler", creatureLines(version, keys));
}

// The loaded version is static state shared by the whole class, so it has to be set before the
// load and must match the version the text was written for. Resetting first keeps versions from an
// earlier load out of this one; TearDown resets them again.
void loadBlock(CBraskActor& actor, const std::string& text, const int32_t version) {
    resetLoadedVersions();
    TestCreature::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&actor, in);
}

const SActorType propType = unregisteredTypeRecord("TestProp", &CBraskActor::actorType);

// Its type hangs directly under the plain actor, so it is neither an enemy nor a character. That
// gives the disposition test an actor no row matches, and the scripted walk a bare destination.
class Prop : public CBraskActor {
public:
    const SActorType* getActorType() const override { return &propType; }
};

// strnlen bounds each read at the row's full width, so a row filled to the end without a
// terminator is still read correctly. The newline after each row keeps a search from matching text
// that runs over two rows.
std::string consoleText() {
    std::string text;
    for (int32_t row = 0; row < gConsole->rows; ++row) {
        text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
    }
    return text;
}

class CreatureFrameTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // Loading the level empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        // The rig must be written before any creature is set up, because "testcreature.dfm" is the
        // model a TestCreature names by default.
        writeRig("testcreature", testCreatureRig());
        setPropertyState(SPropertyState{});
        // 80 columns hold the longest message searched for here, the 45 characters of the scripted
        // walk's complaint, on one row, where consoleText can find it whole.
        gConsole->setup(80, 4, 1, 1);
        gGame->letterboxMode = 0;
    }
    // Property state, loaded versions, letterbox mode and console size are globals that outlive a
    // test, so they are put back here before the base fixture is taken down.
    void TearDown() override {
        setPropertyState(SPropertyState{});
        resetLoadedVersions();
        gGame->letterboxMode = 0;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        EnemyFixture::TearDown();
    }

    // Writing again under the same base name replaces the rig, which is how some tests give the
    // default model extra motions. They do so before calling creature(), since set-up is what
    // binds the model.
    void writeRig(const std::string& base, const creaturerig::SCreatureRigDesc& rig) {
        for (const auto& [path, bytes] : creaturerig::creatureFiles(base, rig)) {
            folder.write(path, bytes);
        }
    }

    // A creature set up standing at the point, facing +z.
    TestCreature& creature(const CVector& at = {32.0f, 0.0f, 10.0f}) {
        auto c = std::make_unique<TestCreature>();
        std::snprintf(c->name, sizeof(c->name), "Crawler");
        // Position comes before set-up; pose and bounding box come after it, because they need the
        // bound model. With them up to date, bone origins and hit tests can be asked for without
        // running a frame first.
        c->setPositionAndOrientation(at, CVector{0.0f, 0.0f, 0.0f});
        c->setup();
        c->motion.updatePose();
        c->updateBoundingBox();
        // Ownership passes to the fixture, so the reference stays usable for the rest of the test.
        return place(std::move(c));
    }
    // The check shows at once when the motion did not take the state. A failed ASSERT returns from
    // this helper alone; the calling test carries on.
    static void putInState(TestCreature& c, const int32_t state) {
        c.motion.setMotion(state, 0.0f);
        ASSERT_EQ(c.currentState(), state);
    }
};

// ---------------------------------------------------------------------------------------------
// Class record, set-up and binding

TEST_F(CreatureFrameTest, RegistersUnderTheEnemyAndIsMadeByName) {
    const SActorType* const record = findActorType("TestCreature");
    ASSERT_NE(record, nullptr);
    // The parent is compared by address: the record must point at the enemy's own static record,
    // not at an equal copy.
    EXPECT_EQ(record->parent, &CEnemy::actorType);
    EXPECT_EQ(record->currentVersion, TestCreature::kVersion);
    CBraskActor* const made = createActorByClassName("TestCreature");
    TestCreature* const c = castActor<TestCreature>(made);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->motion.getModelName(), "testcreature.dfm");
    for (int32_t i = 0; i < TestCreature::kPartCount; ++i) {
        // Before set-up no part is bound, and -1 marks that. The next test checks the same table
        // after set-up.
        EXPECT_EQ(c->partIndex[i], -1) << i;
    }
    EXPECT_EQ(c->aiInControl, 1);
    // This actor was made by class name and never handed to the fixture, so the test destroys it
    // itself.
    destroyActor(made);
}

TEST_F(CreatureFrameTest, SetupBindsBonesPartsAndTheCommonValues) {
    TestCreature& c = creature();
    const creaturerig::SCreatureRigDesc rig = testCreatureRig();
    const CDeformableModel* const model = c.motion.getModelPtr();
    for (int32_t i = 0; i < TestCreature::kBoneCount; ++i) {
        // The expected index comes from the rig description and the actual one from the loaded
        // model, so the two are found independently. Entry i of classBone belongs to entry i of
        // the class's boneNames.
        EXPECT_EQ(c.classBone[i], creaturerig::rigBoneIndex(rig, TestCreature::kClass.boneNames[i])) << i;
    }
    for (int32_t i = 0; i < TestCreature::kPartCount; ++i) {
        EXPECT_EQ(c.partIndex[i], model->findPart(TestCreature::kClass.partNames[i], 0)) << i;
        EXPECT_TRUE(c.hasPart(i)) << i;
    }
    // partParent is indexed by the model's part numbers, not by the class's kPart constants, so
    // both sides have to go through partIndex.
    EXPECT_EQ(c.partParent[c.partIndex[TestCreature::kPartHand]], c.partIndex[TestCreature::kPartArm]);
    EXPECT_EQ(c.pathRequest.getCellMask(), 0x48);
    EXPECT_EQ(c.alertInfo.heardState, 2);
    EXPECT_EQ(c.alertInfo.shoutState, 2);
    EXPECT_EQ(c.headBone, c.classBone[TestCreature::kBoneHead]);
    EXPECT_EQ(c.headPart, c.partIndex[TestCreature::kPartHead]);
}

// Two instances on different skeletons keep their own bone indices.
TEST_F(CreatureFrameTest, BoneIndicesBelongToTheInstance) {
    creaturerig::SCreatureRigDesc other = testCreatureRig();
    // The new names go in at the front so that the bones behind them get different indices. Added
    // at the end, they would leave the head's index alone and the last check could not tell the
    // two instances apart.
    other.bones.insert(other.bones.begin(), {"Bip01 Tail", "Bip01 Wing"});
    writeRig("othercreature", other);
    TestCreature& plain = creature();
    auto c = std::make_unique<TestCreature>();
    // The name must be set before set-up, which binds the bones of whatever model is named by
    // then.
    c->motion.setModelName("othercreature.dfm");
    c->setup();
    EXPECT_EQ(c->classBone[TestCreature::kBoneHead], creaturerig::rigBoneIndex(other, "Bip01 Head"));
    // The first creature is checked again after the second has been set up; a bone table shared by
    // the class would by now hold the second skeleton's indices.
    EXPECT_EQ(plain.classBone[TestCreature::kBoneHead], creaturerig::rigBoneIndex(testCreatureRig(), "Bip01 Head"));
    EXPECT_NE(c->classBone[TestCreature::kBoneHead], plain.classBone[TestCreature::kBoneHead]);
}

TEST_F(CreatureFrameTest, AModelWithoutANamedBoneOrPartStopsNamingIt) {
    struct Case {
        const char* bone;
        const char* part;
        const char* message;
    };
    // Each row breaks either a bone or a part and leaves the other kind whole, so the expected
    // message can come from that one lookup only.
    const Case cases[] = {
        {"Bip01 L Hand", "", "Can't find bone Bip01 L Hand in skeleton"},
        {"", "lhand", "Can't find part lhand in model"},
    };
    for (const Case& k : cases) {
        expectSetupStopsWithout<TestCreature>(folder, testCreatureRig(), "brokencreature", k.bone, k.part, k.message);
    }
}

TEST_F(CreatureFrameTest, SpawnJumpsToTheIdleMotionAndHandsTheAiBack) {
    TestCreature& c = creature();
    // State 13 counts as dead. Together with the AI switched off and a leftover wish for state 7,
    // it makes the checked values differ from what spawn must leave, so none passes by already
    // being right.
    putInState(c, 13);
    c.aiInControl = 0;
    c.desiredState = 7;
    c.spawn(CVector{20.0f, 0.0f, 20.0f}, CVector{0.0f, 1.0f, 0.0f});
    EXPECT_EQ(c.currentState(), 0);
    EXPECT_STREQ(c.motion.getCurrentMotion()->name, "stand");
    EXPECT_EQ(c.desiredState, 0);
    EXPECT_EQ(c.aiInControl, 1);
    // Spawning also works morale out again as the sum of courage and loyalty.
    EXPECT_FLOAT_EQ(c.morale, c.courage + c.loyalty);
    EXPECT_FLOAT_EQ(c.position.x, 20.0f);
    EXPECT_EQ(c.deathState(), 0);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(CreatureFrameTest, DeathStateFollowsTheClassRanges) {
    TestCreature& c = creature();
    // The rows sit on the edges of the ranges: 10 to 12 give 1 (dying), 13 and 14 give 2 (dead),
    // and both 9 and 15 give 0.
    const std::pair<int32_t, int32_t> rows[] = {{0, 0}, {9, 0}, {10, 1}, {12, 1}, {13, 2}, {14, 2}, {15, 0}};
    for (const auto& [state, expected] : rows) {
        putInState(c, state);
        EXPECT_EQ(c.deathState(), expected) << state;
    }
    // Back in the idle state the motion alone would give 0, so a 2 can come from createStatus
    // only.
    putInState(c, 0);
    for (const int32_t status : {CREATE_DORMANT, CREATE_DESTROYED}) {
        c.createStatus = status;
        EXPECT_EQ(c.deathState(), 2) << "a removed actor is dead whatever its motion";
    }
    c.createStatus = CREATE_LIVE;
}

TEST_F(CreatureFrameTest, TargetPointsAreShownPartsBoneOriginsAtMostTwenty) {
    TestCreature& c = creature();
    // The four spare slots leave room for all 22 rows if the cut at 20 failed, so the fault would
    // show as a wrong count instead of a write past the array.
    CVector points[kMaxCreatureTargetPoints + 4];
    EXPECT_EQ(c.getTargetPoints(points), 20) << "22 rows, cut at 20";
    CVector head;
    c.motion.getBoneOrigin(head, c.classBone[TestCreature::kBoneHead]);
    EXPECT_FLOAT_EQ(points[0].y, head.y);
    CVector spine;
    c.motion.getBoneOrigin(spine, c.classBone[TestCreature::kBoneSpine]);
    EXPECT_FLOAT_EQ(points[1].y, spine.y);
    // Head and spine must differ in height, or the two comparisons above could not show which bone
    // each row used.
    EXPECT_NE(points[0].y, points[1].y);

    c.motion.setPartStatus(c.partIndex[TestCreature::kPartHead], 0);
    // 22 rows less the head's six leave 16, now under the limit, so nothing is cut. The remaining
    // rows close up and the spine's point moves to the front.
    EXPECT_EQ(c.getTargetPoints(points), 16) << "the six head rows drop out";
    EXPECT_FLOAT_EQ(points[0].y, spine.y);
    for (const int32_t part : {TestCreature::kPartTorso, TestCreature::kPartArm, TestCreature::kPartHand}) {
        c.motion.setPartStatus(c.partIndex[part], 0);
    }
    EXPECT_EQ(c.getTargetPoints(points), 0) << "every aim part severed";
}

TEST_F(CreatureFrameTest, DispositionIsTheFirstMatchingClassOfTheChain) {
    TestCreature& c = creature();
    TestCreature& kin = creature(CVector{40.0f, 0.0f, 10.0f});
    TestWalker& walker = prey(CVector{10.0f, 0.0f, 10.0f});
    Prop prop;
    EXPECT_EQ(c.dispositionToward(&kin), 100) << "a TestCreature is a character too: the first row wins";
    EXPECT_EQ(c.dispositionToward(&walker), -10);
    EXPECT_EQ(c.dispositionToward(&prop), 0) << "no row matches";
    c.lastAttacker = &kin;
    // The last attacker gets a value of its own from the matching row, not a fixed deduction: kin
    // drops from 100 to -50, the walker from -10 to -30.
    EXPECT_EQ(c.dispositionToward(&kin), -50);
    c.lastAttacker = &walker;
    EXPECT_EQ(c.dispositionToward(&walker), -30);
    // Only the current lastAttacker is judged this way; once the walker takes that place, kin is
    // back at 100.
    EXPECT_EQ(c.dispositionToward(&kin), 100);
}

TEST_F(CreatureFrameTest, HitTestReportsFleshAndWhileDyingTakesOnlyStrikesAndShots) {
    TestCreature& c = creature();
    // A fresh query each time, so the ground type cannot be left over from an earlier one. It is
    // checked on misses too: flesh is reported even when the purpose is refused. The sphere,
    // radius 1 at 1.5 above the feet, overlaps the body.
    const auto query = [&](const int32_t purpose) {
        CCollisionInfo q;
        q.setSphere(c.position + CVector{0.0f, 1.5f, 0.0f}, 1.0f);
        q.purpose = purpose;
        const bool hit = c.hitTest(q);
        EXPECT_EQ(q.hitGroundType, GROUND_FLESH) << purpose;
        return hit;
    };
    const bool aliveStrike = query(kPurposeDamage);
    EXPECT_TRUE(aliveStrike);
    // State 11 lies inside the dying range of 10 to 12.
    putInState(c, 11);
    for (const int32_t purpose : {kPurposeMovement, kPurposeLineOfSight, kPurposeBlood}) {
        EXPECT_FALSE(query(purpose)) << purpose;
    }
    EXPECT_TRUE(query(kPurposeDamage));
    EXPECT_TRUE(query(kPurposeProjectile));
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(CreatureFrameTest, OldBlocksReadTheirKeysAndSaveOnlyTheCurrentOnes) {
    SCreatureKeys keys;
    keys.speed = 1.75f;
    keys.courage = 0.8f;
    keys.postModeCond = "isNight";
    // 256 characters are still accepted; the next test shows 300 refused. At version 2 this key is
    // not written at all.
    keys.fleeNamePattern = std::string(256, 'f');
    keys.currentPatrolPointIndex = 2;
    keys.motionLine = "\"state03\",4";
    for (const int32_t version : {1, 2}) {
        TestCreature c;
        loadBlock(c, creatureBlock(version, keys), version);
        EXPECT_FLOAT_EQ(c.speed, 1.75f) << version;
        EXPECT_FLOAT_EQ(c.courage, 0.8f) << version;
        EXPECT_STREQ(c.postModeCond, "isNight") << version;
        EXPECT_STREQ(c.motion.motionName, "state03") << version;
        EXPECT_FLOAT_EQ(c.motion.curFrameNumber, 4.0f) << version;
        // A version 1 block has no index key, so the creature keeps its initial -1; version 2
        // brings the stored 2.
        EXPECT_EQ(c.currentPatrolPointIndex, version == 2 ? 2 : -1) << version;

        const std::string saved = saveText(c);
        // Old keys are read but not written back. fleeNamePattern disappears, while names the
        // enemy also saves must appear once: a count of 2 would mean the creature still writes its
        // own line as well.
        EXPECT_EQ(countOf(saved, "fleeNamePattern"), 0) << version;
        EXPECT_EQ(countOf(saved, "largestPatrolPointIndex"), 1) << "the enemy's own line only";
        EXPECT_EQ(countOf(saved, "courage"), 1) << "the enemy's own line only";
        EXPECT_EQ(countOf(saved, "modelName"), 1);
        EXPECT_EQ(countOf(saved, "motion state"), 1);

        TestCreature again;
        // The saved text is read as the current version. Speed, courage and postModeCond must
        // survive although the creature no longer stores them, since the enemy's lines carry them
        // now.
        loadBlock(again, saved, TestCreature::kVersion);
        EXPECT_FLOAT_EQ(again.speed, 1.75f);
        EXPECT_FLOAT_EQ(again.courage, 0.8f);
        EXPECT_STREQ(again.postModeCond, "isNight");
        EXPECT_STREQ(again.motion.motionName, "state03");
        // Comparing the whole text also covers every saved property not checked by name above.
        EXPECT_EQ(saveText(again), saved) << "the save reloads to the same values";
    }
}

TEST_F(CreatureFrameTest, BadValuesInOldBlocks) {
    SCreatureKeys keys;
    keys.courage = -3.0f;
    // 99 is far past the largest index of 3 that the same block stores.
    keys.currentPatrolPointIndex = 99;
    TestCreature c;
    loadBlock(c, creatureBlock(2, keys), 2);
    EXPECT_FLOAT_EQ(c.courage, 0.0f) << "a persona value is never negative";
    EXPECT_EQ(c.currentPatrolPointIndex, -1) << "an index past the stored points is none";

    keys = SCreatureKeys{};
    keys.fleeNamePattern = std::string(300, 'f');
    // The refusal ends the process, so the load runs in a child process. The test asks for exit
    // code 1 and for the key's name in the error output.
    EXPECT_EXIT(
        {
            TestCreature t;
            loadBlock(t, creatureBlock(1, keys), 1);
        },
        ExitedWithCode(1), HasSubstr("fleeNamePattern"))
        << "an over-long string is refused";
}

// The mission makes the creature by class name and reads its old block by the version it stores;
// set up and stepped, it stands in its rig's idle motion.
TEST_F(CreatureFrameTest, AMissionLoadsAnOldCreatureBlockThatThenRuns) {
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        // Every other registered class is listed at its current version, so TestCreature is the
        // only one read as an old block. The 1 here must match the version passed to creatureLines
        // below.
        mission.classes.emplace_back(type->name, type == &TestCreature::actorType ? 1 : type->currentVersion);
    }
    SCreatureKeys keys;
    keys.speed = 1.5f;
    keys.courage = 0.25f;
    missionwriter::addActor(mission, "TestCreature", "Crawler", creatureLines(1, keys));
    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    // Here the version comes from the mission's class list, not from the test as in loadBlock.
    EXPECT_EQ(TestCreature::loadedVersion, 1);
    TestCreature* const c = castActor<TestCreature>(gMission.findActor("Crawler"));
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->speed, 1.5f);
    EXPECT_FLOAT_EQ(c->courage, 0.25f);
    // Same order as in creature(): placed first, then set up, then stepped.
    c->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    c->setup();
    c->process(1.0f / 30.0f);
    EXPECT_EQ(c->steps, (std::vector<std::string>{"health", "timers", "think"}));
    EXPECT_EQ(c->deathState(), 0);
    gMission.freeMemory();
}

TEST_F(CreatureFrameTest, AMissionStoringANewerClassVersionIsRefused) {
    // One above the current version is the lowest number that has to be refused.
    expectNewerClassVersionRefused("TestCreature", TestCreature::kVersion + 1);
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(CreatureFrameTest, ProcessRunsHealthTimersThenTheAi) {
    TestCreature& c = creature();
    c.process(1.0f / 30.0f);
    EXPECT_EQ(c.steps, (std::vector<std::string>{"health", "timers", "think"}));
    EXPECT_EQ(c.thinkInControl, (std::vector<int32_t>{1}));
    // The turn allowance is scaled by the step: pi radians a second for 1/30 s is about 0.105
    // radians.
    EXPECT_FLOAT_EQ(c.turnRate, kPi / 30.0f);
}

TEST_F(CreatureFrameTest, ADeadVictimIsDroppedBeforeTheAiRuns) {
    TestCreature& c = creature();
    TestCreature& victim = creature(CVector{36.0f, 0.0f, 14.0f});
    c.victimInfo.victim = &victim;
    // Storing the true position keeps the update of a moved victim, tested below, out of this
    // test.
    c.victimInfo.lastKnownPosition = victim.position;
    c.process(1.0f / 30.0f);
    ASSERT_EQ(c.thinkVictims.size(), 1u);
    EXPECT_EQ(c.thinkVictims[0], &victim) << "a live victim stays";
    putInState(victim, 13);
    c.process(1.0f / 30.0f);
    ASSERT_EQ(c.thinkVictims.size(), 2u);
    // The victim was still set when the frame began, yet think recorded null, so the drop happened
    // earlier in the same frame.
    EXPECT_EQ(c.thinkVictims[1], nullptr);
}

TEST_F(CreatureFrameTest, AVictimThatMovedInSightIsNotedWhereItIs) {
    TestCreature& c = creature();
    // Ten units straight ahead of a creature that faces +z, so the victim is in sight.
    TestWalker& victim = prey(CVector{32.0f, 0.0f, 20.0f});
    c.victimInfo.victim = &victim;
    c.victimInfo.lastKnownPosition = CVector{32.0f, 0.0f, 21.5f};
    c.process(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(c.victimInfo.lastKnownPosition.z, 21.5f) << "1.5 units is not far enough";
    // Now the stored point is 3 units off the victim's real z of 20, against 1.5 before, and it is
    // replaced by the real position.
    c.victimInfo.lastKnownPosition = CVector{32.0f, 0.0f, 23.0f};
    c.process(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(c.victimInfo.lastKnownPosition.z, 20.0f);
}

// Undriven, it thinks while the game's hunting switch is on or it has a patrol; the letterbox of
// a cinematic stops it through the switch the script clears with it, not by itself.
TEST_F(CreatureFrameTest, WhoDrivesTheCreatureDecidesWhetherItsAiRuns) {
    struct Case {
        const char* what;
        int32_t hunting;
        int32_t letterbox;
        bool patrol;
        int32_t playerIndex;
        // One entry per think call, holding aiInControl at that moment: {1} is the AI thinking for
        // itself, {0} a think under a player's control, and {} no think at all.
        std::vector<int32_t> thinkInControl;
    };
    const Case cases[] = {
        {"nothing drives it", 1, 0, false, -1, {1}},
        {"hunting switched off, no patrol", 0, 0, false, -1, {}},
        {"a cinematic's letterbox, no patrol", 0, 1, false, -1, {}},
        {"the letterbox at the bottom, no patrol", 0, 2, false, -1, {}},
        {"hunting switched off, with a patrol", 0, 0, true, -1, {1}},
        {"a letterbox while the script allows attacks", 1, 1, false, -1, {1}},
        {"a player's controller", 0, 0, false, 0, {0}},
    };
    for (const Case& k : cases) {
        // A new creature for each case starts with no recorded thinks, so the lists need no
        // clearing.
        TestCreature& c = creature();
        gGame->allowEnemyAttackFlag = k.hunting;
        gGame->letterboxMode = k.letterbox;
        std::snprintf(c.patrolNamePattern, sizeof(c.patrolNamePattern), "%s", k.patrol ? "post*" : "");
        c.playerIndex = k.playerIndex;
        c.process(1.0f / 30.0f);
        EXPECT_EQ(c.thinkInControl, k.thinkInControl) << k.what;
        gGame->letterboxMode = 0;
        // This class's TearDown resets the letterbox but not the hunting switch, so it is put back
        // here, before the next creature is set up.
        gGame->allowEnemyAttackFlag = 1;
    }
}

TEST_F(CreatureFrameTest, AScriptedWalkChoosesTheMotionInsteadOfTheAi) {
    struct Case {
        int32_t walkState;
        int32_t desired;
        bool keepsDest;
        bool confused;
    };
    // Walk states 1 and 2 ask for motions 4 and 5. The rest ask for standing: 3 also complains on
    // the console, 4 drops the destination, and 0 and 7 just wait with it kept.
    const Case cases[] = {{0, 0, true, false}, {1, 4, true, false}, {2, 5, true, false},
                          {3, 0, true, true},  {4, 0, false, false}, {7, 0, true, false}};
    Prop spot;
    for (const Case& k : cases) {
        TestCreature& c = creature();
        // Without this, the complaint from state 3 would still be found in the cases after it.
        gConsole->clear();
        c.scriptWalkDest = &spot;
        c.scriptWalkState = k.walkState;
        c.followScriptWalk();
        EXPECT_EQ(c.desiredState, k.desired) << k.walkState;
        // Standing in state 0 already, the controller is asked only for another state.
        EXPECT_EQ(c.motion.desiredState, k.desired != 0 ? k.desired : -1) << k.walkState;
        EXPECT_EQ(c.scriptWalkDest != nullptr, k.keepsDest) << k.walkState;
        EXPECT_EQ(consoleText().find("Crawler confused while walking to scriptDest!") != std::string::npos, k.confused)
            << k.walkState;
    }

    // Through the frame: a walk to a far spot steers the creature and its AI waits.
    TestCreature& c = creature();
    // 18 units ahead of the creature. Either moving state is accepted, since the test is about who
    // steers and not about the pace.
    spot.position = CVector{32.0f, 0.0f, 28.0f};
    c.scriptWalkDest = &spot;
    c.process(1.0f / 30.0f);
    EXPECT_TRUE(c.thinkInControl.empty());
    EXPECT_TRUE(c.desiredState == 4 || c.desiredState == 5) << c.desiredState;
    c.scriptWalkDest = nullptr;
}

TEST_F(CreatureFrameTest, APooledDeadBodyLiesStillOnlyOnceItHasLanded) {
    TestCreature& lying = creature();
    putInState(lying, 13);
    lying.poolMe = 1;
    // The first frame lets the body settle on the ground. Clearing the steps afterwards makes the
    // second frame's empty list mean that none of the recorded steps ran.
    lying.process(1.0f / 30.0f);
    lying.steps.clear();
    const CVector before = lying.position;
    lying.process(1.0f / 30.0f);
    EXPECT_TRUE(lying.steps.empty());
    EXPECT_FLOAT_EQ(lying.position.y, before.y);

    // Twelve units up, the body cannot have landed within five frames, a sixth of a second.
    TestCreature& falling = creature(CVector{20.0f, 12.0f, 10.0f});
    putInState(falling, 13);
    falling.poolMe = 1;
    for (int32_t frame = 0; frame < 5; ++frame) {
        falling.process(1.0f / 30.0f);
    }
    EXPECT_LT(falling.position.y, 12.0f) << "still in the air, it keeps falling";
    EXPECT_FALSE(falling.steps.empty());
}

TEST_F(CreatureFrameTest, NoGravityInTheClassAirborneStates) {
    TestCreature& flying = creature(CVector{20.0f, 12.0f, 10.0f});
    // Same height and same five frames as the falling body above, which did drop, so an unchanged
    // height shows that gravity was left out.
    putInState(flying, TestCreature::kAirborneState);
    for (int32_t frame = 0; frame < 5; ++frame) {
        flying.process(1.0f / 30.0f);
    }
    EXPECT_FLOAT_EQ(flying.position.y, 12.0f);
}

TEST_F(CreatureFrameTest, AHealthStepThatKillsPlaysTheDeath) {
    TestCreature& c = creature();
    c.dieNextFrame = true;
    c.process(1.0f / 30.0f);
    EXPECT_EQ(c.deaths, 1);
    // 10 is the first state of the dying range, asked for in the same frame as the killing health
    // step.
    EXPECT_EQ(c.motion.desiredState, 10);
}

// Velocity, the pending move and the motion's root motion are all in the creature's own frame.
TEST_F(CreatureFrameTest, TheMoveAddsVelocityPendingMoveAndRootMotionInTheCreaturesFrame) {
    creaturerig::SStateMotion walk;
    walk.state = 4;
    // All three sources are tuned to cover 3 units in ten frames: the walk by its stride, the
    // velocity as 9 units a second for 1/3 s, the pending move as ten times 0.3.
    walk.stride = 3.0f;
    writeRig("testcreature", testCreatureRig({walk}));
    enum Source { kVelocity, kPending, kRootMotion };
    for (const Source source : {kVelocity, kPending, kRootMotion}) {
        // Apart from the others, which stay in the world.
        TestCreature& c = creature(CVector{20.0f, 0.0f, 6.0f + 6.0f * static_cast<float>(source)});
        // A quarter turn points the creature's own +z along the world's +x. A move wrongly taken
        // in world axes would show up in z instead.
        c.setPositionAndOrientation(c.position, CVector{0.0f, kPi / 2.0f, 0.0f});
        // One frame before measuring, so that any settling onto the ground is not counted as part
        // of the move.
        c.process(1.0f / 30.0f);
        const CVector start = c.position;
        if (source == kRootMotion) {
            putInState(c, 4);
        }
        // A third of a second: the walk's ten frames.
        for (int32_t frame = 0; frame < 10; ++frame) {
            if (source == kVelocity) {
                c.velocity = CVector{0.0f, 0.0f, 9.0f};
            } else if (source == kPending) {
                c.thinkMove = CVector{0.0f, 0.0f, 0.3f};
            }
            c.process(1.0f / 30.0f);
            // Whatever is left over here would be added again on the next frame.
            EXPECT_EQ(c.moveDelta.length(), 0.0f) << "the pending move is used up";
            EXPECT_EQ(c.motion.motionDelta.length(), 0.0f) << "the root motion is used up";
        }
        // The tolerance is a little more than one frame's share of 0.3, so being one frame out is
        // accepted.
        EXPECT_NEAR(c.position.x - start.x, 3.0f, 0.35f) << source;
        EXPECT_NEAR(c.position.z, start.z, 0.01f) << source;
    }
}

TEST_F(CreatureFrameTest, MotionEventsGoToTheClassOrTheFootsteps) {
    creaturerig::SStateMotion walk;
    walk.state = 4;
    // Each event is a frame and a number: the class's own event at frame 2, event 3 at frame 5.
    walk.events = {{2, TestCreature::kOwnEvent}, {5, 3}};
    writeRig("testcreature", testCreatureRig({walk}));
    TestCreature& c = creature();
    putInState(c, 4);
    // Nine frames pass both events but stop short of the ten-frame loop, so each is raised exactly
    // once.
    c.advanceMotion(9.0f / 30.0f);
    EXPECT_EQ(c.ownEvents, (std::vector<int32_t>{TestCreature::kOwnEvent}));
    EXPECT_EQ(c.footsteps, (std::vector<int32_t>{3}));
}

// A motion without frames raises its event on every advance without using up time.
TEST_F(CreatureFrameTest, AdvanceMotionEndsOnEventsThatTakeNoTime) {
    creaturerig::SStateMotion stuck;
    stuck.state = 6;
    stuck.frames = 0;
    stuck.events = {{0, 3}};
    writeRig("testcreature", testCreatureRig({stuck}));
    TestCreature& c = creature();
    putInState(c, 6);
    // A whole second is asked for and none of it is ever used up, so the cap on events per step is
    // the only thing that can end the loop.
    c.advanceMotion(1.0f);
    EXPECT_EQ(static_cast<int32_t>(c.footsteps.size()), kMaxMotionEventsPerStep) << "the loop was cut, not ended by time";
}

}  // namespace
