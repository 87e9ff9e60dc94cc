// The flame: its block at every version, the shared torch sounds and flicker light, lighting and
// putting out by conditions, and the three layers of strips it draws.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/actors/mission.h"
#include "core/game/game.h"
#include "core/props/flame.h"
#include "core/world/set.h"
#include "engine/CMini3D.h"
#include "engine/vertexFormats.h"
#include "sound/SfxOptions.h"
#include "support/random.h"
#include "tools/mission/flamewriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// The default step of frame(): 30 calls add up to one second of flame time.
constexpr float kFrame = 1.0f / 30.0f;

// Plays are logged with their start options; a handle plays until a test ends it or it is stopped.
class TorchLog : public CSoundCallLog {
public:
    // The start options are global state that the flame sets around the call, so they have to be
    // read here, while the call is running. The depth is logged to show whether the flame pushed
    // options of its own or wrote into those of its caller.
    int32_t play(const void* owner, const char* sound, const CVector& at, const CVector* follow,
                 const float delay) override {
        startTypes.push_back(nextSfxOptions().playbackPosType);
        startPositions.push_back(nextSfxOptions().playbackPos);
        depths.push_back(nextSfxOptionsDepth());
        const int32_t handle = CSoundCallLog::play(owner, sound, at, follow, delay);
        playing.insert(handle);
        return handle;
    }
    // A stopped handle is logged and also leaves the playing set, so isPlaying answers false for
    // it from then on.
    void killSfx(const int32_t handle) override {
        CSoundCallLog::killSfx(handle);
        playing.erase(handle);
    }
    bool isPlaying(const int32_t handle) override { return playing.count(handle) != 0; }
    // The handles that isPlaying reports as running. A test that erases one directly imitates a
    // sound that ended by itself: the flame sees it as finished, yet nothing is added to killed.
    std::set<int32_t> playing;
    std::vector<int32_t> startTypes;
    std::vector<float> startPositions;
    std::vector<int32_t> depths;
};

// A test describes a flame with SFlameProps, gets it loaded and set up by flame(), steps it with
// frame() and looks at the lights, the logged sounds or the recorded draw lists. The torch slots,
// the flicker radius, the light list, the edit mode and the camera are shared between flames and
// tests, so SetUp and TearDown put back what a test may have changed.
class FlameTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        for (const STextureRef& strip : CFlame::flameStripTextures) {
            addColourTexture(strip.name, 0x80FFFFFF);
        }
        // A handle left in a slot by an earlier test could look like one from this test's log and
        // change which slot is taken.
        for (STorchSoundSlot& slot : CFlame::torchSoundSlots) {
            slot = STorchSoundSlot{};
        }
        gPortalSet.wantedRoomCount = 1;
        gPortalSet.wantedRooms[0] = 0;
        gDynamicLightCount = 0;
        listener = CVector{10.0f, 1.0f, 10.0f};
        moveListener(listener);
        // Flames draw their start frame, frame rate, mirroring, sound factor and flicker at
        // random. The fixed seed gives each test the same draws on each run.
        seedRandom(7);
    }
    void TearDown() override {
        gDynamicLightCount = 0;
        gMission.editMode = 0;
        gSet->renderingToTexture = 0;
        moveListener(CVector{0.0f, 0.0f, 0.0f});
        CMini3D::disableFog();
        PropFixture::TearDown();
    }
    // The listener is the position of camera view 0; distances to the torches are measured from
    // there.
    static void moveListener(const CVector& at) {
        gCameraViews[0].position[0] = at.x;
        gCameraViews[0].position[1] = at.y;
        gCameraViews[0].position[2] = at.z;
    }
    // Writes the props as a block of the given version, loads it through the normal prop loading
    // and runs setup. Tests hold several of the returned flames at once, so a later call must
    // leave the earlier ones alive.
    CFlame& flame(const missionwriter::SFlameProps& props, const CVector& at = {10.0f, 0.0f, 20.0f},
                  const int32_t version = CFlame::kVersion) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z);
        missionwriter::flameProps(block, version, props);
        CFlame& f = loadProp<CFlame>("CFlame", block, version);
        f.setup();
        return f;
    }
    // One frame as the loop runs it: the set's frame lights start empty.
    static void frame(CFlame& f, const float step = kFrame) {
        gDynamicLightCount = 0;
        f.process(step);
    }
    CVector listener;
};

TEST_F(FlameTest, ClassDrawsInTheSecondPassOnlyWithItsDefaults) {
    EXPECT_STREQ(CFlame::actorType.name, "CFlame");
    EXPECT_EQ(CFlame::actorType.currentVersion, 11);
    EXPECT_EQ(CFlame::actorType.parent, &CBraskActor::actorType);
    // A value other than 0 is written first, so that the 0 read after the constructor proves a
    // reset. The radius is static: creating a flame also restarts the flicker of those already
    // burning.
    CFlame::flickerRadius = 3.0f;
    CFlame fresh;
    EXPECT_FLOAT_EQ(CFlame::flickerRadius, 0.0f) << "every new flame starts the shared flicker again";
    EXPECT_EQ(fresh.renderMain, 0);
    EXPECT_EQ(fresh.renderSecond, 1);
    EXPECT_EQ(fresh.flameState, 1);
    EXPECT_EQ(fresh.flameVisible, 1);
    EXPECT_EQ(fresh.smoking, 1);
    EXPECT_EQ(fresh.frameCount, 32);
    EXPECT_FLOAT_EQ(fresh.lifeSpan, 4.0f);
    EXPECT_FLOAT_EQ(fresh.randomness, 0.05f);
    fresh.clearFlameVisible();
    EXPECT_EQ(fresh.flameVisible, 0);
    for (int32_t i = 0; i < kFlameStripTextures; ++i) {
        EXPECT_EQ(CFlame::flameStripTextures[i].tag, 13);
        EXPECT_EQ(std::string(CFlame::flameStripTextures[i].name), "FLAMESTRIP" + std::to_string(i + 1) + ".TIF");
    }
}

TEST_F(FlameTest, BlocksOfEveryVersionLoadAndSaveAsTheCurrentOne) {
    // The values that are checked one by one below differ from the defaults of a new flame. A
    // field that a version should read but skips, or the reverse, therefore shows up at the exact
    // version where it is added.
    missionwriter::SFlameProps props;
    props.flameSize[0] = 2.0f;
    props.flameSize[1] = 3.0f;
    props.flameSize[2] = 1.5f;
    props.whichFlame = 2;
    props.globeScalar = 1.5f;
    props.onEvent = "lightIt";
    props.offEvent = "douseIt";
    props.flameState = 0;
    props.intensity = 0.5f;
    props.randomness = 0.2f;
    props.burnHero = 1;
    props.burnEnemy = 1;
    props.lifeSpan = 9.0f;
    props.age = 0.5f;
    props.smoking = false;
    props.perpetual = true;
    props.playSound = 1;
    props.castShadows = 1;
    // Each version adds fields to the ones before it. At version 7, for example, intensity is read
    // as 0.5 and burnEnemy as 1, while lifeSpan stays at its default of 4 because it arrives with
    // version 8.
    for (int32_t version = 1; version <= CFlame::kVersion; ++version) {
        SCOPED_TRACE(version);
        CFlame& f = flame(props, CVector{1.0f, 2.0f, 3.0f}, version);
        EXPECT_FLOAT_EQ(f.flameSize.y, 3.0f);
        EXPECT_EQ(f.whichFlame, version >= 2 ? 2 : 0);
        EXPECT_FLOAT_EQ(f.globeScalar, version >= 2 ? 1.5f : 0.0f);
        EXPECT_EQ(std::string(f.onEvent), version >= 3 ? "lightIt" : "");
        EXPECT_EQ(std::string(f.offEvent), version >= 4 ? "douseIt" : "");
        EXPECT_EQ(f.flameState, version >= 5 ? 0 : 1);
        EXPECT_FLOAT_EQ(f.intensity, version >= 6 ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(f.randomness, version >= 6 ? 0.2f : 0.05f);
        EXPECT_EQ(f.burnEnemy, version >= 7 ? 1 : 0);
        EXPECT_FLOAT_EQ(f.lifeSpan, version >= 8 ? 9.0f : 4.0f);
        EXPECT_FLOAT_EQ(f.age, version >= 8 ? 0.5f : 0.0f);
        EXPECT_EQ(f.smoking, version >= 8 ? 0 : 1);
        EXPECT_EQ(f.perpetual, version >= 9 ? 1 : 0);
        EXPECT_EQ(f.playSoundFlag, version >= 10 ? 1 : 0);
        EXPECT_EQ(f.castShadows, version >= 11 ? 1 : 0);

        // The expected block is built from what the flame holds after loading, not from the
        // written props. Fields that an old block lacked are thus expected to be saved with their
        // defaults, in the layout of the current version. The size is copied from props, as it is
        // present from version 1.
        missionwriter::SFlameProps now;
        std::copy(std::begin(props.flameSize), std::end(props.flameSize), std::begin(now.flameSize));
        now.whichFlame = f.whichFlame;
        now.globeScalar = f.globeScalar;
        now.onEvent = f.onEvent;
        now.offEvent = f.offEvent;
        now.flameState = f.flameState;
        now.intensity = f.intensity;
        now.randomness = f.randomness;
        now.burnHero = f.burnHero;
        now.burnEnemy = f.burnEnemy;
        now.lifeSpan = f.lifeSpan;
        now.age = f.age;
        now.smoking = f.smoking != 0;
        now.perpetual = f.perpetual != 0;
        now.playSound = f.playSoundFlag;
        now.castShadows = f.castShadows;
        missionwriter::CBlock expected = propBaseLines(1.0f, 2.0f, 3.0f);
        missionwriter::flameProps(expected, CFlame::kVersion, now);
        EXPECT_EQ(savedBlock(f), missionwriter::actorBlock("CFlame", "Prop", expected));
    }
}

TEST_F(FlameTest, SetupSizesTheBoxAndStartsTheStripsAtARandomFrame) {
    missionwriter::SFlameProps props;
    props.flameSize[0] = 2.0f;
    props.flameSize[1] = 3.0f;
    props.flameSize[2] = 4.0f;
    std::set<int32_t> mirrors;
    // Forty flames are made so that both mirror values turn up among the random draws, and so that
    // the ranges are tested on more than one draw.
    for (int32_t i = 0; i < 40; ++i) {
        CFlame& f = flame(props);
        // The box is centred on the flame in x and z and has a margin of 0.1 below and above:
        // width 2 gives -1 to 1, depth 4 gives -2 to 2, and height 3 gives -0.1 to 3.1.
        EXPECT_TRUE(vectorNear(f.box.min, CVector{-1.0f, -0.1f, -2.0f}));
        EXPECT_TRUE(vectorNear(f.box.max, CVector{1.0f, 3.1f, 2.0f}));
        EXPECT_EQ(f.framePosition, std::floor(f.framePosition)) << "a whole frame";
        EXPECT_GE(f.framePosition, 0.0f);
        EXPECT_LE(f.framePosition, 16.0f);
        EXPECT_GE(f.frameRate, 15.0f);
        EXPECT_LE(f.frameRate, 25.0f);
        mirrors.insert(f.mirrorTexture);
    }
    EXPECT_EQ(mirrors, (std::set<int32_t>{0, 1}));
    for (const STextureRef& strip : CFlame::flameStripTextures) {
        EXPECT_GT(strip.index, 0) << strip.name << " loaded at setup";
    }
}

TEST_F(FlameTest, FourTorchSoundsPlayForAllFlamesTheNearestWinning) {
    TorchLog sounds;
    // Taken before any flame plays, because the test compares against this depth and does not
    // assume that the option stack is empty.
    const int32_t baseDepth = nextSfxOptionsDepth();
    missionwriter::SFlameProps props;
    props.playSound = 1;
    // Five flames 5..25 units from the listener along z.
    std::vector<CFlame*> flames;
    // The offsets are along z alone, so the distances are exactly 5, 10, 15, 20 and 25.
    for (int32_t i = 0; i < 5; ++i) {
        flames.push_back(&flame(props, listener + CVector{0.0f, 0.0f, 5.0f + 5.0f * static_cast<float>(i)}));
    }
    for (CFlame* f : flames) {
        frame(*f);
    }
    ASSERT_EQ(sounds.played.size(), 4u) << "one sound each for the first four";
    EXPECT_EQ(flames[4]->torchSoundHandle, 0) << "the fifth is not nearer than any playing one";
    for (size_t i = 0; i < sounds.played.size(); ++i) {
        float factor = 0.0f;
        ASSERT_EQ(std::sscanf(sounds.played[i].c_str(), "torch.wav * %f", &factor), 1) << sounds.played[i];
        EXPECT_GE(factor, 0.95f);
        EXPECT_LE(factor, 1.05f);
        EXPECT_EQ(sounds.startTypes[i], SFX_POS_FRACTION);
        EXPECT_GE(sounds.startPositions[i], 0.0f);
        EXPECT_LE(sounds.startPositions[i], 1.0f);
        EXPECT_EQ(sounds.depths[i], baseDepth + 1) << "under its own pushed options";
        // Free slots are filled from the first one on, so slot i belongs to flame i here. The
        // later steps rely on this when they name slots 1 and 3.
        EXPECT_EQ(CFlame::torchSoundSlots[i].handle, flames[i]->torchSoundHandle);
        EXPECT_TRUE(vectorNear(CFlame::torchSoundSlots[i].position, flames[i]->position));
    }
    EXPECT_EQ(nextSfxOptionsDepth(), baseDepth) << "and popped after";
    EXPECT_TRUE(sounds.killed.empty());

    // Playing sounds are left alone.
    for (CFlame* f : flames) {
        frame(*f);
    }
    EXPECT_EQ(sounds.played.size(), 4u);

    // When the second flame's sound ends, the fifth takes its slot.
    const int32_t ended = flames[1]->torchSoundHandle;
    // The slot still holds the ended handle; it counts as free because isPlaying is now false for
    // it.
    sounds.playing.erase(ended);
    frame(*flames[4]);
    ASSERT_EQ(sounds.played.size(), 5u);
    EXPECT_EQ(CFlame::torchSoundSlots[1].handle, flames[4]->torchSoundHandle);
    EXPECT_EQ(sounds.killed, std::vector<int32_t>{ended}) << "the slot's old sound is stopped first";

    // A flame nearer than all four playing ones takes over the farthest (the fifth's, 25 away).
    CFlame& nearest = flame(props, listener + CVector{1.0f, 0.0f, 0.0f});
    frame(nearest);
    ASSERT_EQ(sounds.played.size(), 6u);
    EXPECT_EQ(sounds.killed.back(), flames[4]->torchSoundHandle);
    EXPECT_EQ(CFlame::torchSoundSlots[1].handle, nearest.torchSoundHandle);
    EXPECT_TRUE(vectorNear(CFlame::torchSoundSlots[1].position, nearest.position));

    // The fifth flame, whose sound was taken, is farther than every playing one: no slot.
    frame(*flames[4]);
    EXPECT_EQ(sounds.played.size(), 6u);
    // The second, 10 away, takes the slot of the fourth, 20 away.
    frame(*flames[1]);
    ASSERT_EQ(sounds.played.size(), 7u);
    EXPECT_EQ(sounds.killed.back(), flames[3]->torchSoundHandle);
    EXPECT_EQ(CFlame::torchSoundSlots[3].handle, flames[1]->torchSoundHandle);
}

TEST_F(FlameTest, TorchSoundNeedsTheListenerWithinFiftyUnitsAndThePlayFlag) {
    TorchLog sounds;
    missionwriter::SFlameProps props;
    props.playSound = 1;
    // The offset (0, 30, 40) is 50 long, right at the limit, which does not count as within reach.
    // With 39.9 in place of 40 the distance is about 49.92 and the sound starts.
    CFlame& far = flame(props, listener + CVector{0.0f, 30.0f, 40.0f});
    frame(far);
    EXPECT_TRUE(sounds.played.empty()) << "exactly 50 units away is too far";
    CFlame& near = flame(props, listener + CVector{0.0f, 30.0f, 39.9f});
    frame(near);
    ASSERT_EQ(sounds.played.size(), 1u);

    // Switched off: the held sound is stopped and forgotten.
    const int32_t held = near.torchSoundHandle;
    near.playSoundFlag = 0;
    frame(near);
    EXPECT_EQ(sounds.killed, std::vector<int32_t>{held});
    EXPECT_EQ(near.torchSoundHandle, 0);
    // The second frame must not stop the sound again: the handle was set to 0 by the first one,
    // which marks that nothing is held.
    frame(near);
    EXPECT_EQ(sounds.killed.size(), 1u);

    // The default props leave the play flag off, so even a flame 2 units away stays silent.
    CFlame& quiet = flame(missionwriter::SFlameProps{}, listener + CVector{0.0f, 0.0f, 2.0f});
    frame(quiet);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(FlameTest, LightFlickersWithinItsRangeByAtMostTheRandomnessAFrame) {
    missionwriter::SFlameProps props;
    props.globeScalar = 2.0f;
    props.castShadows = 1;
    CFlame& f = flame(props, CVector{10.0f, 1.0f, 20.0f});
    // The shared radius starts at 0, below the range. The first frame lifts it straight to the low
    // end, without the limit on the change per frame that holds afterwards.
    frame(f);
    ASSERT_EQ(gDynamicLightCount, 1);
    EXPECT_FLOAT_EQ(gDynamicLights[0].range, 0.9f) << "raised from 0 to the low end at once";
    EXPECT_FLOAT_EQ(CFlame::flickerRadius, 0.9f);
    EXPECT_TRUE(vectorNear(gDynamicLights[0].position, f.position));
    EXPECT_EQ(gDynamicLightFlags[0][0], 0);
    EXPECT_EQ(gDynamicLightFlags[0][1], 1) << "castShadows is the shadow word";
    float last = 0.9f;
    float highest = 0.0f;
    // At 0.05 a frame, crossing from 0.9 to 2.9 takes at least 40 frames, so 400 leave room for
    // the radius to wander to the ends, where the limits are put to the test.
    for (int32_t i = 0; i < 400; ++i) {
        frame(f);
        ASSERT_EQ(gDynamicLightCount, 1);
        const float r = gDynamicLights[0].range;
        EXPECT_GE(r, 0.9f);
        EXPECT_LE(r, 2.9f);
        EXPECT_LE(std::fabs(r - last), 0.05f + 1e-6f);
        highest = std::max(highest, r);
        last = r;
        // The colour is packed as alpha, red, green and blue from the top byte down. Red has no
        // upper check because a masked byte cannot exceed 255.
        const uint32_t c = gDynamicLights[0].colour;
        EXPECT_EQ(c >> 24, 255u);
        EXPECT_GE((c >> 16) & 0xFF, 230u);
        EXPECT_GE((c >> 8) & 0xFF, 210u);
        EXPECT_LE((c >> 8) & 0xFF, 230u);
        EXPECT_GE(c & 0xFF, 180u);
        EXPECT_LE(c & 0xFF, 200u);
    }
    EXPECT_GT(highest, 1.0f) << "the radius wanders";

    // The range scales with the intensity, and no strength means no light.
    props.globeScalar = 1.0f;
    props.intensity = 10.0f;
    // With no randomness, and the flicker restarted by the creation of the new flame, the first
    // range is exactly the low end for this strength.
    props.randomness = 0.0f;
    CFlame& bright = flame(props);
    frame(bright);
    ASSERT_EQ(gDynamicLightCount, 1);
    EXPECT_FLOAT_EQ(gDynamicLights[0].range, 4.5f);
    props.globeScalar = 0.0f;
    CFlame& dark = flame(props);
    frame(dark);
    EXPECT_EQ(gDynamicLightCount, 0);
}

TEST_F(FlameTest, ConditionsLightAndPutOutTheFlame) {
    TorchLog sounds;
    missionwriter::SFlameProps props;
    props.flameState = 0;
    props.onEvent = "lightIt";
    props.offEvent = "douseIt";
    props.globeScalar = 1.0f;
    props.playSound = 1;
    // An age other than 0 is needed to see that lighting the flame sets it back.
    props.age = 3.0f;
    CFlame& f = flame(props, listener + CVector{0.0f, 0.0f, 5.0f});
    // Cleared by hand, so that the 1 found after lighting must have been written by the flame
    // itself.
    f.flameVisible = 0;
    const float startFrame = f.framePosition;
    frame(f);
    EXPECT_EQ(f.flameState, 0);
    EXPECT_FLOAT_EQ(f.framePosition, startFrame) << "an unlit flame does not animate";
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_TRUE(sounds.played.empty());

    gEventList->setPersistentEvent("lightIt", true);
    frame(f);
    EXPECT_EQ(f.flameState, 1);
    EXPECT_EQ(f.flameVisible, 1);
    // The step of the lighting frame is not left in the age, although the strip animation already
    // advances in that same frame.
    EXPECT_FLOAT_EQ(f.age, 0.0f) << "lighting restarts the age";
    EXPECT_EQ(gDynamicLightCount, 1);
    EXPECT_EQ(sounds.played.size(), 1u);
    EXPECT_GT(f.framePosition, startFrame);

    // The on condition is withdrawn before the off condition is raised, so the two are not true
    // together and the result does not depend on which one is tested first.
    gEventList->setPersistentEvent("lightIt", false);
    gEventList->setPersistentEvent("douseIt", true);
    frame(f);
    EXPECT_EQ(f.flameState, 0);
    EXPECT_EQ(gDynamicLightCount, 0);
    EXPECT_TRUE(sounds.killed.empty()) << "the torch sound runs out by itself";
    // Clears what was recorded so far, so that an empty list below speaks for this one draw call.
    vyxnull::clearCalls();
    EXPECT_EQ(f.renderSecondPass(), 0);
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(FlameTest, StripsAnimateAndTheSmokeTimerRestarts) {
    missionwriter::SFlameProps props;
    CFlame& f = flame(props);
    // 31 + 20 * 0.1 = 33, which is past the 32 frames, and 33 - 32 = 1.
    f.framePosition = 31.0f;
    f.frameRate = 20.0f;
    frame(f, 0.1f);
    EXPECT_FLOAT_EQ(f.framePosition, 1.0f) << "past the last frame it wraps once";
    f.angles = CVector{0.5f, 0.25f, 0.125f};
    // A step of 0.05 takes the timer below 0, and it is then drawn anew between 0.2 and 0.4. In
    // the following frame it just counts down by the step.
    f.smokeTimer = 0.01f;
    frame(f, 0.05f);
    EXPECT_TRUE(vectorNear(f.angles, CVector{0.0f, 0.0f, 0.0f}));
    EXPECT_GE(f.smokeTimer, 0.2f);
    EXPECT_LE(f.smokeTimer, 0.4f);
    const float timer = f.smokeTimer;
    frame(f, 0.05f);
    EXPECT_FLOAT_EQ(f.smokeTimer, timer - 0.05f);

    // Steps a frame loop never gives still leave the frame inside the animation.
    for (const float step : {1000.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(step);
        frame(f, step);
        EXPECT_GE(f.framePosition, 0.0f);
        EXPECT_LT(f.framePosition, 32.0f);
        vyxnull::clearCalls();
        f.renderSecondPass();
    }
}

TEST_F(FlameTest, AgeGrowsTheFlameInAndDiesItDown) {
    missionwriter::SFlameProps props;
    props.perpetual = true;
    CFlame& perpetual = flame(props);
    // Forty frames are about 1.33 seconds, enough to reach the hold at 1. The exact comparison
    // works because the age is set to that value and not left at a sum of rounded steps.
    for (int32_t i = 0; i < 40; ++i) {
        frame(perpetual);
    }
    EXPECT_EQ(perpetual.age, 1.0f) << "held at exactly one second";
    EXPECT_EQ(perpetual.currentLook().alpha, 155);
    // With an age of 1 and a life span of 1.5, half a second is left. That is the same remainder
    // as in the dying row of the layer test below, and it gives the same opacity of 127.
    perpetual.lifeSpan = 1.5f;
    EXPECT_EQ(perpetual.currentLook().alpha, 127) << "a short life keeps the look of r = 0.5";

    props.perpetual = false;
    CFlame& burner = flame(props);
    // 150 steps of 1/30 add up to 5 seconds; the tolerance covers the rounding of the repeated
    // sum.
    for (int32_t i = 0; i < 150; ++i) {
        frame(burner);
    }
    EXPECT_NEAR(burner.age, 5.0f, 1e-3f) << "a flame that is not perpetual ages on";
}

TEST_F(FlameTest, LayersDrawThreeStripQuadsWithTheLookOfTheirAge) {
    // One row for each stage of a flame's life, with the look expected there. In the dying rows
    // the base climbs through the box: with r = 0.5 it is 4.1 - 0.5 * 4.2 = 2 above the flame, and
    // at the end of the life span it reaches the top at 4.1. Editing overrides opacity, width and
    // height but not the base.
    struct SCase {
        const char* what;
        float age;
        float lifeSpan;
        int32_t editing;
        uint32_t alpha;
        float width;   // of the 1.0-scale layers
        float height;
        float baseY;   // of the vertices' base, above the flame's position
    };
    // flameSize (2, 4, 2): box y -0.1..4.1.
    const SCase cases[] = {
        {"just lit", 0.0f, 4.0f, 0, 0, 0.0f, 1.0f, 0.0f},
        {"half grown", 0.5f, 4.0f, 0, 31, 1.0f, 2.5f, 0.0f},
        {"burning", 2.0f, 4.0f, 0, 155, 2.0f, 4.0f, 0.0f},
        {"dying, r = 0.5", 3.5f, 4.0f, 0, 127, 2.0f, 3.0f, 4.1f - 0.5f * 4.2f},
        {"past its life span", 6.0f, 4.0f, 0, 0, 2.0f, 2.0f, 4.1f},
        {"edited while growing", 0.5f, 4.0f, 1, 125, 2.0f, 4.0f, 0.0f},
        {"edited while dying", 3.5f, 4.0f, 1, 125, 2.0f, 4.0f, 4.1f - 0.5f * 4.2f},
    };
    missionwriter::SFlameProps props;
    props.flameSize[0] = 2.0f;
    props.flameSize[1] = 4.0f;
    props.flameSize[2] = 2.0f;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The flame stands at y = -1 so that a base given relative to the flame can be told from
        // one in world coordinates.
        CFlame& f = flame(props, CVector{0.0f, -1.0f, 20.0f});
        f.age = c.age;
        f.lifeSpan = c.lifeSpan;
        gMission.editMode = c.editing;
        const CFlame::SFlameLook look = f.currentLook();
        EXPECT_NEAR(look.baseY, f.position.y + c.baseY, 1e-5f);
        vyxnull::clearCalls();
        EXPECT_EQ(f.renderSecondPass(), 1);
        ASSERT_EQ(vyxnull::lists().size(), 3u);
        for (int32_t layer = 0; layer < 3; ++layer) {
            const vyxnull::SListCall& list = vyxnull::lists()[static_cast<size_t>(layer)];
            ASSERT_EQ(list.count, 4);
            ASSERT_EQ(list.triangles, 2);
            EXPECT_EQ(list.indices, (std::vector<uint16_t>{3, 2, 0, 2, 1, 0}));
            // The first layer is half as wide as the others. For a width of 2 its vertices lie at
            // 0.5 and -0.5 and those of the other two at 1 and -1; the height is the same for all
            // three.
            const float half = 0.5f * c.width * (layer == 0 ? 0.5f : 1.0f);
            const SVertexD3DL v0 = list.vertex<SVertexD3DL>(0);
            const SVertexD3DL v2 = list.vertex<SVertexD3DL>(2);
            EXPECT_EQ(v0.color, c.alpha << 24 | 0xCD9B69u) << layer;
            EXPECT_NEAR(v0.x, half, 1e-5f);
            // The vertices start at 0 although the base may be raised: the lift is in baseY and is
            // not added to the vertex heights.
            EXPECT_FLOAT_EQ(v0.y, 0.0f);
            EXPECT_NEAR(v2.x, -half, 1e-5f);
            EXPECT_NEAR(v2.y, c.height, 1e-5f);
            // Of the three bits in the mask 0xC8, just 0x40 may be set.
            EXPECT_EQ(list.flags & 0xC8, 0x40) << "render flags 64, no fog";
        }
        gMission.editMode = 0;
    }
}

TEST_F(FlameTest, LayersPickTheirCellOfTheStripGrid) {
    struct SCase {
        float frame;
        int32_t mirror;
        // Layer 0 on its 8 x 4 grid, layers 1 and 2 on their 4 x 4 grids: ua, ub, va.
        float cells[2][3];
    };
    // Frame 20 on the 8 x 4 grid is column 4, row 2, so u runs from 4/8 to 5/8 and v starts at
    // 2/4. The 4 x 4 grids hold 16 cells, so they use 20 - 16 = 4: column 0, row 1. Fractions of a
    // frame are dropped, as 20.9 shows, and mirroring swaps the two u values. Frames 15 and 31
    // share the last cell of the small grids.
    const SCase cases[] = {
        {20.0f, 0, {{0.5f, 0.625f, 0.5f}, {0.0f, 0.25f, 0.25f}}},
        {20.9f, 1, {{0.625f, 0.5f, 0.5f}, {0.25f, 0.0f, 0.25f}}},
        {0.0f, 0, {{0.0f, 0.125f, 0.0f}, {0.0f, 0.25f, 0.0f}}},
        {31.5f, 0, {{0.875f, 1.0f, 0.75f}, {0.75f, 1.0f, 0.75f}}},
        {15.0f, 0, {{0.875f, 1.0f, 0.25f}, {0.75f, 1.0f, 0.75f}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.frame);
        CFlame& f = flame(missionwriter::SFlameProps{});
        f.age = 2.0f;
        f.framePosition = c.frame;
        f.mirrorTexture = c.mirror;
        vyxnull::clearCalls();
        f.renderSecondPass();
        ASSERT_EQ(vyxnull::lists().size(), 3u);
        for (int32_t layer = 0; layer < 3; ++layer) {
            const float* const cell = c.cells[layer == 0 ? 0 : 1];
            const vyxnull::SListCall& list = vyxnull::lists()[static_cast<size_t>(layer)];
            const SVertexD3DL bottomRight = list.vertex<SVertexD3DL>(0);
            const SVertexD3DL topLeft = list.vertex<SVertexD3DL>(2);
            EXPECT_NEAR(bottomRight.u, cell[0], 1e-6f) << layer;
            EXPECT_NEAR(topLeft.u, cell[1], 1e-6f) << layer;
            EXPECT_NEAR(topLeft.v, cell[2], 1e-6f) << layer;
            // The quad covers 0.21 of the texture height, a little less than the full 0.25 of a
            // row.
            EXPECT_NEAR(bottomRight.v, cell[2] + 0.21f, 1e-6f) << layer;
        }
    }
}

TEST_F(FlameTest, DrawingRestoresTheStateAndKeepsFogOn) {
    CMini3D::setFog(0, 0, 0, 0.0f, 40.0f);
    // Fog is on before the draw, so the test can tell switching it off for the strips from leaving
    // it off afterwards.
    CMini3D::enableFog();
    CFlame& f = flame(missionwriter::SFlameProps{});
    f.age = 2.0f;
    vyxnull::clearCalls();
    f.renderSecondPass();
    ASSERT_EQ(vyxnull::lists().size(), 3u);
    EXPECT_EQ(vyxnull::lists()[0].flags & kRenderFog, 0);
    std::vector<std::string> blends;
    for (const std::string& call : vyxnull::calls()) {
        if (call.rfind("setDestBlend", 0) == 0) {
            blends.push_back(call);
        }
    }
    // Six blend changes for three layers. The first one sets the additive mode and the last one
    // must bring back 0, or whatever is drawn next would inherit the flame's blending.
    EXPECT_EQ(blends.size(), 6u);
    EXPECT_EQ(blends.front(), "setDestBlend 1") << "additive";
    EXPECT_EQ(blends.back(), "setDestBlend 0");
    EXPECT_EQ(CMini3D::fogEnabled, 1);
    EXPECT_EQ(CMini3D::renderFlags, kDefaultRenderFlags);
    EXPECT_EQ(CMini3D::destBlend, 0);
    EXPECT_EQ(CMini3D::alphaBlendEnabled, 0);
}

TEST_F(FlameTest, NothingDrawnOutOfViewInTexturePassesOrForLightOnlyFlames) {
    missionwriter::SFlameProps props;
    props.globeScalar = 1.0f;
    // The flame is visible when created, so the 0 read after the draw call shows that the call
    // itself clears the flag for a flame out of view.
    CFlame& behind = flame(props, CVector{0.0f, 0.0f, -20.0f});
    behind.age = 2.0f;
    vyxnull::clearCalls();
    EXPECT_EQ(behind.renderSecondPass(), 0);
    EXPECT_EQ(behind.flameVisible, 0);
    EXPECT_TRUE(vyxnull::lists().empty());

    CFlame& seen = flame(props);
    seen.age = 2.0f;
    gSet->renderingToTexture = 1;
    vyxnull::clearCalls();
    EXPECT_EQ(seen.renderSecondPass(), 0) << "no flame in reflections and shadows";
    EXPECT_TRUE(vyxnull::lists().empty());
    gSet->renderingToTexture = 0;

    // Flame kind 3 has no strips. It still returns 1 from the draw call, and processing it adds
    // its light as for other kinds.
    props.whichFlame = 3;
    CFlame& lightOnly = flame(props);
    lightOnly.age = 2.0f;
    vyxnull::clearCalls();
    EXPECT_EQ(lightOnly.renderSecondPass(), 1) << "still in view";
    EXPECT_TRUE(vyxnull::lists().empty());
    frame(lightOnly);
    EXPECT_EQ(gDynamicLightCount, 1) << "its light stays";

    // An unlit flame shows only while the mission is edited.
    props.whichFlame = 0;
    props.flameState = 0;
    CFlame& out = flame(props);
    vyxnull::clearCalls();
    EXPECT_EQ(out.renderSecondPass(), 0);
    // The recorded lists are not cleared between the two draws, so a count of exactly 3 also shows
    // that the first draw added none.
    gMission.editMode = 1;
    EXPECT_EQ(out.renderSecondPass(), 1);
    EXPECT_EQ(vyxnull::lists().size(), 3u);
}

// The opacity is cut to its low byte and not clamped: 256 gives 0, -1 gives 255, and -255, which
// is 0xFFFFFF01, gives 1.
TEST(FlameColour, OnlyTheLowEightBitsOfTheOpacityCount) {
    const struct {
        int32_t alpha;
        uint32_t colour;
    } rows[] = {
        {0, 0x00CD9B69u}, {155, 0x9BCD9B69u}, {255, 0xFFCD9B69u}, {256, 0x00CD9B69u}, {-1, 0xFFCD9B69u},
        {-255, 0x01CD9B69u},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CFlame::stripColour(row.alpha), row.colour) << row.alpha;
    }
}

TEST_F(FlameTest, OverlongConditionsAndBrokenSizesAreRefused) {
    // Each condition is tested separately, with the other left at its default, so that the
    // property named in the message shows which one was refused. The text is 124 characters long
    // and starts with printf conversions, which would be acted on if it were ever used as a format
    // string.
    for (const char* const description : {"onEvent", "offEvent"}) {
        missionwriter::SFlameProps props;
        (std::string(description) == "onEvent" ? props.onEvent : props.offEvent) = "%s%n" + std::string(120, 'x');
        // The load ends the process with code 1. EXPECT_EXIT runs it in a child process, so the
        // test itself goes on to the next case.
        EXPECT_EXIT(flame(props), ::testing::ExitedWithCode(1),
                    ::testing::HasSubstr(std::string("Actor type: CFlame\nProperty description: ") + description +
                                         "\nProperty type: String"));
    }

    // NaN needs its own case besides the negative size: a check such as size < 0 is false for it
    // and would let it through.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -1.0f}) {
        SCOPED_TRACE(bad);
        missionwriter::SFlameProps broken;
        broken.flameSize[1] = bad;
        EXPECT_EXIT(flame(broken), ::testing::ExitedWithCode(1), "flameSize");
    }
}

}  // namespace
