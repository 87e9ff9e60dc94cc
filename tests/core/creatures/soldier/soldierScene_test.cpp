// Soldiers of a generated mission shot apart, raising an ambush and walking off a ledge.
#include "tests/core/creatures/soldier/SoldierFixture.h"
#include "tests/core/creatures/EffectRecorders.h"
#include "core/actors/damage.h"
#include "core/actors/event.h"
#include "core/game/game.h"
#include "support/angles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using S = CSoldier;

constexpr float kFrame = 1.0f / 30.0f;

// Soldiers of a generated mission in the hall with a 40 high ledge, a test attacker, the gore
// cheat and blood recorded; each frame steps every actor.
class SoldierMissionSceneTest : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        savedGore = gGame->gratuitousDismemberment;
        *gEventList = CEventList();
    }
    void TearDown() override {
        gMission.freeMemory();
        *gEventList = CEventList();
        gGame->gratuitousDismemberment = savedGore;
        SoldierFixture::TearDown();
    }

    std::vector<CSoldier*> load(const std::vector<SMissionSoldier>& soldiers) {
        return loadSoldierMission(soldiers, kLedge);
    }
    // A frame of every actor; the rig has no transitions, so a soldier jumps into the motion
    // state it asks for.
    void step(const std::vector<CBraskActor*>& all) {
        for (CBraskActor* const a : all) {
            a->process(kFrame);
            CSoldier* const s = castActor<CSoldier>(a);
            if (s != nullptr && s->motion.desiredState >= 0 && s->motion.desiredState != s->currentState()) {
                s->motion.setMotion(s->motion.desiredState, 0.0f);
            }
        }
    }
    // A bullet from the attacker into the slot's part.
    static SDamageInfo shot(const CSoldier& s, CBraskActor& from, const int32_t slot, const float amount) {
        SDamageInfo hit;
        hit.damageType = kDamageBullet;
        hit.amount = amount;
        hit.severChance = 0.5f;
        hit.source = &from;
        hit.hitPart = s.soldierParts[slot];
        hit.hitPoint = s.position + CVector{0.0f, 5.0f, 0.0f};
        hit.direction = s.position - from.position;
        return hit;
    }
    // The slots whose parts are shown.
    static std::vector<int32_t> shownSlots(const CSoldier& s) {
        std::vector<int32_t> shown;
        for (int32_t slot = 0; slot <= S::kPartTorso3; ++slot) {
            if (s.hasPart(slot)) {
                shown.push_back(slot);
            }
        }
        return shown;
    }

    static constexpr float kLedge = 40.0f;
    GoreRecorder gore;
    int32_t savedGore = 0;
};

TEST_F(SoldierMissionSceneTest, ShotsSeverTheLeftForearmThenTheSoldierBleedsToDeath) {
    gGame->gratuitousDismemberment = 1;
    std::vector<CSoldier*> loaded = load({{"Victim", "soldier.dfm", 0, 0, CVector{32.0f, 4.0f, 20.0f}}});
    ASSERT_EQ(loaded.size(), 1u);
    CSoldier& s = *loaded[0];
    TestWalker& attacker = prey(CVector{32.0f, 0.0f, 36.0f});
    const std::vector<CBraskActor*> all = {&s, &attacker};
    for (int32_t frame = 0; frame < 30; ++frame) {
        step(all);
    }
    ASSERT_NE(s.onGround, 0);
    ASSERT_GT(s.hitPoints, 20.0f);
    // Standing, as the motion handler would say.
    s.stance = 2;
    std::vector<int32_t> whole = shownSlots(s);
    ASSERT_NE(std::find(whole.begin(), whole.end(), S::kPartLForeArm), whole.end());

    // Shots until the forearm comes off; only it is lost.
    int32_t shots = 0;
    while (s.hasPart(S::kPartLForeArm) && shots < 5) {
        SDamageInfo hit = shot(s, attacker, S::kPartLForeArm, 10.0f);
        const float before = s.hitPoints;
        s.takeDamage(hit);
        EXPECT_LT(s.hitPoints, before) << "every shot hurts";
        ++shots;
        step(all);
    }
    ASSERT_FALSE(s.hasPart(S::kPartLForeArm)) << "the gore cheat severs the forearm";
    // The hand goes with the forearm.
    for (const int32_t slot : {S::kPartLForeArm, S::kPartLHand}) {
        whole.erase(std::find(whole.begin(), whole.end(), slot));
    }
    std::vector<int32_t> left = shownSlots(s);
    EXPECT_EQ(left, whole) << "no other part is lost";
    EXPECT_GT(gore.sprayList.size() + gore.streams.size(), 0u) << "the stump bleeds";

    // Half the hit points a second while 20 or more.
    int32_t frames = 0;
    while (s.hitPoints >= 20.0f && frames < 3000) {
        const float before = s.hitPoints;
        step(all);
        ASSERT_NEAR(s.hitPoints, before * (1.0f - 0.5f * kFrame), 1e-3f) << frames;
        ++frames;
    }
    ASSERT_LT(frames, 3000);
    // Then a flat 10 a frame to death.
    int32_t flat = 0;
    while (s.hitPoints > 0.0f && flat < 5) {
        const float before = s.hitPoints;
        step(all);
        EXPECT_FLOAT_EQ(s.hitPoints, std::max(0.0f, before - 10.0f));
        ++flat;
    }
    EXPECT_FLOAT_EQ(s.hitPoints, 0.0f);
    EXPECT_LE(flat, 2);
    EXPECT_NE(s.deathState(), 0) << "dying";
    // Bled out with no blow: the front quadrant's death for no part.
    EXPECT_EQ(s.desiredState, 240);
    EXPECT_EQ(s.motion.desiredState, 240);
}

TEST_F(SoldierMissionSceneTest, AStalkerRaisesEachAmbushOnceAndLosesNoPart) {
    gGame->gratuitousDismemberment = 1;
    std::vector<CSoldier*> loaded = load({{"Stalker", "stalker.dfm", 0, 0, CVector{32.0f, 4.0f, 20.0f}}});
    ASSERT_EQ(loaded.size(), 1u);
    CSoldier& s = *loaded[0];
    ASSERT_EQ(s.soldierType, 9);
    TestWalker& attacker = prey(CVector{32.0f, 0.0f, 36.0f});
    const std::vector<CBraskActor*> all = {&s, &attacker};
    step(all);
    s.hitPoints = 1100.0f;
    const std::vector<int32_t> whole = shownSlots(s);
    const std::vector<int32_t> slots = {S::kPartLForeArm, S::kPartRForeArm, S::kPartHead2, S::kPartLThigh};

    int32_t raised[6] = {0, 0, 0, 0, 0, 0};
    float lowest = s.hitPoints;
    for (int32_t frame = 0; frame < 6000 && raised[5] == 0; ++frame) {
        SDamageInfo hit = shot(s, attacker, slots[static_cast<size_t>(frame) % slots.size()], 60.0f);
        s.takeDamage(hit);
        step(all);
        ASSERT_LE(s.hitPoints, lowest) << "hit points never rise";
        lowest = s.hitPoints;
        for (int32_t k = 1; k <= 5; ++k) {
            const std::string event = "StalkerAmbush" + std::to_string(k);
            if (gEventList->findPersistentEvent(event.c_str()) >= 0) {
                ++raised[k];
                gEventList->setPersistentEvent(event.c_str(), false);
            }
        }
    }
    for (int32_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(raised[k], 1) << "StalkerAmbush" << k;
    }
    EXPECT_EQ(shownSlots(s), whole) << "a stalker loses no part";
}

TEST_F(SoldierMissionSceneTest, AScriptedWalkOffTheLedgeLandsDeadlyUnlessInvulnerable) {
    const struct {
        int32_t invulnerable;
        std::vector<int32_t> falls;
        int32_t thuds;
    } cases[] = {{0, {95, 255, 256}, 1}, {1, {95, 96}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invulnerable);
        sounds.played.clear();
        std::vector<CSoldier*> loaded =
            load({{"Walker", "soldier.dfm", c.invulnerable, 0, CVector{32.0f, kLedge + 4.0f, 50.0f}}});
        ASSERT_EQ(loaded.size(), 1u);
        CSoldier& s = *loaded[0];
        s.setPositionAndOrientation(s.position, CVector{0.0f, kPi, 0.0f});
        // A mark in the air a few steps past the edge: the path runs to the edge, then on.
        TestWalker& spot = prey(CVector{32.0f, kLedge, 42.0f});
        const std::vector<CBraskActor*> all = {&s};
        for (int32_t frame = 0; frame < 30; ++frame) {
            step(all);
        }
        ASSERT_NEAR(s.position.y, kLedge, 0.01f) << "stands on the ledge";
        s.scriptWalkDest = &spot;
        s.scriptWalkState = 0;
        // The step over the edge.
        s.pushVelocity = CVector{0.0f, 0.0f, 20.0f};
        std::vector<int32_t> falls;
        for (int32_t frame = 0; frame < 900; ++frame) {
            step(all);
            const int32_t asked = s.desiredState;
            if ((asked == 95 || asked == 96 || asked == 255 || asked == 256) &&
                (falls.empty() || falls.back() != asked)) {
                falls.push_back(asked);
            }
            if (!falls.empty() && falls.back() == c.falls.back() && s.onGround != 0) {
                break;
            }
        }
        EXPECT_EQ(falls, c.falls);
        EXPECT_LT(s.position.y, 1.0f) << "down on the floor";
        EXPECT_EQ(playedCount("bodyfall-conc.wav @ 1"), c.thuds);
        EXPECT_EQ(s.deathState() != 0, c.invulnerable == 0) << "the deadly landing is a death";
        EXPECT_EQ(s.hitPoints > 0.0f, c.invulnerable != 0);
        gMission.freeMemory();
    }
}

}  // namespace
