// A vampire's death by the killing hit, the regrowth of its parts and the boss's split.
#include "VampireFixture.h"
#include "TestActors.h"
#include "TestSounds.h"
#include "tests/core/creatures/CreatureScene.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/anim/motion.h"
#include "core/creatures/vampire/vampire.h"
#include "sound/sndmain.h"
#include "tools/mission/missionwriter.h"
#include "tools/mission/vampirewriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using V = CVampire;

// The vampire fixture with its "die" line playable, every sound and all debris recorded, and the
// mission, its pool and the "HedroxHit" event cleared afterwards.
class VampireDeathTest : public VampireTest {
protected:
    // The base fixture goes first because the folder used next comes from it, and the sample must
    // be on disk before the table that names it is read. Without a playable "vampire-die-a-01" the
    // tests below could not count die lines.
    void SetUp() override {
        VampireTest::SetUp();
        ASSERT_TRUE(writePlayableSamples(folder, {"vampire-die-a-01"}));
        loadSampleTable("samplelist.txt");
        // Loading the samples empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        // The event is cleared here and again in TearDown, since several tests read a negative
        // findPersistentEvent as "no split happened" and an event left by an earlier test would
        // spoil that.
        gEventList->setPersistentEvent("HedroxHit", false);
    }
    void TearDown() override {
        // The fixture's actors go before the mission and its pool are freed, and the base fixture
        // is torn down last, once nothing here needs it any more.
        actors.clear();
        gMission.freeMemory();
        gEventList->setPersistentEvent("HedroxHit", false);
        clearSampleTables();
        VampireTest::TearDown();
    }

    // Counts the recorded sounds whose text begins with the prefix. A short prefix such as
    // "vampire-die-a-" therefore covers any numbered variant, while "vamp-limb.wav @ 3" also pins
    // what follows the file name. The record grows through a whole test, so loops compare the
    // count before and after a call.
    int32_t playedCount(const std::string& prefix) const {
        int32_t count = 0;
        for (const std::string& s : sounds.played) {
            count += s.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        }
        return count;
    }
    // Takes a bone slot, not a model bone index, and looks the index up in vampireBones. The x
    // axis is read for the whole scale, so a bone scaled unevenly would not be noticed here.
    static float boneScale(V& v, const int32_t bone) {
        return v.motion.getBoneScale(v.vampireBones[bone])->x;
    }
    // Puts the vampire straight into a motion state and clears the pending request, so a
    // desiredState other than -1 seen later comes from the call under test. A failed ASSERT leaves
    // just this helper; the calling test carries on.
    static void playState(V& v, const int32_t state) {
        v.motion.setMotion(state, 0.0f);
        v.motion.desiredState = -1;
        ASSERT_EQ(v.currentState(), state);
    }

    // A mission whose vampires (named, with their models) wait dormant in the pool; the hero
    // stands far from them.
    void poolVampires(const std::vector<std::pair<std::string, std::string>>& pooled) {
        // The mission is described in full and loaded once. The actors can be looked up by name
        // only after that, which is why the list is walked a second time.
        missionwriter::SMission mission = creaturescene::everyClassMission("grid");
        for (const auto& [name, model] : pooled) {
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
            missionwriter::characterProps(lines, CCharacter::actorType.currentVersion,
                                          missionwriter::SCharacterProps{});
            missionwriter::SEnemyProps enemy;
            enemy.spawnType = 2;
            missionwriter::enemyProps(lines, CEnemy::kVersion, enemy);
            missionwriter::SVampireProps props;
            props.modelName = model;
            missionwriter::vampireProps(lines, V::kVersion, props);
            missionwriter::addActor(mission, "CVampire", name, lines);
        }
        creaturescene::loadMission(mission);
        for (const auto& [name, model] : pooled) {
            CBraskActor* const actor = gMission.findActor(name.c_str());
            ASSERT_NE(actor, nullptr) << name;
            gMission.activateActor(actor, false);
        }
        // The tests place their vampires at a z of about 10 to 12, so a hero at z 60 is some 50
        // units away.
        TestVictim& hero = prey<TestVictim>(CVector{4.0f, 0.0f, 60.0f});
        gHeroes[0] = &hero;
        gNumHeroes = 1;
    }

    CSoundCallLog sounds;
    DebrisRecorder debris;
};

// ---------------------------------------------------------------------------------------------
// Death

TEST_F(VampireDeathTest, TheKillingHitsDirectionPicksTheDeath) {
    // The vampire at (32, 0, 10) faces the yaw; a source is placed at the offset, or the hit
    // point (in the vampire's frame) is used when there is none.
    const struct {
        float yaw;
        bool source;
        CVector offset;
        int32_t state;
    } cases[] = {
        {0.0f, true, {0.0f, 0.0f, 8.0f}, 52},   {0.0f, true, {0.0f, 0.0f, -8.0f}, 55},
        {0.0f, true, {8.0f, 0.0f, 0.0f}, 54},   {0.0f, true, {-8.0f, 0.0f, 0.0f}, 53},
        {1.5707964f, true, {8.0f, 0.0f, 0.0f}, 52}, {1.5707964f, true, {0.0f, 0.0f, 8.0f}, 53},
        {0.0f, false, {1.0f, 0.0f, 1.0f}, 54},  {0.0f, false, {-1.0f, 0.0f, 1.0f}, 53},
        {0.0f, false, {0.2f, 0.0f, 1.0f}, 52},  {0.0f, false, {0.2f, 0.0f, -1.0f}, 55},
        {0.0f, false, {0.0f, 0.0f, 0.0f}, 52},  {0.0f, false, {1.0f, 3.0f, -0.9f}, 54},
    };
    // One vampire throughout: the die lines of many would keep one another quiet.
    V& v = vampire();
    for (const auto& c : cases) {
        // The vampire is reused, so the last case's request must be cleared or it could pass for
        // this one's.
        v.motion.desiredState = -1;
        v.setPositionAndOrientation(v.position, CVector{0.0f, c.yaw, 0.0f});
        TestVictim& source = prey<TestVictim>(v.position + c.offset);
        SDamageInfo hit;
        if (c.source) {
            hit.source = &source;
            // This hit point alone would mean a hit from behind, state 55. The front and side
            // cases therefore also show that a source outranks the hit point.
            hit.hitPoint = CVector{0.0f, 0.0f, -5.0f};
        } else {
            hit.hitPoint = c.offset;
        }
        // Hit points are restored so that the zero checked below must be written by die() in this
        // case, whatever the previous one left.
        v.hitPoints = 40.0f;
        const int32_t linesBefore = playedCount("vampire-die-a-");
        v.die(hit);
        EXPECT_FLOAT_EQ(v.hitPoints, 0.0f);
        EXPECT_FLOAT_EQ(v.deathTimer, 10.0f);
        EXPECT_EQ(v.motion.desiredState, c.state) << c.yaw << " " << c.offset.x << "," << c.offset.z;
        EXPECT_EQ(playedCount("vampire-die-a-") - linesBefore, 1) << "the die line";
    }
}

TEST_F(VampireDeathTest, AVampireFedOnDiesByItsFeedingMotion) {
    // With stance 0 the motion being played picks the death: 103 to 105 lead to 59, even over a
    // pending request of 3, while 106 and 108 lead to 58. States 101 and 102 keep whatever was
    // already requested, so 101 with 3 pending stays at 3. With nothing pending 101 asks for no
    // state and says no line, yet hit points and death timer are still set.
    const struct {
        int32_t state;
        int32_t stance;
        int32_t requested;
        int32_t death;
        bool spoken;
    } cases[] = {
        {103, 0, -1, 59, true}, {104, 0, -1, 59, true}, {105, 0, 3, 59, true},  {106, 0, -1, 58, true},
        {108, 0, -1, 58, true}, {101, 0, 3, 3, true},   {102, 0, 7, 7, true},   {101, 0, -1, -1, false},
        // Standing (or flying) while fed on: the hit's direction decides (none: straight ahead).
        {104, 2, -1, 52, true},
    };
    V& v = vampire();
    for (const auto& c : cases) {
        playState(v, c.state);
        v.stance = c.stance;
        v.motion.desiredState = c.requested;
        // The timer is reset so that the 10 seconds expected below are shown to be started by this
        // call.
        v.deathTimer = 0.0f;
        const int32_t linesBefore = playedCount("vampire-die-a-");
        SDamageInfo hit;
        v.die(hit);
        EXPECT_FLOAT_EQ(v.hitPoints, 0.0f);
        EXPECT_FLOAT_EQ(v.deathTimer, 10.0f);
        EXPECT_EQ(v.motion.desiredState, c.death) << c.state << " stance " << c.stance;
        EXPECT_EQ(playedCount("vampire-die-a-") - linesBefore, c.spoken ? 1 : 0) << c.state;
    }
}

TEST_F(VampireDeathTest, TheDyingAndTheDeadOnlyLoseTheirHitPointsAgain) {
    for (const int32_t state : {52, 56, 59, 60, 64}) {
        V& v = vampire();
        playState(v, state);
        v.hitPoints = 300.0f;
        // Three seconds differ from the 10 that a first death sets, so a timer started anew would
        // show up. The states cover both a death in progress, such as 52, and a finished one, such
        // as 60.
        v.deathTimer = 3.0f;
        SDamageInfo hit;
        v.die(hit);
        EXPECT_FLOAT_EQ(v.hitPoints, 0.0f);
        EXPECT_FLOAT_EQ(v.deathTimer, 3.0f) << state;
        EXPECT_EQ(v.motion.desiredState, -1) << state;
    }
    EXPECT_EQ(playedCount("vampire-die-a-"), 0);

    // A headless death is silent; its motion plays once into the dead state.
    V& v = vampire();
    // The head must be hidden before die() is called, because the die line depends on its being
    // shown at that moment.
    v.showSlot(V::kPartHead, false);
    SDamageInfo hit;
    v.die(hit);
    EXPECT_EQ(v.motion.desiredState, 52);
    EXPECT_EQ(playedCount("vampire-die-a-"), 0);
    playState(v, 52);
    EXPECT_EQ(v.deathState(), 1);
    // One second is enough to finish motion 52, which then passes by itself into state 60.
    // deathState goes with it from 1, dying, to 2, dead.
    v.advanceMotion(1.0f);
    EXPECT_EQ(v.currentState(), 60);
    EXPECT_EQ(v.deathState(), 2);
}

// ---------------------------------------------------------------------------------------------
// Regrowth

TEST_F(VampireDeathTest, TheBodyIsWholeOnlyWithEveryCorePart) {
    // The head, jaw, neck, three torso parts, waist and tail each make the body incomplete when
    // hidden alone; a finger, a thigh or a wing does not. The first row passes -1, which must hide
    // nothing.
    const struct {
        int32_t hidden;
        bool whole;
    } cases[] = {
        {-1, true},           {V::kPartHead, false},   {V::kPartJaw, false},    {V::kPartNeck, false},
        {V::kPartTorso1, false}, {V::kPartTorso2, false}, {V::kPartTorso3, false}, {V::kPartWaist, false},
        {V::kPartTail, false}, {V::kPartRFinger3, true},  {V::kPartLThigh, true},  {V::kPartRWing, true},
    };
    V& v = vampire("hedrox.dfm");
    for (const auto& c : cases) {
        // Slots below kJewelleryCount are left as they are. The others are shown again so that
        // each row has at most one of them hidden.
        for (int32_t slot = V::kJewelleryCount; slot < V::kPartCount; ++slot) {
            v.showSlot(slot, true);
        }
        v.showSlot(c.hidden, false);
        EXPECT_EQ(v.isBodyWhole(), c.whole) << c.hidden;
    }
}

TEST_F(VampireDeathTest, APartGrowsAtItsRateAndHealsOncePerCall) {
    V& v = vampire("hedrox.dfm");
    v.showSlot(V::kPartWaist, false);
    v.hitPoints = 100.0f;
    // Progress grows by rate times time, here 1.0 * 0.25 a call, and the bone's scale follows it.
    // Three calls reach 0.75 and return false; the fourth reaches 1.0, returns true and clears the
    // progress and the regrowing part. Each unfinished call heals 0.01, hence 100.03 at the end.
    for (int32_t call = 1; call <= 3; ++call) {
        EXPECT_FALSE(v.regrowPart(V::kPartWaist, V::kBonePelvis, 1.0f, 0.25f));
        EXPECT_TRUE(v.hasPart(V::kPartWaist));
        EXPECT_EQ(v.regrowingPart, V::kPartWaist);
        EXPECT_FLOAT_EQ(v.regrowProgress, 0.25f * static_cast<float>(call));
        EXPECT_FLOAT_EQ(boneScale(v, V::kBonePelvis), 0.25f * static_cast<float>(call));
        EXPECT_NEAR(v.hitPoints, 100.0f + 0.01f * static_cast<float>(call), 1e-4f);
    }
    EXPECT_EQ(playedCount("vamp-limb.wav @ 3"), 1) << "one limb sound while it plays";
    // The handle is kept because finishing the part must kill this very sound, which is checked
    // further down.
    const int32_t limbSound = v.limbSound;
    EXPECT_NE(limbSound, 0);
    EXPECT_TRUE(v.regrowPart(V::kPartWaist, V::kBonePelvis, 1.0f, 0.25f));
    EXPECT_EQ(v.regrowingPart, -1);
    EXPECT_FLOAT_EQ(v.regrowProgress, 0.0f);
    EXPECT_EQ(v.regrowDone, 1);
    EXPECT_NEAR(v.hitPoints, 100.03f, 1e-4f) << "the completing call heals nothing";
    ASSERT_EQ(sounds.killed.size(), 1u);
    EXPECT_EQ(sounds.killed[0], limbSound);

    // The healing counts calls, not time; never above the maximum.
    v.hitPoints = 100.0f;
    // Ten calls of a millisecond reach a progress of only 0.01, so none of them completes the part
    // and each heals 0.01, giving 100.1. Healing scaled by time would hardly move the value.
    for (int32_t call = 0; call < 10; ++call) {
        v.regrowPart(V::kPartNeck, V::kBoneNeck, 1.0f, 0.001f);
    }
    EXPECT_NEAR(v.hitPoints, 100.1f, 1e-4f);
    v.regrowProgress = 0.0f;
    // An unfinished call would add 0.01 and end 0.006 above the maximum, so the exact match below
    // shows the clamp at work.
    v.hitPoints = v.maxHitPoints - 0.004f;
    v.regrowPart(V::kPartNeck, V::kBoneNeck, 1.0f, 0.1f);
    EXPECT_FLOAT_EQ(v.hitPoints, v.maxHitPoints);

    // Bad times grow nothing and leave no NaN; a negative rate stops at nothing grown.
    for (const float dt : {std::nanf(""), -1.0f, 0.0f}) {
        v.regrowProgress = 0.0f;
        EXPECT_FALSE(v.regrowPart(V::kPartNeck, V::kBoneNeck, 1.0f, dt));
        EXPECT_FLOAT_EQ(v.regrowProgress, 0.0f) << dt;
    }
    // The sum would be 0.5 - 10 * 0.1 = -0.5, a negative bone scale, so the progress has to be
    // held at zero.
    v.regrowProgress = 0.5f;
    EXPECT_FALSE(v.regrowPart(V::kPartNeck, V::kBoneNeck, -10.0f, 0.1f));
    EXPECT_FLOAT_EQ(v.regrowProgress, 0.0f);

    // A part grown whole in one call (a long frame) is shown.
    v.showSlot(V::kPartHead, false);
    v.regrowProgress = 0.0f;
    // A step of 2.0 goes past 1.0 on the first call, so no unfinished call comes before it that
    // could have shown the head. The completing call must do so itself.
    EXPECT_TRUE(v.regrowPart(V::kPartHead, V::kBoneHead, 1.0f, 2.0f));
    EXPECT_TRUE(v.hasPart(V::kPartHead));
}

TEST_F(VampireDeathTest, ALimbChainGrowsInStagesWhileItsTimerRuns) {
    // A leg: thigh, shin and foot, three stages over a 3-second wound.
    V& v = vampire();
    // Entry i of the parts goes with entry i of the bones, and -1 marks places not used. The last
    // part given sets the number of stages.
    const int32_t parts[8] = {V::kPartRThigh, V::kPartRShin, V::kPartRFoot, -1, -1, -1, -1, -1};
    const int32_t bones[8] = {V::kBoneRThigh, V::kBoneRCalf, V::kBoneRHorseLink, -1, -1, -1, -1, -1};
    for (const int32_t p : {V::kPartRThigh, V::kPartRShin, V::kPartRFoot}) {
        v.showSlot(p, false);
    }
    v.hitPoints = 100.0f;
    float timer = 3.0f;
    // Each call takes 0.5 off the timer, and the growth is the 3 stages minus what is left. After
    // the first call that is 3 - 2.5 = 0.5, half a thigh; after the fifth it is 3 - 0.5 = 2.5, so
    // thigh and shin are whole and the foot is half grown. A part whose own share is still zero
    // stays hidden.
    const struct {
        float thigh;
        float shin;
        float foot;
    } expected[] = {{0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f},
                    {1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.5f}};
    for (const auto& e : expected) {
        ASSERT_TRUE(v.regrowLimbChain(timer, 0.5f, parts, bones));
        EXPECT_EQ(v.hasPart(V::kPartRThigh), e.thigh > 0.0f);
        EXPECT_EQ(v.hasPart(V::kPartRShin), e.shin > 0.0f) << timer;
        EXPECT_EQ(v.hasPart(V::kPartRFoot), e.foot > 0.0f) << timer;
        EXPECT_NEAR(boneScale(v, V::kBoneRThigh), e.thigh, 1e-5f);
        EXPECT_NEAR(boneScale(v, V::kBoneRCalf), e.shin, 1e-5f) << timer;
        EXPECT_NEAR(boneScale(v, V::kBoneRHorseLink), e.foot, 1e-5f) << timer;
    }
    EXPECT_NEAR(v.hitPoints, 100.05f, 1e-4f) << "0.01 per growing call";
    // The sixth call brings the timer to zero. It returns false and shows the parts whole but
    // heals nothing, so the hit points stay at the five calls' 100.05.
    EXPECT_FALSE(v.regrowLimbChain(timer, 0.5f, parts, bones));
    EXPECT_FLOAT_EQ(timer, 0.0f);
    EXPECT_TRUE(v.hasPart(V::kPartRFoot));
    EXPECT_NEAR(v.hitPoints, 100.05f, 1e-4f);

    // The stage count follows the last part given: g = N - timer, parts 3 to 7 share a stage.
    const struct {
        int32_t given;
        float stages;
    } chains[] = {{2, 2.0f}, {3, 3.0f}, {4, 4.0f}, {5, 4.0f}, {8, 4.0f}};
    const int32_t arm[8] = {V::kPartRArm,     V::kPartR4Arm,    V::kPartRHand,    V::kPartRFinger1,
                            V::kPartRFinger2, V::kPartRFinger3, V::kPartRFinger4, V::kPartRFinger5};
    // The finger numbers of parts and bones do not agree (part finger 1 goes with bone finger 2),
    // so the two arrays must be kept in step by position, not by name.
    const int32_t armBones[8] = {V::kBoneRUpperArm, V::kBoneRForearm, V::kBoneRHand,    V::kBoneRFinger2,
                                 V::kBoneRFinger3,  V::kBoneRFinger4, V::kBoneRFinger0, V::kBoneRFinger1};
    for (const auto& c : chains) {
        int32_t given[8];
        for (int32_t i = 0; i < 8; ++i) {
            given[i] = i < c.given ? arm[i] : -1;
        }
        // The timer starts at the stage count, so one step of 0.25 must give a quarter of an upper
        // arm and no forearm. Were five parts counted as five stages, the growth would be 5 - 3.75
        // = 1.25 and the forearm would already show.
        float t = c.stages;
        ASSERT_TRUE(v.regrowLimbChain(t, 0.25f, given, armBones)) << c.given;
        EXPECT_NEAR(boneScale(v, V::kBoneRUpperArm), 0.25f, 1e-5f) << c.given;
        EXPECT_FALSE(v.hasPart(V::kPartR4Arm)) << c.given;
    }
    v.motion.updatePose();
    // With no time passing the timer stays at 0.5, so the growth is 4 - 0.5 = 3.5. The first three
    // stages, up to the hand, are whole and the shared fourth is half grown for all the fingers.
    float t = 0.5f;
    ASSERT_TRUE(v.regrowLimbChain(t, 0.0f, arm, armBones));
    for (const int32_t b : {V::kBoneRFinger0, V::kBoneRFinger1, V::kBoneRFinger2, V::kBoneRFinger3, V::kBoneRFinger4}) {
        EXPECT_NEAR(boneScale(v, b), 0.5f, 1e-5f) << "every finger in the fourth stage";
    }
    EXPECT_NEAR(boneScale(v, V::kBoneRHand), 1.0f, 1e-5f);
}

TEST_F(VampireDeathTest, OnlyTheChainThatRunsOutStopsTheLimbSound) {
    V& v = vampire();
    const int32_t leg[8] = {V::kPartLThigh, V::kPartLShin, V::kPartLFoot, -1, -1, -1, -1, -1};
    const int32_t legBones[8] = {V::kBoneLThigh, V::kBoneLCalf, V::kBoneLHorseLink, -1, -1, -1, -1, -1};
    // A made-up handle, so that the recorder can show whether and when exactly this sound is
    // killed.
    v.limbSound = 7;
    float done = 0.0f;
    v.showSlot(V::kPartLFoot, false);
    for (int32_t frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(v.regrowLimbChain(done, 0.1f, leg, legBones));
    }
    EXPECT_TRUE(sounds.killed.empty()) << "a limb long grown leaves the sound of a growing one alone";
    EXPECT_EQ(v.limbSound, 7);
    EXPECT_TRUE(v.hasPart(V::kPartLFoot)) << "a run-out chain shows all its parts";
    // The first step leaves 0.05 on the timer and returns true; the second runs it out, returns
    // false and kills the sound. Unlike the chain above, whose timer was zero from the start, this
    // one ends during the call.
    float running = 0.15f;
    EXPECT_TRUE(v.regrowLimbChain(running, 0.1f, leg, legBones));
    EXPECT_FALSE(v.regrowLimbChain(running, 0.1f, leg, legBones));
    ASSERT_EQ(sounds.killed.size(), 1u);
    EXPECT_EQ(sounds.killed[0], 7);
    EXPECT_EQ(v.limbSound, 0);

    // Bad frame times never leave a NaN timer.
    for (const float dt : {std::nanf(""), -5.0f, std::numeric_limits<float>::infinity()}) {
        float t = 2.0f;
        v.regrowLimbChain(t, dt, leg, legBones);
        EXPECT_TRUE(std::isfinite(t)) << dt;
        EXPECT_GE(t, 0.0f) << dt;
    }
}

// ---------------------------------------------------------------------------------------------
// The boss's split

// A pooled vampire brought back as an emitter brings it (picked from the pool, then spawned)
// starts a new life: a beheaded, frenzied, wounded, regrowing, stunned and fed-on last life leaves
// nothing behind, so it lives through its first frames.
TEST_F(VampireDeathTest, ARespawnedVampireStartsItsNewLifeWhole) {
    for (const char* const model : {"vamp.dfm", "hedrox.dfm"}) {
        SCOPED_TRACE(model);
        // Frees the previous model's pool first, so that the name "again" finds the actor of this
        // round.
        gMission.freeMemory();
        poolVampires({{"again", model}});
        V* const v = castActor<V>(gMission.findActor("again"));
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->createStatus, CREATE_DORMANT);
        // Its last life, set up as it was placed; then what that life left.
        v->setup();
        ASSERT_GE(v->vampireBones[V::kBoneNeck], 0);
        // Each field gets a value that a fresh life does not have, or its reset could not be seen.
        // This is why leapWanted is set to 0 while the others are raised: its starting value is 1.
        // A new field that must not outlive a death belongs both here and in the checks after the
        // spawn.
        v->showSlot(V::kPartHead, false);
        v->showSlot(V::kPartRHand, false);
        v->bodyState = 4;
        v->limbWound[V::kLimbRArm] = 2.0f;
        v->limbWound[V::kLimbLLeg] = 3.0f;
        v->frenzied = 1;
        v->frenzyTimer = 4.0f;
        v->rageMeter = 30.0f;
        v->regrowingPart = V::kPartNeck;
        v->regrowProgress = 0.6f;
        v->regrowDone = 1;
        v->stunTimer = 9.0f;
        v->leapCoolDown = 3.0f;
        v->deathTimer = 10.0f;
        v->feedTimer = 6.0f;
        v->drainLevel = 2;
        v->brokeFree = 1;
        v->leapWanted = 0;
        v->splitPush = CVector{3.0f, 0.0f, 3.0f};
        v->dissolveRing[0] = SBoneDisolve{v->vampireBones[V::kBoneHead], v->partIndex[V::kPartJaw], 0.3f};
        v->motion.setBoneScale(v->vampireBones[V::kBoneNeck], CVector{0.2f, 0.2f, 0.2f});

        // Picking must return this same object, since the test is about reuse: a newly built
        // vampire would pass the checks below without any reset.
        CEnemy* const picked = castActor<CEnemy>(gMission.pickSpawnActor("CVampire"));
        ASSERT_EQ(picked, v);
        picked->spawn(CVector{30.0f, 0.0f, 12.0f}, CVector{0.0f, 1.0f, 0.0f});
        ASSERT_EQ(v->createStatus, CREATE_LIVE);
        EXPECT_TRUE(v->hasPart(V::kPartHead));
        EXPECT_EQ(v->bodyState, 0);
        for (const float wound : v->limbWound) {
            EXPECT_EQ(wound, 0.0f);
        }
        EXPECT_EQ(v->frenzied, 0);
        EXPECT_EQ(v->frenzyTimer, 0.0f);
        EXPECT_EQ(v->rageMeter, 0.0f);
        EXPECT_EQ(v->regrowingPart, -1);
        EXPECT_EQ(v->regrowProgress, 0.0f);
        EXPECT_EQ(v->regrowDone, 0);
        EXPECT_EQ(v->stunTimer, 0.0f);
        EXPECT_EQ(v->leapCoolDown, 0.0f);
        EXPECT_EQ(v->deathTimer, 0.0f);
        EXPECT_EQ(v->feedTimer, 0.0f);
        EXPECT_EQ(v->drainLevel, 0);
        EXPECT_EQ(v->brokeFree, 0);
        EXPECT_EQ(v->leapWanted, 1);
        EXPECT_EQ(v->splitPush.x, 0.0f);
        EXPECT_EQ(v->dissolveRing[0].bone, -1) << "nothing of it burns on";
        EXPECT_FLOAT_EQ(boneScale(*v, V::kBoneNeck), 1.0f);

        // A third of a second of normal processing catches leftovers that act only once the
        // vampire runs, such as a missing head that kills it or a wound that hides a limb.
        for (int32_t frame = 0; frame < 10; ++frame) {
            v->process(1.0f / 30.0f);
        }
        EXPECT_EQ(v->deathState(), 0) << "it lives through its first frames";
        EXPECT_FLOAT_EQ(v->hitPoints, 800.0f);
        EXPECT_TRUE(v->hasPart(V::kPartHead));
        EXPECT_TRUE(v->hasPart(V::kPartRHand)) << "no wound left to regrow";
        EXPECT_TRUE(v->hasPart(V::kPartJaw));
    }
}

TEST_F(VampireDeathTest, ABossDoesNotSplitForAListedPartOrWithoutAPooledBoss) {
    poolVampires({{"young", "vamp.dfm"}});
    V& boss = vampire("hedrox.dfm");
    V& plain = vampire("vamp.dfm");
    const CVector push = {3.0f, 1.0f, -2.0f};
    // Without a pooled boss (only a vampire waits) nothing splits.
    EXPECT_FALSE(boss.splitBoss(boss.partIndex[V::kPartHead], push));
    // The pool is emptied and filled with a boss, so the refusals that follow come from the part
    // or the vampire asked, not from an empty pool. The boss and the plain vampire above are still
    // used afterwards.
    gMission.freeMemory();
    poolVampires({{"spare", "hedrox.dfm"}});
    CBraskActor* const spare = gMission.findActor("spare");
    // splitBoss takes a model part index, so each slot is translated through partIndex first.
    // These parts can come off a boss without starting a split, whereas the head does start one in
    // the next test.
    for (const int32_t slot : {V::kPartJaw, V::kPartLHand, V::kPartRFinger4, V::kPartLFinger1, V::kPartTail,
                               V::kPartLWing, V::kPartRWing, V::kPartNeckRing2, V::kPartLArmStick1}) {
        EXPECT_FALSE(boss.splitBoss(boss.partIndex[slot], push)) << V::kPartNames[slot];
    }
    EXPECT_FALSE(plain.splitBoss(plain.partIndex[V::kPartHead], push)) << "only the boss splits";
    // Indices outside the model's parts must be refused before anything is looked up with them.
    EXPECT_FALSE(boss.splitBoss(-1, push));
    EXPECT_FALSE(boss.splitBoss(100000, push));
    EXPECT_EQ(spare->createStatus, CREATE_DORMANT);
    // A refused split must leave no trace: the spare still sleeps, the event is not set and the
    // push is not stored.
    EXPECT_LT(gEventList->findPersistentEvent("HedroxHit"), 0);
    EXPECT_FLOAT_EQ(boss.splitPush.length(), 0.0f);
}

TEST_F(VampireDeathTest, ABeheadedBossSpawnsABareWaistThatRegrows) {
    // Each of the three cases wakes one pooled boss, so the pool needs three.
    poolVampires({{"spare0", "hedrox.dfm"}, {"spare1", "hedrox.dfm"}, {"spare2", "hedrox.dfm"}});
    V& boss = vampire("hedrox.dfm", CVector{20.0f, 0.0f, 12.0f});
    boss.setPositionAndOrientation(boss.position, CVector{0.0f, 1.0f, 0.0f});
    // The new boss takes over the hit points of the old one, 250 here. With none left, or fewer
    // than none, it starts with 400 instead of arriving dead.
    const struct {
        float hitPoints;
        float expected;
    } cases[] = {{250.0f, 250.0f}, {0.0f, 400.0f}, {-30.0f, 400.0f}};
    for (const auto& c : cases) {
        // The spares still asleep are noted before the split. Afterwards the one among them that
        // is live is the one this case woke, whichever the pool chose.
        std::vector<V*> waiting;
        for (const char* name : {"spare0", "spare1", "spare2"}) {
            V* const spare = castActor<V>(gMission.findActor(name));
            ASSERT_NE(spare, nullptr);
            if (spare->createStatus == CREATE_DORMANT) {
                waiting.push_back(spare);
            }
        }
        // Cleared for each case, so the check at the end shows that this split set the event.
        gEventList->setPersistentEvent("HedroxHit", false);
        boss.hitPoints = c.hitPoints;
        const CVector push = {3.0f, 1.0f, -2.0f};
        ASSERT_TRUE(boss.splitBoss(boss.partIndex[V::kPartHead], push));
        EXPECT_FLOAT_EQ(boss.splitPush.x, 3.0f);
        EXPECT_FLOAT_EQ(boss.splitPush.z, -2.0f);
        V* spare = nullptr;
        for (V* const w : waiting) {
            if (w->createStatus == CREATE_LIVE) {
                EXPECT_EQ(spare, nullptr) << "one boss woken";
                spare = w;
            }
        }
        ASSERT_NE(spare, nullptr);
        EXPECT_TRUE(spare->isBoss());
        EXPECT_FLOAT_EQ(spare->position.x, 20.0f);
        EXPECT_FLOAT_EQ(spare->position.z, 12.0f);
        EXPECT_FLOAT_EQ(spare->angles.y, 1.0f);
        // The loop starts at slot 0, so jewellery must be hidden too and just the waist remains
        // for the regrowth to build on.
        for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
            EXPECT_EQ(spare->hasPart(slot), slot == V::kPartWaist) << V::kPartNames[slot];
        }
        EXPECT_FLOAT_EQ(spare->hitPoints, c.expected);
        EXPECT_EQ(spare->goal, kGoalRelaxed);
        ASSERT_NE(spare->motion.getCurrentMotion(), nullptr);
        EXPECT_STREQ(spare->motion.getCurrentMotion()->name, "regenhedrox");
        EXPECT_FLOAT_EQ(spare->motion.curFrameNumber, 0.0f);
        // State 100 must be both playing and requested, from its first frame, so the new boss
        // begins regrowing at once and not after some other motion.
        EXPECT_EQ(spare->motion.desiredState, 100);
        EXPECT_EQ(spare->currentState(), 100);
        EXPECT_GE(gEventList->findPersistentEvent("HedroxHit"), 0);
    }
}

TEST_F(VampireDeathTest, ADyingPooledBossDoesNotSplitIntoItself) {
    poolVampires({});
    V* const boss = new V();
    std::snprintf(boss->name, sizeof(boss->name), "lone");
    boss->motion.setModelName("hedrox.dfm");
    // This spawn type makes the boss itself count as pooled, which is asserted below. It is the
    // one boss in the pool, so a search that did not leave out the caller would find it.
    boss->spawnType = 1;
    gMission.addActor(boss);
    boss->setPositionAndOrientation(CVector{40.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    boss->setup();
    // The boss is already dying when it is asked to split, the moment at which it could be
    // mistaken for a free spare.
    playState(*boss, 52);
    ASSERT_TRUE(boss->isPooled());
    EXPECT_FALSE(boss->splitBoss(boss->partIndex[V::kPartTorso1], CVector{0.0f, 0.0f, 1.0f}));
    EXPECT_LT(gEventList->findPersistentEvent("HedroxHit"), 0);
}

// ---------------------------------------------------------------------------------------------
// Bursting

TEST_F(VampireDeathTest, AHeadlessBodyBurstsEachPartOnceAndShrinksAway) {
    V& v = vampire();
    v.burstIntoDebris();
    // The pieces are recorded in bursting order, so the first lies at the head and the last at the
    // right foot.
    ASSERT_EQ(debris.pieces.size(), 36u) << "every pair of the seven groups";
    const CVector head = v.getBoneWorldPos(v.vampireBones[V::kBoneHead]);
    EXPECT_NEAR((debris.pieces[0].position - head).length(), 0.0f, 1e-4f);
    const CVector rightFoot = v.getBoneWorldPos(v.vampireBones[V::kBoneRFoot]);
    EXPECT_NEAR((debris.pieces.back().position - rightFoot).length(), 0.0f, 1e-4f);
    for (const DebrisRecorder::SPiece& p : debris.pieces) {
        EXPECT_EQ(p.type, 16);
        EXPECT_GE(p.size, 1.4f);
        EXPECT_LE(p.size, 2.8f);
        EXPECT_FLOAT_EQ(p.velocity.length(), 0.0f);
        EXPECT_EQ(p.flag, 0);
        EXPECT_FLOAT_EQ(p.life, 2.0f);
        // The mask covers the top byte and the low 16 bits: the colour must be opaque with the low
        // two bytes zero. The byte between them varies from 32 to 128, so 0xFF400000, with 64
        // there, would pass.
        EXPECT_EQ(p.colour & 0xFF00FFFFu, 0xFF000000u);
        EXPECT_GE((p.colour >> 16) & 0xFFu, 32u);
        EXPECT_LE((p.colour >> 16) & 0xFFu, 128u);
    }

    // Burst again every frame, as the burst state does: nothing bursts twice.
    const float step = 0.125f;
    v.motion.updatePose();
    EXPECT_FALSE(v.shrinkBurstBones(step));
    EXPECT_NEAR(boneScale(v, V::kBoneHead), 0.75f, 1e-5f);
    EXPECT_TRUE(v.hasPart(V::kPartHead));
    int32_t frames = 1;
    for (; frames < 20; ++frames) {
        v.burstIntoDebris();
        if (v.shrinkBurstBones(step)) {
            break;
        }
    }
    EXPECT_EQ(debris.pieces.size(), 36u);
    EXPECT_EQ(frames, 4) << "shrinking for 0.5 s, then nothing left";
    // Jewellery is passed over, and the hands are expected to remain since they are never burst.
    for (int32_t slot = V::kJewelleryCount; slot < V::kPartCount; ++slot) {
        if (slot != V::kPartRHand && slot != V::kPartLHand) {
            EXPECT_FALSE(v.hasPart(slot)) << V::kPartNames[slot];
        }
    }
    EXPECT_TRUE(v.hasPart(V::kPartRHand)) << "the hands are in no group";
    for (const SBoneDisolve& d : v.dissolveRing) {
        EXPECT_EQ(d.bone, -1);
        EXPECT_EQ(d.part, -1);
    }
    v.burstIntoDebris();
    EXPECT_EQ(debris.pieces.size(), 36u);
    EXPECT_TRUE(v.shrinkBurstBones(step));
}

TEST_F(VampireDeathTest, AGroupBurstsOnlyWhileItsConditionPartIsShown) {
    // A group is skipped as a whole when its condition parts are hidden; otherwise just its hidden
    // parts are left out. Without the neck 3 of the 36 pieces are lost, without both arms 16,
    // without the torso 9, without the waist 2 and without both thighs 6, which adds up to 36.
    // Hiding the head and jaw costs only those two, as the neck still carries their group.
    const struct {
        std::vector<int32_t> hidden;
        size_t pieces;
    } cases[] = {
        {{V::kPartNeck}, 33u},                                  // head and jaw stay
        {{V::kPartLArm}, 35u},                                  // the right arm keeps the group
        {{V::kPartLArm, V::kPartRArm}, 20u},                    // no arms, fingers or wings
        {{V::kPartTorso1, V::kPartTorso2, V::kPartTorso3}, 27u},
        {{V::kPartWaist}, 34u},
        {{V::kPartLThigh, V::kPartRThigh}, 30u},
        {{V::kPartHead, V::kPartJaw}, 34u},
    };
    for (const auto& c : cases) {
        V& v = vampire();
        for (const int32_t slot : c.hidden) {
            v.showSlot(slot, false);
        }
        // Debris from the fixture's earlier vampires is still in the recorder and would be added
        // to this count.
        debris.pieces.clear();
        v.burstIntoDebris();
        EXPECT_EQ(debris.pieces.size(), c.pieces) << V::kPartNames[c.hidden[0]];
    }

    // Nothing shown: no debris, nothing shrinking.
    V& bare = vampire();
    for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
        bare.showSlot(slot, false);
    }
    debris.pieces.clear();
    bare.burstIntoDebris();
    EXPECT_TRUE(debris.pieces.empty());
    EXPECT_TRUE(bare.shrinkBurstBones(0.1f));
}

TEST_F(VampireDeathTest, ARingSlotTakenBackHidesItsPartAtOnce) {
    V& v = vampire();
    v.burstIntoDebris();
    // The 36 entries have filled the ring exactly once, so the next write position is back at 0,
    // where the oldest entry, the head, is still shrinking.
    ASSERT_EQ(v.dissolveNext, 0) << "the ring holds the whole body";
    EXPECT_EQ(v.dissolveRing[0].part, v.partIndex[V::kPartHead]);
    ASSERT_TRUE(v.hasPart(V::kPartNeckStick1) || v.hasPart(V::kPartNeckRing1));
    // Uses whichever neck jewel this vampire shows, because a hidden part would not burst and
    // would take no ring slot.
    const int32_t jewel = v.hasPart(V::kPartNeckStick1) ? V::kPartNeckStick1 : V::kPartNeckRing1;
    v.burstPart(V::kBoneNeck, jewel);
    // The head has lost its ring entry, so nothing would shrink or hide it any more. It must
    // vanish when the slot is taken, or it would stay behind at full size. The neck keeps its own
    // entry and goes on shrinking.
    EXPECT_FALSE(v.hasPart(V::kPartHead)) << "the head's slot went to the jewel";
    EXPECT_EQ(v.dissolveRing[0].part, v.partIndex[jewel]);
    EXPECT_TRUE(v.hasPart(V::kPartNeck));
    EXPECT_EQ(v.dissolveNext, 1);
}

TEST_F(VampireDeathTest, TheBurstStateEndsDeadOnceTheBodyIsGone) {
    V& v = vampire("vampette.dfm");
    v.showSlot(V::kPartHead, false);
    playState(v, 56);
    EXPECT_EQ(v.deathState(), 1);
    int32_t frame = 0;
    // Bursting is asked for each frame, but parts already shrinking give no more debris. The bones
    // are gone after about half a second; the limit of 60 frames, two seconds, merely keeps a body
    // that never finishes from hanging the test.
    for (; frame < 60 && v.currentState() == 56; ++frame) {
        v.advanceMotion(1.0f / 30.0f);
        v.burstIntoDebris();
        if (v.shrinkBurstBones(1.0f / 30.0f)) {
            // State 64 may be requested only once the shrinking reports that nothing is left;
            // sooner, the vampire would count as dead with parts still showing.
            v.requestState(64);
        }
    }
    EXPECT_EQ(v.currentState(), 64);
    EXPECT_EQ(v.deathState(), 2);
    EXPECT_EQ(debris.pieces.size(), 35u) << "all but the head";
    EXPECT_FALSE(v.hasPart(V::kPartTorso2));
}

}  // namespace
