// The mauler: registration, set-up, its block, hit tests, target points and death states.
#include "tests/core/creatures/MaulerFixture.h"
#include "tests/core/creatures/RigFatal.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/angles.h"
#include "tools/mission/maulerwriter.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using M = CMauler;
// One step of a thirtieth of a second, handed to both process and advanceMotion, so the frame
// counts below read as time: 14 steps are just under half a second.
constexpr float kFrame = 1.0f / 30.0f;

// A character of any class name, for the disposition chain.
class Named : public CCharacter {
public:
    // Only the address of the record is kept, so the record has to outlive the object. The
    // disposition test declares the record first in the loop body, and it is therefore destroyed
    // last.
    explicit Named(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// An actor that carries whatever asks it: a barrier or anything else by its record.
class Carrier : public CBraskActor {
public:
    // As with Named, the record is borrowed: the pooling test keeps it in the same loop body as
    // the carrier, declared ahead of it.
    explicit Carrier(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// The mauler carried by the carrier while it is set.
class CarriedMauler : public CMauler {
public:
    // Replaces the lookup with a plain field, so a test can pick the mauler up or let it go
    // between two frames. Null means nobody carries it.
    CBraskActor* getCarrier() const override { return carrier; }
    CBraskActor* carrier = nullptr;
};

// The helpers here only build records and blocks. A blow changes nothing until the test passes it
// to takeDamage, which also writes results back into the record, so tests keep it in a named
// variable and read it afterwards.
class MaulerTest : public MaulerFixture {
protected:
    // A blow of the amount and type on the class part (-1 none), from the source or the hit point.
    static SDamageInfo blow(const CMauler& m, const int32_t part, const float amount, const int32_t type = 101,
                            CBraskActor* const source = nullptr) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        // Tests name parts by their class number, while a blow carries the model's own index. The
        // mauler must be set up before this runs, because partIndex holds -1 for its parts until
        // then and the blow would hit no part.
        d.hitPart = part >= 0 ? m.partIndex[part] : -1;
        d.source = source;
        return d;
    }
    // A blow from the yaw (0 straight ahead, positive to the mauler's right) in its own frame.
    static SDamageInfo blowFrom(const CMauler& m, const float yaw, const int32_t part, const float amount,
                                const int32_t type = kDamageBlade) {
        SDamageInfo d = blow(m, part, amount, type);
        // Sine goes to x and cosine to z, three units out and four up. A yaw of kPi / 2 gives (3,
        // 4, 0), on the mauler's right, and kPi gives (0, 4, -3), behind it. The point decides the
        // direction only while the blow has no source.
        d.hitPoint = CVector{std::sin(yaw) * 3.0f, 4.0f, std::cos(yaw) * 3.0f};
        return d;
    }
    static std::string loadAndSave(CMauler& m, const std::string& block) {
        // Versions read from a block are kept outside the actor, so they are reset before this
        // block is read and nothing from an earlier load is mixed in.
        resetLoadedVersions();
        CInStreamMemory in(block.data(), static_cast<int32_t>(block.size()));
        CBraskActor::load(&m, in);
        COutStreamMemory out;
        CBraskActor::save(&m, out);
        // The length comes from the stream position, not from a terminator, so the string holds
        // exactly the bytes that were saved.
        return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    }
    static std::string maulerBlock(const missionwriter::SMaulerProps& props, const float guardDistance = 100.0f) {
        missionwriter::CBlock lines;
        // The sections run from the base class down to the mauler, each with its class's version.
        // BadBlocksAreRefused depends on this order when it takes the last condition line to be
        // the mauler's.
        missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
        missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
        missionwriter::SEnemyProps enemy;
        // Set apart from the 300 that set-up writes, so a test can tell a loaded distance from one
        // that set-up has replaced.
        enemy.guardDistance = guardDistance;
        missionwriter::enemyProps(lines, CEnemy::kVersion, enemy);
        missionwriter::maulerProps(lines, M::kVersion, props);
        return missionwriter::actorBlock("CMauler", "Mauler", lines);
    }
};

// ---------------------------------------------------------------------------------------------
// Class record, construction and set-up

TEST_F(MaulerTest, RegistersUnderTheEnemyAndIsMadeByNameWithItsDefaults) {
    const SActorType* const record = findActorType("CMauler");
    // Compares addresses: the lookup by name has to return the class's own static record, not an
    // equal copy.
    ASSERT_EQ(record, &M::actorType);
    EXPECT_EQ(record->parent, &CEnemy::actorType);
    EXPECT_EQ(record->currentVersion, 1);
    CBraskActor* const made = createActorByClassName("CMauler");
    CMauler* const m = castActor<CMauler>(made);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->motion.getModelName(), "mauler.dfm");
    EXPECT_FLOAT_EQ(m->radius, 2.3f);
    EXPECT_FLOAT_EQ(m->footHalfWidth, 1.6f);
    EXPECT_FLOAT_EQ(m->height, 7.5f);
    EXPECT_FLOAT_EQ(m->victimHeight, 15.0f);
    EXPECT_FLOAT_EQ(m->smellDist, 10.0f);
    EXPECT_EQ(m->postModeFlag, 0);
    EXPECT_EQ(m->renderSecond, 1);
    // Parts are bound by set-up, not by construction, so -1 here means "not bound yet".
    for (int32_t i = 0; i < M::kPartCount; ++i) {
        EXPECT_EQ(m->partIndex[i], -1) << i;
    }
    EXPECT_EQ(m->reactionTimer, 0.0f);
    EXPECT_EQ(m->holdRootMotion, 0);
    EXPECT_EQ(m->bashWayPoint(), nullptr);
    EXPECT_EQ(m->bashReady, 0);
    EXPECT_EQ(m->bashSoundA, 0);
    EXPECT_EQ(m->bashSoundB, 0);
    // Checked as a range because construction promises no single value. The seven traits after it
    // share a different range, 0.5 to 1.
    EXPECT_GE(m->loquaciousness, 0.2f);
    EXPECT_LE(m->loquaciousness, 0.5f);
    for (const float value :
         {m->evasiveness, m->courage, m->loyalty, m->marksmanship, m->intelligence, m->aggression, m->valor}) {
        EXPECT_GE(value, 0.5f);
        EXPECT_LE(value, 1.0f);
    }
    EXPECT_FALSE(m->isUnawareOf(nullptr));
    // This mauler was made through the registry and never handed to the fixture, so the test has
    // to destroy it itself.
    destroyActor(made);
}

TEST_F(MaulerTest, SetupBindsItsBonesAndPartsAndSetsItsValuesOverTheBlock) {
    CMauler loaded;
    loadAndSave(loaded, maulerBlock(missionwriter::SMaulerProps{}, 120.0f));
    EXPECT_FLOAT_EQ(loaded.guardDistance, 120.0f) << "the block's value before set-up";
    TestWalker post;
    // The post has to be in place before setup runs, since that is when its presence is turned
    // into postModeFlag. The second mauler below has no post and ends with 0.
    loaded.ourPost = &post;
    loaded.setup();
    EXPECT_FLOAT_EQ(loaded.guardDistance, 300.0f);
    EXPECT_EQ(loaded.postModeFlag, 1) << "a post turns the post mode on";
    // The post was declared after the mauler and is destroyed before it, so the pointer is dropped
    // while the post still exists.
    loaded.ourPost = nullptr;

    // A second mauler that loaded no block: its values below come from construction and set-up
    // alone.
    CMauler& m = mauler();
    const creaturerig::SCreatureRigDesc rig = creaturerig::maulerRig();
    ASSERT_EQ(M::kClass.boneCount, 40);
    for (int32_t i = 0; i < M::kClass.boneCount; ++i) {
        // Bones are matched by name: entry i of classBone must hold the position in the rig's
        // skeleton of the i-th class name, whatever order the rig lists its bones in.
        EXPECT_EQ(m.classBone[i], creaturerig::rigBoneIndex(rig, M::kClass.boneNames[i])) << M::kClass.boneNames[i];
    }
    const CDeformableModel* const model = m.motion.getModelPtr();
    for (int32_t i = 0; i < M::kPartCount; ++i) {
        EXPECT_EQ(m.partIndex[i], model->findPart(M::kClass.partNames[i], 0)) << i;
        EXPECT_TRUE(m.hasPart(i)) << i;
    }
    // Translates twice. The class part becomes a model index, and partParent, which is indexed by
    // model part, gives the parent as a model index too. That is why results are compared with
    // partIndex entries and not with the kPart numbers.
    const auto parentOf = [&](const int32_t part) { return m.partParent[m.partIndex[part]]; };
    EXPECT_EQ(parentOf(M::kPartEye), m.partIndex[M::kPartHead]);
    for (const int32_t part : {M::kPartHead, M::kPartLArm, M::kPartRArm, M::kPartLThigh, M::kPartRThigh}) {
        EXPECT_EQ(parentOf(part), m.partIndex[M::kPartTorso]) << part;
    }
    // The torso is the root of the part tree: the head and the limbs hang from it, the eye hangs
    // from the head, and -1 marks that nothing is above.
    EXPECT_EQ(parentOf(M::kPartTorso), -1);
    EXPECT_FLOAT_EQ(m.hitPoints, 7000.0f);
    EXPECT_FLOAT_EQ(m.maxHitPoints, 7000.0f);
    EXPECT_FLOAT_EQ(m.guardDistance, 300.0f);
    EXPECT_EQ(m.victimInfo.sightState, 0);
    EXPECT_EQ(m.pathRequest.getCellMask(), 64);
    EXPECT_EQ(m.alertInfo.heardState, 2);
    EXPECT_EQ(m.alertInfo.shoutState, 2);
    EXPECT_EQ(m.postModeFlag, 0) << "no post";
    EXPECT_EQ(m.headBone, m.motion.getSkeletonPtr()->findBone("Bip01 Head", 0));
    EXPECT_EQ(m.headPart, m.partIndex[M::kPartHead]);
}

TEST_F(MaulerTest, AModelWithoutANamedBoneOrPartStopsNamingIt) {
    struct Case {
        const char* bone;
        const char* part;
        const char* message;
    };
    // One row leaves out a bone and the other a part, so the two lookups are tested apart, and the
    // message has to name the very item that is gone.
    const Case cases[] = {{"Bip01 Cornerlip", "", "Can't find bone Bip01 Cornerlip in skeleton"},
                          {"", "rthigh", "Can't find part rthigh in model"}};
    for (const Case& k : cases) {
        expectSetupStopsWithout<CMauler>(folder, creaturerig::maulerRig(), "brokenmauler", k.bone, k.part, k.message);
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(MaulerTest, ThePostModeKeysLoadAndSaveToTheSameBlock) {
    missionwriter::SMaulerProps props;
    props.postModeFlag = 1;
    props.postModeCond = "isNight";
    CMauler m;
    // The round trip is judged on saved text: what this mauler saves is loaded into a fresh one,
    // and the second save must match the first byte for byte. The hand-built block is not
    // compared, so its layout may differ from what save writes.
    const std::string saved = loadAndSave(m, maulerBlock(props));
    EXPECT_EQ(m.postModeFlag, 1);
    EXPECT_STREQ(m.postModeCond, "isNight");
    EXPECT_NE(saved.find("postModeCond"), std::string::npos);
    CMauler again;
    EXPECT_EQ(loadAndSave(again, saved), saved);
    EXPECT_STREQ(again.postModeCond, "isNight");
}

TEST_F(MaulerTest, BadBlocksAreRefused) {
    missionwriter::SMaulerProps longCondition;
    // A hundred characters do not fit the condition's field, and the load has to stop instead of
    // cutting the text short.
    longCondition.postModeCond = std::string(100, 'p');
    // The enemy's part of the block has a condition line of its own: the mauler's is the last.
    std::string missing = maulerBlock(missionwriter::SMaulerProps{});
    // Searches from the end, because the first match would be the enemy's line and removing that
    // would test the wrong class.
    const size_t key = missing.rfind("postModeCond");
    ASSERT_NE(key, std::string::npos);
    // Steps back to the newline before the key and one past it, which is the start of the line. If
    // the key were on the first line, rfind would return npos, and adding 1 wraps to 0, still the
    // right start.
    const size_t begin = missing.rfind('\n', key) + 1;
    // The count includes the closing newline, so no blank line stays behind. In "ab\npostModeCond
    // x\nz" the line begins at 3 and its newline is at 17, so 15 characters go and "ab\nz" is
    // left.
    missing.erase(begin, missing.find('\n', key) + 1 - begin);
    // The first and last matches differ only if the flag occurs at least twice, so the cut removed
    // the condition alone and the refusal cannot be blamed on a missing flag.
    ASSERT_NE(missing.find("postModeFlag"), missing.rfind("postModeFlag")) << "the mauler's flag stays";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {{"a long post condition", maulerBlock(longCondition)}, {"no post condition", missing}};
    for (const Case& k : cases) {
        // A refused block ends the process, so the load runs in a child process and the parent
        // checks the exit code and the message. The mauler exists only in that child.
        EXPECT_EXIT(
            {
                CMauler m;
                loadAndSave(m, k.text);
            },
            ExitedWithCode(1), HasSubstr("postModeCond"))
            << k.what;
    }
    // Version 2 is one above the current version 1, the smallest number that must be refused.
    expectNewerClassVersionRefused("CMauler", 2);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(MaulerTest, HitTestReportsFleshAndWhileDyingTakesOnlyStrikesAndShots) {
    CMauler& m = mauler();
    struct Case {
        int32_t state;
        int32_t purpose;
        bool hits;
    };
    const Case cases[] = {{M::kStateStand, kPurposeMovement, true},         {M::kStateStand, kPurposeDamage, true},
                          {M::kStateDyingBehind, kPurposeMovement, false},  {M::kStateDyingBehind, kPurposeDamage, true},
                          {M::kStateDeadFirst, kPurposeProjectile, true},   {M::kStateDeadLast, kPurposeMovement, false}};
    for (const Case& k : cases) {
        // One mauler goes through all the rows, so its state is forced each time. The pose is
        // refreshed after that and before the query, so that the test meets the body as that state
        // places it.
        putInState(m, k.state);
        m.motion.updatePose();
        CCollisionInfo query;
        query.setSphere(m.position + CVector{0.0f, 4.5f, 0.0f}, 1.0f);
        query.purpose = k.purpose;
        // Starts as metal so that flesh can only come from hitTest. The ground type is written
        // even in the rows where the answer is no hit, such as movement against a dying body.
        query.hitGroundType = GROUND_METAL;
        EXPECT_EQ(m.hitTest(query), k.hits) << k.state << " purpose " << k.purpose;
        EXPECT_EQ(query.hitGroundType, GROUND_FLESH) << k.state;
    }
}

TEST_F(MaulerTest, TargetPointsAreTheShownPartsBonesInTheModelsFrame) {
    // Placed away from the origin and turned by one radian, so points given in world coordinates
    // would not pass for points in the model's frame.
    CMauler& m = mauler(CVector{40.0f, 0.0f, 12.0f}, 1.0f);
    const char* const bones[] = {"Bip01 L Thigh", "Bip01 R Thigh", "Bip01 L UpperArm", "Bip01 R UpperArm",
                                 "Bip01 Spine1",  "Bip01 Eye",     "Bip01 Head"};
    // Runs in step with the bones above: entry i is the part whose showing decides whether bone i
    // is offered as a target.
    const int32_t parts[] = {M::kPartLThigh, M::kPartRThigh, M::kPartLArm, M::kPartRArm,
                             M::kPartTorso,  M::kPartEye,    M::kPartHead};
    const CSkeleton* const skeleton = m.motion.getSkeletonPtr();
    CVector points[kMaxCreatureTargetPoints];
    // Stops the test on a wrong count, because the loop below reads seven entries of the array.
    ASSERT_EQ(m.getTargetPoints(points), 7);
    for (int32_t i = 0; i < 7; ++i) {
        CVector expected;
        m.motion.getBoneOrigin(expected, skeleton->findBone(bones[i], 0));
        EXPECT_FLOAT_EQ(points[i].x, expected.x) << bones[i];
        EXPECT_FLOAT_EQ(points[i].y, expected.y) << bones[i];
        EXPECT_FLOAT_EQ(points[i].z, expected.z) << bones[i];
    }
    // The model frame: the eye stands 1.0 ahead of the root wherever the mauler stands or faces.
    EXPECT_NEAR(points[5].z, 1.0f, 1e-4f);
    EXPECT_NEAR(points[5].x, 0.0f, 1e-4f);
    // Hidden parts leave no gaps. Without the eye and the left thigh the order is right thigh,
    // left arm, right arm, torso, head, so the head moves from index 6 to index 4.
    m.motion.setPartStatus(m.partIndex[M::kPartEye], 0);
    m.motion.setPartStatus(m.partIndex[M::kPartLThigh], 0);
    ASSERT_EQ(m.getTargetPoints(points), 5);
    CVector head;
    m.motion.getBoneOrigin(head, skeleton->findBone("Bip01 Head", 0));
    EXPECT_FLOAT_EQ(points[4].y, head.y) << "the head comes last";
    for (const int32_t part : parts) {
        m.motion.setPartStatus(m.partIndex[part], 0);
    }
    EXPECT_EQ(m.getTargetPoints(points), 0);
}

TEST_F(MaulerTest, DeathStateFollowsItsMotionRanges) {
    CMauler& m = mauler();
    // The pairs sit on both ends of each range: 0 to 47 gives 0 (alive), 48 to 51 gives 1 (dying)
    // and 52 to 55 gives 2 (dead).
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {47, 0}, {48, 1}, {51, 1}, {52, 2}, {55, 2}};
    for (const auto& [state, expected] : cases) {
        putInState(m, state);
        EXPECT_EQ(m.deathState(), expected) << state;
    }
    putInState(m, 0);
    // Motion state 0 would give 0, so the 2 shows that createStatus is looked at before the
    // motion. It is set back to live afterwards, as the fixture still holds the mauler.
    m.createStatus = CREATE_DORMANT;
    EXPECT_EQ(m.deathState(), 2) << "not live";
    m.createStatus = CREATE_LIVE;
}

TEST_F(MaulerTest, DispositionIsTheFirstMatchOfTheChain) {
    CMauler& m = mauler();
    const std::pair<const char*, int32_t> rows[] = {
        {"CBatCreature", 0},  {"CBeliar", 0},       {"CButcheress", 100}, {"CDaemite", -90},  {"CDaemWar", -90},
        {"CGemini", 100},     {"CHedrox", -80},     {"CHeinrich", 100},   {"CMainCharacter", -100},
        {"CMaraisreq", -60},  {"CMech", 100},       {"CMentor", -100},    {"CNest", -100},    {"CMauler", 100},
        {"CMutate", -50},     {"CQueen", -50},      {"CSoldier", 100},    {"CStalker", 100},  {"CVampire", -80},
        {"CStranger", 0}};
    for (const auto& [className, score] : rows) {
        // Stand-ins under the names of classes not built yet, and of those that are.
        const SActorType type = unregisteredTypeRecord(className, &CEnemy::actorType);
        // Every row's record has the enemy as its parent, yet the scores differ, and CStranger,
        // which the chain does not list, gets 0. The score therefore follows the class name and is
        // not inherited from the enemy.
        Named other(type);
        EXPECT_EQ(m.dispositionToward(&other), score) << className;
        // Having been attacked by someone does not change the score: a soldier that hits the
        // mauler stays at 100.
        m.lastAttacker = &other;
        EXPECT_EQ(m.dispositionToward(&other), score) << className << " as the attacker";
        // The attacker is a local of this loop body, so the pointer is cleared before it goes out
        // of scope.
        m.lastAttacker = nullptr;
    }
}

TEST_F(MaulerTest, TheReactionTimerCountsDownToZeroBeforeTheEnemyTimers) {
    CMauler& m = mauler();
    m.reactionTimer = 1.0f;
    m.attackTimer = 3.0f;
    m.updateTimers(0.75f);
    EXPECT_FLOAT_EQ(m.reactionTimer, 0.25f);
    EXPECT_FLOAT_EQ(m.attackTimer, 2.25f);
    // A quarter of a second is left and three quarters are taken off; the timer stops at 0 instead
    // of going to -0.5.
    m.updateTimers(0.75f);
    EXPECT_FLOAT_EQ(m.reactionTimer, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(MaulerTest, BladesCostTheirAmountUpToFiftyAndEverythingElseOnePoint) {
    struct Case {
        const char* what;
        int32_t type;
        float amount;
        float cost;
        bool cut;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a bullet of 30", kDamageBullet, 30.0f, 1.0f, false},
        {"a blade of 80", kDamageBlade, 80.0f, 50.0f, true},
        {"a blade of 33.7", kDamageBlade, 33.7f, 33.7f, true},
        {"a cut of 20", 115, 20.0f, 20.0f, true},
        {"fire of 500", kDamageFire, 500.0f, 1.0f, false},
        {"a punch of 250", 110, 250.0f, 1.0f, false},
        {"a blade of NaN", kDamageBlade, nan, 0.0f, true},
        {"a negative blade", kDamageBlade, -40.0f, 0.0f, true},
        {"an endless blade", kDamageBlade, huge, 50.0f, true},
    };
    for (const Case& k : cases) {
        // A fresh mauler for each row, so the cost is always taken from the full 7000 and no
        // earlier hurt sound is still remembered.
        actors.clear();
        CMauler& m = mauler();
        // The arm is used because a hit there starts no flinch, which keeps the rows about cost
        // alone.
        SDamageInfo d = blow(m, M::kPartLArm, k.amount, k.type);
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(m.hitPoints, 7000.0f - k.cost) << k.what;
        // takeDamage writes the limited amount back into the caller's record. NaN would fail both
        // this comparison and the next, so the NaN row also proves that it has been replaced by a
        // number.
        EXPECT_LE(d.amount, 50.0f) << k.what << ": the record is clamped";
        EXPECT_GE(d.amount, 0.0f) << k.what;
        // Hit points lose the exact cost, but the report is rounded down: a blade of 33.7 takes
        // 33.7 and reports 33.
        EXPECT_EQ(d.dealtAmount, std::floor(k.cost)) << k.what << ": reported as a whole number";
        EXPECT_EQ(d.cutFlag != 0, k.cut) << k.what;
        EXPECT_EQ(playedCount("mauler_hit?.wav @ 3"), 1) << k.what;
        sounds.played.clear();
    }
}

TEST_F(MaulerTest, ARepeatedSerialCountsOnceAndItsOwnBlowsNotAtAll) {
    CMauler& m = mauler();
    SDamageInfo d = blow(m, M::kPartTorso, 40.0f, kDamageBlade);
    m.takeDamage(d);
    EXPECT_FLOAT_EQ(m.hitPoints, 6960.0f);
    // The copy carries the serial of a blow already taken, which is what marks it as the same
    // blow.
    SDamageInfo again = d;
    // Filled with a wrong figure beforehand, so the 0 below shows that a refused blow still has
    // its report overwritten.
    again.dealtAmount = 99.0f;
    m.takeDamage(again);
    EXPECT_FLOAT_EQ(m.hitPoints, 6960.0f);
    EXPECT_EQ(again.dealtAmount, 0.0f);

    SDamageInfo own = blow(m, M::kPartTorso, 40.0f, kDamageBlade, &m);
    m.takeDamage(own);
    EXPECT_FLOAT_EQ(m.hitPoints, 6960.0f);
    EXPECT_EQ(own.dealtAmount, 0.0f);
    // One sound for three calls: neither the repeated blow nor the mauler's own reaches the hurt
    // sound.
    EXPECT_EQ(playedCount("mauler_hit"), 1);
}

TEST_F(MaulerTest, TheHurtSoundWaitsForTheLastAndIsNotForTheDead) {
    // Makes the fake sound system report started sounds as still playing, which is what holds back
    // the second and third hurt sounds.
    sounds.keepPlaying = true;
    CMauler& m = mauler();
    // An arbitrary handle for speech in progress. Being hurt has to cut the voice off, so 77 must
    // turn up among the killed sounds.
    m.voiceHandle = 77;
    for (int32_t i = 0; i < 3; ++i) {
        SDamageInfo d = blow(m, M::kPartLArm, 10.0f);
        m.takeDamage(d);
    }
    EXPECT_EQ(playedCount("mauler_hit"), 1) << "not while the first still plays";
    EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), 77), sounds.killed.end()) << "voice stopped";
    // Nothing counts as playing any more, so the silence that follows is due to the dead state and
    // not to the earlier sound.
    sounds.keepPlaying = false;
    putInState(m, M::kStateDeadFirst);
    SDamageInfo d = blow(m, M::kPartTorso, 10.0f, kDamageBullet);
    m.takeDamage(d);
    EXPECT_EQ(playedCount("mauler_hit"), 1) << "a dead body makes no hurt sound";
    EXPECT_FLOAT_EQ(d.dealtAmount, 1.0f) << "it still takes the point";
}

TEST_F(MaulerTest, TheSourceIsToldWhatItDealt) {
    CMauler& m = mauler();
    struct Source : public TestWalker {
        // Copies the figure at the moment of the call, which shows that dealtAmount is already
        // final when the source is told: a blade of 75.5 arrives here as 50.
        int32_t damageDealt(CBraskActor* victim, SDamageInfo& damage) override {
            victims.push_back(victim);
            amounts.push_back(damage.dealtAmount);
            return 1;
        }
        std::vector<CBraskActor*> victims;
        std::vector<float> amounts;
    } source;
    source.position = m.position + CVector{0.0f, 0.0f, 5.0f};
    SDamageInfo d = blow(m, -1, 75.5f, kDamageBlade, &source);
    m.takeDamage(d);
    ASSERT_EQ(source.victims.size(), 1u);
    EXPECT_EQ(source.victims[0], &m);
    EXPECT_EQ(source.amounts[0], 50.0f);
}

// Flinches by the yaw of the blow, light and heavy; blasts by part and side.
TEST_F(MaulerTest, HeadAndTorsoHitsFlinchByTheYawBand) {
    struct Case {
        const char* what;
        float yaw;
        int32_t part;
        float amount;
        int32_t type;
        int32_t code;
        int32_t state;
    };
    const float q = kPi / 4.0f;
    // The side bands include the tested edges: -135 and -45 degrees are left, 135 is right. Heavy
    // means more than 200, so 201 is heavy and 200 is not. It is judged on the amount as it came
    // in, since the record is limited to 50 during the same call. A blast is type 111 or damage
    // code 10; on the head the yaw does not matter, on the torso it picks front or behind.
    const Case cases[] = {
        {"from behind", kPi, M::kPartTorso, 10.0f, kDamageBlade, 0, M::kStateHitBehind},
        {"from behind, the other side", -0.9f * kPi, M::kPartHead, 10.0f, kDamageBlade, 0, M::kStateHitBehind},
        {"the left band's outer edge", -3.0f * q, M::kPartTorso, 10.0f, kDamageBlade, 0, M::kStateHitLeft},
        {"the left band's inner edge", -q, M::kPartTorso, 10.0f, kDamageBlade, 0, M::kStateHitLeft},
        {"the right band", 2.0f * q, M::kPartTorso, 10.0f, kDamageBullet, 0, M::kStateHitRight},
        {"the right band's edge", 3.0f * q, M::kPartHead, 10.0f, kDamageBlade, 0, M::kStateHitRight},
        {"the front", 0.2f, M::kPartTorso, 10.0f, kDamageBlade, 0, M::kStateHitFront},
        {"a heavy blow from behind", kPi, M::kPartTorso, 250.0f, kDamageBlade, 0, 36},
        {"a heavy blow from the front", 0.0f, M::kPartTorso, 201.0f, kDamageBullet, 0, 37},
        {"a heavy blow from the left", -2.0f * q, M::kPartHead, 300.0f, kDamageBlade, 0, 38},
        {"a heavy blow from the right", 2.0f * q, M::kPartTorso, 1000.0f, kDamageBlade, 0, 39},
        {"just not heavy", kPi, M::kPartTorso, 200.0f, kDamageBlade, 0, M::kStateHitBehind},
        {"a blast on the head", kPi, M::kPartHead, 10.0f, 111, 0, M::kStateBlastHead},
        {"a blast code on the head", 0.0f, M::kPartHead, 10.0f, kDamageBlade, 10, M::kStateBlastHead},
        {"a blast on the torso from the front", 0.3f, M::kPartTorso, 10.0f, 111, 0, M::kStateBlastFront},
        {"a blast on the torso from behind", kPi, M::kPartTorso, 10.0f, kDamageBullet, 10, M::kStateBlastBehind},
    };
    for (const Case& k : cases) {
        // A new mauler also has a reaction timer at zero; a reused one would still be inside the
        // pause started by the previous row and would not flinch.
        actors.clear();
        CMauler& m = mauler();
        SDamageInfo d = blowFrom(m, k.yaw, k.part, k.amount, k.type);
        d.damageCode = k.code;
        m.takeDamage(d);
        // Only the request is visible here. The mauler and its motion each keep a desired state,
        // the two must agree, and currentState follows once a frame is processed.
        EXPECT_EQ(m.desiredState, k.state) << k.what;
        EXPECT_EQ(m.motion.desiredState, k.state) << k.what;
        EXPECT_GT(m.hitPoints, 0.0f);
    }
}

// The blow's source decides the direction over its hit point, brought into the mauler's frame.
TEST_F(MaulerTest, ASourceGivesTheDirectionInTheMaulersFrame) {
    // Faces +x from x = 32 with the source at x = 22. In world axes the source lies at a yaw of
    // -kPi / 2, which would be the left band; turned into the mauler's frame it lies straight
    // behind. The hit point says front, so the result also shows that the source wins.
    CMauler& m = mauler(CVector{32.0f, 0.0f, 10.0f}, kPi / 2.0f);
    TestWalker& source = prey(CVector{22.0f, 0.0f, 10.0f});
    SDamageInfo d = blowFrom(m, 0.0f, M::kPartTorso, 10.0f);
    d.source = &source;
    m.takeDamage(d);
    EXPECT_EQ(m.desiredState, M::kStateHitBehind) << "facing +x, a source at -x stands behind";
}

TEST_F(MaulerTest, ArmsNeverFlinchAndTheTorsoAtMostOnceInTwoToThreeSeconds) {
    CMauler& m = mauler();
    for (const int32_t part : {int32_t{M::kPartLArm}, int32_t{M::kPartRArm}, int32_t{M::kPartLThigh}, int32_t{M::kPartRThigh}, -1}) {
        // Cleared for each part, so a missing flinch is due to the part and not to the pause left
        // by the hit before.
        m.reactionTimer = 0.0f;
        SDamageInfo d = blowFrom(m, kPi, part, 10.0f);
        m.takeDamage(d);
        EXPECT_EQ(m.desiredState, 0) << part;
        EXPECT_EQ(m.currentState(), 0) << part;
        // Because the timer also starts on a hit that shows nothing, a blow on the arm holds back
        // a torso flinch for the next two to three seconds.
        EXPECT_GE(m.reactionTimer, 2.0f) << "the timer starts all the same";
    }
    // A part index beyond the model is no part.
    m.reactionTimer = 0.0f;
    SDamageInfo beyond = blowFrom(m, kPi, M::kPartTorso, 10.0f);
    // An index past the end is handled like -1: the blow counts, but no part is looked up and no
    // flinch is chosen.
    beyond.hitPart = 999;
    m.takeDamage(beyond);
    EXPECT_EQ(m.desiredState, 0);
    m.reactionTimer = 0.0f;
    SDamageInfo first = blowFrom(m, kPi, M::kPartTorso, 10.0f);
    m.takeDamage(first);
    EXPECT_EQ(m.desiredState, M::kStateHitBehind);
    // The length varies between two and three seconds, so the steps below are worked out from the
    // value actually set.
    const float timer = m.reactionTimer;
    EXPECT_GE(timer, 2.0f);
    EXPECT_LE(timer, 3.0f);
    // Puts the mauler back at rest and clears the old request, otherwise the first flinch could be
    // mistaken for an answer to the second blow.
    putInState(m, 0);
    m.desiredState = 0;
    m.updateTimers(timer - 0.05f);
    SDamageInfo second = blowFrom(m, kPi, M::kPartTorso, 10.0f);
    m.takeDamage(second);
    EXPECT_EQ(m.desiredState, 0) << "still within the timer";
    // The timer had 0.05 left, so 0.1 runs it out. This works only because the held-back second
    // blow did not start the timer again.
    m.updateTimers(0.1f);
    SDamageInfo third = blowFrom(m, kPi, M::kPartTorso, 10.0f);
    m.takeDamage(third);
    EXPECT_EQ(m.desiredState, M::kStateHitBehind) << "once it has run out";
}

// ---------------------------------------------------------------------------------------------
// Death

TEST_F(MaulerTest, AKillingBlowFallsByTheYawBand) {
    const float q = kPi / 4.0f;
    const std::pair<float, int32_t> cases[] = {{kPi, M::kStateDyingBehind},   {0.1f, M::kStateDyingFront},
                                               {-2.0f * q, M::kStateDyingLeft}, {-3.0f * q, M::kStateDyingLeft},
                                               {2.0f * q, M::kStateDyingRight}, {3.0f * q, M::kStateDyingRight}};
    for (const auto& [yaw, state] : cases) {
        actors.clear();
        CMauler& m = mauler();
        // The blade costs 45 of the 30 points left; the result is held at 0 and does not become
        // -15.
        m.hitPoints = 30.0f;
        // A running reaction timer and a hit on the arm would both rule out a flinch. Neither may
        // hold back a death.
        m.reactionTimer = 1.0f;
        SDamageInfo d = blowFrom(m, yaw, M::kPartLArm, 45.0f);
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(m.hitPoints, 0.0f) << yaw;
        EXPECT_EQ(m.desiredState, state) << yaw;
        EXPECT_EQ(m.motion.desiredState, state) << yaw;
        // One frame turns the request into the current state, and only then does deathState report
        // dying.
        m.process(kFrame);
        EXPECT_EQ(m.deathState(), 1) << yaw;
    }
}

TEST_F(MaulerTest, DieAsksForItsMotionEvenWhenItPlaysAndNotOnceDying) {
    CMauler& m = mauler();
    putInState(m, M::kStateStand);
    // Wipes the motion's request, so whatever stands there after die was put there by die.
    m.motion.desiredState = -1;
    SDamageInfo fresh;
    m.die(fresh);
    EXPECT_EQ(m.motion.desiredState, M::kStateDyingFront) << "no source, the hit point at the origin";
    putInState(m, M::kStateDyingLeft);
    m.motion.desiredState = -1;
    m.die(fresh);
    // A second call during the fall leaves the request alone, so the falling motion is neither
    // restarted nor changed to another direction.
    EXPECT_EQ(m.motion.desiredState, -1) << "already dying";
    EXPECT_FLOAT_EQ(m.hitPoints, 0.0f);
}

TEST_F(MaulerTest, ALivingMaulerWithoutHitPointsDiesInItsFrame) {
    CMauler& m = mauler();
    // Set directly, with no blow taken, so it is process that has to notice a living mauler at or
    // below zero and start the death.
    m.hitPoints = -5.0f;
    m.process(kFrame);
    EXPECT_FLOAT_EQ(m.hitPoints, 0.0f);
    EXPECT_EQ(m.motion.desiredState, M::kStateDyingFront) << "a fresh blow: no source, the hit point at the origin";
    // The first frame only asks for the motion; the second is the one that enters it.
    m.process(kFrame);
    EXPECT_EQ(m.currentState(), M::kStateDyingFront);
}

TEST_F(MaulerTest, TheDeadBodyPoolsOnceAndNotWhileANonBarrierCarriesIt) {
    struct Case {
        const char* carrier;
        size_t pools;
    };
    // An uncarried body pools, and so does one carried by a barrier. With another carrier the pool
    // is put off, not cancelled, as the last branch shows.
    const Case cases[] = {{"", 1}, {"CBarrier", 1}, {"CTestTruck", 0}};
    for (const Case& k : cases) {
        gore.pools.clear();
        gore.poolTypes.clear();
        // The fixture's own mauler would lack the carrier field, so this one is built, placed and
        // set up by hand, in that order, before ownership passes to the fixture.
        auto owned = std::make_unique<CarriedMauler>();
        owned->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
        owned->setup();
        CarriedMauler& m = place(std::move(owned));
        const SActorType type =
            unregisteredTypeRecord(k.carrier[0] != '\0' ? k.carrier : "CNobody", &CBraskActor::actorType);
        Carrier carrier(type);
        m.carrier = k.carrier[0] != '\0' ? &carrier : nullptr;
        putInState(m, M::kStateDeadFirst + 1);
        // Five frames in the dead state, so a pool made afresh every frame would show up as five.
        for (int32_t frame = 0; frame < 5; ++frame) {
            m.process(kFrame);
        }
        EXPECT_EQ(gore.pools.size(), k.pools) << k.carrier;
        // poolMe records that the pool has been made. While the truck carries the body it stays 0,
        // which lets the pool come later.
        EXPECT_EQ(m.poolMe, static_cast<int32_t>(k.pools)) << k.carrier;
        if (k.pools == 1) {
            EXPECT_EQ(gore.poolTypes[0], 1);
            // The pool lies under the skeleton's root bone. Only x and z are compared, so its
            // height is left open.
            const CVector root = m.getBoneWorldPos(0);
            EXPECT_NEAR(gore.pools[0].x, root.x, 1e-3f);
            EXPECT_NEAR(gore.pools[0].z, root.z, 1e-3f);
        } else {
            // Let go, it pools.
            m.carrier = nullptr;
            m.process(kFrame);
            EXPECT_EQ(gore.pools.size(), 1u);
        }
        // Dropped while the carrier is still alive, so nothing that runs as the actors are cleared
        // can reach it afterwards.
        m.carrier = nullptr;
        actors.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Motion events

TEST_F(MaulerTest, MotionEventsShakeTheViewsWithinTheirReachAndPlayTheirSounds) {
    struct Case {
        int32_t state;
        int32_t event;
        const char* sound;
        // How far the shake reaches from the body (or the right fist); 0 none.
        float reach;
    };
    // The punches of the rig carry the events: 20 bashes, 21 heavy bashes, 22 and 23 slams.
    const Case cases[] = {{20, 14000, "bust-door.wav", 30.0f},        {20, 14001, "bust-door.wav", 30.0f},
                          {21, 14002, "bust-door.wav @ 3", 90.0f},    {21, 14003, "bust-door.wav @ 3", 90.0f},
                          {22, 14004, "light1.wav", 300.0f},          {23, 14005, "stone_wall.wav", 300.0f},
                          {19, 14006, nullptr, 0.0f}};
    for (const Case& k : cases) {
        // Measures five units inside and five outside the reach: a bash with a reach of 30 is
        // tried at 25, where it shakes the view, and at 35, where it does not.
        for (const float distance : {k.reach - 5.0f, k.reach + 5.0f}) {
            actors.clear();
            sounds.played.clear();
            CMauler& m = mauler();
            const CVector from =
                k.event >= 14004 ? m.getBoneWorldPos(m.classBone[M::kBoneRHand]) : m.position;
            // The distance is measured from where the shake starts: the right fist for events from
            // 14004 on, the body's position for the bashes.
            viewAt(from, distance);
            // The rig raises its first event at frame 5, its second at frame 11.
            const bool second = k.event == 14001 || k.event == 14003;
            // Seven steps from frame 0 pass the event at 5 and stop short of 11; from frame 8 they
            // pass 11 alone. Each run therefore raises a single event, which the check for exactly
            // one sound relies on.
            m.motion.setMotion(k.state, second ? 8.0f : 0.0f);
            for (int32_t frame = 0; frame < 7; ++frame) {
                m.advanceMotion(kFrame);
            }
            const bool shakes = k.reach > 0.0f && distance < k.reach;
            EXPECT_EQ(gCameraViews[0].shakeTime > 0.0f, shakes) << k.event << " at " << distance;
            if (k.sound != nullptr) {
                ASSERT_EQ(sounds.played.size(), 1u) << k.event;
                // Compares the whole entry, so the sound's distance is checked along with its
                // name: some events play with "@ 3" and others without it.
                EXPECT_EQ(sounds.played[0], k.sound) << k.event;
            } else {
                EXPECT_TRUE(sounds.played.empty()) << "14006 passes nothing on";
            }
        }
    }
}

TEST_F(MaulerTest, BashSoundsWaitForTheirSlotAndSlamsCutTheSwingSound) {
    sounds.keepPlaying = true;
    CMauler& m = mauler();
    // Both bash events twice: each slot plays once while its sound goes on.
    for (int32_t swing = 0; swing < 2; ++swing) {
        // Fourteen steps from frame 0 pass both bash events, at 5 and at 11. Two swings raise four
        // events, but two sounds are heard, because the second swing finds both slots busy.
        m.motion.setMotion(M::kStatePunchRight, 0.0f);
        for (int32_t frame = 0; frame < 14; ++frame) {
            m.advanceMotion(kFrame);
        }
    }
    EXPECT_EQ(playedCount("bust-door.wav"), 2);
    EXPECT_NE(m.bashSoundA, 0);
    EXPECT_NE(m.bashSoundB, 0);
    // Different handles show that each bash event has a slot of its own, so the first sound does
    // not silence the second within one swing.
    EXPECT_NE(m.bashSoundA, m.bashSoundB);

    // Plays the part of a swing sound still going on. The slam has to stop it and then take over
    // the handle, so 55 is both killed and replaced.
    m.extraSoundHandle = 55;
    m.motion.setMotion(22, 0.0f);
    for (int32_t frame = 0; frame < 8; ++frame) {
        m.advanceMotion(kFrame);
    }
    EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), 55), sounds.killed.end());
    EXPECT_EQ(playedCount("light1.wav"), 1);
    EXPECT_EQ(sounds.played.back(), "light1.wav");
    EXPECT_NE(m.extraSoundHandle, 55);
}

}  // namespace
