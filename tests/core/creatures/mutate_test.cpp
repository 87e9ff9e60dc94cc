// The mutate: registration, set-up of either model, spawning, death states and its block.
#include "tests/core/creatures/MutateFixture.h"
#include "ActorSaveText.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/anim/skeleton.h"
#include "core/characters/hero.h"
#include "support/CInStreamMemory.h"
#include "support/angles.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/mutatewriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using M = CMutate;
// Rates given per second turn into amounts per frame through this step: a bleed of 50 points a
// second costs 50 / 30, about 1.67 points, in one process call.
constexpr float kFrame = 1.0f / 30.0f;

// A character of any class name, for the disposition chain.
class Named : public CCharacter {
public:
    // Keeps the address of the record and does not copy it, so the record has to outlive the
    // actor. The tests declare the record first in the same scope, which destroys it last.
    explicit Named(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// A hero of any class name and type.
class NamedHero : public CHero {
public:
    // Holds the record by address, as Named does. The weapon overrides below make it a hero with
    // nothing drawn and nothing to put away.
    explicit NamedHero(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    void holsterWeapon(bool) override {}
    bool isWeaponDrawn() override { return false; }
    const SActorType* type;
};

// The enemy's lines go in ahead of the mutate's, the order in which the load reads them. Both sets
// can hold the same key: in a version 5 block postModeFlag appears once for the enemy and once for
// the mutate.
missionwriter::CBlock mutateBlockLines(const int32_t version, const missionwriter::SMutateProps& props) {
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    missionwriter::mutateProps(lines, version, props);
    return lines;
}

// Loads a block without a mission around it, so the class version that decides which keys are
// expected is set by hand. The reset comes first, or it would wipe that version and leave nothing
// of the caller's choice. The stream reads the caller's text in place, so the text must last until
// the load returns.
void loadMutate(CMutate& m, const std::string& text, const int32_t version) {
    resetLoadedVersions();
    CMutate::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&m, in);
}

class MutateTest : public MutateFixture {
protected:
    // A blow of the amount on the class part (-1 none) from the point in the mutate's own frame.
    static SDamageInfo blow(const CMutate& m, const int32_t part, const float amount = 10.0f, const int32_t type = 101) {
        // The struck part is named by class part and translated through the instance's own
        // partIndex, because hitPart counts in the model's parts; -1 passes through as no part. No
        // source is set, so the bearing comes from the hit point, which lies 3 ahead here. Each
        // record made here counts as a blow of its own, while a copy shares its serial and is
        // refused as a repeat.
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        d.hitPart = part >= 0 ? m.partIndex[part] : -1;
        d.direction = CVector{0.0f, 5.0f, 0.0f};
        d.hitPoint = CVector{0.0f, 2.0f, 3.0f};
        return d;
    }
    // Moves the hit point round a circle of radius 3 about the mutate: yaw 0 gives (0, 4, 3),
    // straight ahead, and a quarter turn gives (3, 4, 0), on its +x side. The point is in the
    // mutate's own frame, so its place in the room does not matter.
    static SDamageInfo blowFrom(const CMutate& m, const float yaw, const int32_t part, const float amount) {
        SDamageInfo d = blow(m, part, amount);
        d.hitPoint = CVector{std::sin(yaw) * 3.0f, 4.0f, std::cos(yaw) * 3.0f};
        return d;
    }
};

// ---------------------------------------------------------------------------------------------
// Class, set-up and queries

TEST_F(MutateTest, RegistersAsAnEnemyWithItsConstructorDefaults) {
    const SActorType* const type = findActorType("CMutate");
    ASSERT_EQ(type, &CMutate::actorType);
    EXPECT_EQ(type->parent, &CEnemy::actorType);
    EXPECT_EQ(type->currentVersion, 5);
    // The actor is made by class name, outside the fixture's helpers, so this test must also
    // destroy it at the end.
    CBraskActor* const made = createActorByClassName("CMutate");
    CMutate* const fresh = castActor<CMutate>(made);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->motion.getModelName(), "mutate.dfm");
    EXPECT_FLOAT_EQ(fresh->radius, 0.9f);
    EXPECT_FLOAT_EQ(fresh->footHalfWidth, 1.6f);
    EXPECT_FLOAT_EQ(fresh->height, 5.5f);
    EXPECT_FLOAT_EQ(fresh->victimHeight, 15.0f);
    EXPECT_FLOAT_EQ(fresh->smellDist, 10.0f);
    EXPECT_EQ(fresh->feedLevel, 0);
    EXPECT_FLOAT_EQ(fresh->feedStruggle, 0.0f);
    EXPECT_EQ(fresh->postMode, 0);
    // These traits are checked against a range and not a value, so a constructor that draws them
    // anew for each mutate passes.
    for (const float value : {fresh->courage, fresh->loyalty, fresh->marksmanship, fresh->evasiveness,
                              fresh->intelligence, fresh->aggression, fresh->valor}) {
        EXPECT_GE(value, 0.5f);
        EXPECT_LE(value, 1.0f);
    }
    EXPECT_GE(fresh->loquaciousness, 0.2f);
    EXPECT_LE(fresh->loquaciousness, 0.5f);
    // Part indices belong to a model, so until setup has resolved the names against one, each slot
    // reads -1, the same value that stands for no part in a blow.
    for (int32_t part = 0; part < M::kPartCount; ++part) {
        EXPECT_EQ(fresh->partIndex[part], -1) << part;
    }
    destroyActor(made);
}

TEST_F(MutateTest, SetupPicksEitherModelAndEachInstanceKeepsItsOwnBones) {
    // Counts how often each model is picked. Twelve set-ups must show both; if the pick were even,
    // all twelve would agree about once in 2048 runs.
    int32_t seen[2] = {0, 0};
    std::vector<CMutate*> mutates;
    for (int32_t i = 0; i < 12; ++i) {
        CMutate& m = mutate();
        const std::string model = m.motion.getModelName();
        ASSERT_TRUE(model == "mutate.dfm" || model == "mutate_2.dfm") << model;
        ++seen[model == "mutate.dfm" ? 0 : 1];
        mutates.push_back(&m);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    // Set-ups of the other model later on change nothing of an earlier instance's bones.
    for (CMutate* const m : mutates) {
        // This loop starts after all twelve set-ups, so an index table shared between instances
        // would by now hold the numbers of whichever model came last. Each mutate is therefore
        // compared with a lookup in its own skeleton.
        const CSkeleton* const skeleton = m->motion.getSkeletonPtr();
        EXPECT_EQ(m->classBone[M::kBonePelvis], skeleton->findBone("Bip01 Pelvis", 0));
        EXPECT_EQ(m->classBone[M::kBoneLFinger22], skeleton->findBone("bip01 L Finger22", 0));
        EXPECT_EQ(m->classBone[M::kBoneRToe], skeleton->findBone("Bip01 R Toe0", 0));
        EXPECT_EQ(m->headBone, skeleton->findBone("Bip01 Head", 0));
        EXPECT_EQ(m->headPart, m->partIndex[M::kPartHead2]);
        EXPECT_TRUE(missingParts(*m).empty());
        EXPECT_EQ(m->woundLevel(), 0);
        // The constructor leaves 15 here, so 10 shows that setup writes the field again.
        EXPECT_FLOAT_EQ(m->victimHeight, 10.0f) << "the value after set-up";
        EXPECT_EQ(m->pathRequest.getCellMask(), 64);
        EXPECT_EQ(m->alertInfo.heardState, 2);
        EXPECT_EQ(m->alertInfo.shoutState, 2);
    }
    const CMutate& any = *mutates.front();
    const struct {
        int32_t part;
        int32_t parent;
    } tree[] = {{M::kPartHead1, M::kPartHead2}, {M::kPartJaw, M::kPartHead2},   {M::kPartHead2, M::kPartTorso1},
                {M::kPartTorso1, M::kPartTorso2}, {M::kPartTorso2, M::kPartTorso3}, {M::kPartWaist, M::kPartTorso3},
                {M::kPartRTent, M::kPartRHand}, {M::kPartRArm, M::kPartTorso1},  {M::kPartLTent3, M::kPartLHand},
                {M::kPartLArm, M::kPartTorso2}, {M::kPartRShin, M::kPartRThigh}, {M::kPartLThigh, M::kPartWaist}};
    // partParent is indexed by model part and also answers with one, so both sides of the
    // comparison go through partIndex. Torso3 is the root of the tree and has parent -1; cutting a
    // part takes everything below it along.
    for (const auto& row : tree) {
        EXPECT_EQ(any.partParent[any.partIndex[row.part]], any.partIndex[row.parent]) << row.part;
    }
    EXPECT_EQ(any.partParent[any.partIndex[M::kPartTorso3]], -1);
}

TEST_F(MutateTest, AModelWithoutANamedBoneOrPartStopsNamingIt) {
    const struct {
        const char* bone;
        const char* part;
        const char* message;
    } cases[] = {{"bip01 L Finger22", "", "Can't find bone bip01 L Finger22"},
                 {"", "ltent4", "Can't find part ltent4"}};
    for (const auto& k : cases) {
        // Setup may pick either model, so both are written with the same gap. With one of them
        // left whole, the child process could pick that one and not stop.
        for (const char* const base : {"mutate", "mutate_2"}) {
            // Each case starts from a complete rig and overwrites the files of the case before, so
            // the second case has its finger bone back and lacks just the tentacle.
            creaturerig::SCreatureRigDesc rig = creaturerig::mutateRig(base);
            if (k.bone[0] != '\0') {
                rig.withoutBones.emplace_back(k.bone);
            }
            if (k.part[0] != '\0') {
                rig.withoutParts.emplace_back(k.part);
            }
            for (const auto& [path, bytes] : creaturerig::creatureFiles(base, rig)) {
                folder.write(path, bytes);
            }
        }
        // The statement runs in a child process, because setup ends the program with exit code 1
        // when a name is not found. The mutate is a local of that child, so the fixture holds
        // nothing half set up.
        EXPECT_EXIT(
            {
                CMutate m;
                m.setup();
            },
            ExitedWithCode(1), HasSubstr(k.message));
    }
}

TEST_F(MutateTest, SpawnStandsOnStand1AndShowsEveryPartAgain) {
    CMutate& m = mutate();
    // The lost shin and the lying state 27 give spawn something to undo; on a fresh mutate the
    // checks below would hold even if spawn reset nothing.
    cut(m, M::kPartRShin);
    putInState(m, 27);
    m.spawn(CVector{30.0f, 0.0f, 12.0f}, CVector{0.0f, 0.5f, 0.0f});
    EXPECT_STREQ(m.motion.getCurrentMotion()->name, "stand1");
    EXPECT_EQ(m.currentState(), 0);
    EXPECT_EQ(m.desiredState, 0);
    EXPECT_TRUE(missingParts(m).empty());
}

TEST_F(MutateTest, DeathStateAndTheFeedRangeFollowTheMotionState) {
    CMutate& m = mutate();
    // The rows stand on both sides of each border: 15 to 20 is dying (1), 21 to 26 is dead (2),
    // and the class range is 34 to 55. State 27 follows the dead states but counts as alive again,
    // so a plain test for 15 and above would be wrong.
    const struct {
        int32_t state;
        int32_t death;
        bool classRange;
    } rows[] = {{0, 0, false},  {14, 0, false}, {15, 1, false}, {20, 1, false}, {21, 2, false}, {26, 2, false},
                {27, 0, false}, {33, 0, false}, {34, 0, true},  {55, 0, true},  {56, 0, false}, {61, 0, false}};
    for (const auto& r : rows) {
        putInState(m, r.state);
        EXPECT_EQ(m.deathState(), r.death) << r.state;
        EXPECT_EQ(m.inClassMotionRange(), r.classRange) << r.state;
    }
}

TEST_F(MutateTest, TargetPointsAreTheShownPartsBonesInTheModelFrame) {
    // A place away from the origin and a yaw of 1 are needed here: a point turned or moved into
    // the world could not keep the z of 0.3 checked below.
    CMutate& m = mutate(CVector{40.0f, 0.0f, 12.0f}, 1.0f);
    CVector points[kMaxCreatureTargetPoints];
    ASSERT_EQ(m.getTargetPoints(points), 16);
    const CSkeleton* const skeleton = m.motion.getSkeletonPtr();
    CVector spine2;
    CVector head;
    m.motion.getBoneOrigin(spine2, skeleton->findBone("Bip01 Spine2", 0));
    m.motion.getBoneOrigin(head, skeleton->findBone("Bip01 Head", 0));
    EXPECT_FLOAT_EQ(points[12].y, spine2.y);
    EXPECT_FLOAT_EQ(points[13].y, spine2.y);
    EXPECT_FLOAT_EQ(points[14].y, head.y);
    EXPECT_FLOAT_EQ(points[15].y, head.y);
    EXPECT_NEAR(points[14].z, 0.3f, 1e-4f) << "model frame: neither the position nor the yaw applied";
    // A part that is gone gives no target point, so these two cuts bring the count from 16 down to
    // 14. The cuts come last because the checks above need every point in its usual slot.
    cut(m, M::kPartHead1);
    cut(m, M::kPartRHand);
    EXPECT_EQ(m.getTargetPoints(points), 14);
}

TEST_F(MutateTest, DispositionIsTheFirstMatchOfTheChain) {
    CMutate& m = mutate();
    const std::pair<const char*, int32_t> rows[] = {
        {"CBatCreature", 0}, {"CBeliar", 0}, {"CButcheress", 0}, {"CDaemite", 0},     {"CDaemWar", 0},
        {"CGemini", 0},      {"CHedrox", 0}, {"CHeinrich", 0},   {"CMaraisreq", -60}, {"CMech", 0},
        {"CMentor", 0},      {"CNest", 100}, {"CMutate", 100},   {"CQueen", -50},     {"CSoldier", 0},
        {"CStalker", 0},     {"CVampire", 0}, {"CStranger", 0}};
    for (const auto& [className, score] : rows) {
        // Each record carries the row's name with the enemy class as its parent, so the score
        // depends on the name although no such class exists in C++. It must stay alive as long as
        // the actor that points to it.
        const SActorType type = unregisteredTypeRecord(className, &CEnemy::actorType);
        Named other(type);
        EXPECT_EQ(m.dispositionToward(&other), score) << className;
    }
    CMutate& other = mutate(CVector{20.0f, 0.0f, 10.0f});
    EXPECT_EQ(m.dispositionToward(&other), 100);
    // Having been hurt by a mutate halves the score, from 100 to 50. The field is cleared again
    // afterwards so that no grudge is left for the hero rows.
    m.lastAttacker = &other;
    EXPECT_EQ(m.dispositionToward(&other), 50) << "the mutate that hurt it";
    m.lastAttacker = nullptr;

    const SActorType heroType = unregisteredTypeRecord("CMainCharacter", &CHero::actorType);
    const std::pair<int32_t, int32_t> heroes[] = {{0, 100}, {1, 0}, {2, 100}, {3, 100}, {4, 0}};
    for (const auto& [kind, score] : heroes) {
        NamedHero heroine(heroType);
        // All rows share one class record, so heroType alone separates them: kinds 0, 2 and 3
        // score 100, kinds 1 and 4 score 0.
        heroine.heroType = kind;
        EXPECT_EQ(m.dispositionToward(&heroine), score) << kind;
    }
}

TEST_F(MutateTest, EveryVersionLoadsItsKeysAndSavesAsTheCurrentOne) {
    // The values differ from what a mutate holds when a key is not read, for example speed 1.5
    // against 1.0. That way each check tells a key that was loaded from one that was skipped.
    missionwriter::SMutateProps props;
    props.speed = 1.5f;
    props.postMode = 3;
    props.holdPosFlag = 1;
    props.holdPosCond = "isDark";
    props.persona[0] = 0.9f;  // courage
    props.persona[6] = 0.7f;  // aggression
    // A pattern of 256 characters has to be accepted; the test of bad blocks gives 300 and expects
    // the load to stop.
    props.namePatterns[1] = std::string(256, 'e');
    props.postModeFlag = 1;
    props.postModeCond = "isNight";
    props.motionLine = "\"state05\",2";
    for (int32_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        CMutate m;
        // 0.6 is neither of the values expected after the load, so it shows that the field was
        // written. The enemy's line sets 0.5 in every version, and the mutate's own persona then
        // replaces it with 0.9 in versions 2 and 3.
        m.courage = 0.6f;
        m.aggression = 0.6f;
        loadMutate(m, missionwriter::actorBlock("CMutate", "Mutate", mutateBlockLines(version, props)), version);
        // Speed, postMode and the hold position keys are read up to version 3. From version 4 on
        // the fields stay at 1.0, 0, 0 and "none", even though props still asks for other values.
        EXPECT_FLOAT_EQ(m.speed, version < 4 ? 1.5f : 1.0f);
        EXPECT_EQ(m.postMode, version < 4 ? 3 : 0);
        EXPECT_EQ(m.holdPosFlag, version < 4 ? 1 : 0);
        EXPECT_STREQ(m.holdPosCond, version < 4 ? "isDark" : "none");
        const bool persona = version == 2 || version == 3;
        EXPECT_FLOAT_EQ(m.courage, persona ? 0.9f : 0.5f) << "the enemy's own line comes first";
        EXPECT_FLOAT_EQ(m.aggression, persona ? 0.7f : 0.5f);
        EXPECT_EQ(m.postModeFlag, version == 5 ? 1 : 0);
        EXPECT_STREQ(m.postModeCond, version == 5 ? "isNight" : "none");
        EXPECT_STREQ(m.motion.motionName, "state05");

        const std::string saved = saveText(m);
        // The line break at the end of "// postMode" belongs to the search: without it the
        // postModeFlag and postModeCond lines would match too, and the count could not be 0.
        for (const char* dropped : {"fleeNamePattern", "escapeNamePattern", "evadeNamePattern", "// postMode\n"}) {
            EXPECT_EQ(countOf(saved, dropped), 0) << dropped;
        }
        EXPECT_EQ(countOf(saved, "// postModeFlag\n"), 2) << "the enemy's line and the mutate's";
        // The saved text is in the current form whatever version was loaded, so it is read back
        // with kVersion and not with the loop's version. Comparing whole texts covers every line
        // that is saved, not just the fields checked above.
        CMutate again;
        loadMutate(again, saved, M::kVersion);
        EXPECT_EQ(saveText(again), saved);
    }
}

TEST_F(MutateTest, BadBlocksAreRefused) {
    missionwriter::SMutateProps props;
    props.namePatterns[0] = std::string(300, 'f');
    const std::string text = missionwriter::actorBlock("CMutate", "Mutate", mutateBlockLines(1, props));
    EXPECT_EXIT(
        {
            CMutate m;
            loadMutate(m, text, 1);
        },
        ExitedWithCode(1), HasSubstr("fleeNamePattern"));
    // Clears the overlong pattern, so that the version 3 block below loads to its end and courage
    // is the one bad value in it.
    props = {};
    props.persona[0] = -3.0f;
    CMutate m;
    loadMutate(m, missionwriter::actorBlock("CMutate", "Mutate", mutateBlockLines(3, props)), 3);
    // A persona value below the range does not stop the load as the long name does: -3 is raised
    // to 0.
    EXPECT_FLOAT_EQ(m.courage, 0.0f);
    // 6 is one above the current version 5, the first version this class cannot read.
    expectNewerClassVersionRefused("CMutate", 6);
}

// ---------------------------------------------------------------------------------------------
// Wounds and bleeding

TEST_F(MutateTest, WoundsBleedByWhatIsGone) {
    struct Case {
        const char* what;
        std::vector<int32_t> gone;
        float hitPoints;
        int32_t woundLevel;
        float afterSecondFrame;  // 0: dead
    };
    // The figures add up as follows: the arm costs 20 / 30, so 200 falls to 199.33; the leg costs
    // 50 / 30, so 100 falls to 98.33; the waist costs 95 / 30, so 100 falls to 96.83; without
    // head2 half the points go per second, so 30 falls to 29.5. With the flat 10, 50 falls to 40
    // and 8 stops at 0, not at -2.
    const Case cases[] = {
        {"intact", {}, 100.0f, 0, 100.0f},
        {"an arm part", {M::kPartL4Arm}, 200.0f, 1, 200.0f - 20.0f * kFrame},
        {"an arm, weak: a flat 10", {M::kPartRArm}, 50.0f, 1, 40.0f},
        {"a leg part", {M::kPartRShin}, 100.0f, 2, 100.0f - 50.0f * kFrame},
        {"a leg beats the waist", {M::kPartLThigh, M::kPartWaist}, 100.0f, 2, 100.0f - 50.0f * kFrame},
        {"the waist", {M::kPartWaist}, 100.0f, 5, 100.0f - 95.0f * kFrame},
        {"head2: half per second whatever the level", {M::kPartHead2}, 30.0f, 0, 30.0f - 15.0f * kFrame},
        {"head2, under 20: ten a frame", {M::kPartHead2}, 19.0f, 0, 9.0f},
        {"a wound takes the last points", {M::kPartRArm}, 8.0f, 1, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMutate& m = mutate();
        putInState(m, M::kStateGetUp);
        m.hitPoints = k.hitPoints;
        for (const int32_t part : k.gone) {
            cut(m, part);
        }
        m.process(kFrame);
        EXPECT_EQ(m.woundLevel(), k.woundLevel);
        // The first frame works out the wound level and the second one bleeds by it. A missing
        // head2 does not wait for the level and costs points in the first frame already, so those
        // rows are left out of this check.
        if (k.gone.empty() || k.gone.front() != M::kPartHead2) {
            EXPECT_FLOAT_EQ(m.hitPoints, k.hitPoints) << "the wound counts from the next frame";
        }
        putInState(m, M::kStateGetUp);
        // State and hit points are set back, so the next process call shows the loss of exactly
        // one frame.
        m.hitPoints = k.hitPoints;
        m.process(kFrame);
        EXPECT_NEAR(m.hitPoints, k.afterSecondFrame, 1e-3f);
        // Both sides must agree: a death is asked for in the one row that reaches 0 and in none of
        // the others.
        EXPECT_EQ(m.motion.desiredState >= 15 && m.motion.desiredState <= 20, k.afterSecondFrame == 0.0f);
    }
}

TEST_F(MutateTest, AHeadlessMutateDiesWithinTwoFramesOnceUnderTwenty) {
    CMutate& m = mutate();
    putInState(m, M::kStateGetUp);
    cut(m, M::kPartHead2);
    // Just under the limit of 20, where the loss turns into ten a frame: 19, then 9, then 0, as
    // the last step is cut off at 0 and does not run to -1. The death is asked for in the same
    // frame that reaches 0.
    m.hitPoints = 19.0f;
    m.process(kFrame);
    EXPECT_FLOAT_EQ(m.hitPoints, 9.0f);
    EXPECT_EQ(m.deathState(), 0);
    m.process(kFrame);
    EXPECT_FLOAT_EQ(m.hitPoints, 0.0f);
    EXPECT_TRUE(m.motion.desiredState >= 15 && m.motion.desiredState <= 18) << m.motion.desiredState;
}

TEST_F(MutateTest, StumpsSprayUntilDead) {
    CMutate& m = mutate();
    putInState(m, M::kStateGetUp);
    cut(m, M::kPartHead2);
    // Without head2 it loses half its points per second, about 16,667 of this million in one
    // frame, so it is sure to be alive while the sprays are counted.
    m.hitPoints = 1e6f;
    m.process(kFrame);
    EXPECT_GT(gore.sprays, 0);
    const int32_t sprays = gore.sprays;
    putInState(m, 21);
    m.process(kFrame);
    EXPECT_EQ(gore.sprays, sprays) << "a dead body bleeds no more from its stumps";
}

TEST_F(MutateTest, HitPointsGoneKillOutsideTheFedOnStatesOnly) {
    // 0 and 28 are ordinary states in which running out of hit points kills. 34 and 55 are the two
    // ends of the feed range, and 61 is a harpoon state beyond it that holds off the death in the
    // same way.
    for (const int32_t state : {0, 28, 34, 55, 61}) {
        CMutate& m = mutate();
        putInState(m, state);
        m.hitPoints = 0.0f;
        m.aiInControl = 0;
        m.process(kFrame);
        const bool fedOn = state >= 34;
        EXPECT_EQ(m.motion.desiredState >= 15 && m.motion.desiredState <= 20, !fedOn) << state;
    }
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(MutateTest, WhatABlowSevers) {
    struct Case {
        const char* what;
        int32_t part;
        int32_t type;
        int32_t code;
        float chance;
        int32_t bloodFlag;
        int32_t gratuitous;
        int32_t invulnerable;
        std::vector<int32_t> gone;
    };
    // The chances come in pairs around what each kind of blow needs. A blade is rolled against its
    // chance, while a bullet must carry a full 1.0: 0.9 is not enough, nor is the dismemberment
    // switch. With codes 11 to 14, 0.99 cuts the parts the code covers, while 0.6 leaves a part
    // outside them. With the blood flag off nothing comes off, not even with the switch on.
    const Case cases[] = {
        {"blade on the hand takes the tentacles too", M::kPartLHand, 103, 0, 0.99f, 1, 0, 0,
         {M::kPartLHand, M::kPartLTent1, M::kPartLTent2, M::kPartLTent3, M::kPartLTent4, M::kPartLTent5}},
        {"blade on torso1 cuts r4arm first", M::kPartTorso1, 103, 0, 1.0f, 1, 0, 0,
         {M::kPartHead1, M::kPartJaw, M::kPartHead2, M::kPartTorso1, M::kPartRTent, M::kPartRHand, M::kPartR4Arm,
          M::kPartRArm}},
        {"blade on the waist", M::kPartWaist, 103, 0, 1.0f, 1, 0, 0,
         {M::kPartWaist, M::kPartRThigh, M::kPartLThigh, M::kPartRShin, M::kPartLShin}},
        {"a bullet with chance 1 cuts", M::kPartLShin, 101, 0, 1.0f, 1, 0, 0, {M::kPartLShin}},
        {"a bullet with 0.9 does not", M::kPartLHand, 101, 0, 0.9f, 1, 0, 0, {}},
        {"code 13 takes a tentacle", M::kPartLTent2, 100, 13, 0.99f, 1, 0, 0, {M::kPartLTent2}},
        {"code 13 with chance 0.6 leaves a forearm", M::kPartR4Arm, 100, 13, 0.6f, 1, 0, 0, {}},
        {"code 12 takes head1", M::kPartHead1, 100, 12, 0.99f, 1, 0, 0, {M::kPartHead1}},
        {"code 11 takes a thigh", M::kPartRThigh, 100, 11, 0.99f, 1, 0, 0, {M::kPartRThigh, M::kPartRShin}},
        {"code 11 leaves the waist", M::kPartWaist, 100, 11, 0.6f, 1, 0, 0, {}},
        {"code 14 takes anything", M::kPartRArm, 100, 14, 0.99f, 1, 0, 0,
         {M::kPartRArm, M::kPartR4Arm, M::kPartRHand, M::kPartRTent}},
        {"invulnerable", M::kPartLHand, 103, 0, 1.0f, 1, 0, 1, {}},
        {"the switch makes every roll succeed", M::kPartRShin, 103, 0, 0.0f, 1, 1, 0, {M::kPartRShin}},
        {"a bullet with the switch but no chance of 1", M::kPartRShin, 101, 0, 0.0f, 1, 1, 0, {}},
        {"blood off beats the switch", M::kPartRShin, 103, 0, 1.0f, 0, 1, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        resetBodyParts();
        gGame->bloodFlag = k.bloodFlag;
        gGame->gratuitousDismemberment = k.gratuitous;
        // A fixed seed makes each roll come out the same in every run, so a chance of 0.99 cannot
        // fail now and then.
        seedRandom(3);
        CMutate& m = mutate();
        // So many points keep the mutate alive whatever the blow deals, so the missing parts come
        // from the severing alone.
        m.hitPoints = 1e6f;
        m.invulnerableFlag = k.invulnerable;
        SDamageInfo d = blow(m, k.part, 10.0f, k.type);
        d.damageCode = k.code;
        d.severChance = k.chance;
        m.takeDamage(d);
        std::vector<int32_t> expected = k.gone;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(missingParts(m), expected);
        // The result goes back to the sender in the damage record itself: severed turns to 1 and
        // the blood factor rises from 1 to 10, once per blow and not once per part lost.
        EXPECT_EQ(d.severed, expected.empty() ? 0 : 1);
        EXPECT_FLOAT_EQ(d.bloodFactor, expected.empty() ? 1.0f : 10.0f);
    }
}

TEST_F(MutateTest, ABladeOnTorso3IsRolledAtEvenOddsAsTorso2) {
    // Compared with missingParts as it stands, without sorting, so the parts must be listed in
    // ascending order of their numbers. Torso3, the waist and the legs are missing from the list
    // because they do not hang from torso2.
    const std::vector<int32_t> torso2Tree = {M::kPartRTent,  M::kPartRHand,  M::kPartR4Arm,  M::kPartRArm,   M::kPartHead1,
                                             M::kPartJaw,    M::kPartHead2,  M::kPartTorso2, M::kPartTorso1, M::kPartLArm,
                                             M::kPartL4Arm,  M::kPartLHand,  M::kPartLTent1, M::kPartLTent2, M::kPartLTent3,
                                             M::kPartLTent4, M::kPartLTent5};
    int32_t severed = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        resetBodyParts();
        seedRandom(seed);
        CMutate& m = mutate();
        m.hitPoints = 1e6f;
        SDamageInfo d = blow(m, M::kPartTorso3, 100.0f, kDamageBlade);
        // The record asks for 0.2, but the roll is at even odds. Over 24 seeds about 12 cuts are
        // expected, and 5 to 19 are accepted; at 0.2 about 5 would be expected.
        d.severChance = 0.2f;
        m.takeDamage(d);
        const std::vector<int32_t> gone = missingParts(m);
        EXPECT_TRUE(gone.empty() || gone == torso2Tree) << seed;
        severed += gone.empty() ? 0 : 1;
        // The amount follows the part struck, torso3 at three quarters, and not torso2 which comes
        // off: 100 becomes 75 with or without a cut.
        EXPECT_FLOAT_EQ(d.dealtAmount, 75.0f) << "scaled either way";
    }
    EXPECT_GT(severed, 4);
    EXPECT_LT(severed, 20);
}

TEST_F(MutateTest, ASeveringBlowPlaysItsLimbSoundsThroughTheHitSoundGate) {
    CMutate& m = mutate();
    m.hitPoints = 1e6f;
    SDamageInfo d = blow(m, M::kPartTorso2, 10.0f, kDamageBlade);
    d.severChance = 1.0f;
    m.takeDamage(d);
    EXPECT_EQ(playedCount("limb?.wav"), 1) << "three asked for within 0.1 s, one let through";
    EXPECT_FALSE(m.hasPart(M::kPartL4Arm));
    EXPECT_FALSE(m.hasPart(M::kPartTorso2));
}

TEST_F(MutateTest, BurstsTakeOnePieceOfEachGroup) {
    // The two ways to burst a mutate: code 0 uses damage type 111 with no part struck, and code 10
    // uses type 100 on a shin. The chance of 0.1 is far too low to explain a loss in every group
    // for every seed, so it is not what decides here.
    for (const int32_t code : {0, 10}) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(code);
            resetBodyParts();
            seedRandom(seed);
            CMutate& m = mutate();
            m.hitPoints = 1e6f;
            SDamageInfo d = blow(m, code == 10 ? M::kPartRShin : -1, 10.0f, code == 10 ? 100 : 111);
            d.damageCode = code;
            d.severChance = 0.1f;
            m.takeDamage(d);
            // Counts the missing pieces of a group. Taking an upper piece takes those below it
            // too, so one pick can count as up to three (arm, forearm, hand); hence the checks ask
            // for at least 1 and not exactly 1.
            const auto goneOf = [&](std::initializer_list<int32_t> group) {
                int32_t gone = 0;
                for (const int32_t part : group) {
                    gone += m.hasPart(part) ? 0 : 1;
                }
                return gone;
            };
            EXPECT_GE(goneOf({M::kPartHead1, M::kPartHead2, M::kPartJaw}), 1);
            EXPECT_GE(goneOf({M::kPartRArm, M::kPartR4Arm, M::kPartRHand}), 1);
            EXPECT_GE(goneOf({M::kPartLArm, M::kPartL4Arm, M::kPartLHand}), 1);
            EXPECT_GE(goneOf({M::kPartRThigh, M::kPartRShin}), 1);
            EXPECT_GE(goneOf({M::kPartLThigh, M::kPartLShin}), 1);
            if (code == 0) {
                EXPECT_TRUE(m.hasPart(M::kPartTorso2)) << "a blast of type 111 leaves the trunk";
                EXPECT_TRUE(m.hasPart(M::kPartTorso3));
                EXPECT_EQ(d.severed, 1);
            }
        }
    }
}

TEST_F(MutateTest, TheAmountScalesByThePartStruck) {
    struct Case {
        const char* what;
        int32_t part;
        float chance;
        int32_t type;
        float dealt;
    };
    // Without a part the chance decides the scale: none gives a tenth, so 100 deals 10, and a
    // chance above 0 gives the whole 100. A burst with a chance but no part is treated as a hit on
    // the waist, which gives 75.
    const Case cases[] = {
        {"head2 doubles", M::kPartHead2, 0.0f, 101, 200.0f},
        {"head1 doubles", M::kPartHead1, 0.0f, 101, 200.0f},
        {"torso3 three quarters", M::kPartTorso3, 0.0f, 101, 75.0f},
        {"waist three quarters", M::kPartWaist, 0.0f, 101, 75.0f},
        {"a shin a tenth", M::kPartRShin, 0.0f, 101, 10.0f},
        {"no part and no chance: a tenth", -1, 0.0f, 101, 10.0f},
        {"no part with a chance: all of it", -1, 0.3f, 101, 100.0f},
        {"no part, a chance and a burst: the waist", -1, 0.3f, 111, 75.0f},
        {"a chance below 0 counts as none", -1, -2.0f, 101, 10.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMutate& m = mutate();
        m.hitPoints = 1000.0f;
        // Keeps the parts on, so that the rows with a chance of 0.3 test the scaling alone. It
        // does not protect the hit points: a blow to head2 still takes 1000 down to 800.
        m.invulnerableFlag = 1;
        SDamageInfo d = blow(m, k.part, 100.0f, k.type);
        d.severChance = k.chance;
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(d.dealtAmount, k.dealt);
        EXPECT_FLOAT_EQ(m.hitPoints, 1000.0f - k.dealt) << "the invulnerable still lose the scaled amount";
        EXPECT_TRUE(missingParts(m).empty());
    }
}

TEST_F(MutateTest, BadDamageRecordsHarmNothing) {
    struct Case {
        const char* what;
        float amount;
        int32_t hitPart;  // a model part index
        float chance;
        float hitPoints;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN or negative amount deals nothing, and above all does not heal. The part far out of
    // range and the NaN chance are taken as no part and no chance, so a tenth of 10 is dealt and
    // 99 is left. The chance of 7 counts as a chance, so the whole 10 is dealt and 90 is left.
    const Case cases[] = {
        {"NaN", nan, -1, 0.0f, 100.0f},
        {"negative", -50.0f, -1, 0.0f, 100.0f},
        {"a part far beyond the model", 10.0f, 500, 0.0f, 99.0f},
        {"a NaN chance", 10.0f, -1, nan, 99.0f},
        {"a chance above 1 on no part", 10.0f, -1, 7.0f, 90.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CMutate& m = mutate();
        m.hitPoints = 100.0f;
        SDamageInfo d = blow(m, -1, k.amount);
        // Written straight into the record, because blow() would use the number as an index into
        // partIndex, and 500 lies far beyond that array.
        d.hitPart = k.hitPart;
        d.severChance = k.chance;
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(m.hitPoints, k.hitPoints);
        EXPECT_TRUE(std::isfinite(m.hitPoints));
    }
    CMutate& m = mutate();
    // Twice infinity taken from any number of hit points gives minus infinity, so the subtraction
    // has to end at 0 for the later arithmetic on hit points to stay finite.
    SDamageInfo huge = blow(m, M::kPartHead2, std::numeric_limits<float>::infinity());
    m.takeDamage(huge);
    EXPECT_FLOAT_EQ(m.hitPoints, 0.0f) << "killed, not left at minus infinity";
    EXPECT_TRUE(m.desiredState >= 15 && m.desiredState <= 18) << m.desiredState;
}

TEST_F(MutateTest, ARepeatedSerialDealsNothing) {
    CMutate& m = mutate();
    SDamageInfo d = blow(m, M::kPartHead2, 10.0f);
    m.takeDamage(d);
    EXPECT_FLOAT_EQ(m.hitPoints, 80.0f);
    // The copy keeps the serial of the first blow, which is what marks it as the same one. The
    // first deals 10 doubled for head2, so 100 falls to 80, and the second leaves it there.
    SDamageInfo again = d;
    m.takeDamage(again);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(m.hitPoints, 80.0f);
}

TEST_F(MutateTest, HitReactionsAndDeathsFollowTheBearingOfTheBlow) {
    // There are four sectors with borders at a quarter and three quarters of pi: ahead 11 and 15,
    // behind 12 and 16, the negative side 13 and 17, the positive side 14 and 18. The yaws at 0.24
    // and 0.26 and at 0.74 and 0.76 of pi sit just beside those borders.
    const struct {
        float yaw;
        int32_t reaction;
        int32_t death;
    } rows[] = {{0.0f, 11, 15},          {0.3f * kPi, 14, 18},   {0.74f * kPi, 14, 18}, {0.9f * kPi, 12, 16},
                {-0.9f * kPi, 12, 16},   {-0.74f * kPi, 13, 17}, {-0.26f * kPi, 13, 17}, {-0.24f * kPi, 11, 15},
                {0.24f * kPi, 11, 15},   {0.26f * kPi, 14, 18},  {0.76f * kPi, 12, 16}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.yaw);
        CMutate& m = mutate();
        m.hitPoints = 100.0f;
        // A shin takes a tenth, so this blow costs 1 of 100 points and gives a reaction; the one
        // to head2 below deals 2000 and must replace that reaction with the death.
        SDamageInfo hit = blowFrom(m, r.yaw, M::kPartRShin, 10.0f);
        m.takeDamage(hit);
        EXPECT_EQ(m.desiredState, r.reaction);
        EXPECT_EQ(m.motion.desiredState, r.reaction);
        SDamageInfo kill = blowFrom(m, r.yaw, M::kPartHead2, 1000.0f);
        m.takeDamage(kill);
        EXPECT_EQ(m.desiredState, r.death);
    }
    // On the ground: 31, and the deaths 20 (19 while mounted).
    CMutate& m = mutate();
    m.moveMode() = 0;
    SDamageInfo hit = blow(m, M::kPartRShin, 10.0f);
    m.takeDamage(hit);
    EXPECT_EQ(m.desiredState, 31);
    SDamageInfo kill = blow(m, M::kPartHead2, 1000.0f);
    m.takeDamage(kill);
    EXPECT_EQ(m.desiredState, 20);
    CMutate& fed = mutate();
    putInState(fed, 53);
    fed.moveMode() = 0;
    SDamageInfo record;
    // The death is called directly, because a blow does not kill a mutate in the feeding states,
    // and state 19 could not be reached through takeDamage.
    fed.die(record);
    EXPECT_EQ(fed.desiredState, 19);
}

TEST_F(MutateTest, ASourceGivesTheBearingInTheMutatesFrame) {
    CMutate& m = mutate(CVector{32.0f, 0.0f, 10.0f}, 0.0f);
    TestVictim& behind = prey<TestVictim>(CVector{32.0f, 0.0f, 2.0f});
    SDamageInfo d = blow(m, M::kPartRShin, 10.0f);
    // The source wins over the hit point. The point lies 3 ahead and alone would give 11, but the
    // source stands 8 behind a mutate that faces +z, so the answer is 12.
    d.source = &behind;
    EXPECT_EQ(m.chooseHitReaction(d), 12);
    const SActorType rock = unregisteredTypeRecord("CRock", &CBraskActor::actorType);
    Named thing(rock);
    thing.position = CVector{40.0f, 0.0f, 10.0f};
    d.source = &thing;
    EXPECT_EQ(m.chooseHitReaction(d), 14) << "a source that is no character still has a position";
}

TEST_F(MutateTest, AFedOnMutateIsNotKilledByAHit) {
    CMutate& m = mutate();
    putInState(m, 35);
    m.hitPoints = 5.0f;
    // Head2 doubles the blow to 200, far more than the 5 points left, so outside the feeding it
    // would kill. Here the points are lost but the motion goes on, and the death is left to the
    // release.
    SDamageInfo d = blow(m, M::kPartHead2, 100.0f);
    m.takeDamage(d);
    EXPECT_LE(m.hitPoints, 0.0f);
    EXPECT_EQ(m.currentState(), 35);
    EXPECT_EQ(m.desiredState, 35) << "no hit reaction either while mounted";
}

// ---------------------------------------------------------------------------------------------
// Feeding

TEST_F(MutateTest, TheMountTypeFollowsTheStateAndTheTrunk) {
    CMutate& m = mutate();
    // The answers are 0 for a mount on the ground, 2 upright, 3 upright with the variant, and 5
    // for none. The variant makes no difference on the ground: 28 and 61 give 0 with it. Dying,
    // dead and a few states in between, such as 29, 30 and 58, refuse.
    const struct {
        int32_t state;
        bool variant;
        int32_t mount;
    } rows[] = {{0, false, 2},  {14, true, 3},  {27, false, 0}, {28, true, 0},  {32, false, 2}, {52, true, 3},
                {53, false, 0}, {55, false, 0}, {56, true, 3},  {57, false, 2}, {58, false, 5}, {60, false, 0},
                {61, true, 0},  {15, false, 5}, {21, false, 5}, {29, false, 5}, {30, false, 5}};
    for (const auto& r : rows) {
        putInState(m, r.state);
        EXPECT_EQ(m.mountType(r.variant), r.mount) << r.state;
    }
    putInState(m, 0);
    // The loss of the waist outweighs the state: the same standing state 0 gave 2 above.
    cut(m, M::kPartWaist);
    EXPECT_EQ(m.mountType(false), 5);
}

TEST_F(MutateTest, FeedingStepsOfferMountStabSuckAndRelease) {
    CMutate& m = mutate();
    m.maxHitPoints = 100.0f;
    m.hitPoints = 100.0f;
    // One record serves all the steps, as one feeding would: what a step writes is still there for
    // the next. fromBehind is the variant and adds 4 to the struggle at the mount.
    SFeedFields io;
    io.fromBehind = 1;
    ASSERT_TRUE(feed(m, 0, io));
    EXPECT_FLOAT_EQ(io.drain, 110.0f);
    // The offer leaves 110 in drain. The test replaces it with 20, the amount that each suck below
    // then takes: 100, 80, 60.
    io.drain = 20.0f;
    feed(m, 1, io);
    EXPECT_EQ(io.mountAccepted, 1);
    EXPECT_EQ(io.standingMountFlag, 1);
    EXPECT_EQ(m.desiredState, 34);
    EXPECT_EQ(m.feedLevel, 4);
    EXPECT_FLOAT_EQ(m.feedStruggle, 8.0f) << "4, and 4 for the variant, at full health";
    putInState(m, 34);
    EXPECT_FALSE(feed(m, 2, io)) << "the stab is only for the mutate on the ground";
    ASSERT_TRUE(feed(m, 3, io));
    EXPECT_EQ(m.feedLevel, 3) << "8 / 15 is above 0.45";
    EXPECT_EQ(m.desiredState, 35);
    EXPECT_FLOAT_EQ(m.hitPoints, 80.0f);
    // 6.75 s or less left: level 2, the variant's struggle 50.
    m.updateTimers(1.3f);
    putInState(m, 40);
    ASSERT_TRUE(feed(m, 4, io));
    // 1.3 seconds off a struggle of 8 leave 6.7, and 6.7 / 15 is 0.447, just under the 0.45 that
    // separates level 3 from level 2.
    EXPECT_EQ(m.feedLevel, 2);
    EXPECT_FLOAT_EQ(m.hitPoints, 60.0f);
    ASSERT_TRUE(feed(m, 3, io));
    EXPECT_EQ(m.desiredState, 50);
    EXPECT_FALSE(feed(m, 6, io)) << "step 6 answers nothing";
    m.hitPoints = 0.0f;
    EXPECT_FALSE(feed(m, 5, io)) << "nothing left to give";
    // The release of an upright mutate without hit points kills it by the raised hit point.
    feed(m, 7, io);
    EXPECT_EQ(m.feedLevel, 0);
    EXPECT_FLOAT_EQ(m.feedStruggle, 0.0f);
    EXPECT_TRUE(m.desiredState >= 15 && m.desiredState <= 18) << m.desiredState;
}

TEST_F(MutateTest, TheStruggleDependsOnHealthGroundAndVariant) {
    // The rows fit this sum: 4, plus 7 times the share of health lost, plus 4 on the ground
    // (moveMode 0), plus 4 for the variant, up to 15 at most. Half health standing gives 4 + 3.5 =
    // 7.5; drained on the ground with the variant would be 19 and stops at 15. States 60 and 61
    // are mounted prone, but with moveMode 2 they get no ground share.
    const struct {
        int32_t state;
        int32_t moveMode;
        bool variant;
        float hitPoints;
        float maxHitPoints;
        float struggle;
        int32_t mountKind;
        int32_t mounted;
    } rows[] = {
        {27, 0, false, 100.0f, 100.0f, 8.0f, 0, 53},
        {27, 0, false, 0.0f, 100.0f, 15.0f, 0, 53},
        {27, 0, true, 0.0f, 100.0f, 15.0f, 0, 53},
        {60, 2, false, 100.0f, 100.0f, 4.0f, 0, 53},
        {61, 2, true, 100.0f, 100.0f, 8.0f, 0, 53},
        {0, 2, false, 50.0f, 100.0f, 7.5f, 1, 34},
        {0, 2, false, 50.0f, 0.0f, 11.0f, 1, 34},  // no maximum: drained, and no division by 0
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.state);
        CMutate& m = mutate();
        putInState(m, r.state);
        m.moveMode() = r.moveMode;
        m.hitPoints = r.hitPoints;
        m.maxHitPoints = r.maxHitPoints;
        SFeedFields io;
        io.fromBehind = r.variant ? 1 : 0;
        feed(m, 1, io);
        EXPECT_FLOAT_EQ(m.feedStruggle, r.struggle);
        EXPECT_EQ(io.standingMountFlag, r.mountKind);
        EXPECT_EQ(m.desiredState, r.mounted);
        EXPECT_TRUE(std::isfinite(m.feedStruggle));
    }
}

TEST_F(MutateTest, OnTheGroundTheStabStartsItsMotionAndTheSuckLaysItDown) {
    // The stab needs a mutate mounted on the ground, hence state 53; the upright state 34 refuses
    // this step. It starts the motion at once, so the current state is already 55 without another
    // frame.
    CMutate& m = mutate();
    putInState(m, 53);
    SFeedFields io;
    io.frame = 4.0f;
    ASSERT_TRUE(feed(m, 2, io));
    EXPECT_STREQ(m.motion.getCurrentMotion()->name, "stabsuckedproneb");
    EXPECT_EQ(m.currentState(), 55);
    // Put upright on purpose, so that the 0 checked after the suck can come from nothing but the
    // suck itself.
    m.moveMode() = 2;
    io.drain = 5.0f;
    ASSERT_TRUE(feed(m, 3, io));
    EXPECT_EQ(m.moveMode(), 0);
    EXPECT_EQ(m.desiredState, 54);
    // A survivor gets up and waits before it strikes.
    putInState(m, 54);
    // With points left the release lets it live: it goes to 28 to get up, and the attack timer
    // gets 2 to 3 seconds so that it does not strike at once.
    m.hitPoints = 50.0f;
    feed(m, 7, io);
    EXPECT_EQ(m.desiredState, 28);
    EXPECT_GE(m.attackTimer, 2.0f);
    EXPECT_LE(m.attackTimer, 3.0f);
}

TEST_F(MutateTest, TheMountTransformIsTheOffsetOnThePelvisInTheWorld) {
    CMutate& m = mutate(CVector{30.0f, 0.0f, 20.0f}, 0.5f);
    SFeedFields io;
    feed(m, 0, io);
    // The upright offset through the pelvis bone (2.5 above the root) and the mutate's place.
    SXform offset;
    transformFromAngles(offset, CVector{-0.0707181f, 0.449541f, 0.663675f}, CVector{-0.469747f, 3.08861f, -0.16431f});
    SXform own;
    transformFromAngles(own, m.position, m.angles);
    // The order matters: first the offset on the bone, then the bone in the model, then the mutate
    // in the room. Swapped, the offset would be turned about the wrong origin, which the yaw of
    // 0.5 and the place away from the origin bring to light.
    const SXform world =
        concatTransforms(concatTransforms(offset, *m.motion.getBoneMatrix(m.classBone[M::kBonePelvis])), own);
    CVector expected;
    getTranslation(world, expected);
    EXPECT_NEAR(io.alignPosition.x, expected.x, 1e-4f);
    EXPECT_NEAR(io.alignPosition.y, expected.y, 1e-4f);
    EXPECT_NEAR(io.alignPosition.z, expected.z, 1e-4f);
    // The height can be checked by hand, since the mutate stands at y 0 and its yaw does not
    // change heights: 2.5 + 0.4495 is about 2.95.
    EXPECT_NEAR(io.alignPosition.y, 2.5f + 0.449541f, 1e-3f);
    EXPECT_FLOAT_EQ(m.mountCache.position.x, io.alignPosition.x);
    // Without a waist the mount repeats the cache and every step refuses.
    const CVector cached = io.alignPosition;
    cut(m, M::kPartWaist);
    // Moved away from (30, 0, 20), so a mount worked out anew would land near the origin. Getting
    // the old numbers proves that they come from the cache.
    m.position = CVector{0.0f, 0.0f, 0.0f};
    for (const int32_t step : {0, 2}) {
        SFeedFields refused;
        EXPECT_FALSE(feed(m, step, refused)) << step;
        EXPECT_FLOAT_EQ(refused.alignPosition.x, cached.x);
        EXPECT_FLOAT_EQ(refused.alignPosition.z, cached.z);
    }
}

TEST_F(MutateTest, FeedingStepsOutsideTheRangeOrInTheAirDoNothing) {
    CMutate& m = mutate();
    for (const int32_t step : {-1, 8, 1000}) {
        SFeedInfo request;
        request.kind = step;
        // 7 and 0x5A are marks that no valid answer is expected to leave behind. Finding both
        // unchanged shows that the record was not touched at all, which is more than a refusal,
        // since a refusal writes its answer.
        request.handled = 7;
        request.feedData[0] = 0x5A;
        m.feedOnMe(request);
        EXPECT_EQ(request.handled, 7) << step;
        EXPECT_EQ(request.feedData[0], 0x5A) << step;
        EXPECT_EQ(m.feedLevel, 0);
    }
    // In the air even the steps inside the range refuse, the release included, although the mutate
    // has its full hit points.
    m.onGround = 0;
    for (int32_t step = 0; step <= 7; ++step) {
        SFeedFields io;
        m.hitPoints = 100.0f;
        EXPECT_FALSE(feed(m, step, io)) << step;
    }
}

TEST_F(MutateTest, AnUnwoundedMutateDrainedByTheFeedDiesAtTheRelease) {
    CMutate& m = mutate();
    putInState(m, 27);
    m.moveMode() = 0;
    SFeedFields io;
    feed(m, 0, io);
    feed(m, 1, io);
    putInState(m, 54);
    // Five times what it has: the drain is not cut off at 0 as the bleeding is, and 100 points go
    // down to -400.
    io.drain = 500.0f;
    feed(m, 3, io);
    EXPECT_LT(m.hitPoints, 0.0f);
    m.aiInControl = 0;
    // A frame with no hit points left would kill a mutate in an ordinary state. In the feed range
    // the death waits for the release, which then picks 19, while a mutate lying free would get
    // 20.
    m.process(kFrame);
    EXPECT_EQ(m.deathState(), 0) << "not while mounted";
    feed(m, 7, io);
    EXPECT_EQ(m.desiredState, 19) << "on the ground and still in the feed range";
}

// ---------------------------------------------------------------------------------------------
// Harpoon

TEST_F(MutateTest, TheHarpoonHoldsAStandingMutateOnly) {
    const struct {
        const char* what;
        int32_t gone;
        int32_t moveMode;
        bool held;
    } rows[] = {{"standing", -1, 2, true},
                {"no torso2", M::kPartTorso2, 2, false},
                {"no right shin", M::kPartRShin, 2, false},
                {"down", -1, 0, false},
                {"leaping", -1, 3, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CMutate& m = mutate();
        if (r.gone >= 0) {
            cut(m, r.gone);
        }
        m.moveMode() = r.moveMode;
        SHarpoonExchange io;
        EXPECT_EQ(harpoon(m, 0, io), r.held);
        // The parameters are filled in for a refused query too, so they say nothing about success;
        // the return value and the point do.
        EXPECT_FLOAT_EQ(io.harpoonParams[0], -2.901f);
        EXPECT_FLOAT_EQ(io.harpoonParams[5], -0.30418f);
        EXPECT_EQ(io.hasPoint(), r.held);
    }
}

TEST_F(MutateTest, CaughtDraggedStruckAndReleased) {
    CMutate& m = mutate(CVector{32.0f, 0.0f, 10.0f}, 0.0f);
    // She stands 10 ahead of a mutate that faces +z, so it is caught from the front and goes
    // through the even states 56, 58 and 60. The second mutate, with her behind it, goes through
    // 57, 59 and 61.
    TestVictim& heroine = prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
    SHarpoonExchange io;
    io.angles = CVector{0.0f, 0.4f, 0.0f};
    harpoon(m, 1, io, &heroine);
    EXPECT_EQ(m.harpoonSide, 1);
    EXPECT_EQ(m.desiredState, 56);
    EXPECT_FLOAT_EQ(m.angles.y, 0.4f);
    // The catch asks for state 56 through desiredState, and no frame is run here to carry it out,
    // so the test puts the mutate there before the drag.
    putInState(m, 56);
    io.pull = CVector{0.0f, 0.0f, 1.0f};
    const CVector before = m.position;
    harpoon(m, 2, io, &heroine);
    EXPECT_EQ(m.desiredState, 58);
    EXPECT_GT((m.position - before).length(), 0.5f);
    harpoon(m, 4, io, &heroine);
    EXPECT_EQ(m.desiredState, 60);
    harpoon(m, 5, io, &heroine);
    EXPECT_EQ(m.desiredState, 11);

    CMutate& other = mutate(CVector{32.0f, 0.0f, 30.0f}, 0.0f);
    harpoon(other, 1, io, &heroine);
    EXPECT_EQ(other.harpoonSide, 0) << "she is behind it";
    EXPECT_EQ(other.desiredState, 57);
    harpoon(other, 2, io, &heroine);
    EXPECT_EQ(other.desiredState, 59);
    harpoon(other, 4, io, &heroine);
    EXPECT_EQ(other.desiredState, 61);
}

TEST_F(MutateTest, TheTearSeversByChanceOrHurts) {
    struct Case {
        const char* what;
        int32_t part;  // class part, -1 a model part index given below
        int32_t modelPart;
        float hitPoints;
        uint32_t seed;
        bool torn;
        float after;
    };
    // The tear costs no hit points when the part comes off, so the weak mutate keeps its 60. When
    // the part holds it hurts by 65: 200 falls to 135, and 60 stops at 0. An index outside the
    // model does neither.
    const Case cases[] = {
        {"weak: a hand comes off for sure", M::kPartLHand, 0, 60.0f, 1, true, 60.0f},
        {"torso1 never comes off", M::kPartTorso1, 0, 60.0f, 1, false, 0.0f},
        {"torso1 on a strong one hurts 65", M::kPartTorso1, 0, 200.0f, 1, false, 135.0f},
        {"part -1: nothing", -1, -1, 200.0f, 1, false, 200.0f},
        {"a part beyond the model: nothing", -1, 90, 200.0f, 1, false, 200.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        seedRandom(k.seed);
        CMutate& m = mutate();
        TestVictim& heroine = prey<TestVictim>(CVector{32.0f, 0.0f, 20.0f});
        m.hitPoints = k.hitPoints;
        SHarpoonExchange io;
        // The step takes a model part index, so class parts are translated and the two bad indices
        // are passed on as they are.
        io.part = k.part >= 0 ? m.partIndex[k.part] : k.modelPart;
        harpoon(m, 6, io, &heroine);
        EXPECT_EQ(io.severedPart != nullptr, k.torn);
        if (k.part >= 0) {
            EXPECT_EQ(m.hasPart(k.part), !k.torn);
        }
        EXPECT_FLOAT_EQ(m.hitPoints, k.after);
    }
    // 70 hit points: the roll is at even odds; over many mutates both happen.
    int32_t torn = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Seeded before the mutate is made, so each round repeats exactly from one run to the
        // next, while the twenty rounds differ among themselves. At even odds about 10 tears are
        // expected, and 3 to 17 are accepted.
        seedRandom(seed);
        CMutate& m = mutate();
        m.hitPoints = 70.0f;
        SHarpoonExchange io;
        io.part = m.partIndex[M::kPartLHand];
        harpoon(m, 6, io);
        torn += io.severedPart != nullptr ? 1 : 0;
    }
    EXPECT_GT(torn, 2);
    EXPECT_LT(torn, 18);
}

TEST_F(MutateTest, HarpoonStepsOutsideTheRangeDoNothing) {
    CMutate& m = mutate();
    // The steps run from 0 to 6 with a gap at 3, so a check of the two ends alone would let 3
    // through. The 9 in handled is a mark that has to survive.
    for (const int32_t step : {-1, 3, 7, 99}) {
        SFeedInfo request;
        request.kind = step;
        request.handled = 9;
        m.harpoonMe(request);
        EXPECT_EQ(request.handled, 9) << step;
        EXPECT_EQ(m.desiredState, 0);
    }
}

TEST_F(MutateTest, OnlyTheTrunkIsNotSeverable) {
    // Runs one past each end on purpose: -1 means no part and kPartCount is the first number
    // beyond the table, and both must come back as not severable.
    for (int32_t part = -1; part <= M::kPartCount; ++part) {
        const bool trunk = part == M::kPartTorso1 || part == M::kPartTorso2 || part == M::kPartTorso3 ||
                           part == M::kPartWaist;
        EXPECT_EQ(M::isSeverablePart(part), part >= 0 && part < M::kPartCount && !trunk) << part;
    }
}

}  // namespace
