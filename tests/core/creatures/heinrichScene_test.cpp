#include "tests/core/creatures/HeinrichFixture.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using H = CHeinrich;
constexpr float kFrame = 1.0f / 30.0f;

class HeinrichSceneTest : public HeinrichFixture {
protected:
    void TearDown() override {
        gSet->actorCount = 0;
        HeinrichFixture::TearDown();
    }
};

// In Beliar's arena: Heinrich takes the heroine and his partner in turn, closes in, breathes fire
// and strikes the heroine once per swing (the breath each frame it burns), feeds his trails; once
// Beliar's blow kills him he dies toward the blow, names his killer and leaves one blood pool.
TEST_F(HeinrichSceneTest, HeinrichFightsTheHeroineAndHisPartnerThenDies) {
    loadArena();
    const CVector centre = CBeliar::kArenaCentre;
    TestVictim& heroine = prey<TestVictim>(centre + CVector{0.0f, 0.0f, -12.0f});
    heroine.hitPoints = 1e6f;
    gHeroes[0] = &heroine;
    gNumHeroes = 1;
    CBeliar& partner = beliar(centre + CVector{14.0f, 0.0f, -20.0f});
    list(partner);
    CHeinrich& h = heinrich(centre + CVector{0.0f, 0.5f, -16.0f});
    list(h);
    h.partner = &partner;
    h.awareness = 1.0f;
    h.fleeTimer = 1e6f;

    std::vector<CCharacter*> victims;
    std::set<int32_t> goals;
    int32_t trailPoints = 0;
    for (int32_t frame = 0; frame < 900; ++frame) {
        h.process(kFrame);
        CCharacter* const victim = h.victimInfo.victim;
        if (victim != nullptr && (victims.empty() || victims.back() != victim)) {
            victims.push_back(victim);
        }
        goals.insert(h.goal);
        // Each choice held a second at most, so that both come round.
        h.victimRecheckTimer = std::min(h.victimRecheckTimer, 1.0f);
        heroine.setPositionAndOrientation(centre + CVector{0.0f, 0.0f, -12.0f}, CVector{0.0f, 0.0f, 0.0f});
        trailPoints = std::max(trailPoints, h.trails[H::kTrailRHand].count);
    }
    ASSERT_GE(victims.size(), 2u) << "chosen and switched";
    EXPECT_TRUE(std::find(victims.begin(), victims.end(), &heroine) != victims.end());
    EXPECT_TRUE(std::find(victims.begin(), victims.end(), &partner) != victims.end());
    EXPECT_TRUE(goals.count(kGoalAttack) == 1 || goals.count(kGoalChase) == 1);
    ASSERT_FALSE(heroine.blows.empty()) << "he fought her";
    std::set<uint32_t> serials;
    for (const SDamageInfo& blow : heroine.blows) {
        EXPECT_EQ(blow.source, &h);
        EXPECT_TRUE(blow.damageType == 100 || blow.damageType == 110);
        EXPECT_TRUE(serials.insert(blow.serial).second) << "each serial strikes once";
    }
    EXPECT_GT(trailPoints, 0);

    // Beliar's blow from ahead ends him.
    h.hitPoints = 1.0f;
    SDamageInfo blow;
    blow.amount = 200.0f;
    blow.damageType = 110;
    blow.source = &partner;
    h.takeDamage(blow);
    EXPECT_TRUE(gEventList->isSet("BeliarKilledHeinrich"));
    EXPECT_GE(h.currentState(), 133);
    EXPECT_LE(h.currentState(), 144);
    for (int32_t frame = 0; frame < 120; ++frame) {
        h.process(kFrame);
    }
    EXPECT_EQ(h.deathState(), 2);
    EXPECT_EQ(gore.pools.size(), 1u);
}

}  // namespace
