// The vampire's defaults, kind by model, dispositions, target points, set-up, jewellery, hands.
#include "VampireFixture.h"
#include "NewerClassVersion.h"
#include "TestActors.h"
#include "TestSounds.h"
#include "tests/core/creatures/RigFatal.h"
#include "core/actors/actorProperty.h"
#include "core/anim/motion.h"
#include "core/anim/skeleton.h"
#include "core/creatures/vampire/vampire.h"
#include "support/COutStreamMemory.h"
#include "support/CInStreamMemory.h"
#include "support/random.h"
#include "tools/creatures/vampirerig.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/vampirewriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace {

using V = CVampire;
using testing::HasSubstr;
using testing::Not;

// An enemy under a game class's name, for the disposition table.
class NamedActor : public CEnemy {
public:
    // Keeps only the pointer, so the record must outlive the actor. The disposition test meets
    // this by declaring its stand-alone record in the same loop pass, ahead of the actor.
    explicit NamedActor(const SActorType* record) : record(record) {}
    // Hands back the record passed in, so a plain enemy object is judged as whichever class the
    // record names.
    const SActorType* getActorType() const override { return record; }
    const SActorType* record;
};

// ---------------------------------------------------------------------------------------------
// Construction and queries

TEST_F(VampireTest, ConstructionGivesTheClassDefaults) {
    // The persona fields are only bounded by a range, and a single object could land inside it by
    // chance, so ten fresh ones are checked.
    for (int32_t i = 0; i < 10; ++i) {
        V v;
        EXPECT_STREQ(v.motion.modelName, "hedrox.dfm");
        EXPECT_FLOAT_EQ(v.radius, 0.9f);
        EXPECT_FLOAT_EQ(v.height, 6.0f);
        EXPECT_FLOAT_EQ(v.victimHeight, 200.0f);
        EXPECT_FLOAT_EQ(v.smellDist, 10.0f);
        EXPECT_FLOAT_EQ(v.hitPoints, 800.0f);
        EXPECT_FLOAT_EQ(v.maxHitPoints, 800.0f);
        EXPECT_EQ(v.numCarryHands, 2);
        EXPECT_EQ(v.voiceLetter, 'a');
        EXPECT_EQ(v.renderSecond, 1);
        EXPECT_EQ(v.vampireKind, 0);
        EXPECT_EQ(v.leapWanted, 1);
        EXPECT_EQ(v.regrowingPart, -1);
        EXPECT_EQ(v.footSoundHandle, -1);
        EXPECT_EQ(v.leapSound, -1);
        EXPECT_EQ(v.leapSound2, -1);
        EXPECT_EQ(v.limbSound, 0);
        // An idle slot of the ring has -1 for both bone and part and no time left. Index 0 would
        // be a real bone or part, so it cannot stand for empty.
        for (const SBoneDisolve& d : v.dissolveRing) {
            EXPECT_EQ(d.bone, -1);
            EXPECT_EQ(d.part, -1);
            EXPECT_FLOAT_EQ(d.timeLeft, 0.0f);
        }
        for (const int32_t p : v.partIndex) {
            EXPECT_EQ(p, -1);
        }
        // These seven share the range 0.5 to 1. Marksmanship has its own lower range, 0.2 to 0.5,
        // and is checked apart.
        for (const float value : {v.courage, v.loyalty, v.loquaciousness, v.evasiveness, v.intelligence,
                                  v.aggression, v.valor}) {
            EXPECT_GE(value, 0.5f);
            EXPECT_LE(value, 1.0f);
        }
        EXPECT_GE(v.marksmanship, 0.2f);
        EXPECT_LE(v.marksmanship, 0.5f);
    }
    // Compares addresses, not contents: the lookup by name has to return the class's own static
    // record.
    EXPECT_EQ(findActorType("CVampire"), &V::actorType);
    EXPECT_EQ(V::actorType.parent, &CEnemy::actorType);
    EXPECT_EQ(V::actorType.currentVersion, 2);
    // The factory returns a raw pointer that the caller owns, and the unique_ptr deletes it
    // through the base class.
    std::unique_ptr<CBraskActor> made(V::actorType.factory());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getActorType(), &V::actorType);
}

TEST_F(VampireTest, TheModelNameDecidesTheKind) {
    // The kind held before enterSet matters only when the model name is not recognised.
    // "soldier.dfm" leaves 0 at 0 and 3 at 3, while "Vamp.Dfm" turns 3 into 2 because the
    // comparison ignores case.
    const struct {
        const char* model;
        int32_t before;
        int32_t kind;
    } cases[] = {
        {"vampette.dfm", 0, 1}, {"VAMPETTE.DFM", 0, 1}, {"vamp.dfm", 0, 2}, {"Vamp.Dfm", 3, 2},
        {"hedrox.dfm", 0, 3},   {"HEDROX.dfm", 1, 3},   {"soldier.dfm", 0, 0}, {"soldier.dfm", 3, 3},
        {"vampette.dfmx", 1, 1},
    };
    for (const auto& c : cases) {
        V v;
        v.motion.setModelName(c.model);
        v.vampireKind = c.before;
        v.enterSet();
        EXPECT_EQ(v.vampireKind, c.kind) << c.model << " from " << c.before;
        // The cell mask is set for unrecognised models too, so it does not depend on the kind.
        EXPECT_EQ(v.pathRequest.getCellMask(), 0x2c0);
    }
    EXPECT_EQ(V::kindOfModel(nullptr), 0);
}

TEST_F(VampireTest, DispositionsFollowTheClassTable) {
    const struct {
        const char* className;
        int32_t liking;
    } cases[] = {
        {"CBatCreature", 100}, {"CBeliar", -80},  {"CButcheress", 0}, {"CDaemite", 0},
        {"CDaemWar", 0},       {"CGemini", -70},  {"CHedrox", 100},   {"CHeinrich", -80},
        {"CMainCharacter", -90}, {"CMaraisreq", -50}, {"CMech", -25}, {"CMentor", -70},
        {"CMutate", 0},        {"CQueen", 0},     {"CSoldier", -70},  {"CStalker", 0},
        {"CVampire", 100},     {"CSomethingElse", 0},
    };
    V v;
    for (const auto& c : cases) {
        // Not each name in the table need be registered in the test program. For one that is not,
        // a record with that name and the enemy class as parent is used instead, which works
        // because the liking follows the class name.
        const SActorType* type = findActorType(c.className);
        // Declared outside the if because type may point at it until the end of this pass.
        const SActorType unregistered = unregisteredTypeRecord(c.className, &CEnemy::actorType);
        if (type == nullptr) {
            type = &unregistered;
        }
        NamedActor other(type);
        EXPECT_EQ(v.dispositionToward(&other), c.liking) << c.className;
    }
    const SActorType* bat = findActorType("CBatCreature");
    ASSERT_NE(bat, nullptr);
    NamedActor hurtingBat(bat);
    // The grudge is held against one object, not its class: this bat falls from 100 to -25, while
    // another bat with the same record still gets 100.
    v.lastAttacker = &hurtingBat;
    EXPECT_EQ(v.dispositionToward(&hurtingBat), -25) << "the bat that hurt it last";
    NamedActor otherBat(bat);
    EXPECT_EQ(v.dispositionToward(&otherBat), 100);
    EXPECT_EQ(v.dispositionToward(nullptr), 0);
    // Locals are destroyed in reverse order, so hurtingBat goes before v. Clearing the pointer
    // keeps v from holding a dead actor's address in its destructor.
    v.lastAttacker = nullptr;
}

TEST_F(VampireTest, DeathStateAndFedOnRangeFollowTheMotionState) {
    V& v = vampire();
    // The rows sit on both sides of the range edges: 51 and 52 for the start of dying (1), 59 and
    // 60 for the step to dead (2), 66 and 67 for the end of that, and 100 and 101 for the start of
    // being fed on.
    const struct {
        int32_t state;
        int32_t death;
        bool fedOn;
    } cases[] = {{0, 0, false},  {51, 0, false},  {52, 1, false}, {59, 1, false}, {60, 2, false},
                 {66, 2, false}, {67, 0, false},  {100, 0, false}, {101, 0, true}, {108, 0, true},
                 {41, 0, false}};
    for (const auto& c : cases) {
        char motionName[16];
        // The number is padded to at least two digits, so state 0 looks for "state00" and state
        // 101 for "state101".
        std::snprintf(motionName, sizeof(motionName), "state%02d", c.state);
        const int32_t m = v.motion.getSkeletonPtr()->findMotion(motionName, 0);
        if (m >= 0) {
            v.motion.setMotion(m, 0.0f);
        } else {
            // Without a motion of that name, the state number is used directly as the motion
            // index. That only holds if motion and state numbers agree there, which the assertion
            // below confirms before any result is judged.
            v.motion.setMotion(c.state, 0.0f);
        }
        ASSERT_EQ(v.currentState(), c.state);
        EXPECT_EQ(v.deathState(), c.death) << c.state;
        EXPECT_EQ(v.inClassMotionRange(), c.fedOn) << c.state;
    }
    v.motion.setMotion(0, 0.0f);
    // Motion 0 alone gives death state 0, as the first row above shows, so the 2 expected here can
    // come only from the create status.
    v.createStatus = CREATE_DORMANT;
    EXPECT_EQ(v.deathState(), 2) << "not live is dead whatever the motion";
    v.createStatus = CREATE_LIVE;
}

TEST_F(VampireTest, TargetPointsAreTheFourteenBonesInOrder) {
    V& v = vampire();
    // Larger than the 14 points expected, which leaves some room should the count ever grow.
    CVector points[20];
    ASSERT_EQ(v.getTargetPoints(points), 14);
    const char* const bones[] = {"Bip01 R HorseLink", "Bip01 L HorseLink", "Bip01 R Hand",  "Bip01 L Hand",
                                 "Bip01 R Forearm",   "Bip01 L Forearm",   "Bip01 R Thigh", "Bip01 L Thigh",
                                 "Bip01 R UpperArm",  "Bip01 L UpperArm",  "Bip01 Spine",   "Bip01 Spine1",
                                 "Bip01 Spine2",      "Bip01 Head"};
    // Each point is compared with the origin of the bone at the same place in the list, so a swap
    // of left and right fails even though the count is still correct.
    for (int32_t i = 0; i < 14; ++i) {
        CVector expected;
        v.motion.getBoneOrigin(expected, v.motion.getSkeletonPtr()->findBone(bones[i], 1));
        EXPECT_FLOAT_EQ(points[i].x, expected.x) << bones[i];
        EXPECT_FLOAT_EQ(points[i].y, expected.y) << bones[i];
        EXPECT_FLOAT_EQ(points[i].z, expected.z) << bones[i];
    }
    V unbound;
    unbound.motion.setModelName("");
    EXPECT_EQ(unbound.getTargetPoints(points), 14) << "a vampire without a skeleton aims at its position";
}

// ---------------------------------------------------------------------------------------------
// Set-up and respawn

TEST_F(VampireTest, SetupFindsEveryPartOfTheKindAndShowsTheBody) {
    V& vamp = vampire("vamp.dfm");
    EXPECT_EQ(vamp.vampireKind, 2);
    // The model of kind 2 has all parts, so no slot may keep the -1 it was constructed with.
    for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
        EXPECT_GE(vamp.partIndex[slot], 0) << V::kPartNames[slot];
    }
    V& boss = vampire("hedrox.dfm");
    EXPECT_EQ(boss.vampireKind, 3);
    // The boss model lacks many parts, and set-up accepts that by leaving their index negative.
    // Code that uses partIndex must therefore test it first. The two nose rings below show one
    // part from each side of the count.
    int32_t missing = 0;
    for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
        missing += boss.partIndex[slot] < 0 ? 1 : 0;
    }
    EXPECT_EQ(missing, 27);
    EXPECT_LT(boss.partIndex[V::kPartNoseRing2], 0);
    EXPECT_GE(boss.partIndex[V::kPartNoseRing1], 0);

    V& other = vampire("VAMPETTE.DFM");
    EXPECT_EQ(other.vampireKind, 1);
    // Two body parts are hidden before a second set-up, which has to show them again; otherwise a
    // vampire set up anew would keep its old injuries.
    other.motion.setPartStatus(other.partIndex[V::kPartHead], 0);
    other.motion.setPartStatus(other.partIndex[V::kPartRHand], 0);
    other.setup();
    // Slots below kJewelleryCount are jewellery, whose visibility is drawn at random for this
    // kind, so only the body slots after them can be expected to show.
    for (int32_t slot = V::kJewelleryCount; slot < V::kPartCount; ++slot) {
        EXPECT_TRUE(other.hasPart(slot)) << V::kPartNames[slot];
    }
    EXPECT_EQ(other.headBone, other.motion.getSkeletonPtr()->findBone("Bip01 Head", 1));
    EXPECT_EQ(other.headPart, other.partIndex[V::kPartHead]);
    EXPECT_EQ(other.aiWordB, 2);
    EXPECT_EQ(other.dissolveNext, 0);
}

TEST_F(VampireTest, AModelOfAnotherNameIsSetUpAsAVampire) {
    // The files must exist before the model is asked for by name. The rig is that of kind 2 under
    // an unknown name, so the kind stays 0 and yet all the parts are found.
    for (const auto& [path, bytes] : creaturerig::creatureFiles("oddvamp", creaturerig::vampireRig(2))) {
        folder.write(path, bytes);
    }
    V& v = vampire("oddvamp.dfm");
    EXPECT_EQ(v.vampireKind, 0);
    for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
        EXPECT_GE(v.partIndex[slot], 0) << V::kPartNames[slot];
    }
}

TEST_F(VampireTest, PartsHangFromTheirTableParents) {
    V& v = vampire();
    const struct {
        int32_t slot;
        int32_t parent;
    } cases[] = {
        {V::kPartRFinger3, V::kPartRHand},  {V::kPartLFinger5, V::kPartLHand}, {V::kPartRHand, V::kPartR4Arm},
        {V::kPartL4Arm, V::kPartLArm},      {V::kPartRArm, V::kPartTorso1},    {V::kPartLArm, V::kPartTorso2},
        {V::kPartJaw, V::kPartHead},        {V::kPartHead, V::kPartNeck},      {V::kPartLTit1, V::kPartTorso1},
        {V::kPartRTit3, V::kPartTorso3},    {V::kPartTorso1, V::kPartTorso2},  {V::kPartTail, V::kPartWaist},
        {V::kPartLThigh, V::kPartWaist},    {V::kPartRFoot, V::kPartRShin},    {V::kPartLShin, V::kPartLThigh},
        {V::kPartNoseRing6, V::kPartHead},  {V::kPartREarRing2, V::kPartHead}, {V::kPartRArmRing2, V::kPartR4Arm},
        {V::kPartLArmStick3, V::kPartL4Arm}, {V::kPartNeckRing1, V::kPartNeck}, {V::kPartRNipRing2, V::kPartRTit2},
        {V::kPartLNipStick3, V::kPartLTit3}, {V::kPartRLegRing3, V::kPartRThigh}, {V::kPartLLegStick1, V::kPartLThigh},
    };
    for (const auto& c : cases) {
        // Both sides are part indices of the model, not slots. The parent's slot goes through
        // partIndex first, since the two numberings need not match.
        EXPECT_EQ(parentOf(v, c.slot), v.partIndex[c.parent]) << V::kPartNames[c.slot];
    }
    // The waist is the root of the tree, so it has no parent.
    EXPECT_EQ(parentOf(v, V::kPartWaist), -1);
    EXPECT_EQ(parentOf(v, V::kPartRWing), -1) << "the wings hang from nothing";
}

TEST_F(VampireTest, JewelleryIsOneStyleInItsCountsWithoutNoseRings) {
    std::set<std::string> selections;
    // The choice is random, so the rules are checked on twelve separate vampires, and their
    // selections are gathered to show that they vary.
    for (int32_t round = 0; round < 12; ++round) {
        V& v = vampire("vampette.dfm");
        std::string shown;
        bool rings = false;
        bool sticks = false;
        for (int32_t slot = 0; slot < V::kJewelleryCount; ++slot) {
            if (v.hasPart(slot)) {
                shown += V::kPartNames[slot];
                // The space after each name closes it, so a later search for a name plus a space
                // cannot match the start of a longer one.
                shown += ' ';
                (std::strstr(V::kPartNames[slot], "ring") != nullptr ? rings : sticks) = true;
            }
        }
        // Exactly one of the two flags must be set. This fails when styles are mixed and also when
        // nothing is shown at all.
        EXPECT_NE(rings, sticks) << shown;
        for (int32_t slot = V::kPartNoseRing1; slot <= V::kPartNoseRing6; ++slot) {
            EXPECT_FALSE(v.hasPart(slot)) << V::kPartNames[slot];
        }
        // The first of each group, both sides of a pair, and no entry without the one before it.
        const char* const style = rings ? "ring" : "stick";
        for (const char* group : {"rear", "lear", "neck", "rarm", "larm", "rleg", "lleg", "rnip", "lnip"}) {
            // Starts true because the first entry has no predecessor. If 1 and 3 were shown
            // without 2, before would be false at n = 3 while has is true, and the check would
            // fail.
            bool before = true;
            for (int32_t n = 1; n <= 3; ++n) {
                const std::string name = std::string(group) + style + std::to_string(n);
                const bool has = shown.find(name + " ") != std::string::npos;
                if (n == 1) {
                    EXPECT_TRUE(has) << name;
                }
                EXPECT_TRUE(before || !has) << name;
                before = has;
            }
        }
        for (const char* side : {"ear", "arm", "leg", "nip"}) {
            for (int32_t n = 1; n <= 3; ++n) {
                const std::string r = std::string("r") + side + style + std::to_string(n) + " ";
                const std::string l = std::string("l") + side + style + std::to_string(n) + " ";
                // Compares presence only, so a pair absent on both sides passes and a piece on one
                // side alone does not.
                EXPECT_EQ(shown.find(r) != std::string::npos, shown.find(l) != std::string::npos) << r;
            }
        }
        // Searched without the side letter, so one search covers left and right: ears never get a
        // third piece.
        EXPECT_EQ(shown.find("earring3"), std::string::npos);
        EXPECT_EQ(shown.find("earstick3"), std::string::npos);
        // Identical selections collapse in the set, so its size at the end is the number of
        // different outcomes. At least four are wanted from twelve rounds.
        selections.insert(shown);
    }
    EXPECT_GT(selections.size(), 3u) << "each set-up draws anew";
}

TEST_F(VampireTest, TheBossWearsAllItsJewelleryButNoseRings) {
    V& boss = vampire("hedrox.dfm");
    for (int32_t slot = 0; slot < V::kJewelleryCount; ++slot) {
        // Nothing is random for the boss: a piece shows exactly when the model has it and it is
        // not a nose ring. The first nose ring is the telling case, since the boss model has that
        // part and it must still be hidden.
        const bool nose = slot >= V::kPartNoseRing1 && slot <= V::kPartNoseRing6;
        EXPECT_EQ(boss.hasPart(slot), !nose && boss.partIndex[slot] >= 0) << V::kPartNames[slot];
    }
}

TEST_F(VampireTest, CarryHandsAreTheDefaultsOrThoseOfTheProperties) {
    V& v = vampire();
    ASSERT_EQ(v.numCarryHands, 2);
    EXPECT_STREQ(v.carryHands[0].name, "HAND_RIGHT");
    EXPECT_STREQ(v.carryHands[1].name, "HAND_RIGHT2");
    const CSkeleton* skeleton = v.motion.getSkeletonPtr();
    // The first hand is attached to a lip bone in spite of its name, and only the second to the
    // hand bone. Both still depend on the right hand part, as requiredPart shows below.
    EXPECT_EQ(v.carryHands[0].bone, skeleton->findBone("Bip01 Llip", 1));
    EXPECT_EQ(v.carryHands[1].bone, skeleton->findBone("Bip01 R Hand", 1));
    EXPECT_FLOAT_EQ(v.carryHands[0].position.x, 0.937742f);
    EXPECT_FLOAT_EQ(v.carryHands[1].orientation.y, -0.10503f);
    EXPECT_EQ(v.carryHands[0].hideCarried, 0);
    EXPECT_EQ(v.carryHands[1].hideCarried, 1);
    EXPECT_EQ(v.carryHands[0].carryMask, 0xffff);
    EXPECT_EQ(v.carryHands[0].requiredPart, v.partIndex[V::kPartRHand]);
    EXPECT_EQ(v.carryHands[1].requiredPart, v.partIndex[V::kPartRHand]);
    EXPECT_EQ(v.handRight, 0);
    EXPECT_EQ(v.handRight2, 1);

    // Hands from the properties stay; only the named ones get the hand part.
    auto own = std::make_unique<V>();
    // Built by hand because the vampire() helper returns one already set up, and the hands must be
    // filled in before set-up to count as given by the properties.
    own->motion.setModelName("vamp.dfm");
    std::snprintf(own->carryHands[0].name, sizeof(own->carryHands[0].name), "%s", "CLAW");
    std::snprintf(own->carryHands[1].name, sizeof(own->carryHands[1].name), "%s", "HAND_RIGHT2");
    // An arbitrary bone index that set-up would not choose for this hand by itself, so finding it
    // unchanged proves the given hand was kept.
    own->carryHands[1].bone = 3;
    own->setup();
    EXPECT_STREQ(own->carryHands[0].name, "CLAW");
    EXPECT_EQ(own->carryHands[0].requiredPart, -1);
    EXPECT_EQ(own->carryHands[1].bone, 3);
    EXPECT_EQ(own->carryHands[1].requiredPart, own->partIndex[V::kPartRHand]);
    // The lookup needs the whole name: HAND_RIGHT2 in the second place does not count as
    // HAND_RIGHT.
    EXPECT_EQ(own->handRight, -1) << "a missing hand is not looked up";
    EXPECT_EQ(own->handRight2, 1);
    // Ownership moves to the fixture here, so own is empty afterwards and must not be used again.
    place(std::move(own));
}

TEST_F(VampireTest, SpawnStandsInStand1WithFullHitPoints) {
    V& v = vampire("hedrox.dfm");
    // Both values are put off their defaults, the maximum above it, to show that spawning resets
    // the maximum to 800 as well and does not just refill up to 3000.
    v.hitPoints = 12.0f;
    v.maxHitPoints = 3000.0f;
    // A lost arm from an earlier life has to be back after spawning.
    v.motion.setPartStatus(v.partIndex[V::kPartLArm], 0);
    v.spawn(CVector{30.0f, 0.0f, 12.0f}, CVector{0.0f, 1.0f, 0.0f});
    ASSERT_NE(v.motion.getCurrentMotion(), nullptr);
    EXPECT_STREQ(v.motion.getCurrentMotion()->name, "stand1");
    EXPECT_FLOAT_EQ(v.motion.curFrameNumber, 0.0f);
    EXPECT_FLOAT_EQ(v.hitPoints, 800.0f);
    EXPECT_FLOAT_EQ(v.maxHitPoints, 800.0f);
    EXPECT_TRUE(v.hasPart(V::kPartLArm));
    EXPECT_FLOAT_EQ(v.position.x, 30.0f);
}

TEST_F(VampireTest, AMissingBoneOrPartStopsSetUp) {
    // One rig lacks only a bone and the other only a part, so each lookup is tested by itself. For
    // these kinds a gap is fatal, unlike the boss's missing parts.
    expectSetupStopsWithout<V>(folder, creaturerig::vampireRig(2), "vampnobone", "Bip01 titr03", "",
                               "Bip01 titr03");
    expectSetupStopsWithout<V>(folder, creaturerig::vampireRig(1), "vampnopart", "", "lwing", "lwing");
}

// ---------------------------------------------------------------------------------------------
// Timers and motion events

TEST_F(VampireTest, TimersCountDownAndTheFrenzyDrainsTheRage) {
    // The frenzy drains 50 rage a second: half a second takes 30 down to 5, and the next half
    // would give -20, which is held at 0. Timers are held at 0 in the same way, as with 0.25 less
    // 0.5 for feedTimer.
    V v;
    v.frenzied = 1;
    v.frenzyTimer = 1.0f;
    v.rageMeter = 30.0f;
    v.feedTimer = 0.25f;
    v.stunTimer = 2.0f;
    v.leapCoolDown = 0.1f;
    v.deathTimer = 10.0f;
    v.updateTimers(0.5f);
    EXPECT_EQ(v.frenzied, 1);
    EXPECT_FLOAT_EQ(v.frenzyTimer, 0.5f);
    EXPECT_FLOAT_EQ(v.rageMeter, 5.0f);
    EXPECT_FLOAT_EQ(v.feedTimer, 0.0f);
    EXPECT_FLOAT_EQ(v.stunTimer, 1.5f);
    EXPECT_FLOAT_EQ(v.leapCoolDown, 0.0f);
    EXPECT_FLOAT_EQ(v.deathTimer, 9.5f);
    v.updateTimers(0.5f);
    EXPECT_FLOAT_EQ(v.rageMeter, 0.0f) << "never below 0";
    // Refilled after the frenzy's second has been used up, so any drain in the next step would
    // show as a value below 12.
    v.rageMeter = 12.0f;
    v.updateTimers(0.1f);
    EXPECT_EQ(v.frenzied, 0) << "the frenzy ran out";
    EXPECT_FLOAT_EQ(v.frenzyTimer, 0.0f);
    EXPECT_FLOAT_EQ(v.rageMeter, 12.0f) << "the meter drains only during a frenzy";
}

TEST_F(VampireTest, FootEventsRequestOneFootSoundAtATime) {
    // Has to exist before the motion advances, or the foot event's sound request would go
    // unrecorded.
    CSoundCallLog sounds;
    V& v = vampire();
    v.motion.setMotionByName("walk", 0.0f);
    v.advanceMotion(0.5f);
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played[0], "vamp-foot?.wav @ 1");
    EXPECT_EQ(v.footSoundHandle, sounds.lastHandle);
    // None of these steps may move the frame. A NaN or infinity that got into the frame number
    // would stay there, because later additions cannot bring it back to a finite value.
    for (const float bad : {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        const float frame = v.motion.curFrameNumber;
        v.advanceMotion(bad);
        EXPECT_FLOAT_EQ(v.motion.curFrameNumber, frame) << bad;
    }
    // A valid but enormous step is accepted, and the frame number must come out finite.
    v.advanceMotion(1e6f);
    EXPECT_TRUE(std::isfinite(v.motion.curFrameNumber));
}

TEST_F(VampireTest, AHealEventAddsHitPointsUpToTheMaximum) {
    V& v = vampire("hedrox.dfm");
    for (const float before : {10.0f, 700.0f}) {
        v.hitPoints = before;
        v.motion.setMotionByName("regenhedrox", 0.0f);
        v.advanceMotion(0.3f);
        // One event adds 300 to 500 points. From 10 the result lies between 310 and 510; from 700
        // both bounds are cut to 800, so exactly the maximum is required.
        EXPECT_GE(v.hitPoints, std::fmin(before + 300.0f, 800.0f));
        EXPECT_LE(v.hitPoints, std::fmin(before + 500.0f, 800.0f));
        // Once healed, the vampire asks for state 0 again.
        EXPECT_EQ(v.motion.desiredState, 0);
    }
}

TEST_F(VampireTest, ALeapEventLaunchesTowardTheVictimUnlessAWallIsInTheWay) {
    // On a ledge 4 up: a leap to the same height has no solution.
    TestVictim& open = prey<TestVictim>(CVector{32.0f, 4.0f, 24.0f});
    V& v = vampire("vamp.dfm", CVector{32.0f, 0.0f, 10.0f});
    v.victimInfo.victim = &open;
    // A point unlike the victim's position, so a z of 24 afterwards can only have come from the
    // victim.
    v.leapPoint = CVector{1.0f, 2.0f, 3.0f};
    v.motion.setMotionByName("leap", 0.0f);
    v.advanceMotion(0.25f);
    EXPECT_FLOAT_EQ(v.leapPoint.z, 24.0f) << "the clear way becomes the leap point";
    EXPECT_GT(v.velocity.y, 0.0f);
    EXPECT_GT(v.leapVector.z, 0.0f);
    EXPECT_NEAR(v.angles.y, 0.0f, 1e-4f) << "faces the victim along +z";

    // The victim behind the wall at z 30: the old point stays.
    TestVictim& hidden = prey<TestVictim>(CVector{32.0f, 4.0f, 40.0f});
    V& w = vampire("vamp.dfm", CVector{32.0f, 0.0f, 20.0f});
    w.victimInfo.victim = &hidden;
    // Set on the near side of the wall. With the victim out of sight the leap still goes ahead,
    // aimed at this stored point.
    w.leapPoint = CVector{32.0f, 0.0f, 26.0f};
    w.motion.setMotionByName("leap", 0.0f);
    w.advanceMotion(0.25f);
    EXPECT_FLOAT_EQ(w.leapPoint.z, 26.0f);

    // Out of reach of any solution: the failed-leap state.
    V& far = vampire("vamp.dfm", CVector{32.0f, 0.0f, 10.0f});
    // With no victim the stored point is used as it stands, and 5000 units straight up cannot be
    // reached. The vampire asks for state 43 and gets no upward speed.
    far.victimInfo.victim = nullptr;
    far.leapPoint = CVector{32.0f, 5000.0f, 10.0f};
    far.motion.setMotionByName("leap", 0.0f);
    far.advanceMotion(0.25f);
    EXPECT_EQ(far.motion.desiredState, 43);
    EXPECT_FLOAT_EQ(far.velocity.y, 0.0f);
}

TEST_F(VampireTest, TheRelaunchEventUsesTheStoredSolution) {
    V& v = vampire();
    // The upward part goes into velocity unchanged, while the -7 along z arrives in leapVector as
    // 7, so the sideways part is not a plain copy of the stored solution.
    v.leapVelocity = CVector{0.0f, 12.0f, -7.0f};
    v.motion.setMotionByName("leapsolve", 0.0f);
    v.advanceMotion(0.25f);
    EXPECT_FLOAT_EQ(v.velocity.y, 12.0f);
    EXPECT_FLOAT_EQ(v.leapVector.z, 7.0f);
}

// ---------------------------------------------------------------------------------------------
// Mounting

TEST_F(VampireTest, MountingPlacementsFollowThePelvis) {
    V& v = vampire();
    const SXform two = v.getMountingInfo(2);
    const SXform three = v.getMountingInfo(3);
    CVector a;
    CVector b;
    getTranslation(two, a);
    getTranslation(three, b);
    // Only x and z are compared: the two mount types must differ in where they stand around the
    // pelvis, not merely in height.
    EXPECT_GT(std::fabs(a.x - b.x) + std::fabs(a.z - b.z), 0.1f);

    const int32_t pelvis = v.motion.getSkeletonPtr()->findBone("Bip01 Pelvis", 1);
    SXform offset;
    transformFromAngles(offset, CVector{0.149475f, 0.939484f, 0.895108f}, CVector{-0.099049f, -3.04649f, -0.280121f});
    CVector expected;
    // The offset is relative to the pelvis, so it comes first and the bone's matrix second. The
    // other order would turn the bone's position by the offset's angles.
    getTranslation(concatTransforms(offset, *v.motion.getBoneMatrix(pelvis)), expected);
    EXPECT_NEAR(a.x, expected.x, 1e-5f);
    EXPECT_NEAR(a.y, expected.y, 1e-5f);
    EXPECT_NEAR(a.z, expected.z, 1e-5f);

    // Raising the pelvis raises the placement.
    SXform* const matrix = v.motion.getBoneMatrix(pelvis);
    // Column 3 holds the translation and row 1 is its y. The change is made in the model's own
    // matrix, so it also shows that the placement is worked out from the current pose on each
    // call.
    matrix->m[1][3] += 2.0f;
    CVector raised;
    getTranslation(v.getMountingInfo(2), raised);
    EXPECT_NEAR(raised.y, a.y + 2.0f, 1e-4f);

    // The exit happens in a child process, so the test itself goes on and can try the second bad
    // type.
    EXPECT_EXIT(v.getMountingInfo(4), testing::ExitedWithCode(1),
                HasSubstr("CVampire::getMountingInfo - Mount Type Not Defined"));
    EXPECT_EXIT(v.getMountingInfo(-1), testing::ExitedWithCode(1), HasSubstr("Mount Type Not Defined"));
}

// ---------------------------------------------------------------------------------------------
// Properties

std::string vampireBlock(const int32_t version, const missionwriter::SVampireProps& props) {
    missionwriter::CBlock lines;
    // The enemy's lines must come before the class's own, in the order the loader reads them;
    // classLines also relies on this to find where to cut.
    missionwriter::defaultEnemyLines(lines);
    missionwriter::vampireProps(lines, version, props);
    return missionwriter::actorBlock("CVampire", "Vampire", lines);
}

void loadVampire(V& v, const std::string& block, const int32_t version) {
    // The loaded versions are static and outlast a load, so they are cleared first and this
    // class's version is set after that. It must match the version the block was written for, or
    // the lines would be read in the wrong layout.
    resetLoadedVersions();
    V::loadedVersion = version;
    CInStreamMemory in(block.data(), static_cast<int32_t>(block.size()));
    CBraskActor::load(&v, in);
}

// The lines after the enemy's (its last is "spawnType"), motion comments left out.
std::string classLines(const std::string& text) {
    const size_t from = text.find("// spawnType\n");
    // Without the marker the whole text is returned, so a comparison then fails visibly instead of
    // matching two empty strings.
    std::string lines = from == std::string::npos ? text : text.substr(from);
    const size_t comment = lines.find(" // current motion name, curFrameNumber");
    if (comment != std::string::npos) {
        lines.erase(comment, std::strlen(" // current motion name, curFrameNumber"));
    }
    return lines;
}

std::string saveText(V& v) {
    COutStreamMemory out;
    CBraskActor::save(&v, out);
    // The length is taken from the stream position, as the buffer is not assumed to end in a zero.
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
}

TEST_F(VampireTest, PropertiesRoundTripAtVersionTwo) {
    missionwriter::SVampireProps props;
    props.modelName = "vampette.dfm";
    V v;
    const std::string block = vampireBlock(2, props);
    loadVampire(v, block, 2);
    const std::string saved = saveText(v);
    EXPECT_STREQ(v.motion.modelName, "vampette.dfm");
    EXPECT_EQ(classLines(saved), classLines(block)) << "version 2 writes no legacy block";
    EXPECT_THAT(classLines(saved), HasSubstr("vampette.dfm"));
    V again;
    loadVampire(again, saved, 2);
    // Compares the whole text, enemy lines included, while the check against the block above
    // covers only the class's part.
    EXPECT_EQ(saveText(again), saved);
}

TEST_F(VampireTest, TheLegacyBlockOfVersionOneIsReadAndWrittenBack) {
    missionwriter::SVampireProps props;
    props.speed = 1.5f;
    props.modelName = "hedrox.dfm";
    props.holdPosFlag = 1;
    props.holdPosCond = "first";
    // Index 0 of the persona list lands in loquaciousness and index 6 in valor. Testing both ends
    // with different values would expose a shifted order.
    props.persona[0] = 0.25f;
    props.persona[6] = 0.75f;
    props.postModeFlag = 3;
    props.postModeCond = "second";
    props.largestPatrolPointIndex = 7;
    props.currentPatrolPointIndex = 2;
    V v;
    loadVampire(v, vampireBlock(1, props), 1);
    EXPECT_FLOAT_EQ(v.speed, 1.5f);
    EXPECT_STREQ(v.motion.modelName, "hedrox.dfm");
    EXPECT_EQ(v.holdPosFlag, 1);
    EXPECT_STREQ(v.postModeCond, "second") << "the later condition line wins";
    EXPECT_FLOAT_EQ(v.loquaciousness, 0.25f);
    EXPECT_FLOAT_EQ(v.valor, 0.75f);
    EXPECT_EQ(v.postModeFlag, 3);
    EXPECT_EQ(v.currentPatrolPointIndex, 2);

    // Saved, it is the version-2 block of those values, and reloads to the same text.
    const std::string saved = saveText(v);
    // Only the model name is set, because none of the other legacy values appear among the class
    // lines of version 2.
    missionwriter::SVampireProps current;
    current.modelName = "hedrox.dfm";
    EXPECT_EQ(classLines(saved), classLines(vampireBlock(2, current)));
    V again;
    loadVampire(again, saved, 2);
    EXPECT_EQ(saveText(again), saved);
    EXPECT_FLOAT_EQ(again.valor, 0.75f) << "the enemy block carries the persona on";
}

TEST_F(VampireTest, BadLegacyValuesAreMadeSafe) {
    const struct {
        const char* what;
        float speed;
        // Out-of-range speeds are treated in two ways: a negative one falls back to 1, while one
        // that is too large is cut to 100.
        float expected;
    } cases[] = {{"negative", -3.0f, 1.0f}, {"huge", 1e30f, 100.0f}};
    for (const auto& c : cases) {
        missionwriter::SVampireProps props;
        props.speed = c.speed;
        // Index 1 is courage, and a negative value is raised to 0.
        props.persona[1] = -2.0f;
        // An index this far out becomes -1, meaning no current point, instead of being clamped to
        // some last point.
        props.currentPatrolPointIndex = 100000;
        V v;
        loadVampire(v, vampireBlock(1, props), 1);
        EXPECT_FLOAT_EQ(v.speed, c.expected) << c.what;
        EXPECT_FLOAT_EQ(v.courage, 0.0f);
        EXPECT_EQ(v.currentPatrolPointIndex, -1);
    }
    // The class stands at version 2, so 3 is the lowest version it has to refuse.
    expectNewerClassVersionRefused("CVampire", 3);
}

}  // namespace
