// Pendulums: the swing's timing, roll, phases, sounds, decay and conditions.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/props/pendulum.h"
#include "core/world/set.h"
#include "core/world/setcolid.h"
#include "support/random.h"
#include "tools/models/modelwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives a swinging prop through load, set-up, frame steps, collision, drawing and saving, and
// compares its public fields with values worked out here. A settings struct is written as a
// versioned mission block, loaded into a prop and set up, after which a test calls process() with
// a chosen time step. The phase runs from 0 to 1 per swing and the roll is its sine times the
// largest angle, scaled down while decay runs. Events, edit mode and the render-to-texture flag
// are globals, so the fixture resets the flags around tests. Set-up must come before the first
// step, because it derives the period and the tip from the model.
constexpr float kTwoPi = 6.2831853f;

// The initialisers serve twice: they give tests a plain swinging pendulum, and the version test
// takes them as the values a loader must fall back on when an older block lacks the field.
// Changing one here therefore changes what old blocks are expected to load as. The largest angle,
// 0.5235988, is pi/6 or 30 degrees.
struct SPendulumLines {
    std::string modelName = "pend8.smf";
    std::string startEvent = "true";
    int32_t moving = 1;
    float param = 0.5f;
    float maxAngle = 0.5235988f;
    std::string swooshSound;  // from 2
    std::string creak1Sound;  // from 3
    std::string creak2Sound;
    float swooshPhaseBias = 0.0f;
    int32_t killHero = 0;  // from 4
    int32_t killEnemy = 0;
    float decay = 0.0f;  // from 5
    float decayTimer = 0.0f;
    int32_t groundType = 0;          // from 6
    std::string stopEvent = "none";  // from 7
    int32_t oneShot = 0;             // from 8
};

// Fields go out in the order the loader reads them, so a new one belongs at the end behind its own
// version test. The tests are cumulative: version 3 writes the swoosh name and the creaks but
// stops before killHero.
void pendulumLines(missionwriter::CBlock& block, const int32_t version, const SPendulumLines& p) {
    block.string(p.modelName, "modelName")
        .string(p.startEvent, "startEvent")
        .intValue(p.moving, "moving")
        .floatValue(p.param, "param")
        .floatValue(p.maxAngle, "maxAngle");
    if (version >= 2) {
        block.string(p.swooshSound, "swooshSound");
    }
    if (version >= 3) {
        block.string(p.creak1Sound, "creak1Sound")
            .string(p.creak2Sound, "creak2Sound")
            .floatValue(p.swooshPhaseBias, "swooshPhaseBias");
    }
    if (version >= 4) {
        block.intValue(p.killHero, "killHero").intValue(p.killEnemy, "killEnemy");
    }
    if (version >= 5) {
        block.floatValue(p.decay, "decay").floatValue(p.decayTimer, "decayTimer");
    }
    if (version >= 6) {
        block.intValue(p.groundType, "groundType");
    }
    if (version >= 7) {
        block.string(p.stopEvent, "stopEvent");
    }
    if (version >= 8) {
        block.intValue(p.oneShot, "oneShot");
    }
}

// A mesh of the box's corners mapped onto min..max.
modelwriter::SMeshDesc boxBetween(const CVector& min, const CVector& max) {
    modelwriter::SMeshDesc mesh = modelwriter::boxMesh(1.0f, "white");
    for (std::vector<modelwriter::SVertexDesc>& frame : mesh.frames) {
        for (modelwriter::SVertexDesc& v : frame) {
            // Corners of the unit box lie at -1 and 1, so (v + 1) * 0.5 gives 0 or 1 and picks min
            // or max. With y from -8 to 0, a corner at -1 lands on -8 and one at 1 on 0.
            v.x = min.x + (v.x + 1.0f) * 0.5f * (max.x - min.x);
            v.y = min.y + (v.y + 1.0f) * 0.5f * (max.y - min.y);
            v.z = min.z + (v.z + 1.0f) * 0.5f * (max.z - min.z);
        }
    }
    return mesh;
}

// Writes its models to the test folder before a test body runs, so that pendulum() can load them
// by name. Props ask for names ending in .smf while the files written here end in .smb.
class PendulumTest : public PropFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the writes below use its folder.
        PropFixture::SetUp();
        // A blade hanging 8 units below its pivot.
        modelwriter::SModelDesc tall;
        tall.parts.push_back({"blade", 1, boxBetween({-0.5f, -8.0f, -0.5f}, {0.5f, 0.0f, 0.5f})});
        folder.write("models/pend8.smb", modelwriter::smbBinary(tall));
        // A flat square lying in the plane y = 0.
        modelwriter::SMeshDesc flat = modelwriter::quadMesh(1.0f, 0.0f, "white");
        // Exchanging y and z lays the upright square down, which leaves it no height below the
        // pivot and so no length to time a swing by.
        for (modelwriter::SVertexDesc& v : flat.frames[0]) {
            std::swap(v.y, v.z);
        }
        modelwriter::SModelDesc flatModel;
        flatModel.parts.push_back({"flat", 1, flat});
        folder.write("models/flat.smb", modelwriter::smbBinary(flatModel));
        // A model with no parts at all, for the case where there are no bounds to measure.
        folder.write("models/nothing.smb", modelwriter::smbBinary(modelwriter::SModelDesc{}));
        gMission.editMode = 0;
    }
    void TearDown() override {
        // Runs even when a test stopped early at an ASSERT, so a flag left on can't leak into the
        // next test.
        gMission.editMode = 0;
        gSet->renderingToTexture = 0;
        PropFixture::TearDown();
    }
    // Set up at (20, 20, 20); in edit mode the phase stays as loaded.
    CPendulum& pendulum(const SPendulumLines& lines, const bool keepPhase = true,
                        const int32_t version = CPendulum::kVersion) {
        missionwriter::CBlock block = propBaseLines(20.0f, 20.0f, 20.0f);
        pendulumLines(block, version, lines);
        CPendulum& p = loadProp<CPendulum>("CPendulum", block, version);
        // Edit mode is on only while setup() runs. Outside it setup() picks a random phase, which
        // would defeat tests that start from a known param; afterwards play mode returns so that
        // process() behaves as in the game.
        gMission.editMode = keepPhase ? 1 : 0;
        p.setup();
        gMission.editMode = 0;
        return p;
    }
};

TEST_F(PendulumTest, SetupTimesTheSwingByTheModelsHeight) {
    CPendulum& p = pendulum(SPendulumLines{});
    // The blade's length of 8 gives pi seconds, which equals 2 * pi * sqrt(8 / 32).
    EXPECT_FLOAT_EQ(p.period, 3.1415927f);
    EXPECT_TRUE(vectorNear(p.tipPoint, CVector{0.0f, -8.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(p.box.min, CVector{-0.5f, -8.0f, -0.5f}));
    EXPECT_FLOAT_EQ(p.param, 0.5f) << "edit mode keeps the phase";
    // A fixed seed makes the three phases the same on each run, so the inequality below can't fail
    // by chance.
    seedRandom(3);
    std::vector<float> phases;
    for (int32_t i = 0; i < 3; ++i) {
        phases.push_back(pendulum(SPendulumLines{}, false).param);
        EXPECT_GE(phases.back(), 0.0f);
        EXPECT_LE(phases.back(), 1.0f);
    }
    // Two equal phases are tolerated; the check fails only if the three agree, which would mean
    // that set-up left the phase alone.
    EXPECT_FALSE(phases[0] == phases[1] && phases[1] == phases[2]) << "play randomises the phase";
}

TEST_F(PendulumTest, RollFollowsTheSineAndTheTipFollowsTheModel) {
    SPendulumLines lines;
    lines.param = 0.1f;
    CPendulum& p = pendulum(lines);
    // 120 steps of 1/30 s make 4 s, longer than the period of 3.14 s, so the loop is sure to take
    // the phase past its wrap.
    const float dt = 1.0f / 30.0f;
    float previous = p.param;
    for (int32_t i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        p.process(dt);
        float advanced = p.param - previous;
        // The phase wraps at 1, so a step from 0.995 to 0.005 gives -0.99 and adding 1 restores
        // the true advance of 0.01.
        if (advanced < 0.0f) {
            advanced += 1.0f;
        }
        // The speed may vary around the nominal dt / period, here about 0.0106 a frame, from 0.85
        // of it up to 1 / 0.85 = 1.1764706 of it. The small slack absorbs float rounding in the
        // subtraction.
        EXPECT_GE(advanced, 0.85f * dt / p.period - 1e-6f);
        EXPECT_LE(advanced, 1.1764706f * dt / p.period + 1e-6f);
        EXPECT_NEAR(p.angles.z, std::sin(kTwoPi * p.param) * 0.5235988f, 1e-5f);
        EXPECT_FLOAT_EQ(p.angles.x, 0.0f);
        EXPECT_FLOAT_EQ(p.angles.y, 0.0f);
        // The tip hangs 8 below the pivot, swung by the roll.
        EXPECT_NEAR((p.tipPosition - p.position).length(), 8.0f, 1e-4f);
        // At the full 30 degrees the tip stands at 20 - 8 * 0.866 = 13.07, and at zero roll at 12.
        EXPECT_NEAR(p.tipPosition.y, 20.0f - 8.0f * std::cos(p.angles.z), 1e-4f);
        previous = p.param;
    }
}

// The interval includes its start and excludes its end, so a phase that falls exactly on a frame
// boundary counts in one frame and not in both: 0.4 to 0.5 misses 0.5, and 0.5 to 0.6 takes it. An
// end below the start means a wrap, so 0.3 to 0.2 covers everything but the gap that holds 0.25.
// The phase asked for is reduced to its fraction first, which makes 1.75 count as 0.75.
TEST(PendulumCrossingTest, PhasesCountOnceWhenPassed) {
    const struct {
        float p0;
        float p1;
        float x;
        bool crossed;
    } rows[] = {
        {0.45f, 0.55f, 0.5f, true},  {0.5f, 0.6f, 0.5f, true},    {0.4f, 0.5f, 0.5f, false},
        {0.95f, 0.05f, 0.0f, true},  {0.0f, 0.1f, 0.0f, true},    {0.9f, 0.0f, 0.0f, false},
        {0.2f, 0.3f, 0.25f, true},   {0.95f, 0.05f, 0.75f, false}, {0.7f, 0.8f, 1.75f, true},
        {0.1f, 0.2f, 0.5f, false},   {0.95f, 0.3f, 1.25f, true},  {0.3f, 0.2f, 0.25f, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(pendulumPhaseCrossed(row.p0, row.p1, row.x), row.crossed)
            << row.p0 << " -> " << row.p1 << " past " << row.x;
    }
}

TEST_F(PendulumTest, CreaksAtTheEndsAndSwooshesThroughTheMiddleInOrder) {
    CSoundCallLog sounds;
    SPendulumLines lines;
    lines.param = 0.9f;
    lines.creak1Sound = "creak1.wav";
    lines.creak2Sound = "creak2.wav";
    lines.swooshSound = "swoosh.wav";
    CPendulum& p = pendulum(lines);
    // Just over one full swing from phase 0.9.
    for (int32_t i = 0; i < 100; ++i) {
        p.process(1.0f / 30.0f);
    }
    // Stops the test here if fewer sounds came, because the ranges below would otherwise run past
    // the end of the vectors.
    ASSERT_GE(sounds.played.size(), 4u);
    const std::vector<std::string> order = {"creak1.wav", "swoosh.wav", "creak2.wav", "swoosh.wav"};
    EXPECT_EQ(std::vector<std::string>(sounds.played.begin(), sounds.played.begin() + 4), order);
    EXPECT_EQ(std::vector<bool>(sounds.followed.begin(), sounds.followed.begin() + 4),
              (std::vector<bool>{false, true, false, true}))
        << "the swoosh follows the tip";
    // 100 frames last 3.33 s, about 1.06 periods, and the speed varies within the swing, so a
    // fifth sound may just fall inside the run. More than five would mean that a phase was counted
    // twice.
    EXPECT_LE(sounds.played.size(), 5u);
}

// Amplitude falls as exp(-decay * time), so with a decay of 1 it is down to a tenth after ln 10 =
// 2.303 s. That is where the pendulum settles, goes quiet and becomes solid to queries.
TEST_F(PendulumTest, ADecayOfOneSettlesAfterLnTenSeconds) {
    CSoundCallLog sounds;
    SPendulumLines lines;
    lines.decay = 1.0f;
    lines.groundType = 5;
    lines.creak1Sound = "creak1.wav";
    lines.creak2Sound = "creak2.wav";
    CPendulum& p = pendulum(lines);
    CCollisionInfo query;
    // The segment runs along z at height 16, through the middle of a blade that hangs from 20 down
    // to 12 when the roll is zero.
    query.setSegment(CVector{20.0f, 16.0f, 10.0f}, CVector{20.0f, 16.0f, 30.0f});
    EXPECT_FALSE(p.hitTest(query)) << "never hit while swinging";

    // 1/64 is a binary fraction, so the timer adds up without rounding and the frame of settling
    // is predictable.
    const float dt = 1.0f / 64.0f;
    const float lnTen = std::log(10.0f);
    int32_t frames = 0;
    // Stops on the last frame before the limit: 147 / 64 = 2.297 is still below 2.303, while 148 /
    // 64 = 2.3125 is past it.
    while (p.decayTimer + dt < lnTen - 1e-3f) {
        p.process(dt);
        ++frames;
        ASSERT_EQ(p.settled, 0) << p.decayTimer;
    }
    p.process(dt);
    // A second step, so the check holds whether the flag is raised in the frame that passes the
    // limit or in the one after.
    p.process(dt);
    EXPECT_GT(p.decayTimer, lnTen);
    EXPECT_EQ(p.settled, 1);
    const size_t heard = sounds.played.size();
    // 300 frames are about 4.7 s, more than one period, so a creak that still sounded would be
    // heard here.
    for (int32_t i = 0; i < 300; ++i) {
        p.process(dt);
    }
    EXPECT_EQ(sounds.played.size(), heard) << "a settled pendulum is silent";
    EXPECT_LE(std::fabs(p.angles.z), 0.1f * 0.5235988f);

    CCollisionInfo settledQuery;
    settledQuery.setSegment(CVector{20.0f, 16.0f, 10.0f}, CVector{20.0f, 16.0f, 30.0f});
    // Starts from a value other than the expected 5, which proves that the hit writes the prop's
    // own ground type.
    settledQuery.hitGroundType = 1;
    EXPECT_TRUE(p.hitTest(settledQuery));
    EXPECT_EQ(settledQuery.hitGroundType, 5);
}

// Both events act as switches: the start event need hold for just one frame, and the swing goes on
// after it is cleared. The stop event zeroes moving and the decay timer, so the frozen pose is
// taken at full amplitude, however far the swing had died down.
TEST_F(PendulumTest, ConditionsStartAndStopTheSwing) {
    SPendulumLines lines;
    lines.moving = 0;
    lines.startEvent = "swing";
    lines.stopEvent = "halt";
    lines.param = 0.2f;
    lines.decay = 1.0f;
    CPendulum& p = pendulum(lines);
    p.process(0.1f);
    EXPECT_EQ(p.moving, 0);
    EXPECT_FLOAT_EQ(p.param, 0.2f) << "frozen";

    gEventList->setPersistentEvent("swing", true);
    p.process(0.1f);
    EXPECT_EQ(p.moving, 1);
    EXPECT_GT(p.param, 0.2f);
    gEventList->setPersistentEvent("swing", false);
    for (int32_t i = 0; i < 60; ++i) {
        p.process(0.1f);
    }
    // Six more seconds at a decay of 1 shrink the swing to about a 400th, so the full amplitude
    // checked after the stop can only come from the timer's reset.
    EXPECT_GT(p.decayTimer, 5.0f);

    // The stop frame still steps, at full amplitude; then the pendulum stays in that pose.
    gEventList->setPersistentEvent("halt", true);
    const float before = p.param;
    p.process(0.1f);
    EXPECT_EQ(p.moving, 0);
    EXPECT_FLOAT_EQ(p.decayTimer, 0.0f);
    EXPECT_NE(p.param, before);
    EXPECT_NEAR(p.angles.z, std::sin(kTwoPi * p.param) * 0.5235988f, 1e-5f);
    EXPECT_EQ(p.settled, 0) << "a frozen pendulum is not solid";
    const float pose = p.angles.z;
    const float phase = p.param;
    p.process(0.1f);
    EXPECT_FLOAT_EQ(p.angles.z, pose);
    EXPECT_FLOAT_EQ(p.param, phase);
}

// The stop condition holds from the start, yet the prop was loaded as moving, so the first frame
// advances the phase before the freeze shows in the second.
TEST_F(PendulumTest, StopInTheFirstFrameStillTakesThatStep) {
    SPendulumLines lines;
    lines.startEvent = "none";
    lines.stopEvent = "true";
    lines.param = 0.3f;
    CPendulum& p = pendulum(lines);
    p.process(0.1f);
    EXPECT_EQ(p.moving, 0);
    EXPECT_GT(p.param, 0.3f);
    const float phase = p.param;
    p.process(0.1f);
    EXPECT_FLOAT_EQ(p.param, phase);
}

TEST_F(PendulumTest, AStillFrameMovesNothingAndIsSilent) {
    CSoundCallLog sounds;
    SPendulumLines lines;
    // Just short of the wrap, so even the smallest normal step would carry the phase over it; a
    // zero step must neither move it nor play the creak.
    lines.param = 0.999f;
    lines.creak1Sound = "creak1.wav";
    CPendulum& p = pendulum(lines);
    p.process(0.0f);
    EXPECT_FLOAT_EQ(p.param, 0.999f);
    EXPECT_TRUE(sounds.played.empty());
}

// From the first wrap on, the phase stays in its upper half, where the sine is zero or negative.
// The frame that wraps has to land at 0.5 or above as well, since the checks begin in that same
// frame.
TEST_F(PendulumTest, OneShotSwingsToOneSideAfterTheFirstFullSwing) {
    SPendulumLines lines;
    lines.oneShot = 1;
    lines.param = 0.8f;
    CPendulum& p = pendulum(lines);
    bool wrapped = false;
    for (int32_t i = 0; i < 300; ++i) {
        const float before = p.param;
        p.process(1.0f / 30.0f);
        if (p.param < before) {
            wrapped = true;
        }
        if (wrapped) {
            ASSERT_GE(p.param, 0.5f) << i;
            // The sine of a float near half a turn isn't exactly zero, hence the small slack.
            ASSERT_LE(p.angles.z, 1e-6f) << i;
        }
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(PendulumTest, FlatOrEmptyModelsDoNotSwing) {
    for (const char* const model : {"flat.smf", "nothing.smf"}) {
        SCOPED_TRACE(model);
        SPendulumLines lines;
        lines.modelName = model;
        lines.param = 0.25f;
        CPendulum& p = pendulum(lines);
        // Zero marks a model that can't swing. Dividing a time step by it would give infinity or
        // NaN, which the finite checks below would show in the roll and the tip.
        EXPECT_EQ(p.period, 0.0f);
        for (int32_t i = 0; i < 10; ++i) {
            p.process(1.0f / 30.0f);
        }
        EXPECT_FLOAT_EQ(p.param, 0.25f);
        EXPECT_TRUE(std::isfinite(p.angles.z));
        EXPECT_TRUE(std::isfinite(p.tipPosition.x) && std::isfinite(p.worldCenter.y));
        // Has no result to check; it must simply return for a model without meshes as well.
        p.render();
    }
}

TEST_F(PendulumTest, RenderDrawsTheModelOnlyInViewAndNotIntoTextures) {
    CPendulum& p = pendulum(SPendulumLines{});
    // Clears what earlier calls recorded, so the count below belongs to this one render.
    vyxnull::clearCalls();
    EXPECT_EQ(p.render(), 1);
    EXPECT_EQ(vyxnull::lists().size(), 1u);
    gSet->renderingToTexture = 1;
    vyxnull::clearCalls();
    EXPECT_EQ(p.render(), 0);
    EXPECT_TRUE(vyxnull::lists().empty());
}

TEST_F(PendulumTest, BlocksOfEveryVersionLoadAndSaveAsTheCurrentOne) {
    // Apart from modelName, the fields differ from their defaults, so one that is skipped or read
    // out of order shows up in the saved text.
    SPendulumLines lines;
    lines.startEvent = "go";
    lines.moving = 0;
    lines.param = 0.75f;
    lines.maxAngle = 0.25f;
    lines.swooshSound = "swoosh.wav";
    lines.creak1Sound = "c1.wav";
    lines.creak2Sound = "c2.wav";
    lines.swooshPhaseBias = 0.125f;
    lines.killHero = 1;
    lines.killEnemy = 1;
    lines.decay = 0.5f;
    lines.decayTimer = 1.5f;
    lines.groundType = 5;
    lines.stopEvent = "halt";
    lines.oneShot = 1;
    for (int32_t version = 1; version <= CPendulum::kVersion; ++version) {
        SCOPED_TRACE(version);
        missionwriter::CBlock old = propBaseLines(1.0f, 2.0f, 3.0f, 0.5f);
        pendulumLines(old, version, lines);
        // Loaded without setup(), which would replace the phase with a random one in play mode and
        // spoil the comparison.
        CPendulum& p = loadProp<CPendulum>("CPendulum", old, version);
        const SPendulumLines defaults;
        SPendulumLines current = lines;
        // Each test mirrors one in pendulumLines(): a field the old block didn't carry is expected
        // at its default. A version 3 block thus keeps its creaks but gets killHero 0 and
        // stopEvent "none".
        if (version < 2) {
            current.swooshSound = defaults.swooshSound;
        }
        if (version < 3) {
            current.creak1Sound = defaults.creak1Sound;
            current.creak2Sound = defaults.creak2Sound;
            current.swooshPhaseBias = defaults.swooshPhaseBias;
        }
        if (version < 4) {
            current.killHero = defaults.killHero;
            current.killEnemy = defaults.killEnemy;
        }
        if (version < 5) {
            current.decay = defaults.decay;
            current.decayTimer = defaults.decayTimer;
        }
        if (version < 6) {
            current.groundType = defaults.groundType;
        }
        if (version < 7) {
            current.stopEvent = defaults.stopEvent;
        }
        if (version < 8) {
            current.oneShot = defaults.oneShot;
        }
        EXPECT_EQ(std::string(p.stopEvent), current.stopEvent);
        EXPECT_EQ(p.oneShot, current.oneShot);
        missionwriter::CBlock now = propBaseLines(1.0f, 2.0f, 3.0f, 0.5f);
        pendulumLines(now, CPendulum::kVersion, current);
        // Whatever version was read, saving writes the current layout, so the expected block is
        // built with kVersion.
        EXPECT_EQ(savedBlock(p), missionwriter::actorBlock("CPendulum", "Prop", now));
    }
}

TEST_F(PendulumTest, BadNumbersAndLongTextsArePropertyErrors) {
    const struct {
        const char* property;
        float maxAngle;
        float decay;
        float param;
    } rows[] = {{"maxAngle", std::nanf(""), 0.0f, 0.5f},
                {"decay", 0.5f, std::nanf(""), 0.5f},
                {"decay", 0.5f, -1.0f, 0.5f},
                {"param", 0.5f, 0.0f, INFINITY}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        SPendulumLines lines;
        lines.maxAngle = row.maxAngle;
        lines.decay = row.decay;
        lines.param = row.param;
        // Runs the statement in a child process, so the exit with code 1 ends that child and the
        // test goes on. The last argument is matched against the child's error output.
        EXPECT_EXIT(pendulum(lines), ::testing::ExitedWithCode(1), row.property);
    }
    SPendulumLines longSound;
    // 39 characters are more than this field takes; a long text ends the load with an error and
    // isn't cut short.
    longSound.swooshSound = "a-rather-long-swoosh-sound-name.wav @ 3";
    EXPECT_EXIT(pendulum(longSound), ::testing::ExitedWithCode(1),
                "Actor type: CPendulum\nProperty description: swooshSound\nProperty type: String");
    SPendulumLines longEvent;
    longEvent.startEvent = std::string(200, 's');
    EXPECT_EXIT(pendulum(longEvent), ::testing::ExitedWithCode(1),
                "Actor type: CPendulum\nProperty description: startEvent\nProperty type: String");
}

}  // namespace
