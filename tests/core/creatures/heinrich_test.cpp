// Heinrich: set-up, target points, death states, dispositions, his hand and his block.
#include "tests/core/creatures/HeinrichFixture.h"
#include "tests/core/creatures/RigFatal.h"
#include "TestActors.h"
#include "core/actors/actorProperty.h"
#include "core/actors/mission.h"
#include "engine/CConsole.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "tools/mission/beliarwriter.h"
#include "tools/mission/heinrichwriter.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

using H = CHeinrich;
// Thirty steps make one second, which is the scale for the turning limit and the growth checks
// below.
constexpr float kFrame = 1.0f / 30.0f;

// Adds a small cleared console, whose text the tests can read back, and lookups from class names
// to model indexes. Loaded versions, the mission and the console are global, so tear-down resets
// them before the base fixture ends.
class HeinrichTest : public HeinrichFixture {
protected:
    void SetUp() override {
        HeinrichFixture::SetUp();
        // Four rows are enough to catch a message, and they keep consoleText() short. TearDown()
        // restores the default size.
        gConsole->setup(100, 4, 1, 1);
        gConsole->clear();
    }
    void TearDown() override {
        resetLoadedVersions();
        gMission.freeMemory();
        gMission.currentSet = -1;
        gConsole->clear();
        gConsole->setup(kConsoleDefaultColumns, kConsoleDefaultRows, 1, 1);
        HeinrichFixture::TearDown();
    }
    // Joins the rows with line breaks. strnlen stops at kConsoleMaxColumns, so a row that fills
    // its buffer without a closing zero is not read past its end.
    static std::string consoleText() {
        std::string text;
        for (int32_t row = 0; row < gConsole->rows; ++row) {
            text += std::string(gConsole->text[row], strnlen(gConsole->text[row], kConsoleMaxColumns)) + "\n";
        }
        return text;
    }
    // Finds the name's place in the class list and returns the model's own bone index stored at
    // that place in classBone. A name that is not in the class list gives -1.
    static int32_t boneIndex(const CHeinrich& h, const char* const name) {
        for (int32_t i = 0; i < H::kClass.boneCount; ++i) {
            if (std::string(H::kClass.boneNames[i]) == name) {
                return h.classBone[i];
            }
        }
        return -1;
    }
    // Adds up the points of all his trails, so a test can check growth per frame with one number.
    static int32_t segments(const CHeinrich& h) {
        int32_t n = 0;
        for (const CMotionBlurStrip& trail : h.trails) {
            n += trail.count;
        }
        return n;
    }
};

// A character of any class name, for the disposition chain.
class Named : public CCharacter {
public:
    // Only the address of the record is kept, so the record must outlive the character.
    explicit Named(const SActorType& t) : type(&t) {}
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

// ---------------------------------------------------------------------------------------------
// Set-up

TEST_F(HeinrichTest, SetUpHidesTheBonePartsShowsTheFaceByEvilModeAndBindsHandsAndAnchors) {
    const int32_t hidden[] = {H::kPartHeadBone,     H::kPartTorsoBone,  H::kPartRForearmBone, H::kPartRArmBone,
                              H::kPartLForearmBone, H::kPartLArmBone,   H::kPartRShinBone,    H::kPartRThighBone,
                              H::kPartLShinBone,    H::kPartLThighBone, H::kPartCig4,         H::kPartHeart,
                              H::kPartKnife2,       H::kPartGrenade3};
    // Mode 2 stands for the modes beyond 1: the face changes for any value but 0, although aiming,
    // tested further down, is tied to mode 1.
    for (const int32_t evil : {0, 1, 2}) {
        SCOPED_TRACE(evil);
        CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f}, evil);
        for (int32_t part = 0; part < H::kPartCount; ++part) {
            // A part is expected to be shown unless it is in the hidden list. The two eyes and two
            // mouths are then decided by the mode, so exactly one of each pair shows: the plain
            // ones at 0, the evil ones otherwise.
            bool expectShown = std::find(std::begin(hidden), std::end(hidden), part) == std::end(hidden);
            if (part == H::kPartEye || part == H::kPartMouth) {
                expectShown = evil == 0;
            } else if (part == H::kPartEyeEvil || part == H::kPartMouthEvil) {
                expectShown = evil != 0;
            }
            EXPECT_EQ(h.hasPart(part), expectShown) << H::kClass.partNames[part];
        }
        // The checks below index both hands, so a wrong count has to stop the test here.
        ASSERT_EQ(h.numCarryHands, 2);
        EXPECT_STREQ(h.carryHands[0].name, "HAND_LEFT");
        EXPECT_STREQ(h.carryHands[1].name, "HAND_RIGHT");
        EXPECT_EQ(h.carryHands[0].bone, boneIndex(h, "Bip01 L Hand"));
        EXPECT_EQ(h.carryHands[1].bone, boneIndex(h, "Bip01 R Hand"));
        // The required part is held as a model index, so the class constant is mapped through
        // partIndex before the comparison. The left hand depends on the left forearm part and the
        // right hand on the right one.
        EXPECT_EQ(h.carryHands[0].requiredPart, h.partIndex[H::kPartLForearm]);
        EXPECT_EQ(h.carryHands[1].requiredPart, h.partIndex[H::kPartRForearm]);
        EXPECT_NEAR(h.carryHands[1].orientation.y, 1.56307f, 1e-6f);
        EXPECT_EQ(h.carryHands[0].carried, nullptr);
        EXPECT_EQ(h.trailAnchors[H::kAnchorLFinger].bone, boneIndex(h, "Bip01 L Finger21"));
        EXPECT_EQ(h.trailAnchors[H::kAnchorRForearmFar].bone, boneIndex(h, "Bip01 R Forearm"));
        EXPECT_NEAR(h.trailAnchors[H::kAnchorRForearmFar].position.x, 0.80661f, 1e-6f);
        EXPECT_EQ(h.trails[H::kTrailRHand].colour, 0x908685u);
        EXPECT_EQ(h.trails[H::kTrailLForearm].colour, 0x505b50u);
        EXPECT_FLOAT_EQ(h.hitPoints, 1500.0f);
        EXPECT_FLOAT_EQ(h.maxHitPoints, 1500.0f);
        EXPECT_FLOAT_EQ(h.guardDistance, 400.0f);
        EXPECT_EQ(h.pathRequest.getCellMask(), 64);
        EXPECT_EQ(h.alertInfo.heardState, 2);
        EXPECT_EQ(h.alertInfo.shoutState, 2);
        EXPECT_EQ(h.headBone, boneIndex(h, "Bip01 Head"));
        EXPECT_EQ(h.headPart, h.partIndex[H::kPartHead1]);
        EXPECT_EQ(h.partnerActor(), nullptr) << "no Beliar in the mission";
    }
}

TEST_F(HeinrichTest, ConstructionDefaults) {
    // Built directly and without setup(), so these values come from the constructor alone.
    CHeinrich h;
    EXPECT_STREQ(h.motion.modelName, "heinrich.dfm");
    EXPECT_FLOAT_EQ(h.fleeTimer, 30.0f);
    EXPECT_FLOAT_EQ(h.gunHoldTimer, 30.0f);
    EXPECT_FALSE(isSetPoint(h.fleePoint));
    EXPECT_EQ(h.armourCount, 2);
    EXPECT_FLOAT_EQ(h.clawStretch, 1.0f);
    EXPECT_FLOAT_EQ(h.spineAim.w, 1.0f);
    EXPECT_FLOAT_EQ(h.victimHeight, 200.0f);
    EXPECT_FLOAT_EQ(h.radius, 0.9f);
    EXPECT_EQ(h.voiceLetter, 'a');
    EXPECT_EQ(h.renderSecond, 1);
    EXPECT_EQ(h.numCarryHands, 2);
    // Courage is checked as a range from 0.5 to 1, since no single value is promised.
    EXPECT_GE(h.courage, 0.5f);
    EXPECT_LE(h.courage, 1.0f);
    EXPECT_FLOAT_EQ(h.aggression, 1.0f);
}

TEST_F(HeinrichTest, AMissingBoneOrPartStopsSetUp) {
    // The first call leaves out one finger bone and the second one mouth part; the empty string
    // marks the kind that stays complete. The last argument is the name the failure has to
    // mention.
    expectSetupStopsWithout<CHeinrich>(folder, creaturerig::heinrichRig(), "heinrich2", "Bip01 L Finger21", "",
                                       "Bip01 L Finger21");
    expectSetupStopsWithout<CHeinrich>(folder, creaturerig::heinrichRig(), "heinrich3", "", "mouth-evil", "mouth-evil");
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(HeinrichTest, TargetPointsAreTheHeadThenThePartsShownAtMostFifteen) {
    CHeinrich& h = heinrich();
    CVector points[kMaxCreatureTargetPoints];
    // Fifteen is the head bone's point, three head parts and the eleven body parts hidden in the
    // loop below: 1 + 3 + 11.
    ASSERT_EQ(h.getTargetPoints(points), 15);
    CVector head;
    h.motion.getBoneOrigin(head, boneIndex(h, "Bip01 Head"));
    EXPECT_FLOAT_EQ(points[0].y, head.y) << "the head first, in his own frame";
    for (const int32_t part : {H::kPartRShin, H::kPartLShin, H::kPartRThigh, H::kPartLThigh, H::kPartRForearm,
                               H::kPartLForearm, H::kPartLArm, H::kPartRArm, H::kPartTorso3, H::kPartTorso2,
                               H::kPartTorso1}) {
        // Hiding a part takes its point out of the list, so with all eleven gone 15 falls to 4.
        h.motion.setPartStatus(h.partIndex[part], 0);
    }
    EXPECT_EQ(h.getTargetPoints(points), 4) << "the head and its three head parts";
    for (const int32_t part : {H::kPartHead1, H::kPartHead2, H::kPartHead3}) {
        h.motion.setPartStatus(h.partIndex[part], 0);
    }
    // The head bone's point does not depend on any part, so one point is left even with every head
    // part hidden.
    EXPECT_EQ(h.getTargetPoints(points), 1);
    TestWalker& rider = prey({0.0f, 0.0f, 0.0f});
    // The three head parts are still hidden here, yet the count goes back to 1 + 3, because a
    // controlled Heinrich counts them whatever their status.
    h.whoIsControllingMe = &rider;
    EXPECT_EQ(h.getTargetPoints(points), 4) << "while infested every head point counts";
    // Cleared so that he does not keep a pointer to the rider while the fixture takes both apart.
    h.whoIsControllingMe = nullptr;
}

TEST_F(HeinrichTest, DeathStateByMotionState) {
    CHeinrich& h = heinrich();
    // The pairs sit on the edges of the ranges: 133 and 144 are the first and last dying states,
    // 145 and 156 the first and last dead ones, and 157 is already outside and gives 0.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {123, 0}, {133, 1}, {144, 1}, {145, 2}, {156, 2}, {157, 0}};
    for (const auto& [state, expected] : cases) {
        putInState(h, state);
        EXPECT_EQ(h.deathState(), expected) << state;
    }
}

TEST_F(HeinrichTest, DispositionIsTheFirstMatchOfTheChain) {
    CHeinrich& h = heinrich();
    const std::pair<const char*, int32_t> cases[] = {
        {"CBatCreature", -60}, {"CBeliar", -100}, {"CButcheress", 100}, {"CDaemite", -60}, {"CDaemWar", -60},
        {"CGemini", 100},      {"CHedrox", -70},  {"CHeinrich", -80},   {"CMainCharacter", -90}, {"CMaraisreq", 0},
        {"CMech", 100},        {"CMentor", 100},  {"CMutate", 0},       {"CQueen", 0},      {"CSoldier", 100},
        {"CStalker", 100},     {"CVampire", -60}, {"CNobody", 0}};
    // Each record derives straight from CCharacter and differs only in its name, so the score must
    // come from the name. CNobody matches nothing and gets 0, the same score as the listed CQueen.
    for (const auto& [name, score] : cases) {
        const SActorType type = unregisteredTypeRecord(name, &CCharacter::actorType);
        Named other(type);
        EXPECT_EQ(h.dispositionToward(&other), score) << name;
    }
    // He is aware of himself even with no victim or sighting set up.
    EXPECT_FALSE(h.isUnawareOf(&h));
}

TEST_F(HeinrichTest, TheHandMatrixIsTheWholeCarryHandTransform) {
    CHeinrich& h = heinrich();
    for (int32_t hand = 0; hand < 2; ++hand) {
        SXform out;
        h.getHandMatrix(&out, hand);
        const SXform expected = h.getCarryHandTransform(hand);
        // The transform is compared as twelve floats in a row, which relies on SXform holding them
        // without gaps. All are checked, so a matrix with only the rotation or only the position
        // right would fail.
        for (int32_t i = 0; i < 12; ++i) {
            EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(&out)[i], reinterpret_cast<const float*>(&expected)[i]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(HeinrichTest, EvilModeLoadsFromVersionFourAndSavesAsABareLine) {
    struct Case {
        int32_t version;
        int32_t evil;
        int32_t expected;
    };
    // Version 3 has no such line, so the 1 asked for is lost and the mode stays 0. At version 4
    // the number is kept as written: 7 loads as 7 and is not turned into 1.
    for (const Case& c : {Case{3, 1, 0}, Case{4, 1, 1}, Case{4, 0, 0}, Case{4, 7, 7}}) {
        SCOPED_TRACE(c.version);
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        missionwriter::heinrichProps(lines, c.version, c.evil);
        const std::string text = missionwriter::actorBlock("CHeinrich", "heinrich", lines);
        resetLoadedVersions();
        // A single block carries no class list to set the version, so it is set by hand. This has
        // to come after the reset, which would otherwise wipe it out.
        CHeinrich::loadedVersion = c.version;
        CHeinrich h;
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        CBraskActor::load(&h, in);
        EXPECT_EQ(h.evilMode, c.expected);
        // The save and the second load must run at the reset versions. Left at 3, the second load
        // would not look for the mode at all, and the round trip would prove nothing.
        resetLoadedVersions();
        COutStreamMemory out;
        CBraskActor::save(&h, out);
        // The stream's bytes have no closing zero to rely on, so the string is built from the
        // length given by tell().
        const std::string saved(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
        CHeinrich again;
        CInStreamMemory back(saved.data(), static_cast<int32_t>(saved.size()));
        CBraskActor::load(&again, back);
        EXPECT_EQ(again.evilMode, c.expected) << saved;
    }
}

TEST_F(HeinrichTest, AMissingOrNonNumericEvilModeStopsTheLoad) {
    // The empty entry stands for a block with no line at all, and the other for a line that is
    // there but holds no number.
    for (const char* const bad : {"", "evil"}) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        if (bad[0] != '\0') {
            lines.line(bad);
        }
        const std::string text = missionwriter::actorBlock("CHeinrich", "heinrich", lines);
        // The statement runs in a child process, so neither the exit nor the version reset reaches
        // this one. The child has to end with code 1 and print the expected text to standard
        // error.
        EXPECT_EXIT(
            {
                resetLoadedVersions();
                CHeinrich h;
                CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
                CBraskActor::load(&h, in);
            },
            ExitedWithCode(1), HasSubstr("(unknown)"))
            << bad;
    }
}

// The mission writer's blocks at versions 3 and 4, with and without a Beliar, set him up: his
// face, his partner, his hit points.
TEST_F(HeinrichTest, MissionBlocksSetHimUpWithOrWithoutAPartner) {
    struct Case {
        int32_t version;
        bool withBeliar;
    };
    // All three cases write mode 1, so the face tells the versions apart: 0 after version 3, and 1
    // after version 4.
    for (const Case& c : {Case{3, false}, Case{4, true}, Case{4, false}}) {
        SCOPED_TRACE(c.version);
        missionwriter::SMission mission;
        mission.sets = {"hall"};
        for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
            const SActorType* const type = gActorRegistry.getType(i);
            // Heinrich alone is listed at the case's version. The other classes keep their current
            // one, so their blocks are read as they were written.
            const bool isHeinrich = std::string(type->name) == "CHeinrich";
            mission.classes.emplace_back(type->name, isHeinrich ? c.version : type->currentVersion);
        }
        missionwriter::CBlock heinrichLines;
        missionwriter::defaultEnemyLines(heinrichLines);
        missionwriter::heinrichProps(heinrichLines, c.version, 1);
        if (c.withBeliar) {
            missionwriter::CBlock beliarLines;
            missionwriter::defaultEnemyLines(beliarLines);
            missionwriter::beliarProps(beliarLines, CBeliar::kVersion, missionwriter::SBeliarProps{});
            missionwriter::addActor(mission, "CBeliar", "beliar", beliarLines);
        }
        missionwriter::addActor(mission, "CHeinrich", "heinrich", heinrichLines);
        const std::string text = missionwriter::missionText(mission);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);
        gMission.currentSet = 0;
        CHeinrich* const h = castActor<CHeinrich>(gMission.findActor("heinrich"));
        ASSERT_NE(h, nullptr);
        // Loading reads the properties only; the face parts, the hit points and the partner
        // checked below are settled by this call.
        h->setup();
        EXPECT_EQ(h->evilMode, c.version >= 4 ? 1 : 0);
        EXPECT_EQ(h->hasPart(H::kPartEyeEvil), c.version >= 4);
        EXPECT_FLOAT_EQ(h->hitPoints, 1500.0f);
        EXPECT_EQ(h->partnerActor() != nullptr, c.withBeliar);
        if (c.withBeliar) {
            CBraskActor* const b = gMission.findActor("beliar");
            EXPECT_EQ(h->partnerActor(), b);
            // Taken out of the mission before the delete, so the mission never lists a freed
            // actor. setup() is not called again, so partnerActor() itself has to notice that he
            // is gone.
            gMission.removeActor(b);
            delete b;
            EXPECT_EQ(h->partnerActor(), nullptr) << "a partner that is gone is no partner";
        }
        // Freed in each round because the next case loads actors under the same names, and
        // findActor() must not meet the old ones.
        gMission.freeMemory();
        gMission.currentSet = -1;
    }
}

TEST_F(HeinrichTest, AVersionAboveFourIsRefused) {
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    // One above the highest version he reads. Only the class list needs to carry it for the load
    // to stop, and the message has to name the class.
    mission.classes.emplace_back("CHeinrich", 5);
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    missionwriter::heinrichProps(lines, 5, 0);
    missionwriter::addActor(mission, "CHeinrich", "heinrich", lines);
    const std::string text = missionwriter::missionText(mission);
    EXPECT_EXIT(
        {
            CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
            gMission.loadFromStream(in, true);
        },
        ExitedWithCode(1), HasSubstr("CHeinrich"));
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(HeinrichTest, TheFireBreathRecordsItsPointsThenSparksLightsAndOneLoopingSound) {
    CHeinrich& h = heinrich();
    // With the AI off, nothing chooses another state over the one put in next, so each frame runs
    // the breath.
    h.aiInControl = 0;
    putInState(h, H::kStateBreathLow, 2.9f);
    // One wanted room, number 0, is set for the length of the test. It is global, so the last line
    // of the test puts the count back to 0.
    gPortalSet.wantedRoomCount = 1;
    gPortalSet.wantedRooms[0] = 0;
    h.process(kFrame);
    // The zero previous point repeats the first step: both points at the mouth, four sparks there.
    ASSERT_EQ(debrisOfType(24), 4);
    // A mouth point still at zero would make the two distance checks below pass for the wrong
    // reason.
    EXPECT_GT(h.breathPoint.length(), 0.0f);
    EXPECT_NEAR((debris.pieces[0].position - h.breathPoint).length(), 0.0f, 1e-4f);
    EXPECT_NEAR((h.prevBreathPoint - h.breathPoint).length(), 0.0f, 1e-4f);
    EXPECT_EQ(gDynamicLightCount, 2);
    h.process(kFrame);
    // Four more sparks come with each step, so the count goes from 4 to 8.
    EXPECT_EQ(debrisOfType(24), 8);
    for (const auto& piece : debris.pieces) {
        EXPECT_EQ(piece.colour, 0xFF646464u);
    }
    h.process(kFrame);
    EXPECT_EQ(playedCount("heinrich-firebreath.wav @ 3"), 3) << "a sound that ends at once starts again";
    EXPECT_FLOAT_EQ(gDynamicLights[0].range, 15.0f);
    // Each step adds two lights, so index 1 is the far light of the first step and index 3 that of
    // the second.
    EXPECT_GT(gDynamicLights[3].range, gDynamicLights[1].range) << "the far light grows with the breath";
    gPortalSet.wantedRoomCount = 0;
}

TEST_F(HeinrichTest, ClawsGrowWithSparksInTheirWindowAndShrinkInFreeStates) {
    CHeinrich& h = heinrich();
    h.aiInControl = 0;
    putInState(h, H::kStateClawsOut, 2.9f);
    // Three steps are a tenth of a second, enough to start the growth but not to finish it.
    for (int32_t i = 0; i < 3; ++i) {
        h.process(kFrame);
    }
    EXPECT_GT(h.clawStretch, 1.0f);
    const int32_t finger = boneIndex(h, "Bip01 L Finger11");
    // The stretch has to reach the pose as the finger bone's scale, not just change the field.
    EXPECT_FLOAT_EQ(h.motion.getBonePose(finger)->scale.x, h.clawStretch);
    // The sparks come in fives, so the total must be a multiple of five. The check after it rules
    // out zero, which would pass this one too.
    EXPECT_EQ(debrisOfType(27) % 5, 0);
    EXPECT_GE(debrisOfType(27), 5);
    EXPECT_EQ(h.headLookOff, 1);
    putInState(h, H::kStateStand);
    h.process(kFrame);
    EXPECT_FLOAT_EQ(h.clawStretch, 1.0f);
    // The claws are back at 1 here, and one step takes them straight to 2, so in this state the
    // stretch is set outright and not grown.
    putInState(h, H::kStateClawsFull);
    h.process(kFrame);
    EXPECT_FLOAT_EQ(h.clawStretch, 2.0f);
}

TEST_F(HeinrichTest, TheDeadBodyLaysOneBloodPoolAndIsThenLeftAlone) {
    CHeinrich& h = heinrich();
    // He is put straight into the first dead state, so the pool cannot come from the dying motion.
    putInState(h, H::kStateFirstDead);
    // Five steps give four chances to lay a second pool, so a count of one shows that it is done
    // once.
    for (int32_t i = 0; i < 5; ++i) {
        h.process(kFrame);
    }
    EXPECT_EQ(gore.pools.size(), 1u);
    EXPECT_EQ(gore.poolTypes.at(0), 1);
    EXPECT_EQ(h.poolMe, 1);
}

TEST_F(HeinrichTest, TheSpineTurnsAGunTowardItsAimAtMostAQuarterPiASecond) {
    CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f}, 1);
    TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, 20.0f});
    CGun& g = gun({0.0f, 0.0f, 0.0f}, 1);
    arm(h, g);
    h.victimInfo.victim = &victim;
    h.victimInfo.sightState = 1;
    // The point is 8 across, 8 up and 10 ahead of him, well off his facing, so the spine has
    // something to correct.
    h.aimPoint = {40.0f, 8.0f, 20.0f};
    putInState(h, 101);
    // aimSpine() is called directly and not through process(), so the pose and the carried gun
    // have to be brought up to date first; otherwise the aim would be measured from where the gun
    // was before.
    h.motion.updatePose();
    h.updateCarriedActors(0.0f);
    h.aimSpine(kFrame);
    // The angle of a unit quaternion is twice the arc cosine of w. The absolute value is taken
    // because q and -q are the same rotation, and the cap at 1 keeps a rounding error from making
    // acos return NaN.
    const float turned = 2.0f * std::acos(std::min(std::fabs(h.spineAim.w), 1.0f));
    EXPECT_GT(turned, 0.0f) << "a gun held toward a victim in view turns the spine";
    // One frame allows pi / 4 / 30, about 0.026 radians or 1.5 degrees; the small extra covers
    // float error.
    EXPECT_LE(turned, kFrame * kPi / 4.0f + 1e-4f);
    putInState(h, 0);
    // 200 frames are about 6.7 seconds, which at 45 degrees a second allows 300 degrees, far more
    // than the single step taken above.
    for (int32_t i = 0; i < 200; ++i) {
        h.aimSpine(kFrame);
    }
    EXPECT_NEAR(std::fabs(h.spineAim.w), 1.0f, 1e-4f) << "outside the gun states the aim turns back";
}

// Any evil mode but 1 leaves the spine's rotation alone, whatever he holds and sees.
TEST_F(HeinrichTest, OnlyEvilModeOneAims) {
    for (const int32_t evil : {0, 2}) {
        SCOPED_TRACE(evil);
        CHeinrich& h = heinrich({32.0f, 0.0f, 10.0f}, evil);
        TestVictim& victim = prey<TestVictim>({32.0f, 0.0f, 20.0f});
        CGun& g = gun({0.0f, 0.0f, 0.0f}, 1);
        arm(h, g);
        h.victimInfo.victim = &victim;
        h.victimInfo.sightState = 1;
        // An empty gun is not fired.
        g.ammoCount = 0;
        // A unit quaternion, as 0.81 + 0.19 = 1, turned by about 52 degrees. Turning back by one
        // frame's 1.5 degrees would lift w to about 0.906, so even a single step of aiming would
        // show.
        h.spineAim = {0.9f, 0.0f, 0.43589f, 0.0f};
        putInState(h, 101);
        h.process(kFrame);
        EXPECT_FLOAT_EQ(h.spineAim.w, 0.9f);
    }
}

TEST_F(HeinrichTest, TrailsTakeASegmentEveryFrameAndFade) {
    CHeinrich& h = heinrich();
    h.aiInControl = 0;
    putInState(h, H::kStateStrike);
    h.process(kFrame);
    // Six trails with two points each make 12, and the second frame adds as many again for 24.
    EXPECT_EQ(segments(h), 12) << "two points for each of the six trails";
    const float alpha = h.trails[H::kTrailLLeg].points[0].alpha;
    EXPECT_GT(alpha, 0.0f) << "the strike lights them";
    h.process(kFrame);
    EXPECT_EQ(segments(h), 24);
    EXPECT_EQ(h.renderSecondPass(), 1);
}

TEST_F(HeinrichTest, SignalsShowAndThrowTheHeartPickUpAndSwing) {
    CHeinrich& h = heinrich();
    h.aiInControl = 0;
    // This state signals a throw without first showing the heart, so the throw has to be ignored.
    putInState(h, creaturerig::kHeinrichThrowOnlyState);
    h.advanceMotion(0.4f);
    EXPECT_TRUE(pieces.empty()) << "no heart shown, none thrown";
    putInState(h, creaturerig::kHeinrichHeartState);
    // The heart is shown within the first tenth of a second and thrown within the next two, so the
    // advance is split to see it in between.
    h.advanceMotion(0.1f);
    EXPECT_TRUE(h.hasPart(H::kPartHeart));
    h.advanceMotion(0.2f);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, 1);
    // The thrown piece takes the place of the heart part, which has to be hidden again, or he
    // would hold one heart and throw another.
    EXPECT_FALSE(h.hasPart(H::kPartHeart));

    CGun& g = gun({33.0f, 0.0f, 11.0f}, 1);
    h.setPickup(&g);
    putInState(h, H::kStatePickUp);
    // The pick-up signal moves the gun into hand 1, the right one, and clears both the pick-up and
    // the destination, so he does not go on walking to a gun he already holds.
    h.advanceMotion(0.2f);
    EXPECT_EQ(h.carryHands[1].carried, &g);
    EXPECT_EQ(h.pickup(), nullptr);
    EXPECT_FALSE(isSetPoint(h.destination));

    putInState(h, 57);
    h.advanceMotion(0.1f);
    EXPECT_EQ(playedCount("swing?.wav"), 1);
}

TEST_F(HeinrichTest, ABadFrameStepChangesNothing) {
    CHeinrich& h = heinrich();
    const CVector before = h.position;
    // Both steps run on the same Heinrich, so damage done by the NaN one would still be seen. A
    // position turned to NaN fails the comparison, since NaN equals nothing.
    for (const float dt : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        h.process(dt);
        EXPECT_EQ(segments(h), 0);
        EXPECT_FLOAT_EQ(h.position.x, before.x);
    }
}

TEST_F(HeinrichTest, AScriptedWalkMapsItsStatesAndTheConfusedOneSaysSo) {
    CHeinrich& h = heinrich();
    const struct {
        int32_t walk;
        int32_t state;
        bool confused;
    } cases[] = {{1, 16, false}, {2, 41, false}, {3, 1, true}, {4, 0, false}, {9, 0, false}};
    // Walks 1 and 2 have motions of their own, 3 falls back to state 1 with a message, and 4 and 9
    // show that other values give state 0 silently.
    for (const auto& c : cases) {
        // Cleared each round, or the message from walk 3 would still be on the console when 4 and
        // 9 are checked.
        gConsole->clear();
        putInState(h, 120);
        h.scriptWalkState = c.walk;
        h.followScriptWalk(120);
        EXPECT_EQ(h.desiredState, c.state) << c.walk;
        // Comparing the search result with the flag checks both ways: the message has to appear
        // for walk 3 and stay away for the others.
        EXPECT_EQ(consoleText().find("heinrich confused while walking to scriptDest!") != std::string::npos,
                  c.confused)
            << c.walk << ": " << consoleText();
    }
}

}  // namespace
