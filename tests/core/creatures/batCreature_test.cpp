// The bat: registration, death states, its block at every version, wounds and hit reactions.
#include "tests/core/creatures/BatFixture.h"
#include "ActorSaveText.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/characters/harpoonRequest.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/batwriter.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using B = CBatCreature;
constexpr float kFrame = 1.0f / 30.0f;

// ---------------------------------------------------------------------------------------------
// Blocks

missionwriter::CBlock batBlockLines(const int32_t version, const missionwriter::SBatProps& props) {
    // The enemy's lines go first and the bat's own lines for the given version follow, so the
    // block holds both levels of the class.
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    missionwriter::batProps(lines, version, props);
    return lines;
}

void loadBat(CBatCreature& bat, const std::string& text, const int32_t version) {
    // The reset comes before the version is set, because it would otherwise wipe the value that
    // load goes by. The version is static, so without these two lines a load would use whatever an
    // earlier one had left.
    resetLoadedVersions();
    CBatCreature::loadedVersion = version;
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    CBraskActor::load(&bat, in);
}

// A character of any class name, for the disposition chain.
class Named : public CCharacter {
public:
    // The record is kept by address and not copied, so it must outlive the character. In the
    // disposition test it is declared first and is therefore destroyed last.
    explicit Named(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

class BatCreatureTest : public BatFixture {
protected:
    void TearDown() override {
        // The loaded versions are shared by all bats, so they are reset here to keep one test's
        // old version out of the next.
        resetLoadedVersions();
        BatFixture::TearDown();
    }
    // A blow from a source at the point (world), on the class part (-1 none).
    static SDamageInfo blow(const CBatCreature& b, const int32_t part, const float amount = 10.0f) {
        SDamageInfo d;
        d.amount = amount;
        // Tests name parts by class number, while a blow carries the model's part index. partIndex
        // translates between them, and -1 passes through as no part.
        d.hitPart = part >= 0 ? b.partIndex[part] : -1;
        d.direction = CVector{0.0f, 5.0f, 0.0f};
        d.hitPoint = CVector{0.0f, 2.0f, 1.0f};
        return d;
    }
};

// ---------------------------------------------------------------------------------------------
// Class, set-up and queries

TEST_F(BatCreatureTest, RegistersAsAnEnemyAndSetsUpOnItsModel) {
    const SActorType* const type = findActorType("CBatCreature");
    ASSERT_EQ(type, &CBatCreature::actorType);
    EXPECT_EQ(type->parent, &CEnemy::actorType);
    EXPECT_EQ(type->currentVersion, 6);
    // This bat is created by name and not set up, so its part indices are still -1. The bat from
    // bat() below has been through set-up, which is what fills them in.
    CBraskActor* const made = createActorByClassName("CBatCreature");
    CBatCreature* const fresh = castActor<CBatCreature>(made);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->motion.getModelName(), "bigbat.dfm");
    EXPECT_FLOAT_EQ(fresh->radius, 1.5f);
    EXPECT_EQ(fresh->attackSound, 0);
    for (int32_t part = 0; part < B::kPartCount; ++part) {
        EXPECT_EQ(fresh->partIndex[part], -1) << part;
    }
    // A bat made by class name is not in the fixture's care and has to be destroyed here.
    destroyActor(made);

    CBatCreature& b = bat();
    EXPECT_EQ(b.pathRequest.getCellMask(), 0x48);
    EXPECT_EQ(b.headBone, b.classBone[B::kBoneHead]);
    EXPECT_EQ(b.headPart, b.partIndex[B::kPartHead1]);
    EXPECT_TRUE(missingParts(b).empty());
    EXPECT_EQ(b.woundLevel(), 0);
    // Set-up derives the starting morale from the two persona values instead of keeping a fixed
    // number.
    EXPECT_FLOAT_EQ(b.morale, b.courage + b.loyalty);
    // The finger hangs from the hand in the part tree, which is why severing the hand also takes
    // the finger.
    EXPECT_EQ(b.partParent[b.partIndex[B::kPartRFinger]], b.partIndex[B::kPartRHand]);
    CVector points[kMaxCreatureTargetPoints];
    EXPECT_EQ(b.getTargetPoints(points), 0) << "the bat offers no aim points";
}

TEST_F(BatCreatureTest, DeathStateAndMoveModeFollowTheMotionState) {
    CBatCreature& b = bat();
    struct Row {
        int32_t state;
        int32_t death;
        int32_t moveMode;  // -1 unchanged
    };
    // Death state 1 is dying, as in 22, 26 and 27; 2 is dead, as in 28 and 32. Move mode 2 is the
    // ground and 3 the air. States 22 and 36 leave the mode as it was.
    const Row rows[] = {{0, 0, 2},  {5, 0, 2},   {9, 0, 3},  {12, 0, 2}, {16, 0, 3}, {17, 0, 2}, {21, 0, 3},
                        {22, 1, -1}, {26, 1, 3}, {27, 1, 3}, {28, 2, 2}, {32, 2, 2}, {36, 0, -1}, {45, 0, 3}};
    for (const Row& r : rows) {
        putInState(b, r.state);
        EXPECT_EQ(b.deathState(), r.death) << r.state;
        // No row expects 7, so it serves as a marker: if it is still there after the call, the
        // state left the mode alone.
        b.moveMode() = 7;
        b.aiInControl = 0;
        b.thinkByMotionState(kFrame);
        EXPECT_EQ(b.moveMode(), r.moveMode < 0 ? 7 : r.moveMode) << r.state;
    }
}

TEST_F(BatCreatureTest, DispositionIsTheFirstMatchOfTheChain) {
    CBatCreature& b = bat();
    struct Row {
        const char* className;
        int32_t score;
        int32_t asAttacker;
    };
    // Being the last attacker changes three rows: another bat falls from 100 to -50, and CHedrox
    // and CVampire fall from 100 to -25. The other scores stay the same, and a name the chain does
    // not know scores 0.
    const Row rows[] = {{"CBatCreature", 100, -50}, {"CBeliar", -40, -40},     {"CButcheress", 0, 0},
                        {"CDaemite", -25, -25},     {"CDaemWar", -25, -25},     {"CGemini", -60, -60},
                        {"CHedrox", 100, -25},      {"CHeinrich", -60, -60},    {"CMainCharacter", -90, -90},
                        {"CMaraisreq", -50, -50},   {"CMech", -10, -10},        {"CMentor", -70, -70},
                        {"CMutate", 0, 0},          {"CQueen", 0, 0},           {"CSoldier", -80, -80},
                        {"CStalker", 0, 0},         {"CVampire", 100, -25},     {"CSomethingElse", 0, 0}};
    for (const Row& r : rows) {
        // The record has the row's class name but stands for no real class, so the name alone has
        // to decide the score.
        const SActorType type = unregisteredTypeRecord(r.className, &CEnemy::actorType);
        Named other(type);
        b.lastAttacker = nullptr;
        EXPECT_EQ(b.dispositionToward(&other), r.score) << r.className;
        b.lastAttacker = &other;
        EXPECT_EQ(b.dispositionToward(&other), r.asAttacker) << r.className;
    }
    // The last character tested was local to the loop, so the bat must not keep a pointer to it.
    b.lastAttacker = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(BatCreatureTest, EachVersionReadsItsKeysAndSavesOnlyTheCurrentOnes) {
    // The values are chosen to differ from the defaults, such as speed 1.75 against 1.0 and
    // courage 0.8 against 0.5. A key that was read can then be told from one that was skipped.
    missionwriter::SBatProps props;
    props.speed = 1.75f;
    props.persona[2] = 0.8f;  // courage
    props.mind[1] = 0.9f;     // aggression
    props.postModeFlag = 1;
    props.postModeCond = "isNight";
    props.currentPatrolPointIndex = 2;
    // A pattern of 256 characters must still load; the test of bad blocks uses 300, which is
    // refused.
    props.roostNamePattern = std::string(256, 'r');
    props.namePatterns[0] = std::string(256, 'f');
    props.motionLine = "\"state07\",3";
    std::string savedAt6;
    for (int32_t version = 1; version <= 6; ++version) {
        SCOPED_TRACE(version);
        CBatCreature b;
        loadBat(b, missionwriter::actorBlock("CBatCreature", "Bat", batBlockLines(version, props)), version);
        // Versions 3 and 4 take the persona and the post-mode keys from the bat's own lines. Speed
        // is taken from them up to version 4. In the other versions the bat keeps the values of
        // the default enemy lines.
        const bool persona = version == 3 || version == 4;
        EXPECT_FLOAT_EQ(b.speed, version < 5 ? 1.75f : 1.0f);
        EXPECT_FLOAT_EQ(b.courage, persona ? 0.8f : 0.5f);
        EXPECT_FLOAT_EQ(b.aggression, persona ? 0.9f : 0.5f);
        EXPECT_EQ(b.postModeFlag, persona ? 1 : 0);
        EXPECT_STREQ(b.postModeCond, persona ? "isNight" : "none");
        EXPECT_EQ(b.currentPatrolPointIndex, persona ? 2 : -1);
        EXPECT_STREQ(b.motion.motionName, "state07");

        const std::string saved = saveText(b);
        // The patterns are accepted when reading older blocks but are not written back.
        for (const char* dropped : {"roostNamePattern", "fleeNamePattern", "escapeNamePattern", "evadeNamePattern"}) {
            EXPECT_EQ(countOf(saved, dropped), 0) << dropped;
        }
        for (const char* moved : {"courage", "aggression", "postModeFlag", "currentPatrolPointIndex"}) {
            EXPECT_EQ(countOf(saved, moved), 1) << moved << ": the enemy's own line only";
        }
        EXPECT_EQ(countOf(saved, "modelName"), 1);
        EXPECT_EQ(countOf(saved, "motion state"), 1);

        CBatCreature again;
        // Whatever version the block came from, the save is in the current format, so it is read
        // back as kVersion. Saving again must give the same text, which catches a key that is
        // written but not read.
        loadBat(again, saved, B::kVersion);
        EXPECT_EQ(saveText(again), saved) << "the save reloads to the same values";
        // Version 3 is the one kept because it reads both the persona keys and the speed, so its
        // save has to carry values from both groups.
        if (version == 3) {
            savedAt6 = saved;
        }
    }
    // The version-3 block saved at version 6 is the block a version-6 bat with those values writes.
    CBatCreature current;
    // The values first read from the bat's old keys now come back through the current format, so
    // none was lost in the conversion.
    loadBat(current, savedAt6, B::kVersion);
    EXPECT_FLOAT_EQ(current.courage, 0.8f);
    EXPECT_FLOAT_EQ(current.speed, 1.75f);
    EXPECT_STREQ(current.postModeCond, "isNight");
}

TEST_F(BatCreatureTest, BadBlocks) {
    // Negative persona values become 0.
    missionwriter::SBatProps props;
    props.persona[2] = -1.0f;
    props.persona[3] = -2.0f;
    CBatCreature b;
    // Version 4 is used because it reads the persona keys; from version 5 on, the negative values
    // would not reach the bat.
    loadBat(b, missionwriter::actorBlock("CBatCreature", "Bat", batBlockLines(4, props)), 4);
    EXPECT_FLOAT_EQ(b.courage, 0.0f);
    EXPECT_FLOAT_EQ(b.loyalty, 0.0f);

    struct Case {
        const char* what;
        int32_t version;
        missionwriter::SBatProps props;
        const char* message;
    };
    // Each pattern is tested at a version that reads it: the roost pattern at 2 and the evade
    // pattern at 3.
    Case cases[] = {{"roost pattern", 2, {}, "roostNamePattern"}, {"evade pattern", 3, {}, "evadeNamePattern"}};
    cases[0].props.roostNamePattern = std::string(300, 'r');
    cases[1].props.namePatterns[2] = std::string(300, 'e');
    for (const Case& k : cases) {
        const std::string text = missionwriter::actorBlock("CBatCreature", "Bat", batBlockLines(k.version, k.props));
        // The load ends the process, so it runs as a death test in a child process and the other
        // tests go on. The message must name the key, which shows that the refusal came from the
        // intended string.
        EXPECT_EXIT(
            {
                CBatCreature t;
                loadBat(t, text, k.version);
            },
            ExitedWithCode(1), HasSubstr(k.message))
            << k.what << ": an over-long string is refused, not overrun";
    }

    // 7 is one above the current version 6, the first that must be refused.
    expectNewerClassVersionRefused("CBatCreature", 7);
}

// ---------------------------------------------------------------------------------------------
// Wounds

TEST_F(BatCreatureTest, MissingPartsWoundAndBleed) {
    struct Case {
        const char* what;
        int32_t part;
        float hitPoints;
        int32_t woundLevel;
        float expectedHitPoints;  // after the second frame; 0 when it died
        bool dies;
    };
    // The bleeding loss is 0.99 of the hit points per second. From 200 that is 198 a second, or
    // 6.6 in one frame, which leaves 193.4. The weak bat loses 10 at once from its 5, so it stops
    // at 0 and dies. A cut head kills even at full strength.
    const Case cases[] = {
        {"tail, weak: 10 at once", B::kPartTail, 5.0f, 3, 0.0f, true},
        {"tail, strong: 0.99 of them per second", B::kPartTail, 200.0f, 3, 200.0f - 198.0f * kFrame, false},
        {"wing forearm: crippled, bleeding", B::kPartL4ArmWing, 200.0f, 1, 200.0f - 198.0f * kFrame, false},
        {"head cut", B::kPartHead2, 200.0f, 4, 0.0f, true},
        {"nothing", -1, 200.0f, 0, 200.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CBatCreature& b = bat();
        // Getting up: a state whose AI does nothing.
        putInState(b, B::kStateGetUp);
        b.hitPoints = k.hitPoints;
        if (k.part >= 0) {
            cut(b, k.part);
        }
        // The first frame finds the missing part and sets the wound level; the second is the first
        // to take hit points for it. The two frames are checked separately to hold that order.
        b.process(kFrame);
        EXPECT_EQ(b.woundLevel(), k.woundLevel);
        EXPECT_FLOAT_EQ(b.hitPoints, k.hitPoints) << "the wound counts from the next frame";
        b.process(kFrame);
        EXPECT_NEAR(b.hitPoints, k.expectedHitPoints, 1e-3f);
        // States 22 to 25 are the deaths on the ground. The comparison works both ways: a bat that
        // should live must not have asked for one of them.
        EXPECT_EQ(b.motion.desiredState >= 22 && b.motion.desiredState <= 25, k.dies) << b.motion.desiredState;
    }
}

TEST_F(BatCreatureTest, AHeadStumpSpraysWhileTheBatIsNotDead) {
    CBatCreature& b = bat();
    putInState(b, B::kStateGetUp);
    cut(b, B::kPartHead1);
    // The second head part is switched off by hand, so both are gone and just the stump is left.
    b.motion.setPartStatus(b.partIndex[B::kPartHead2], 0);
    b.process(kFrame);
    EXPECT_GT(gore.sprays, 0);
    const int32_t sprays = gore.sprays;
    // State 28 counts as dead. poolMe is set as well, so the dead-body step regards the pool as
    // already made and adds no blood of its own.
    putInState(b, 28);
    b.poolMe = 1;
    b.process(kFrame);
    EXPECT_EQ(gore.sprays, sprays) << "dead: no more blood from the stump";
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST_F(BatCreatureTest, WhatABlowSevers) {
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
        bool cutFlag;
    };
    // The lists of lost parts are compared element by element, so they must be in the order
    // missingParts returns. In the rows with the switch on and a chance of 0, the head comes off
    // but the torso does not, so the switch overrides the chance but not the parts that must stay.
    const Case cases[] = {
        {"blade on the hand takes fingers and hand wings too", B::kPartRHand, 103, 0, 1.0f, 1, 0, 0,
         {B::kPartRFinger, B::kPartRHand, B::kPartRFingerWing, B::kPartRHandWing}, false},
        {"blade on the chest only cuts", B::kPartTorso1, 103, 0, 1.0f, 1, 0, 0, {}, true},
        {"a slash on the belly only cuts", B::kPartTorso2, 115, 0, 1.0f, 1, 0, 0, {}, true},
        {"code 13 takes a finger", B::kPartLFinger, 100, 13, 1.0f, 1, 0, 0, {B::kPartLFinger, B::kPartLFingerWing},
         false},
        {"code 13 leaves a hand", B::kPartLHand, 100, 13, 1.0f, 1, 0, 0, {}, false},
        {"code 12 takes a wing forearm", B::kPartR4ArmWing, 100, 12, 1.0f, 1, 0, 0, {B::kPartR4ArmWing}, false},
        {"code 12 leaves an upper arm", B::kPartRArm, 100, 12, 1.0f, 1, 0, 0, {}, false},
        {"code 11 takes the tail", B::kPartTail, 100, 11, 1.0f, 1, 0, 0, {B::kPartTail}, false},
        {"code 11 leaves the waist", B::kPartWaist, 100, 11, 1.0f, 1, 0, 0, {}, false},
        {"code 5 stops a blade", B::kPartRHand, 103, 5, 1.0f, 1, 0, 0, {}, true},
        {"blood off: nothing comes off", B::kPartRHand, 103, 0, 1.0f, 0, 0, 0, {}, true},
        {"blood off beats the switch", B::kPartRShin, 100, 0, 1.0f, 0, 1, 0, {}, false},
        {"invulnerable", B::kPartRHand, 103, 0, 1.0f, 1, 0, 1, {}, true},
        {"the switch cuts the head off", B::kPartHead1, 100, 0, 0.0f, 1, 1, 0, {B::kPartHead1, B::kPartHead2},
         false},
        {"the switch never cuts the torso", B::kPartTorso1, 100, 0, 0.0f, 1, 1, 0, {}, false},
        {"a plain blow", B::kPartRShin, 100, 0, 1.0f, 1, 0, 0, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The pool of flying parts is shared by all rows and is emptied first, so that usedCount
        // can be compared with exactly 0 or 1.
        resetBodyParts();
        gGame->bloodFlag = k.bloodFlag;
        gGame->gratuitousDismemberment = k.gratuitous;
        CBatCreature& b = bat();
        b.invulnerableFlag = k.invulnerable;
        // takeDamage writes its results back into the blow. The checks below read severed,
        // bloodFactor and cutFlag from this same object, so it must not be passed as a temporary.
        SDamageInfo d = blow(b, k.part);
        d.damageType = k.type;
        d.damageCode = k.code;
        d.severChance = k.chance;
        // The sound log runs on from row to row, so the count before the blow is subtracted
        // afterwards.
        const int32_t limbSounds = playedCount("limb");
        b.takeDamage(d);
        EXPECT_EQ(missingParts(b), k.gone);
        const bool severed = !k.gone.empty();
        EXPECT_EQ(d.severed != 0, severed);
        EXPECT_FLOAT_EQ(d.bloodFactor, severed ? 10.0f : 1.0f);
        EXPECT_EQ(d.cutFlag != 0, k.cutFlag);
        // A cut makes one flying piece and one sound however many parts go with it: the hand row
        // loses four parts but uses one pool entry.
        EXPECT_EQ(gBodyPartPool.usedCount, severed ? 1 : 0);
        EXPECT_EQ(playedCount("limb") - limbSounds, severed ? 1 : 0);
    }
}

TEST_F(BatCreatureTest, ABurstLeavesNoPartShown) {
    for (const int32_t code : {10, 0}) {
        SCOPED_TRACE(code);
        resetBodyParts();
        CBatCreature& b = bat();
        // A burst can be reached in two ways: by code 10 on a named part, or by damage type 111
        // with no part at all. Both must end the same.
        SDamageInfo d = blow(b, code == 10 ? B::kPartRShin : -1);
        d.damageType = code == 10 ? 100 : 111;
        d.damageCode = code;
        d.severChance = 0.1f;
        b.takeDamage(d);
        EXPECT_EQ(missingParts(b).size(), static_cast<size_t>(B::kPartCount));
        // The head and one piece of each limb fly.
        EXPECT_EQ(gBodyPartPool.usedCount, 5);
        EXPECT_NE(d.severed, 0);
    }
}

TEST_F(BatCreatureTest, ARepeatedSerialDealsNothing) {
    CBatCreature& b = bat();
    SDamageInfo first = blow(b, B::kPartTorso1, 20.0f);
    b.takeDamage(first);
    EXPECT_FLOAT_EQ(first.dealtAmount, 20.0f);
    EXPECT_FLOAT_EQ(b.hitPoints, 80.0f);
    // The first blow has already asked for a hit reaction. The state and the request are cleared,
    // so a -1 at the end proves that the second blow asked for nothing.
    putInState(b, 0);
    b.motion.desiredState = -1;
    // The copy is taken after the first blow, so it has the same serial and the bat recognises it
    // as already dealt.
    SDamageInfo again = first;
    // The 7 is a leftover that must be overwritten; a repeated blow has to report 0 and not keep
    // an old amount.
    again.dealtAmount = 7.0f;
    b.takeDamage(again);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(b.hitPoints, 80.0f);
    EXPECT_EQ(b.motion.desiredState, -1) << "no hit reaction";
}

TEST_F(BatCreatureTest, HitReactionsAndDeathsBySideAndPlace) {
    struct Case {
        const char* what;
        CVector source;  // in the bat's frame; the bat faces +z
        bool air;
        bool harpooned;
        float hitPoints;
        int32_t state;
    };
    // The side decides the reaction on the ground: 18 in front, 17 behind, 19 and 20 at the sides,
    // even with the source slightly ahead at z 0.5. In the air the side does not matter: 21 when
    // hurt and 26 when killed.
    const Case cases[] = {
        {"front", {0, 0, 5}, false, false, 100, 18},
        {"behind", {0, 0, -5}, false, false, 100, 17},
        {"negative side", {-5, 0, 0.5f}, false, false, 100, 19},
        {"positive side", {5, 0, 0.5f}, false, false, 100, 20},
        {"in the air", {0, 0, 5}, true, false, 100, 21},
        {"struck from behind in the air", {0, 0, -5}, true, false, 100, 21},
        {"lethal, from the front", {0, 0, 5}, false, false, 5, 23},
        {"lethal, negative side", {-5, 0, 0}, false, false, 5, 24},
        {"lethal in the air falls", {0, 0, 5}, true, false, 5, 26},
        {"lethal on the harpoon only hurts", {0, 0, -5}, false, true, 5, 17},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The bat is turned by a quarter, so its own axes differ from the world's. A side worked
        // out from world coordinates would give the wrong state.
        CBatCreature& b = bat(CVector{32.0f, 0.0f, 10.0f}, kPi / 2.0f);
        if (k.air) {
            takeToTheAir(b);
        }
        if (k.harpooned) {
            // In the harpoon states a lethal blow gives a hit reaction and not a death, so state
            // 17 is expected although the hit points run out.
            putInState(b, 37);
        }
        b.hitPoints = k.hitPoints;
        CVector at;
        b.localToWorld(at, k.source);
        TestWalker& source = prey(at);
        SDamageInfo d = blow(b, -1, 10.0f);
        // The blow's direction is the same in every row, so the position of the source is what
        // decides the side.
        d.source = &source;
        b.takeDamage(d);
        EXPECT_EQ(b.desiredState, k.state);
        EXPECT_EQ(b.motion.desiredState, k.state);
        EXPECT_EQ(playedCount("batcreature-die"), k.state >= 22 && k.state <= 26 ? 1 : 0);
        // The log is cleared for the next row, so its death cry is counted from zero.
        sounds.played.clear();
        // A lethal blow stops at 0, so 5 less 10 gives 0. On the harpoon the value goes below
        // zero, to -5. A blow that does not kill simply takes its 10 and leaves 90.
        EXPECT_FLOAT_EQ(b.hitPoints, k.hitPoints <= 10.0f ? (k.harpooned ? k.hitPoints - 10.0f : 0.0f)
                                                           : k.hitPoints - 10.0f);
    }
}

// The ratio of the blow to the hit points left.
TEST_F(BatCreatureTest, MoraleFallsByTheBlowOverTheHitPointsLeftAndIsNeverNaN) {
    struct Case {
        float hitPoints;
        float amount;
        float morale;
    };
    // The blow is divided by what is left after it. From 20, a blow of 4 leaves 16, and 4/16 takes
    // 0.25 from the morale of 1; from 10, a blow of 5 leaves 5 and takes the whole 1. Where
    // nothing or less than nothing is left, there is no division and the morale stays at 1.
    const Case cases[] = {{10.0f, 5.0f, 0.0f}, {20.0f, 4.0f, 0.75f}, {10.0f, 10.0f, 1.0f},
                          {0.0f, 0.0f, 1.0f},   {-5.0f, 2.0f, 1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hitPoints);
        CBatCreature& b = bat();
        // On the harpoon the bat survives having no hit points, so the rows that end at or below
        // zero can be tested without a death coming in between.
        putInState(b, 37);
        b.morale = 1.0f;
        b.hitPoints = k.hitPoints;
        SDamageInfo d = blow(b, -1, k.amount);
        b.takeDamage(d);
        EXPECT_FALSE(std::isnan(b.morale));
        EXPECT_FLOAT_EQ(b.morale, k.morale);
    }
}

// ---------------------------------------------------------------------------------------------
// The harpoon

class BatHarpoonTest : public BatCreatureTest {
protected:
    // Runs one step of the exchange: the request is packed into the feed, the bat answers in the
    // same feed, and the answer is unpacked. io is taken by value, so the caller's request is
    // unchanged and can be used for the next step.
    SHarpoonExchange ask(CBatCreature& b, const int32_t step, SHarpoonExchange io = {}, uint8_t* handled = nullptr) {
        SFeedInfo feed;
        // heroine starts as null, so a test has to set it before its first call.
        feed.requester = heroine;
        feed.kind = step;
        writeHarpoonExchange(feed, io);
        b.harpoonMe(feed);
        if (handled != nullptr) {
            *handled = feed.handled;
        }
        return readHarpoonExchange(feed);
    }
    TestWalker* heroine = nullptr;
};

TEST_F(BatHarpoonTest, TheQueryAnswersThePointAndSixValuesWhileTheBellyIsOn) {
    CBatCreature& b = bat();
    heroine = &prey(CVector{32.0f, 0.0f, 20.0f});
    uint8_t handled = 0;
    const SHarpoonExchange answer = ask(b, 0, {}, &handled);
    EXPECT_EQ(handled, 1);
    const CVector spine = b.getBoneWorldPos(b.classBone[B::kBoneSpine2]);
    // The point follows the current pose, so it is compared with the spine bone's world position
    // and not with a fixed number.
    EXPECT_FLOAT_EQ(answer.point.y, spine.y);
    EXPECT_TRUE(answer.hasPoint());
    const float expected[6] = {-2.901f, -2.436f, -1.673f, -1.36769f, -1.61115f, -0.30418f};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(answer.harpoonParams[i], expected[i]) << i;
    }
    // With this part gone there is nothing to hook. The query then comes back unhandled, and the 1
    // left from the first call must turn to 0.
    cut(b, B::kPartTorso2);
    ask(b, 0, {}, &handled);
    EXPECT_EQ(handled, 0);
}

TEST_F(BatHarpoonTest, StepsChooseTheMotionBySideAndPlace) {
    struct Case {
        const char* what;
        bool front;
        bool air;
        int32_t hooked;
        int32_t reeled;
        int32_t struck;  // -1: no struck motion
        int32_t released;
    };
    // The side is stored when the bat is hooked and decides the later motions. From behind in the
    // air there is no struck motion, so -1 is expected. Release depends on the place alone: 3 on
    // the ground and 21 in the air.
    const Case cases[] = {
        {"ground, facing her", true, false, 36, 40, 42, 3},
        {"ground, from behind", false, false, 37, 39, 41, 3},
        {"air, facing her", true, true, 43, 48, 42, 21},
        {"air, from behind", false, true, 45, 47, -1, 21},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CBatCreature& b = bat(CVector{32.0f, k.air ? 10.0f : 0.0f, 10.0f});
        // The bat stands at z 10 and faces +z, so a heroine at 20 is in front of it and one at 2
        // is behind.
        heroine = &prey(CVector{32.0f, 0.0f, k.front ? 20.0f : 2.0f});
        if (k.air) {
            takeToTheAir(b);
            // The bat is given some speed first, so the zero length checked after the hook shows
            // that the hook stopped it.
            b.velocity = CVector{0.0f, 3.0f, 5.0f};
        }
        SHarpoonExchange io;
        io.angles = CVector{0.0f, 0.5f, 0.0f};
        ask(b, 1, io);
        EXPECT_EQ(b.harpoonSide, k.front ? 1 : 0);
        EXPECT_EQ(b.motion.desiredState, k.hooked);
        EXPECT_FLOAT_EQ(b.angles.y, 0.5f) << "turned to the request's yaw";
        if (k.air) {
            EXPECT_FLOAT_EQ(b.velocity.length(), 0.0f);
        }
        // A step only asks for a motion. The bat is put into that state by hand, because the next
        // step starts from the state it is in.
        putInState(b, k.hooked);

        const CVector before = b.position;
        // The bat is now turned by 0.5. Had the pull been applied along its own axes, x would have
        // changed by about 0.88, which is outside the tolerance of 0.05.
        io.pull = CVector{1.0f, 0.0f, 0.0f};
        ask(b, 2, io);
        EXPECT_EQ(b.motion.desiredState, k.reeled);
        EXPECT_NEAR(b.position.x - before.x, 1.0f, 0.05f) << "pulled along the world axis";
        putInState(b, k.reeled);

        // The request left by the reeling step is cleared; otherwise the row without a struck
        // motion would see the old state and not -1.
        b.motion.desiredState = -1;
        ask(b, 4);
        EXPECT_EQ(b.motion.desiredState, k.struck);

        ask(b, 5);
        EXPECT_EQ(b.motion.desiredState, k.released);
        EXPECT_FLOAT_EQ(b.angles.x, 0.0f);
    }
}

TEST_F(BatHarpoonTest, AHitPartTearsOffOrTheBatTakesTheBlow) {
    struct Case {
        const char* what;
        int32_t part;
        float hitPoints;
        bool torn;
        float hitPointsAfter;
    };
    // The blow is worth 65: 100 becomes 35 and 60 becomes -5. When the part tears off, the blow is
    // not taken as well, so the weak bat keeps its 60.
    const Case cases[] = {
        {"weak bat loses the hand", B::kPartLHand, 60.0f, true, 60.0f},
        {"the waist holds", B::kPartWaist, 60.0f, false, -5.0f},
        {"no part", -1, 100.0f, false, 35.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        resetBodyParts();
        CBatCreature& b = bat();
        // In this harpoon state the bat can fall to -5 and still react as if merely hurt, which
        // the second row relies on.
        putInState(b, 36);
        heroine = &prey(CVector{32.0f, 0.0f, 20.0f});
        gHeroes[0] = heroine;
        b.hitPoints = k.hitPoints;
        SHarpoonExchange io;
        io.part = k.part >= 0 ? b.partIndex[k.part] : -1;
        // It starts at 1, so the 0 checked below must have been copied from the feed.
        uint8_t handled = 1;
        const SHarpoonExchange answer = ask(b, 6, io, &handled);
        EXPECT_EQ(handled, 0) << "not taken for a latch";
        EXPECT_EQ(answer.severedPart != nullptr, k.torn);
        if (k.part >= 0) {
            EXPECT_EQ(b.hasPart(k.part), !k.torn);
        }
        EXPECT_FLOAT_EQ(b.hitPoints, k.hitPointsAfter);
        if (!k.torn) {
            // States 17 to 20 are the four ground reactions; the deaths start at 22.
            EXPECT_GE(b.motion.desiredState, 17) << "a hit reaction, not a death, on the harpoon";
            EXPECT_LE(b.motion.desiredState, 20);
        }
        // The global entry is cleared so that it does not keep pointing at this row's heroine.
        gHeroes[0] = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The dead body

TEST_F(BatCreatureTest, ADeadBatMakesOnePoolThenStopsOnTheGround) {
    CBatCreature& b = bat();
    putInState(b, 29);
    // Three frames are run for one pool: poolMe is set when it is made and holds back a second one
    // on the later frames.
    for (int32_t frame = 0; frame < 3; ++frame) {
        b.process(kFrame);
    }
    ASSERT_EQ(gore.pools.size(), 1u);
    EXPECT_EQ(gore.poolTypes[0], 1);
    EXPECT_EQ(b.poolMe, 1);
    EXPECT_NEAR(gore.pools[0].x, b.position.x, 0.01f);
    const CVector lying = b.position;
    // A body that has come to rest must not sink, so one more frame leaves its height unchanged.
    b.process(kFrame);
    EXPECT_FLOAT_EQ(b.position.y, lying.y);

    // A pooled body still in the air falls until it lands.
    CBatCreature& high = bat(CVector{20.0f, 12.0f, 10.0f});
    putInState(high, 29);
    // The flag is set by hand, so the pool counts as made and falling is the part of the dead-body
    // step being tested.
    high.poolMe = 1;
    for (int32_t frame = 0; frame < 5; ++frame) {
        high.process(kFrame);
    }
    EXPECT_LT(high.position.y, 12.0f);
    // Both bats write to the same recorder, so the one pool counted here is still the first bat's.
    EXPECT_EQ(gore.pools.size(), 1u) << "a pooled body makes no second pool";
}

TEST_F(BatCreatureTest, ABatRemovedFromTheMissionIsDead) {
    CBatCreature& b = bat();
    // These statuses outrank the motion state, which alone would not count as dead. Setting the
    // status back to live gives 0 again, so the answer is worked out afresh and not stored.
    for (const int32_t status : {CREATE_DORMANT, CREATE_DESTROYED}) {
        b.createStatus = status;
        EXPECT_EQ(b.deathState(), 2);
    }
    b.createStatus = CREATE_LIVE;
    EXPECT_EQ(b.deathState(), 0);
}

}  // namespace
