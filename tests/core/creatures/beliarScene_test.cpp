// Beliar in the arena fighting the heroine and its rival, then walking to the centre to grow.
#include "tests/core/creatures/BeliarFixture.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/actors/mission.h"
#include "core/characters/enemyNames.h"
#include "core/creatures/heinrich.h"
#include "core/world/set.h"
#include "core/world/groundType.h"
#include "support/CInStreamMemory.h"
#include "support/angles.h"
#include "tools/creatures/heinrichrig.h"
#include "tools/mission/beliarwriter.h"
#include "tools/mission/heinrichwriter.h"
#include "tools/mission/missionwriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using B = CBeliar;
constexpr float kFrame = 1.0f / 30.0f;

class BeliarSceneTest : public BeliarFixture {
protected:
    void TearDown() override {
        gMission.freeMemory();
        gSet->actorCount = 0;
        BeliarFixture::TearDown();
    }
};

bool isTurned(const SQuat& q) {
    return std::fabs(std::fabs(q.w) - 1.0f) > 1e-4f;
}

// In the arena: Beliar picks the nearer of the heroine and its rival, switches between them as
// each hold runs out, aims its spikes and hurts both within its attacks' ranges; a blow on its
// armour reports metal and deals nothing; once the growth pause runs out it walks to the centre
// and grows one level in ten seconds, twice as tall.
TEST_F(BeliarSceneTest, BeliarFightsBothThenWalksToTheCentreAndGrows) {
    loadArena();
    const CVector centre = CBeliar::kArenaCentre;
    TestVictim& heroine = prey<TestVictim>(centre + CVector{-1.2f, 0.0f, -17.0f});
    heroine.hitPoints = 1e6f;
    gHeroes[0] = &heroine;
    gNumHeroes = 1;
    TestRival& rival = prey<TestRival>(centre + CVector{1.2f, 0.0f, -17.0f});
    list(rival);
    CBeliar& b = beliar(centre + CVector{0.0f, 0.5f, -20.0f});
    ASSERT_EQ(b.rivalActor(), &rival);
    b.awareness = 1.0f;
    b.growthCooldown = 1e6f;

    // The fight: both victims in turn, each hold cut short.
    std::vector<CCharacter*> victims;
    bool spikesAimed = false;
    for (int32_t frame = 0; frame < 900; ++frame) {
        b.process(kFrame);
        CCharacter* const victim = b.victimInfo.victim;
        if (victim != nullptr && (victims.empty() || victims.back() != victim)) {
            victims.push_back(victim);
            b.victimHoldTimer = std::min(b.victimHoldTimer, 2.0f);
        }
        // The choice comes round only in the frames Beliar decides in, between attacks: hurried
        // once the hold is over.
        if (!(b.victimHoldTimer > 0.0f)) {
            b.victimScanTimer = std::min(b.victimScanTimer, 0.1f);
        }
        for (const SSPikeSystem& spike : b.spikes) {
            spikesAimed = spikesAimed || isTurned(spike.target);
        }
        // Keep both in reach.
        heroine.setPositionAndOrientation(centre + CVector{-1.2f, 0.0f, -17.0f}, CVector{0.0f, 0.0f, 0.0f});
        rival.setPositionAndOrientation(centre + CVector{1.2f, 0.0f, -17.0f}, CVector{0.0f, 0.0f, 0.0f});
    }
    ASSERT_GE(victims.size(), 3u) << "chosen, switched and switched back";
    for (size_t i = 1; i < victims.size(); ++i) {
        EXPECT_NE(victims[i], victims[i - 1]);
        EXPECT_TRUE(victims[i] == &heroine || victims[i] == &rival);
    }
    EXPECT_TRUE(spikesAimed);
    EXPECT_FALSE(heroine.blows.empty());
    EXPECT_FALSE(rival.blows.empty());
    std::vector<SDamageInfo> blows = heroine.blows;
    blows.insert(blows.end(), rival.blows.begin(), rival.blows.end());
    for (const SDamageInfo& blow : blows) {
        EXPECT_EQ(blow.source, &b);
        EXPECT_EQ(blow.damageType, 110) << "spikes and claws only at the first level";
        EXPECT_GE(blow.amount, 50.0f);
        EXPECT_LE(blow.amount, 100.0f);
    }

    // Off the heart and ribs a blow is turned aside.
    SDamageInfo armour;
    armour.amount = 500.0f;
    armour.hitPart = b.partIndex[B::kPartHead];
    armour.source = &heroine;
    b.takeDamage(armour);
    EXPECT_EQ(armour.hitMaterial, GROUND_METAL);
    EXPECT_FLOAT_EQ(b.hitPoints, 2000.0f);

    // The growth: both step aside, out of reach.
    heroine.setPositionAndOrientation(centre + CVector{-40.0f, 0.0f, -40.0f}, CVector{0.0f, 0.0f, 0.0f});
    rival.setPositionAndOrientation(centre + CVector{40.0f, 0.0f, -40.0f}, CVector{0.0f, 0.0f, 0.0f});
    b.growthCooldown = 0.0f;
    bool wentToCentre = false;
    int32_t frame = 0;
    for (; frame < 600 && !b.isGrowing(); ++frame) {
        b.process(kFrame);
        wentToCentre = wentToCentre || b.goal == kGoalGoToCentre;
    }
    ASSERT_TRUE(b.isGrowing()) << "still " << horizontalDistance(b.position, centre) << " from the centre";
    EXPECT_TRUE(wentToCentre);
    EXPECT_LE(horizontalDistance(b.position, centre), 2.5f);
    EXPECT_TRUE(gEventList->isSet("BeliarGrowing"));
    int32_t growing = 0;
    while (b.sizeLevel == 1 && growing < 400) {
        b.process(kFrame);
        ++growing;
    }
    EXPECT_NEAR(static_cast<float>(growing) * kFrame, 10.0f, 0.2f);
    EXPECT_EQ(b.sizeLevel, 2);
    EXPECT_TRUE(gEventList->isSet("BeliarGrowthLevel2"));
    EXPECT_TRUE(gEventList->isSet("BeliarStopGrowing"));
    EXPECT_FLOAT_EQ(b.height, 20.0f);
    EXPECT_FLOAT_EQ(b.growthCooldown, 30.0f);
    for (int32_t after = 0; after < 60; ++after) {
        b.process(kFrame);
    }
    EXPECT_EQ(b.sizeLevel, 2) << "one level a growth";
    EXPECT_FALSE(b.isGrowing());
}

// A mission sets its actors up before it lists the set's actors: Beliar finds Heinrich once the
// set is entered, whichever of them the file names first; without a Heinrich he has no rival.
TEST_F(BeliarSceneTest, InALoadedMissionBeliarTakesTheSetsHeinrichAsHisRival) {
    for (const auto& [path, bytes] : creaturerig::creatureFiles("heinrich", creaturerig::heinrichRig())) {
        folder.write(path, bytes);
    }
    const struct {
        const char* what;
        std::vector<const char*> classes;
    } rows[] = {
        {"Heinrich first", {"CHeinrich", "CBeliar"}},
        {"Beliar first", {"CBeliar", "CHeinrich"}},
        {"no Heinrich", {"CBeliar"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        gMission.freeMemory();
        missionwriter::SMission mission;
        mission.sets = {"grid"};
        for (int32_t i = 0; i < gActorRegistry.getCount(); ++i) {
            const SActorType* const type = gActorRegistry.getType(i);
            mission.classes.emplace_back(type->name, type->currentVersion);
        }
        for (const std::string className : r.classes) {
            missionwriter::CBlock lines;
            missionwriter::defaultEnemyLines(lines);
            if (className == "CBeliar") {
                missionwriter::beliarProps(lines, CBeliar::kVersion, missionwriter::SBeliarProps{});
                missionwriter::addActor(mission, className, "beliar", lines);
            } else {
                missionwriter::heinrichProps(lines, CHeinrich::kVersion, 1);
                missionwriter::addActor(mission, className, "heinrich", lines);
            }
        }
        const std::string text = missionwriter::missionText(mission);
        CInStreamMemory in(text.data(), static_cast<int32_t>(text.size()));
        gMission.loadFromStream(in, true);
        loadArena();
        // The set's load empties the texture cache: the texture goes back before the set-up.
        gSet->load("grid");
        addColourTexture("white", 0xFFFFFFFF);
        gMission.setCurrentSet(0);

        CBeliar* const b = castActor<CBeliar>(gMission.findActor("beliar"));
        ASSERT_NE(b, nullptr);
        CBraskActor* const heinrich = gMission.findActor("heinrich");
        EXPECT_EQ(b->rivalActor(), heinrich);
        if (heinrich != nullptr) {
            EXPECT_NE(b->rivalActor(), nullptr);
        }
    }
}

}  // namespace
