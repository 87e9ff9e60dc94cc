// The maraisreq: set-up, dispositions, target points, its block, wounds, cut limbs and regrowth.
#include "tests/core/creatures/MaraisreqFixture.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/characters/harpoonRequest.h"
#include "core/creatures/creature.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/angles.h"
#include "tools/mission/maraisreqwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using R = CMaraisreq;
// Step handed to process(), so the 90-frame limit on the burst further down allows three seconds.
constexpr float kFrame = 1.0f / 30.0f;

// A character of any class name, for the disposition chain and the sources of blows.
class Named : public CCharacter {
public:
    // Only the address of the type is kept, so the type must outlive the object; the class-wide
    // actorType records used below do.
    explicit Named(const SActorType& t) : type(&t) {}
    // Class checks that ask through this method see the chosen class, although the object itself
    // is a plain CCharacter with nothing of that class behind it.
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// The heroine by her class with a hero type.
class Heroine : public CMainCharacter {};

// Reaches the motion events.
class EventMaraisreq : public CMaraisreq {
public:
    using CMaraisreq::handleMotionEvent;
};

// Helpers shared by the cases below: building a blow, reading a bone's size, and passing a
// property block through load and save.
class MaraisreqTest : public MaraisreqFixture {
protected:
    // The mission is emptied while the base fixture's set-up still stands, and the base is torn
    // down last.
    void TearDown() override {
        gMission.freeMemory();
        MaraisreqFixture::TearDown();
    }
    // Part is a class part number, and a negative one makes a blow that names no part. The blow
    // lands at z 3, which counts as the front; a caller moves it to z -3 for a blow from behind.
    // Copying the result keeps its serial, which is how a repeated blow is made.
    static SDamageInfo blow(const CMaraisreq& m, const int32_t part, const float amount, const float chance = 0.0f,
                            const int32_t type = kDamageBlade) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        // Blows carry the model's own part index, so the class number has to be mapped through the
        // creature that is struck.
        d.hitPart = part >= 0 ? m.partIndex[part] : -1;
        d.severChance = chance;
        d.hitPoint = CVector{0.0f, 1.0f, 3.0f};
        return d;
    }
    // Reads x as the size of the whole bone: 0 is fully shrunk, 1 is full size.
    static float boneScale(CMaraisreq& m, const int32_t bone) { return m.motion.getBoneScale(m.classBone[bone])->x; }
    // The enemy lines come before the creature's own, and version decides which of the properties
    // are written and in what layout.
    static std::string block(const int32_t version, const missionwriter::SMaraisreqProps& props) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::maraisreqProps(lines, version, props);
        return missionwriter::actorBlock("CMaraisreq", "Marai", lines);
    }
    // Loads the text as the given version and returns what the creature then saves. The loaded
    // version is a static shared by all maraisreqs, so it is reset before the load, and again
    // afterwards so that neither the save nor a later case sees the old number.
    static std::string loadAndSave(CMaraisreq& m, const std::string& text, const int32_t version) {
        resetLoadedVersions();
        CMaraisreq::loadedVersion = version;
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(&m, in);
        resetLoadedVersions();
        COutStreamMemory out;
        CBraskActor::save(&m, out);
        // Copied by length, since the stream's bytes need not end in a zero and the stream dies on
        // return.
        return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    }
};

// ---------------------------------------------------------------------------------------------
// Class, set-up and queries

TEST_F(MaraisreqTest, SetupBindsItsTablesAndTheLargeModelTakesItsHitPoints) {
    // The registry must hand back the very same type record, not an equal copy, because types are
    // compared by address.
    ASSERT_EQ(findActorType("CMaraisreq"), &R::actorType);
    EXPECT_EQ(R::actorType.parent, &CEnemy::actorType);
    EXPECT_EQ(R::actorType.currentVersion, 8);
    EXPECT_FLOAT_EQ(R::leapDistance, 21.0f);

    CMaraisreq& small = maraisreq();
    const creaturerig::SCreatureRigDesc rig = creaturerig::maraisreqRig();
    // Matches by bone name, so a changed bone order in the rig passes as long as set-up still
    // finds the right bone for each class number.
    for (int32_t i = 0; i < R::kClass.boneCount; ++i) {
        EXPECT_EQ(small.classBone[i], creaturerig::rigBoneIndex(rig, R::kClass.boneNames[i])) << R::kClass.boneNames[i];
    }
    for (int32_t part = 0; part < R::kPartCount; ++part) {
        EXPECT_TRUE(small.hasPart(part)) << part;
    }
    // partParent is indexed by model part and holds model parts, so both sides go through
    // partIndex; -1 marks the root, which is the torso.
    const auto parentOf = [&](const int32_t part) { return small.partParent[small.partIndex[part]]; };
    EXPECT_EQ(parentOf(R::kPartFrLeg3), small.partIndex[R::kPartFrLeg2]);
    EXPECT_EQ(parentOf(R::kPartFrLeg1), small.partIndex[R::kPartWaist]);
    EXPECT_EQ(parentOf(R::kPartLTent), small.partIndex[R::kPartHead]);
    EXPECT_EQ(parentOf(R::kPartHead), small.partIndex[R::kPartTorso]);
    EXPECT_EQ(parentOf(R::kPartTorso), -1);
    EXPECT_EQ(small.bigVariant, 0);
    EXPECT_FLOAT_EQ(small.hitPoints, 100.0f);
    EXPECT_EQ(small.bloodType, 2);
    EXPECT_EQ(small.pathRequest.getCellMask(), 960);
    EXPECT_EQ(small.goal, kGoalRelaxed);
    EXPECT_FALSE(isSetPoint(small.destination));

    // The third argument picks the large model. Set-up has to raise the maximum along with the
    // current hit points, from 100 to 250.
    CMaraisreq& big = maraisreq({20.0f, 0.0f, 10.0f}, 0.0f, true);
    EXPECT_EQ(big.bigVariant, 1);
    EXPECT_FLOAT_EQ(big.hitPoints, 250.0f);
    EXPECT_FLOAT_EQ(big.maxHitPoints, 250.0f);
}

TEST_F(MaraisreqTest, DispositionsFollowTheChain) {
    CMaraisreq& m = maraisreq();
    // The last row, a daemite, stands for a class the chain has no opinion on and so falls through
    // to 0.
    const struct {
        const SActorType* type;
        int32_t expected;
    } cases[] = {{&CSoldier::actorType, -60}, {&R::actorType, 100}, {&CQueen::actorType, 100},
                 {&CMutate::actorType, 50},   {&CDaemite::actorType, 0}};
    for (const auto& c : cases) {
        Named other(*c.type);
        EXPECT_EQ(m.dispositionToward(&other), c.expected) << c.type->name;
    }
    Named mutate(CMutate::actorType);
    // Having attacked it outweighs the class: the same mutate drops from 50 to -50. The pointer is
    // cleared afterwards so that the hero types are judged by type alone.
    m.lastAttacker = &mutate;
    EXPECT_EQ(m.dispositionToward(&mutate), -50) << "the mutate that attacked it";
    m.lastAttacker = nullptr;
    // Hero type 2 is treated like kin at 100, while types 1 and 4 are hated at -90.
    for (const auto& [type, expected] : {std::pair{1, -90}, std::pair{2, 100}, std::pair{4, -90}}) {
        Heroine her;
        her.heroType = type;
        EXPECT_EQ(m.dispositionToward(&her), expected) << type;
    }
}

TEST_F(MaraisreqTest, TargetPointsStartAtTheHeadAndSkipLostParts) {
    CMaraisreq& m = maraisreq();
    CVector points[kMaxCreatureTargetPoints];
    // A whole body gives 14 points. Each lost part below drops its own point and the rest close
    // up, so 14 less 2 gives 12 with the head still at index 0.
    EXPECT_EQ(m.getTargetPoints(points), 14);
    cut(m, R::kPartLTent);
    cut(m, R::kPartSack);
    EXPECT_EQ(m.getTargetPoints(points), 12);
    CVector head;
    m.motion.getBoneOrigin(head, m.classBone[R::kBoneHead]);
    EXPECT_FLOAT_EQ(points[0].z, head.z);
}

TEST_F(MaraisreqTest, BirthStatesMakeItAware) {
    CMaraisreq& m = maraisreq();
    TestWalker& other = prey({30.0f, 0.0f, 40.0f});
    // The answer comes from the state alone here: no frame is run and the other character has done
    // nothing to be noticed.
    for (const int32_t state : {47, 50, 54, 63}) {
        putInState(m, state);
        EXPECT_FALSE(m.isUnawareOf(&other)) << state;
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(MaraisreqTest, BlocksOfEachVersionLoadAndSaveTheCurrentOne) {
    missionwriter::SMaraisreqProps props;
    props.speed = 1.5f;
    props.postMode = 3;
    props.holdPosFlag = 1;
    props.postModeFlag = 1;
    // In the two older layouts this persona entry comes back as the creature's aggression.
    props.persona[6] = 0.9f;
    props.dormant = 1;
    const struct {
        int32_t version;
        float speed;
        int32_t postMode;
        float aggression;
        int32_t postModeFlag;
        int32_t dormant;
    } cases[] = {{4, 1.5f, 3, 0.9f, 0, 0}, {6, 1.5f, 3, 0.9f, 1, 0}, {7, 1.0f, 0, -1.0f, 0, 0}, {8, 1.0f, 0, -1.0f, 0, 1}};
    // Versions 4 and 6 carry speed and post mode, while 7 and 8 leave them at the defaults 1.0 and
    // 0. The post mode flag survives in 6 but not in 4, and dormant only in 8. An expected
    // aggression of -1 means it is not checked.
    for (const auto& c : cases) {
        // A fresh object per case, so that a property absent from the layout shows its default and
        // not the value of the case before.
        CMaraisreq m;
        const std::string saved = loadAndSave(m, block(c.version, props), c.version);
        EXPECT_FLOAT_EQ(m.speed, c.speed) << c.version;
        EXPECT_EQ(m.postMode, c.postMode) << c.version;
        EXPECT_EQ(m.postModeFlag, c.postModeFlag) << c.version;
        EXPECT_EQ(m.dormant, c.dormant) << c.version;
        if (c.aggression >= 0.0f) {
            EXPECT_FLOAT_EQ(m.aggression, c.aggression) << c.version;
        }
        CMaraisreq again;
        // What was saved must load as the current version and save to the same bytes again,
        // whatever version it first came from.
        EXPECT_EQ(loadAndSave(again, saved, R::kVersion), saved) << c.version;
        EXPECT_EQ(again.dormant, c.dormant);
    }
}

// ---------------------------------------------------------------------------------------------
// Wounds and limbs

TEST_F(MaraisreqTest, WoundLevelCountsRegrowingLegs) {
    CMaraisreq& m = maraisreq();
    // Either of the first two legs alone gives 1 and either of the last two gives 2. Two legs
    // together give 3, both for the last two and for one of each pair.
    const struct {
        float timers[4];
        int32_t level;
    } cases[] = {{{0, 0, 0, 0}, 0}, {{5, 0, 0, 0}, 1}, {{0, 5, 0, 0}, 1}, {{0, 0, 0, 5}, 2},
                 {{0, 0, 5, 0}, 2}, {{0, 0, 5, 5}, 3}, {{5, 0, 0, 5}, 3}};
    for (const auto& c : cases) {
        // Overwrites the four leg timers only; the tentacle timers further along the array keep
        // their values and do not count towards the level.
        std::copy(std::begin(c.timers), std::end(c.timers), m.regrowTimer);
        EXPECT_EQ(m.legWoundLevel(), c.level);
    }
}

TEST_F(MaraisreqTest, CuttingALimbSetsItsRegrowthTimeAndHalvesTheBlow) {
    // The time follows from how much has to grow back, at 10 s a segment: a front leg cut at its
    // third segment takes 10 s, at the second 20 and at the first 30, and a back leg with two
    // segments takes 10 or 20. A tentacle takes 40 s although it is a single part.
    const struct {
        int32_t part;
        int32_t limb;
        float time;
    } cases[] = {{R::kPartFrLeg2, R::kLimbFrLeg, 20.0f}, {R::kPartFrLeg1, R::kLimbFrLeg, 30.0f},
                 {R::kPartFlLeg3, R::kLimbFlLeg, 10.0f}, {R::kPartBrLeg1, R::kLimbBrLeg, 20.0f},
                 {R::kPartBlLeg2, R::kLimbBlLeg, 10.0f}, {R::kPartLTent, R::kLimbLTent, 40.0f},
                 {R::kPartRTent, R::kLimbRTent, 40.0f}};
    for (const auto& c : cases) {
        CMaraisreq& m = maraisreq();
        m.hitPoints = 1000.0f;
        SDamageInfo d = blow(m, c.part, 20.0f, 0.6f);
        m.takeDamage(d);
        EXPECT_FALSE(m.hasPart(c.part)) << c.part;
        EXPECT_FLOAT_EQ(m.regrowTimer[c.limb], c.time) << c.part;
        // A blow to a limb counts half, so 20 deals 10.
        EXPECT_FLOAT_EQ(d.dealtAmount, 10.0f) << c.part;
        EXPECT_EQ(d.severed, 1);
        EXPECT_FLOAT_EQ(d.bloodFactor, 7.0f);
        // The running timer is what blocks a second cut; otherwise a new cut could restart a limb
        // that is half grown.
        EXPECT_FALSE(m.canBeCut(c.part)) << "a regrowing limb is not cut again";
    }
}

TEST_F(MaraisreqTest, TorsoAndWaistGoOnlyToBlastsAndAHeadCutKills) {
    CMaraisreq& m = maraisreq();
    // Even a sever chance of 1 does not take the torso with a blade.
    SDamageInfo torso = blow(m, R::kPartTorso, 10.0f, 1.0f);
    m.takeDamage(torso);
    EXPECT_TRUE(m.hasPart(R::kPartTorso));
    EXPECT_FLOAT_EQ(torso.dealtAmount, 10.0f) << "the torso takes the blow whole";

    // With this flag set the head comes off at a chance of only 0.1.
    gGame->gratuitousDismemberment = 1;
    SDamageInfo head = blow(m, R::kPartHead, 10.0f, 0.1f);
    m.takeDamage(head);
    EXPECT_FALSE(m.hasPart(R::kPartHead));
    EXPECT_FALSE(m.hasPart(R::kPartLTent)) << "the tentacles go with the head";
    // Losing the head turns a blow of 10 into at least 9999, so that no amount of hit points
    // survives it.
    EXPECT_GE(head.dealtAmount, 9999.0f);
    // The dying states form one unbroken range by direction, and any of them will do here.
    EXPECT_GE(m.desiredState, R::kStateDyingFront);
    EXPECT_LE(m.desiredState, R::kStateDyingRight);
    EXPECT_FLOAT_EQ(m.hitPoints, 0.0f);
}

TEST_F(MaraisreqTest, ABlowCountsOnceAndBadAmountsAndPartsAreHarmless) {
    CMaraisreq& m = maraisreq();
    SDamageInfo first = blow(m, R::kPartTorso, 10.0f);
    m.takeDamage(first);
    // The copy carries the serial already seen, so it deals nothing and the hit points stay at 100
    // - 10 = 90.
    SDamageInfo again = first;
    m.takeDamage(again);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(m.hitPoints, 90.0f);

    // A NaN must be stopped before the subtraction, since hit points that became NaN would fail
    // every later comparison, including the one for death.
    SDamageInfo nan = blow(m, -1, std::numeric_limits<float>::quiet_NaN());
    m.takeDamage(nan);
    EXPECT_FLOAT_EQ(m.hitPoints, 90.0f);
    SDamageInfo beyond = blow(m, -1, 2.0f);
    // An index past the part table must be caught before it is used. The blow then counts as
    // hitting no part: 2 halved is 1, and 90 becomes 89.
    beyond.hitPart = 5000;
    m.takeDamage(beyond);
    EXPECT_FLOAT_EQ(m.hitPoints, 89.0f) << "a part past the model is no part: half the blow";
    // Even an infinite amount must report a finite dealt amount, and the hit points stop at 0
    // instead of going below.
    SDamageInfo huge = blow(m, R::kPartTorso, std::numeric_limits<float>::infinity());
    m.takeDamage(huge);
    EXPECT_TRUE(std::isfinite(huge.dealtAmount));
    EXPECT_FLOAT_EQ(m.hitPoints, 0.0f);
}

TEST_F(MaraisreqTest, ADormantOneIgnoresSoldiersAndMutatesAndReactsDormantToOthers) {
    CMaraisreq& m = maraisreq();
    m.dormant = 1;
    for (const SActorType* type : {&CSoldier::actorType, &CMutate::actorType}) {
        Named source(*type);
        SDamageInfo d = blow(m, R::kPartTorso, 10.0f);
        d.source = &source;
        m.takeDamage(d);
        EXPECT_FLOAT_EQ(m.hitPoints, 100.0f) << type->name;
        // The blow is turned away before its serial is recorded, so an ignored blow leaves no
        // trace on the creature.
        EXPECT_NE(m.lastDamageSerialSeen, d.serial);
    }
    // A blow without a source is not one of the ignored kinds: it hurts in full, and the reaction
    // is the dormant one for as long as the flag is set.
    SDamageInfo front = blow(m, R::kPartTorso, 10.0f);
    m.takeDamage(front);
    EXPECT_FLOAT_EQ(m.hitPoints, 90.0f);
    EXPECT_EQ(m.desiredState, 44) << "the dormant front reaction";
    m.dormant = 0;
    SDamageInfo behind = blow(m, R::kPartTorso, 10.0f);
    behind.hitPoint = CVector{0.0f, 1.0f, -3.0f};
    m.takeDamage(behind);
    EXPECT_EQ(m.desiredState, R::kStateHitBehind);
}

TEST_F(MaraisreqTest, LegsRegrowSegmentBySegment) {
    CMaraisreq& m = maraisreq();
    cut(m, R::kPartFrLeg2);
    cut(m, R::kPartFrLeg3);
    // The same time a cut at the middle segment would set; the remaining time alone decides how
    // far each segment has grown.
    m.regrowTimer[R::kLimbFrLeg] = 20.0f;
    // regrowLimb takes part and bone pairs from the body outwards, with -1 for segments a limb
    // does not have. It counts the timer down itself and returns true while there is growing left
    // to do.
    const auto step = [&](const float seconds) {
        return m.regrowLimb(m.regrowTimer[R::kLimbFrLeg], R::kPartFrLeg1, R::kBoneFrLeg1, R::kPartFrLeg2,
                            R::kBoneFrLeg2, R::kPartFrLeg3, R::kBoneFrLeg3, seconds);
    };
    const float before = m.hitPoints = 50.0f;
    // 20 - 5 leaves 15 s. The middle segment grows while the timer runs from 20 to 10, so it
    // stands at (20 - 15) / 10 = 0.5, and the outer one has not begun and stays hidden.
    EXPECT_TRUE(step(5.0f));
    EXPECT_FLOAT_EQ(boneScale(m, R::kBoneFrLeg1), 1.0f);
    EXPECT_NEAR(boneScale(m, R::kBoneFrLeg2), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(boneScale(m, R::kBoneFrLeg3), 0.0f);
    EXPECT_TRUE(m.hasPart(R::kPartFrLeg2));
    EXPECT_FALSE(m.hasPart(R::kPartFrLeg3));
    // Regrowing heals as well, but only a little: 0.001 for this step of five seconds.
    EXPECT_NEAR(m.hitPoints, before + 0.001f, 1e-5f);
    // 5 s are left, so the middle segment is done and the outer one, growing from 10 to 0, is at
    // (10 - 5) / 10 = 0.5.
    EXPECT_TRUE(step(10.0f));
    EXPECT_FLOAT_EQ(boneScale(m, R::kBoneFrLeg2), 1.0f);
    EXPECT_NEAR(boneScale(m, R::kBoneFrLeg3), 0.5f, 1e-4f);
    // The timer reaches exactly 0, which ends the regrowth and gives false.
    EXPECT_FALSE(step(5.0f));
    EXPECT_FLOAT_EQ(m.regrowTimer[R::kLimbFrLeg], 0.0f);
    EXPECT_TRUE(m.hasPart(R::kPartFrLeg3));

    // A back leg in 20 s, a tentacle in 40 s of which the first 20 show nothing.
    cut(m, R::kPartBrLeg1);
    m.regrowTimer[R::kLimbBrLeg] = 20.0f;
    // With no third segment, the first one takes the span from 20 to 10: 15 s left gives 0.5, and
    // the second waits its turn.
    EXPECT_TRUE(m.regrowLimb(m.regrowTimer[R::kLimbBrLeg], R::kPartBrLeg1, R::kBoneBrLeg1, R::kPartBrLeg2,
                             R::kBoneBrLeg2, -1, -1, 5.0f));
    EXPECT_NEAR(boneScale(m, R::kBoneBrLeg1), 0.5f, 1e-4f);
    EXPECT_FALSE(m.hasPart(R::kPartBrLeg2));
    cut(m, R::kPartLTent);
    m.regrowTimer[R::kLimbLTent] = 40.0f;
    // 40 - 19 leaves 21, still above the 20 at which a tentacle starts to show; the next step of 6
    // leaves 15, which gives a size of 0.5.
    EXPECT_TRUE(m.regrowLimb(m.regrowTimer[R::kLimbLTent], R::kPartLTent, R::kBoneTentL1, -1, -1, -1, -1, 19.0f));
    EXPECT_FALSE(m.hasPart(R::kPartLTent));
    EXPECT_TRUE(m.regrowLimb(m.regrowTimer[R::kLimbLTent], R::kPartLTent, R::kBoneTentL1, -1, -1, -1, -1, 6.0f));
    EXPECT_TRUE(m.hasPart(R::kPartLTent));
    EXPECT_NEAR(boneScale(m, R::kBoneTentL1), 0.5f, 1e-4f);
}

// A blast cuts at most one part of each limb; exactly the limbs that lost a part start regrowing,
// so a cut part only grows back from nothing while its severed copy flies, and a whole limb stays
// at full size.
TEST_F(MaraisreqTest, ABlastStartsTheRegrowthOfEachLimbItCut) {
    // Parts are listed from the body outwards. The tentacle flag tells what a limb hangs from: the
    // head if set, the waist if not.
    const struct {
        int32_t limb;
        std::vector<std::pair<int32_t, int32_t>> parts;  // part, bone
        bool tentacle;
    } limbs[] = {
        {R::kLimbFrLeg,
         {{R::kPartFrLeg1, R::kBoneFrLeg1}, {R::kPartFrLeg2, R::kBoneFrLeg2}, {R::kPartFrLeg3, R::kBoneFrLeg3}},
         false},
        {R::kLimbFlLeg,
         {{R::kPartFlLeg1, R::kBoneFlLeg1}, {R::kPartFlLeg2, R::kBoneFlLeg2}, {R::kPartFlLeg3, R::kBoneFlLeg3}},
         false},
        {R::kLimbBrLeg, {{R::kPartBrLeg1, R::kBoneBrLeg1}, {R::kPartBrLeg2, R::kBoneBrLeg2}}, false},
        {R::kLimbBlLeg, {{R::kPartBlLeg1, R::kBoneBlLeg1}, {R::kPartBlLeg2, R::kBoneBlLeg2}}, false},
        {R::kLimbLTent, {{R::kPartLTent, R::kBoneTentL1}}, true},
        {R::kLimbRTent, {{R::kPartRTent, R::kBoneTentR1}}, true},
    };
    // The two ways to set off a blast: by damage type with no part named, or by damage code on an
    // otherwise plain blade blow to a part.
    const struct {
        const char* what;
        int32_t type;
        int32_t code;
        int32_t part;
    } blasts[] = {
        {"a blast of type 111", 111, 0, -1},
        {"a category 10 blow on a front leg", kDamageBlade, 10, R::kPartFrLeg2},
    };
    gGame->gratuitousDismemberment = 1;
    int32_t limbsCut = 0;
    int32_t limbsWhole = 0;
    for (const auto& b : blasts) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << b.what << ", seed " << seed);
            // Seeding before the creature is made makes a failing seed repeatable, and six seeds
            // give different sets of lost limbs.
            seedRandom(seed);
            CMaraisreq& m = maraisreq();
            SDamageInfo d = blow(m, b.part, 10.0f, 1.0f, b.type);
            d.damageCode = b.code;
            d.direction = CVector{0.0f, 10.0f, 5.0f};
            // Called directly, so that only the cutting and the timers are looked at and not the
            // rest of takeDamage.
            m.dismember(d);
            const bool headKept = m.hasPart(R::kPartHead);
            const bool waistKept = m.hasPart(R::kPartWaist);
            // Noted before any frame is run, because regrowth makes a cut part present again in
            // the very next frame.
            std::vector<std::vector<bool>> gone;
            for (const auto& limb : limbs) {
                std::vector<bool> hidden;
                for (const auto& [part, bone] : limb.parts) {
                    hidden.push_back(!m.hasPart(part));
                }
                gone.push_back(hidden);
                // Limbs lost with the head or the waist they hang from do not regrow without it.
                if (!(limb.tentacle ? headKept : waistKept)) {
                    continue;
                }
                const bool lost = std::find(hidden.begin(), hidden.end(), true) != hidden.end();
                // Works both ways: a cut limb without a timer would never come back, and a timer
                // on a whole limb would shrink it and grow it again.
                EXPECT_EQ(m.regrowTimer[limb.limb] > 0.0f, lost) << "limb " << limb.limb;
                (lost ? limbsCut : limbsWhole) += 1;
            }
            // The frame check below needs a creature that still has its head, waist and torso.
            if (!headKept || !waistKept || !m.hasPart(R::kPartTorso)) {
                continue;
            }
            m.process(kFrame);
            for (size_t i = 0; i < std::size(limbs); ++i) {
                for (size_t j = 0; j < limbs[i].parts.size(); ++j) {
                    const auto& [part, bone] = limbs[i].parts[j];
                    // A part cut a frame ago may already be present but tiny, so presence alone
                    // does not tell it from a whole one. The exact comparison with 1 holds because
                    // an untouched bone is never scaled.
                    const bool full = m.hasPart(part) && boneScale(m, bone) == 1.0f;
                    EXPECT_EQ(full, !gone[i][j]) << "part " << part << " a frame later";
                }
            }
        }
    }
    // Both outcomes must have come up over the seeds, or the comparison above would have proved
    // only half of the rule.
    EXPECT_GT(limbsCut, 0);
    EXPECT_GT(limbsWhole, 0);
}

// The burst out of dormancy sprays blood from the head with x and y within 1 and z 0..5; the birth
// scream is heard unplaced.
TEST_F(MaraisreqTest, TheBurstSpraysAlongZAndTheBirthScreamIsUnplaced) {
    CMaraisreq& m = maraisreq();
    for (int32_t burst = 0; burst < 3; ++burst) {
        // Set again each round, since the burst clears it on the way out.
        m.dormant = 1;
        putInState(m, R::kStateBurst);
        // Ends as soon as the creature leaves the burst state; the frame limit only keeps a stuck
        // state from looping for ever.
        for (int32_t frame = 0; frame < 90 && m.currentState() == R::kStateBurst; ++frame) {
            m.process(kFrame);
        }
    }
    ASSERT_GE(gore.sprayList.size(), 3u);
    for (const auto& spray : gore.sprayList) {
        EXPECT_LE(std::fabs(spray.direction.x), 1.0f);
        EXPECT_LE(std::fabs(spray.direction.y), 1.0f);
        EXPECT_GE(spray.direction.z, 0.0f);
        EXPECT_LE(spray.direction.z, 5.0f);
    }
    EXPECT_EQ(m.dormant, 0);

    // Keeps sounds played without a position apart from placed ones. No call below is handed the
    // log, so it takes effect by being constructed and must exist before the scream is played.
    class UnplacedLog : public HeldSoundLog {
    public:
        int32_t playWithoutPosition(const void* owner, const char* sound) override {
            unplaced.emplace_back(sound);
            owners.push_back(owner);
            // A new handle per sound, so that two sounds are not mistaken for the same one.
            return ++lastHandle;
        }
        std::vector<std::string> unplaced;
    };
    UnplacedLog log;
    EventMaraisreq born;
    std::snprintf(born.name, sizeof(born.name), "Born");
    born.setPositionAndOrientation(CVector{20.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    born.setup();
    EXPECT_TRUE(born.handleMotionEvent(R::kEventBirthScream));
    ASSERT_EQ(log.unplaced.size(), 1u);
    // The question mark is still in the name at this point: the creature hands the pattern on and
    // does not pick a variant itself.
    EXPECT_EQ(log.unplaced[0], "mar_birth-scream?.wav");
    EXPECT_EQ(log.owners.back(), &born);
    EXPECT_TRUE(log.played.empty()) << "nothing placed at the creature";
}

TEST_F(MaraisreqTest, ALimbWhoseWaistIsGoneNeverRegrows) {
    CMaraisreq& m = maraisreq();
    cut(m, R::kPartFlLeg1);
    cut(m, R::kPartWaist);
    m.regrowTimer[R::kLimbFlLeg] = 30.0f;
    // False here means that there is nothing to grow from, not that the limb is finished: the
    // timer stays at 30 although 10 s were passed in.
    EXPECT_FALSE(m.regrowLimb(m.regrowTimer[R::kLimbFlLeg], R::kPartFlLeg1, R::kBoneFlLeg1, R::kPartFlLeg2,
                              R::kBoneFlLeg2, R::kPartFlLeg3, R::kBoneFlLeg3, 10.0f));
    EXPECT_FLOAT_EQ(m.regrowTimer[R::kLimbFlLeg], 30.0f);
    EXPECT_FALSE(m.hasPart(R::kPartFlLeg1));
}

TEST_F(MaraisreqTest, RegrowthPlaysItsSoundWithTheTrailingBlankAndLimps) {
    CMaraisreq& m = maraisreq();
    // Sounds count as still playing, so the second frame must find the first one running and not
    // start it again; the count stays at 1.
    sounds.keepPlaying = true;
    cut(m, R::kPartBlLeg1);
    m.regrowTimer[R::kLimbBlLeg] = 20.0f;
    m.process(kFrame);
    // A single back leg that is still growing gives wound level 2 after one frame.
    EXPECT_EQ(m.woundLevel(), 2);
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), std::string("mar-limb.wav @ 3 ")), 1);
    m.process(kFrame);
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), std::string("mar-limb.wav @ 3 ")), 1);
}

TEST_F(MaraisreqTest, SelfHarmEventsCutAndWound) {
    auto owned = std::make_unique<EventMaraisreq>();
    owned->setPositionAndOrientation({32.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
    owned->setup();
    // Ownership passes to the fixture here, and only the returned reference is used from then on.
    EventMaraisreq& m = place(std::move(owned));
    m.hitPoints = 1000.0f;
    EXPECT_TRUE(m.handleMotionEvent(R::kEventSelfHarmA));
    // The event must wound by at least 50 halved, so 1000 falls to about 975 or lower.
    EXPECT_LT(m.hitPoints, 1000.0f - 50.0f * 0.5f + 1e-3f);
    // An event number it does not know gives false and is left to others.
    EXPECT_FALSE(m.handleMotionEvent(12345));
}

// ---------------------------------------------------------------------------------------------
// Harpoon and birth

TEST_F(MaraisreqTest, HarpoonPhasesAreAnswered) {
    CMaraisreq& m = maraisreq();
    TestVictim& her = hero({32.0f, 0.0f, 30.0f});
    SFeedInfo feed;
    feed.requester = &her;
    feed.kind = 0;
    m.harpoonMe(feed);
    EXPECT_EQ(feed.handled, 1);
    // The answer travels back inside the request itself, packed into the same exchange that a
    // requester fills in for a tear.
    SHarpoonExchange answer = readHarpoonExchange(feed);
    EXPECT_FLOAT_EQ(answer.harpoonParams[0], -2.9010f);
    EXPECT_FLOAT_EQ(answer.harpoonParams[5], -0.3042f);
    EXPECT_TRUE(answer.hasPoint());

    // One request object runs through the phases with only its kind changed. No frame is processed
    // in between, so the desired state is what shows the reaction, not the current one.
    feed.kind = 1;
    m.harpoonMe(feed);
    EXPECT_EQ(m.harpoonSide, 1);
    EXPECT_EQ(m.desiredState, 64);
    feed.kind = 2;
    m.harpoonMe(feed);
    EXPECT_EQ(m.desiredState, 68);
    feed.kind = 4;
    m.harpoonMe(feed);
    EXPECT_EQ(m.desiredState, 70);
    feed.kind = 5;
    m.harpoonMe(feed);
    EXPECT_EQ(m.desiredState, R::kStateHarpoonRelease);

    // A tear below 65 hit points always cuts; a request naming no part hurts by 65.
    m.hitPoints = 60.0f;
    SHarpoonExchange tear;
    // The exchange names a model part, as a blow does, and not a class number.
    tear.part = m.partIndex[R::kPartFrLeg2];
    writeHarpoonExchange(feed, tear);
    feed.kind = 6;
    m.harpoonMe(feed);
    EXPECT_FALSE(m.hasPart(R::kPartFrLeg2));
    EXPECT_FLOAT_EQ(m.regrowTimer[R::kLimbFrLeg], 20.0f);
    // High enough to outlast both bad requests: 300, then 235, then 170. The part index is checked
    // before use, and either bad value falls back to plain damage.
    m.hitPoints = 300.0f;
    for (const int32_t bad : {-1, 9999}) {
        tear.part = bad;
        writeHarpoonExchange(feed, tear);
        const float before = m.hitPoints;
        m.harpoonMe(feed);
        EXPECT_FLOAT_EQ(m.hitPoints, before - 65.0f) << bad;
    }

    // Dormant: it bursts out and answers nothing else.
    CMaraisreq& sleeper = maraisreq({20.0f, 0.0f, 10.0f});
    sleeper.dormant = 1;
    feed.kind = 0;
    // The earlier phases left this at 1, so it must be cleared for the silence of the dormant one
    // to show.
    feed.handled = 0;
    sleeper.harpoonMe(feed);
    EXPECT_EQ(feed.handled, 0);
    EXPECT_EQ(sleeper.desiredState, R::kStateBurst);
}

// A tear either cuts or hurts, not both: a lost tentacle leaves the hit points at 100, a kept one
// costs 65 and leaves 35.
TEST_F(MaraisreqTest, AHarpoonTearAtFullHealthCutsAboutHalfTheTime) {
    int32_t cuts = 0;
    for (int32_t i = 0; i < 40; ++i) {
        CMaraisreq& m = maraisreq();
        SFeedInfo feed;
        feed.kind = 6;
        SHarpoonExchange tear;
        tear.part = m.partIndex[R::kPartRTent];
        writeHarpoonExchange(feed, tear);
        m.harpoonMe(feed);
        cuts += m.hasPart(R::kPartRTent) ? 0 : 1;
        EXPECT_FLOAT_EQ(m.hitPoints, m.hasPart(R::kPartRTent) ? 35.0f : 100.0f);
    }
    // About 20 cuts are expected in 40 tries; the wide limits keep ordinary luck from failing the
    // case.
    EXPECT_GT(cuts, 5);
    EXPECT_LT(cuts, 35);
}

TEST_F(MaraisreqTest, BirthWithoutAPooledOneGivesNothing) {
    // The hero is present, so the lack of a dormant creature to wake is what makes birth return
    // null. A birth takes one from the mission and does not create one, so callers must be ready
    // for null.
    hero({32.0f, 0.0f, 50.0f});
    EXPECT_EQ(CMaraisreq::birth({10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, 0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// AI

TEST_F(MaraisreqTest, AttackButtonsByDistance) {
    const struct {
        float distance;
        int32_t button;
    } cases[] = {{21.5f, R::kButtonLunge}, {11.0f, R::kButtonBite}, {7.0f, R::kButtonSnap},
                 {5.0f, R::kButtonNip},    {3.0f, R::kButtonChomp}, {15.0f, -1}};
    for (const auto& c : cases) {
        CMaraisreq& m = maraisreq();
        TestVictim& her = hero({32.0f, 0.0f, 10.0f + c.distance});
        m.aggression = 1.0f;
        m.goal = kGoalAttack;
        m.victimInfo.victim = &her;
        m.victimInfo.sightState = 1;
        // The distance is set by hand because the triggers read it from the victim record; the
        // hero is placed to agree with it.
        m.victimInfo.distance = c.distance;
        m.destination = m.position;
        m.attackTriggers();
        // Goes through all five buttons, so a second one pressed along with the right one fails as
        // well.
        for (const int32_t button : {R::kButtonLunge, R::kButtonBite, R::kButtonSnap, R::kButtonNip, R::kButtonChomp}) {
            EXPECT_EQ(m.controls.buttons[button].state != 0, button == c.button) << c.distance << " " << button;
        }
    }
}

TEST_F(MaraisreqTest, AtExactlyTwentyTwoChaseAndCloseCombatAlternate) {
    CMaraisreq& m = maraisreq();
    TestVictim& her = hero({32.0f, 0.0f, 32.0f});
    m.victimInfo.victim = &her;
    m.victimInfo.sightState = 1;
    // Far from running out, so the victim and distance set by hand are not replaced by a new scan.
    m.victimScanTimer = 100.0f;
    m.guardDistance = 0.0f;
    m.victimInfo.distance = 22.0f;
    m.goal = kGoalChase;
    // decideAiState returns the next goal and leaves storing it to the caller. At 22 the chase is
    // close enough to attack and the attack far enough to chase, so the goal flips on each call.
    m.goal = m.decideAiState(kFrame);
    EXPECT_EQ(m.goal, kGoalAttack);
    m.goal = m.decideAiState(kFrame);
    EXPECT_EQ(m.goal, kGoalChase);
    // Losing the victim in mid-chase is survivable: the goal falls back to relaxed and a console
    // line reports it.
    m.victimInfo.victim = nullptr;
    m.goal = m.decideAiState(kFrame);
    EXPECT_EQ(m.goal, kGoalRelaxed);
    EXPECT_NE(consoleText().find("Marai is chasing, but he's got no victimInfo.victim!"), std::string::npos);
}

TEST_F(MaraisreqTest, OnlyTheLargeVariantLeapsAndThenWaits) {
    for (const bool big : {false, true}) {
        CMaraisreq& m = maraisreq({32.0f, 0.0f, 5.0f}, 0.0f, big);
        TestVictim& her = hero({32.0f, 0.0f, 35.0f});
        m.victimInfo.victim = &her;
        m.victimInfo.sightState = 1;
        m.victimInfo.distance = 30.0f;
        // moveMode() gives a reference, so it is set by assignment. A leap starts from mode 2 and
        // moves it to 3; the distance of 30 is beyond leapDistance, which is 21.
        m.moveMode() = 2;
        EXPECT_EQ(m.tryLeap(), big);
        if (big) {
            EXPECT_EQ(m.moveMode(), 3);
            EXPECT_NE(m.controls.buttons[R::kButtonLeap].state, 0);
            EXPECT_GE(m.leapTimer, 2.0f);
            EXPECT_LE(m.leapTimer, 3.0f);
            EXPECT_FLOAT_EQ(m.destination.y, 2.0f);
            // Put back to 2 so that the timer, drawn between 2 and 3 s, is the one thing left that
            // can refuse the second leap.
            m.moveMode() = 2;
            EXPECT_FALSE(m.tryLeap()) << "not again before its timer runs out";
        }
    }
}

TEST_F(MaraisreqTest, AStrikeHitsOncePerSwing) {
    CMaraisreq& m = maraisreq();
    TestVictim& her = hero({32.0f, 0.0f, 13.5f});
    // A swing is known by its serial: both strikes below share this one, so the second adds no
    // blow. A new swing needs a new serial or it would never hurt.
    m.attackSerial = newDamageSerial();
    EXPECT_TRUE(m.strike(R::kStateChomp));
    m.strike(R::kStateChomp);
    ASSERT_EQ(her.blows.size(), 1u) << "one blow per swing";
    EXPECT_GE(her.blows[0].amount, 75.0f);
    EXPECT_LE(her.blows[0].amount, 95.0f);
    // A strike that lands also starts a pause of at least a second and sends the creature back to
    // standing.
    EXPECT_GE(m.attackTimer, 1.0f);
    EXPECT_EQ(m.desiredState, R::kStateStand);
}

}  // namespace
