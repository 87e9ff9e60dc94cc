// Beliar: set-up of gifts, bones, spikes and cape, its rival, armour plates and blows.
#include "tests/core/creatures/BeliarFixture.h"
#include "TestActors.h"
#include "core/actors/actorType.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/game/game.h"
#include "core/world/groundType.h"
#include "core/world/setcolid.h"
#include "support/CInStreamMemory.h"
#include "support/COutStreamMemory.h"
#include "support/angles.h"
#include "tools/mission/beliarwriter.h"
#include "tools/mission/missionwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

// Runs a CBeliar through single calls and short stretches of frames, then reads its fields, the
// event list and the fixture's recorders of sounds, debris and gore. Many tests are tables whose
// rows build a new Beliar, put it in a state, act once and compare. The event list, heroes, set,
// camera views and mission are globals, so rows clear what they count and several tests put a
// global back by hand. The last test loads Beliar from mission text, where the actor list must
// exist before set-up looks for a rival.
SActorType TestRival::actorType;
// The registrar below takes this variable's address, so it needs a definition outside the class.
int32_t TestRival::loadedVersion = 1;

namespace {

const SActorTypeRegistrar registerRival(TestRival::actorType, "TestRival", newActorOfClass<TestRival>,
                                        &TestRival::loadedVersion, 1, &CHeinrich::actorType, sizeof(TestRival));

using B = CBeliar;
// The loops below read as time: 30 steps are one second, and the 300 steps of a ten-second growth
// fit under their cap of 400.
constexpr float kFrame = 1.0f / 30.0f;

// A character of any class name, for the disposition chain.
class Named : public CCharacter {
public:
    // Keeps the address and not a copy, so the type record must outlive the character.
    explicit Named(const SActorType& t) : type(&t) {}
    // Reports the record it was given, so code that asks for the class name sees the table's name
    // whatever the C++ type is.
    const SActorType* getActorType() const override { return type; }
    const SActorType* type;
};

class BeliarTest : public BeliarFixture {
protected:
    // Loaded versions are static and outlast a test, so they are reset here for the tests that
    // load blocks or missions, ahead of the base fixture's own tear-down.
    void TearDown() override {
        resetLoadedVersions();
        BeliarFixture::TearDown();
    }
    // A blow of the amount and type on the class part (-1 none), from the source.
    static SDamageInfo blow(const CBeliar& b, const int32_t part, const float amount, const int32_t type = 0,
                            CBraskActor* const source = nullptr) {
        SDamageInfo d;
        d.amount = amount;
        d.damageType = type;
        // Damage carries the model's part index, not the class's, so the class part goes through
        // partIndex. A negative part stays -1 and must not be used as an index.
        d.hitPart = part >= 0 ? b.partIndex[part] : -1;
        d.source = source;
        return d;
    }
    static bool shown(const CBeliar& b, const int32_t part) { return b.hasPart(part); }
};

// ---------------------------------------------------------------------------------------------
// Set-up

TEST_F(BeliarTest, SetUpHidesTheGiftsAndBindsItsBonesSpikesAndCape) {
    CBeliar& b = beliar();
    // These six start hidden. giveParts later shows five of them and leaves the left eye out.
    const int32_t hidden[] = {B::kPartREye, B::kPartLEye, B::kPartTeeth, B::kPartEvilHand, B::kPartRRib1, B::kPartLRib1};
    for (int32_t part = 0; part < B::kPartCount; ++part) {
        // Every part outside the list must be visible, so a new class part that starts hidden has
        // to be added to the list too.
        const bool expectHidden = std::find(std::begin(hidden), std::end(hidden), part) != std::end(hidden);
        EXPECT_EQ(shown(b, part), !expectHidden) << B::kClass.partNames[part];
    }
    for (int32_t bone = 0; bone < B::kClass.boneCount; ++bone) {
        // Other tests use classBone entries as bone indices without checking them, so a class bone
        // that was not found has to show up here.
        EXPECT_GE(b.classBone[bone], 0) << B::kClass.boneNames[bone];
    }
    EXPECT_FLOAT_EQ(b.hitPoints, 2000.0f);
    EXPECT_FLOAT_EQ(b.maxHitPoints, 2000.0f);
    EXPECT_FLOAT_EQ(b.guardDistance, 400.0f);
    EXPECT_FLOAT_EQ(b.radius, 2.3f);
    EXPECT_FLOAT_EQ(b.height, 10.0f);
    EXPECT_EQ(b.renderSecond, 1);
    EXPECT_EQ(b.sizeLevel, 1);
    EXPECT_FLOAT_EQ(b.sizeScale, 1.0f);
    EXPECT_FLOAT_EQ(b.growthCooldown, 60.0f);
    EXPECT_FLOAT_EQ(b.growthTime, 50.0f);
    // This test does not call loadArena, so set-up has no centre to record.
    EXPECT_FALSE(isSetPoint(b.arenaCentre));
    EXPECT_EQ(b.boneSim.jointCount, 1) << "the cape from beliar.jug";
    // The spikes sit on their bones with their cones.
    const char* const spikeBones[] = {"bip01 ribspike_R1", "bip01 ribspike_R2", "bip01 ribspike_L1",
                                      "bip01 ribspike_L2", "Bip01 L Finger03",  "Bip01 L Finger05"};
    // The ids do not follow the array order: entries 1 and 2 carry ids 2 and 1. An id cannot stand
    // in for an index into spikes.
    const int32_t ids[] = {0, 2, 1, 3, 4, 5};
    for (int32_t i = 0; i < B::kSpikeCount; ++i) {
        EXPECT_EQ(b.spikes[i].id, ids[i]);
        EXPECT_EQ(b.spikes[i].tip[0].bone, b.motion.getSkeletonPtr()->findBone(spikeBones[i], 1)) << i;
        EXPECT_FLOAT_EQ(b.spikes[i].tip[0].weight, 1.0f);
        // A reversed or empty range would leave the spike no yaw to turn through.
        EXPECT_LT(b.spikes[i].yawLower, b.spikes[i].yawUpper);
    }
    // The limits are held in radians: -70 degrees is about -1.222, and the 80 degrees below about
    // 1.396.
    EXPECT_NEAR(b.spikes[2].yawLower, -70.0f * kPi / 180.0f, 1e-5f);
    EXPECT_NEAR(b.spikes[0].pitchUpper, 80.0f * kPi / 180.0f, 1e-5f);
}

TEST_F(BeliarTest, AMissingOrBrokenCapeFileStopsNamingIt) {
    struct Case {
        const char* what;
        bool missing;
    };
    for (const Case& c : {Case{"missing", true}, Case{"corrupt", false}}) {
        SCOPED_TRACE(c.what);
        // A cape file parsed by an earlier test or row could be answered from the cache, and the
        // missing or broken file would never be read.
        flushJugCache();
        if (c.missing) {
            std::remove(folder.file("models/beliar.jug").c_str());
        } else {
            // The word after the joints heading stands where a number is expected, so the file
            // opens but fails in parsing.
            folder.write("models/beliar.jug", "// jug\n7\n// joints\nseven\n");
        }
        // The death test runs beliar() in a child process, so its exit with code 1 does not end
        // the test program. The file is changed beforehand so that the child finds it in that
        // condition.
        EXPECT_EXIT(beliar(), ExitedWithCode(1), HasSubstr("beliar.jug"));
    }
}

TEST_F(BeliarTest, TheRivalIsTheFirstHeinrichOfTheSetAndNoneOnceItIsGone) {
    // Held by pointer so that the test can destroy a rival while Beliar still refers to it.
    auto rival = std::make_unique<TestRival>();
    auto second = std::make_unique<TestRival>();
    TestWalker other;
    CBeliar& lonely = beliar();
    EXPECT_EQ(lonely.rivalActor(), nullptr) << "no Heinrich in the set";

    list(other);
    // Listed ahead of the rival that was created first, so the result shows that list order
    // decides. The walker listed before both is passed over because it is no Heinrich.
    list(*second);
    list(*rival);
    CBeliar& b = beliar();
    EXPECT_EQ(b.rivalActor(), second.get()) << "the first listed";
    second.reset();
    // The other rival is still listed, yet the answer is null: the choice made at set-up is not
    // made again when its actor goes.
    EXPECT_EQ(b.rivalActor(), nullptr) << "a rival that left is no rival, never a dangling one";
    // The walker is a local about to go out of scope, so the list is emptied before tear-down.
    gSet->actorCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Hits and damage

TEST_F(BeliarTest, OnlyHeartAndRibPlatesAreFleshTheRestIsMetal) {
    CBeliar& b = beliar();
    struct Case {
        int32_t part;
        CVector centre;
        bool hit;
        int32_t surface;
    };
    // Forty units away is well outside the body's radius of 2.3, so a hit here can come only from
    // the part named in the query.
    const CVector far = b.position + CVector{0.0f, 0.0f, 40.0f};
    // Two units up lies inside the body, which is 10 tall, so the sphere meets it whatever part is
    // named.
    const CVector body = b.position + CVector{0.0f, 2.0f, 0.0f};
    // Heart and ribs count as flesh even with the sphere far off, and the left first rib does so
    // although set-up hides it. The torso far off is a miss, while the head or no part at the body
    // is a hit on metal.
    const Case cases[] = {{B::kPartHeart, far, true, GROUND_FLESH}, {B::kPartRRib2, far, true, GROUND_FLESH},
                          {B::kPartLRib1, far, true, GROUND_FLESH}, {B::kPartTorso, far, false, GROUND_METAL},
                          {-1, body, true, GROUND_METAL},           {B::kPartHead, body, true, GROUND_METAL}};
    for (const Case& c : cases) {
        CCollisionInfo q;
        q.setSphere(c.centre, 1.0f);
        q.purpose = kPurposeDamage;
        q.hitModelPart = c.part >= 0 ? b.partIndex[c.part] : -1;
        EXPECT_EQ(b.hitTest(q), c.hit) << c.part;
        // The surface is checked on the miss as well, because the query reports metal there too.
        EXPECT_EQ(q.hitGroundType, c.surface) << c.part;
    }
    putInState(b, B::kStateDying);
    CCollisionInfo q;
    q.setSphere(body, 1.0f);
    q.purpose = kPurposeDamage;
    // A heart query is accepted while Beliar stands, so the refusal below comes from the dying
    // state alone.
    q.hitModelPart = b.partIndex[B::kPartHeart];
    EXPECT_FALSE(b.hitTest(q)) << "refused while dying";
}

TEST_F(BeliarTest, BlowsHurtThroughHeartAndRibsLessedByEachPlate) {
    TestWalker striker;
    struct Case {
        const char* what;
        int32_t part;
        int32_t type;
        int32_t ribs;
        int32_t level;
        int32_t state;
        float taken;
    };
    // Each plate shown takes 15 off this blow of 100: four leave 40 and two leave 70. Type 111
    // needs no part and is divided by the level, but by two at level 1: 100 / 4 = 25 and 100 / 2 =
    // 50. With one plate at level 3 both apply: (100 - 15) / 3 is about 28.3. While growing
    // nothing gets through, not even on the heart.
    const Case cases[] = {
        {"heart, four plates", B::kPartHeart, 0, 4, 1, B::kStateStand, 40.0f},
        {"heart, no plate", B::kPartHeart, 0, 0, 1, B::kStateStand, 100.0f},
        {"rib plate, two plates", B::kPartRRib2, 0, 2, 1, B::kStateStand, 70.0f},
        {"burst at level 4", -1, 111, 0, 4, B::kStateStand, 25.0f},
        {"burst at level 1", -1, 111, 0, 1, B::kStateStand, 50.0f},
        {"burst at level 3 on the heart, one plate", B::kPartHeart, 111, 1, 3, B::kStateStand, 85.0f / 3.0f},
        {"armour", B::kPartTorso, 0, 4, 1, B::kStateStand, 0.0f},
        {"no part", -1, 0, 0, 1, B::kStateStand, 0.0f},
        {"heart while growing", B::kPartHeart, 0, 0, 1, B::kStateGrowing, 0.0f},
        {"burst while growing", -1, 111, 0, 4, B::kStateGrowing, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the last row's Beliar, so hit points, plates and state start from set-up again.
        actors.clear();
        CBeliar& b = beliar();
        b.scaleFromScript(c.level);
        const int32_t plates[] = {B::kPartRRib1, B::kPartRRib2, B::kPartLRib1, B::kPartLRib2};
        for (int32_t i = 0; i < 4; ++i) {
            // Sets all four plates outright, since set-up leaves the first rib on each side
            // hidden. A count of 1 shows only the right first rib.
            show(b, plates[i], i < c.ribs);
        }
        // Stops before the blow if the count is wrong, as the expected damage would then mean
        // nothing.
        ASSERT_EQ(b.ribPlatesShown(), c.ribs);
        putInState(b, c.state);
        SDamageInfo d = blow(b, c.part, 100.0f, c.type, &striker);
        b.takeDamage(d);
        EXPECT_NEAR(2000.0f - b.hitPoints, c.taken, 1e-3f);
        EXPECT_EQ(d.cutFlag, 1);
        // An expected damage of zero marks a blow turned aside, and the checks below all follow
        // from it.
        const bool armour = c.taken == 0.0f;
        // A blow that hurts leaves the material at 0, and one turned aside overwrites it with
        // metal.
        EXPECT_EQ(d.hitMaterial, armour ? GROUND_METAL : 0);
        EXPECT_EQ(b.lastAttacker, armour ? nullptr : &striker) << "the enemy base hears of hurting blows only";
        EXPECT_EQ(playedCount("beliar-hurt"), armour ? 0 : 1);
        // Only a blow that names the heart asks for the heart-hit state, and a burst on the heart
        // does so too. A rib blow or a burst on no part hurts but leaves the desired state at 0.
        EXPECT_EQ(b.desiredState, !armour && c.part == B::kPartHeart ? B::kStateHeartHit : 0);
        sounds.played.clear();
    }
}

TEST_F(BeliarTest, ARepeatedSerialDealsNothing) {
    CBeliar& b = beliar();
    SDamageInfo d = blow(b, B::kPartHeart, 100.0f);
    b.takeDamage(d);
    const float after = b.hitPoints;
    // Copied after the first blow was taken, so it carries the same serial and counts as the same
    // blow.
    SDamageInfo again = d;
    // A value other than zero, so the zero below proves that the refused blow wrote to the field.
    again.dealtAmount = 5.0f;
    b.takeDamage(again);
    EXPECT_FLOAT_EQ(b.hitPoints, after);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f);
}

TEST_F(BeliarTest, TheKillerNamesItsEventAndBeliarDies) {
    TestWalker heroine;
    TestRival rival;
    struct Case {
        const char* what;
        CBraskActor* source;
        const char* raised;
        const char* notRaised;
    };
    // Only the heroine raises her own event. A kill with no source is credited to Heinrich, the
    // same as the rival's.
    const Case cases[] = {{"heroine", &heroine, "KessaKilledBeliar", "HeinrichKilledBeliar"},
                          {"rival", &rival, "HeinrichKilledBeliar", "KessaKilledBeliar"},
                          {"nobody", nullptr, "HeinrichKilledBeliar", "KessaKilledBeliar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *gEventList = CEventList();
        // The heroine is recognised through this slot, so it has to be set before the blow.
        gHeroes[0] = &heroine;
        actors.clear();
        sounds.played.clear();
        CBeliar& b = beliar();
        // Low enough for one blow: set-up shows two rib plates, so 100 becomes 70, still above 50.
        // The hit points then stop at 0 instead of going to -20.
        b.hitPoints = 50.0f;
        SDamageInfo d = blow(b, B::kPartHeart, 100.0f, 0, c.source);
        b.takeDamage(d);
        EXPECT_TRUE(gEventList->isSet(c.raised));
        EXPECT_FALSE(gEventList->isSet(c.notRaised));
        EXPECT_FLOAT_EQ(b.hitPoints, 0.0f);
        EXPECT_EQ(b.desiredState, B::kStateDying);
        EXPECT_EQ(playedCount("beliar-die.wav"), 1);
    }
    // The heroine is a local of this test, so the global must not keep her address.
    gHeroes[0] = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Size, gifts and growth

TEST_F(BeliarTest, TheScriptSizeStaysWithinTheLevels) {
    CBeliar& b = beliar();
    struct Case {
        int32_t size;
        int32_t level;
    };
    // Sizes below 1 become level 1 and sizes above 13 become 13, with values taken on both sides
    // of each limit. The scale is then exactly the level.
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{3, 3}, Case{13, 13}, Case{14, 13}, Case{1000, 13}}) {
        b.scaleFromScript(c.size);
        EXPECT_EQ(b.sizeLevel, c.level) << c.size;
        EXPECT_FLOAT_EQ(b.sizeScale, static_cast<float>(c.level)) << c.size;
    }
}

TEST_F(BeliarTest, GiftsShowFivePartsButNotTheLeftEye) {
    CBeliar& b = beliar();
    b.giveParts();
    for (const int32_t part : {B::kPartREye, B::kPartTeeth, B::kPartEvilHand, B::kPartRRib1, B::kPartLRib1}) {
        EXPECT_TRUE(shown(b, part)) << B::kClass.partNames[part];
    }
    EXPECT_FALSE(shown(b, B::kPartLEye));
}

TEST_F(BeliarTest, AGrowthStepGrowsTheScaleAndThrowsDebrisByTheTimeLeft) {
    CBeliar& b = beliar();
    b.growthTime = 10.0f;
    EXPECT_TRUE(b.grow(0.5f));
    // Half a second out of ten is a twentieth of the one level to gain: 1 + 0.5 / 10 = 1.05.
    EXPECT_FLOAT_EQ(b.sizeScale, 1.05f);
    EXPECT_EQ(b.desiredState, B::kStateGrowing);
    EXPECT_TRUE(gEventList->isSet("BeliarGrowing"));
    EXPECT_EQ(playedCount("beliar-grows.wav @ 6"), 1);
    EXPECT_TRUE(debris.pieces.empty()) << "no chance with the whole time left";
    // With almost no time left the chance of debris is practically one, so the count of 20 does
    // not hang on the draw.
    b.growthTime = 0.0001f;
    EXPECT_TRUE(b.grow(0.1f));
    EXPECT_EQ(debris.pieces.size(), 20u) << "every growth bone at the end";
    for (const DebrisRecorder::SPiece& piece : debris.pieces) {
        EXPECT_EQ(piece.type, 26);
        // The flag decides both size and speed: 1 goes with size 1 and -20 on y, anything else
        // with size 3 and 0.5.
        const bool large = piece.flag == 1;
        EXPECT_FLOAT_EQ(piece.size, large ? 1.0f : 3.0f);
        EXPECT_FLOAT_EQ(piece.velocity.y, large ? -20.0f : 0.5f);
    }
}

TEST_F(BeliarTest, EachFinishedGrowthMovesTheLevelEvents) {
    struct Case {
        int32_t from;
        int32_t to;
        const char* cleared;
        const char* set;
        bool wins;
    };
    // Reaching level 2 has no earlier level event to clear. A growth at 13 stays at 13, clears
    // level 12 again and still raises the win.
    const Case cases[] = {{1, 2, nullptr, "BeliarGrowthLevel2", false},
                          {2, 3, "BeliarGrowthLevel2", "BeliarGrowthLevel3", false},
                          {7, 8, "BeliarGrowthLevel7", "BeliarGrowthLevel8", false},
                          {12, 13, "BeliarGrowthLevel12", "BeliarGrowthLevel13", true},
                          {13, 13, "BeliarGrowthLevel12", "BeliarGrowthLevel13", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        *gEventList = CEventList();
        actors.clear();
        // The recorder belongs to the fixture and would carry pieces from row to row, spoiling the
        // count of 20.
        debris.pieces.clear();
        CBeliar& b = beliar();
        b.scaleFromScript(c.from);
        if (c.cleared != nullptr) {
            // Raised beforehand, since finding it unset afterwards proves a clearing only if it
            // was set.
            gEventList->setPersistentEvent(c.cleared, true);
        }
        b.growthTime = 0.0f;
        // With no time left the step finishes the growth and returns false, while an unfinished
        // step returns true.
        EXPECT_FALSE(b.grow(kFrame));
        EXPECT_EQ(b.sizeLevel, c.to);
        EXPECT_FLOAT_EQ(b.sizeScale, static_cast<float>(c.to));
        // Height and radius come from the level-1 sizes times the level, not from doubling at each
        // growth: level 3 is 30 tall and level 13 is 130.
        EXPECT_FLOAT_EQ(b.height, 10.0f * static_cast<float>(c.to));
        EXPECT_FLOAT_EQ(b.radius, 2.3f * static_cast<float>(c.to));
        // The pause after a growth is 30 seconds, half the 60 that set-up gives before the first.
        EXPECT_FLOAT_EQ(b.growthCooldown, 30.0f);
        EXPECT_EQ(b.desiredState, B::kStateGrown);
        EXPECT_TRUE(gEventList->isSet(c.set));
        if (c.cleared != nullptr && std::string(c.cleared) != c.set) {
            EXPECT_FALSE(gEventList->isSet(c.cleared));
        }
        EXPECT_EQ(gEventList->isSet("BeliarWins"), c.wins);
        EXPECT_TRUE(gEventList->isSet("BeliarStopGrowing"));
        // Must hold before the first piece is read below.
        ASSERT_EQ(debris.pieces.size(), 20u) << "the final burst";
        // The burst grows with the level just reached: 7 at level 2 and 45.5 at level 13.
        EXPECT_FLOAT_EQ(debris.pieces[0].size, 3.5f * static_cast<float>(c.to));
        EXPECT_EQ(debris.pieces[0].flag, 1);
    }
}

// Left growing with its time set, Beliar grows one level through its growing state and stands again.
TEST_F(BeliarTest, GrowingThroughTheFramesEndsOneLevelUpTwiceAsTall) {
    CBeliar& b = beliar();
    // Replaces the 50 seconds left by set-up, which would not run out within the 400 frames.
    b.growthTime = 10.0f;
    // The test never calls grow itself, so the state has to drive each step from within process.
    putInState(b, B::kStateGrowing);
    bool sawGrowing = false;
    for (int32_t frame = 0; frame < 400 && b.sizeLevel == 1; ++frame) {
        b.process(kFrame);
        sawGrowing = sawGrowing || b.isGrowing();
    }
    EXPECT_TRUE(sawGrowing);
    EXPECT_EQ(b.sizeLevel, 2);
    EXPECT_FLOAT_EQ(b.height, 20.0f);
    EXPECT_TRUE(gEventList->isSet("BeliarGrowing"));
    EXPECT_TRUE(gEventList->isSet("BeliarGrowthLevel2"));
    EXPECT_TRUE(gEventList->isSet("BeliarStopGrowing"));
    // One more second lets the grown state play out, so a second growth starting straight away
    // would show.
    for (int32_t frame = 0; frame < 30; ++frame) {
        b.process(kFrame);
    }
    EXPECT_EQ(b.sizeLevel, 2) << "one level per growth";
    EXPECT_FALSE(b.isGrowing()) << b.currentState();
}

// In the arena, standing on the floor at the centre: ten seconds of growth raise the events,
// double the collision height, and the larger Beliar still stands on the floor.
TEST_F(BeliarTest, InTheArenaItGrowsALevelInTenSecondsAndStillStands) {
    loadArena();
    // Starts half a unit above the floor, and the 30 frames below let it fall and settle before
    // the growth is timed.
    CBeliar& b = beliar(CBeliar::kArenaCentre + CVector{0.0f, 0.5f, 0.0f});
    for (int32_t frame = 0; frame < 30; ++frame) {
        b.process(kFrame);
    }
    const float floor = CBeliar::kArenaCentre.y;
    ASSERT_NEAR(b.position.y, floor, 0.1f) << "it fell onto the floor";
    b.growthTime = 10.0f;
    putInState(b, B::kStateGrowing);
    int32_t frames = 0;
    while (b.sizeLevel == 1 && frames < 400) {
        b.process(kFrame);
        ++frames;
        // Frame 150 is five seconds in, halfway: the scale should be near 1.5, the start event set
        // and the stop event not yet.
        if (frames == 150) {
            EXPECT_TRUE(gEventList->isSet("BeliarGrowing"));
            EXPECT_FALSE(gEventList->isSet("BeliarStopGrowing"));
            EXPECT_GT(b.sizeScale, 1.4f);
        }
    }
    // The tolerance of 0.1 seconds is three frames either way of the expected 300.
    EXPECT_NEAR(static_cast<float>(frames) * kFrame, 10.0f, 0.1f);
    EXPECT_TRUE(gEventList->isSet("BeliarGrowthLevel2"));
    EXPECT_TRUE(gEventList->isSet("BeliarStopGrowing"));
    EXPECT_FLOAT_EQ(b.height, 20.0f);
    // The final burst alone gives 20 pieces, so anything above that was thrown during the growth.
    EXPECT_GT(debris.pieces.size(), 20u) << "debris through the growth and the final burst";
    for (int32_t frame = 0; frame < 30; ++frame) {
        b.process(kFrame);
    }
    // Doubling the collision height must not lift Beliar off the floor or push it through.
    EXPECT_NEAR(b.position.y, floor, 0.1f);
    EXPECT_NEAR(horizontalDistance(b.position, CBeliar::kArenaCentre), 0.0f, 0.1f);
}

TEST_F(BeliarTest, ThePelvisCarriesTheSizeAfterEveryFrame) {
    CBeliar& b = beliar();
    const int32_t pelvis = b.classBone[0];
    b.process(kFrame);
    // Taken at level 1 as the measure for the scaled height below.
    const CVector plain = b.motion.getBonePosition(pelvis);
    b.scaleFromScript(3);
    // The size reaches the bone during the frame, so process has to run between setting the level
    // and reading the skeleton.
    b.process(kFrame);
    const CVector* const scale = b.motion.getBoneScale(pelvis);
    EXPECT_FLOAT_EQ(scale->x, 3.0f);
    EXPECT_FLOAT_EQ(scale->y, 3.0f);
    EXPECT_FLOAT_EQ(scale->z, 3.0f);
    // The pelvis height has to grow with its scale: a body three times as large needs its pelvis
    // three times as high to keep its feet in place.
    EXPECT_NEAR(b.motion.getBonePosition(pelvis).y, plain.y * 3.0f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST_F(BeliarTest, SpikesTurnTowardTheirTargetAtMostTwoPiASecond) {
    CBeliar& b = beliar();
    // Puts the spike a quarter turn away from its target, far more than one frame can make up.
    b.spikes[0].current = quatFromAxisAngle(kHalfPi, CVector{0.0f, 1.0f, 0.0f});
    b.process(kFrame);
    float angle = 0.0f;
    CVector axis;
    quatToAxisAngle(b.spikes[0].current, &angle, &axis);
    // One frame allows 2 pi / 30, about 0.209 radians, so the angle falls from 1.571 to about
    // 1.361.
    EXPECT_NEAR(angle, kHalfPi - kTwoPi * kFrame, 1e-3f);
    const SQuat onBone = b.motion.getBoneRotation(b.spikes[0].tip[0].bone);
    // Compares the sizes of w because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::fabs(onBone.w), std::fabs(b.spikes[0].current.w), 1e-4f) << "applied to its bone";
}

TEST_F(BeliarTest, SpikeAndHandAttacksPlaySlower) {
    struct Case {
        int32_t state;
        float share;
    };
    for (const Case& c : {Case{B::kStateStand, 1.0f}, Case{B::kStateRibSpikes, 0.7f}, Case{7, 0.7f},
                          Case{B::kStateEvilHandLast, 0.7f}, Case{B::kStateBreathHigh, 1.0f}}) {
        actors.clear();
        CBeliar& b = beliar();
        putInState(b, c.state);
        b.process(kFrame);
        // One step advances a normal motion by one frame times the actor's speed, so the slowed
        // attacks reach only 0.7 of that.
        EXPECT_NEAR(b.motion.curFrameNumber, c.share * b.speed, 1e-3f) << c.state << ": frames of one thirtieth";
    }
}

TEST_F(BeliarTest, TargetPointsFollowTorsoAndHeart) {
    struct Case {
        bool torso;
        bool heart;
        std::vector<int32_t> bones;
    };
    const int32_t spine1 = 14;
    const int32_t heartBone = 18;
    // Pins the two hard-coded positions in the bone table, so a reordered table fails here by name
    // and not further down as a wrong point.
    ASSERT_STREQ(B::kClass.boneNames[spine1], "Bip01 Spine1");
    ASSERT_STREQ(B::kClass.boneNames[heartBone], "bip01 heartbone01");
    // A hidden part gives no point, and when both show the torso's comes first. With neither the
    // count is zero.
    const Case cases[] = {{true, true, {spine1, heartBone}}, {true, false, {spine1}}, {false, true, {heartBone}},
                          {false, false, {}}};
    CBeliar& b = beliar();
    for (const Case& c : cases) {
        show(b, B::kPartTorso, c.torso);
        show(b, B::kPartHeart, c.heart);
        CVector points[kMaxCreatureTargetPoints];
        // Stops on a wrong count, because the loop below reads that many entries of the array.
        ASSERT_EQ(b.getTargetPoints(points), static_cast<int32_t>(c.bones.size()));
        for (size_t i = 0; i < c.bones.size(); ++i) {
            CVector expected;
            b.motion.getBoneOrigin(expected, b.classBone[c.bones[i]]);
            EXPECT_FLOAT_EQ(points[i].y, expected.y) << i;
        }
    }
}

TEST_F(BeliarTest, GrowingMeansTheGrowingAndGrownStates) {
    CBeliar& b = beliar();
    // Goes through every state number, so a state added later must also answer correctly.
    for (int32_t state = 0; state < B::kStateCount; ++state) {
        putInState(b, state);
        EXPECT_EQ(b.isGrowing(), state == B::kStateGrowing || state == B::kStateGrown) << state;
    }
}

// Only a dead victim is dropped; where it was last known is left to the AI.
TEST_F(BeliarTest, VictimUpkeepDropsOnlyTheDeadAndLeavesTheLastKnownPoint) {
    CBeliar& b = beliar();
    TestVictim& victim = prey<TestVictim>(b.position + CVector{0.0f, 0.0f, 12.0f});
    victim.hitPoints = 100.0f;
    b.victimInfo.victim = &victim;
    // Set away from the victim, five units along x against twelve along z, so an upkeep that
    // copied the victim's position would show.
    const CVector remembered = b.position + CVector{5.0f, 0.0f, 0.0f};
    b.victimInfo.lastKnownPosition = remembered;
    b.process(kFrame);
    EXPECT_EQ(b.victimInfo.victim, &victim);
    EXPECT_FLOAT_EQ(b.victimInfo.lastKnownPosition.x, remembered.x);
    // Hit points of exactly zero already count as dead.
    victim.hitPoints = 0.0f;
    b.process(kFrame);
    EXPECT_EQ(b.victimInfo.victim, nullptr);
}

TEST_F(BeliarTest, AnEndedScriptWalkWalksOrStands) {
    TestWalker door;
    struct Case {
        int32_t walkState;
        int32_t desired;
        bool clearsDestination;
    };
    CBeliar& b = beliar();
    // Walk states 1 and 2 lead on to walking and the others to state 0. Only 4 also drops the
    // destination.
    for (const Case& c : {Case{1, B::kStateWalk, false}, Case{2, B::kStateWalk, false}, Case{3, 0, false},
                          Case{4, 0, true}, Case{0, 0, false}}) {
        b.scriptWalkState = c.walkState;
        // Set again for each row, since the row with walk state 4 clears it.
        b.scriptWalkDest = &door;
        // A marker outside the state numbers, so an expected 0 proves that the call wrote it.
        b.desiredState = -1;
        b.endScriptWalk();
        EXPECT_EQ(b.desiredState, c.desired) << c.walkState;
        EXPECT_EQ(b.scriptWalkDest == nullptr, c.clearsDestination) << c.walkState;
    }
    // The door is a local that goes before the fixture's Beliar does, so the pointer must not stay
    // behind.
    b.scriptWalkDest = nullptr;
}

TEST_F(BeliarTest, BreathPointsLastOnlyThroughTheBreathStates) {
    for (const int32_t state : {B::kStateStand, B::kStateBreathHigh, B::kStateBreathLevel, B::kStateRibSpikes}) {
        actors.clear();
        CBeliar& b = beliar();
        putInState(b, state);
        // A known value to look for after the frame: the two breath states must leave it alone and
        // the others must overwrite it.
        b.breathMouth = CVector{1.0f, 2.0f, 3.0f};
        b.process(kFrame);
        const bool kept = state == B::kStateBreathHigh || state == B::kStateBreathLevel;
        EXPECT_EQ(b.breathMouth.x == 1.0f, kept) << state;
    }
}

TEST_F(BeliarTest, MotionEventsPlayTheirSounds) {
    struct Case {
        int32_t state;
        const char* sound;
        int32_t count;
    };
    const Case cases[] = {{1, "beliar-walk?.wav", 2},   {5, "beliar-attack?.wav", 1}, {7, "beliar-attack?.wav", 1},
                          {12, "beliar-stomp.wav", 1},  {13, "beliar-stomp.wav", 1},  {17, "beliar-fall-dead.wav", 1}};
    for (const Case& c : cases) {
        actors.clear();
        sounds.played.clear();
        CBeliar& b = beliar();
        putInState(b, c.state);
        for (int32_t frame = 0; frame < 9; ++frame) {
            // Advances the motion directly instead of through process, so the frame's other work
            // cannot change the state before the clip's events are reached.
            b.advanceMotion(kFrame);
        }
        EXPECT_EQ(playedCount(c.sound), c.count) << c.state;
    }
}

TEST_F(BeliarTest, FallingDeadAndGrowingShakeTheViewsWithinTheirReach) {
    // The camera views are global, so the two kept here are put back at the end for later tests.
    const SGameCameraView saved[kMaxViews] = {gCameraViews[0], gCameraViews[1]};
    struct Case {
        int32_t state;
        float distance;
        bool shakes;
    };
    // Falling dead reaches 30 x 300 / 100 = 90 units from the body, growing 300 x 900 / 100 = 2700.
    const Case cases[] = {{17, 80.0f, true}, {17, 100.0f, false}, {14, 2600.0f, true}, {14, 2800.0f, false}};
    for (const Case& c : cases) {
        actors.clear();
        CBeliar& b = beliar();
        // A blank view holds no shake from the row before, so any shake time found belongs to this
        // row.
        gCameraViews[0] = SGameCameraView{};
        // Offset along x alone, so the distance between view and body is exactly the row's.
        gCameraViews[0].position[0] = b.position.x + c.distance;
        gCameraViews[0].position[1] = b.position.y;
        gCameraViews[0].position[2] = b.position.z;
        putInState(b, c.state);
        // The two shakes start in different places: falling dead while its motion advances,
        // growing from the per-state thinking.
        if (c.state == 17) {
            for (int32_t frame = 0; frame < 9; ++frame) {
                b.advanceMotion(kFrame);
            }
        } else {
            b.thinkByMotionState(kFrame);
        }
        EXPECT_EQ(gCameraViews[0].shakeTime > 0.0f, c.shakes) << c.state << " at " << c.distance;
    }
    gCameraViews[0] = saved[0];
    gCameraViews[1] = saved[1];
}

TEST_F(BeliarTest, SpeechLines) {
    CBeliar& b = beliar();
    struct Case {
        const char* line;
        const char* sound;
    };
    // The question mark is part of the recorded name, so these are compared as plain text and not
    // as patterns.
    for (const Case& c : {Case{"hurt", "beliar-hurt?.wav @ 3"}, Case{"alert", "beliar-yell?.wav @ 3"},
                          Case{"die", "beliar-die.wav @ 3"}}) {
        sounds.played.clear();
        b.sayLine(c.line);
        ASSERT_EQ(sounds.played.size(), 1u) << c.line;
        EXPECT_EQ(sounds.played[0], c.sound);
    }
}

TEST_F(BeliarTest, TheDeadBodyPoolsOnce) {
    CBeliar& b = beliar();
    putInState(b, B::kStateDead);
    // Five frames in the dead state ask for a single pool, so the request must not repeat while
    // the body lies there.
    for (int32_t frame = 0; frame < 5; ++frame) {
        b.process(kFrame);
    }
    EXPECT_EQ(gore.pools.size(), 1u);
    EXPECT_EQ(gore.poolTypes.at(0), 1);
    EXPECT_EQ(b.poolMe, 1);
}

TEST_F(BeliarTest, ALivingBeliarWithoutHitPointsDiesInItsFrame) {
    CBeliar& b = beliar();
    // Set directly, with no blow taken, so it is the frame itself that has to notice, bring the
    // value back to 0 and ask for dying.
    b.hitPoints = -5.0f;
    b.process(kFrame);
    EXPECT_FLOAT_EQ(b.hitPoints, 0.0f);
    EXPECT_EQ(b.desiredState, B::kStateDying);
}

TEST_F(BeliarTest, TimersCountDownToZero) {
    CBeliar& b = beliar();
    b.spikeCooldown = 1.0f;
    b.breathCooldown = 2.0f;
    b.victimHoldTimer = 0.5f;
    b.crushCooldown = 3.0f;
    // One step of 1.5 seconds overshoots the spike and hold timers, which must stop at 0 instead
    // of -0.5 and -1. The others simply lose 1.5, as in 60 to 58.5.
    b.updateTimers(1.5f);
    EXPECT_FLOAT_EQ(b.growthCooldown, 58.5f);
    EXPECT_FLOAT_EQ(b.growthTime, 48.5f);
    EXPECT_FLOAT_EQ(b.spikeCooldown, 0.0f);
    EXPECT_FLOAT_EQ(b.breathCooldown, 0.5f);
    EXPECT_FLOAT_EQ(b.victimHoldTimer, 0.0f);
    EXPECT_FLOAT_EQ(b.crushCooldown, 1.5f);
}

TEST_F(BeliarTest, DispositionIsTheFirstMatchOfTheChain) {
    CBeliar& b = beliar();
    struct Row {
        const char* className;
        int32_t score;
    };
    const Row rows[] = {{"CBatCreature", 0},   {"CBeliar", 0},       {"CButcheress", 100},  {"CDaemite", -90},
                        {"CDaemWar", -90},     {"CGemini", 100},     {"CHedrox", -80},      {"CHeinrich", -80},
                        {"CMainCharacter", -100}, {"CMaraisreq", -60}, {"CMech", 100},       {"CMentor", -100},
                        {"CNest", -100},       {"CMutate", -50},     {"CQueen", -50},       {"CSoldier", 100},
                        {"CStalker", 100},     {"CVampire", -80},    {"CSomethingElse", 0}};
    for (const Row& r : rows) {
        // Builds a record with only a name and the enemy base, so the chain is tested by name
        // without creating the real classes. It is declared before the character that points to
        // it, so it is destroyed after it.
        const SActorType type = unregisteredTypeRecord(r.className, &CEnemy::actorType);
        Named other(type);
        // Being the last attacker must not alter the score, so every row is checked with that set.
        b.lastAttacker = &other;
        EXPECT_EQ(b.dispositionToward(&other), r.score) << r.className;
    }
    // Points to a character that ended with the last turn of the loop, so it is cleared before
    // Beliar is used again.
    b.lastAttacker = nullptr;
    EXPECT_FALSE(b.isUnawareOf(&b));
}

// ---------------------------------------------------------------------------------------------
// Properties

TEST_F(BeliarTest, ThePostModeKeysFollowTheEnemysAndSaveToTheSameBlock) {
    missionwriter::CBlock lines;
    missionwriter::defaultEnemyLines(lines);
    missionwriter::SBeliarProps props;
    props.postModeFlag = 1;
    props.postModeCond = "isNight";
    missionwriter::beliarProps(lines, B::kVersion, props);
    const std::string text = missionwriter::actorBlock("CBeliar", "Beliar", lines);

    const auto load = [](CBeliar& b, const std::string& block) {
        // Both loads must start from the same versions, or the first could affect how the second
        // block is read.
        resetLoadedVersions();
        CInStreamMemory in(block.data(), static_cast<int32_t>(block.size()));
        CBraskActor::load(&b, in);
    };
    // Built directly and not through beliar(), so the fixture's set-up does not run and the values
    // come from the block.
    CBeliar b;
    load(b, text);
    EXPECT_EQ(b.postModeFlag, 1);
    EXPECT_STREQ(b.postModeCond, "isNight");
    COutStreamMemory out;
    CBraskActor::save(&b, out);
    // The stream's position after saving is the number of bytes written, which gives the text its
    // length.
    const std::string saved(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.tell()));
    CBeliar again;
    load(again, saved);
    COutStreamMemory outAgain;
    CBraskActor::save(&again, outAgain);
    // Compares one save with the next and not with the written block, so it checks that a loaded
    // Beliar saves back exactly what it was loaded from.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(outAgain.data()), static_cast<size_t>(outAgain.tell())), saved);
    EXPECT_STREQ(again.postModeCond, "isNight");
}

// ---------------------------------------------------------------------------------------------
// In a mission

class BeliarMissionTest : public BeliarTest {
protected:
    // The loaded actors are freed before the base fixture tears down, and the set index that the
    // test chose by hand goes back to -1.
    void TearDown() override {
        gMission.freeMemory();
        gMission.currentSet = -1;
        BeliarTest::TearDown();
    }
};

// The mission writer places Beliar, the heroine's stand-in and a Heinrich; set-up takes that
// Heinrich as the rival, and once it leaves the mission and is gone there is no rival.
TEST_F(BeliarMissionTest, ARivalThatLeavesTheMissionIsNoRival) {
    missionwriter::SMission mission;
    mission.sets = {"hall"};
    for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
        const SActorType* const type = gActorRegistry.getType(i);
        mission.classes.emplace_back(type->name, type->currentVersion);
    }
    const auto enemyLines = [](const bool beliar) {
        missionwriter::CBlock lines;
        missionwriter::defaultEnemyLines(lines);
        if (beliar) {
            // Beliar's own lines follow the enemy's in the block, so they are added last.
            missionwriter::beliarProps(lines, B::kVersion, missionwriter::SBeliarProps{});
        }
        return lines;
    };
    // The rival comes after Beliar in the file, so it can only be found because set-up waits until
    // everything is loaded.
    missionwriter::addActor(mission, "TestStalker", "kessa", enemyLines(false));
    missionwriter::addActor(mission, "CBeliar", "beliar", enemyLines(true));
    missionwriter::addActor(mission, "TestRival", "heinrich", enemyLines(false));
    const std::string text = missionwriter::missionText(mission);
    CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
    gMission.loadFromStream(in, true);
    gMission.currentSet = 0;
    // Builds the list that set-up searches for a rival, so it must come after the set is chosen
    // and before setup is called.
    gMission.buildSetActorList();

    CBeliar* const b = castActor<CBeliar>(gMission.findActor("beliar"));
    CBraskActor* const heinrich = gMission.findActor("heinrich");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(heinrich, nullptr);
    b->setup();
    EXPECT_EQ(b->rivalActor(), heinrich);
    EXPECT_FLOAT_EQ(b->hitPoints, 2000.0f) << "set-up's hit points over the block's";

    // Taken out of the mission before it is deleted, so the mission neither keeps its address nor
    // frees it again at tear-down.
    gMission.removeActor(heinrich);
    delete heinrich;
    EXPECT_EQ(b->rivalActor(), nullptr);
}

}  // namespace
