// What a hit does to a vampire: severing, limb wounds, amounts by type and part, the boss.
#include "VampireFixture.h"
#include "TestSounds.h"
#include "tests/core/characters/heroine/HeroActionFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/damage.h"
#include "core/anim/motion.h"
#include "core/anim/skeleton.h"
#include "core/characters/harpoonRequest.h"
#include "core/props/chain.h"
#include "core/effects/bodyPart.h"
#include "core/game/game.h"
#include "sound/sndmain.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using V = CVampire;

// Serves two ends: bad input for amounts, forces, pulls and angles, and the mark recordSpawn
// stores for a null velocity. As NaN fails ordered and equality comparisons, a piece thrown
// without a velocity cannot pass a test that expects a speed of zero or one within a range.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Stands for an amount or force without bound; the tests ask that what the vampire keeps stays
// finite after it.
constexpr float kInf = std::numeric_limits<float>::infinity();

// recordSpawn is a free function with no fixture to write to, so its results lie at file level.
// SetUp clears them before each test, and tests that count within a loop of cases must clear them
// again themselves.
int32_t gSpawnCount = 0;
// One entry a spawn, in spawn order, so its size also counts the pieces thrown since the last
// clear.
std::vector<CVector> gSpawnSpeeds;
// Pieces handed out in turn. They outlive the tests, which is why both SetUp and TearDown clear
// them.
CBodyPart gPieces[8];

// Takes the place of the real spawner and returns a piece that is not null, since the harpoon
// tests read that pointer back as the severed part. The count goes up first, so spawn 1 gets piece
// 1, spawn 8 gets piece 0 and spawn 9 gets piece 1 again.
CBodyPart* recordSpawn(const CVector&, const CVector&, const CVector* velocity, CBraskActor*, int32_t) {
    ++gSpawnCount;
    gSpawnSpeeds.push_back(velocity != nullptr ? *velocity : CVector{kNaN, kNaN, kNaN});
    return &gPieces[gSpawnCount % 8];
}

// A character that counts the hits it is told have landed.
class Striker : public TestWalker {
public:
    // Keeps the amount as reported to the source of the hit, which for the boss can differ from
    // the hit points it loses.
    int32_t damageDealt(CBraskActor*, SDamageInfo& damage) override {
        landed.push_back(damage.dealtAmount);
        return 0;
    }
    std::vector<float> landed;
};

// The vampire fixture with severed pieces counted instead of thrown, every sound recorded (none
// stays playing), the vampire's hurt line as a sample and the gore switches as a test sets them.
class VampireDamageTest : public VampireTest {
protected:
    class Sounds : public CSoundCallLog {
    public:
        bool isPlaying(int32_t) override { return false; }
    };

    // The order matters: the base makes the folder the sample is written to, the sample must exist
    // before its table is loaded, and the texture is put back after that. The seed comes last and
    // replaces the fixture's own, so that the tests that measure shares give the same result on
    // each run.
    void SetUp() override {
        VampireTest::SetUp();
        ASSERT_TRUE(writePlayableSamples(folder, {"vampire-hurt-a-01"}));
        loadSampleTable("samplelist.txt");
        // Loading the samples empties the texture cache.
        addColourTexture("white", 0xFFFFFFFF);
        setBodyPartSpawner(recordSpawn);
        gSpawnCount = 0;
        gSpawnSpeeds.clear();
        for (CBodyPart& piece : gPieces) {
            piece.clear();
        }
        // Both switches belong to the shared game object, so their old values are kept for
        // TearDown to put back.
        savedBloodFlag = gGame->bloodFlag;
        savedAlwaysSever = gGame->gratuitousDismemberment;
        // With dismemberment on and always-sever off, the chance carried by the hit decides. Tests
        // that want a certain severing turn the second switch on.
        gGame->bloodFlag = 1;
        gGame->gratuitousDismemberment = 0;
        seedRandom(5);
    }
    // Undoes SetUp from the actors outward: they go first, while the spawner and the sample tables
    // are still in place, and the base fixture goes last.
    void TearDown() override {
        actors.clear();
        setBodyPartSpawner(nullptr);
        for (CBodyPart& piece : gPieces) {
            piece.clear();
        }
        gGame->bloodFlag = savedBloodFlag;
        gGame->gratuitousDismemberment = savedAlwaysSever;
        clearSampleTables();
        VampireTest::TearDown();
    }

    // A standing vampire of the model in state 0 with full hit points and its body shown.
    V& target(const char* const model = "vamp.dfm") {
        // A call in a loop of cases adds another vampire at the same point; the earlier ones stay
        // in the room until the actors are cleared. The reference is good until then.
        V& v = vampire(model);
        pose(v, 0);
        v.stance = 2;
        // With 800 of 800 points, the loss in a test is simply 800 minus what is left.
        v.hitPoints = 800.0f;
        v.maxHitPoints = 800.0f;
        return v;
    }
    // Clears the requested state after setting the motion, so that whatever desiredState holds
    // later was asked for by the code under test; -1 means no request. A failed assertion here
    // leaves this helper alone, and the test goes on and is marked as failed.
    static void pose(V& v, const int32_t state) {
        v.motion.setMotion(state, 0.0f);
        v.motion.desiredState = -1;
        ASSERT_EQ(v.currentState(), state);
    }
    // Takes a slot of the vampire, not a part number of the model, and turns it into one through
    // partIndex; slot -1 gives a hit on no part. The default chance of 0 severs nothing unless a
    // switch or rule raises it.
    static SDamageInfo hitOn(const V& v, const int32_t slot, const int32_t type = kDamageGeneric,
                             const int32_t kind = 0, const float amount = 10.0f, const float chance = 0.0f) {
        SDamageInfo hit;
        hit.damageType = type;
        hit.damageCode = kind;
        hit.amount = amount;
        hit.severChance = chance;
        hit.hitPart = slot >= 0 ? v.partIndex[slot] : -1;
        hit.direction = CVector{0.0f, 0.0f, 5.0f};
        return hit;
    }
    // A character at the point of the vampire's own frame.
    template <class T = TestWalker>
    T& at(const V& v, const CVector& local) {
        // The point is relative to the vampire, with +z ahead of it. For a target at (32, 0, 10)
        // with yaw 0, the local point (0, 0, 6) is (32, 0, 16) in the room.
        CVector world;
        v.localToWorld(world, local);
        return prey<T>(world);
    }
    // Searches the whole recording for the name, so a test that runs several cases must empty the
    // recording before each, or an earlier cry counts again.
    bool spokeHurt() const {
        return std::any_of(sounds.played.begin(), sounds.played.end(),
                           [](const std::string& p) { return p.find("vampire-hurt") != std::string::npos; });
    }
    // The range also holds states a vampire can be put in beforehand, such as 71 and 77, so ask it
    // about desiredState, which pose has cleared, and not about the current state.
    static bool isReaction(const int32_t state) { return state >= 67 && state <= 84; }

    // What the vampire wrote back into the request, along with whether it took the request as its
    // own.
    struct SHarpoonReply {
        SHarpoonExchange exchange;
        uint8_t handled = 0;
    };
    // Question and answer share one record: the exchange is written into the request, the vampire
    // changes it, and it is read out again. As used below, command 0 asks whether it can be
    // hooked, 1 hooks it, 2 pulls, 4 lets go, 5 staggers and 6 strikes a part. The requester may
    // be null.
    static SHarpoonReply harpoon(V& v, CBraskActor* const who, const int32_t command,
                                 SHarpoonExchange io = SHarpoonExchange{}) {
        SFeedInfo request;
        request.requester = who;
        request.kind = command;
        writeHarpoonExchange(request, io);
        v.harpoonMe(request);
        return {readHarpoonExchange(request), request.handled};
    }

    Sounds sounds;
    int32_t savedBloodFlag = 1;
    int32_t savedAlwaysSever = 0;
};

// ---------------------------------------------------------------------------------------------
// Severing

TEST_F(VampireDamageTest, TheTypeAndHitKindDecideWhetherAHitMaySever) {
    // With the always-sever switch on, a hit severs exactly when the rules let it.
    gGame->gratuitousDismemberment = 1;
    // The hits go in with a chance of 0.5, so the last column shows what the rules did: 0.5 was
    // left alone, a chop on a hand or foot comes out at 0.1, a hack or spin on a part it may take
    // at 1, and a blade on the neck at 0.01. The switch then severs even at 0.01, but not where
    // the rules forbid it.
    const struct {
        const char* what;
        int32_t type;
        int32_t kind;
        int32_t slot;
        bool severs;
        // The sever chance the rules leave in the record.
        float chance;
    } cases[] = {
        {"blade on a hand", kDamageBlade, 0, V::kPartRHand, true, 0.5f},
        {"blade on the waist takes the lower torso", kDamageBlade, 0, V::kPartWaist, true, 0.5f},
        {"bullet on a hand", kDamageBullet, 0, V::kPartRHand, false, 0.5f},
        {"chop on a hand", kDamageGeneric, 12, V::kPartLHand, true, 0.1f},
        {"chop on a foot", kDamageGeneric, 12, V::kPartRFoot, true, 0.1f},
        {"chop on a forearm", kDamageGeneric, 12, V::kPartR4Arm, false, 0.5f},
        {"hack on the head", kDamageGeneric, 11, V::kPartHead, true, 1.0f},
        {"spin on a shin", kDamageGeneric, 16, V::kPartLShin, true, 1.0f},
        {"spin on the jaw", kDamageGeneric, 16, V::kPartJaw, true, 1.0f},
        {"hack on torso1", kDamageGeneric, 11, V::kPartTorso1, false, 0.5f},
        {"spin on a finger", kDamageGeneric, 16, V::kPartRFinger1, false, 0.5f},
        {"stab kind 5 on a hand", kDamageGeneric, 5, V::kPartRHand, false, 0.5f},
        {"knock-back kind 14 on a hand", kDamageGeneric, 14, V::kPartRHand, false, 0.5f},
        {"neck hit by a blade", kDamageBlade, 0, V::kPartNeck, true, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target();
        SDamageInfo hit = hitOn(v, c.slot, c.type, c.kind, 0.0f, 0.5f);
        // A hit on the waist is carried over to the lower torso, so that is the part that must be
        // gone.
        const int32_t struck = c.slot == V::kPartWaist ? V::kPartTorso3 : c.slot;
        v.takeDamage(hit);
        EXPECT_EQ(hit.severed, c.severs ? 1 : 0);
        EXPECT_EQ(v.hasPart(struck), !c.severs);
        EXPECT_EQ(gSpawnCount > 0, c.severs);
        EXPECT_FLOAT_EQ(hit.severChance, c.chance);
        // The mark is for blades and grabs that take nothing off. The three blade rows here all
        // sever and the other rows are neither, so it stays 0 throughout.
        EXPECT_EQ(hit.cutFlag, 0);
        // The count is compared case by case, so it must not carry over.
        gSpawnCount = 0;
    }
}

TEST_F(VampireDamageTest, BladesAndGrabsThatTakeNothingOffAreMarked) {
    const struct {
        int32_t type;
        uint8_t cut;
    } cases[] = {{kDamageBlade, 1}, {115, 1}, {kDamageBullet, 0}, {kDamageGeneric, 0}};
    for (const auto& c : cases) {
        V& v = target();
        // Chance 0 with the switch off keeps the hand on, which leaves the damage type as the one
        // thing that can set the mark.
        SDamageInfo hit = hitOn(v, V::kPartRHand, c.type, 0, 5.0f, 0.0f);
        v.takeDamage(hit);
        EXPECT_EQ(hit.cutFlag, c.cut) << c.type;
        EXPECT_EQ(hit.severed, 0) << c.type;
        EXPECT_TRUE(v.hasPart(V::kPartRHand)) << c.type;
    }
}

TEST_F(VampireDamageTest, TheGoreSettingsAndDyingSetTheSeverChance) {
    // Dying puts a floor of 0.3 under the chance, after the other settings have acted. In the row
    // with dismemberment off, 1.0 first drops to 0 and is then lifted to 0.3, while the 0.8 of the
    // dead vampire is above the floor and stays. The always-sever switch wins over dismemberment
    // being off.
    const struct {
        const char* what;
        int32_t blood;
        int32_t always;
        int32_t state;
        float chance;
        // The share of blade hits on a hand that sever.
        float share;
    } cases[] = {
        {"alive, chance 0", 1, 0, 0, 0.0f, 0.0f},
        {"alive, chance 1", 1, 0, 0, 1.0f, 1.0f},
        {"dismemberment off", 0, 0, 0, 1.0f, 0.0f},
        {"dismemberment off, always-sever on", 0, 1, 0, 0.0f, 1.0f},
        {"dying, chance 0.1", 1, 0, 53, 0.1f, 0.3f},
        {"dying, dismemberment off", 0, 0, 53, 1.0f, 0.3f},
        {"dead, chance 0.8", 1, 0, 62, 0.8f, 0.8f},
    };
    // For a share of 0.3, 400 tries give a standard deviation of about 0.023, so the tolerance of
    // 0.07 below is some three deviations. Fewer tries would need a wider tolerance.
    constexpr int32_t kTries = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gGame->bloodFlag = c.blood;
        gGame->gratuitousDismemberment = c.always;
        V& v = target();
        pose(v, c.state);
        int32_t severed = 0;
        for (int32_t i = 0; i < kTries; ++i) {
            // The hand is shown again before each try, as a hand lost in an earlier one could not
            // be severed a second time.
            v.motion.setPartStatus(v.partIndex[V::kPartRHand], 1);
            SDamageInfo hit = hitOn(v, V::kPartRHand, kDamageBlade, 0, 0.0f, c.chance);
            v.takeDamage(hit);
            severed += hit.severed;
            ASSERT_EQ(hit.severed != 0, !v.hasPart(V::kPartRHand));
        }
        EXPECT_NEAR(static_cast<float>(severed) / kTries, c.share, 0.07f);
    }
}

TEST_F(VampireDamageTest, ASeveredLimbPartStartsItsLimbsWound) {
    gGame->gratuitousDismemberment = 1;
    // The wound tells how near the body the limb was cut. On an arm it is 4 for the upper arm, 3
    // for the forearm, 2 for the hand and 1 for a finger; on a leg 3 for the thigh, 2 for the shin
    // and 1 for the foot. Rings and the jaw belong to no limb and start none.
    const struct {
        int32_t slot;
        int32_t limb;
        float wound;
    } cases[] = {
        {V::kPartRArm, V::kLimbRArm, 4.0f},     {V::kPartL4Arm, V::kLimbLArm, 3.0f},
        {V::kPartRHand, V::kLimbRArm, 2.0f},    {V::kPartLFinger3, V::kLimbLArm, 1.0f},
        {V::kPartRThigh, V::kLimbRLeg, 3.0f},   {V::kPartLShin, V::kLimbLLeg, 2.0f},
        {V::kPartRFoot, V::kLimbRLeg, 1.0f},    {V::kPartRArmRing1, -1, 0.0f},
        {V::kPartJaw, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(V::kPartNames[c.slot]);
        V& v = target();
        // Shown first so that there is something to take off, whichever slot the row names.
        v.motion.setPartStatus(v.partIndex[c.slot], 1);
        SDamageInfo hit = hitOn(v, c.slot, kDamageBlade);
        v.takeDamage(hit);
        EXPECT_FALSE(v.hasPart(c.slot));
        // Goes through the other limbs too, so a wound started on the wrong side or limb fails the
        // test.
        for (int32_t limb = 0; limb < V::kLimbCount; ++limb) {
            EXPECT_FLOAT_EQ(v.limbWound[limb], limb == c.limb ? c.wound : 0.0f) << "limb " << limb;
        }
    }
    // A dying vampire loses the part but starts no wound.
    V& v = target();
    pose(v, 54);
    SDamageInfo hit = hitOn(v, V::kPartRHand, kDamageBlade);
    v.takeDamage(hit);
    EXPECT_FALSE(v.hasPart(V::kPartRHand));
    EXPECT_FLOAT_EQ(v.limbWound[V::kLimbRArm], 0.0f);
}

TEST_F(VampireDamageTest, BlastsTakeOneRandomPieceOfEachGroupAndWoundEveryLimbHit) {
    gGame->gratuitousDismemberment = 1;
    const int32_t headGroup[] = {V::kPartNeck, V::kPartHead, V::kPartJaw};
    // Ordered from the body outward, since the position in the row gives the wound; -1 fills the
    // shorter legs. Fingers and feet are not listed, so a blast that took just one of those would
    // leave a wound this test does not expect.
    const int32_t limbParts[V::kLimbCount][3] = {{V::kPartRArm, V::kPartR4Arm, V::kPartRHand},
                                                 {V::kPartLArm, V::kPartL4Arm, V::kPartLHand},
                                                 {V::kPartRThigh, V::kPartRShin, -1},
                                                 {V::kPartLThigh, V::kPartLShin, -1}};
    for (const bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "hit kind 10 on a hand" : "type 111 on a hand");
        V& v = target();
        bool torsoEverLost = false;
        int32_t headLosses = 0;
        int32_t limbLosses = 0;
        // The piece taken from a group is random, so the blast is repeated on one vampire that is
        // made whole before each round.
        for (int32_t round = 0; round < 40; ++round) {
            for (int32_t slot = V::kJewelleryCount; slot < V::kPartCount; ++slot) {
                v.showSlot(slot, true);
            }
            // Wounds and hit points left from the round before would otherwise mix with those
            // checked below.
            std::fill(std::begin(v.limbWound), std::end(v.limbWound), 0.0f);
            v.hitPoints = 800.0f;
            gSpawnCount = 0;
            SDamageInfo hit = hitOn(v, V::kPartRHand, burst ? kDamageGeneric : 111, burst ? 10 : 0, 0.0f, 0.0f);
            v.takeDamage(hit);
            ASSERT_EQ(hit.severed, 1);
            // The groups are the head and the four limbs, which makes five, and hit kind 10 adds
            // the torso as a sixth.
            EXPECT_LE(gSpawnCount, burst ? 6 : 5) << "one piece a group at most";
            int32_t headGone = 0;
            for (const int32_t slot : headGroup) {
                headGone += v.hasPart(slot) ? 0 : 1;
            }
            headLosses += headGone > 0 ? 1 : 0;
            const bool torsoGone = !v.hasPart(V::kPartTorso1) || !v.hasPart(V::kPartTorso3);
            torsoEverLost = torsoEverLost || torsoGone;
            // Losing a torso part takes arms with it, so the limb table no longer tells which
            // wounds to expect and the round is left out.
            if (torsoGone) {
                continue;
            }
            for (int32_t limb = 0; limb < V::kLimbCount; ++limb) {
                float expected = 0.0f;
                // Runs from the outer part inward so that the last match wins. With forearm and
                // hand both gone, the hand first gives 2 and the forearm then replaces it with 3.
                for (int32_t i = 2; i >= 0; --i) {
                    const int32_t slot = limbParts[limb][i];
                    if (slot >= 0 && !v.hasPart(slot)) {
                        // The part nearest the body that is gone tells the wound.
                        expected = static_cast<float>(limb < 2 ? 4 - i : 3 - i);
                    }
                }
                limbLosses += expected > 0.0f ? 1 : 0;
                EXPECT_FLOAT_EQ(v.limbWound[limb], expected) << "limb " << limb << ", round " << round;
            }
        }
        EXPECT_EQ(torsoEverLost, burst) << "only hit kind 10 takes torso parts";
        // Asks just that the head group is hit in a fair number of the 40 rounds, without fixing
        // the exact share.
        EXPECT_GT(headLosses, 10);
        // Hit kind 10 always takes a torso part, and the arms with it.
        if (!burst) {
            EXPECT_GT(limbLosses, 20);
        }
    }
}

TEST_F(VampireDamageTest, ASeveringHitOnTheHeadOrTorsoKillsUnlessTheStateDefersIt) {
    gGame->gratuitousDismemberment = 1;
    // The last column is about dying at once, not about hit points: in the pulled and fed-on
    // states the points drop to 0 or below as well, but the death waits.
    const struct {
        const char* what;
        int32_t slot;
        int32_t state;
        bool dies;
    } cases[] = {
        {"head", V::kPartHead, 0, true},
        {"torso2", V::kPartTorso2, 0, true},
        {"a hand", V::kPartLHand, 0, false},
        {"head while pulled by the harpoon", V::kPartHead, 96, false},
        {"head while fed on", V::kPartHead, 104, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target();
        pose(v, c.state);
        SDamageInfo hit = hitOn(v, c.slot, kDamageBlade, 0, 20.0f);
        v.takeDamage(hit);
        EXPECT_FALSE(v.hasPart(c.slot));
        const bool killing = c.slot != V::kPartLHand;
        EXPECT_EQ(v.hitPoints <= 0.0f, killing);
        if (killing) {
            const float factor = c.slot == V::kPartHead ? 2.0f : 0.5f;
            // A killing cut replaces the 20 points of the hit with 9999.9, and the factor of the
            // part still applies: 19999.8 on the head and 4999.95 on the torso. Even the halved
            // amount is far above the 800 a target has.
            EXPECT_FLOAT_EQ(hit.dealtAmount, 9999.9f * factor);
        }
        // The dying vampire reacts no more; a deferred death lets the blade's reaction play.
        const bool reacted = isReaction(v.motion.desiredState);
        // So the hand and the pulled vampire react, the two that die at once do not, and state 104
        // allows no reaction whether the death waits or not.
        EXPECT_EQ(reacted, !c.dies && c.state != 104) << v.motion.desiredState;
    }
}

TEST_F(VampireDamageTest, TheBossLosesPartsButNoHitPointsToBlades) {
    gGame->gratuitousDismemberment = 1;
    V& boss = target("hedrox.dfm");
    // The blade's 50 points must not show in the hit points, yet the hand still comes off and the
    // arm gets the wound of 2 that a lost hand gives.
    SDamageInfo hit = hitOn(boss, V::kPartLHand, kDamageBlade, 0, 50.0f);
    boss.takeDamage(hit);
    EXPECT_FALSE(boss.hasPart(V::kPartLHand)) << "no pooled boss to split into";
    EXPECT_FLOAT_EQ(boss.limbWound[V::kLimbLArm], 2.0f);
    EXPECT_FLOAT_EQ(boss.hitPoints, 800.0f);
}

// ---------------------------------------------------------------------------------------------
// What a hit costs

TEST_F(VampireDamageTest, AmountsFollowTypePartAndKind) {
    // A bullet counts half, the head doubles and torso1 and torso3 halve, and these multiply: 60
    // on the head by a bullet is 60 * 0.5 * 2 = 60, and 100 on torso1 is 100 * 0.5 * 0.5 = 25. The
    // amount taken is what is reported; the amount lost is what the hit points drop by. They part
    // for the boss, which loses points to water but not to bullets or blades.
    const struct {
        const char* what;
        const char* model;
        int32_t type;
        int32_t slot;
        float amount;
        float taken;
        float lost;
    } cases[] = {
        {"bullet without a part", "vamp.dfm", kDamageBullet, -1, 60.0f, 30.0f, 30.0f},
        {"bullet on the head", "vamp.dfm", kDamageBullet, V::kPartHead, 60.0f, 60.0f, 60.0f},
        {"bullet on torso1", "vamp.dfm", kDamageBullet, V::kPartTorso1, 100.0f, 25.0f, 25.0f},
        {"blow on the waist counts as torso3", "vamp.dfm", kDamageGeneric, V::kPartWaist, 100.0f, 50.0f, 50.0f},
        {"blow on the head", "vampette.dfm", kDamageGeneric, V::kPartHead, 40.0f, 80.0f, 80.0f},
        {"blow on a hand", "vampette.dfm", kDamageGeneric, V::kPartLHand, 40.0f, 40.0f, 40.0f},
        {"water on the boss", "hedrox.dfm", kDamageWater, -1, 100.0f, 100.0f, 100.0f},
        {"water on the boss's head", "hedrox.dfm", kDamageWater, V::kPartHead, 100.0f, 200.0f, 200.0f},
        {"bullet on the boss", "hedrox.dfm", kDamageBullet, -1, 60.0f, 30.0f, 0.0f},
        {"blade on the boss", "hedrox.dfm", kDamageBlade, V::kPartRArm, 60.0f, 60.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target(c.model);
        Striker& striker = at<Striker>(v, CVector{0.0f, 0.0f, 5.0f});
        v.rageMeter = 1.0f;
        SDamageInfo hit = hitOn(v, c.slot, c.type, 0, c.amount, 0.0f);
        hit.source = &striker;
        v.takeDamage(hit);
        EXPECT_FLOAT_EQ(hit.dealtAmount, c.taken);
        EXPECT_FLOAT_EQ(800.0f - v.hitPoints, c.lost);
        // Rage grows by a tenth of the amount taken, not of the points lost: the blade on the boss
        // lifts it from 1 to 7 while its hit points stay the same.
        EXPECT_FLOAT_EQ(v.rageMeter, 1.0f + c.taken * 0.1f);
        ASSERT_EQ(striker.landed.size(), 1u) << "the source hears that its hit landed";
        EXPECT_FLOAT_EQ(striker.landed[0], c.taken);
        EXPECT_EQ(v.recentlyHit, 1);
        // The timer is drawn at random, so the test holds it to its range and not to a value.
        EXPECT_GE(v.flagTimer, 0.1f);
        EXPECT_LE(v.flagTimer, 0.3f);
    }
}

TEST_F(VampireDamageTest, RepeatedSerialsVampiresAndInvulnerabilityCostNothing) {
    V& v = target();
    SDamageInfo first = hitOn(v, -1, kDamageGeneric, 0, 50.0f);
    v.takeDamage(first);
    ASSERT_FLOAT_EQ(v.hitPoints, 750.0f);
    SDamageInfo again = hitOn(v, -1, kDamageGeneric, 0, 50.0f);
    // With the serial copied, the second record is the same blow arriving again. The 12 set
    // beforehand shows that the refused hit has its dealt amount reset to 0 and not merely left
    // alone.
    again.serial = first.serial;
    again.dealtAmount = 12.0f;
    v.takeDamage(again);
    EXPECT_FLOAT_EQ(again.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(v.hitPoints, 750.0f);

    // No vampire hurts another, not even a vampette struck by the boss.
    V& vampette = target("vampette.dfm");
    V& boss = vampire("hedrox.dfm", CVector{36.0f, 0.0f, 10.0f});
    // The claw would sever and kill if let through, as the switch is on, the chance is 1 and 500
    // points are dealt. What stops it is that its source is a vampire.
    gGame->gratuitousDismemberment = 1;
    SDamageInfo claw = hitOn(vampette, V::kPartRHand, kDamageBlade, 0, 500.0f, 1.0f);
    claw.source = &boss;
    vampette.takeDamage(claw);
    EXPECT_FLOAT_EQ(vampette.hitPoints, 800.0f);
    EXPECT_TRUE(vampette.hasPart(V::kPartRHand));
    EXPECT_EQ(vampette.recentlyHit, 0);
    // The hit is turned away before its serial is noted, so it leaves no trace in the vampire.
    EXPECT_NE(vampette.lastDamageSerialSeen, claw.serial);

    vampette.invulnerableFlag = 1;
    // The same hit without a source, so that the flag alone has to stop it.
    SDamageInfo blade = hitOn(vampette, V::kPartRHand, kDamageBlade, 0, 500.0f, 1.0f);
    vampette.takeDamage(blade);
    EXPECT_FLOAT_EQ(vampette.hitPoints, 800.0f);
    EXPECT_TRUE(vampette.hasPart(V::kPartRHand));
    EXPECT_EQ(gSpawnCount, 0);
}

TEST_F(VampireDamageTest, BadHitsAreMadeHarmless) {
    // An actor that is no character: the hit must count in full without the source being treated
    // as one.
    TestThing thing;
    // Bad amounts cost nothing, so a negative one does not heal. A bad force or part leaves the
    // amount in place, and a part number outside the model counts as no part, which is why the
    // full 10 points are lost.
    const struct {
        const char* what;
        float amount;
        CVector direction;
        int32_t part;
        CBraskActor* source;
        float lost;
    } cases[] = {
        {"NaN amount", kNaN, {0.0f, 0.0f, 5.0f}, -1, nullptr, 0.0f},
        {"negative amount", -50.0f, {0.0f, 0.0f, 5.0f}, -1, nullptr, 0.0f},
        {"NaN force", 10.0f, {kNaN, 0.0f, kInf}, -1, nullptr, 10.0f},
        {"part past the model's parts", 10.0f, {0.0f, 0.0f, 5.0f}, 5000, nullptr, 10.0f},
        {"part below -1", 10.0f, {0.0f, 0.0f, 5.0f}, -7, nullptr, 10.0f},
        {"a source that is no character", 10.0f, {0.0f, 0.0f, 5.0f}, -1, &thing, 10.0f},
    };
    // With this switch and a blade, a bad part number that was taken for a real one would show up
    // as a severed part.
    gGame->gratuitousDismemberment = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target();
        // Built by hand because the part here is a raw model number, which may be out of range;
        // hitOn would use it as an index into partIndex.
        SDamageInfo hit;
        hit.damageType = kDamageBlade;
        hit.amount = c.amount;
        hit.direction = c.direction;
        hit.hitPart = c.part;
        hit.source = c.source;
        v.takeDamage(hit);
        EXPECT_FLOAT_EQ(800.0f - v.hitPoints, c.lost);
        EXPECT_EQ(hit.severed, 0);
        EXPECT_EQ(gSpawnCount, 0);
    }
    V& v = target();
    // An endless amount must kill and still leave numbers that later sums can use.
    SDamageInfo huge = hitOn(v, -1, kDamageGeneric, 0, kInf);
    v.takeDamage(huge);
    EXPECT_TRUE(std::isfinite(v.hitPoints));
    EXPECT_LE(v.hitPoints, 0.0f);
    EXPECT_TRUE(std::isfinite(v.rageMeter));

    // No maximum: no NaN chance, the hit still costs its amount.
    V& empty = target();
    // The chance to react comes from hit points over the maximum, which would be 800 / 0 here. It
    // has to come out as 0 and not as infinity or NaN.
    empty.maxHitPoints = 0.0f;
    SDamageInfo plain = hitOn(empty, -1, kDamageGeneric, 0, 5.0f);
    empty.takeDamage(plain);
    EXPECT_FLOAT_EQ(empty.hitPoints, 795.0f);
    EXPECT_EQ(empty.motion.desiredState, -1) << "a chance of 0 gives no reaction";
}

// ---------------------------------------------------------------------------------------------
// Hit reactions

TEST_F(VampireDamageTest, TheReactionStateFollowsTheSectorStanceAndBlow) {
    // Close to half a turn but short of it. Used with both signs, it checks that the rear sector
    // holds on either side of where the angle wraps.
    const float kBehind = 3.0f;
    const float kLeft = -kHalfPi;
    const float kRight = kHalfPi;
    // The yaw is the direction of the blow's source seen from the vampire: 0 is ahead, negative is
    // left. In a leap, heavy means above 50 points, so 50 gives state 79 and 51 gives 81. The
    // grounded rows use stance 0 or 1, which avoids the random strong blow that the end of the
    // test measures in stance 2.
    const struct {
        const char* what;
        int32_t stance;
        float yaw;
        int32_t type;
        int32_t kind;
        float amount;
        int32_t state;
    } cases[] = {
        {"front", 1, 0.2f, kDamageGeneric, 0, 10.0f, 67},
        {"front, harpoon blow", 1, 0.2f, 110, 0, 10.0f, 72},
        {"front, crush", 0, -0.5f, 116, 0, 10.0f, 72},
        {"front, knock-back kind", 1, 0.5f, kDamageGeneric, 14, 10.0f, 72},
        {"behind", 1, kBehind, kDamageGeneric, 0, 10.0f, 68},
        {"behind, the other side", 1, -kBehind, kDamageGeneric, 0, 10.0f, 68},
        {"behind, harpoon blow", 1, kBehind, 110, 0, 10.0f, 71},
        {"left", 1, kLeft, kDamageGeneric, 0, 10.0f, 70},
        {"left, strong", 1, kLeft, 116, 0, 10.0f, 70},
        {"right", 1, kRight, kDamageGeneric, 0, 10.0f, 69},
        {"leaping, behind", 3, kBehind, kDamageGeneric, 0, 50.0f, 79},
        {"leaping, behind, heavy", 3, kBehind, kDamageGeneric, 0, 51.0f, 81},
        {"leaping, front", 3, 0.0f, 110, 0, 10.0f, 80},
        {"leaping, left, heavy", 3, kLeft, kDamageGeneric, 0, 80.0f, 83},
        {"leaping, right, heavy", 3, kRight, kDamageGeneric, 0, 80.0f, 83},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target();
        v.stance = c.stance;
        TestWalker& source = at(v, CVector{5.0f * std::sin(c.yaw), 0.0f, 5.0f * std::cos(c.yaw)});
        SDamageInfo hit = hitOn(v, -1, c.type, c.kind, c.amount);
        hit.source = &source;
        const uint32_t serial = v.attackSerial;
        EXPECT_EQ(v.chooseHitReaction(hit), c.state);
        EXPECT_NE(v.attackSerial, serial) << "a new attack serial ends the swing";
        // Without a source the hit point gives the direction.
        SDamageInfo unsourced = hitOn(v, -1, c.type, c.kind, c.amount);
        // The hit point is read in the vampire's own frame, unlike the source's position, which is
        // in the room. Its height of 2 must not change the sector.
        unsourced.hitPoint = CVector{std::sin(c.yaw), 2.0f, std::cos(c.yaw)};
        EXPECT_EQ(v.chooseHitReaction(unsourced), c.state);
    }
    // Standing, an ordinary blow is strong one time in ten.
    V& v = target();
    int32_t strong = 0;
    // With a chance of 0.1 and 500 tries the standard deviation is about 0.013, so the tolerance
    // of 0.04 is three of them.
    for (int32_t i = 0; i < 500; ++i) {
        SDamageInfo hit = hitOn(v, -1);
        hit.hitPoint = CVector{0.0f, 0.0f, 1.0f};
        strong += v.chooseHitReaction(hit) == 72 ? 1 : 0;
    }
    EXPECT_NEAR(strong / 500.0f, 0.1f, 0.04f);
}

TEST_F(VampireDamageTest, CrushesAndKnockBacksTurnAndPushTheVampire) {
    // The push keeps the size of the force along one axis of the vampire and points away from the
    // blow, whatever the sign of the force. A knock-back is held to 10, so 40 becomes 10, while a
    // crush keeps its 30. The turn is what is left between the source's direction and the middle
    // of its sector: -1.2 on the left gives -1.2 + 1.571 = 0.371.
    const struct {
        const char* what;
        int32_t type;
        int32_t kind;
        float yaw;
        CVector force;
        CVector push;
        float turn;
    } cases[] = {
        {"crush from behind", 116, 0, 3.0f, {4.0f, 0.0f, -30.0f}, {0.0f, 0.0f, 30.0f}, 3.0f - kPi},
        {"crush from the front", 116, 0, 0.3f, {4.0f, 0.0f, 30.0f}, {0.0f, 0.0f, -30.0f}, 0.3f},
        {"knock-back from the left, clamped", 100, 14, -1.2f, {-40.0f, 0.0f, 2.0f}, {10.0f, 0.0f, 0.0f},
         -1.2f + kHalfPi},
        {"knock-back from the right, clamped", 100, 14, 1.9f, {25.0f, 0.0f, 2.0f}, {-10.0f, 0.0f, 0.0f},
         1.9f - kHalfPi},
        {"knock-back from behind, far side", 100, 14, -2.8f, {0.0f, 0.0f, 8.0f}, {0.0f, 0.0f, 8.0f},
         -2.8f + kPi},
        {"crush with a NaN force", 116, 0, 0.1f, {kNaN, 0.0f, kNaN}, {0.0f, 0.0f, 0.0f}, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target();
        // Push and turn start from zero, so what is read below comes from this one call.
        v.pushVelocity = CVector{0.0f, 0.0f, 0.0f};
        v.yawDelta = 0.0f;
        TestWalker& source = at(v, CVector{5.0f * std::sin(c.yaw), 0.0f, 5.0f * std::cos(c.yaw)});
        SDamageInfo hit = hitOn(v, -1, c.type, c.kind);
        hit.direction = c.force;
        hit.source = &source;
        v.chooseHitReaction(hit);
        EXPECT_FLOAT_EQ(v.pushVelocity.x, c.push.x);
        EXPECT_FLOAT_EQ(v.pushVelocity.y, c.push.y);
        EXPECT_FLOAT_EQ(v.pushVelocity.z, c.push.z);
        EXPECT_NEAR(v.yawDelta, c.turn, 1e-4f);
    }
    // Without a source there is no turn; other blows neither push nor turn.
    V& v = target();
    SDamageInfo unsourced = hitOn(v, -1, 116, 0);
    // The hit point alone is enough to choose the rear sector and so a push forward, but the turn
    // needs a source to turn by.
    unsourced.hitPoint = CVector{0.0f, 0.0f, -1.0f};
    unsourced.direction = CVector{0.0f, 0.0f, -6.0f};
    v.chooseHitReaction(unsourced);
    EXPECT_FLOAT_EQ(v.pushVelocity.z, 6.0f);
    EXPECT_FLOAT_EQ(v.yawDelta, 0.0f);
    v.pushVelocity = CVector{0.0f, 0.0f, 0.0f};
    // Type 110 counts as a strong blow in the reaction test above, so this shows that strength by
    // itself does not push or turn.
    SDamageInfo plain = hitOn(v, -1, 110, 0);
    plain.source = &at(v, CVector{0.0f, 0.0f, -5.0f});
    plain.direction = CVector{9.0f, 0.0f, 9.0f};
    v.chooseHitReaction(plain);
    EXPECT_FLOAT_EQ(v.pushVelocity.length(), 0.0f);
    EXPECT_FLOAT_EQ(v.yawDelta, 0.0f);
}

// Calls takeDamage and not chooseHitReaction, as it is takeDamage that decides whether a state
// lets a reaction through and whether the hurt line is played.
TEST_F(VampireDamageTest, HitsReactInTheStatesThatAllowItAndCryHurt) {
    const struct {
        const char* what;
        int32_t state;
        int32_t type;
        bool headless;
        bool reacts;
    } cases[] = {
        {"blade while standing", 0, kDamageBlade, false, true},
        {"grab while walking", 23, 115, false, true},
        {"crush", 0, 116, false, true},
        {"blade while knocked down", 71, kDamageBlade, false, false},
        {"blade while lying without a leg", 77, kDamageBlade, false, false},
        {"blade while regrowing", 100, kDamageBlade, false, false},
        {"blade while fed on", 105, kDamageBlade, false, false},
        {"blade on a headless vampire", 0, kDamageBlade, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.played.clear();
        V& v = target();
        pose(v, c.state);
        if (c.headless) {
            v.showSlot(V::kPartHead, false);
        }
        SDamageInfo hit = hitOn(v, V::kPartTorso2, c.type, 0, 5.0f, 0.0f);
        hit.hitPoint = CVector{0.0f, 1.0f, 1.0f};
        v.takeDamage(hit);
        EXPECT_EQ(isReaction(v.motion.desiredState), c.reacts) << v.motion.desiredState;
        // The cry needs a reaction and a head: the headless vampire still reacts, but silently.
        EXPECT_EQ(spokeHurt(), c.reacts && !c.headless);
    }
    // An ordinary blow reacts with the share of hit points left, at most one time in two.
    const struct {
        float hitPoints;
        float share;
    } chances[] = {{800.0f, 0.5f}, {160.0f, 0.2f}};
    for (const auto& c : chances) {
        V& v = target();
        int32_t reactions = 0;
        for (int32_t i = 0; i < 400; ++i) {
            // Both are set again before each try: the hit points because the chance depends on
            // them, the requested state because a reaction from an earlier try would be counted
            // twice.
            v.hitPoints = c.hitPoints;
            v.motion.desiredState = -1;
            SDamageInfo hit = hitOn(v, -1, kDamageGeneric, 0, 0.0f);
            hit.hitPoint = CVector{0.0f, 0.0f, 1.0f};
            v.takeDamage(hit);
            reactions += isReaction(v.motion.desiredState) ? 1 : 0;
        }
        EXPECT_NEAR(reactions / 400.0f, c.share, 0.07f) << c.hitPoints;
    }
}

TEST_F(VampireDamageTest, AKillingHitEndsBeforeTheReactionAndADeadVampireTakesNoMore) {
    V& v = target();
    // 20 points against a blow of 30 on no part, which no factor changes, so this hit is sure to
    // kill.
    v.hitPoints = 20.0f;
    sounds.played.clear();
    SDamageInfo hit = hitOn(v, -1, kDamageBlade, 0, 30.0f);
    v.takeDamage(hit);
    EXPECT_LE(v.hitPoints, 0.0f);
    EXPECT_FALSE(isReaction(v.motion.desiredState));
    EXPECT_FALSE(spokeHurt());

    V& dead = target();
    pose(dead, 61);
    dead.hitPoints = 0.0f;
    SDamageInfo more = hitOn(dead, -1, kDamageBlade, 0, 30.0f);
    dead.takeDamage(more);
    // The amount is still worked out and reported for a dead vampire; what stays away is a new
    // motion.
    EXPECT_FLOAT_EQ(more.dealtAmount, 30.0f);
    EXPECT_EQ(dead.motion.desiredState, -1);
}

// ---------------------------------------------------------------------------------------------
// The harpoon

TEST_F(VampireDamageTest, TheHookSaysWhetherAndWhereTheVampireCanBeCaught) {
    // A vampire is caught by the spine and needs torso2 and both feet; the boss is caught by the
    // right forearm and cannot be hooked without it. A hidden slot of -1 leaves the body whole.
    const struct {
        const char* what;
        const char* model;
        int32_t stance;
        int32_t state;
        int32_t hidden;
        bool hookable;
    } cases[] = {
        {"standing", "vamp.dfm", 2, 0, -1, true},
        {"the boss standing", "hedrox.dfm", 2, 0, -1, true},
        {"down", "vamp.dfm", 0, 0, -1, false},
        {"leaping", "vamp.dfm", 3, 0, -1, false},
        {"dormant", "vamp.dfm", 2, 22, -1, false},
        {"dropping", "vamp.dfm", 2, 46, -1, false},
        {"falling after a drop", "vamp.dfm", 2, 48, -1, false},
        {"in the attack flurry", "vamp.dfm", 2, 86, -1, false},
        {"clawing", "vamp.dfm", 2, 88, -1, true},
        {"without torso2", "vamp.dfm", 2, 0, V::kPartTorso2, false},
        {"without the left foot", "vamp.dfm", 2, 0, V::kPartLFoot, false},
        {"without the right foot", "vamp.dfm", 2, 0, V::kPartRFoot, false},
        {"without the right forearm", "vamp.dfm", 2, 0, V::kPartR4Arm, true},
        {"the boss without the right forearm", "hedrox.dfm", 2, 0, V::kPartR4Arm, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target(c.model);
        pose(v, c.state);
        v.stance = c.stance;
        if (c.hidden >= 0) {
            v.showSlot(c.hidden, false);
        }
        TestWalker& heroine = at(v, CVector{0.0f, 0.0f, 10.0f});
        const SHarpoonReply reply = harpoon(v, &heroine, 0);
        EXPECT_EQ(reply.handled, c.hookable ? 1 : 0);
        EXPECT_EQ(reply.exchange.hasPoint(), c.hookable);
        if (c.hookable) {
            const int32_t bone = v.vampireBones[v.isBoss() ? V::kBoneRForearm : V::kBoneSpine2];
            // The answer must follow the bone in its present pose, so it is compared with the
            // bone's place in the room.
            EXPECT_LT((reply.exchange.point - v.getBoneWorldPos(bone)).length(), 1e-4f);
        }
        // Checked outside the condition above, as the six values come back even when the vampire
        // refuses the hook.
        const float offsets[6] = {-2.901f, -2.436f, -1.673f, -1.36769f, -1.61115f, -0.30418f};
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(reply.exchange.harpoonParams[i], offsets[i]);
        }
    }
}

TEST_F(VampireDamageTest, AHookedVampireTurnsByWhereTheHeroineStands) {
    // The angle of the chain as the requester gives it. A vampire hooked from behind answers with
    // half a turn more, 0.4 + 3.142 = 3.542.
    const float kYaw = 0.4f;
    const struct {
        const char* what;
        const char* model;
        bool behind;
        int32_t state;
        float yaw;
    } cases[] = {
        {"in front", "vamp.dfm", false, 13, kYaw},
        {"behind", "vampette.dfm", true, 14, kYaw + kPi},
        {"the boss, in front", "hedrox.dfm", false, 13, kYaw},
        {"the boss, behind", "hedrox.dfm", true, 14, kYaw + kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V& v = target(c.model);
        // Set to the opposite of what the case expects, so the check below shows that the hook
        // wrote it.
        v.harpoonedFromFront = c.behind ? 1 : 0;
        TestWalker& heroine = at(v, CVector{0.0f, 0.0f, c.behind ? -6.0f : 6.0f});
        gSpawnSpeeds.clear();
        SHarpoonExchange ask;
        ask.angles = CVector{0.0f, kYaw, 0.0f};
        const SHarpoonReply reply = harpoon(v, &heroine, 1, ask);
        EXPECT_EQ(reply.handled, 1) << "the vampire follows the chain";
        EXPECT_EQ(v.motion.desiredState, c.state);
        EXPECT_EQ(v.harpoonedFromFront, c.behind ? 0 : 1);
        EXPECT_FLOAT_EQ(reply.exchange.angles.y, c.yaw);
        // Compared apart from whole turns, since 3.542 and -2.741 are the same heading. The angle
        // in the reply is compared as it stands.
        EXPECT_NEAR(std::remainder(v.angles.y - c.yaw, 2.0f * kPi), 0.0f, 1e-5f);
        // A hooked boss loses its right forearm and starts the arm's regrowth.
        const bool boss = v.isBoss();
        EXPECT_EQ(v.hasPart(V::kPartR4Arm), !boss);
        EXPECT_FLOAT_EQ(v.limbWound[V::kLimbRArm], boss ? 3.0f : 0.0f);
        // Just one piece is thrown although the hand goes with the forearm. The ordinary vampires
        // lose nothing to the hook.
        ASSERT_EQ(gSpawnSpeeds.size(), boss ? 1u : 0u);
        if (boss) {
            const CVector& speed = gSpawnSpeeds[0];
            EXPECT_GE(speed.x, -2.0f);
            EXPECT_LE(speed.x, 2.0f);
            EXPECT_GE(speed.y, -1.0f);
            EXPECT_LE(speed.y, 4.0f);
            // The speed is random, so its size is held to a range. Its sign is checked on its own
            // below, as it depends on the side the heroine is on.
            EXPECT_GE(std::fabs(speed.z), 3.0f);
            EXPECT_LE(std::fabs(speed.z), 7.0f);
            EXPECT_EQ(speed.z > 0.0f, !c.behind) << "thrown toward a heroine in front";
        }
    }
    // A hook without anyone to pull it is not followed.
    V& v = target();
    // Without a requester the hook must be refused and must not start a motion.
    const SHarpoonReply reply = harpoon(v, nullptr, 1);
    EXPECT_EQ(reply.handled, 0);
    EXPECT_EQ(v.motion.desiredState, -1);
}

TEST_F(VampireDamageTest, PullsLetGoAndStaggersRequestTheirStates) {
    // The side the hook went in decides between 96 and 97 for a pull and between 98 and 99 for
    // letting go. A state of -1 means the command asks for no motion, which holds for command 3
    // and for numbers outside the known range.
    const struct {
        const char* what;
        int32_t command;
        uint8_t fromFront;
        int32_t state;
        bool hurt;
    } cases[] = {
        {"pulled, hooked from behind", 2, 0, 96, false},
        {"pulled, hooked from the front", 2, 1, 97, false},
        {"nothing", 3, 1, -1, false},
        {"let go, hooked from behind", 4, 0, 98, true},
        {"let go, hooked from the front", 4, 1, 99, true},
        {"stagger", 5, 0, 67, false},
        {"command 7", 7, 0, -1, false},
        {"command -1", -1, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only this case's vampire and heroine stand in the room.
        actors.clear();
        sounds.played.clear();
        V& v = target();
        // Set by hand, so that the command can be tried without hooking the vampire first.
        v.harpoonedFromFront = c.fromFront;
        TestWalker& heroine = at(v, CVector{0.0f, 0.0f, 6.0f});
        const CVector before = v.position;
        SHarpoonExchange ask;
        // The pull is filled in for every command, so the check below shows that command 2 alone
        // acts on it.
        ask.pull = CVector{1.5f, 0.0f, -1.0f};
        const SHarpoonReply reply = harpoon(v, &heroine, c.command, ask);
        EXPECT_EQ(v.motion.desiredState, c.state);
        EXPECT_EQ(spokeHurt(), c.hurt);
        const CVector moved = v.position - before;
        if (c.command == 2) {
            EXPECT_EQ(reply.handled, 1);
            EXPECT_NEAR(moved.x, 1.5f, 0.01f);
            EXPECT_NEAR(moved.z, -1.0f, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(moved.length(), 0.0f);
        }
        if (c.command < 0 || c.command > 6) {
            EXPECT_EQ(reply.handled, 0);
        }
    }
    // A pull that is not a number moves nothing.
    V& v = target();
    SHarpoonExchange ask;
    // One bad component must throw out the whole pull: z is a good number here, and the vampire
    // still may not move along it.
    ask.pull = CVector{kNaN, 0.0f, 1.0f};
    const CVector before = v.position;
    harpoon(v, nullptr, 2, ask);
    EXPECT_EQ(v.position.x, before.x);
    EXPECT_EQ(v.position.z, before.z);
}

TEST_F(VampireDamageTest, AHarpoonBlowTearsThePartOffOrLandsAsAHit) {
    // A blow has one of two results. Either the part comes off, and there is no loss of points, no
    // reaction and no cry, or it lands as a hit with all three, apart from the boss, which loses
    // no points.
    const struct {
        const char* what;
        const char* model;
        int32_t slot;
        float hitPoints;
        bool torn;
        float lost;
    } cases[] = {
        {"an ear ring is always torn off", "vamp.dfm", V::kPartREarRing1, 800.0f, true, 0.0f},
        {"torso1 never comes off", "vamp.dfm", V::kPartTorso1, 800.0f, false, 65.0f},
        {"the waist never comes off", "vampette.dfm", V::kPartWaist, 800.0f, false, 65.0f},
        {"a hand of a weak vampire", "vamp.dfm", V::kPartLHand, 60.0f, true, 0.0f},
        {"the boss's torso costs it nothing", "hedrox.dfm", V::kPartTorso1, 800.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.played.clear();
        V& v = target(c.model);
        // Shown first because a blow on a part that is not there does nothing.
        v.showSlot(c.slot, true);
        v.hitPoints = c.hitPoints;
        TestWalker& heroine = at(v, CVector{0.0f, 0.0f, 6.0f});
        SHarpoonExchange ask;
        ask.part = v.partIndex[c.slot];
        const SHarpoonReply reply = harpoon(v, &heroine, 6, ask);
        EXPECT_EQ(v.hasPart(c.slot), !c.torn);
        EXPECT_EQ(reply.exchange.severedPart != nullptr, c.torn);
        EXPECT_FLOAT_EQ(c.hitPoints - v.hitPoints, c.lost);
        EXPECT_EQ(isReaction(v.motion.desiredState), !c.torn) << v.motion.desiredState;
        EXPECT_EQ(spokeHurt(), !c.torn);
        if (c.torn) {
            ASSERT_EQ(gSpawnSpeeds.size(), 1u);
            // A null velocity would have been recorded as NaN and fail here, so this proves that a
            // real speed of zero was passed.
            EXPECT_FLOAT_EQ(gSpawnSpeeds[0].length(), 0.0f) << "torn off with no speed";
        }
        gSpawnSpeeds.clear();
    }
    // A torn limb part starts its wound, so that the limb's regrowth does not show it at once.
    V& torn = target();
    torn.hitPoints = 10.0f;
    SHarpoonExchange ask;
    ask.part = torn.partIndex[V::kPartRShin];
    harpoon(torn, nullptr, 6, ask);
    EXPECT_FALSE(torn.hasPart(V::kPartRShin));
    EXPECT_FLOAT_EQ(torn.limbWound[V::kLimbRLeg], 2.0f);

    // A blow that leaves no hit points kills; the requester need not be anyone.
    V& weak = target();
    // Less than the 65 points such a blow cost above, on a part that cannot be torn off, so the
    // blow has to kill.
    weak.hitPoints = 50.0f;
    ask.part = weak.partIndex[V::kPartTorso2];
    harpoon(weak, nullptr, 6, ask);
    EXPECT_LE(weak.hitPoints, 0.0f);
    EXPECT_TRUE(weak.hasPart(V::kPartTorso2));
}

TEST_F(VampireDamageTest, AHarpoonBlowOnNoPartDoesNothing) {
    // One number that means no part, one below it and one past the model's parts; all three must
    // be ignored without a look into the part tables going wrong.
    for (const int32_t part : {-1, -5, 5000}) {
        V& v = target();
        SHarpoonExchange ask;
        ask.part = part;
        const SHarpoonReply reply = harpoon(v, nullptr, 6, ask);
        EXPECT_FLOAT_EQ(v.hitPoints, 800.0f) << part;
        EXPECT_EQ(reply.exchange.severedPart, nullptr) << part;
        EXPECT_EQ(v.motion.desiredState, -1) << part;
    }
    V& v = target();
    // A hidden part keeps its valid number, so range checks let it through and the vampire has to
    // notice that it is gone.
    v.showSlot(V::kPartLHand, false);
    SHarpoonExchange ask;
    ask.part = v.partIndex[V::kPartLHand];
    harpoon(v, nullptr, 6, ask);
    EXPECT_FLOAT_EQ(v.hitPoints, 800.0f) << "a part already gone";
    EXPECT_EQ(gSpawnCount, 0);
}

// ---------------------------------------------------------------------------------------------
// Small operations

TEST_F(VampireDamageTest, EveryPartButTheTorsoAndWaistIsSeverable) {
    V& v = target();
    // Covers the whole slot table, so a slot added later is expected to be severable unless it is
    // named here.
    for (int32_t slot = 0; slot < V::kPartCount; ++slot) {
        const bool core = slot == V::kPartTorso1 || slot == V::kPartTorso2 || slot == V::kPartTorso3 ||
                          slot == V::kPartWaist;
        EXPECT_EQ(v.isSeverablePart(v.partIndex[slot]), !core) << V::kPartNames[slot];
    }
    // The function takes a part number of the model, so it has to refuse numbers outside the model
    // as well.
    EXPECT_FALSE(v.isSeverablePart(-1));
    EXPECT_FALSE(v.isSeverablePart(5000));
}

TEST_F(VampireDamageTest, TearingOffTheForearmNeedsOneAndAlwaysStartsTheWound) {
    V& v = target();
    v.tearOffForearm(false);
    EXPECT_FALSE(v.hasPart(V::kPartR4Arm));
    EXPECT_FALSE(v.hasPart(V::kPartRHand)) << "the hand goes with it";
    EXPECT_FLOAT_EQ(v.limbWound[V::kLimbRArm], 3.0f);
    ASSERT_EQ(gSpawnSpeeds.size(), 1u);
    EXPECT_LT(gSpawnSpeeds[0].z, 0.0f);
    // Set back to 0 so that a second call that wrongly started the wound again would be seen.
    v.limbWound[V::kLimbRArm] = 0.0f;
    v.tearOffForearm(true);
    EXPECT_EQ(gSpawnSpeeds.size(), 1u) << "nothing when the forearm is gone";
    EXPECT_FLOAT_EQ(v.limbWound[V::kLimbRArm], 0.0f);
}

TEST_F(VampireDamageTest, BoneDebrisSpraysUpFromTwentyTwoBones) {
    DebrisRecorder debris;
    V& v = target();
    v.sprayBoneDebris();
    // The order is part of the test: entry i is compared with the i-th piece recorded, so a change
    // in the order of spraying has to be made here too.
    const char* const bones[] = {"Bip01 Neck",      "Bip01 Head",       "Bip01 Ulip",     "Bip01 Cornerlip",
                                 "Bip01 Jaw",       "Bip01 Llip",       "Bip01 L Hand",   "Bip01 R Hand",
                                 "Bip01 R Clavicle", "Bip01 L Clavicle", "Bip01 R Forearm", "Bip01 L Forearm",
                                 "Bip01 Tail",      "Bip01 Pelvis",     "Bip01 Spine",    "Bip01 Spine1",
                                 "Bip01 L Thigh",   "Bip01 R Thigh",    "Bip01 L Calf",   "Bip01 R Calf",
                                 "Bip01 L Foot",    "Bip01 R Foot"};
    // Must stop the test on a mismatch, as the loop below uses the same index for both lists.
    ASSERT_EQ(debris.pieces.size(), std::size(bones));
    for (size_t i = 0; i < std::size(bones); ++i) {
        SCOPED_TRACE(bones[i]);
        const auto& piece = debris.pieces[i];
        const CVector at = v.getBoneWorldPos(v.motion.getSkeletonPtr()->findBone(bones[i], 1));
        EXPECT_LT((piece.position - at).length(), 1e-4f);
        EXPECT_FLOAT_EQ(piece.velocity.x, 0.0f);
        EXPECT_FLOAT_EQ(piece.velocity.y, 1.0f);
        EXPECT_FLOAT_EQ(piece.velocity.z, 0.0f);
        EXPECT_EQ(piece.type, 26);
        EXPECT_FLOAT_EQ(piece.size, 2.0f);
        EXPECT_EQ(piece.flag, 1);
        EXPECT_FLOAT_EQ(piece.life, 5.0f);
        EXPECT_EQ(piece.colour, 0xFFFFFFFFu);
    }
}

// Mixes good and bad hits with harpoon requests on one vampire, without foretelling each result.
// It checks rules that must hold after any of them: finite values, no healing, and wounds that are
// one of the known steps.
TEST_F(VampireDamageTest, RandomHitsAndHarpoonRequestsKeepTheVampireSound) {
    gGame->gratuitousDismemberment = 0;
    V& v = target();
    V& other = vampire("vampette.dfm", CVector{40.0f, 0.0f, 10.0f});
    TestWalker& walker = at(v, CVector{2.0f, 0.0f, 5.0f});
    TestThing thing;
    // The random picks below use the last index of these tables as a fixed number, so a longer
    // table needs its pick changed as well.
    const int32_t types[] = {kDamageGeneric, kDamageBullet, kDamageBlade, kDamageWater, 110, 111, 115, 116};
    const int32_t kinds[] = {0, 5, 10, 11, 12, 14, 16};
    const float amounts[] = {0.0f, 5.0f, 60.0f, 500.0f, -3.0f, kNaN, kInf};
    CBraskActor* const sources[] = {nullptr, &walker, &thing, &other};
    const int32_t states[] = {0, 3, 23, 42, 71, 77, 96, 100, 104};
    const int32_t partCount = v.motion.getModelPtr()->partCount;
    for (int32_t i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        // Makes the vampire whole every 50 steps, eight times in all, and puts it in a random
        // state. Otherwise the later steps would run on a dead one with few parts left.
        if (i % 50 == 0) {
            for (int32_t slot = V::kJewelleryCount; slot < V::kPartCount; ++slot) {
                v.showSlot(slot, true);
            }
            v.hitPoints = 800.0f;
            pose(v, states[randomInt(0, 8)]);
        }
        const float before = v.hitPoints;
        if (randomInt(0, 3) == 0) {
            SHarpoonExchange ask;
            // Reaches past both ends of the model's parts, and the command below likewise runs
            // from -1 to 7, so that unknown numbers are part of the mix.
            ask.part = randomInt(-2, partCount + 2);
            ask.pull = CVector{randomFloat(-2.0f, 2.0f), 0.0f, randomFloat(-2.0f, 2.0f)};
            ask.angles = CVector{0.0f, randomInt(0, 5) == 0 ? kNaN : randomFloat(-4.0f, 4.0f), 0.0f};
            harpoon(v, randomInt(0, 1) == 0 ? nullptr : &walker, randomInt(-1, 7), ask);
        } else {
            SDamageInfo hit;
            hit.damageType = types[randomInt(0, 7)];
            hit.damageCode = kinds[randomInt(0, 6)];
            hit.amount = amounts[randomInt(0, 6)];
            hit.hitPart = randomInt(-2, partCount + 2);
            hit.severChance = randomFraction();
            hit.source = sources[randomInt(0, 3)];
            hit.direction = CVector{randomFloat(-20.0f, 20.0f), randomFloat(-20.0f, 20.0f), randomFloat(-20.0f, 20.0f)};
            hit.hitPoint = CVector{randomFloat(-2.0f, 2.0f), randomFloat(0.0f, 6.0f), randomFloat(-2.0f, 2.0f)};
            v.takeDamage(hit);
            EXPECT_TRUE(std::isfinite(hit.dealtAmount));
            EXPECT_GE(hit.dealtAmount, 0.0f);
        }
        // Nothing here heals (a death may only set the hit points to 0).
        ASSERT_LE(v.hitPoints, std::fmax(before, 0.0f));
        ASSERT_TRUE(std::isfinite(v.hitPoints));
        ASSERT_TRUE(std::isfinite(v.rageMeter));
        ASSERT_GE(v.rageMeter, 0.0f);
        for (const float wound : v.limbWound) {
            ASSERT_TRUE(wound == 0.0f || wound == 1.0f || wound == 2.0f || wound == 3.0f || wound == 4.0f) << wound;
        }
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        ASSERT_TRUE(std::isfinite(v.pushVelocity.x) && std::isfinite(v.pushVelocity.z));
        ASSERT_TRUE(std::isfinite(v.yawDelta));
    }
    // The second vampire takes part as a source of hits and is not struck itself.
    EXPECT_FLOAT_EQ(other.hitPoints, 800.0f);
}

// ---------------------------------------------------------------------------------------------
// The heroine's own harpoon

// The heroine on her state-machine rig in a one-room level, with the vampire's models written.
class VampireHarpoonSceneTest : public HeroActionTest {
protected:
    // The base comes first because it provides the folder that the model files are written to.
    void SetUp() override {
        HeroActionTest::SetUp();
        for (const auto& [path, bytes] : creaturerig::vampireFiles(2)) {
            folder.write(path, bytes);
        }
    }
};

TEST_F(VampireHarpoonSceneTest, HerHarpoonCatchesAndTurnsAVampireThatStaggersWhenLetGo) {
    loadRoom();
    CMainCharacter hero;
    setUpHero(hero);
    gGame->playerControl.character = &hero;
    const CVector hand = leftHand(hero);
    // Unlinked from the world however the test ends.
    struct SLinked : V {
        ~SLinked() override { unlinkFromWorld(); }
    };
    auto v = std::make_unique<SLinked>();
    std::snprintf(v->name, sizeof(v->name), "Vampire");
    v->motion.setModelName("vamp.dfm");
    // Facing her, 10 ahead.
    v->setPositionAndOrientation(CVector{hand.x, 0.0f, hand.z + 10.0f}, CVector{0.0f, kPi, 0.0f});
    v->setup();
    v->motion.updatePose();
    v->updateBoundingBox();
    v->linkIntoWorld();
    const CVector start = v->position;
    hero.controls.buttons[4].state = 1;

    hero.handleMotionEvent(4000);
    int32_t requested = -1;
    // At most 60 frames of a thirtieth of a second, that is two seconds, so a harpoon that hits
    // nothing ends the loop and fails the check below instead of running on.
    for (int32_t frame = 0; frame < 60 && hero.harpoonState == 1; ++frame) {
        // Cleared before each frame, so after the loop it holds a request from the last frame and
        // not an old one.
        requested = -1;
        hero.updateHarpoon(1.0f / 30.0f, requested);
    }
    ASSERT_EQ(hero.harpoonTarget, v.get()) << "caught: the vampire follows the chain";
    EXPECT_EQ(hero.harpoonState, 2);
    EXPECT_EQ(v->motion.desiredState, 13) << "hooked from the front";
    EXPECT_EQ(v->harpoonedFromFront, 1);
    const CVector spine = v->getBoneWorldPos(v->vampireBones[V::kBoneSpine2]);
    EXPECT_LT((hero.harpoonAnswer.point - spine).length(), 1e-4f) << "held at the upper spine";
    EXPECT_NEAR(std::remainder(v->angles.y - hero.harpoonAnswer.angles.y, 2.0f * kPi), 0.0f, 1e-4f);

    // When the pull time is up she asks for a hold; the vampire gives none, so it is told it is
    // let go and staggers, while the chain keeps it for the reel to drag in.
    for (int32_t frame = 0; frame < 10 && requested != 62; ++frame) {
        requested = -1;
        hero.updateHarpoon(1.0f / 30.0f, requested);
    }
    EXPECT_EQ(requested, 62);
    EXPECT_EQ(hero.harpoonTarget, v.get());
    EXPECT_EQ(v->motion.desiredState, 67);
    // Being let go makes the vampire stagger but must not shift it sideways off the line of the
    // chain.
    EXPECT_FLOAT_EQ(v->position.x, start.x);
}

}  // namespace
