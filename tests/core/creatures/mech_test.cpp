// The mech: registration, set-up of bones, parts and weapons, target points and dispositions.
#include "tests/core/creatures/MechFixture.h"
#include "tests/core/creatures/RigFatal.h"
#include "ActorSaveText.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/world/groundType.h"
#include "support/CInStreamMemory.h"
#include "support/angles.h"
#include "tools/mission/mechwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using M = CMech;

// Puts the shared enemy lines first and the mech's own lines for the given version after them. The
// version isn't passed to actorBlock, so a caller has to give loadMech the matching number itself.
std::string mechBlock(const int32_t version, const missionwriter::SMechProps& props) {
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    missionwriter::mechProps(lines, version, props);
    return missionwriter::actorBlock("CMech", "Mech", lines);
}

// Reads the text into a mech the caller owns, so the test can inspect it afterwards. The reset
// comes before the version is set, so that it cannot undo it. Reading goes through the base
// class's load.
void loadMech(CMech& m, const std::string& text, const int32_t version) {
    resetLoadedVersions();
    CMech::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&m, in);
}

// The mech carried by the carrier while it is set.
class CarriedMech : public CMech {
public:
    // Answers with whatever the test last assigned, so a carrier is attached or removed by a plain
    // assignment, without any real carrying.
    CBraskActor* getCarrier() const override { return heldBy; }
    // Not owned. Null means nobody carries the mech. A test has to clear it before a local carrier
    // goes out of scope, because the placed mech outlives that carrier.
    CBraskActor* heldBy = nullptr;
};

// Passes for any class by returning the record it was built with, which is enough for code that
// judges a carrier by its type. It keeps a pointer, so the record must outlive it.
class Carrier : public CBraskActor {
public:
    explicit Carrier(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

class MechTest : public MechFixture {};

// ---------------------------------------------------------------------------------------------
// Class record, construction and set-up

TEST_F(MechTest, RegistersUnderTheEnemyAndIsMadeByNameWithItsDefaults) {
    // The record found by name is compared by address with the class's static one, so another
    // record carrying the same name would not pass.
    const SActorType* const record = findActorType("CMech");
    ASSERT_EQ(record, &M::actorType);
    EXPECT_EQ(record->parent, &CEnemy::actorType);
    EXPECT_EQ(record->currentVersion, 4);
    CBraskActor* const made = createActorByClassName("CMech");
    // The factory returns the base type. The cast gives null when the object is no mech, and the
    // ASSERT stops the test before the pointer is used.
    CMech* const m = castActor<CMech>(made);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->motion.getModelName(), "mech.dfm");
    EXPECT_FLOAT_EQ(m->hitPoints, 5000.0f);
    EXPECT_FLOAT_EQ(m->maxHitPoints, 5000.0f);
    EXPECT_FLOAT_EQ(m->activeRadius, 250.0f);
    EXPECT_FLOAT_EQ(m->victimHeight, 100.0f);
    EXPECT_FLOAT_EQ(m->radius, 6.0f);
    EXPECT_FLOAT_EQ(m->footHalfWidth, 1.6f);
    EXPECT_EQ(m->postModeFlag, 0);
    // Construction binds no parts: each index stays at -1 until setup looks the names up in the
    // model.
    for (int32_t i = 0; i < M::kPartCount; ++i) {
        EXPECT_EQ(m->partIndex[i], -1) << i;
    }
    EXPECT_EQ(m->secondary(), nullptr);
    EXPECT_EQ(m->mechMode, 0);
    EXPECT_EQ(m->chaingunSpin, 0.0f);
    // These traits are held to a range, not to one value. Loquaciousness has its own range of 0.2
    // to 0.5, while the seven in the loop lie between 0.5 and 1.
    EXPECT_GE(m->loquaciousness, 0.2f);
    EXPECT_LE(m->loquaciousness, 0.5f);
    for (const float value :
         {m->courage, m->loyalty, m->marksmanship, m->evasiveness, m->intelligence, m->aggression, m->valor}) {
        EXPECT_GE(value, 0.5f);
        EXPECT_LE(value, 1.0f);
    }
    destroyActor(made);
}

// Takes the expected names from the rig's own lists. Their order matters: entry i of the parts
// list must be class part i, and entry b of the bones list must be class bone b. Reordering either
// side alone breaks the match.
TEST_F(MechTest, SetupBindsBonesPartsTreeAndTheWeaponTable) {
    CMech& m = mech();
    const CDeformableModel* const model = m.motion.getModelPtr();
    ASSERT_EQ(model->partCount, M::kPartCount);
    const std::vector<std::string> names = creaturerig::mechRig().parts;
    for (int32_t part = 0; part < M::kPartCount; ++part) {
        // partIndex translates the class's part number into the model's index, so the two
        // numberings need not agree.
        EXPECT_EQ(m.partIndex[part], model->findPart(names[static_cast<size_t>(part)].c_str(), 0)) << part;
        EXPECT_TRUE(m.hasPart(part)) << part;
    }
    const std::vector<std::string> bones = creaturerig::mechRig().bones;
    // Pins the length of the list, since the loop below runs over whatever the rig holds and would
    // pass on a shorter one.
    ASSERT_EQ(bones.size(), 28u);
    for (size_t b = 0; b < bones.size(); ++b) {
        EXPECT_EQ(m.classBone[b], m.motion.getSkeletonPtr()->findBone(bones[b].c_str(), 0)) << bones[b];
    }
    struct Link {
        const char* child;
        const char* parent;
    };
    // A sample of the part tree. The legs are not mirror images: rfoot hangs from rshin2 but lfoot
    // from lshin1, so one side cannot be derived from the other by swapping the letter.
    const Link links[] = {{"head", "torso2"},         {"hatch", "torso2"},       {"torso1", nullptr},
                          {"light", "torso1"},        {"granade", "torso3"},     {"rarm", "rshoulder"},
                          {"lforearm", "larm"},       {"rthigh", "waist"},       {"lshin2", "lthigh"},
                          {"ranklegaurd", "rfoot"},   {"rfoot", "rshin2"},       {"lfoot", "lshin1"},
                          {"tankcanister2", "torso3"}};
    for (const Link& link : links) {
        // partParent is indexed by the model's part numbers, not by the kPart constants, so both
        // ends are looked up by name. A root such as torso1 has the parent -1.
        const int32_t child = model->findPart(link.child, 0);
        const int32_t parent = link.parent != nullptr ? model->findPart(link.parent, 0) : -1;
        EXPECT_EQ(m.partParent[child], parent) << link.child;
    }
    EXPECT_EQ(m.lookAtHeadBone, m.classBone[M::kBoneSpine]) << "it sees from its spine";
    EXPECT_FLOAT_EQ(m.height, 18.0f);
    // The constructor leaves the radius at 6, so the 5 expected here shows that the value changes
    // on the way to a mech that is set up.
    EXPECT_FLOAT_EQ(m.radius, 5.0f);
    EXPECT_FLOAT_EQ(m.guardDistance, 400.0f);
    EXPECT_EQ(m.pathRequest.getCellMask(), 64);
    EXPECT_EQ(m.alertInfo.heardState, 2);
    EXPECT_EQ(m.alertInfo.shoutState, 2);
    EXPECT_EQ(m.bloodType, 4);
    // The head bone and the bone it sees from are separate fields: this one is the real head,
    // while lookAtHeadBone above is the spine.
    EXPECT_EQ(m.headBone, m.classBone[M::kBoneHead]);
    EXPECT_EQ(m.headPart, m.partIndex[M::kPartHead]);

    // One expected row per weapon. The bone is a kBone number that still has to go through
    // classBone to become a skeleton index.
    struct Weapon {
        float fireRate;
        float reloadTime;
        int32_t rounds;
        int32_t magazine;
        float minDamage;
        float maxDamage;
        int32_t code;
        int32_t type;
        float chance;
        int32_t bone;
    };
    // The row number is the weapon's kind, so the order is part of the check. Only the first row
    // starts with less than a full magazine, 200 rounds of 500.
    const Weapon table[] = {{15.0f, 5.0f, 200, 500, 40.0f, 50.0f, 11, 101, 0.7f, M::kBoneLForearm},
                            {0.175f, 4.0f, 1, 1, 100.0f, 200.0f, 10, 111, 1.0f, M::kBoneRForearm},
                            {0.5f, 5.0f, 3, 3, 50.0f, 80.0f, 0, 111, 1.0f, M::kBoneGrenade},
                            {1.0f, 5.0f, 9999, 9999, 50.0f, 80.0f, 7, 108, 0.0f, M::kBoneLight}};
    for (int32_t w = 0; w < M::kWeaponCount; ++w) {
        SCOPED_TRACE(w);
        const SMechWeapon& weapon = m.weapons[w];
        const Weapon& row = table[w];
        EXPECT_EQ(weapon.kind, w);
        EXPECT_FLOAT_EQ(weapon.fireRate, row.fireRate);
        EXPECT_FLOAT_EQ(weapon.reloadTime, row.reloadTime);
        EXPECT_EQ(weapon.rounds, row.rounds);
        EXPECT_EQ(weapon.magazine, row.magazine);
        EXPECT_FLOAT_EQ(weapon.minDamage, row.minDamage);
        EXPECT_FLOAT_EQ(weapon.maxDamage, row.maxDamage);
        EXPECT_EQ(weapon.damageCode, row.code);
        EXPECT_EQ(weapon.damageType, row.type);
        EXPECT_FLOAT_EQ(weapon.dismemberChance, row.chance);
        // A single influence of weight 1 ties the sound point rigidly to one bone, so it follows
        // that bone without blending.
        EXPECT_EQ(weapon.soundPoint.count, 1);
        EXPECT_EQ(weapon.soundPoint.influences[0].bone, m.classBone[row.bone]);
        EXPECT_FLOAT_EQ(weapon.soundPoint.influences[0].weight, 1.0f);
        EXPECT_FLOAT_EQ(weapon.turnRate, kPi / 4.0f);
        EXPECT_EQ(weapon.refireTimer, 0.0f);
        EXPECT_EQ(weapon.reloadTimer, 0.0f);
        // The first three rest a quarter turn about X; the prod never turns.
        const float restW = w < M::kCattleProd ? std::cos(kPi / 4.0f) : 1.0f;
        // The w of a rotation quaternion is the cosine of half the angle. A quarter turn gives
        // cos(45 degrees), about 0.7071, and no turn gives 1.
        EXPECT_NEAR(weapon.restRotation.w, restW, 1e-5f);
    }
    // The record copies whole, influences and trailing values included.
    SMechWeapon copy = m.weapons[M::kRocketPod];
    EXPECT_EQ(copy.soundPoint.influences[0].bone, m.weapons[M::kRocketPod].soundPoint.influences[0].bone);
    EXPECT_FLOAT_EQ(copy.soundPoint.influences[0].position.z, 2.0598f);
    EXPECT_FLOAT_EQ(copy.yawLimitA, 2.7925f);
}

// Each row takes one name out of the rig, first a bone and then a part. Setup has to stop with a
// message carrying that very name, so a broken model can be traced from the text alone.
TEST_F(MechTest, AModelWithoutANamedBoneOrPartStopsNamingIt) {
    struct Case {
        const char* bone;
        const char* part;
        const char* message;
    };
    const Case cases[] = {{"Bip02 R Toe0", "", "Can't find bone Bip02 R Toe0 in skeleton"},
                          {"", "tankcanister2", "Can't find part tankcanister2 in model"}};
    for (const Case& k : cases) {
        expectSetupStopsWithout<CMech>(folder, creaturerig::mechRig(), "brokenmech", k.bone, k.part, k.message);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(MechTest, TargetPointsFollowTheShownPartsAndLosingTheLegsLeavesFourFromTheRightShoulder) {
    CMech& m = mech();
    // The method fills a caller's array and returns how many entries it wrote, so the array has to
    // have room for the largest count.
    CVector points[kMaxCreatureTargetPoints];
    ASSERT_EQ(m.getTargetPoints(points), 8);
    for (const int32_t part : {M::kPartRFoot, M::kPartLFoot, M::kPartRThigh, M::kPartLThigh}) {
        cut(m, part);
    }
    ASSERT_EQ(m.getTargetPoints(points), 4);
    CVector shoulder;
    // The bone origin is compared directly, without adding the mech's position, so the target
    // points are expected in the same frame as getBoneOrigin.
    m.motion.getBoneOrigin(shoulder, m.classBone[M::kBoneRClavicle]);
    EXPECT_FLOAT_EQ(points[0].x, shoulder.x);
    EXPECT_FLOAT_EQ(points[0].y, shoulder.y);
}

TEST_F(MechTest, DeathStateFollowsTheMotionState) {
    CMech& m = mech();
    // Pairs of motion state and expected answer: 0 for the living states, 1 for the dying states 6
    // and 7, and 2 for the dead states 8 and 9.
    const int32_t cases[][2] = {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 1}, {7, 1}, {8, 2}, {9, 2}};
    for (const auto& k : cases) {
        putInState(m, k[0]);
        EXPECT_EQ(m.deathState(), k[1]) << k[0];
    }
    // Back to a living motion first, so that the 2 expected next can come from createStatus alone:
    // an actor that isn't live counts as dead whatever its motion.
    putInState(m, 0);
    m.createStatus = 0;
    EXPECT_EQ(m.deathState(), 2);
    m.createStatus = CREATE_LIVE;
}

TEST_F(MechTest, DispositionsByModeAndClass) {
    CMech& m = mech();
    // The same character is judged twice, once with the AI in control of the mech and once with it
    // driven.
    struct Row {
        const char* className;
        int32_t ai;
        int32_t driven;
    };
    // Under the AI each class has its own value, and an unlisted one such as CNobody gets 0.
    // Driven, the mech turns to -100 toward all of these except CMainCharacter, which goes from
    // -90 to 100.
    const Row rows[] = {{"CBatCreature", -50, -100}, {"CBeliar", 0, -100},    {"CButcheress", 100, -100},
                        {"CDaemite", -60, -100},     {"CDaemWar", -70, -100}, {"CGemini", 100, -100},
                        {"CHedrox", -70, -100},      {"CHeinrich", 100, -100}, {"CMainCharacter", -90, 100},
                        {"CMaraisreq", 0, -100},     {"CMentor", 100, -100},  {"CMutate", -90, -100},
                        {"CQueen", 0, -100},         {"CStalker", 100, -100}, {"CVampire", -70, -100},
                        {"CNobody", 0, -100}};
    for (const Row& r : rows) {
        // Dispositions go by the class name in the record, so an unregistered record can stand for
        // the real class. It is declared before the character built on it and therefore outlives
        // it.
        const SActorType type = unregisteredTypeRecord(r.className, &CCharacter::actorType);
        NamedCharacter other(type);
        m.aiInControl = 1;
        EXPECT_EQ(m.dispositionToward(&other), r.ai) << r.className;
        m.aiInControl = 0;
        EXPECT_EQ(m.dispositionToward(&other), r.driven) << r.className;
    }
    // The loop leaves the flag at 0, so it has to be raised again before the soldier is judged
    // under the AI.
    m.aiInControl = 1;
    const SActorType soldierType = unregisteredTypeRecord("CSoldier", &CCharacter::actorType);
    NamedCharacter soldier(soldierType);
    EXPECT_EQ(m.dispositionToward(&soldier), 100);
    // Merely having a controller turns the same soldier from 100 to -60, although aiInControl is
    // still 1.
    m.whoIsControllingMe = &soldier;
    EXPECT_EQ(m.dispositionToward(&soldier), -60) << "its own controller set, soldiers are foes";
    // Cleared because the soldier is a local, while the mech belongs to the fixture and lives
    // longer.
    m.whoIsControllingMe = nullptr;

    // Between two mechs both flags count: 100 with the AI in both, -100 when just the other is
    // driven, and -200 when both are.
    CMech& other = mech(CVector{10.0f, 0.0f, 50.0f}, 0.0f, "Other");
    EXPECT_EQ(m.dispositionToward(&other), 100);
    other.aiInControl = 0;
    EXPECT_EQ(m.dispositionToward(&other), -100) << "a player drives it";
    m.aiInControl = 0;
    EXPECT_EQ(m.dispositionToward(&other), -200);
}

TEST_F(MechTest, HitsReportMetalAndThePlayersMechPlaysUnplaced) {
    CMech& m = mech();
    CCollisionInfo query;
    query.purpose = kPurposeDamage;
    // Runs along z at height 10 through the mech, from 40 down to -20. The second segment is one
    // unit long, high up and to the side, so it must miss.
    query.setSegment(CVector{32.0f, 10.0f, 40.0f}, CVector{32.0f, 10.0f, -20.0f});
    ASSERT_TRUE(m.hitTest(query));
    EXPECT_EQ(query.hitGroundType, GROUND_METAL);
    query.setSegment(CVector{0.0f, 30.0f, 60.0f}, CVector{1.0f, 30.0f, 60.0f});
    query.hitGroundType = GROUND_FLESH;
    EXPECT_FALSE(m.hitTest(query));

    m.playSound("mech-leg-?.wav");
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_FLOAT_EQ(sounds.positions[0].x, m.position.x) << "an enemy mech plays where it stands";
    EXPECT_TRUE(sounds.unplaced.empty());
    // Entering the mech in the hero list is the one change between the two calls, so that list
    // decides whether a sound gets a place. The slot and the count have to be set together.
    gHeroes[0] = &m;
    gNumHeroes = 1;
    m.playSound("mech-foot-??.wav");
    ASSERT_EQ(sounds.unplaced.size(), 1u);
    EXPECT_EQ(sounds.unplaced[0], "mech-foot-??.wav") << "the player's own mech plays without a place";
}

TEST_F(MechTest, TheCentreIsAboveTheTurningSpineWhileAlive) {
    CMech& m = mech();
    CVector centre;
    m.getCenter(centre);
    CVector spine;
    m.motion.getBoneOrigin(spine, m.classBone[M::kBoneSpine1]);
    // A bone origin is relative to the mech, so the position is added to get a world height, and
    // the centre lies 6 above that.
    EXPECT_NEAR(centre.y, m.position.y + spine.y + 6.0f, 1e-3f);
    // A dead mech takes its centre another way. The test asks just for a different height, not for
    // a particular one.
    putInState(m, M::kStateDeadA);
    CVector dead;
    m.getCenter(dead);
    EXPECT_NE(dead.y, centre.y);
}

// ---------------------------------------------------------------------------------------------
// Timers, events and the frame

TEST_F(MechTest, TimersCountDownForTheFirstThreeWeaponsAndTheSparks) {
    CMech& m = mech();
    // All four weapons start with the same values, so the prod, which isn't counted down, stands
    // out afterwards. With a step of 0.1, 0.5 becomes 0.4, while 0.05 would fall to -0.05 and is
    // held at 0.
    for (SMechWeapon& w : m.weapons) {
        w.refireTimer = 0.5f;
        w.reloadTimer = 0.05f;
    }
    m.sparkTimer = 0.2f;
    m.updateTimers(0.1f);
    for (int32_t w = 0; w < M::kCattleProd; ++w) {
        EXPECT_FLOAT_EQ(m.weapons[w].refireTimer, 0.4f);
        EXPECT_EQ(m.weapons[w].reloadTimer, 0.0f) << "stops at 0";
    }
    EXPECT_FLOAT_EQ(m.weapons[M::kCattleProd].refireTimer, 0.5f);
    EXPECT_FLOAT_EQ(m.sparkTimer, 0.1f);
}

TEST_F(MechTest, WalkingPlaysLegAndFootSoundsAndTheDyingEventsBlowItApart) {
    CMech& m = mech();
    putInState(m, M::kStateWalk);
    // Two seconds of walking must pass at least two leg and two foot events. A lower bound leaves
    // room for a change in the length of the walk.
    m.advanceMotion(2.0f);
    EXPECT_GE(playedCount("mech-leg-?.wav"), 2);
    EXPECT_GE(playedCount("mech-foot-??.wav"), 2);
    EXPECT_TRUE(m.hasPart(M::kPartTorso1));

    putInState(m, M::kStateDyingA);
    m.advanceMotion(0.5f);
    EXPECT_FALSE(m.hasPart(M::kPartTorso1)) << "both sides blown out";
    EXPECT_FALSE(m.hasPart(M::kPartTorso3));
    EXPECT_TRUE(m.hasPart(M::kPartTorso2));
    // Size 10 tells these blasts from the death explosion of size 20 that process sets off.
    EXPECT_EQ(fire.blastsOfSize(10.0f), 2);
}

TEST_F(MechTest, DrivenAnimationRunsThirtyPercentFaster) {
    CMech& ai = mech(CVector{20.0f, 0.0f, 10.0f});
    CMech& driven = mech(CVector{44.0f, 0.0f, 10.0f}, 0.0f, "Driven");
    driven.aiInControl = 0;
    putInState(ai, M::kStateHit);
    putInState(driven, M::kStateHit);
    gGame->allowEnemyAttackFlag = 0;
    // Set-up gives each enemy a speed of its own.
    ai.speed = 1.0f;
    driven.speed = 1.0f;
    // An unmeasured first step: the start frames are read after it, so whatever happens on
    // entering the state stays out of the comparison.
    ai.process(0.02f);
    driven.process(0.02f);
    // Set again so that the measured step runs as driven, whatever the first step did to the flag.
    driven.aiInControl = 0;
    const float a0 = ai.motion.curFrameNumber;
    const float d0 = driven.motion.curFrameNumber;
    ai.process(0.1f);
    driven.process(0.1f);
    const float a = ai.motion.curFrameNumber - a0;
    const float d = driven.motion.curFrameNumber - d0;
    // Guards the division below. Both mechs advance by the same 0.1 seconds, so the ratio of
    // frames gained is the ratio of their animation rates.
    ASSERT_GT(a, 0.0f);
    EXPECT_NEAR(d / a, 1.3f, 0.01f);
}

TEST_F(MechTest, DyingSetsPoolOnceUnlessCarriedByOtherThanABarrierAndTheDeadGoInert) {
    // A null class name means no carrier at all. A barrier counts the same as none, while any
    // other carrier, here a platform, prevents the pool.
    struct Case {
        const char* carrierClass;
        bool pools;
    };
    const Case cases[] = {{nullptr, true}, {"CBarrier", true}, {"CPlatform", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.carrierClass != nullptr ? k.carrierClass : "none");
        // Built by hand because the test needs the subclass with a settable carrier. It is
        // positioned and set up before place takes ownership of it.
        auto made = std::make_unique<CarriedMech>();
        made->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
        made->setup();
        CarriedMech& m = place(std::move(made));
        const SActorType type =
            unregisteredTypeRecord(k.carrierClass != nullptr ? k.carrierClass : "CNone", &CBraskActor::actorType);
        Carrier carrier(type);
        m.heldBy = k.carrierClass != nullptr ? &carrier : nullptr;
        putInState(m, M::kStateDyingFall);
        m.process(1.0f / 30.0f);
        EXPECT_EQ(m.poolMe, k.pools ? 1 : 0);
        EXPECT_EQ(m.deathBlastDone, 1);
        // The explosion is expected in all three cases, so it doesn't depend on the carrier as the
        // pool does.
        EXPECT_EQ(fire.blastsOfSize(20.0f), 1) << "one death explosion";
        // Emptied so that the count at the end of the case covers the dead state alone and proves
        // that the explosion isn't repeated.
        fire.blasts.clear();
        putInState(m, M::kStateDeadB);
        const CVector before = m.position;
        // At 5 units a second, one step of 1/30 would move the body about 0.17 along z if it were
        // still being processed.
        m.velocity = CVector{0.0f, 0.0f, 5.0f};
        m.process(1.0f / 30.0f);
        if (k.pools) {
            EXPECT_FLOAT_EQ(m.position.z, before.z) << "inert once dead and pooled";
        } else {
            EXPECT_EQ(m.poolMe, 0);
        }
        EXPECT_EQ(fire.blastsOfSize(20.0f), 0);
        // The carrier dies at the end of this pass while the placed mech stays, so the pointer
        // must be dropped here.
        m.heldBy = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(MechTest, EachVersionReadsItsKeysAndMechModeIsTheLastLineWithoutAComment) {
    // The values are chosen to differ from the defaults, such as a speed of 1.5 against 1.0, so
    // that a key that was read can be told from one that was skipped.
    missionwriter::SMechProps props;
    props.speed = 1.5f;
    props.holdPosFlag = 1;
    props.holdPosCond = "isNight";
    props.persona[0] = 0.9f;
    props.motionLine = "\"state05\",3";
    props.mechMode = 1;
    for (int32_t version = 1; version <= M::kVersion; ++version) {
        SCOPED_TRACE(version);
        CMech m;
        loadMech(m, mechBlock(version, props), version);
        // Versions 1 and 2 take the speed, hold and persona values from the block. From version 3
        // on, the defaults stay although the same props were given.
        const bool old = version < 3;
        EXPECT_FLOAT_EQ(m.speed, old ? 1.5f : 1.0f);
        EXPECT_EQ(m.holdPosFlag, old ? 1 : 0);
        EXPECT_STREQ(m.holdPosCond, old ? "isNight" : "none");
        EXPECT_FLOAT_EQ(m.courage, old ? 0.9f : 0.5f);
        EXPECT_EQ(m.mechMode, version >= 4 ? 1 : 0);
        EXPECT_STREQ(m.motion.motionName, "state05");
        // Saving uses the newest layout whichever version was read, which is why the text is
        // loaded again below as kVersion.
        const std::string saved = saveText(m);
        EXPECT_EQ(countOf(saved, "fleeNamePattern"), 0);
        EXPECT_EQ(countOf(saved, "modelName"), 1);
        // The last line of the block before its close: the mode alone.
        const size_t close = saved.rfind('}');
        ASSERT_NE(close, std::string::npos);
        // Cuts out the line before the last closing brace. If the text ends in "1", a newline and
        // the brace, lineEnd is that newline, lineStart is the one before the digit, and the cut
        // yields "1".
        const size_t lineEnd = saved.rfind('\n', close);
        const size_t lineStart = saved.rfind('\n', lineEnd - 1);
        const std::string last = saved.substr(lineStart + 1, lineEnd - lineStart - 1);
        EXPECT_EQ(last.find("//"), std::string::npos) << last;
        EXPECT_NE(last.find(version >= 4 ? '1' : '0'), std::string::npos) << last;
        CMech again;
        loadMech(again, saved, M::kVersion);
        // Saving, loading and saving again must give identical text, so a field that is written
        // but not read back shows up here.
        EXPECT_EQ(saveText(again), saved);
    }
}

TEST_F(MechTest, BadBlocksAreRefused) {
    missionwriter::SMechProps props;
    // 120 characters are more than the condition can hold. The block is version 2 because later
    // versions don't read this key.
    props.holdPosCond = std::string(120, 'h');
    const std::string longCondition = mechBlock(2, props);
    // GoogleTest runs the block in a child process, so the exit it expects doesn't end the whole
    // test run.
    EXPECT_EXIT(
        {
            CMech m;
            loadMech(m, longCondition, 2);
        },
        testing::ExitedWithCode(1), testing::HasSubstr("holdPosCond"));
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    // A version 3 block has no mode line, so the word added next sits where a version 4 reader
    // expects the mode. That value has no key, hence the "(unknown)" in the message.
    missionwriter::mechProps(lines, 3, missionwriter::SMechProps{});
    lines.line("notanumber");
    const std::string noMode = missionwriter::actorBlock("CMech", "Mech", lines);
    EXPECT_EXIT(
        {
            CMech m;
            loadMech(m, noMode, 4);
        },
        testing::ExitedWithCode(1), testing::HasSubstr("(unknown)"));
    // One above the current version 4, the first number that must be refused.
    expectNewerClassVersionRefused("CMech", 5);
}

}  // namespace
