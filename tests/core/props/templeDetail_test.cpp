// Temple details: the eye opening, glowing and looking, tentacles, motions and its block.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/props/templeDetail.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "support/random.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// The index is the state number the tests compare: 0 open, 1 to 5 the looks, 6 closing and 7
// closed.
const char* const kEyeStates[] = {"OPEN", "LOOK1", "LOOK2", "LOOK3", "LOOK4", "LOOK5", "CLOSING", "CLOSED"};
const char* const kEyeMotions[] = {"open", "look1", "look2", "look3", "look4", "look5", "closing", "closed"};

// A motion built here ends into itself and so loops; the eye's closing motion has that target
// replaced afterwards.
skeletonwriter::SAnimationDesc loopingMotion(const char* name, const int32_t index) {
    skeletonwriter::SAnimationDesc a;
    a.motion.name = name;
    a.motion.state = index;
    a.motion.frameCount = 10;
    a.motion.endFrame = 10;
    a.motion.endTransition.command = 2;
    a.motion.endTransition.targetMotion = index;
    return a;
}

// The eye: bone "bip eye" 3 above the root; states 0..5 open and free to jump to 0..6, 6 closing
// into 7 at its end, 7 closed and free to jump to 0. One motion per state, ten frames at 30 a second.
skeletonwriter::SSkeletonDesc eyeSkeleton(const char* eyeBone = "bip eye") {
    skeletonwriter::SSkeletonDesc s;
    s.bones = {{"Root", -1}, {eyeBone, 0}};
    for (int32_t i = 0; i < 8; ++i) {
        s.states.emplace_back(kEyeStates[i]);
        skeletonwriter::SAnimationDesc a = loopingMotion(kEyeMotions[i], i);
        if (i <= 5) {
            // Each of the six open states gets six jumps, to the other five and to closing, but
            // none to closed. State 6 gets no jump at all, so an eye that has begun to close must
            // finish before it can open again.
            for (int32_t to = 0; to <= 6; ++to) {
                if (to != i) {
                    skeletonwriter::STransitionDesc jump;
                    jump.state = to;
                    jump.targetMotion = to;
                    a.motion.transitions.push_back(jump);
                }
            }
        } else if (i == 6) {
            a.motion.endTransition.targetMotion = 7;
        } else {
            skeletonwriter::STransitionDesc open;
            open.state = 0;
            open.targetMotion = 0;
            a.motion.transitions.push_back(open);
        }
        s.motions.push_back(a);
    }
    return s;
}

deformablewriter::SDeformableDesc twoBoneModel(const std::string& skeletonName) {
    deformablewriter::SDeformableDesc m;
    m.skeletonName = skeletonName;
    m.parts = {{"body", 1, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}}};
    // The second bone sits 3 above the root and carries the box, which is why the expected light
    // position and the segment of the hit test both lie at height 3.
    m.boneOffsets = {{0, 0, 0}, {0, 3, 0}};
    m.boneBounds = {{0, 0, 0, 0, 0, 0}, {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}};
    m.boneWords = {0, 0};
    m.childBones = {1, -1};
    m.packets = {{0, -1, deformablewriter::boneBoxPacket({-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}, 1)}};
    return m;
}

// Counts the motion events handed on.
class CountingDetail : public CTempleDetail {
public:
    int32_t events = 0;
    void handleFootstepEvent(const int32_t event) override {
        ++events;
        CTempleDetail::handleFootstepEvent(event);
    }
};

// Builds small rigs on disk, loads a detail from a mission block that names one of them, and runs
// it frame by frame with the heroine placed as the test needs. What the detail does depends on its
// model name, the heroine's distance and the look timer, so the tests vary these.
class TempleDetailTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        writeRig("templeeye", eyeSkeleton());
        // The same states and motions as the eye, but without a bone named "bip eye".
        writeRig("blindeye", eyeSkeleton("bip iris"));
        skeletonwriter::SSkeletonDesc tentacle;
        tentacle.bones = {{"Root", -1}, {"Tip", 0}};
        tentacle.states = {"WAVE"};
        tentacle.motions = {loopingMotion("wave", 0)};
        writeRig("temple_tentacle", tentacle);
        // A motion of one frame that signals on it and starts over: it can use up no time.
        skeletonwriter::SSkeletonDesc stuck = tentacle;
        stuck.motions[0].motion.frameCount = 1;
        stuck.motions[0].motion.endFrame = 0;
        stuck.motions[0].motion.signals = {{0, 3}, {0, 4}};
        writeRig("stuck", stuck);
        gPortalSet.wantedRoomCount = 1;
        gPortalSet.wantedRooms[0] = 0;
        gSet->update();
    }
    void TearDown() override {
        gSet->update();
        gPortalSet.wantedRoomCount = 0;
        PropFixture::TearDown();
    }
    // The files on disk end in .skb and .bfm while the model and the tests name .skl and .dfm, so
    // finding one from the other is left to the loader.
    void writeRig(const std::string& name, const skeletonwriter::SSkeletonDesc& skeleton) {
        const std::vector<uint8_t> skb = skeletonwriter::skeletonFile(skeleton);
        folder.write("data/" + name + ".skb", std::string(skb.begin(), skb.end()));
        folder.write("models/" + name + ".bfm", deformablewriter::deformableFile(twoBoneModel(name + ".skl")));
    }

    static missionwriter::CBlock lines(const std::string& model, const std::string& motionLine,
                                       const CVector& at = {32.0f, 0.0f, 32.0f}) {
        // The parts follow the class chain from prop through character and enemy to the detail;
        // this order must match the one in which the block is read.
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z);
        missionwriter::characterProps(block, 16, missionwriter::SCharacterProps{});
        missionwriter::enemyProps(block, CEnemy::kVersion, missionwriter::SEnemyProps{});
        missionwriter::templeDetailProps(block, model, motionLine);
        return block;
    }
    // T may be a subclass, such as the counting one, while the block still says CTempleDetail.
    template <class T = CTempleDetail>
    T& detail(const std::string& model = "templeeye.dfm", const std::string& motionLine = "\"open\",0") {
        T& d = loadProp<T>("CTempleDetail", lines(model, motionLine), CTempleDetail::kVersion);
        d.setup();
        return d;
    }
    // The heroine at the offset from the detail.
    TestWalker& heroineAt(const CVector& at) {
        // This is a world position: callers add d.position themselves. The new walker takes slot
        // 0, so a second call replaces the heroine.
        TestWalker& hero = prey(at);
        gHeroes[0] = &hero;
        gNumHeroes = 1;
        return hero;
    }
    static int32_t state(const CTempleDetail& d) { return d.motion.getCurrentMotion()->state; }
};

TEST_F(TempleDetailTest, ConstructorValuesAndSetup) {
    const CTempleDetail made;
    EXPECT_STREQ(made.motion.modelName, "temple_tentacle.dfm");
    EXPECT_FLOAT_EQ(made.radius, 0.9f);
    EXPECT_FLOAT_EQ(made.height, 2.0f);
    EXPECT_FLOAT_EQ(made.victimHeight, 200.0f);
    EXPECT_FLOAT_EQ(made.smellDist, 10.0f);
    EXPECT_FLOAT_EQ(made.hitPoints, 30.0f);
    EXPECT_EQ(made.renderSecond, 0);
    EXPECT_EQ(made.showAura, 0);
    EXPECT_EQ(made.lookTimer, 0.0f);
    EXPECT_EQ(made.getActorType()->parent, &CEnemy::actorType);

    CTempleDetail& d = detail();
    d.alertSoundHandle = 9;
    d.setup();
    EXPECT_EQ(d.alertSoundHandle, 0);
    EXPECT_STREQ(d.motion.getModelName(), "templeeye.dfm");
    EXPECT_EQ(state(d), 0);
}

TEST_F(TempleDetailTest, BlockSavesBackUnchanged) {
    // The trailing remark is part of the line that saving must write back, and the frame stays 4
    // because no process() runs in between.
    const std::string motionLine = "\"closed\",4 // current motion name, curFrameNumber";
    CTempleDetail& d = loadProp<CTempleDetail>("CTempleDetail", lines("templeeye.dfm", motionLine));
    d.setup();
    EXPECT_EQ(state(d), 7);
    EXPECT_EQ(savedBlock(d), missionwriter::actorBlock("CTempleDetail", "Prop", lines("templeeye.dfm", motionLine)));
}

// An open eye stays open up to 25 units and starts closing beyond; a closed one opens within 25.
TEST_F(TempleDetailTest, EyeOpensWithinTwentyFiveUnitsAndClosesBeyond) {
    // The limit itself counts as inside: at 25.0 an open eye stays open and a closed one opens,
    // while 25.01 gives 6 and 7. The closing eye stays in 6 even at 5 units, since its motion has
    // no jump to take.
    const struct {
        const char* motion;
        float distance;
        int32_t after;
    } rows[] = {
        {"\"open\",0", 10.0f, 0},    {"\"open\",0", 25.0f, 0},    {"\"open\",0", 25.01f, 6},
        {"\"open\",0", 40.0f, 6},    {"\"closed\",0", 25.0f, 0},  {"\"closed\",0", 24.0f, 0},
        {"\"closed\",0", 25.01f, 7}, {"\"closing\",0", 5.0f, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.motion << " " << row.distance);
        CSoundCallLog sounds;
        CTempleDetail& d = detail("templeeye.dfm", row.motion);
        // With 1.5 seconds left, a frame of 0.01 cannot bring on a look, so a change of state here
        // comes from the distance alone.
        d.lookTimer = 1.5f;
        heroineAt(d.position + CVector{row.distance, 0.0f, 0.0f});
        d.process(0.01f);
        EXPECT_EQ(state(d), row.after);
        EXPECT_TRUE(sounds.played.empty()) << "no look was due";
    }
}

TEST_F(TempleDetailTest, AnOpenEyeGlowsAndLooksAroundWithItsAlertSound) {
    CSoundCallLog sounds;
    CTempleDetail& d = detail();
    heroineAt(d.position + CVector{0.0f, 0.0f, 10.0f});
    seedRandom(3);
    d.process(0.01f);
    ASSERT_EQ(gDynamicLightCount, 1);
    EXPECT_TRUE(vectorNear(gDynamicLights[0].position, d.position + CVector{0.0f, 3.0f, 0.0f}, 1e-4f))
        << "at the bip eye bone";
    EXPECT_FLOAT_EQ(gDynamicLights[0].range, 25.0f);
    EXPECT_EQ(gDynamicLights[0].colour, 0xFF1EC832u);
    // The look timer ran out at once: a look, its sound following the eye and a new timer.
    EXPECT_GE(state(d), 1);
    EXPECT_LE(state(d), 5);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"temple-eye-alert?.wav"});
    EXPECT_EQ(sounds.followed, std::vector<bool>{true});
    EXPECT_NE(d.alertSoundHandle, 0);
    EXPECT_GE(d.lookTimer, 1.0f);
    EXPECT_LE(d.lookTimer, 2.0f);

    // The next look does not restart a sound that still plays.
    d.lookTimer = 0.001f;
    gSet->update();
    // The timer has less left than this 0.01 frame, so a look falls due while the first sound's
    // handle is still held.
    d.process(0.01f);
    EXPECT_EQ(sounds.played.size(), 1u);

    // Leaving closes the eye and stops the sound; the closing motion ends closed.
    const int32_t handle = d.alertSoundHandle;
    // Thirty units is past the limit of 25, and the heroine stays there, so the eye does not open
    // again once closed.
    gHeroes[0]->setPositionAndOrientation(d.position + CVector{0.0f, 0.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
    d.process(0.01f);
    EXPECT_EQ(state(d), 6);
    EXPECT_EQ(sounds.killed, std::vector<int32_t>{handle});
    // One second in all, where ten frames at 30 a second need about a third, so the closing motion
    // has time to end in state 7.
    for (int32_t i = 0; i < 20; ++i) {
        gSet->update();
        d.process(0.05f);
    }
    EXPECT_EQ(state(d), 7);
    EXPECT_EQ(gDynamicLightCount, 0) << "no glow while closing or closed";
}

TEST_F(TempleDetailTest, ATentacleNeverLightsLooksOrSounds) {
    CSoundCallLog sounds;
    CTempleDetail& d = detail("temple_tentacle.dfm", "\"wave\",0");
    // One unit away and with the look timer at zero, an eye would glow and look at once; here
    // neither may happen.
    heroineAt(d.position + CVector{1.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 10; ++i) {
        d.process(0.1f);
    }
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(state(d), 0);
}

TEST_F(TempleDetailTest, AnEyeModelWithoutTheEyeBoneIsFatalWhenOpen) {
    CSoundCallLog sounds;
    CTempleDetail& d = detail("blindeye.dfm");
    // Renaming after the load keeps the rig without the bone while the detail takes itself for an
    // eye. The capitals show that the name is matched without regard to case.
    std::snprintf(d.motion.modelName, sizeof(d.motion.modelName), "%s", "TempleEye.dfm");
    heroineAt(d.position);
    EXPECT_EXIT(d.process(0.01f), ::testing::ExitedWithCode(1), HasSubstr("Can't find bone bip eye"));
}

TEST_F(TempleDetailTest, TheMotionRunsAtItsSpeed) {
    CTempleDetail& d = detail("temple_tentacle.dfm", "\"wave\",0");
    d.speed = 1.1f;
    d.process(0.1f);
    // 0.1 * 1.1 * 30 is 3.3 frames, short of the ten at which the motion would loop.
    EXPECT_NEAR(d.motion.curFrameNumber, 0.1f * 1.1f * 30.0f, 1e-3f);
}

TEST_F(TempleDetailTest, AMotionThatUsesNoTimeEndsTheFrame) {
    CountingDetail& d = detail<CountingDetail>("stuck.dfm", "\"wave\",0");
    d.process(0.1f);
    // Each advance stops on a signal without using up time: only the cap ends the frame.
    EXPECT_EQ(d.events, 64);
    EXPECT_TRUE(std::isfinite(d.position.x) && std::isfinite(d.position.y) && std::isfinite(d.position.z));
    // Nothing is compared after these two calls: the point is that a time that is not a number and
    // a negative one both return.
    d.advanceMotion(std::nanf(""));
    d.advanceMotion(-1.0f);
}

TEST_F(TempleDetailTest, CannotBeHurtAimedAtOrFedOn) {
    CTempleDetail& d = detail();
    d.updateBoundingBox();
    const float before = d.hitPoints;
    SDamageInfo blow;
    // More than the 30 hit points it starts with, so a blow that counted would show at once.
    blow.amount = 50.0f;
    d.takeDamage(blow);
    EXPECT_EQ(d.hitPoints, before);
    CVector points[kMaxTargetPoints];
    EXPECT_EQ(d.getTargetPoints(points), 0);
    EXPECT_EQ(d.feedMode(), 0);
    EXPECT_EQ(d.deathState(), 0);
    d.hitPoints = 0.0f;
    EXPECT_EQ(d.deathState(), 1);
    d.hitPoints = -5.0f;
    EXPECT_EQ(d.deathState(), 1) << "never dead";
    d.hitPoints = 30.0f;

    const struct {
        int32_t purpose;
        bool tested;
    } rows[] = {{kPurposeMovement, false}, {kPurposeLineOfSight, false}, {kPurposeDamage, true},
                {kPurposeCamera, false},   {kPurposeProjectile, true},   {kPurposeBlood, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.purpose);
        CCollisionInfo query;
        query.purpose = row.purpose;
        // Ten units along z at the height of the bone's box, so the segment crosses the box in
        // each row and the answer depends on the purpose alone.
        query.setSegment(d.position + CVector{0.0f, 3.0f, -5.0f}, d.position + CVector{0.0f, 3.0f, 5.0f});
        EXPECT_EQ(d.hitTest(query), row.tested);
    }
}

}  // namespace
