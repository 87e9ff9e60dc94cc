// The twins: set-up, pairing in a mission, shared wounds, blocks, hit reactions and death.
#include "tests/core/creatures/GeminiFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "tests/core/creatures/RigFatal.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/props/breakable.h"
#include "core/world/groundType.h"
#include "support/angles.h"
#include "tools/mission/geminiwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using G = CGemini;

class GeminiTest : public GeminiFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        GeminiFixture::TearDown();
    }

    // A mission of every class with the twins' blocks (the given twin indices) and, when asked, the
    // two pillars; the twins are set up, the pillars stand at x 20 and 44.
    void loadTwins(const int32_t first, const int32_t second, const bool pillars) {
        missionwriter::SMission mission = creaturescene::everyClassMission("grid");
        for (const auto& [name, index] : {std::pair{"Sigmund", first}, std::pair{"Simon", second}}) {
            missionwriter::CBlock lines;
            missionwriter::baseProps(lines, kActorVersion, missionwriter::SBaseProps{});
            missionwriter::characterProps(lines, CCharacter::actorType.currentVersion, missionwriter::SCharacterProps{});
            missionwriter::enemyProps(lines, CEnemy::kVersion, missionwriter::SEnemyProps{});
            missionwriter::SGeminiProps props;
            props.twinIndex = index;
            missionwriter::geminiProps(lines, G::kVersion, props);
            missionwriter::addActor(mission, "CGemini", name, lines);
        }
        creaturescene::loadMission(mission);
        loadRoom();
        if (pillars) {
            for (const auto& [name, x] : {std::pair{"pillar1_mid2", 20.0f}, std::pair{"pillar2_mid2", 44.0f}}) {
                auto* const pillar = new CBreakable;
                std::snprintf(pillar->name, sizeof(pillar->name), "%s", name);
            // Stand-ins without a model: markers the twins find, nothing to collide with.
            pillar->collisionFlag = 0;
                pillar->setPositionAndOrientation(CVector{x, 0.0f, 40.0f}, CVector{0.0f, 0.0f, 0.0f});
                gMission.addActor(pillar);
            }
        }
        sig = creaturescene::setUpMissionActor<CGemini>("Sigmund", CVector{28.0f, 0.0f, 10.0f});
        sim = creaturescene::setUpMissionActor<CGemini>("Simon", CVector{36.0f, 0.0f, 10.0f});
        ASSERT_NE(sig, nullptr);
        ASSERT_NE(sim, nullptr);
    }

    CGemini* sig = nullptr;
    CGemini* sim = nullptr;
};

// Each twin shows its own thirteen parts and hides the other's and the six bone parts, holds its
// disc in its own hand, hangs its parts by its own tree and starts with 2000 hit points.
TEST_F(GeminiTest, SetUpBindsTheTwinsOwnPartsHandAndTree) {
    struct SCase {
        int32_t index;
        const char* own;
        const char* other;
        const char* hand;
        const char* handBone;
        G::EPart armParent;
    };
    const SCase cases[] = {{0, "Sig_", "Sim_", "HAND_RIGHT", "Bip01 R Hand", G::kPartTorso3},
                           {1, "Sim_", "Sig_", "HAND_LEFT", "Bip01 L Hand", G::kPartTorso2}};
    for (const SCase& c : cases) {
        CGemini& g = twin(c.index);
        const CDeformableModel* const model = g.motion.getModelPtr();
        for (const char* const suffix : {"Head", "forearm", "hand", "beak"}) {
            const int32_t own = model->findPart((std::string(c.own) + suffix).c_str(), 0);
            const int32_t other = model->findPart((std::string(c.other) + suffix).c_str(), 0);
            EXPECT_EQ(g.motion.getPartStatus(own), 1) << c.own << suffix;
            EXPECT_EQ(g.motion.getPartStatus(other), 0) << c.other << suffix;
        }
        EXPECT_EQ(g.partIndex[G::kPartHead], model->findPart((std::string(c.own) + "Head").c_str(), 0));
        EXPECT_EQ(g.headPart, g.partIndex[G::kPartHead]);
        for (const int32_t part : {G::kPartHeadBone, G::kPartTorsoBone, G::kPartRShinBone, G::kPartLThighBone}) {
            EXPECT_FALSE(g.hasPart(part));
        }
        EXPECT_TRUE(g.hasPart(G::kPartBlade1)) << "the disc is in the hand";
        ASSERT_GE(g.discHand, 0);
        EXPECT_STREQ(g.carryHands[g.discHand].name, c.hand);
        EXPECT_EQ(g.discHandBone, g.motion.getSkeletonPtr()->findBone(c.handBone, 0));
        EXPECT_EQ(g.carryHands[g.discHand].requiredPart, g.partIndex[G::kPartHand]);
        EXPECT_EQ(g.partParent[g.partIndex[G::kPartArm]], g.partIndex[c.armParent]);
        EXPECT_EQ(g.partParent[g.partIndex[G::kPartHat]], g.partIndex[G::kPartHead]);
        EXPECT_EQ(g.partParent[g.partIndex[G::kPartTorso1]], -1);
        EXPECT_FLOAT_EQ(g.hitPoints, 2000.0f);
        EXPECT_EQ(g.pathRequest.getCellMask(), 64);
        EXPECT_GT(g.boneSim.jointCount, 0) << "twin.jug bound";
        CVector points[kMaxCreatureTargetPoints];
        EXPECT_EQ(g.getTargetPoints(points), 5);
    }
    EXPECT_NEAR(G::kDiscSpeed, 68.1818f, 1e-3f);
}

TEST_F(GeminiTest, SetUpStopsWithoutTheJugOrAPart) {
    creaturerig::SCreatureRigDesc rig = creaturerig::twinRig();
    expectSetupStopsWithout<CGemini>(folder, rig, "twin", "", "Sim_beak", "Sim_beak");
    for (const auto& [path, bytes] : creaturerig::twinFiles()) {
        folder.write(path, bytes);
    }
    std::filesystem::remove(folder.file("models/twin.jug"));
    flushJugCache();
    EXPECT_EXIT(
        {
            CGemini g;
            g.setup();
        },
        testing::ExitedWithCode(1), testing::HasSubstr("twin.jug"));
}

// The mission's twin index is kept to 0 or 1; the twins find each other and the pillars, twin 0
// favouring "pillar2_mid2"; a partner or pillar that leaves the mission reads as none.
TEST_F(GeminiTest, MissionTwinsPairUpAndForgetWhatLeaves) {
    loadTwins(-3, 7, true);
    EXPECT_EQ(sig->twinIndex, 0);
    EXPECT_EQ(sim->twinIndex, 1);
    EXPECT_EQ(sig->partnerTwin(), sim);
    EXPECT_EQ(sim->partnerTwin(), sig);
    ASSERT_NE(sig->coverPillar(0), nullptr);
    EXPECT_STREQ(sig->coverPillar(0)->name, "pillar2_mid2");
    EXPECT_STREQ(sig->coverPillar(1)->name, "pillar1_mid2");
    EXPECT_STREQ(sim->coverPillar(0)->name, "pillar1_mid2");

    CBraskActor* const pillar = gMission.findActor("pillar1_mid2");
    gMission.removeActor(pillar);
    delete pillar;
    EXPECT_EQ(sim->coverPillar(0), nullptr);
    EXPECT_EQ(sig->coverPillar(1), nullptr);
    gMission.removeActor(sim);
    delete sim;
    sim = nullptr;
    EXPECT_EQ(sig->partnerTwin(), nullptr);
    TestVictim& her = hero(CVector{28.0f, 0.0f, 14.0f});
    sig->scriptVictim = &her;
    const SDamageInfo d = blowOn(*sig, G::kPartWaist, 100.0f, &her);
    EXPECT_FLOAT_EQ(d.dealtAmount, 50.0f) << "unpaired, it takes its own wound";
}

// The wound rules: nothing before the script gives the twins a victim; half the blow at most 200,
// the extra loss while hurtTimer has run out, a serial counts once, the partner takes the wound,
// its hurt sound and its reaction; the other twin's disc hurts no one.
TEST_F(GeminiTest, WoundsGoToThePartnerByTheRules) {
    CGemini& a = twin(0, CVector{28.0f, 0.0f, 10.0f});
    CGemini& b = twin(1, CVector{36.0f, 0.0f, 10.0f});
    pair(a, b);
    TestVictim& her = hero(CVector{28.0f, 0.0f, 16.0f});

    SDamageInfo early = blowOn(a, G::kPartWaist, 500.0f, &her);
    EXPECT_EQ(early.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(a.hitPoints, 2000.0f);
    EXPECT_FLOAT_EQ(b.hitPoints, 2000.0f);

    a.scriptVictim = &her;
    b.scriptVictim = &her;
    b.discReadyTimer = 2.0f;
    const SDamageInfo first = blowOn(a, G::kPartWaist, 500.0f, &her);
    EXPECT_FLOAT_EQ(first.dealtAmount, 200.0f);
    EXPECT_FLOAT_EQ(a.hitPoints, 2000.0f) << "the hit twin is unchanged";
    EXPECT_FLOAT_EQ(b.hitPoints, 1600.0f) << "200, and 200 more while hurtTimer had run out";
    EXPECT_GE(b.hurtTimer, 2.0f);
    EXPECT_LE(b.hurtTimer, 3.0f);
    EXPECT_EQ(b.discReadyTimer, 0.0f);
    EXPECT_EQ(playedCount("simon-hurt?.wav @ 3"), 1);
    EXPECT_GE(b.desiredState, G::kStateHitFirst);
    EXPECT_LE(b.desiredState, G::kStateHitLast);

    SDamageInfo again = first;
    again.dealtAmount = 0.0f;
    a.takeDamage(again);
    EXPECT_EQ(again.dealtAmount, 0.0f) << "the same serial";
    EXPECT_FLOAT_EQ(b.hitPoints, 1600.0f);
    const SDamageInfo second = blowOn(a, G::kPartWaist, 100.0f, &her);
    EXPECT_FLOAT_EQ(second.dealtAmount, 50.0f);
    EXPECT_FLOAT_EQ(b.hitPoints, 1550.0f) << "within hurtTimer only the blow's own share";

    const SDamageInfo friendly = blowOn(a, G::kPartWaist, 100.0f, &b);
    EXPECT_EQ(friendly.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(b.hitPoints, 1550.0f);

    const SDamageInfo onB = blowOn(b, G::kPartWaist, 100.0f, &her);
    EXPECT_FLOAT_EQ(onB.dealtAmount, 50.0f);
    EXPECT_FLOAT_EQ(a.hitPoints, 1900.0f) << "a blow on twin 1 wounds twin 0 (with its first extra loss)";
    EXPECT_EQ(playedCount("sigmund-hurt?.wav @ 3"), 1);

    // Endless, NaN and negative blows take nothing.
    for (const float bad : {std::nanf(""), -50.0f, INFINITY}) {
        const float before = a.hitPoints;
        blowOn(b, G::kPartWaist, bad, &her);
        EXPECT_FLOAT_EQ(a.hitPoints, before) << bad;
    }
    // A part past the model's count is no part.
    SDamageInfo past;
    past.amount = 10.0f;
    past.hitPart = 5000;
    b.takeDamage(past);
    EXPECT_EQ(past.hitPart, -1);
}

// A block stops a blow from the front while blockCounts is set: the metal surface, nothing dealt.
// From behind, or in Dorid Ored, the blow wounds.
TEST_F(GeminiTest, ABlockStopsOnlyFrontalBlowsThatCount) {
    CGemini& g = twin(0);
    TestVictim& her = hero(CVector{32.0f, 0.0f, 16.0f});
    g.scriptVictim = &her;
    TestVictim& behind = prey<TestVictim>(CVector{32.0f, 0.0f, 4.0f});
    struct SCase {
        int32_t state;
        CBraskActor* source;
        bool counts;
        bool stopped;
    };
    const SCase cases[] = {
        {36, &her, true, true},     {35, nullptr, true, true},  {36, &behind, true, false},
        {36, &her, false, false},   {38, &her, true, false},    {0, &her, true, false},
    };
    for (const SCase& c : cases) {
        putInState(g, c.state);
        g.blockCounts = c.counts;
        g.hurtTimer = 5.0f;
        const float before = g.hitPoints;
        SDamageInfo d;
        d.amount = 100.0f;
        d.source = c.source;
        g.takeDamage(d);
        EXPECT_EQ(d.hitMaterial == GROUND_METAL, c.stopped) << c.state;
        EXPECT_FLOAT_EQ(g.hitPoints, c.stopped ? before : before - 50.0f) << c.state;
    }
}

// The hat and the capes come off to the heroine's blows; a cape plays the limb sound, the hat none.
TEST_F(GeminiTest, TheHeroineCutsTheHatAndCapes) {
    CGemini& g = twin(1);
    TestVictim& her = hero(CVector{32.0f, 0.0f, 16.0f});
    g.scriptVictim = &her;
    blowOn(g, G::kPartHat, 10.0f, &her);
    EXPECT_FALSE(g.hasPart(G::kPartHat));
    EXPECT_EQ(playedCount("limb?.wav"), 0);
    TestVictim& other = prey<TestVictim>(CVector{32.0f, 0.0f, 18.0f});
    blowOn(g, G::kPartCape3, 10.0f, &other);
    EXPECT_TRUE(g.hasPart(G::kPartCape3)) << "only the heroine cuts";
    g.hitSoundTimer = 0.0f;
    blowOn(g, G::kPartCape2, 10.0f, &her);
    EXPECT_FALSE(g.hasPart(G::kPartCape2));
    EXPECT_FALSE(g.hasPart(G::kPartCape3)) << "hangs from cape2";
    EXPECT_TRUE(g.hasPart(G::kPartCape1));
    EXPECT_EQ(playedCount("limb?.wav"), 1);
}

// The hit reaction by the part struck and the bearing of the blow's source, for each twin.
TEST_F(GeminiTest, HitReactionsByPartAndBearing) {
    struct SCase {
        int32_t part;
        float bearingDegrees;
        int32_t sim;
        int32_t sig;
    };
    const SCase cases[] = {
        {G::kPartHat, 170.0f, 96, 96},     {G::kPartLShin, 0.0f, 105, 105},  {G::kPartRThigh, -90.0f, 106, 106},
        {G::kPartArm, 180.0f, 97, 98},     {G::kPartHand, -90.0f, 97, 97},   {G::kPartForearm, 10.0f, 99, 100},
        {G::kPartArm, 90.0f, 98, 98},      {G::kPartHead, 160.0f, 101, 101}, {G::kPartHead, -100.0f, 103, 103},
        {G::kPartHead, 30.0f, 102, 102},   {G::kPartHead, 100.0f, 104, 104}, {G::kPartWaist, -170.0f, 107, 107},
        {G::kPartTorso1, -60.0f, 109, 109}, {-1, 0.0f, 108, 108},           {G::kPartEagle, 60.0f, 110, 110},
    };
    CGemini& sigmund = twin(0, CVector{32.0f, 0.0f, 32.0f});
    CGemini& simon = twin(1, CVector{32.0f, 0.0f, 32.0f});
    TestVictim& source = prey<TestVictim>(CVector{0.0f, 0.0f, 0.0f});
    for (const SCase& c : cases) {
        const float b = c.bearingDegrees * kPi / 180.0f;
        source.position = CVector{32.0f + 5.0f * std::sin(b), 0.0f, 32.0f + 5.0f * std::cos(b)};
        for (CGemini* const g : {&simon, &sigmund}) {
            SDamageInfo d;
            d.source = &source;
            d.hitPart = c.part >= 0 ? g->partIndex[c.part] : -1;
            EXPECT_EQ(g->chooseHitReaction(d), g == &simon ? c.sim : c.sig) << c.part << " at " << c.bearingDegrees;
        }
    }
    // Without a source the blow's direction decides.
    SDamageInfo d;
    d.hitPart = simon.partIndex[G::kPartHead];
    d.direction = CVector{0.0f, 0.0f, 1.0f};
    EXPECT_EQ(simon.chooseHitReaction(d), 102);
}

// The last wound kills: state 122, hit points 0, the hurt sound stopped; the dead body pools once.
TEST_F(GeminiTest, DeathFallsAndPoolsOnce) {
    CGemini& g = twin(0);
    TestVictim& her = hero(CVector{32.0f, 0.0f, 16.0f});
    g.scriptVictim = &her;
    g.hitPoints = 30.0f;
    g.hurtTimer = 3.0f;
    blowOn(g, G::kPartWaist, 100.0f, &her);
    EXPECT_EQ(g.hitPoints, 0.0f);
    EXPECT_EQ(g.desiredState, G::kStateDeath);
    for (int32_t frame = 0; frame < 40; ++frame) {
        g.process(kFrame);
    }
    EXPECT_EQ(g.deathState(), 2);
    EXPECT_EQ(gore.pools.size(), 1u);
    const float hp = g.hitPoints;
    blowOn(g, G::kPartWaist, 100.0f, &her);
    EXPECT_EQ(g.hitPoints, hp) << "the dead take nothing";
}

// Once a twin is dead the survivor takes its own wounds, the dead twin's flying disc comes home
// instead of hanging in the air, and the survivor's loose disc is never swapped with it. Every blow
// that is not blocked is marked as registered, so a blade stops on a twin.
TEST_F(GeminiTest, AfterOneTwinDiesTheSurvivorIsHurtAndTheDeadTwinsDiscComesHome) {
    CGemini& a = twin(0, CVector{28.0f, 0.0f, 10.0f});
    CGemini& b = twin(1, CVector{36.0f, 0.0f, 10.0f});
    pair(a, b);
    TestVictim& her = hero(CVector{28.0f, 0.0f, 16.0f});
    a.scriptVictim = &her;
    b.scriptVictim = &her;
    b.hitPoints = 30.0f;
    b.hurtTimer = 3.0f;
    b.discState = G::kDiscLoose;
    b.discPosition = b.position + CVector{0.0f, 6.0f, 12.0f};
    b.discVelocity = CVector{0.0f, 0.0f, G::kDiscSpeed};

    const SDamageInfo fatal = blowOn(a, G::kPartWaist, 100.0f, &her);
    EXPECT_EQ(fatal.struck, 1);
    EXPECT_EQ(b.desiredState, G::kStateDeath) << "the wound went to the partner";
    for (int32_t frame = 0; frame < 40; ++frame) {
        b.process(kFrame);
    }
    ASSERT_EQ(b.deathState(), 2);
    for (int32_t frame = 0; frame < 60; ++frame) {
        b.process(kFrame);
    }
    EXPECT_EQ(b.discState, G::kDiscInHand) << "the dead twin's disc is back in its hand";
    EXPECT_EQ(b.isVisible(), b.CCreatureFrame::isVisible()) << "no disc left to draw";

    // The survivor's own wounds.
    const float before = a.hitPoints;
    const SDamageInfo onSurvivor = blowOn(a, G::kPartWaist, 100.0f, &her);
    EXPECT_EQ(onSurvivor.struck, 1);
    EXPECT_FLOAT_EQ(onSurvivor.dealtAmount, 50.0f);
    EXPECT_LT(a.hitPoints, before);
    EXPECT_GE(a.desiredState, G::kStateHitFirst);
    EXPECT_LE(a.desiredState, G::kStateHitLast);

    // Its loose disc flies on alone: the dead twin is no partner to swap with.
    a.discState = G::kDiscLoose;
    a.discPosition = a.position + CVector{0.0f, 6.0f, 12.0f};
    a.discVelocity = CVector{0.0f, G::kDiscSpeed, 0.0f};
    b.discState = G::kDiscLoose;
    a.updateDisc(kFrame);
    EXPECT_EQ(debugText().find("GEMINI: Swapping discs..."), std::string::npos);
    EXPECT_EQ(a.swapCooldown, 0.0f);
}

TEST_F(GeminiTest, DispositionsSpeechAndAimPoints) {
    CGemini& g = twin(1);
    TestVictim& other = prey<TestVictim>(CVector{10.0f, 0.0f, 10.0f});
    EXPECT_EQ(g.dispositionToward(&other), 0);
    CGemini& partner = twin(0, CVector{20.0f, 0.0f, 10.0f});
    EXPECT_EQ(g.dispositionToward(&partner), 100);

    // "hurt" is dropped while the hurt sound plays; other lines pass.
    sounds.keepPlaying = true;
    g.hurtSound = 77;
    g.say(9);
    EXPECT_EQ(playedCount("twin-hurt"), 0);
    g.say(11);
    EXPECT_NE(std::find(sounds.killed.begin(), sounds.killed.end(), 77), sounds.killed.end()) << "die stops it";

    CVector points[kMaxCreatureTargetPoints];
    EXPECT_EQ(g.getTargetPoints(points), 5);
    g.motion.setPartStatus(g.partIndex[G::kPartHead], 0);
    EXPECT_EQ(g.getTargetPoints(points), 4);
}

}  // namespace
