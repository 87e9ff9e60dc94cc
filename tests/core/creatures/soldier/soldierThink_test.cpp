// The soldier's per-frame process: the burning jetpack, the dead, ghosting, idles and walks.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/mission.h"
#include "core/anim/motionController.h"
#include "core/anim/skeleton.h"
#include "core/characters/gun.h"
#include "core/creatures/soldier/soldierNames.h"
#include "core/world/set.h"
#include "engine/CConsole.h"
#include "support/CInStreamMemory.h"
#include "tools/creatures/soldierrig.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/soldierwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using S = CSoldier;

// Runs soldiers through process() and checks what a frame leaves behind: position, motion asked
// for, debris, lights, sounds and console text. The fixture writes the models, opens the rooms to
// lights and puts recorders in place. A test then sets up a soldier with thinker(), forces its
// state or fields and steps it, mostly by this thirtieth of a second, with shorter steps where a
// timer's edge matters. Small subclasses replace a single decision of the soldier, such as its
// death state or motion choice, so that the rest of the frame can be watched alone. The scene
// tests at the end load a whole mission instead.
constexpr float kFrame = 1.0f / 30.0f;

// A soldier whose death state the test chooses.
class DeadSoldier : public CSoldier {
public:
    int32_t deathState() override { return dead; }
    // 2 stands for dead and 1 for still dying; the resting test uses both.
    int32_t dead = 2;
};

// A soldier whose motion-state handler only asks for the state it was given.
class PlainHandler : public CSoldier {
public:
    // Standing in for the real handler, it makes no choice of its own. Whatever process() wrote
    // into desiredState reaches the motion unchanged, and a negative value asks for nothing.
    void handleMotionState(int32_t, float) override {
        if (desiredState >= 0) {
            motion.setDesiredState(desiredState);
        }
    }
};

// A soldier whose speech requests are recorded.
class TalkingSoldier : public CSoldier {
public:
    using CSoldier::playSpeech;
    // The request is noted and goes no further, so no line is spoken and nothing can hold back the
    // next one.
    void playSpeech(const int32_t category) override { categories.push_back(category); }
    std::vector<int32_t> categories;
};

// A walker whose death state the test chooses.
class DyingWalker : public TestWalker {
public:
    int32_t deathState() override { return dead; }
    // Starts out dying and not yet dead, so a test has to set 2 itself to see the victim dropped.
    int32_t dead = 1;
};

// The angle of a rotation in radians, from 0 to pi. A quaternion and its negative are the same
// turn, hence the absolute value; the min keeps a w rounded to just over 1 from making acos return
// NaN. For a quarter turn w is 0.7071, acos gives pi/4 and the result is pi/2.
float turnOf(const SQuat& q) {
    return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w)));
}

// The soldier fixture with debris, explosions and blood recorded, no dynamic lights, a console to
// read, the run motions and a rig whose head leans ahead ("leaning.dfm").
class SoldierThinkTest : public SoldierFixture {
protected:
    void SetUp() override {
        // The base goes first, as the folder, the rooms and the game object used below are its
        // work.
        SoldierFixture::SetUp();
        // A soldier whose head leans 2 ahead of its feet.
        creaturerig::SCreatureRigDesc leaning = creaturerig::soldierRig();
        leaning.boneOffsets = {{"Bip01 Head", {0.0f, 5.0f, 2.0f}}};
        for (const auto& [path, bytes] : creaturerig::creatureFiles("leaning", leaning)) {
            folder.write(path, bytes);
        }
        // Lights are taken in the rooms the view wants.
        gPortalSet.wantedRoomCount = gPortalSet.roomCount;
        // All rooms are listed as wanted, whichever one a test puts its soldier in, so a missing
        // light is never due to the view.
        for (int32_t r = 0; r < gPortalSet.roomCount; ++r) {
            gPortalSet.wantedRooms[r] = r;
        }
        gDynamicLightCount = 0;
        savedLetterbox = gGame->letterboxMode;
        // A row of 100 columns holds the longest message looked for unbroken; consoleText() puts a
        // line break after each row, and a wrapped message would not be found.
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
    }
    void TearDown() override {
        // The actors go before the shared state is put back and the base is torn down, so none of
        // them outlives what it was using.
        actors.clear();
        gPortalSet.wantedRoomCount = 0;
        gDynamicLightCount = 0;
        gGame->letterboxMode = savedLetterbox;
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        SoldierFixture::TearDown();
    }

    // A soldier of the model, set up, standing on the floor.
    template <class T = CSoldier>
    T& thinker(const char* const model = "soldier.dfm", const CVector& at = {32.0f, 0.0f, 10.0f}) {
        return soldier<T>(model, at);
    }
    // A jetpack soldier bound to a skeleton without "Bip01 Spine", which set-up refuses: it is bound
    // and given its type by hand.
    CSoldier& spinelessJetpack() {
        creaturerig::SCreatureRigDesc rig = creaturerig::soldierRig("ggg_jetpack");
        rig.withoutBones = {"Bip01 Spine"};
        writeSoldierModel("nospine", rig, "nospine");
        auto made = std::make_unique<CSoldier>();
        std::snprintf(made->name, sizeof(made->name), "Soldier");
        made->motion.setModelName("nospine.dfm");
        made->setPositionAndOrientation(CVector{32.0f, 0.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
        // The call names CEnemy, which passes by the soldier's own set-up and its refusal of this
        // skeleton. The bones, type, pose and box below make up for what is skipped by that.
        made->CEnemy::setup();
        CSoldier& s = place(std::move(made));
        findBones(s, 0);
        s.soldierType = kTypeJetpack;
        s.motion.updatePose();
        s.updateBoundingBox();
        return s;
    }
    // A gun of the type in the soldier's right hand.
    CGun& arm(CSoldier& s, const int32_t gunType) {
        auto gun = std::make_unique<CGun>();
        gun->gunType = gunType;
        CGun& g = place(std::move(gun));
        s.rightHand = 1;
        // The hand must have its bone before the pick-up, since the gun's place in the hand is
        // taken from it.
        s.carryHands[1].bone = s.soldierBones[S::kBoneRHand];
        s.pickupObjectNow(1, &g, 0.0f, nullptr);
        return g;
    }
    // An ASSERT that fails in here ends this helper and not the calling test, which goes on with
    // the failure noted.
    static void putInState(CSoldier& s, const int32_t state, const float frame = 0.0f) {
        s.motion.setMotion(state, frame);
        ASSERT_EQ(s.currentState(), state);
    }
    static void run(CSoldier& s, const int32_t frames, const float dt = kFrame) {
        for (int32_t i = 0; i < frames; ++i) {
            s.process(dt);
        }
    }
    std::string consoleText() const {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            // The length is limited to the row's width, so a row filled to the end without a
            // terminator is not read past.
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }

    GoreRecorder gore;
    DebrisRecorder debris;
    // Kept from SetUp to TearDown, because the letterbox mode belongs to the global game object
    // and would carry over into later tests.
    int32_t savedLetterbox = 0;
};

// ---------------------------------------------------------------------------------------------
// The damaged jetpack

TEST_F(SoldierThinkTest, ABurningJetpackSparksEveryThirtiethsOfASecondThenExplodesOnce) {
    struct Case {
        const char* model;
        bool sparks;
    };
    // The second name serves as the label of the trace; the soldier for that row is built by
    // spinelessJetpack().
    const Case cases[] = {{"ggg_jetpack.dfm", true}, {"nospine.dfm", false}};
    // A fuse of 0.5 s lasts 50 of these steps. The loop runs 80, so 30 more frames pass in which a
    // second explosion would show.
    constexpr float kDt = 0.01f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.model);
        debris.pieces.clear();
        debris.blasts.clear();
        sounds.killed.clear();
        CSoldier& s = k.sparks ? thinker(k.model) : spinelessJetpack();
        s.jetpackBurning = 1;
        s.jetpackFuse = 0.5f;
        s.jetpackBurnSound = 77;
        std::vector<float> sparkTimes;
        int32_t litFrames = 0;
        for (int32_t frame = 0; frame < 80; ++frame) {
            // The lights are counted from zero in each frame, or the ones of earlier frames would
            // be counted again.
            gDynamicLightCount = 0;
            const size_t before = debris.pieces.size();
            s.process(kDt);
            // Pieces from index "before" onwards were thrown in this frame, which dates them to
            // frame * kDt.
            for (size_t p = before; p < debris.pieces.size(); ++p) {
                ASSERT_EQ(debris.pieces[p].type, 20);
                EXPECT_EQ(debris.pieces[p].size, 2.0f);
                sparkTimes.push_back(static_cast<float>(frame) * kDt);
            }
            for (int32_t l = 0; l < gDynamicLightCount; ++l) {
                ASSERT_EQ(gDynamicLights[l].range, 12.0f);
                const uint32_t c = gDynamicLights[l].colour;
                // The colour is packed as alpha, red, green and blue from the top byte down.
                // Shifted by 16, it leaves alpha 0xFF and red 0x00, which is 0xFF00; the lines
                // below take green and blue from the lower two bytes.
                EXPECT_EQ(c >> 16, 0xFF00u) << "opaque, no red";
                EXPECT_GE(c >> 8 & 0xFF, 30u);
                EXPECT_LE(c >> 8 & 0xFF, 50u);
                EXPECT_GE(c & 0xFF, 175u);
            }
            litFrames += gDynamicLightCount;
        }
        // This and the checks up to the sound hold for both models: without the spine there are no
        // sparks, but the fuse burns down all the same.
        ASSERT_EQ(debris.blasts.size(), 1u) << "one explosion, never a second";
        CVector nozzle;
        s.getJetNozzlePoint(nozzle, 1);
        EXPECT_LT((debris.blasts[0].position - nozzle).length(), 1e-3f) << "at the right nozzle";
        EXPECT_EQ(debris.blasts[0].radius, 10.0f);
        EXPECT_EQ(debris.blasts[0].strength, 500.0f);
        EXPECT_EQ(s.jetpackExploded, 1);
        EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), 77), sounds.killed.end())
            << "the burning sound stops";
        if (!k.sparks) {
            EXPECT_TRUE(sparkTimes.empty()) << "no lower spine, nowhere to burn";
            EXPECT_EQ(litFrames, 0);
            continue;
        }
        // The fuse lasts 50 frames: a light each, sparks from the first at 0.03 s intervals.
        EXPECT_NEAR(litFrames, 50, 1);
        // At the longest gap, 0.04 s, half a second still has room for at least 12 sparks.
        ASSERT_GE(sparkTimes.size(), 12u);
        EXPECT_EQ(sparkTimes.front(), 0.0f);
        for (size_t i = 1; i < sparkTimes.size(); ++i) {
            const float gap = sparkTimes[i] - sparkTimes[i - 1];
            EXPECT_GE(gap, 0.03f - 1e-4f) << i;
            // The timer is looked at once a frame, so a spark may come up to one step late: with
            // steps of 0.01 the gap is 0.03 or 0.04.
            EXPECT_LE(gap, 0.03f + kDt + 1e-4f) << i;
        }
        EXPECT_LE(sparkTimes.back(), 0.5f);
    }
}

// ---------------------------------------------------------------------------------------------
// Resting bodies, ghosting, turning

TEST_F(SoldierThinkTest, APooledDeadSoldierOnTheGroundRestsUnlessControlled) {
    struct Case {
        const char* what;
        int32_t dead;
        int32_t poolMe;
        bool controlled;
        bool rests;
    };
    // The first row meets all three conditions, dead, pooled and not controlled; each of the
    // others breaks one of them.
    const Case cases[] = {{"pooled and dead", 2, 1, false, true},
                          {"not pooled", 2, 0, false, false},
                          {"dying", 1, 1, false, false},
                          {"controlled", 2, 1, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DeadSoldier& s = thinker<DeadSoldier>();
        TestWalker& driver = prey(CVector{10.0f, 0.0f, 10.0f});
        // A walking motion is chosen because its frame number moves on with time, which makes a
        // standstill visible.
        putInState(s, creaturerig::kSoldierWalkState);
        // One frame is spent on landing while he still counts as alive, since the rest is tested
        // for a body on the ground.
        s.process(kFrame);
        ASSERT_NE(s.onGround, 0);
        s.dead = k.dead;
        s.poolMe = k.poolMe;
        s.whoIsControllingMe = k.controlled ? &driver : nullptr;
        s.jetpackBurnSound = 55;
        sounds.killed.clear();
        const float frame = s.motion.curFrameNumber;
        s.process(kFrame);
        EXPECT_EQ(s.motion.curFrameNumber == frame, k.rests) << "the motion stands still only at rest";
        // The burning sound is stopped in just the frames in which the body rests; in the other
        // rows it must go on.
        EXPECT_EQ(std::count(sounds.killed.begin(), sounds.killed.end(), 55) > 0, k.rests);
    }
}

TEST_F(SoldierThinkTest, ASoldierWithoutItsModelStandsInert) {
    auto s = std::make_unique<CSoldier>();
    s->motion.setModelName("nosuchsoldier.dfm");
    s->setPositionAndOrientation(CVector{32.0f, 4.0f, 10.0f}, CVector{0.0f, 0.0f, 0.0f});
    CSoldier& inert = place(std::move(s));
    inert.jetpackBurning = 1;
    // The fuse is shorter than one frame, so a soldier that ran its jetpack would explode in the
    // first of the three.
    inert.jetpackFuse = 0.01f;
    run(inert, 3);
    // He starts 4 above the floor, so an unchanged height means that gravity was not applied
    // either.
    EXPECT_EQ(inert.position.y, 4.0f);
    EXPECT_TRUE(debris.blasts.empty());
}

TEST_F(SoldierThinkTest, CharactersPassThroughInTheGhostingStates) {
    struct Case {
        int32_t state;
        float frame;
        bool ghosts;
    };
    // The rows 230, 231, 284 and 285 mark both ends of a range that ghosts from 231 to 284. State
    // 217 depends on the frame as well: at 5 it does not ghost, at 6 it does.
    const Case cases[] = {{0, 0.0f, false},  {91, 0.0f, true},  {214, 0.0f, true}, {230, 0.0f, false},
                          {231, 0.0f, true}, {284, 0.0f, true}, {285, 0.0f, false}, {330, 0.0f, true},
                          {217, 5.0f, false}, {217, 6.0f, true}, {213, 8.0f, true}, {225, 2.0f, false}};
    CSoldier& s = thinker();
    for (const Case& k : cases) {
        putInState(s, k.state, k.frame);
        // The step is tiny, so the motion hardly leaves the frame it was set to and 217 at frame 5
        // does not slip on to 6.
        s.process(0.001f);
        EXPECT_EQ(s.ghostCollision != 0, k.ghosts) << "state " << k.state << " frame " << k.frame;
    }
}

TEST_F(SoldierThinkTest, EliteTypesTurnFasterWithoutRootMotion) {
    struct Case {
        const char* model;
        uint8_t suppressed;
        float factor;
    };
    const Case cases[] = {{"soldier.dfm", 1, 1.0f},     {"ggg_elite.dfm", 1, 1.5f}, {"ggg_elite.dfm", 0, 1.0f},
                          {"ss_soldier.dfm", 1, 1.5f},  {"ggg_officer.dfm", 1, 1.5f}, {"ss_officer.dfm", 1, 1.5f},
                          {"stalker.dfm", 1, 1.5f},     {"ggg_jetpack.dfm", 1, 1.0f}, {"ggg_hazmat.dfm", 1, 1.0f}};
    for (const Case& k : cases) {
        CSoldier& s = thinker(k.model);
        s.rootMotionSuppressed = k.suppressed;
        s.process(0.1f);
        // A step of 0.1 s gives 0.1 * pi, about 0.314, and 0.471 with the factor 1.5. The third
        // row shows that an elite loses the factor when root motion is not suppressed.
        EXPECT_NEAR(s.turnRate, 0.1f * kPi * k.factor, 1e-6f) << k.model << " " << int{k.suppressed};
    }
}

// ---------------------------------------------------------------------------------------------
// Free, following and scripted soldiers

TEST_F(SoldierThinkTest, AFreeSoldierWithNothingToHuntIdlesByWeaponAndControl) {
    struct Case {
        const char* what;
        int32_t gunType;
        bool controlled;
        int32_t letterbox;
        bool patrol;
        bool victim;
        int32_t playerIndex;
        int32_t desired;
        int32_t aiInControl;
    };
    // The motion-state handler asks for the soldier's own choice, 7 here.
    const Case cases[] = {
        {"no gun", -1, false, 1, false, false, -1, 0, 1},
        {"a pistol", 2, false, 1, false, false, -1, 0, 1},
        {"machine gun 6", 6, false, 1, false, false, -1, 30, 1},
        {"machine gun 12", 12, false, 1, false, false, -1, 30, 1},
        {"machine gun 30", 30, false, 1, false, false, -1, 30, 1},
        {"controlled", -1, true, 1, false, false, -1, 24, 1},
        {"controlled with a machine gun", 12, true, 1, false, false, -1, 30, 1},
        {"hunting", -1, false, 0, false, false, -1, 7, 1},
        {"a patrol", -1, false, 1, true, false, -1, 7, 1},
        {"a victim", -1, false, 1, false, true, -1, 7, 1},
        {"a player's controller", -1, false, 1, false, false, 0, 7, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CSoldier& s = thinker<PlainHandler>();
        TestWalker& other = prey(CVector{32.0f, 0.0f, 24.0f});
        if (k.gunType >= 0) {
            arm(s, k.gunType);
        }
        // The script's letterbox switches hunting off with it.
        gGame->letterboxMode = k.letterbox;
        gGame->allowEnemyAttackFlag = k.letterbox == 0 ? 1 : 0;
        s.whoIsControllingMe = k.controlled ? &other : nullptr;
        std::snprintf(s.patrolNamePattern, sizeof(s.patrolNamePattern), "%s", k.patrol ? "post*" : "");
        s.victimInfo.victim = k.victim ? &other : nullptr;
        s.playerIndex = k.playerIndex;
        // Neither 0 nor 1, so the value checked at the end must have been written by the frame.
        s.aiInControl = -1;
        // 7 is none of the idles 0, 24 and 30, so it can be told apart whether the frame replaced
        // it.
        s.desiredState = 7;
        s.process(kFrame);
        EXPECT_EQ(s.motion.desiredState, k.desired);
        EXPECT_EQ(s.aiInControl, k.aiInControl);
    }
}

TEST_F(SoldierThinkTest, EverySoldierModelLandsAndIdlesOnTheFloor) {
    // Letterbox on and attacks off leave the soldiers nothing to hunt, so they settle into their
    // idles.
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    std::vector<CSoldier*> squad;
    float x = 4.0f;
    for (const std::string& base : creaturerig::soldierModelBases()) {
        // They are dropped from 6 up and stand 4 apart, so the test covers the fall as well as the
        // rest.
        squad.push_back(&thinker((base + ".dfm").c_str(), CVector{x, 6.0f, 8.0f}));
        x += 4.0f;
    }
    CSoldier& gunner = *squad[0];
    arm(gunner, 12);
    CSoldier& held = *squad[1];
    TestWalker& holder = prey(CVector{60.0f, 0.0f, 60.0f});
    held.whoIsControllingMe = &holder;
    // 300 frames are ten seconds, far longer than the fall, so a soldier that sinks or creeps
    // after landing is caught too.
    for (int32_t frame = 0; frame < 300; ++frame) {
        for (CSoldier* s : squad) {
            s->process(kFrame);
        }
    }
    for (CSoldier* s : squad) {
        SCOPED_TRACE(s->motion.modelName);
        EXPECT_NE(s->onGround, 0);
        EXPECT_NEAR(s->position.y, 0.0f, 0.01f) << "landed on the floor and stays there";
        // The machine gunner idles in 30, the controlled one in 24 and the others in 0, the same
        // values as in the table of idles above.
        const int32_t idle = s == &gunner ? 30 : (s == &held ? 24 : 0);
        EXPECT_EQ(s->desiredState, idle);
    }
}

TEST_F(SoldierThinkTest, OnlyTheDiseasedTryAnAmbientLineEachFrame) {
    for (const char* const model : {"diseased.dfm", "mutatelitev2.dfm", "soldier.dfm", "stalker.dfm"}) {
        TalkingSoldier& s = thinker<TalkingSoldier>(model);
        run(s, 3);
        // What is expected goes by the type found at set-up and not by the model's name: three
        // frames give three requests of category 1 for type 10 and none for the others.
        const std::vector<int32_t> expected = s.soldierType == 10 ? std::vector<int32_t>{1, 1, 1} : std::vector<int32_t>{};
        EXPECT_EQ(s.categories, expected) << model;
    }
}

TEST_F(SoldierThinkTest, AScriptedWalkAsksForTheWalkOrTheRun) {
    struct Case {
        int32_t walkState;
        int32_t desired;
        bool keepsDest;
        bool confused;
    };
    // 1 asks for the walk, 31, and 2 for the run, 65. States 0 and 4 end the walk and drop the
    // target. State 3 reports its confusion but keeps the target, and an unknown state such as 9
    // keeps it without a word.
    const Case cases[] = {{0, 0, false, false}, {1, 31, true, false}, {2, 65, true, false},
                          {3, 0, true, true},   {4, 0, false, false}, {9, 0, true, false}};
    CSoldier& s = thinker();
    TestWalker& spot = prey(CVector{32.0f, 0.0f, 28.0f});
    for (const Case& k : cases) {
        // The message stays on the console until it is cleared, so without this the rows after
        // state 3 would find it again.
        gConsole->clear();
        // The target is given anew for each row, because some states take it away.
        s.scriptWalkDest = &spot;
        s.scriptWalkState = k.walkState;
        EXPECT_EQ(s.scriptWalkMotionState(), k.desired) << k.walkState;
        EXPECT_EQ(s.scriptWalkDest != nullptr, k.keepsDest) << k.walkState;
        EXPECT_EQ(consoleText().find("Soldier confused while walking to scriptDest!") != std::string::npos, k.confused)
            << k.walkState;
    }

    // Through the frame: a walk to a far spot asks for the walk or the run.
    s.scriptWalkDest = &spot;
    s.scriptWalkState = 0;
    s.desiredState = 7;
    s.process(kFrame);
    // The walk state was 0, for which the direct call asks nothing; the frame must work out a new
    // one from the 18 still to go. Either gait will do here.
    EXPECT_TRUE(s.motion.desiredState == 31 || s.motion.desiredState == 65) << s.motion.desiredState;
    s.scriptWalkDest = nullptr;
}

TEST_F(SoldierThinkTest, ASoldierHoldingItsPostIsNotKnockedAway) {
    struct Case {
        const char* what;
        int32_t holdPos;
        int32_t playerIndex;
        bool moves;
    };
    // Holding the post counts only for a soldier left to himself: the last row has the same flag
    // but a player at the controls, and he is moved.
    const Case cases[] = {{"free", 0, -1, true}, {"holding its post", 1, -1, false}, {"driven", 1, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CSoldier& s = thinker();
        // Armed: an unarmed soldier gives up his post when he thinks.
        arm(s, 2);
        s.process(kFrame);
        s.holdPosFlag = k.holdPos;
        s.playerIndex = k.playerIndex;
        s.pushVelocity = CVector{0.0f, 0.0f, 30.0f};
        const CVector before = s.position;
        // Five frames are a sixth of a second, in which a push of 30 could carry him 5 at most;
        // more than 1 counts as moved.
        run(s, 5);
        EXPECT_EQ(std::fabs(s.position.z - before.z) > 1.0f, k.moves) << s.position.z - before.z;
        EXPECT_NEAR(s.position.x, before.x, 1e-3f);
    }
}

TEST_F(SoldierThinkTest, ADeadVictimIsForgotten) {
    CSoldier& s = thinker();
    DyingWalker& victim = prey<DyingWalker>(CVector{32.0f, 0.0f, 20.0f});
    s.victimInfo.victim = &victim;
    s.process(kFrame);
    EXPECT_EQ(s.victimInfo.victim, &victim) << "a dying victim is still hunted";
    victim.dead = 2;
    s.process(kFrame);
    EXPECT_EQ(s.victimInfo.victim, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Jet flames and gravity

TEST_F(SoldierThinkTest, AFlyingJetpackFlamesAtTheRightNozzleAndClimbsWithoutGravity) {
    struct Case {
        int32_t state;
        uint8_t flying;
        uint8_t exploded;
        bool falls;
        float flame;
    };
    // The flame depends on the state, 2 in 111 and 112 and 1 in 113, 123 and 124. Gravity is a
    // separate matter: 112 and 124 flame and still fall. The last row shows that an exploded
    // jetpack loses its flame but not its hold on the height.
    const Case cases[] = {{0, 0, 0, true, 0.0f},   {111, 1, 0, false, 2.0f}, {112, 1, 0, true, 2.0f},
                          {113, 1, 0, false, 1.0f}, {123, 1, 0, false, 1.0f}, {124, 1, 0, true, 1.0f},
                          {111, 1, 1, false, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        CSoldier& s = thinker("ggg_jetpack.dfm", CVector{32.0f, 12.0f, 10.0f});
        putInState(s, k.state);
        // The jet holds the height of the waypoint.
        s.pathRequest.nextWaypoint = s.position;
        s.flying = k.flying;
        s.jetpackExploded = k.exploded;
        debris.pieces.clear();
        gDynamicLightCount = 0;
        CVector right;
        // The nozzles are read before the frame, because the frame moves the soldier and the flame
        // belongs where they were.
        s.getJetNozzlePoint(right, 1);
        CVector left;
        s.getJetNozzlePoint(left, 0);
        s.process(kFrame);
        EXPECT_EQ(s.velocity.y < 0.0f, k.falls) << s.velocity.y;
        if (k.flame == 0.0f) {
            EXPECT_TRUE(debris.pieces.empty());
            EXPECT_EQ(gDynamicLightCount, 0);
            continue;
        }
        ASSERT_EQ(debris.pieces.size(), 1u);
        EXPECT_EQ(debris.pieces[0].type, 20);
        EXPECT_EQ(debris.pieces[0].size, k.flame);
        EXPECT_LT((debris.pieces[0].position - right).length(), 1e-3f);
        ASSERT_EQ(gDynamicLightCount, 1);
        EXPECT_EQ(gDynamicLights[0].range, 14.0f);
        EXPECT_LT((gDynamicLights[0].position - (right + left) * 0.5f).length(), 1e-3f) << "between the nozzles";
        // The timer is set to 0.01 by the flame. The two steps that follow add up to 0.005 and
        // then 0.011, so the first is too early and the second brings the next piece.
        EXPECT_FLOAT_EQ(s.jetpackSparkTimer, 0.01f);
        // The next flame waits for the spark timer.
        s.process(0.005f);
        EXPECT_EQ(debris.pieces.size(), 1u);
        s.process(0.006f);
        EXPECT_EQ(debris.pieces.size(), 2u);
    }
}

// ---------------------------------------------------------------------------------------------
// Torso aim

TEST_F(SoldierThinkTest, TheTorsoTurnsAtMostAQuarterPiASecond) {
    CSoldier& s = thinker();
    s.torsoTwist = quatFromAxisAngle(kPi / 2.0f, CVector{0.0f, 1.0f, 0.0f});
    // The target is no turn at all, so the torso only has to unwind.
    setIdentityQuat(s.torsoTwistTarget);
    for (int32_t step = 1; step <= 20; ++step) {
        s.turnTorsoTowardAim(0.1f);
        // Each step of 0.1 s may turn 0.1 * pi/4, about 0.079; twenty of them make exactly the
        // quarter turn it started with.
        EXPECT_NEAR(turnOf(s.torsoTwist), kPi / 2.0f - std::min(step, 20) * 0.1f * kPi / 4.0f, 1e-4f) << step;
    }
    EXPECT_NEAR(turnOf(s.torsoTwist), 0.0f, 1e-4f) << "a quarter turn takes two seconds";
    // No turn at all leaves a finite identity on the spine.
    s.turnTorsoTowardAim(0.1f);
    // With nothing left to turn there is no axis to work out, and dividing by its zero length
    // would give NaN.
    EXPECT_TRUE(std::isfinite(s.torsoTwist.w) && std::isfinite(s.torsoTwist.x));
    EXPECT_NEAR(s.torsoTwist.w, 1.0f, 1e-6f);
    const SQuat spine = s.motion.getBoneRotation(s.soldierBones[S::kBoneSpine2]);
    EXPECT_NEAR(spine.w, 1.0f, 1e-6f);
}

TEST_F(SoldierThinkTest, TheTorsoAimsAtTheVictimInTheAimingStates) {
    struct Case {
        const char* what;
        int32_t state;
        CVector victimAt;
        int32_t stance;
        int32_t sight;
        bool twists;
    };
    // The soldier stands at (32, 0, 10) facing +z.
    const Case cases[] = {
        {"152, victim behind", 152, {26.0f, 0.0f, 2.0f}, 2, 1, true},
        {"17, victim behind", 17, {26.0f, 0.0f, 2.0f}, 2, 1, false},
        {"17, victim off ahead", 17, {40.0f, 0.0f, 20.0f}, 2, 1, false},
        {"152, flying", 152, {26.0f, 0.0f, 2.0f}, 3, 1, false},
        {"152, victim not seen", 152, {26.0f, 0.0f, 2.0f}, 2, 2, false},
        {"an idle state", 0, {26.0f, 0.0f, 2.0f}, 2, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The plain handler keeps the soldier from picking a motion of his own that would end the
        // aiming state.
        CSoldier& s = thinker<PlainHandler>();
        arm(s, 2);
        TestWalker& victim = prey(k.victimAt);
        putInState(s, k.state);
        s.stance = k.stance;
        s.victimInfo.victim = &victim;
        s.victimInfo.sightState = k.sight;
        gGame->letterboxMode = 1;
        gGame->allowEnemyAttackFlag = 0;
        float previous = 0.0f;
        for (int32_t frame = 1; frame <= 30; ++frame) {
            // Both are written again in each frame, since the frame works them out itself and
            // would undo the row's setting.
            s.stance = k.stance;
            s.victimInfo.sightState = k.sight;
            s.process(kFrame);
            const float turn = turnOf(s.torsoTwist);
            // A frame may add pi/120, about 0.026, to the turn. Thirty frames allow 0.785, and the
            // 0.1 asked for below is passed after four.
            EXPECT_LE(turn - previous, kFrame * kPi / 4.0f + 1e-4f) << frame;
            previous = turn;
        }
        EXPECT_EQ(turnOf(s.torsoTwist) > 0.1f, k.twists) << turnOf(s.torsoTwist);
    }
}

TEST_F(SoldierThinkTest, ALeaningHeadIsKeptOutOfTheWall) {
    struct Case {
        const char* what;
        int32_t state;
        bool headShown;
        bool controlled;
        bool pushed;
    };
    // The push needs a state in which the head leans out, 63 or 240, and a head to protect. A
    // controlled soldier is pushed even without his head.
    const Case cases[] = {{"dodging", 63, true, false, true},
                          {"falling", 240, true, false, true},
                          {"standing", 0, true, false, false},
                          {"headless", 63, false, false, false},
                          {"headless but controlled", 63, false, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The wall at z 30 faces the soldier; the head reaches past it.
        CSoldier& s = thinker("leaning.dfm", CVector{32.0f, 0.0f, 28.6f});
        TestWalker& driver = prey(CVector{10.0f, 0.0f, 10.0f});
        fillSlot(s, S::kPartHead1, "head1");
        s.motion.setPartStatus(s.soldierParts[S::kPartHead1], k.headShown ? 1 : 0);
        s.whoIsControllingMe = k.controlled ? &driver : nullptr;
        putInState(s, k.state);
        s.process(kFrame);
        EXPECT_EQ(s.position.z < 28.5f, k.pushed) << s.position.z;
    }
}

// ---------------------------------------------------------------------------------------------
// Bone dissolves and run blends

TEST_F(SoldierThinkTest, ADissolvingBoneShrinksAndHidesItsPartAfterOneAndAHalfSeconds) {
    CSoldier& s = thinker();
    fillSlot(s, S::kPartLArm, "larm");
    const int32_t bone = s.soldierBones[S::kBoneLUpperArm];
    const int32_t part = s.soldierParts[S::kPartLArm];
    s.startBoneDissolve(bone, part);
    // An eighth of a second has no rounding error in a float, so twelve steps make exactly 1.5 s
    // and eleven make 1.375.
    constexpr float kDt = 0.125f;
    for (int32_t frame = 1; frame < 12; ++frame) {
        s.process(kDt);
        ASSERT_TRUE(s.motion.getPartStatus(part)) << frame;
        EXPECT_LT(s.motion.getBoneScale(bone)->x, 1.0f) << frame;
        EXPECT_GT(s.motion.getBoneScale(bone)->x, 0.0f) << frame;
    }
    s.process(kDt);
    EXPECT_FALSE(s.motion.getPartStatus(part)) << "1.5 s gone";
    // The entry is marked free with -1 in both fields, or it would go on working on the bone.
    EXPECT_EQ(s.boneDissolves[0].bone, -1);
    EXPECT_EQ(s.boneDissolves[0].part, -1);

    // Without a bone to shrink the part still goes after 1.5 s.
    fillSlot(s, S::kPartRArm, "rarm");
    const int32_t arm = s.soldierParts[S::kPartRArm];
    // The part hangs on the time and not on the bone's scale: it goes in the twelfth step here
    // too.
    s.startBoneDissolve(-1, arm);
    run(s, 11, kDt);
    EXPECT_TRUE(s.motion.getPartStatus(arm));
    s.process(kDt);
    EXPECT_FALSE(s.motion.getPartStatus(arm));
}

TEST_F(SoldierThinkTest, TheRunsBlendByTheStickExceptForTheDiseased) {
    struct Case {
        const char* model;
        int32_t state;
        bool findsRuns;
        bool blends;
    };
    const Case cases[] = {{"soldier.dfm", 66, true, true},     {"soldier.dfm", 74, true, true},
                          {"soldier.dfm", 82, true, true},
                          {"diseased.dfm", 66, true, false},   {"soldier.dfm", 66, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.model) + " " + std::to_string(k.state));
        CSoldier& s = thinker(k.model);
        if (!k.findsRuns) {
            // With all entries at -1 the soldier looks like one whose model has no runs, and there
            // is nothing to blend.
            std::fill(std::begin(s.runMotions), std::end(s.runMotions), -1);
        }
        putInState(s, k.state);
        // The stick is taken from the controls only for a soldier a player drives.
        s.playerIndex = 0;
        s.controls.forward = -0.5f;
        s.controls.strafe = 0.25f;
        s.process(kFrame);
        // Only a blend takes the stick in.
        EXPECT_EQ(s.lastRunStick[0] != 0.0f, k.blends);
    }
}

// ---------------------------------------------------------------------------------------------
// A mission of every soldier model

// A hall 96 by 64 with a ledge 10 up along its far side (z 48..64) and its navigation graph; a
// mission of one soldier per model in a row, all models bound to one skeleton as the game's are.
class SoldierSceneTest : public SoldierThinkTest {
protected:
    void TearDown() override {
        // The mission is freed before the base clears the actors and puts back the shared state.
        gMission.freeMemory();
        resetLoadedVersions();
        SoldierThinkTest::TearDown();
    }

    std::vector<CSoldier*> loadScene(const int32_t postHolder) {
        std::vector<SMissionSoldier> row;
        const std::vector<std::string>& bases = creaturerig::soldierModelBases();
        for (size_t i = 0; i < bases.size(); ++i) {
            SMissionSoldier entry;
            entry.name = "Soldier" + std::to_string(i);
            entry.model = bases[i] + ".dfm";
            entry.holdPos = static_cast<int32_t>(i) == postHolder ? 1 : 0;
            // They start 4 above the floor and 6 apart in x, so number 2 is at 18 and number 3 at
            // 24; the test below counts on that gap.
            entry.at = CVector{6.0f + 6.0f * static_cast<float>(i), 4.0f, 10.0f};
            row.push_back(entry);
        }
        return loadSoldierMission(row, 10.0f);
    }
};

TEST_F(SoldierSceneTest, EverySoldierLandsIdlesHoldsItsPostOrFollows) {
    gGame->letterboxMode = 1;
    gGame->allowEnemyAttackFlag = 0;
    // Number 2 gets the post from the mission's data, while the gunner, the held one and the
    // follower are made by hand afterwards.
    std::vector<CSoldier*> squad = loadScene(2);
    ASSERT_EQ(squad.size(), creaturerig::soldierModelBases().size());
    TestVictim& heroine = prey<TestVictim>(CVector{60.0f, 0.0f, 30.0f});
    CSoldier& gunner = *squad[0];
    arm(gunner, 6);
    CSoldier& held = *squad[1];
    TestVictim& holder = prey<TestVictim>(CVector{90.0f, 0.0f, 40.0f});
    held.whoIsControllingMe = &holder;
    CSoldier& post = *squad[2];
    CSoldier& follower = *squad[3];

    std::vector<int32_t> followerAsked;
    CVector postPlace;
    for (int32_t frame = 0; frame < 300; ++frame) {
        // Two seconds are enough for all to have landed, so the push meets soldiers that stand.
        if (frame == 60) {
            postPlace = post.position;
            // Knock-back on both; the follower walks after the heroine close by.
            post.pushVelocity = CVector{20.0f, 0.0f, 0.0f};
            follower.pushVelocity = CVector{20.0f, 0.0f, 0.0f};
            // 9 lies between the two distances handed to setFollowTarget, 3 and 12, so the
            // follower should come after her at a walk.
            heroine.setPositionAndOrientation(follower.position + CVector{0.0f, 0.0f, 9.0f}, CVector{});
            follower.setFollowTarget(&heroine, 3.0f, 12.0f);
        }
        if (frame == 150) {
            // The heroine runs off: the follower runs after her.
            heroine.setPositionAndOrientation(CVector{follower.position.x, 0.0f, 44.0f}, CVector{});
        }
        for (CSoldier* s : squad) {
            s->process(kFrame);
        }
        const int32_t asked = follower.motion.desiredState;
        // A state is noted only when it differs from the last one, which turns 240 frames into a
        // short list in the order asked for.
        if (frame >= 60 && (followerAsked.empty() || followerAsked.back() != asked)) {
            followerAsked.push_back(asked);
        }
    }
    for (CSoldier* s : squad) {
        SCOPED_TRACE(s->motion.modelName);
        EXPECT_NE(s->onGround, 0);
        EXPECT_NEAR(s->position.y, 0.0f, 0.01f) << "landed and stays on the floor";
        // The follower must stay on the floor like the rest, but he is on the move and has no idle
        // to be held to.
        if (s == &follower) {
            continue;
        }
        const int32_t idle = s == &gunner ? 30 : (s == &held ? 24 : 0);
        EXPECT_EQ(s->desiredState, idle);
    }
    EXPECT_NEAR(post.position.x, postPlace.x, 1e-3f) << "the post is held";
    EXPECT_NEAR(post.position.z, postPlace.z, 1e-3f);
    // He started 6 to the right of the post, so taking 6 off leaves how far he strayed from his
    // own place; the same push did not move the post.
    EXPECT_GT(std::fabs(follower.position.x - postPlace.x - 6.0f), 1.0f) << "the follower is knocked along";
    const auto walk = std::find(followerAsked.begin(), followerAsked.end(), 31);
    ASSERT_NE(walk, followerAsked.end()) << "walks after the heroine";
    // The search for the run starts at the first walk, so a run asked for before any walk would
    // not count.
    EXPECT_NE(std::find(walk, followerAsked.end(), 65), followerAsked.end()) << "then runs";
}

}  // namespace
