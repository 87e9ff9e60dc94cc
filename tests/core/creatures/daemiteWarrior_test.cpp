// The daemite warrior: registration, set-up, target points, dispositions, its block and blows.
#include "tests/core/creatures/DaemWarFixture.h"
#include "tests/core/creatures/RigFatal.h"
#include "ActorSaveText.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/anim/skeleton.h"
#include "support/CInStreamMemory.h"
#include "support/angles.h"
#include "tools/mission/daemwarwriter.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using W = CDaemWar;

// A character of any class name, for the disposition chain.
class Named : public CCharacter {
public:
    // Keeps the address of the record and not a copy, so the record must outlive the object. The
    // tests declare the SActorType as a local just before the Named that uses it.
    explicit Named(const SActorType& t) : type(&t) {}
    // The disposition tests change nothing but this record, so the score comes from the class name
    // in it, and a row can name a class that has no C++ type here.
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// An actor that carries whatever asks it: a barrier or anything else by its record.
class Carrier : public CBraskActor {
public:
    // Holds the record by address, as Named does, but derives from CBraskActor: what carries a
    // warrior need not be a character.
    explicit Carrier(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// The warrior carried by the carrier while it is set.
class CarriedWarrior : public CDaemWar {
public:
    // Replaces the carrier lookup with a plain field. The field starts null, so a warrior is set
    // up uncarried and the test chooses its carrier afterwards.
    CBraskActor* getCarrier() const override { return carrier; }
    CBraskActor* carrier = nullptr;
};

// Writes the parent's lines first and the warrior's after them. That order matters to the version
// test: in an old block both levels give a speed, and the warrior's later line is the one expected
// to stand.
std::string warriorBlock(const int32_t version, const missionwriter::SDaemWarProps& props) {
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    missionwriter::daemWarProps(lines, version, props);
    return missionwriter::actorBlock("CDaemWar", "Warrior", lines);
}

// The version is not taken from the text but from the static loadedVersion, so it has to be set by
// hand. The reset comes first because it would otherwise undo that setting. The value stays set
// after the call, and the next call starts with a reset again.
void loadWarrior(CDaemWar& w, const std::string& text, const int32_t version) {
    resetLoadedVersions();
    CDaemWar::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&w, in);
}

class DaemWarTest : public DaemWarFixture {
protected:
    // A blow of the amount and type on the class part (-1 none), from the yaw in the warrior's
    // frame (0 straight ahead, positive toward +x).
    static SDamageInfo blow(const CDaemWar& w, const int32_t part, const float amount, const int32_t type,
                            const float yaw = 0.0f) {
        // The source, damage code and sever chance keep the defaults of SDamageInfo; a test that
        // needs them sets them on the result. Passing the same object to takeDamage twice counts
        // as one repeated blow, so a loop that wants fresh blows has to build a new one each time.
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        // Tests speak in class part numbers while a blow carries a model part index, and partIndex
        // translates between them. It holds -1 until setup has run, so the warrior must be set up
        // before a blow on a part is built.
        d.hitPart = part >= 0 ? w.partIndex[part] : -1;
        // The point lies 3 away from the axis at height 4. Yaw 0 gives (0, 4, 3), straight ahead;
        // kPi / 2 gives (3, 4, 0), its right; kPi gives (0, 4, -3), behind it. The side of the
        // reaction or death is worked out from this point.
        d.hitPoint = CVector{std::sin(yaw) * 3.0f, 4.0f, std::cos(yaw) * 3.0f};
        d.direction = CVector{0.0f, 0.0f, -1.0f};
        return d;
    }
    // Undoes cuts by marking the parts shown again. Hit points and the wound level are left as
    // they were, which the wound test below relies on.
    static void showAll(CDaemWar& w) {
        for (int32_t part = 0; part < W::kPartCount; ++part) {
            w.motion.setPartStatus(w.partIndex[part], 1);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Class record, construction and set-up

TEST_F(DaemWarTest, RegistersUnderTheEnemyAndIsMadeByNameWithItsDefaults) {
    const SActorType* const record = findActorType("CDaemWar");
    ASSERT_EQ(record, &W::actorType);
    EXPECT_EQ(record->parent, &CEnemy::actorType);
    // Raising this version also means raising the 4 in BadBlocksAreRefused, which stands for the
    // first version that is too new.
    EXPECT_EQ(record->currentVersion, 3);
    CBraskActor* const made = createActorByClassName("CDaemWar");
    CDaemWar* const w = castActor<CDaemWar>(made);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->motion.getModelName(), "daem_war.dfm");
    EXPECT_FLOAT_EQ(w->radius, 2.0f);
    EXPECT_FLOAT_EQ(w->footHalfWidth, 1.6f);
    EXPECT_FLOAT_EQ(w->height, 10.0f);
    EXPECT_FLOAT_EQ(w->victimHeight, 40.0f);
    EXPECT_FLOAT_EQ(w->smellDist, 10.0f);
    EXPECT_EQ(w->renderMain, 1);
    EXPECT_EQ(w->voiceLetter, 'a');
    // Before setup no part is bound to the model, and -1 marks that.
    for (int32_t i = 0; i < W::kPartCount; ++i) {
        EXPECT_EQ(w->partIndex[i], -1) << i;
    }
    EXPECT_EQ(w->tailSweepCooldown, 0.0f);
    EXPECT_FALSE(w->grabbed);
    // The traits are checked against a range and not a value. Loquaciousness has a lower range of
    // its own, 0.2 to 0.5, while the seven traits below lie between 0.5 and 1.
    EXPECT_GE(w->loquaciousness, 0.2f);
    EXPECT_LE(w->loquaciousness, 0.5f);
    for (const float value :
         {w->courage, w->loyalty, w->marksmanship, w->evasiveness, w->intelligence, w->aggression, w->valor}) {
        EXPECT_GE(value, 0.5f);
        EXPECT_LE(value, 1.0f);
    }
    // An actor made by name has no owner in the fixture, so the test destroys it itself.
    destroyActor(made);
}

TEST_F(DaemWarTest, SetupBindsEveryPartAndBoneAndHangsThePartsOnTheirTree) {
    CDaemWar& w = warrior();
    const CDeformableModel* const model = w.motion.getModelPtr();
    ASSERT_EQ(model->partCount, W::kPartCount) << "the rig's model has exactly the warrior's parts";
    // The rig's list has to stay in the order of the kPart constants: entry n is compared with
    // partIndex[n]. Moving a name in the rig without moving its constant fails here.
    const std::vector<std::string> names = creaturerig::daemWarRig().parts;
    for (int32_t part = 0; part < W::kPartCount; ++part) {
        EXPECT_EQ(w.partIndex[part], model->findPart(names[static_cast<size_t>(part)].c_str(), 0)) << part;
        EXPECT_TRUE(w.hasPart(part)) << part;
    }
    const std::vector<std::string> bones = creaturerig::daemWarRig().bones;
    ASSERT_EQ(bones.size(), 69u);
    // The bones follow the same rule: position b in the rig's list is the class bone number, and
    // classBone turns it into the index that the skeleton gives that name.
    for (size_t b = 0; b < bones.size(); ++b) {
        EXPECT_EQ(w.classBone[b], w.motion.getSkeletonPtr()->findBone(bones[b].c_str(), 0)) << bones[b];
    }
    EXPECT_EQ(w.woundLevel(), 0);
    EXPECT_EQ(w.victimInfo.sightState, 0);
    EXPECT_EQ(w.pathRequest.getCellMask(), 0x40);
    EXPECT_EQ(w.alertInfo.heardState, 2);
    EXPECT_EQ(w.alertInfo.shoutState, 2);
    EXPECT_FLOAT_EQ(w.hitPoints, 2750.0f);
    EXPECT_FLOAT_EQ(w.maxHitPoints, 2750.0f);
    EXPECT_EQ(w.headBone, w.motion.getSkeletonPtr()->findBone("Bip01 Head", 0));
    EXPECT_EQ(w.headPart, w.partIndex[W::kPartHead1]);

    // Child, parent by name; -1 a root.
    struct Link {
        const char* child;
        const char* parent;
    };
    // The tree is not a mirror image. The right head hangs on torso4, but the left head and the
    // left fourth arm hang on torso2, and the left shoulder limbs follow from that arm. Severing
    // takes whole branches, so these links decide what falls off together.
    const Link links[] = {
        {"torso3", nullptr},  {"torso2", nullptr},   {"torso1", nullptr},       {"waist", nullptr},
        {"head1", "torso3"},  {"llimb1", "torso3"},  {"torso4", "torso3"},      {"rhead1", "torso4"},
        {"rlimb2", "torso4"}, {"lhead1", "torso2"},  {"l4arm01", "torso2"},     {"r4arm", "rarm"},
        {"rthumb1", "rhand"}, {"lindex2", "lhand"},  {"lshouldlimb2", "lshouldlimb1"}, {"lshouldlimb1", "l4arm01"},
        {"head3", "head2"},   {"rhead3", "rhead2"},  {"lhead2", "lhead1"},      {"rshin", "rleg"},
        {"tail1", "waist"},   {"taill1", "waist"},   {"tailr1", "waist"},       {"tail8", "tail7"},
        {"taill5", "taill4"}, {"tailr2", "tailr1"},  {"tailr8", "tailr7"},
    };
    for (const Link& link : links) {
        // partParent is indexed by model part and holds model parts, unlike partIndex, which is
        // indexed by class part. Both names are therefore looked up in the model before they are
        // compared.
        const int32_t child = model->findPart(link.child, 0);
        const int32_t parent = link.parent != nullptr ? model->findPart(link.parent, 0) : -1;
        EXPECT_EQ(w.partParent[child], parent) << link.child;
    }
}

TEST_F(DaemWarTest, AModelWithoutANamedBoneOrPartStopsNamingIt) {
    struct Case {
        const char* bone;
        const char* part;
        const char* message;
    };
    // Each case takes one name out of the rig and leaves the rest in place, so the message can be
    // blamed on that name alone.
    const Case cases[] = {{"Bip01 TailR6", "", "Can't find bone Bip01 TailR6 in skeleton"},
                          {"", "tailr8", "Can't find part tailr8 in model"}};
    for (const Case& k : cases) {
        expectSetupStopsWithout<CDaemWar>(folder, creaturerig::daemWarRig(), "brokenwarrior", k.bone, k.part, k.message);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(DaemWarTest, TargetPointsFollowTheShownPartsInOrder) {
    CDaemWar& w = warrior();
    // getTargetPoints is given no size and returns how many points it wrote, so the caller has to
    // provide room for the largest count a creature can have.
    CVector points[kMaxCreatureTargetPoints];
    ASSERT_EQ(w.getTargetPoints(points), 18);
    CVector hand;
    w.motion.getBoneOrigin(hand, w.motion.getSkeletonPtr()->findBone("Bip01 R Hand", 0));
    EXPECT_FLOAT_EQ(points[0].x, hand.x) << "the right hand first";
    EXPECT_FLOAT_EQ(points[0].z, hand.z);
    CVector head;
    w.motion.getBoneOrigin(head, w.motion.getSkeletonPtr()->findBone("Bip01 HeadL", 0));
    EXPECT_FLOAT_EQ(points[17].x, head.x) << "the left head last";
    // Each of these two parts carries one of the 18 points, so 16 remain. With every part cut the
    // count falls to 0, and a caller has to expect an empty result.
    cut(w, W::kPartRHand);
    cut(w, W::kPartHead1);
    EXPECT_EQ(w.getTargetPoints(points), 16);
    for (int32_t part = 0; part < W::kPartCount; ++part) {
        cut(w, part);
    }
    EXPECT_EQ(w.getTargetPoints(points), 0);
}

TEST_F(DaemWarTest, DeathStateFollowsTheMotionState) {
    CDaemWar& w = warrior();
    // Pairs of motion state and expected answer, placed at the edges of the ranges: 24 still
    // counts as alive (0), 25 and 28 as dying (1), 29 and 32 as dead (2). Renumbering the motion
    // states moves these edges.
    const int32_t cases[][2] = {{0, 0}, {4, 0}, {24, 0}, {25, 1}, {28, 1}, {29, 2}, {32, 2}};
    for (const auto& k : cases) {
        putInState(w, k[0]);
        EXPECT_EQ(w.deathState(), k[1]) << k[0];
    }
    putInState(w, 0);
    // The create status outranks the motion state: state 0 by itself gives 0, yet the answer here
    // is 2.
    w.createStatus = 0;
    EXPECT_EQ(w.deathState(), 2) << "an actor no longer live is dead";
    w.createStatus = CREATE_LIVE;
}

TEST_F(DaemWarTest, DispositionsByClassWithTheInfestedSoldierAFriend) {
    CDaemWar& w = warrior();
    struct Row {
        const char* className;
        int32_t score;
    };
    // A negative score is hostile, and CNobody shows that a class outside the chain gets 0. The
    // daemite's own table differs from this one: it gives CQueen -50 and CStalker -90. The soldier
    // is handled below because its score depends on who controls it.
    const Row rows[] = {{"CBatCreature", 0},     {"CButcheress", -80},   {"CDaemite", 100}, {"CDaemiteCluster", 100},
                        {"CDaemWar", 100},       {"CHeinrich", -80},     {"CMainCharacter", -90}, {"CMutate", -25},
                        {"CQueen", 0},           {"CStalker", -80},      {"CVampire", 0},   {"CNobody", 0}};
    for (const Row& r : rows) {
        const SActorType type = unregisteredTypeRecord(r.className, &CCharacter::actorType);
        Named other(type);
        EXPECT_EQ(w.dispositionToward(&other), r.score) << r.className;
    }
    const SActorType soldierType = unregisteredTypeRecord("CSoldier", &CCharacter::actorType);
    Named soldier(soldierType);
    EXPECT_EQ(w.dispositionToward(&soldier), -90);
    Named rider(soldierType);
    // The controller here is just another soldier record, which shows that having a controller is
    // enough; it need not be a daemite.
    soldier.whoIsControllingMe = &rider;
    EXPECT_EQ(w.dispositionToward(&soldier), 100) << "an infested soldier is a friend";
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(DaemWarTest, EachVersionReadsItsKeysAndSavesOnlyTheCurrentOnes) {
    // The values differ from those in the enemy's lines (speed 1.5 against 1.0, courage 0.9
    // against 0.5), so a key that is skipped or read at the wrong version shows up as the enemy's
    // value.
    missionwriter::SDaemWarProps props;
    props.speed = 1.5f;
    props.holdPosFlag = 1;
    props.holdPosCond = "isNight";
    props.persona[0] = 0.9f;  // courage
    props.persona[6] = 0.7f;  // aggression
    // A pattern of 256 characters still has to load. BadBlocksAreRefused gives the flee pattern
    // 300 and expects a refusal.
    props.namePatterns[1] = std::string(256, 'e');
    props.motionLine = "\"state07\",3";
    for (int32_t version = 1; version <= W::kVersion; ++version) {
        SCOPED_TRACE(version);
        CDaemWar w;
        loadWarrior(w, warriorBlock(version, props), version);
        // Versions 1 and 2 carry speed, hold and persona in the warrior's own lines. From version
        // 3 on these belong to the enemy, so the same props leave the speed at 1.0 and the courage
        // at 0.5.
        const bool old = version < 3;
        // The enemy's own lines carry the enemy's values; the old warrior lines come after them.
        EXPECT_FLOAT_EQ(w.speed, old ? 1.5f : 1.0f);
        EXPECT_EQ(w.holdPosFlag, old ? 1 : 0);
        EXPECT_STREQ(w.holdPosCond, old ? "isNight" : "none");
        EXPECT_FLOAT_EQ(w.courage, old ? 0.9f : 0.5f);
        EXPECT_FLOAT_EQ(w.aggression, old ? 0.7f : 0.5f);
        EXPECT_STREQ(w.motion.motionName, "state07");
        const std::string saved = saveText(w);
        // These keys are accepted from old blocks but not written back, so a saved warrior no
        // longer has them.
        for (const char* dropped : {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern"}) {
            EXPECT_EQ(countOf(saved, dropped), 0) << dropped;
        }
        for (const char* moved : {"courage", "aggression", "holdPosFlag", "holdPosCond", "ourPost"}) {
            EXPECT_EQ(countOf(saved, moved), 1) << moved << ": the enemy's own line only";
        }
        EXPECT_EQ(countOf(saved, "modelName"), 1);
        EXPECT_EQ(countOf(saved, "motion state"), 1);
        CDaemWar again;
        // A save is written in the current layout whatever version was loaded, so it is read back
        // at kVersion and not at the loop's version. Comparing the two texts covers every saved
        // value at once.
        loadWarrior(again, saved, W::kVersion);
        EXPECT_EQ(saveText(again), saved) << "the save reloads to the same values";
    }
}

TEST_F(DaemWarTest, BadBlocksAreRefused) {
    struct Case {
        const char* what;
        int32_t version;
        missionwriter::SDaemWarProps props;
        const char* message;
    };
    Case cases[] = {{"flee pattern", 1, {}, "fleeNamePattern"}, {"hold condition", 2, {}, "holdPosCond"}};
    // The cases start with default props and get one over-long string each: 300 characters in a
    // version 1 block, 120 in a version 2 block. The exit message has to contain the key at fault.
    cases[0].props.namePatterns[0] = std::string(300, 'f');
    cases[1].props.holdPosCond = std::string(120, 'h');
    for (const Case& k : cases) {
        const std::string text = warriorBlock(k.version, k.props);
        // The statement runs in a child process, so its exit with code 1 does not end the test
        // run. The warrior is made inside the statement because it belongs to that child.
        EXPECT_EXIT(
            {
                CDaemWar w;
                loadWarrior(w, text, k.version);
            },
            ExitedWithCode(1), HasSubstr(k.message))
            << k.what << ": an over-long string is refused, not overrun";
    }
    expectNewerClassVersionRefused("CDaemWar", 4);
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(DaemWarTest, TheSeverChanceIsLimitedByTheHealthLost) {
    struct Case {
        const char* what;
        float hitPoints;
        float maxHitPoints;
        int32_t type;
        int32_t code;
        float chance;
        float expected;
    };
    // The expected values fit a limit of one hundredth of the health share lost: at 1375 of 2750
    // that is 0.5 x 0.01 = 0.005. Scaling comes before the limit. Code 14 takes a quarter, so 0.01
    // becomes 0.0025, below the 0.0099 allowed near death; a bullet takes a tenth, so 0.03 becomes
    // 0.003. Excess hit points, a zero maximum and NaN all have to end at 0.
    const Case cases[] = {
        {"full health", 2750.0f, 2750.0f, kDamageBlade, 0, 0.9f, 0.0f},
        {"half health", 1375.0f, 2750.0f, kDamageBlade, 0, 0.9f, 0.005f},
        {"half health, code 14", 1375.0f, 2750.0f, kDamageBlade, 14, 0.9f, 0.005f},
        {"nearly dead, code 14", 27.5f, 2750.0f, kDamageBlade, 14, 0.01f, 0.0025f},
        {"a small chance stands", 1375.0f, 2750.0f, kDamageBlade, 0, 0.002f, 0.002f},
        {"hit points above the maximum", 5000.0f, 2750.0f, kDamageBlade, 0, 0.9f, 0.0f},
        {"no maximum", 1000.0f, 0.0f, kDamageBlade, 0, 0.9f, 0.0f},
        {"not a number", 1375.0f, 2750.0f, kDamageBlade, 0, std::nanf(""), 0.0f},
        {"a bullet, a tenth", 1375.0f, 2750.0f, kDamageBullet, 0, 0.03f, 0.003f},
    };
    for (const Case& k : cases) {
        CDaemWar& w = warrior();
        w.hitPoints = k.hitPoints;
        w.maxHitPoints = k.maxHitPoints;
        SDamageInfo d = blow(w, W::kPartRArm, 1.0f, k.type);
        d.damageCode = k.code;
        d.severChance = k.chance;
        // takeDamage writes the limited chance back into the blow, and that is where the test
        // reads it.
        w.takeDamage(d);
        EXPECT_NEAR(d.severChance, k.expected, 1e-6f) << k.what;
        EXPECT_TRUE(std::isfinite(w.hitPoints)) << k.what;
    }
}

TEST_F(DaemWarTest, ABladeSeversOnlyAsOftenAsTheStateAllows) {
    struct Case {
        const char* what;
        float hitPoints;
        int32_t state;
        int32_t blood;
        int32_t invulnerable;
        int32_t lowest;
        int32_t highest;
    };
    // The bounds are for 200 blows that each ask for a chance of 1. At half health the limit of
    // 0.005 gives about 1 sever, so up to 5 pass. While dying the chance is raised to 0.3, about
    // 60 severs, and 40 to 80 leaves room for chance. Blood off or invulnerability has to give
    // exactly 0.
    const Case cases[] = {
        {"full health", 2750.0f, W::kStateStand, 1, 0, 0, 0},
        {"half health", 1375.0f, W::kStateStand, 1, 0, 0, 5},
        {"dying: at least 0.3", 1375.0f, W::kStateDyingFront, 1, 0, 40, 80},
        {"dying without blood", 1375.0f, W::kStateDyingFront, 0, 0, 0, 0},
        {"dying, invulnerable", 1375.0f, W::kStateDyingFront, 1, 1, 0, 0},
    };
    constexpr int32_t kTries = 200;
    for (const Case& k : cases) {
        CDaemWar& w = warrior();
        putInState(w, k.state);
        gGame->bloodFlag = k.blood;
        w.invulnerableFlag = k.invulnerable;
        int32_t severed = 0;
        for (int32_t i = 0; i < kTries; ++i) {
            // Each try starts from the same state. An arm already severed could not come off
            // again, and the hit points lost to earlier blows would raise the limit from try to
            // try.
            resetBodyParts();
            showAll(w);
            w.hitPoints = k.hitPoints;
            SDamageInfo d = blow(w, W::kPartRArm, 1.0f, kDamageBlade);
            d.severChance = 1.0f;
            w.takeDamage(d);
            severed += d.severed;
            EXPECT_EQ(d.severed != 0, !w.hasPart(W::kPartRArm)) << k.what;
        }
        EXPECT_GE(severed, k.lowest) << k.what;
        EXPECT_LE(severed, k.highest) << k.what;
        gGame->bloodFlag = 1;
    }
    // The switch passes over the health limit, which is 0 at full health, and the blow needs no
    // sever chance of its own.
    gGame->gratuitousDismemberment = 1;
    // Taken before the blow because the tries above may have played limb sounds too. The whole
    // branch that comes off accounts for one sound, not one per part.
    const int32_t limbSounds = playedCount("limb?.wav");
    CDaemWar& w = warrior();
    SDamageInfo d = blow(w, W::kPartRArm, 1.0f, kDamageBlade);
    w.takeDamage(d);
    EXPECT_EQ(d.severed, 1) << "the always-dismember switch severs at full health";
    EXPECT_FALSE(w.hasPart(W::kPartRHand)) << "the hand goes with the arm";
    EXPECT_FALSE(w.hasPart(W::kPartRThumb1));
    EXPECT_TRUE(w.hasPart(W::kPartTorso4));
    EXPECT_FLOAT_EQ(d.bloodFactor, 7.0f);
    // The blow's direction is rewritten for the thrown part: it came in with y = 0 and leaves with
    // y between 10 and 20. The small tolerance covers rounding at the lower end.
    EXPECT_GT(d.direction.y, 10.0f - 1e-4f) << "the part is thrown upward";
    EXPECT_LE(d.direction.y, 20.0f);
    EXPECT_EQ(playedCount("limb?.wav") - limbSounds, 1);
}

TEST_F(DaemWarTest, CrushingBlowsBurstTheWarriorOnlyWhenTheyKill) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t code;
        float amount;
        bool bursts;
    };
    // Type 111 and code 10 are two ways to burst, and both depend on the blow killing. 600 comes
    // to 480 after the warrior's factor of 0.8 and leaves 2270 of 2750, while 5000 kills with or
    // without that factor.
    const Case cases[] = {
        {"a crush that does not kill", 111, 0, 600.0f, false},
        {"a crush that kills", 111, 0, 5000.0f, true},
        {"code 10 that kills", 100, 10, 5000.0f, true},
        {"code 10 that does not kill", 100, 10, 600.0f, false},
    };
    for (const Case& k : cases) {
        resetBodyParts();
        CDaemWar& w = warrior();
        SDamageInfo d = blow(w, -1, k.amount, k.type);
        d.damageCode = k.code;
        // With a full chance, only the rule about killing can hold the burst back. In the cases
        // that do not kill, the chance has to come back as 0.
        d.severChance = 1.0f;
        w.takeDamage(d);
        EXPECT_EQ(d.severed != 0, k.bursts) << k.what;
        EXPECT_EQ(shownParts(w), k.bursts ? 0 : W::kPartCount) << k.what;
        if (k.bursts) {
            EXPECT_GE(gBodyPartPool.usedCount, 2) << k.what << ": a piece from each group, some empty";
            EXPECT_LE(gBodyPartPool.usedCount, k.code == 10 ? 7 : 8) << k.what;
            EXPECT_EQ(w.deathState(), 1) << k.what;
            EXPECT_FLOAT_EQ(d.amount, k.amount) << k.what << ": a sever keeps the whole amount";
        } else {
            EXPECT_EQ(gBodyPartPool.usedCount, 0) << k.what;
            EXPECT_EQ(d.severChance, 0.0f) << k.what;
            EXPECT_FLOAT_EQ(w.hitPoints, 2750.0f - k.amount * 0.8f) << k.what;
            EXPECT_EQ(d.cutFlag, 1) << k.what;
        }
    }
}

TEST_F(DaemWarTest, TheFirstBlowAfterAQuietSpellPlaysNoReactionTheNextOnesReactBySide) {
    struct Case {
        float yaw;
        int32_t type;
        int32_t state;
    };
    // The yaw picks the side: -kPi / 2 puts the hit point at x = -3, the warrior's left. The last
    // row is a bullet, which causes no reaction even as the second blow.
    const Case cases[] = {
        {0.0f, kDamageBlade, W::kStateHitFront},      {kPi, kDamageBlade, W::kStateHitBehind},
        {-kPi / 2, kDamageBlade, W::kStateHitLeft},   {kPi / 2, kDamageBlade, W::kStateHitRight},
        {0.0f, kDamageBullet, W::kStateStand},
    };
    for (const Case& k : cases) {
        CDaemWar& w = warrior();
        SDamageInfo first = blow(w, W::kPartTorso3, 10.0f, k.type, k.yaw);
        w.takeDamage(first);
        EXPECT_EQ(w.currentState(), W::kStateStand) << "the first blow restarts the timer only";
        EXPECT_GE(w.hitReactTimer(), 2.0f);
        EXPECT_LE(w.hitReactTimer(), 3.0f);
        // The timer was set to at least 2 s, so after 1 s it is still running and the next blow
        // counts as part of the same attack.
        w.updateTimers(1.0f);
        SDamageInfo second = blow(w, W::kPartTorso3, 10.0f, k.type, k.yaw);
        w.takeDamage(second);
        EXPECT_EQ(w.currentState(), k.state) << k.yaw;
        // The timer is set to 3 s at most, so this runs it out even if the second blow restarted
        // it. The stand state is put back because a reaction still playing would hide whether the
        // next blow starts one.
        w.updateTimers(3.0f);
        putInState(w, W::kStateStand);
        SDamageInfo later = blow(w, W::kPartTorso3, 10.0f, kDamageBlade, k.yaw);
        w.takeDamage(later);
        EXPECT_EQ(w.currentState(), W::kStateStand) << "after a quiet spell no reaction again";
    }
}

TEST_F(DaemWarTest, RepeatedSerialsAndBlowsOfItsOwnKindDealNothing) {
    CDaemWar& w = warrior();
    CDaemWar& other = warrior(CVector{20.0f, 0.0f, 10.0f});
    SDamageInfo d = blow(w, W::kPartTorso3, 100.0f, kDamageBlade);
    d.source = &other;
    w.takeDamage(d);
    EXPECT_FLOAT_EQ(w.hitPoints, 2750.0f) << "another warrior's blow is ignored";
    d.source = nullptr;
    // The same blow object is used again with its source cleared. It deals 100 x 0.8 = 80, so the
    // refused blow left no trace of its serial. The third pass finds the serial known and deals 0.
    w.takeDamage(d);
    EXPECT_FLOAT_EQ(w.hitPoints, 2750.0f - 80.0f) << "its serial was not remembered";
    EXPECT_FLOAT_EQ(d.dealtAmount, 80.0f);
    w.takeDamage(d);
    EXPECT_FLOAT_EQ(d.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(w.hitPoints, 2750.0f - 80.0f);
}

TEST_F(DaemWarTest, APartIndexOutsideTheModelIsTakenAsNoPart) {
    // The model has exactly kPartCount parts, so kPartCount is the first index past its end. The
    // others lie far above and below the range.
    for (const int32_t index : {static_cast<int32_t>(W::kPartCount), 9999, -7}) {
        CDaemWar& w = warrior();
        w.hitPoints = 100.0f;
        SDamageInfo d = blow(w, -1, 10.0f, kDamageBlade);
        d.hitPart = index;
        d.severChance = 1.0f;
        w.takeDamage(d);
        EXPECT_GE(d.hitPart, -1) << index;
        EXPECT_LT(d.hitPart, W::kPartCount) << index;
        EXPECT_NE(d.hitPart, index) << index;
        // The replaced part can still be severed by chance, since at 100 of 2750 hit points a
        // little under 0.01 is allowed. A sever keeps the whole 10, otherwise 8 is dealt, so the
        // expectation follows the flag.
        EXPECT_FLOAT_EQ(w.hitPoints, 100.0f - (d.severed != 0 ? 10.0f : 8.0f)) << index;
    }
}

// ---------------------------------------------------------------------------------------------
// Wounds, speech and death

TEST_F(DaemWarTest, LostHeadBasesAndWaistBleedAtTheirRates) {
    struct Case {
        const char* what;
        std::vector<int32_t> cut;
        float perSecond;
        int32_t level;
        // Stumps with a spray: the head bases, the side tails and the upper arms.
        bool sprays;
    };
    // The rates add up from 50 for losing all three head bases, 1000 for the waist and 1 more once
    // either loss applies: 51, 1001 and 1051 per second. Two lost heads cost nothing. Over the
    // half second checked, the heads take 25.5 and leave 2724.5.
    const Case cases[] = {
        {"whole", {}, 0.0f, 0, false},
        {"two head bases", {W::kPartHead1, W::kPartRHead1}, 0.0f, 0, true},
        {"all three head bases", {W::kPartHead1, W::kPartRHead1, W::kPartLHead1}, 51.0f, 4, true},
        {"the waist", {W::kPartWaist}, 1001.0f, 5, false},
        {"heads and waist", {W::kPartHead1, W::kPartRHead1, W::kPartLHead1, W::kPartWaist}, 1051.0f, 5, true},
    };
    for (const Case& k : cases) {
        CDaemWar& w = warrior();
        for (const int32_t part : k.cut) {
            cut(w, part);
        }
        // The count runs on over all cases, so the check compares it with its value just before
        // the call.
        const int32_t sprays = gore.sprays;
        EXPECT_EQ(w.checkWounds(0.5f), k.level) << k.what;
        EXPECT_NEAR(w.hitPoints, 2750.0f - k.perSecond * 0.5f, 1e-3f) << k.what;
        EXPECT_EQ(gore.sprays > sprays, k.sprays) << k.what;
    }
    CDaemWar& w = warrior();
    cut(w, W::kPartHead1);
    cut(w, W::kPartRHead1);
    cut(w, W::kPartLHead1);
    w.checkWounds(0.1f);
    showAll(w);
    EXPECT_EQ(w.checkWounds(1.0f), 4) << "the level is never lowered";
    // The parts are shown again but the level stays at 4, and that alone keeps the warrior
    // bleeding: half a hit point does not last one second.
    w.hitPoints = 0.5f;
    w.checkWounds(1.0f);
    EXPECT_EQ(w.deathState(), 1) << "bleeding below 0 kills";
    w.setup();
    EXPECT_EQ(w.woundLevel(), 0) << "set-up heals";
}

TEST_F(DaemWarTest, ItSpeaksOnlyWhileItHasAHeadPart) {
    const int32_t heads[] = {W::kPartRHead1, W::kPartRHead2, W::kPartRHead3, W::kPartLHead1,
                             W::kPartLHead2, W::kPartHead1,  W::kPartHead2,  W::kPartHead3};
    // The voice comes from head1 (the character's head part), so that one is the head kept.
    for (const int32_t kept : {static_cast<int32_t>(W::kPartHead1), -1}) {
        CDaemWar& w = warrior();
        for (const int32_t part : heads) {
            if (part != kept) {
                cut(w, part);
            }
        }
        // Counted as a difference because both rounds share one list of played sounds.
        const int32_t before = playedCount("warrior-hurt-a-01");
        w.warriorSpeech(9);
        EXPECT_EQ(playedCount("warrior-hurt-a-01") - before, kept >= 0 ? 1 : 0) << kept;
    }
}

TEST_F(DaemWarTest, ItDiesBySideAndLeavesOnePoolUnlessCarriedByOtherThanABarrier) {
    // The first number counts quarter turns of the blow's yaw: 2 is kPi, behind, and -1 is the
    // left. 5000 x 0.8 is more than the 2750 it has, and the hit points stop at 0 instead of going
    // negative.
    const int32_t deaths[][2] = {{0, W::kStateDyingFront}, {2, W::kStateDyingBehind}, {-1, W::kStateDyingLeft},
                                 {1, W::kStateDyingRight}};
    for (const auto& k : deaths) {
        CDaemWar& w = warrior();
        SDamageInfo d = blow(w, W::kPartTorso3, 5000.0f, kDamageBlade, static_cast<float>(k[0]) * kPi / 2);
        w.takeDamage(d);
        EXPECT_EQ(w.currentState(), k[1]) << k[0];
        EXPECT_EQ(w.hitPoints, 0.0f);
    }
    EXPECT_EQ(playedCount("warrior-die-a-01"), 4);

    const SActorType barrier = unregisteredTypeRecord("CBarrier", &CBraskActor::actorType);
    const SActorType crate = unregisteredTypeRecord("CCrate", &CBraskActor::actorType);
    Carrier byBarrier(barrier);
    Carrier byCrate(crate);
    struct Case {
        Carrier* carrier;
        size_t pools;
    };
    const Case cases[] = {{nullptr, 1}, {&byBarrier, 1}, {&byCrate, 0}};
    for (const Case& k : cases) {
        gore.pools.clear();
        // Built by hand because the fixture's warrior() makes a plain CDaemWar, whose carrier
        // cannot be chosen. place() then takes over ownership and returns a reference, so owned
        // must not be used after it.
        auto owned = std::make_unique<CarriedWarrior>();
        owned->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
        owned->setup();
        owned->carrier = k.carrier;
        CarriedWarrior& w = place(std::move(owned));
        putInState(w, W::kStateDeadFirst);
        // Three frames in the dead state still have to leave a single pool, which shows that it is
        // not laid again each frame.
        for (int32_t frame = 0; frame < 3; ++frame) {
            w.thinkByMotionState(1.0f / 30.0f);
        }
        EXPECT_EQ(gore.pools.size(), k.pools);
        EXPECT_EQ(w.headLookOff, 1);
    }
    // The last case clears the pools and lays none. The types are kept in a list of their own that
    // is not cleared here, so the last entry comes from the barrier case.
    EXPECT_EQ(gore.poolTypes.back(), 1);
}

}  // namespace
