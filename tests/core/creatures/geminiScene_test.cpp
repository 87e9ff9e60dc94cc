// Both twins in a walled hall with the heroine: shared wounds, cover, throws, swaps and blocks.
#include "tests/core/creatures/GeminiFixture.h"
#include "tests/core/creatures/CreatureScene.h"
#include "core/actors/damage.h"
#include "core/actors/mission.h"
#include "core/props/breakable.h"
#include "core/world/groundType.h"
#include "tools/level/levelbuilder.h"
#include "tools/mission/geminiwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

using G = CGemini;

// Both twins from a mission of every class in a walled hall, the two pillars, and the heroine's
// stand-in between them, stepped frame by frame.
class GeminiSceneTest : public GeminiFixture {
protected:
    // The order matters: the mission must be loaded before its twins can be fetched by name, and
    // the hall, pillars and heroine are in place before the twins are set up. A failed ASSERT here
    // keeps the test body from running, so the tests may use sig and sim without checking them.
    void SetUp() override {
        GeminiFixture::SetUp();
        missionwriter::SMission mission = creaturescene::everyClassMission("grid");
        // The index settles each twin's role: 0 favours pillar2_mid2 and is the one that swaps
        // discs, 1 favours pillar1_mid2.
        for (const auto& [name, index] : {std::pair{"Sigmund", 0}, std::pair{"Simon", 1}}) {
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
        loadHall();
        for (const auto& [name, x] : {std::pair{"pillar1_mid2", 24.0f}, std::pair{"pillar2_mid2", 40.0f}}) {
            auto* const pillar = new CBreakable;
            std::snprintf(pillar->name, sizeof(pillar->name), "%s", name);
            // Stand-ins without a model: markers the twins find, nothing to collide with.
            pillar->collisionFlag = 0;
            pillar->setPositionAndOrientation(CVector{x, 0.0f, 28.0f}, CVector{0.0f, 0.0f, 0.0f});
            gMission.addActor(pillar);
        }
        her = &hero(CVector{32.0f, 0.0f, 18.0f});
        // Each twin starts on the x of its own favoured pillar, 20 units short of it in z, which
        // makes the two approaches mirror images.
        sig = creaturescene::setUpMissionActor<CGemini>("Sigmund", CVector{40.0f, 0.0f, 8.0f});
        sim = creaturescene::setUpMissionActor<CGemini>("Simon", CVector{24.0f, 0.0f, 8.0f});
        ASSERT_NE(sig, nullptr);
        ASSERT_NE(sim, nullptr);
    }
    void TearDown() override {
        gMission.freeMemory();
        GeminiFixture::TearDown();
    }
    // One walled room 64 by 64, 32 high, with a navigation lattice 4 apart.
    void loadHall() {
        levelbuilder::SLevelPlan plan;
        plan.materials.resize(1);
        plan.cellSpacing = 4.0f;
        levelbuilder::SRoomPlan hall;
        hall.name = "hall";
        hall.box = {{0.0f, 0.0f, 0.0f}, {64.0f, 32.0f, 64.0f}};
        plan.rooms.push_back(hall);
        std::string error;
        const levelwriter::SLevelDesc level = levelbuilder::buildLevel(plan, error);
        ASSERT_EQ(error, "");
        loadLevel(level);
        addColourTexture("white", 0xFFFFFFFF);
    }
    // The point behind the pillar as seen from the heroine, at the twin's height.
    CVector coverPoint(const CGemini& g, const CBraskActor& pillar) const {
        // Taking the twin's own y keeps height out of the distances measured to this point.
        const CVector p{pillar.position.x, g.position.y, pillar.position.z};
        const CVector away = her->position - p;
        const float d = away.length();
        // The point lies as far behind the pillar as she stands in front, held to 2..20 units.
        // With her at (32, 18) and pillar2 at (40, 28) in x and z, away is (-8, -10), about 12.8
        // long, so the result is (48, 38). At 25 units the offset would be cut to 20.
        return p - away * (std::clamp(d, 2.0f, 20.0f) / d);
    }
    // Damage code 3 marks a disc's cut, so other blows in her log are not counted.
    int32_t discCuts() const {
        return static_cast<int32_t>(
            std::count_if(her->blows.begin(), her->blows.end(), [](const SDamageInfo& b) { return b.damageCode == 3; }));
    }

    TestVictim* her = nullptr;
    CGemini* sig = nullptr;
    CGemini* sim = nullptr;
};

// One continuous run whose steps build on each other: the script victim set early lets the later
// blows count, and wounds, timers and disc flags carry over, so each step resets what it depends
// on.
TEST_F(GeminiSceneTest, TheTwinsShareWoundsTakeCoverThrowSwapAndBlock) {
    ASSERT_EQ(sig->partnerTwin(), sim);
    CBraskActor* const pillar1 = gMission.findActor("pillar1_mid2");
    CBraskActor* const pillar2 = gMission.findActor("pillar2_mid2");
    ASSERT_EQ(sig->coverPillar(0), pillar2);
    ASSERT_EQ(sim->coverPillar(0), pillar1);

    // Untouchable until the script gives them the heroine.
    SDamageInfo early = blowOn(*sig, G::kPartWaist, 300.0f, her);
    EXPECT_EQ(early.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(sig->hitPoints, 2000.0f);
    EXPECT_FLOAT_EQ(sim->hitPoints, 2000.0f);
    sig->setScriptVictim(her);
    sim->setScriptVictim(her);
    blowOn(*sig, G::kPartWaist, 300.0f, her);
    EXPECT_FLOAT_EQ(sig->hitPoints, 2000.0f);
    // Half of 300 is 150, under the cap of 200. It passes to Simon, whose hurtTimer has run out,
    // so 150 more is lost: 2000 - 150 - 150 = 1700.
    EXPECT_FLOAT_EQ(sim->hitPoints, 1700.0f) << "150 and the first extra loss";

    // Each seeks the point behind its own pillar and stays in its chase.
    for (CGemini* const g : {sig, sim}) {
        // High timers keep attacks and throws from breaking the chase during the frames below.
        g->powerAttackTimer = 100.0f;
        g->attackTimer = 100.0f;
        g->discReadyTimer = 100.0f;
    }
    // Both start about 31 units from cover. The heroine stays put, so the distances after the loop
    // compare directly with these.
    const float sigStart = (sig->position - coverPoint(*sig, *pillar2)).length();
    const float simStart = (sim->position - coverPoint(*sim, *pillar1)).length();
    // Simon thinks again once its hit reaction is over.
    for (int32_t frame = 0; frame < 70; ++frame) {
        sig->process(kFrame);
        sim->process(kFrame);
        for (CGemini* const g : {sig, sim}) {
            if (frame == 0 || (g->currentState() >= G::kStateHitFirst && g->currentState() <= G::kStateHitLast)) {
                continue;
            }
            EXPECT_EQ(g->goal, kGoalChase) << g->name << " " << frame;
            const CBraskActor& pillar = g == sig ? *pillar2 : *pillar1;
            EXPECT_NEAR((g->destination - coverPoint(*g, pillar)).length(), 0.0f, 0.01f) << g->name << " " << frame;
        }
    }
    EXPECT_LT((sig->position - coverPoint(*sig, *pillar2)).length(), sigStart - 2.0f);
    EXPECT_LT((sim->position - coverPoint(*sim, *pillar1)).length(), simStart - 2.0f);

    // Simon's disc at the heroine: it flies, cuts her once, comes back and is caught.
    sim->setPositionAndOrientation(CVector{32.0f, 0.0f, 4.0f}, CVector{0.0f, 0.0f, 0.0f});
    // The twin was moved by hand and throwDisc() follows with no process() between, so the pose is
    // refreshed here.
    sim->motion.updatePose();
    sim->victimInfo.victim = her;
    sim->throwDisc();
    ASSERT_EQ(sim->discState, G::kDiscHoming);
    bool returned = false;
    bool caught = false;
    for (int32_t frame = 0; frame < 90 && !caught; ++frame) {
        sim->process(kFrame);
        // The catch counts only after the disc has been seen returning, so one put straight back
        // into the hand would not pass.
        returned = returned || sim->discState == G::kDiscReturning;
        caught = returned && sim->discState == G::kDiscInHand;
    }
    EXPECT_TRUE(caught);
    // Must be fatal: the find_if below is dereferenced and needs a cut to exist.
    ASSERT_EQ(discCuts(), 1);
    const SDamageInfo& cut = *std::find_if(her->blows.begin(), her->blows.end(),
                                           [](const SDamageInfo& b) { return b.damageCode == 3; });
    EXPECT_GE(cut.amount, 100.0f);
    EXPECT_LE(cut.amount, 200.0f);
    EXPECT_GE(playedCount("glaives-ripping?.wav"), 1);

    // A loose disc ricochets off the wall with its sound; with both loose, twin 0 swaps them.
    sim->discState = G::kDiscLoose;
    // Left set by the cut, this flag would turn the disc homeward instead of letting it fly on.
    sim->discHitSomeone = false;
    // The wall at z 64 is 1.5 units away, about 0.022 s at disc speed.
    sim->discPosition = CVector{32.0f, 3.0f, 62.5f};
    sim->discVelocity = CVector{0.0f, 0.0f, G::kDiscSpeed};
    sim->process(kFrame);
    EXPECT_EQ(playedCount("blade-rico.wav"), 1);
    // A bounce can turn a loose disc homeward at random, so the state is set again before the
    // swap.
    sim->discState = G::kDiscLoose;
    sim->discPosition = CVector{30.0f, 10.0f, 12.0f};
    sim->discVelocity = CVector{G::kDiscSpeed, 0.0f, 0.0f};
    sim->discHitSomeone = false;
    sig->discState = G::kDiscLoose;
    sig->discHitSomeone = false;
    sig->discPosition = CVector{36.0f, 12.0f, 12.0f};
    // Opposite x directions make the swap visible: Sigmund's disc flies towards -x before it and
    // +x after.
    sig->discVelocity = CVector{-G::kDiscSpeed, 0.0f, 0.0f};
    sig->swapCooldown = 0.0f;
    sig->process(kFrame);
    EXPECT_NE(debugText().find("GEMINI: Swapping discs..."), std::string::npos);
    EXPECT_GT(sig->discVelocity.x, 0.0f) << "Sigmund flies Simon's disc";
    EXPECT_FLOAT_EQ(sig->swapCooldown, 20.0f);

    // A frontal blow during Sigmund's block: metal, nothing dealt.
    sig->setPositionAndOrientation(CVector{32.0f, 0.0f, 12.0f}, CVector{0.0f, 0.0f, 0.0f});
    sig->reactToHeroGrab(2);
    for (int32_t frame = 0; frame < 6; ++frame) {
        sig->process(kFrame);
    }
    // Outside a blocking state the blow would wound, and the checks below would test nothing about
    // blocks.
    ASSERT_TRUE(G::isBlockingState(sig->currentState())) << sig->currentState();
    // Wounds on Sigmund land on Simon, already below 2000, so Simon's present hit points are the
    // measure.
    const float simHp = sim->hitPoints;
    const SDamageInfo blocked = blowOn(*sig, G::kPartWaist, 300.0f, her);
    EXPECT_EQ(blocked.hitMaterial, GROUND_METAL);
    EXPECT_EQ(blocked.dealtAmount, 0.0f);
    EXPECT_FLOAT_EQ(sim->hitPoints, simHp);
}

}  // namespace
