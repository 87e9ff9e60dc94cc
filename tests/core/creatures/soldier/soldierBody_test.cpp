// The soldier's gear slots, breathing, jet nozzles, run blend and wounds while fed on.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/effects/bodyPart.h"
#include "core/anim/motionController.h"
#include "core/anim/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using S = CSoldier;

class SoldierBodyTest : public SoldierFixture {};

// ---------------------------------------------------------------------------------------------
// Part classes

TEST_F(SoldierBodyTest, GearAndStrapOnSlots) {
    // A new soldier has empty gear slots, and -1 matches an empty slot, so a true answer for -1
    // does not mean that a real part was found.
    CSoldier s;
    EXPECT_TRUE(s.isGearPart(-1)) << "absent gear holds -1";
    EXPECT_TRUE(s.isStrapOnPart(-1));
    // A distinct stand-in part per slot.
    for (int32_t slot = 0; slot < S::kPartCount; ++slot) {
        // Numbers from 100 up give each slot a value no other slot has, so a hit names exactly one
        // slot.
        s.soldierParts[slot] = 100 + slot;
    }
    EXPECT_FALSE(s.isGearPart(-1)) << "every gear slot has its part";
    // With no slot empty the two questions differ on -1: gear now says no, strap-on still says
    // yes.
    EXPECT_TRUE(s.isStrapOnPart(-1));
    // Gear slots that count as gear but not as strapped on; they lie inside the range tested below
    // and have to be taken out by name.
    const std::vector<int32_t> loose = {S::kPartBinoculars2, S::kPartCanteen, S::kPartGasmask, S::kPartPhone1,
                                        S::kPartCigarette};
    for (int32_t slot = 0; slot < S::kPartCount; ++slot) {
        // The gear range is inclusive at both ends and rests on the order of the slot constants: a
        // slot added between these two counts as gear here.
        const bool gear = slot >= S::kPartKnifeSheathed && slot <= S::kPartPouch;
        const bool strapped = gear && std::find(loose.begin(), loose.end(), slot) == loose.end();
        EXPECT_EQ(s.isGearPart(100 + slot), gear) << slot;
        EXPECT_EQ(s.isStrapOnPart(100 + slot), strapped) << slot;
    }
    EXPECT_FALSE(s.isGearPart(99));
    EXPECT_FALSE(s.isStrapOnPart(99));
}

// ---------------------------------------------------------------------------------------------
// Breathing

TEST_F(SoldierBodyTest, MaskedModelsBreatheByLevel) {
    struct Case {
        const char* model;
        bool breathes;
    };
    const Case cases[] = {{"ggg_hazmat.dfm", true}, {"GGG_Elite.dfm", true}, {"ggg_jetpack.dfm", true},
                          {"soldier.dfm", false},   {"ggg_officer.dfm", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.model);
        CSoldier s;
        s.motion.setModelName(k.model);
        sounds.played.clear();
        sounds.killed.clear();
        // Only the first call may start a sound. The repeat finds level 1 already set, and levels
        // 0 and 4 neither start a sound nor change the level. The recorder reports the first sound
        // as already ended, so the silence of the repeat comes from the remembered level and not
        // from a sound still playing.
        s.setBreathingLevel(1);
        s.setBreathingLevel(1);
        s.setBreathingLevel(0);
        s.setBreathingLevel(4);
        if (!k.breathes) {
            EXPECT_TRUE(sounds.played.empty());
            EXPECT_EQ(s.gasMaskSoundKind, 0);
            continue;
        }
        ASSERT_EQ(sounds.played, (std::vector<std::string>{"soldier-gas-mask1.wav"})) << "one level, one start";
        EXPECT_EQ(s.gasMaskSoundKind, 1);
        // The handle is kept before the level changes, because the next start puts its own handle
        // in the field and the old one is needed to find the stop.
        const int32_t calm = s.gasMaskSound;
        EXPECT_NE(calm, 0);
        s.setBreathingLevel(3);
        EXPECT_EQ(sounds.played.back(), "soldier-gas-mask3.wav");
        EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), calm), sounds.killed.end())
            << "the calm breathing stops";
        EXPECT_EQ(s.gasMaskSoundKind, 3);
        s.setBreathingLevel(2);
        EXPECT_EQ(sounds.played.back(), "soldier-gas-mask2.wav");
        // Levels 1, 3 and 2 make three starts in all; the ignored calls added none.
        EXPECT_EQ(sounds.played.size(), 3u);
    }
}

// ---------------------------------------------------------------------------------------------
// Jet nozzles

TEST_F(SoldierBodyTest, JetNozzlesSitOnTheUpperSpine) {
    // The two x offsets are close to mirrored but not equal (-0.208381 and 0.215478), so one can't
    // be derived from the other.
    const CVector offsets[2] = {{-0.208381f, -1.50084f, -0.748355f}, {0.215478f, -1.50084f, -0.748355f}};
    for (const float yaw : {0.0f, 1.0f, -2.5f}) {
        SCOPED_TRACE(yaw);
        CSoldier& s = soldier("ggg_jetpack.dfm", CVector{30.0f, 1.0f, 12.0f}, yaw);
        findBones(s);
        CVector spine;
        // This position is in the soldier's own frame, while the nozzle point comes back in the
        // world. The point is turned back below before the two are compared, which makes the same
        // offsets hold at every yaw.
        s.motion.getBoneAbsolutePosition(spine, s.soldierBones[S::kBoneSpine2]);
        for (int32_t nozzle = 0; nozzle < 2; ++nozzle) {
            CVector world;
            EXPECT_EQ(&s.getJetNozzlePoint(world, nozzle), &world);
            // The rig's bones are not turned: the offset shows unchanged in the soldier's frame.
            CVector local;
            s.worldToLocal(local, world);
            EXPECT_NEAR(local.x - spine.x, offsets[nozzle].x, 1e-4f);
            EXPECT_NEAR(local.y - spine.y, offsets[nozzle].y, 1e-4f);
            EXPECT_NEAR(local.z - spine.z, offsets[nozzle].z, 1e-4f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Run blend

float turnOf(const SQuat& q) {
    // The w of a unit quaternion is the cosine of half the angle: 0.7071 gives 45 degrees, doubled
    // to 90. The absolute value is taken because q and -q are the same turn, and the cap at 1
    // keeps a rounding error from making acos return NaN.
    return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w)));
}

class RunBlendTest : public SoldierBodyTest {
protected:
    void SetUp() override {
        SoldierBodyTest::SetUp();
        CSoldier& s = soldier();
        findBones(s);
        soldierPtr = &s;
        CSkeleton* const skeleton = s.motion.getSkeletonPtr();
        west = skeleton->findMotion("runpistolw", 1);
        south = skeleton->findMotion("runpistols", 1);
        east = skeleton->findMotion("runpistole", 1);
    }
    // The rig's motions hold the bind pose: the spine starts a quarter turn away from it, so the
    // share of the motions shows in how much of the turn is left.
    float blend(const SMotionTweenInfo& tween, const float forward, const float strafe) {
        CSoldier& s = *soldierPtr;
        const int32_t bone = s.soldierBones[S::kBoneSpine2];
        // The quarter turn about y is set anew on each call, since the blend changes the bone. The
        // result reads as what is left of it: 90 degrees for no share, 45 for half, 0 for a whole
        // run.
        s.motion.setBoneRotation(bone, SQuat{std::cos(kPi / 4.0f), 0.0f, std::sin(kPi / 4.0f), 0.0f});
        s.controls.forward = forward;
        s.controls.strafe = strafe;
        s.blendRunDirection(tween, kRun, west, south, east);
        return turnOf(s.motion.getBoneRotation(bone)) * (180.0f / kPi);
    }
    // A state with no tween is given as previous state -1 and weight -1; the frame number stays 0
    // unless a test sets it.
    static SMotionTweenInfo tweenOf(const int32_t current, const int32_t previous, const float weight) {
        SMotionTweenInfo t = {};
        t.tweenWeight = weight;
        t.curState = current;
        t.prevState = previous;
        return t;
    }

    static constexpr int32_t kRun = creaturerig::kSoldierPistolRunState;
    CSoldier* soldierPtr = nullptr;
    int32_t west = -1;
    int32_t south = -1;
    int32_t east = -1;
};

TEST_F(RunBlendTest, TheStickTurnsTheRunByTheStatesShare) {
    struct Case {
        const char* what;
        SMotionTweenInfo tween;
        float forward;
        float strafe;
        float degrees;
    };
    // The order of the rows matters, as the soldier remembers its last push: the first row needs a
    // soldier never pushed, the last one relies on the rows before it. Only the direction of the
    // stick counts: -0.4 at half weight leaves 45 degrees, where scaling by its length would leave
    // 72.
    const Case cases[] = {
        {"never pushed: nothing", tweenOf(kRun, -1, -1.0f), 0.0f, 0.0f, 90.0f},
        {"ahead: the run as it is", tweenOf(kRun, -1, -1.0f), 1.0f, 0.0f, 90.0f},
        {"back, no tween: the south run whole", tweenOf(kRun, -1, -1.0f), -1.0f, 0.0f, 0.0f},
        {"back, half tweened in", tweenOf(kRun, 3, 0.5f), -0.4f, 0.0f, 45.0f},
        {"back, tweening out", tweenOf(3, kRun, 0.5f), -1.0f, 0.0f, 45.0f},
        {"right: the east run whole", tweenOf(kRun, -1, -1.0f), 0.0f, 1.0f, 0.0f},
        {"left, half tweened in", tweenOf(kRun, 3, 0.5f), 0.0f, -0.3f, 45.0f},
        {"another state: nothing", tweenOf(3, 4, 0.5f), -1.0f, 0.0f, 90.0f},
        {"centred: the last push holds", tweenOf(kRun, -1, -1.0f), 0.0f, 0.0f, 0.0f},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(blend(k.tween, k.forward, k.strafe), k.degrees, 0.5f) << k.what;
    }
    // This push came from the row of another state: it was remembered although nothing was
    // blended, and the centred row after it left it alone.
    EXPECT_FLOAT_EQ(soldierPtr->lastRunStick[0], -1.0f) << "the last push was straight back";
    EXPECT_FLOAT_EQ(soldierPtr->lastRunStick[1], 0.0f);
    // A diagonal push back and right takes part of the east run over the south one.
    const float diagonal = blend(tweenOf(kRun, -1, -1.0f), -1.0f, 1.0f);
    EXPECT_NEAR(diagonal, 0.0f, 0.5f);
    // Ahead adds no motion of its own, so only the east run takes a share and some of the quarter
    // turn must remain; the exact share is left open.
    const float aheadRight = blend(tweenOf(kRun, -1, -1.0f), 1.0f, 1.0f);
    EXPECT_GT(aheadRight, 1.0f);
    EXPECT_LT(aheadRight, 89.0f);
    // A frame far past the runs' ends samples their last frame.
    SMotionTweenInfo late = tweenOf(kRun, -1, -1.0f);
    late.curFrameNumber = 1e6f;
    EXPECT_NEAR(blend(late, -1.0f, 0.0f), 0.0f, 0.5f);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Feeding wounds

class FeedingWoundTest : public SoldierBodyTest {
protected:
    void SetUp() override {
        SoldierBodyTest::SetUp();
        // The pool of severed parts is global, so it is emptied before and after each test to keep
        // the count of used parts from carrying over.
        resetBodyParts();
    }
    void TearDown() override {
        actors.clear();
        resetBodyParts();
        SoldierBodyTest::TearDown();
    }
    // The soldier with its body slots and a helmet for a hat.
    CSoldier& fed() {
        CSoldier& s = soldier();
        findBones(s);
        const struct {
            int32_t slot;
            const char* part;
        } slots[] = {{S::kPartLArm, "larm"},      {S::kPartRArm, "rarm"},     {S::kPartLForeArm, "lforearm"},
                     {S::kPartRForeArm, "rforearm"}, {S::kPartLThigh, "lthigh"}, {S::kPartRThigh, "rthigh"},
                     {S::kPartLShin, "lshin"},    {S::kPartRShin, "rshin"},   {S::kPartLHand, "lhand"},
                     {S::kPartRHand, "rhand"},    {S::kPartHead2, "head2"},   {S::kPartHead3, "head3"},
                     {S::kPartTorso2, "torso2"},  {S::kPartTorso3, "torso3"}, {S::kPartTorso1, "torso1"},
                     {S::kPartWaist, "waist"},    {S::kPartHead1, "head1"},   {S::kPartHat, "helmet"}};
        for (const auto& slot : slots) {
            fillSlot(s, slot.slot, slot.part);
            body.push_back(slot.slot);
        }
        // The hat has to stay the last row of the table: this takes it off the list again, so that
        // it is neither counted nor hidden as a part of the body.
        body.pop_back();
        return s;
    }
    int32_t bodyShown(const CSoldier& s) const {
        return static_cast<int32_t>(std::count_if(body.begin(), body.end(), [&](const int32_t slot) {
            return s.hasPart(slot);
        }));
    }

    GoreRecorder gore;
    DebrisRecorder debris;
    std::vector<int32_t> body;
};

TEST_F(FeedingWoundTest, AWoundTakesOneShownPartAndStreamsBloodToTheTarget) {
    struct Case {
        const char* what;
        bool spray;
        bool bodyLeft;
        bool hatSevered;
        int32_t dissolves;
        bool cut;
        bool hatShown;
    };
    // Spraying starts a dissolve and cuts nothing; severing cuts and starts no dissolve. With no
    // body part shown neither happens, but the blood and the return of the hat still do.
    const Case cases[] = {
        {"spray", true, true, false, 1, false, true},
        {"sever", false, true, false, 0, true, true},
        {"spray, nothing left", true, false, false, 0, false, true},
        {"sever, nothing left", false, false, false, 0, false, true},
        {"the hat flew off before", true, true, true, 1, false, false},
    };
    const CVector target = {40.0f, 6.0f, 20.0f};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gore.streams.clear();
        debris.pieces.clear();
        resetBodyParts();
        CSoldier& s = fed();
        const int32_t hat = s.soldierParts[S::kPartHat];
        if (k.hatSevered) {
            // The dress may have left the helmet off: it is worn when it flies off.
            s.motion.setPartStatus(hat, 1);
            EXPECT_TRUE(s.severPartTree(nullptr, hat));
        }
        // The hat is hidden in every case, so finding it shown at the end means the wound put it
        // back; one that was severed before must stay off.
        s.motion.setPartStatus(hat, 0);
        if (!k.bodyLeft) {
            for (const int32_t slot : body) {
                s.motion.setPartStatus(s.soldierParts[slot], 0);
            }
        }
        const int32_t shownBefore = bodyShown(s);
        s.woundWhileFed(target, k.spray);

        int32_t dissolving = 0;
        for (const SBoneDissolve& d : s.boneDissolves) {
            if (d.timeLeft > 0.0f) {
                ++dissolving;
                // The full 1.5 is still left because no time passes between the wound and this
                // check.
                EXPECT_EQ(d.timeLeft, 1.5f);
                EXPECT_TRUE(s.motion.getPartStatus(d.part)) << "shown until the dissolve ends";
            }
        }
        EXPECT_EQ(dissolving, k.dissolves);
        EXPECT_EQ(static_cast<int32_t>(debris.pieces.size()), k.dissolves);
        for (const DebrisRecorder::SPiece& p : debris.pieces) {
            EXPECT_EQ(p.type, 18);
            EXPECT_GE(p.size, 1.4f);
            EXPECT_LE(p.size, 2.8f);
            EXPECT_EQ(p.life, 0.95f);
            // The mask drops the red byte, so alpha must be full and green and blue zero. Red is
            // then checked by itself: 32 to 128 allows 0xFF200000 to 0xFF800000.
            EXPECT_EQ(p.colour & 0xFF00FFFFu, 0xFF000000u) << "opaque red";
            EXPECT_GE(p.colour >> 16 & 0xFF, 32u);
            EXPECT_LE(p.colour >> 16 & 0xFF, 128u);
        }
        // A sprayed part is still shown while it dissolves, so the count falls only when a part is
        // severed.
        EXPECT_EQ(shownBefore > bodyShown(s), k.cut) << "a severed part goes at once, its dependants with it";
        // The last case holds the pool to empty as well, although its hat was severed after the
        // reset: that call, given a null first argument, leaves no part in use.
        EXPECT_EQ(gBodyPartPool.usedCount > 0, k.cut);

        ASSERT_EQ(gore.streams.size(), 1u) << "blood streams in every case";
        const GoreRecorder::SStream& stream = gore.streams[0];
        CVector middle;
        // The box is in the soldier's frame, so its centre is taken there and then moved into the
        // world.
        s.localToWorld(middle, (s.box.min + s.box.max) * 0.5f);
        EXPECT_LT((stream.from - middle).length(), 1e-4f) << "from the middle of the body";
        EXPECT_EQ(stream.to.x, target.x);
        EXPECT_EQ(stream.to.y, target.y);
        EXPECT_GE(stream.size, 0.5f);
        EXPECT_LE(stream.size, 2.0f);
        EXPECT_EQ(stream.colour & 0xFF00FFFFu, 0xFF000000u);
        EXPECT_GE(stream.colour >> 16 & 0xFF, 32u);
        EXPECT_EQ(s.motion.getPartStatus(hat), k.hatShown);
    }
}

}  // namespace
