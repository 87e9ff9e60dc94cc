// Spinners: turning at their rate, rebasing, the axis, being carried, sounds and old blocks.
#include "tests/core/props/PropFixture.h"
#include "TestSounds.h"
#include "core/props/spinner.h"
#include "core/world/collision.h"
#include "core/world/set.h"
#include "engine/C3DModel.h"
#include "sound/SfxOptions.h"
#include "support/angles.h"
#include "support/random.h"
#include "tools/models/modelwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Runs the spinner prop from its saved text to its effects. A test fills in properties, the
// fixture writes them as a mission block and loads that as a CSpinner, and setup readies it. The
// test then steps process with a frame time and looks at angles, sounds, lights or draw lists.
// Tests of loading and saving leave setup out, so they see the values as read. The portal set and
// the texture flag on gSet are globals, so the fixture sets them before a test and resets them
// after. The factor here is 2 pi / 60, the radians per second in one rpm.
constexpr float kRadiansPerRpmSecond = 0.10472f;

// Answers that every sound it started has ended, and notes the next-sound options each play saw.
class EndingSoundLog : public CSoundCallLog {
public:
    // Saying that no sound is playing makes a turning spinner start its loop again on the next
    // frame, so two frames give two plays to compare.
    bool isPlaying(int32_t) override { return false; }
    int32_t play(const void* owner, const char* sound, const CVector& position, const CVector* follow,
                 const float delay) override {
        // Read during the call, because the options are pushed only around the play and are gone
        // once process returns.
        startPositions.push_back(nextSfxOptions().playbackPos);
        startUnits.push_back(nextSfxOptions().playbackPosType);
        return CSoundCallLog::play(owner, sound, position, follow, delay);
    }
    // Entry i here and in startUnits belongs to the i-th play, as both grow by one per call.
    std::vector<float> startPositions;
    std::vector<int32_t> startUnits;
};

class SpinnerTest : public PropFixture {
protected:
    void SetUp() override {
        PropFixture::SetUp();
        // The blocks name spinner.smf and bare.smf, while the files written here end in .smb. The
        // base SetUp has to run first, since it prepares the folder.
        folder.write("models/spinner.smb", modelwriter::smbBinary(gunfixture::boxModel()));
        // A default description has no parts, which gives a model without a first mesh.
        folder.write("models/bare.smb", modelwriter::smbBinary(modelwriter::SModelDesc{}));
        addColourTexture("default_light.tif", 0x80FFFFFF);
        gPortalSet.wantedRoomCount = 1;
        gPortalSet.wantedRooms[0] = 0;
        gSet->update();
        // Cleared after the update, so a test starts in the main pass unless it sets the flag
        // itself.
        gSet->renderingToTexture = 0;
    }
    // These globals outlive the fixture object. Left as they are, a wanted room or a raised
    // texture flag would carry over into the next test.
    void TearDown() override {
        gSet->update();
        gSet->renderingToTexture = 0;
        gPortalSet.wantedRoomCount = 0;
        PropFixture::TearDown();
    }

    // The condition "true" lets the spinner turn. With the axis left at its default the turn is
    // about +y, which the expected directions in the rate tests rely on.
    static missionwriter::SSpinnerProps turning(const float rpm) {
        missionwriter::SSpinnerProps props;
        props.modelName = "spinner.smf";
        props.rpm = rpm;
        props.rotateItCondition = "true";
        return props;
    }
    static missionwriter::CBlock lines(const missionwriter::SSpinnerProps& props, const int32_t version = 3,
                                       const CVector& at = {32.0f, 4.0f, 32.0f}) {
        missionwriter::CBlock block = propBaseLines(at.x, at.y, at.z);
        missionwriter::spinnerProps(block, version, props);
        return block;
    }
    // The version is used twice, once to write the block and once to load it, and the two must
    // agree. Each call loads another spinner, so changing props afterwards does not touch one
    // already returned.
    CSpinner& spinner(const missionwriter::SSpinnerProps& props, const int32_t version = 3,
                      const CVector& at = {32.0f, 4.0f, 32.0f}) {
        CSpinner& s = loadProp<CSpinner>("CSpinner", lines(props, version, at), version);
        s.setup();
        return s;
    }
    // Where the spinner's local +z points in the world.
    static CVector facing(const CSpinner& s) {
        // Turning the unit +z vector by the rotation gives (sin a, 0, cos a) for a turn of a about
        // +y, so tests can compare directions without caring how the angle was split or wrapped.
        CVector out;
        s.rotation.transform(out, CVector{0.0f, 0.0f, 1.0f});
        return out;
    }
};

TEST_F(SpinnerTest, SetupTakesTheFirstMeshBoxAndAUnitAxis) {
    missionwriter::SSpinnerProps props = turning(0.0f);
    props.axisOfRotation[0] = 0.0f;
    props.axisOfRotation[1] = 0.0f;
    props.axisOfRotation[2] = -4.0f;
    CSpinner& s = spinner(props);
    EXPECT_TRUE(vectorNear(s.axisOfRotation, CVector{0.0f, 0.0f, -1.0f}));
    EXPECT_TRUE(vectorNear(s.box.min, CVector{gunfixture::kBoxMin[0], gunfixture::kBoxMin[1], gunfixture::kBoxMin[2]}));
    EXPECT_TRUE(vectorNear(s.box.max, CVector{gunfixture::kBoxMax[0], gunfixture::kBoxMax[1], gunfixture::kBoxMax[2]}));

    // An axis of zero length cannot be normalised, so setup falls back to +y.
    props.axisOfRotation[2] = 0.0f;
    EXPECT_TRUE(vectorNear(spinner(props).axisOfRotation, CVector{0.0f, 1.0f, 0.0f})) << "a zero axis";
    // 3e38 fits in a float but its square does not. A plain length would be infinite and the
    // division would give a zero axis instead of 0.7071 in x and y.
    props.axisOfRotation[0] = 3e38f;
    props.axisOfRotation[1] = 3e38f;
    EXPECT_TRUE(vectorNear(spinner(props).axisOfRotation, CVector{0.70710678f, 0.70710678f, 0.0f}))
        << "no overflow on the way";
}

TEST_F(SpinnerTest, TurnsHalfATurnInHalfASecondAtSixtyRpm) {
    CSpinner& s = spinner(turning(60.0f));
    EXPECT_FLOAT_EQ(s.angle, 0.0f);
    s.process(0.5f);
    EXPECT_TRUE(vectorNear(facing(s), CVector{0.0f, 0.0f, -1.0f}, 1e-4f)) << "pi about +y";
    EXPECT_TRUE(vectorNear(s.position, CVector{32.0f, 4.0f, 32.0f}));
    // 0.5 s at 60 rpm: 3.14159 radians.
    const float turned = 60.0f * 0.5f * kRadiansPerRpmSecond;
    // Guards the factor itself: 60 * 0.5 * 0.10472 is pi, the half turn expected above.
    EXPECT_NEAR(turned, 3.14159f, 1e-5f);
    // The step of pi is four times the limit of pi / 4, so a single large step must also be moved
    // into the base.
    EXPECT_LE(std::fabs(s.angle), kPi / 4.0f + 1e-6f);
}

// Small steps across several re-bases: the spinner keeps the rate exactly and the angle stays
// within an eighth of a turn of its base.
TEST_F(SpinnerTest, RebasingKeepsTheRateAndTheAngleSmall) {
    const struct {
        float rpm;
        int32_t frames;
        float step;
    } rows[] = {{60.0f, 20, 1.0f / 60.0f}, {-60.0f, 20, 1.0f / 60.0f}, {45.0f, 90, 1.0f / 30.0f}, {600.0f, 7, 0.05f}};
    // The rows cover a third of a turn each way, 2.25 turns, and 3.5 turns in steps of half a
    // turn. At 60 rpm a frame adds about 0.105 radians, so pi / 4 is passed on the eighth frame.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rpm);
        CSpinner& s = spinner(turning(row.rpm));
        bool rebased = false;
        for (int32_t i = 0; i < row.frames; ++i) {
            // A copy, because process may change baseAngles and the comparison needs the value
            // from before the step.
            const CVector before = s.baseAngles;
            s.process(row.step);
            // Gathered over the run, since most frames of the slow rows do not re-base and one
            // that does is enough.
            rebased |= vectorsDiffer(before, s.baseAngles);
            EXPECT_LE(std::fabs(s.angle), kPi / 4.0f + 1e-5f);
        }
        EXPECT_TRUE(rebased);
        // The expected angle comes from the total time in one product, so rate lost or gained at a
        // re-base would show as a wrong direction at the end.
        const float total = row.rpm * row.step * static_cast<float>(row.frames) * kRadiansPerRpmSecond;
        EXPECT_TRUE(vectorNear(facing(s), CVector{std::sin(total), 0.0f, std::cos(total)}, 2e-3f));
    }
}

TEST_F(SpinnerTest, FirstRebaseTakesAnEighthOfATurnIntoTheBase) {
    // 0.9 radians in one frame.
    CSpinner& s = spinner(turning(0.9f / (0.1f * kRadiansPerRpmSecond)));
    s.process(0.1f);
    // 0.9 is above pi / 4 = 0.7854, so that much goes into the base and about 0.1146 stays. The
    // world yaw in angles is the sum, 0.9 again.
    EXPECT_NEAR(s.angle, 0.9f - kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(s.baseAngles.y, kPi / 4.0f, 1e-5f);
    EXPECT_NEAR(s.angles.y, 0.9f, 1e-5f);
}

TEST_F(SpinnerTest, TheAxisFollowsItsFrame) {
    const struct {
        int32_t type;
        bool attached;
        CVector expected;
    } rows[] = {
        {kSpinAxisWorld, true, {1.0f, 0.0f, 0.0f}},
        {kSpinAxisOwn, false, {0.0f, 0.0f, -1.0f}},
        {kSpinAxisParent, true, {0.0f, -1.0f, 0.0f}},
        {kSpinAxisParent, false, {1.0f, 0.0f, 0.0f}},
    };
    // The given axis is +x in each row. The world type leaves it alone even with a carrier, the
    // own type turns it with the spinner to -z, and the parent type turns it with the carrier's
    // roll to -y. The parent type without a parent reads it as a world axis.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        missionwriter::SSpinnerProps props = turning(0.0f);
        props.axisOfRotation[0] = 1.0f;
        props.axisOfRotation[1] = 0.0f;
        props.axisOfRotation[2] = 0.0f;
        props.axisOfRotationType = row.type;
        CSpinner& s = spinner(props);
        // The spinner a quarter turn about +y (local x to world -z); the parent a quarter roll.
        s.setPositionAndOrientation(s.position, CVector{0.0f, kHalfPi, 0.0f});
        TestThing& carrier = place(std::make_unique<TestThing>());
        carrier.setPositionAndOrientation(CVector{30.0f, 4.0f, 30.0f}, CVector{0.0f, 0.0f, -kHalfPi});
        // Attached only after both have their poses, so the carrier's roll is already in place
        // when the axis is asked for.
        if (row.attached) {
            CBraskActor::attachActor(&carrier, &s);
        }
        EXPECT_TRUE(vectorNear(s.worldAxis(), row.expected, 1e-5f));
        // Ends the link before the next row builds its own pair. It also runs for the rows that
        // were not attached.
        CBraskActor::detachActor(&s);
    }
}

TEST_F(SpinnerTest, StaysAttachedToWhatCarriesItWhileTurning) {
    CSpinner& s = spinner(turning(60.0f));
    TestThing& carrier = place(std::make_unique<TestThing>());
    carrier.setPositionAndOrientation(CVector{30.0f, 4.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
    CBraskActor::attachActor(&carrier, &s);
    // A quarter of a second at 60 rpm is a quarter turn, which takes the local +z to world +x.
    s.process(0.25f);
    EXPECT_EQ(s.parent, &carrier);
    // The carrier moves by 1 along x after the turn, so the spinner should go from x = 32 to 33
    // with its turn kept. A link lost or an offset spoilt by turning would show here.
    carrier.setPositionAndOrientation(CVector{31.0f, 4.0f, 30.0f}, CVector{0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(vectorNear(s.position, CVector{33.0f, 4.0f, 32.0f}, 1e-4f)) << "moved with the carrier";
    EXPECT_TRUE(vectorNear(facing(s), CVector{1.0f, 0.0f, 0.0f}, 1e-4f)) << "and kept its quarter turn";
    CBraskActor::detachActor(&s);
}

TEST_F(SpinnerTest, AnUnknownAxisTypeIsFatalOnTheFirstTurn) {
    missionwriter::SSpinnerProps props = turning(60.0f);
    props.axisOfRotationType = 3;
    CSpinner& s = spinner(props);
    props.rotateItCondition = "";
    // Has the same bad type but an empty condition, so it does not turn and does not reach the
    // axis choice. It runs in the test process itself, where a fatal exit would end the whole run.
    CSpinner& idle = spinner(props);
    idle.process(0.1f);
    // EXPECT_EXIT runs the call in a child process, so the exit with code 1 does not stop the
    // tests.
    EXPECT_EXIT(s.process(0.1f), ::testing::ExitedWithCode(1), HasSubstr("Bogus axis of rotation type"));
}

TEST_F(SpinnerTest, OldRateVectorsBecomeAnAxisAndARate) {
    const struct {
        float rates[3];
        CVector axis;
        int32_t type;
        float rpm;
    } rows[] = {
        {{0.0f, -30.0f, 5.0f}, {0.0f, 1.0f, 0.0f}, kSpinAxisWorld, -30.0f},
        {{20.0f, 5.0f, -7.0f}, {1.0f, 0.0f, 0.0f}, kSpinAxisOwn, 20.0f},
        {{-20.0f, 5.0f, 7.0f}, {1.0f, 0.0f, 0.0f}, kSpinAxisOwn, -20.0f},
        {{1.0f, 2.0f, -3.0f}, {0.0f, 0.0f, 1.0f}, kSpinAxisOwn, -3.0f},
        {{5.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, kSpinAxisWorld, 5.0f},
        {{5.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, kSpinAxisOwn, 5.0f},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, kSpinAxisWorld, 0.0f},
    };
    for (const int32_t version : {1, 2}) {
        // The component of largest size becomes the axis and its sign stays with the rate, so -30
        // about y is +y at -30 rpm. y gives a world axis, x and z give the spinner's own. On a tie
        // y and z win over x, and a zero vector gives world +y at rate 0.
        for (const auto& row : rows) {
            SCOPED_TRACE(describe(CVector{row.rates[0], row.rates[1], row.rates[2]}));
            // The plain rate is 0, so a rate found after loading can only have come from the old
            // vector.
            missionwriter::SSpinnerProps props = turning(0.0f);
            props.rpmVector[0] = row.rates[0];
            props.rpmVector[1] = row.rates[1];
            props.rpmVector[2] = row.rates[2];
            const CSpinner& s = loadProp<CSpinner>("CSpinner", lines(props, version), version);
            EXPECT_TRUE(vectorNear(s.axisOfRotation, row.axis));
            EXPECT_EQ(s.axisOfRotationType, row.type);
            EXPECT_EQ(s.rpm, row.rpm);
        }
    }
}

TEST_F(SpinnerTest, BlocksLoadAndSaveBack) {
    missionwriter::SSpinnerProps props = turning(-12.5f);
    // Already of unit length, as 0.36 + 0.64 = 1.
    props.axisOfRotation[0] = 0.6f;
    props.axisOfRotation[1] = 0.0f;
    props.axisOfRotation[2] = 0.8f;
    props.axisOfRotationType = kSpinAxisParent;
    props.loopWavName = "fan.wav @ 3";
    props.groundType = 5;
    props.plotInShadowFlag = 0;
    props.collisionFlag = 0;
    props.isTransparent = 1;
    props.rotateItCondition = "fanOn";
    props.emitLight = 1;
    props.spotTex = "HEADLITE.RAW";
    props.spotDir[0] = 0.0f;
    props.spotDir[2] = 1.0f;
    props.spotFOV = 40.0f;
    // Saved without setup, so the text compared is made from what the load stored.
    CSpinner& current = loadProp<CSpinner>("CSpinner", lines(props));
    EXPECT_EQ(current.renderSecond, 1);
    EXPECT_STREQ(current.spotTexture.name, "HEADLITE.RAW");
    EXPECT_EQ(savedBlock(current), missionwriter::actorBlock("CSpinner", "Prop", lines(props)));

    // A version 2 block saves at version 3 with its rate vector turned into axis, frame and rate.
    missionwriter::SSpinnerProps old = props;
    // The props still hold a rate of -12.5 and a parent axis. The converted block must show 9
    // about the spinner's own z instead, so the vector decides.
    old.rpmVector[0] = 0.0f;
    old.rpmVector[1] = 0.0f;
    old.rpmVector[2] = 9.0f;
    CSpinner& converted = loadProp<CSpinner>("CSpinner", lines(old, 2), 2);
    // Starts from the old props, so the model, sound, flags and light must come through the
    // conversion unchanged.
    missionwriter::SSpinnerProps expected = old;
    expected.axisOfRotation[0] = 0.0f;
    expected.axisOfRotation[1] = 0.0f;
    expected.axisOfRotation[2] = 1.0f;
    expected.axisOfRotationType = kSpinAxisOwn;
    expected.rpm = 9.0f;
    EXPECT_EQ(savedBlock(converted), missionwriter::actorBlock("CSpinner", "Prop", lines(expected)));
}

TEST_F(SpinnerTest, OverlongTextsAndBadNumbersAreRefused) {
    missionwriter::SSpinnerProps longSound = turning(60.0f);
    // These 24 characters are refused, not cut short, while the 11 of "fan.wav @ 3" load in the
    // test above.
    longSound.loopWavName = "machine-hum-loop.wav @ 3";
    EXPECT_EXIT(loadProp<CSpinner>("CSpinner", lines(longSound)), ::testing::ExitedWithCode(1),
                HasSubstr("Actor type: CSpinner\nProperty description: loopWavName\nProperty type: String"));
    missionwriter::SSpinnerProps longCondition = turning(60.0f);
    longCondition.rotateItCondition = std::string(120, 'c');
    EXPECT_EXIT(loadProp<CSpinner>("CSpinner", lines(longCondition)), ::testing::ExitedWithCode(1),
                HasSubstr("Actor type: CSpinner\nProperty description: rotateItCondition\nProperty type: String"));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    missionwriter::SSpinnerProps notANumber = turning(nan);
    EXPECT_EXIT(loadProp<CSpinner>("CSpinner", lines(notANumber)), ::testing::ExitedWithCode(1),
                HasSubstr("Property description: rpm"));
    missionwriter::SSpinnerProps badAxis = turning(1.0f);
    badAxis.axisOfRotation[0] = nan;
    EXPECT_EXIT(loadProp<CSpinner>("CSpinner", lines(badAxis)), ::testing::ExitedWithCode(1),
                HasSubstr("Property description: axisOfRotation"));
    // The plain rate is a valid 1 here, so the refusal must come from the vector. The text looked
    // for also matches a longer property name that starts with rpm.
    missionwriter::SSpinnerProps badRates = turning(1.0f);
    badRates.rpmVector[1] = nan;
    EXPECT_EXIT(loadProp<CSpinner>("CSpinner", lines(badRates, 2), 2), ::testing::ExitedWithCode(1),
                HasSubstr("Property description: rpm"));
}

TEST_F(SpinnerTest, LoopsItsSoundOnlyWhileTurningFromARandomPoint) {
    EndingSoundLog sounds;
    missionwriter::SSpinnerProps props = turning(60.0f);
    props.loopWavName = "fan.wav";
    props.rotateItCondition = "";
    CSpinner& idle = spinner(props);
    idle.process(0.1f);
    EXPECT_TRUE(sounds.played.empty()) << "an empty condition never holds";
    EXPECT_EQ(idle.angles.y, 0.0f);

    props.rotateItCondition = "true";
    CSpinner& s = spinner(props);
    // Compared with the depth afterwards, since an option left pushed would also apply to later
    // sounds.
    const int32_t depth = nextSfxOptionsDepth();
    // A fixed seed makes the two start points repeatable, so the check that they differ cannot
    // fail by chance on some runs.
    seedRandom(7);
    s.process(0.1f);
    s.process(0.1f);
    // An ASSERT, because the lines below index the first two start positions and must not run with
    // fewer.
    ASSERT_EQ(sounds.played, (std::vector<std::string>{"fan.wav", "fan.wav"})) << "restarted once ended";
    EXPECT_EQ(sounds.followed, (std::vector<bool>{true, true}));
    EXPECT_EQ(nextSfxOptionsDepth(), depth) << "the options are pushed and popped in pairs";
    for (size_t i = 0; i < sounds.startPositions.size(); ++i) {
        EXPECT_EQ(sounds.startUnits[i], SFX_POS_FRACTION);
        EXPECT_GE(sounds.startPositions[i], 0.0f);
        EXPECT_LE(sounds.startPositions[i], 1.0f);
    }
    EXPECT_NE(sounds.startPositions[0], sounds.startPositions[1]);
    EXPECT_NE(s.loopSoundHandle, 0);

    // Stopped, the loop is ended and forgotten.
    s.rpm = 0.0f;
    s.process(0.1f);
    EXPECT_EQ(s.loopSoundHandle, 0);
    EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(SpinnerTest, CastsItsSpotLightEveryFrameTurningOrNot) {
    // At rate 0 the spinner does not turn, so a light found after process does not depend on
    // turning.
    missionwriter::SSpinnerProps props = turning(0.0f);
    props.emitLight = 1;
    props.spotFOV = 33.0f;
    CSpinner& s = spinner(props);
    s.setPositionAndOrientation(s.position, CVector{0.0f, kHalfPi, 0.0f});
    s.process(0.1f);
    // The checks below read entry 0, so the test stops here if no light was added.
    ASSERT_EQ(gSpotLightCount, 1);
    EXPECT_TRUE(vectorNear(gSpotLights[0].position, s.position));
    // Local +x turned a quarter about +y points along world -z.
    CVector expected;
    directionToAngles(expected, CVector{0.0f, 0.0f, -1.0f});
    // World -z is a yaw of pi or of -pi. The wrap makes the difference between those two 0 instead
    // of a full turn.
    EXPECT_NEAR(wrapAngle(gSpotLights[0].angles.y - expected.y), 0.0f, 1e-5f);
    EXPECT_NEAR(gSpotLights[0].angles.x, expected.x, 1e-5f);
    EXPECT_FLOAT_EQ(gSpotLights[0].fieldOfView, 33.0f);
    EXPECT_EQ(gSpotLightTextures[0], &s.spotTexture);
    EXPECT_EQ(gSpotLightWords[0], 1);
    EXPECT_EQ(gSpotLightOwners[0], &s);

    props.emitLight = 0;
    // The count still holds the first spinner's light, so 1 means that this one added none.
    spinner(props).process(0.1f);
    EXPECT_EQ(gSpotLightCount, 1);
}

TEST_F(SpinnerTest, AnswersQueriesWithItsBoxAndGroundType) {
    missionwriter::SSpinnerProps props = turning(0.0f);
    props.groundType = GROUND_METAL;
    for (const int32_t collide : {1, 0}) {
        SCOPED_TRACE(collide);
        props.collisionFlag = collide;
        CSpinner& s = spinner(props);
        CCollisionInfo query;
        query.purpose = kPurposeProjectile;
        // Runs along z at the spinner's x and just above its origin, from z = 20 to 40, so it
        // crosses the box around z = 32.
        query.setSegment(CVector{32.0f, 4.1f, 20.0f}, CVector{32.0f, 4.1f, 40.0f});
        EXPECT_EQ(s.hitTest(query), collide == 1);
        // A miss must leave the ground type at 0, not report the spinner's metal.
        EXPECT_EQ(query.hitGroundType, collide == 1 ? GROUND_METAL : 0);
    }
}

TEST_F(SpinnerTest, DrawsInThePassItsTransparencyAndShadowFlagAllow) {
    const struct {
        int32_t transparent;
        int32_t intoTexture;
        int32_t plotInShadow;
        bool mainDraws;
    } rows[] = {
        {0, 0, 1, true}, {1, 0, 1, false}, {1, 1, 1, true}, {0, 1, 0, false}, {0, 0, 0, true},
    };
    // In the main pass render leaves out a transparent spinner, but draws it when rendering into a
    // texture. A shadow flag of 0 keeps a spinner out of the texture and has no effect on the main
    // pass.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.transparent << row.intoTexture << row.plotInShadow);
        missionwriter::SSpinnerProps props = turning(0.0f);
        props.isTransparent = row.transparent;
        props.plotInShadowFlag = row.plotInShadow;
        CSpinner& s = spinner(props, 3, CVector{0.0f, 0.0f, 10.0f});
        gSet->renderingToTexture = row.intoTexture;
        // Empties the record, so the lists counted next come from this draw alone.
        vyxnull::clearCalls();
        EXPECT_EQ(s.render(), row.mainDraws ? 1 : 0);
        EXPECT_EQ(vyxnull::lists().empty(), !row.mainDraws);
        gSet->renderingToTexture = 0;
        vyxnull::clearCalls();
        // Returns 1 for the opaque rows too, so the second pass does not check transparency
        // itself. Choosing what to draw in it is up to the caller.
        EXPECT_EQ(s.renderSecondPass(), 1);
        EXPECT_FALSE(vyxnull::lists().empty());
    }
}

TEST_F(SpinnerTest, AModelWithoutMeshesHasAnEmptyBoxAndDrawsNothing) {
    missionwriter::SSpinnerProps props = turning(60.0f);
    props.modelName = "bare.smf";
    props.emitLight = 1;
    CSpinner& s = spinner(props, 3, CVector{0.0f, 0.0f, 10.0f});
    EXPECT_EQ(s.firstMesh(), nullptr);
    // With no mesh to take a box from, the box is zero at the origin.
    EXPECT_TRUE(vectorNear(s.box.min, CVector{0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(vectorNear(s.box.max, CVector{0.0f, 0.0f, 0.0f}));
    // Turning and casting a light must both get through without a mesh.
    s.process(0.1f);
    vyxnull::clearCalls();
    s.render();
    s.renderSecondPass();
    EXPECT_TRUE(vyxnull::lists().empty());
}

}  // namespace
